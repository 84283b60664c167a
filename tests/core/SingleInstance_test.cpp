/*
 * Tests the single-instance lock. TSingleInstance takes a lock file per key under TMPDIR, and
 * IsFirst tells whether it got the lock. A later instance with the same key can send a text to the
 * first through a local socket, and the first emits it as ActivationRequested. Messages start with
 * a quint32 and have a size limit. Each fixture test points TMPDIR at its own temporary folder, so
 * lock files and sockets of different tests don't meet.
 */
#include "support/BusTestSupport.h"
#include "support/TestSupport.h"

#include "core/Zeb_SingleInstance.h"

#include <QDataStream>
#include <QFile>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Each test has its own temporary folder for lock files and sockets.
class InstanceTest : public ::testing::Test {
protected:
    // temp_ is created before TMPDIR changes, so it lies in the old temp folder. The destructor
    // restores TMPDIR before temp_ removes the folder.
    InstanceTest() : saved_(qgetenv("TMPDIR")) { qputenv("TMPDIR", temp_.path().toLocal8Bit()); }
    ~InstanceTest() override { qputenv("TMPDIR", saved_); }

    QString key() const { return QStringLiteral("PREVINST:Kalvorix33"); }

    QTemporaryDir temp_;
    QByteArray saved_;
};

} // namespace

TEST(InstanceNames, KeyAndFileBase)
{
    ScopedWorkDir dir(33);
    EXPECT_EQ(FirstInstanceKey(), QStringLiteral("PREVINST:Kalvorix3333"));
    // ':', '/' and blanks each become '_' in the file base.
    EXPECT_EQ(InstanceFileBase(QStringLiteral("PREVINST:Kalvorix3")), QStringLiteral("PREVINST_Kalvorix3"));
    EXPECT_EQ(InstanceFileBase(QStringLiteral("PREVINST:a/b c")), QStringLiteral("PREVINST_a_b_c"));
}

// The lock belongs to the key: the same key is not first, another key is. After Release the lock
// file is gone and a new instance gets the lock.
TEST_F(InstanceTest, SecondLockOfTheSameStationIsNotFirstOtherStationIs)
{
    TSingleInstance first(key());
    EXPECT_TRUE(first.IsFirst());
    EXPECT_TRUE(QFile::exists(first.LockFileName()));
    EXPECT_TRUE(first.LockFileName().startsWith(temp_.path()));

    TSingleInstance second(key());
    EXPECT_FALSE(second.IsFirst());
    TSingleInstance otherStation(QStringLiteral("PREVINST:Kalvorix44"));
    EXPECT_TRUE(otherStation.IsFirst());

    first.Release();
    EXPECT_FALSE(QFile::exists(first.LockFileName()));
    TSingleInstance third(key());
    EXPECT_TRUE(third.IsFirst());
}

TEST_F(InstanceTest, LaterInstanceAsksTheFirstOneToComeToTheFront)
{
    TSingleInstance first(key());
    ASSERT_TRUE(first.IsFirst());
    QStringList received;
    QObject::connect(&first, &TSingleInstance::ActivationRequested, [&](const QString &text) { received << text; });
    TSingleInstance second(key());
    ASSERT_FALSE(second.IsFirst());
    // An empty text and a non-ASCII text both arrive unchanged and in sending order.
    EXPECT_TRUE(second.SendToFirst(QString(), 5000));
    EXPECT_TRUE(second.SendToFirst(QStringLiteral("Grüße"), 5000));
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (QStringList{QString(), QStringLiteral("Grüße")}));
}

// Three connections send a wrong leading value, a right value with a body over kMaxMessageBytes,
// and a right value with "ok". Only "ok" is emitted.
TEST_F(InstanceTest, MessagesOfTheWrongFormOrSizeAreIgnored)
{
    TSingleInstance first(key());
    QStringList received;
    QObject::connect(&first, &TSingleInstance::ActivationRequested, [&](const QString &text) { received << text; });
    // Each call uses its own connection. The body follows the big-endian quint32 directly, with no
    // length field.
    auto send = [&](const QByteArray &bytes) {
        QLocalSocket socket;
        socket.connectToServer(first.ServerName());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
        socket.disconnectFromServer();
    };
    QByteArray wrongMagic;
    QDataStream(&wrongMagic, QIODevice::WriteOnly) << quint32(0x1234);
    send(wrongMagic + "x");
    QByteArray tooLong;
    QDataStream(&tooLong, QIODevice::WriteOnly) << quint32(0xAFAF);
    send(tooLong + QByteArray(TSingleInstance::kMaxMessageBytes + 10, 'a'));
    QByteArray good;
    QDataStream(&good, QIODevice::WriteOnly) << quint32(0xAFAF);
    send(good + "ok");
    ASSERT_TRUE(WaitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{"ok"});
}

// After Release no instance holds the key, so SendToFirst fails within its 500 ms.
TEST_F(InstanceTest, NoFirstInstanceMeansNobodyToAsk)
{
    TSingleInstance probe(QStringLiteral("PREVINST:Niemand1"));
    probe.Release();
    EXPECT_FALSE(probe.SendToFirst(QStringLiteral("x"), 500));
}

// A leftover file with the socket's name is created first. The server still starts, and a second
// instance reaches it.
TEST_F(InstanceTest, SocketFileLeftByADeadOwnerDoesNotStopTheServer)
{
    const QString base = InstanceFileBase(key());
    WriteUtf8(temp_.filePath(base), QStringLiteral("alt"));
    TSingleInstance first(key());
    ASSERT_TRUE(first.IsFirst());
    QStringList received;
    QObject::connect(&first, &TSingleInstance::ActivationRequested, [&](const QString &text) { received << text; });
    TSingleInstance second(key());
    EXPECT_TRUE(second.SendToFirst(QStringLiteral("da"), 5000));
    ASSERT_TRUE(WaitUntil([&] { return !received.isEmpty(); }));
}
