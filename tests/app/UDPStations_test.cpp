// Two stations of the real program on the loopback network: they find each
// other, and a command sent by one runs on the other; a station without the
// network key gets nowhere.
#include "support/TestSupport.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_UDPAuth.h"
#include "core/Zeb_UDPDatagram.h"
#include "core/Zeb_UDPSettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kRunLimit = 60000;
const QString kNetworkKey = QStringLiteral("Teeladen-Stationsnetz");
const QHostAddress kLoopbackBroadcast(QStringLiteral("127.255.255.255"));

// Binds `socket` to a port of the system's choice and gives the port. The test
// keeps the socket for its whole run, so that no test running beside it is given
// the same port.
quint16 holdPort(QUdpSocket &socket, const QHostAddress &address, QUdpSocket::BindMode mode)
{
    EXPECT_TRUE(socket.bind(address, 0, mode)) << socket.errorString().toStdString();
    return socket.localPort();
}

class UDPStationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work_.isValid());
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(QFile::exists(KalvorixProgram())) << KalvorixProgram().toStdString();
        writeConfiguration(QStringLiteral("Kalvorix.INI"), kNetworkKey);
        writeConfiguration(QStringLiteral("Fremd.INI"), QStringLiteral("geraten"));
    }

    void TearDown() override
    {
        for (auto &process : running_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    // Loopback addresses, the test's own ports and a station network key.
    void writeConfiguration(const QString &name, const QString &networkKey)
    {
        tZeb_IniFile main(work_.filePath(name), true, false, false);
        main.WriteString(QStringLiteral("UDPRemote"), QStringLiteral("UDPBroadcast"), QString::number(broadcastPort_));
        main.WriteString(QStringLiteral("UDPRemote"), QStringLiteral("NewConnectionPort"), QString::number(firstPort_));
        main.WriteString(QStringLiteral("UDPRemote"), QStringLiteral("BroadcastAddress"),
                         QStringLiteral("127.255.255.255"));
        main.WriteString(QStringLiteral("UDPRemote"), QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"));
        WriteNetworkKey(&main, networkKey);
        main.WriteString(QStringLiteral("DEBUG"), QStringLiteral("LOGLEVEL"), QStringLiteral("ALL"));
        ASSERT_TRUE(main.UpdateFile()) << main.ErrorText().toStdString();
    }

    QString log(int station) const
    {
        return ReadUtf8(work_.filePath(QStringLiteral("Debug/Kalvorix_%1.LOG").arg(station)));
    }

    QProcess *start(const QStringList &arguments)
    {
        auto process = StartKalvorix(work_.path(), temp_.path(), arguments);
        running_.push_back(std::move(process));
        return running_.back().get();
    }

    // Runs to the end; the exit status, or -1 when it did not end in time.
    static int finish(QProcess *process)
    {
        if (!process->waitForFinished(kRunLimit) || process->exitStatus() != QProcess::NormalExit)
            return -1;
        return process->exitCode();
    }

    // Waits for the announcement that a station of the network sends once its
    // module runs; the test hears it on the broadcast port it holds.
    bool announced(const QString &station)
    {
        QSignalSpy arrived(&broadcastHold_, &QUdpSocket::readyRead);
        QDeadlineTimer deadline(kRunLimit);
        for (int round = 0; round < 1000 && !deadline.hasExpired(); ++round) {
            while (broadcastHold_.hasPendingDatagrams()) {
                const TOpenedDatagram opened =
                    OpenDatagram(broadcastHold_.receiveDatagram().data(), kNetworkKey.toUtf8());
                const auto message = ParseBroadcast(opened.text);
                if (message && ParseAppIdentKey(message->senderKey).station == station)
                    return true;
            }
            arrived.wait(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        }
        return false;
    }

    QTemporaryDir work_;
    QTemporaryDir temp_;
    // Held shared, as the stations bind the broadcast port shared too.
    QUdpSocket broadcastHold_;
    quint16 broadcastPort_ =
        holdPort(broadcastHold_, kLoopbackBroadcast, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    // Held alone: the stations find it taken and bind the next free ports above it.
    QUdpSocket firstPortHold_;
    quint16 firstPort_ = holdPort(firstPortHold_, QHostAddress::LocalHost, QUdpSocket::DontShareAddress);
    std::vector<std::unique_ptr<QProcess>> running_;
};

} // namespace

TEST_F(UDPStationsTest, CommandOfOneStationRunsOnTheOtherOnlyWithTheKey)
{
    // Station 2 keeps running (a long exit countdown) until it is told to end.
    QProcess *two = start({QStringLiteral("STATION=2"), QStringLiteral("EXEC=CLOSEKALVO 600")});
    ASSERT_TRUE(two->waitForStarted(kRunLimit));
    ASSERT_TRUE(announced(QStringLiteral("2"))) << log(2).toStdString();

    // Station 3 with another key is not answered, and its commands do not arrive.
    QProcess *stranger =
        start({QStringLiteral("STATION=3"), QStringLiteral("CONFIG=Fremd.INI"),
               QStringLiteral("EXEC=@UDPDATAMODUL.CONNECT 2;Kalvorix;1500"),
               QStringLiteral("EXEC=@MSGCTRL.SHOWWARNING 0;Station 3 ist fertig"), QStringLiteral("EXEC=EXIT")});
    ASSERT_EQ(finish(stranger), 0) << stranger->readAll().toStdString();
    EXPECT_TRUE(log(3).contains(QStringLiteral("No answer from 2:Kalvorix:<ALL>:<ALL>"))) << log(3).toStdString();
    EXPECT_TRUE(log(3).contains(QStringLiteral("Station 3 ist fertig")));
    EXPECT_TRUE(log(2).contains(QStringLiteral("dropped: not authenticated with the station network key")))
        << log(2).toStdString();
    EXPECT_FALSE(two->waitForFinished(100)) << "station 2 ended early";

    // Station 1 connects, sends a message box text and then the exit.
    QProcess *one = start({QStringLiteral("STATION=1"), QStringLiteral("EXEC=@UDPDATAMODUL.CONNECT 2;Kalvorix;10000"),
                           QStringLiteral("EXEC=@UDPDATAMODUL.SENDCOMMAND 2;Kalvorix;MSGCTRL;SHOWWARNING 0;Gruss von "
                                          "Station 1"),
                           QStringLiteral("EXEC=@UDPDATAMODUL.SENDCOMMAND 2;Kalvorix;<ALL>;@MAIN.EXIT"),
                           QStringLiteral("EXEC=EXIT")});
    ASSERT_EQ(finish(one), 0) << one->readAll().toStdString();
    ASSERT_EQ(finish(two), 0) << two->readAll().toStdString();

    EXPECT_TRUE(log(1).contains(QStringLiteral("TZeb_UDP_DataModul::Connection to 2:Kalvorix:")))
        << log(1).toStdString();
    EXPECT_TRUE(log(2).contains(QStringLiteral("TZeb_UDP_DataModul::Connection to 1:Kalvorix:")))
        << log(2).toStdString();
    EXPECT_TRUE(log(2).contains(QStringLiteral("Gruss von Station 1"))) << log(2).toStdString();
    EXPECT_FALSE(log(1).contains(QStringLiteral("No answer from")));
}
