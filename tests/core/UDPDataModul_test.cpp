// Station messaging over real UDP sockets on the loopback network: modules of
// several stations in one process (each with its own identity and ports) and a
// raw socket that plays a peer whose every datagram the test writes itself.
#include "support/BusTestSupport.h"
#include "support/PrintQt.h"
#include "support/TestSupport.h"

#include "core/Zeb_TelnetGreeter.h"
#include "core/Zeb_UDPAuth.h"
#include "core/Zeb_UDP_DataModul.h"

#include <QDateTime>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Every socket of these tests is on the loopback network, so the datagrams never leave the
// machine.
const QHostAddress kLoopback(QHostAddress::LocalHost);
// Broadcasts go to the loopback broadcast address, which all modules of the test listen on through
// their shared broadcast port.
const QHostAddress kLoopbackBroadcast(QStringLiteral("127.255.255.255"));
constexpr int kLongInterval = 600000; // no keep-alive round during a test that does not want one

// Binds `socket` to a port of the system's choice and gives the port. The test
// keeps the socket for its whole run, so that no test running beside it is given
// the same port.
quint16 holdPort(QUdpSocket &socket, const QHostAddress &address, QUdpSocket::BindMode mode)
{
    // Port 0 lets the system choose. A failed bind is reported but not fatal, in which case the
    // port returned is 0.
    EXPECT_TRUE(socket.bind(address, 0, mode)) << socket.errorString().toStdString();
    return socket.localPort();
}

QByteArray randomKey()
{
    // A random key for each fixture: 64 random bits in hex plus a fixed suffix, so sealed traffic
    // from any other run fails authentication here.
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16) + "-Teenetz";
}

TAppIdent identOf(const QString &station, const QString &pid = QString())
{
    // Without a given process id it is "10" followed by the station, so station "2" gets "102",
    // which the connection test checks.
    return TAppIdent{station, QStringLiteral("Kalvorix"), pid.isEmpty() ? QStringLiteral("10") + station : pid,
                     QStringLiteral("tester")};
}

// A peer the test drives datagram by datagram, sealing as a station does.
class RawStation {
public:
    // The sealer takes the same key as sealKey, so a peer made with an empty key sends its text
    // plain.
    RawStation(const QString &key, const QByteArray &sealKey, const QHostAddress &address = kLoopback)
        : key(key), sealKey(sealKey), sealer(sealKey)
    {
        EXPECT_TRUE(socket.bind(address, 0)) << socket.errorString().toStdString();
    }

    quint16 port() const { return socket.localPort(); }

    // Sends always go to the loopback address, whatever address the peer's own socket is bound to.
    void sendBytes(quint16 to, const QByteArray &bytes) { socket.writeDatagram(bytes, kLoopback, to); }
    // A point-to-point datagram as this peer sends it to the module.
    QByteArray sealed(const TZeb_UDP_DataModul &to, int type, const QString &text, const QString &handler = kUDPAll)
    {
        // The seal names the module's AppIdentKey as receiver, which the module's replay guard
        // requires for point-to-point datagrams.
        return sealer.Seal(FormatPointToPoint(key, handler, type, text), to.AppIdentKey());
    }
    void send(const TZeb_UDP_DataModul &to, int type, const QString &text, const QString &handler = kUDPAll)
    {
        sendBytes(to.ConnectionPort(), sealed(to, type, text, handler));
    }
    void broadcast(quint16 to, const QString &target, int type, const QString &text)
    {
        // A broadcast is sealed for the receiver <ALL>, which is what the module requires of
        // datagrams that arrive at its broadcast port.
        socket.writeDatagram(sealer.Seal(FormatBroadcast(key, target, kUDPAll, type, text), kUDPAll),
                             kLoopbackBroadcast, to);
    }
    // Asks the module for a connection and returns the module's answer.
    std::optional<TUDPMessage> connectTo(const TZeb_UDP_DataModul &module)
    {
        // The request's text is this peer's port, which the module uses as the address of its
        // answer.
        send(module, UDP_CONNECT_REQUEST, QString::number(port()));
        return receive();
    }

    // The next point-to-point message (processing events while waiting).
    std::optional<TUDPMessage> receive(int milliseconds = 10000)
    {
        // Waits up to the given milliseconds while processing events, and gives nothing when no
        // datagram has come.
        if (!WaitUntil([this] { return socket.hasPendingDatagrams(); }, milliseconds))
            return std::nullopt;
        const TOpenedDatagram opened = OpenDatagram(socket.receiveDatagram().data(), sealKey);
        // Every datagram from a module is expected to be plain when there is no key, and otherwise
        // authentic and sealed for this peer's key.
        const TDatagramTrust expected = sealKey.isEmpty() ? TDatagramTrust::Plain : TDatagramTrust::Authentic;
        EXPECT_EQ(opened.trust, expected);
        if (!sealKey.isEmpty())
            EXPECT_EQ(opened.seal.receiver, key);
        return ParsePointToPoint(opened.text);
    }

    // The peer's AppIdentKey, which it sends as sender and expects to find as receiver in the
    // seals it gets.
    QString key;
    QByteArray sealKey;
    // Public so that a case can replace it with a new sealer, which has a new epoch, or with one
    // that has a different key.
    TDatagramSealer sealer;
    QUdpSocket socket;
};

class UDPModulTest : public ::testing::Test {
protected:
    // Modules start looking for a connection port at firstPort, which this fixture holds, and bind
    // only to loopback. A long keep-alive interval means no round runs unless a test asks for one.
    TUDPSettings settings(int keepAliveInterval = kLongInterval) const
    {
        TUDPSettings result;
        result.broadcastPort = broadcastPort;
        result.newConnectionPort = firstPort;
        result.broadcastAddress = kLoopbackBroadcast;
        result.bindAddress = kLoopback;
        result.networkKey = key;
        result.keepAliveInterval = keepAliveInterval;
        return result;
    }

    std::unique_ptr<TZeb_UDP_DataModul> station(const QString &number, int keepAliveInterval = kLongInterval)
    {
        return std::make_unique<TZeb_UDP_DataModul>(settings(keepAliveInterval), identOf(number));
    }

    // A and B connected through A.Connect.
    void connectPair(TZeb_UDP_DataModul &a, TZeb_UDP_DataModul &b)
    {
        // A connects through its Connect call and must find B's AppIdentKey.
        const TUDPConnectionInfo *found = a.Connect(b.Ident().station, QStringLiteral("Kalvorix"), 10000);
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(found->AppIdentKey, b.AppIdentKey());
        // B learns of A only when A's datagram is processed, so the test waits until B's side
        // exists too.
        ASSERT_TRUE(WaitUntil([&] { return b.Connection(a.AppIdentKey()) != nullptr; }));
    }

    ScopedWorkDir dir{1};
    FreshLogging logging;
    // Modules register handlers on this controller, and tests send commands through it and read
    // its handler names.
    TMessageController bus;
    // Held shared, as the modules bind the broadcast port shared too.
    QUdpSocket broadcastHold;
    // broadcastHold is declared before this field, and members are initialised in declaration
    // order, so the socket exists before holdPort binds it. Swapping the two declarations would
    // bind a socket not yet built.
    quint16 broadcastPort =
        holdPort(broadcastHold, kLoopbackBroadcast, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    // Held alone: the modules find it taken and bind the next free ports above it.
    QUdpSocket firstPortHold;
    quint16 firstPort = holdPort(firstPortHold, kLoopback, QUdpSocket::DontShareAddress);
    // Not const, because the keyless test clears it before creating its station.
    QByteArray key = randomKey();
};

// Stands in for a local trace window that takes every line.
struct UDPTraceTest : UDPModulTest {
    TraceRecorder trace;
};

} // namespace

// ---------------------------------------------------------------- connection set-up

TEST_F(UDPModulTest, ConnectRequestIsAcceptedAndBothSidesKnowEachOther)
{
    auto a = station(QStringLiteral("1"));
    auto b = station(QStringLiteral("2"));
    std::vector<QString> connectedAtA, connectedAtB;
    a->RegisterOnConnect(QStringLiteral("Test"), [&](TZeb_UDP_DataModul *module, TConnectionInfo *connection) {
        EXPECT_EQ(module, a.get());
        connectedAtA.push_back(connection->AppIdentKey);
    });
    b->RegisterOnConnect(QStringLiteral("Test"), [&](TZeb_UDP_DataModul *, TConnectionInfo *connection) {
        connectedAtB.push_back(connection->AppIdentKey);
    });

    // Several stations can be given in the list; only station 2 exists, and both sides report the
    // new connection through their OnConnect callbacks.
    const TUDPConnectionInfo *toB = a->Connect(QStringLiteral("2,3"), QStringLiteral("Kalvorix"), 10000);
    ASSERT_NE(toB, nullptr);
    EXPECT_EQ(toB->AppIdentKey, b->AppIdentKey());
    EXPECT_EQ(toB->Station, QStringLiteral("2"));
    EXPECT_EQ(toB->AppType, QStringLiteral("Kalvorix"));
    EXPECT_EQ(toB->ProcessId, QStringLiteral("102"));
    EXPECT_EQ(toB->Address, kLoopback);
    EXPECT_EQ(toB->Port, b->ConnectionPort());
    EXPECT_EQ(toB->Status, 0);
    EXPECT_EQ(toB->Index, -1);

    const TUDPConnectionInfo *toA = b->Connection(a->AppIdentKey());
    ASSERT_NE(toA, nullptr);
    EXPECT_EQ(toA->Port, a->ConnectionPort());
    EXPECT_EQ(connectedAtA, std::vector<QString>{b->AppIdentKey()});
    EXPECT_EQ(connectedAtB, std::vector<QString>{a->AppIdentKey()});

    // Asking again finds the existing connection without a new one.
    EXPECT_EQ(a->Connect(QStringLiteral("<ALL>"), QStringLiteral("<ALL>"), 0), toB);
    EXPECT_EQ(a->ConnectionKeys(), QStringList{b->AppIdentKey()});
}

TEST_F(UDPModulTest, ConnectToAnAbsentStationGivesNothing)
{
    auto a = station(QStringLiteral("1"));
    auto b = station(QStringLiteral("2"));
    // Station 7 does not exist, and station 2 is not of the asked type, so both calls give nothing
    // and leave no connection on either side.
    EXPECT_EQ(a->Connect(QStringLiteral("7"), QStringLiteral("<ALL>"), 300), nullptr);
    EXPECT_EQ(a->Connect(QStringLiteral("2"), QStringLiteral("BackupServer"), 300), nullptr);
    EXPECT_TRUE(a->ConnectionKeys().isEmpty());
    EXPECT_TRUE(b->ConnectionKeys().isEmpty());
}

TEST_F(UDPTraceTest, TakenPortsAreSkippedUpward)
{
    // The first port is the one the test holds.
    auto a = station(QStringLiteral("1"));
    auto b = station(QStringLiteral("2"));
    // A skips the held first port, and B skips that port and the one A took, as the two trace
    // lines show.
    EXPECT_GT(a->ConnectionPort(), firstPort);
    EXPECT_GT(b->ConnectionPort(), a->ConnectionPort());
    EXPECT_TRUE(trace.has(QStringLiteral("Port: %1 already in use").arg(firstPort)));
    EXPECT_TRUE(trace.has(QStringLiteral("Port: %1 already in use").arg(a->ConnectionPort())));
}

TEST_F(UDPModulTest, ConnectRequestThatCannotBeAnsweredLeavesNoConnection)
{
    // An address of no interface of this computer: the point-to-point socket
    // cannot be bound, while the broadcast listener binds the broadcast address.
    TUDPSettings unbindable = settings();
    unbindable.bindAddress = QHostAddress(QStringLiteral("192.0.2.1"));
    TZeb_UDP_DataModul a(unbindable, identOf(QStringLiteral("1")));
    ASSERT_TRUE(a.BroadcastListening());
    // The point-to-point socket could not be bound, which is shown as port 0, while the broadcast
    // listener still receives.
    ASSERT_EQ(a.ConnectionPort(), 0);
    int connected = 0;
    a.RegisterOnConnect(QStringLiteral("Test"), [&](TZeb_UDP_DataModul *, TConnectionInfo *) { ++connected; });
    RecordingHandler main(QStringLiteral("MAIN"));

    RawStation asker(QStringLiteral("8:RemoteControl:800:a"), key);
    // The request asks for an answer at the asker's port, but the module has no socket to answer
    // from.
    asker.broadcast(broadcastPort, MakeTarget(kUDPAll, kUDPAll), UDP_CONNECT_REQUEST, QString::number(asker.port()));
    // A command behind the request shows that the request has been handled.
    asker.broadcast(broadcastPort, MakeTarget(kUDPAll, kUDPAll), UDP_REMOTE_COMMAND, QStringLiteral("@MAIN.STATUS da"));
    ASSERT_TRUE(WaitUntil([&] { return !main.calls.empty(); }));
    // Without an answer no connection is kept, and no OnConnect callback runs.
    EXPECT_TRUE(a.ConnectionKeys().isEmpty());
    EXPECT_EQ(connected, 0);
}

TEST_F(UDPModulTest, AnnouncesItselfToRemoteControlAndAcceptsItsAnswer)
{
    QUdpSocket listener;
    // Bound before the station is made, because the module sends its announcement while it is
    // being constructed.
    ASSERT_TRUE(listener.bind(kLoopbackBroadcast, broadcastPort, QUdpSocket::ShareAddress));
    auto a = station(QStringLiteral("4"));
    ASSERT_TRUE(WaitUntil([&] { return listener.hasPendingDatagrams(); }));
    const TOpenedDatagram opened = OpenDatagram(listener.receiveDatagram().data(), key);
    ASSERT_EQ(opened.trust, TDatagramTrust::Authentic);
    EXPECT_EQ(opened.seal.receiver, kUDPAll);
    const auto announcement = ParseBroadcast(opened.text);
    ASSERT_TRUE(announcement.has_value());
    EXPECT_EQ(announcement->senderKey, a->AppIdentKey());
    // The announcement is meant only for the RemoteControl type, and its text is the module's
    // connection port.
    EXPECT_EQ(announcement->target, QStringLiteral("<ALL>:RemoteControl:<ALL>:<ALL>"));
    EXPECT_EQ(announcement->Type(), UDP_CONNECT_REQUEST);
    EXPECT_EQ(announcement->text, QString::number(a->ConnectionPort()));

    RawStation remote(QStringLiteral("0:RemoteControl:55:admin"), key);
    // The answer names the remote's own port, which the module records as the connection's port.
    remote.send(*a, UDP_CONNECT_ACCEPTED, QString::number(remote.port()));
    ASSERT_TRUE(WaitUntil([&] { return a->Connection(remote.key) != nullptr; }));
    EXPECT_EQ(a->Connection(remote.key)->Port, remote.port());
}

// ---------------------------------------------------------------- keep-alive

TEST_F(UDPModulTest, KeepAliveRoundTripBringsThePeersTraceLevel)
{
    // Both modules share this process's trace set, so B's keep-alive replies carry "ERROR,CMD,".
    SetTraceLevels(QStringLiteral("-ALL,ERROR,CMD"));
    // Only A runs keep-alive rounds, every 300 ms; B uses the long interval and just answers.
    auto a = station(QStringLiteral("1"), 300);
    auto b = station(QStringLiteral("2"));
    int alive = 0;
    a->RegisterOnAlive(QStringLiteral("Test"), [&](TZeb_UDP_DataModul *, TConnectionInfo *connection) {
        EXPECT_EQ(connection->AppIdentKey, b->AppIdentKey());
        ++alive;
    });
    connectPair(*a, *b);
    const TUDPConnectionInfo *toB = a->Connection(b->AppIdentKey());
    ASSERT_TRUE(WaitUntil([&] { return !toB->TraceLevelText.isEmpty(); }));
    EXPECT_EQ(toB->TraceLevelText, QStringLiteral("ERROR,CMD,"));
    EXPECT_GE(toB->KeepAliveSentAt, 0);
    EXPECT_GE(toB->RoundTripTime, 0);
    // The round trip is a duration and cannot be larger than A's current time.
    EXPECT_LE(toB->RoundTripTime, a->Now());
    EXPECT_GE(alive, 1);
}

TEST_F(UDPModulTest, SilentPeerIsDroppedOnceAfterTheInterval)
{
    constexpr int interval = 400;
    auto a = station(QStringLiteral("1"), interval);
    // A peer that answers: its answers count the keep-alive rounds.
    auto b = station(QStringLiteral("2"));
    connectPair(*a, *b);
    int answersOfB = 0;
    a->RegisterOnAlive(QStringLiteral("Test"), [&](TZeb_UDP_DataModul *, TConnectionInfo *connection) {
        answersOfB += connection->AppIdentKey == b->AppIdentKey();
    });
    // A peer that connects and then never answers a keep-alive request.
    RawStation peer(QStringLiteral("9:Kalvorix:900:stumm"), key);
    std::vector<qint64> silence;
    a->RegisterOnDisconnect(QStringLiteral("Test"), [&](TZeb_UDP_DataModul *module, TConnectionInfo *connection) {
        EXPECT_EQ(connection->AppIdentKey, peer.key);
        // Records how long the peer had been silent when it was dropped.
        silence.push_back(module->Now() - connection->LastSeen);
    });

    const auto accepted = peer.connectTo(*a);
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->Type(), UDP_CONNECT_ACCEPTED);
    // The acceptance's text is A's connection port.
    EXPECT_EQ(accepted->text, QString::number(a->ConnectionPort()));
    ASSERT_NE(a->Connection(peer.key), nullptr);

    // The peer is asked before it is given up.
    const auto request = peer.receive();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->Type(), UDP_KEEPALIVE);
    // A request has empty text; a reply carries a trace level.
    EXPECT_TRUE(request->text.isEmpty());

    ASSERT_TRUE(WaitUntil([&] { return a->Connection(peer.key) == nullptr; }));
    ASSERT_EQ(silence.size(), 1u);
    // The peer is dropped only once it has been silent for longer than one interval.
    EXPECT_GT(silence.front(), interval);
    // Three later rounds do not report it again.
    const int answered = answersOfB;
    ASSERT_TRUE(WaitUntil([&] { return answersOfB >= answered + 3; }));
    EXPECT_EQ(silence.size(), 1u);
}

TEST_F(UDPModulTest, LateKeepAliveRoundKeepsAPeerThatAnswered)
{
    // The round after the late one drops the peer, which does not answer
    // again; the interval is long enough that a busy machine does not reach it
    // before the last check.
    constexpr int interval = 1000;
    // The peer answers once, then stays silent.
    auto a = station(QStringLiteral("1"), interval);
    RawStation peer(QStringLiteral("9:Kalvorix:900:wach"), key);
    ASSERT_TRUE(peer.connectTo(*a).has_value());
    const auto request = peer.receive();
    ASSERT_TRUE(request.has_value());
    ASSERT_EQ(request->Type(), UDP_KEEPALIVE);
    // The answer carries the peer's trace level, which the module stores on the connection.
    peer.send(*a, UDP_KEEPALIVE, QStringLiteral("INFO,"));
    ASSERT_TRUE(WaitUntil([&] { return a->Connection(peer.key)->TraceLevelText == QStringLiteral("INFO,"); }));

    // The event loop is held up, so the next round comes more than one interval
    // after the answer; the peer answered, so it is asked again, not dropped.
    QThread::msleep(2 * interval);
    // The delayed round still asks the peer with an empty request, because it answered within the
    // previous round.
    const auto next = peer.receive();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->Type(), UDP_KEEPALIVE);
    EXPECT_TRUE(next->text.isEmpty());
    EXPECT_NE(a->Connection(peer.key), nullptr);
}

TEST_F(UDPModulTest, AnsweringPeerStaysConnected)
{
    constexpr int interval = 400;
    auto a = station(QStringLiteral("1"), interval);
    // Both sides run rounds and answer the other's requests.
    auto b = station(QStringLiteral("2"), interval);
    int dropped = 0;
    const auto count = [&](TZeb_UDP_DataModul *, TConnectionInfo *) { ++dropped; };
    a->RegisterOnDisconnect(QStringLiteral("Test"), count);
    b->RegisterOnDisconnect(QStringLiteral("Test"), count);
    int aliveAtA = 0;
    int aliveAtB = 0;
    a->RegisterOnAlive(QStringLiteral("Test"), [&](TZeb_UDP_DataModul *, TConnectionInfo *) { ++aliveAtA; });
    b->RegisterOnAlive(QStringLiteral("Test"), [&](TZeb_UDP_DataModul *, TConnectionInfo *) { ++aliveAtB; });
    connectPair(*a, *b);
    // Every round brings each side the other's request and the answer to its
    // own: eight on each side are about four rounds.
    ASSERT_TRUE(WaitUntil([&] { return aliveAtA >= 8 && aliveAtB >= 8; }));
    EXPECT_EQ(dropped, 0);
    EXPECT_NE(a->Connection(b->AppIdentKey()), nullptr);
    EXPECT_NE(b->Connection(a->AppIdentKey()), nullptr);
}

TEST_F(UDPModulTest, KeepAliveReplyOfAStationWithoutTraceIsNotTakenForARequest)
{
    auto a = station(QStringLiteral("1"));
    RawStation peer(QStringLiteral("9:Kalvorix:900:peer"), key);
    ASSERT_TRUE(peer.connectTo(*a).has_value());

    // With no category on, the module's trace level text is "-ALL".
    SetTraceLevels(QStringLiteral("-ALL"));
    // An empty keep-alive is a request, so the module answers with its own level.
    peer.send(*a, UDP_KEEPALIVE, QString());
    const auto reply = peer.receive();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->Type(), UDP_KEEPALIVE);
    EXPECT_EQ(reply->text, QStringLiteral("-ALL"));

    // A reply is not answered: the next datagram is the answer to the trace-level change.
    peer.send(*a, UDP_KEEPALIVE, QStringLiteral("CMD,"));
    // "-ALL,ERROR,WARNING" leaves ERROR and WARNING on, and the module answers with its new level
    // "ERROR,WARNING,".
    peer.send(*a, UDP_SET_TRACELEVEL, QStringLiteral("-ALL,ERROR,WARNING"));
    const auto next = peer.receive();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->Type(), UDP_KEEPALIVE);
    EXPECT_EQ(next->text, QStringLiteral("ERROR,WARNING,"));
    EXPECT_EQ(GetTraceLevelText(), QStringLiteral("ERROR,WARNING,"));
    EXPECT_EQ(a->Connection(peer.key)->TraceLevelText, QStringLiteral("CMD,"));
}

// ---------------------------------------------------------------- remote commands

TEST_F(UDPModulTest, TwoCommandLinesJoinedBySemicolonRunOnTheReceiver)
{
    auto a = station(QStringLiteral("1"));
    auto b = station(QStringLiteral("2"));
    connectPair(*a, *b);
    RecordingHandler main(QStringLiteral("MAIN"));

    // Sent to the handler <ALL>, the text splits at ';' into command lines, each naming its
    // handler after '@' and its command after the dot.
    ASSERT_TRUE(
        a->SendCommand(b->AppIdentKey(), kUDPAll, QStringLiteral("@MAIN.STATUS Hallo von 1;@MAIN.MAINPROGRESS 50")));
    ASSERT_TRUE(WaitUntil([&] { return main.calls.size() >= 2; }));
    EXPECT_EQ(main.commands(), (QStringList{"STATUS", "MAINPROGRESS"}));
    EXPECT_EQ(main.calls[0].parameters, QStringLiteral("Hallo von 1"));
    EXPECT_EQ(main.calls[1].parameters, QStringLiteral("50"));
}

TEST_F(UDPModulTest, CommandForANamedHandlerIsOneLine)
{
    auto a = station(QStringLiteral("1"));
    auto b = station(QStringLiteral("2"));
    connectPair(*a, *b);
    RecordingHandler main(QStringLiteral("MAIN"));
    // For a named handler the whole text is one line: the first word becomes the command in
    // capitals, and the rest, with its ';' and '|', is the parameters.
    ASSERT_TRUE(a->SendCommand(b->AppIdentKey(), QStringLiteral("MAIN"), QStringLiteral("status a;b|c")));
    ASSERT_TRUE(WaitUntil([&] { return !main.calls.empty(); }));
    EXPECT_EQ(main.commands(), QStringList{"STATUS"});
    EXPECT_EQ(main.calls[0].parameters, QStringLiteral("a;b|c"));
    // No connection exists for that key, so nothing is sent and false is returned.
    EXPECT_FALSE(a->SendCommand(QStringLiteral("5:Kalvorix:1:nobody"), QStringLiteral("MAIN"), QStringLiteral("X")));
}

TEST_F(UDPModulTest, BusCommandsConnectAndSend)
{
    auto a = station(QStringLiteral("1"));
    auto b = station(QStringLiteral("2"));
    RecordingHandler main(QStringLiteral("MAIN"));
    QString result;
    // Parameters are separated by ';': station, type, and the number given to Connect. The result
    // is the found AppIdentKey.
    ASSERT_TRUE(SendCommandFull(QStringLiteral("UDPDATAMODUL"), QStringLiteral("CONNECT"),
                                QStringLiteral("2;Kalvorix;10000"), result));
    EXPECT_EQ(result, b->AppIdentKey());
    // The fields after station, type and handler, including the ';' inside them, are the command
    // text, and the result "1" means it was sent.
    ASSERT_TRUE(SendCommandFull(QStringLiteral("UDPDATAMODUL"), QStringLiteral("SENDCOMMAND"),
                                QStringLiteral("2;<ALL>;<ALL>;@MAIN.STATUS eins;@MAIN.STATUS zwei"), result));
    EXPECT_EQ(result, QStringLiteral("1"));
    ASSERT_TRUE(WaitUntil([&] { return main.calls.size() >= 2; }));
    EXPECT_EQ(main.calls[1].parameters, QStringLiteral("zwei"));
    ASSERT_TRUE(SendCommandFull(QStringLiteral("UDPDATAMODUL"), QStringLiteral("SENDCOMMAND"),
                                QStringLiteral("3;<ALL>;MAIN;STATUS drei"), result));
    EXPECT_EQ(result, QStringLiteral("0"));
}

// ---------------------------------------------------------------- identity and filters

TEST_F(UDPTraceTest, SecondInstanceWithTheSameIdentityIsRefused)
{
    auto requester = station(QStringLiteral("1"));
    // Same station, type, process id and user: the same AppIdentKey.
    auto first = std::make_unique<TZeb_UDP_DataModul>(settings(), identOf(QStringLiteral("2"), QStringLiteral("77")));
    auto twin = std::make_unique<TZeb_UDP_DataModul>(settings(), identOf(QStringLiteral("2"), QStringLiteral("77")));
    ASSERT_EQ(first->AppIdentKey(), twin->AppIdentKey());
    const QString duplicate = first->AppIdentKey();

    ASSERT_NE(requester->Connect(QStringLiteral("2"), QStringLiteral("Kalvorix"), 10000), nullptr);
    // The refusal message includes the requester's station and the AppIdentKey in use twice.
    const QString refusal = QStringLiteral("Can not establish Connection to Station: 1. Error message: AppIdentKey: ") +
                            duplicate + QStringLiteral(" already in use");
    ASSERT_TRUE(WaitUntil([&] { return trace.has(refusal); }));
    // Exactly one of the two keeps the connection: the sum of the two tests is 1.
    ASSERT_TRUE(WaitUntil([&] {
        return (first->Connection(requester->AppIdentKey()) != nullptr) +
                   (twin->Connection(requester->AppIdentKey()) != nullptr) ==
               1;
    }));
    EXPECT_EQ(requester->ConnectionKeys(), QStringList{duplicate});
    const TZeb_UDP_DataModul &kept = first->Connection(requester->AppIdentKey()) ? *first : *twin;
    // The requester's connection leads to the port of the module that was kept.
    EXPECT_EQ(requester->Connection(duplicate)->Port, kept.ConnectionPort());
}

TEST_F(UDPModulTest, AcceptanceRepeatedByTheSameInstanceIsNoDuplicate)
{
    auto a = station(QStringLiteral("1"));
    RawStation peer(QStringLiteral("9:Kalvorix:900:p"), key);
    ASSERT_TRUE(peer.connectTo(*a).has_value());

    // Both sides asked at once: the peer's acceptance arrives for a connection
    // that already exists with the same address and port.
    peer.send(*a, UDP_CONNECT_ACCEPTED, QString::number(peer.port()));
    peer.send(*a, UDP_SET_TRACELEVEL, QStringLiteral("-ALL,ERROR"));
    // The next datagram is the answer to the level change, so no refusal was sent for the repeated
    // acceptance.
    const auto next = peer.receive();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->Type(), UDP_KEEPALIVE);
    EXPECT_EQ(next->text, QStringLiteral("ERROR,"));
    EXPECT_NE(a->Connection(peer.key), nullptr);

    // Another socket with the same identity is refused at its own port.
    RawStation twin(peer.key, key);
    // The same key from another port is refused, and the existing connection keeps its port.
    twin.send(*a, UDP_CONNECT_ACCEPTED, QString::number(twin.port()));
    const auto refusal = twin.receive();
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->Type(), UDP_CONNECT_REFUSED);
    EXPECT_EQ(refusal->text, QStringLiteral("AppIdentKey: ") + peer.key + QStringLiteral(" already in use"));
    EXPECT_EQ(a->Connection(peer.key)->Port, peer.port());
}

TEST_F(UDPModulTest, BroadcastReachesOnlyTheStationsOfItsTarget)
{
    auto one = station(QStringLiteral("1"));
    auto two = station(QStringLiteral("2"));
    auto three = station(QStringLiteral("3"));
    RawStation asker(QStringLiteral("8:RemoteControl:800:a"), key);
    // The target names stations 2 and 3, so only those two answer.
    asker.broadcast(broadcastPort, QStringLiteral("2,3:<ALL>:<ALL>:<ALL>"), UDP_CONNECT_REQUEST,
                    QString::number(asker.port()));
    QStringList answered;
    for (int i = 0; i < 2; ++i) {
        const auto answer = asker.receive();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->Type(), UDP_CONNECT_ACCEPTED);
        answered << answer->senderKey;
    }
    answered.sort();
    EXPECT_EQ(answered, (QStringList{two->AppIdentKey(), three->AppIdentKey()}));

    // A second broadcast to everybody is read after the first by each module.
    RawStation marker(QStringLiteral("8:RemoteControl:801:b"), key);
    marker.broadcast(broadcastPort, QStringLiteral("<ALL>:<ALL>:<ALL>:<ALL>"), UDP_CONNECT_REQUEST,
                     QString::number(marker.port()));
    // Once station 1 knows the marker it has read the broadcast before it, so the absence of the
    // asker at station 1 shows that it was skipped, not just late.
    ASSERT_TRUE(WaitUntil([&] { return one->Connection(marker.key) != nullptr; }));
    EXPECT_EQ(one->Connection(asker.key), nullptr);
    EXPECT_NE(two->Connection(asker.key), nullptr);
    EXPECT_NE(three->Connection(asker.key), nullptr);
}

TEST_F(UDPModulTest, OwnDatagramsAreIgnored)
{
    auto a = station(QStringLiteral("1"));
    RecordingHandler main(QStringLiteral("MAIN"));
    RawStation peer(QStringLiteral("5:Kalvorix:500:p"), key);

    // Through the broadcast: the module hears its own broadcast.
    a->Broadcast(UDP_REMOTE_COMMAND, QStringLiteral("@MAIN.STATUS eigen"), MakeTarget(kUDPAll, kUDPAll), kUDPAll);
    // Point to point: a datagram that claims to come from the module itself.
    RawStation mirror(a->AppIdentKey(), key);
    // The mirror sends under the module's own AppIdentKey, which the module must not take.
    mirror.send(*a, UDP_REMOTE_COMMAND, QStringLiteral("@MAIN.STATUS gespiegelt"));
    // Markers behind them on both sockets.
    peer.broadcast(broadcastPort, MakeTarget(kUDPAll, kUDPAll), UDP_REMOTE_COMMAND, QStringLiteral("@MAIN.STATUS b"));
    // Markers on both sockets: once both have run, the module has read everything sent before
    // them.
    peer.send(*a, UDP_REMOTE_COMMAND, QStringLiteral("@MAIN.STATUS p"));

    ASSERT_TRUE(WaitUntil([&] { return main.calls.size() >= 2; }));
    QStringList parameters;
    for (const auto &call : main.calls)
        parameters << call.parameters;
    parameters.sort();
    // Only the markers ran, so both of the module's own datagrams were ignored.
    EXPECT_EQ(parameters, (QStringList{"b", "p"}));
}

// ---------------------------------------------------------------- authentication

TEST_F(UDPTraceTest, DatagramsWithoutTheRightSealAreDropped)
{
    auto a = station(QStringLiteral("1"));
    RecordingHandler main(QStringLiteral("MAIN"));
    const QString sender = QStringLiteral("6:Kalvorix:600:x");
    const QString command =
        FormatPointToPoint(sender, kUDPAll, UDP_REMOTE_COMMAND, QStringLiteral("@MAIN.STATUS boese"));
    RawStation peer(sender, key);
    // Each from an address of its own, so that each drop gets its line.
    RawStation forger(sender, key, QHostAddress(QStringLiteral("127.0.0.2")));
    RawStation unsealed(sender, key, QHostAddress(QStringLiteral("127.0.0.3")));
    RawStation guesser(sender, key, QHostAddress(QStringLiteral("127.0.0.4")));

    // Sealed with a different key, so the MAC does not match.
    forger.sendBytes(a->ConnectionPort(),
                     TDatagramSealer(QByteArrayLiteral("falscher Schluessel")).Seal(command, a->AppIdentKey()));
    // Plain text, which a module with a key does not take.
    unsealed.sendBytes(a->ConnectionPort(), command.toUtf8());
    // A connect request sealed with a guessed key: if it passed, a connection for the sender would
    // appear.
    guesser.sendBytes(a->ConnectionPort(),
                      TDatagramSealer(QByteArrayLiteral("geraten"))
                          .Seal(FormatPointToPoint(sender, kUDPAll, UDP_CONNECT_REQUEST, QString::number(peer.port())),
                                a->AppIdentKey()));
    peer.send(*a, UDP_REMOTE_COMMAND, QStringLiteral("@MAIN.STATUS gut"));

    ASSERT_TRUE(WaitUntil([&] { return !main.calls.empty(); }));
    EXPECT_EQ(main.calls.size(), 1u);
    EXPECT_EQ(main.calls[0].parameters, QStringLiteral("gut"));
    // The good peer never asked for a connection, and the guessed request was dropped, so no
    // connection exists for this sender.
    EXPECT_EQ(a->Connection(sender), nullptr);
    const QString dropped = QStringLiteral("dropped: not authenticated with the station network key");
    // One line for each of the three bad sockets, since each has an address of its own.
    EXPECT_EQ(std::count_if(trace.lines.begin(), trace.lines.end(),
                            [&](const QString &line) { return line.contains(dropped); }),
              3);
}

// A datagram case: what the peer sends to a fresh module (remote commands
// "@MAIN.STATUS <n>"), which of the commands run, and a part of the one line
// that reports the datagram dropped (empty: none is dropped).
struct DatagramCase {
    const char *name;
    std::function<void(RawStation &peer, const TZeb_UDP_DataModul &module)> send;
    QStringList ran;
    QString dropped;
};

TEST_F(UDPTraceTest, SealedDatagramsCountOnceInTheirWindowAtTheirReceiver)
{
    // Seals a command the usual way, with the peer's sealer and its next counter, for the module.
    const auto command = [](RawStation &peer, const TZeb_UDP_DataModul &module, const QString &n) {
        return peer.sealed(module, UDP_REMOTE_COMMAND, QStringLiteral("@MAIN.STATUS ") + n);
    };
    // Seals with a seal the case chooses, so the send time can lie outside the module's window.
    const auto sealedAs = [](RawStation &peer, const QString &text, const TSeal &seal) {
        return SealDatagram(FormatPointToPoint(peer.key, kUDPAll, UDP_REMOTE_COMMAND, text), seal, peer.sealKey);
    };
    // Taken once, so the time offsets of the cases are measured from the same moment.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const std::vector<DatagramCase> cases = {
        {"fresh",
         [&](RawStation &peer, const TZeb_UDP_DataModul &module) {
             peer.sendBytes(module.ConnectionPort(), command(peer, module, "1"));
         },
         {"1"},
         {}},
        {"sent again",
         [&](RawStation &peer, const TZeb_UDP_DataModul &module) {
             const QByteArray once = command(peer, module, "1");
             peer.sendBytes(module.ConnectionPort(), once);
             peer.sendBytes(module.ConnectionPort(), once);
         },
         {"1"},
         "dropped: counter 1 of 6:Kalvorix:600:x repeats or goes back (last 1)"},
        {"counter gone back",
         [&](RawStation &peer, const TZeb_UDP_DataModul &module) {
             const QByteArray first = command(peer, module, "1");
             peer.sendBytes(module.ConnectionPort(), command(peer, module, "2"));
             // The datagram with counter 1 arrives after counter 2, so it goes back and is
             // dropped.
             peer.sendBytes(module.ConnectionPort(), first);
         },
         {"2"},
         "dropped: counter 1 of 6:Kalvorix:600:x repeats or goes back (last 2)"},
        {"too old",
         [&](RawStation &peer, const TZeb_UDP_DataModul &module) {
             peer.sendBytes(module.ConnectionPort(),
                            sealedAs(peer, QStringLiteral("@MAIN.STATUS 1"),
                                     TSeal{peer.sealer.Epoch(), 1, now - 31000, module.AppIdentKey()}));
         },
         {},
         "dropped: sent 31."},
        {"from a clock a little behind",
         [&](RawStation &peer, const TZeb_UDP_DataModul &module) {
             peer.sendBytes(module.ConnectionPort(),
                            sealedAs(peer, QStringLiteral("@MAIN.STATUS 1"),
                                     TSeal{peer.sealer.Epoch(), 1, now - 20000, module.AppIdentKey()}));
         },
         {"1"},
         {}},
        {"for another receiver",
         [&](RawStation &peer, const TZeb_UDP_DataModul &module) {
             peer.sendBytes(module.ConnectionPort(),
                            peer.sealer.Seal(FormatPointToPoint(peer.key, kUDPAll, UDP_REMOTE_COMMAND,
                                                                QStringLiteral("@MAIN.STATUS 1")),
                                             QStringLiteral("7:Kalvorix:107:tester")));
         },
         {},
         "dropped: for another receiver (7:Kalvorix:107:tester)"},
        {"a broadcast sent point to point",
         [&](RawStation &peer, const TZeb_UDP_DataModul &module) {
             peer.sendBytes(module.ConnectionPort(),
                            peer.sealer.Seal(FormatBroadcast(peer.key, MakeTarget(kUDPAll, kUDPAll), kUDPAll,
                                                             UDP_REMOTE_COMMAND, QStringLiteral("@MAIN.STATUS 1")),
                                             kUDPAll));
         },
         {},
         "dropped: for another receiver (<ALL>)"},
        {"from a restarted sender",
         [&](RawStation &peer, const TZeb_UDP_DataModul &module) {
             peer.sendBytes(module.ConnectionPort(), command(peer, module, "1"));
             peer.sendBytes(module.ConnectionPort(), command(peer, module, "2"));
             // A new sealer means a new epoch, in which counter 1 is accepted again.
             peer.sealer = TDatagramSealer(peer.sealKey);
             peer.sendBytes(module.ConnectionPort(), command(peer, module, "3"));
         },
         {"1", "2", "3"},
         {}},
        {"wrong key",
         [&](RawStation &peer, const TZeb_UDP_DataModul &module) {
             // The peer now seals with a key the module does not have.
             peer.sealer = TDatagramSealer(QByteArrayLiteral("geraten"));
             peer.sendBytes(module.ConnectionPort(), command(peer, module, "1"));
         },
         {},
         "dropped: not authenticated with the station network key"},
    };
    for (const DatagramCase &c : cases) {
        SCOPED_TRACE(c.name);
        trace.lines.clear();
        // A fresh module for each case, so counters seen in one case do not refuse the datagrams
        // of the next.
        auto a = station(QStringLiteral("1"));
        RecordingHandler main(QStringLiteral("MAIN"));
        RawStation peer(QStringLiteral("6:Kalvorix:600:x"), key);
        c.send(peer, *a);
        // A command from another peer behind the case's datagrams shows that they have been handled.
        RawStation(QStringLiteral("5:Kalvorix:500:m"), key)
            .send(*a, UDP_REMOTE_COMMAND, QStringLiteral("@MAIN.STATUS Ende"));
        ASSERT_TRUE(WaitUntil([&] { return !main.calls.empty() && main.calls.back().parameters == "Ende"; }));
        QStringList ran;
        for (const auto &call : main.calls)
            ran << call.parameters;
        EXPECT_EQ(ran, c.ran + QStringList{"Ende"});
        const QStringList drops = trace.lines.filter(QStringLiteral(" dropped"));
        if (c.dropped.isEmpty()) {
            EXPECT_TRUE(drops.isEmpty()) << drops.join('\n').toStdString();
        } else {
            EXPECT_EQ(drops.size(), 1) << drops.join('\n').toStdString();
            // The drop line names the peer's loopback address and port before its reason.
            EXPECT_TRUE(
                drops.join('\n').contains(QStringLiteral("Datagram from 127.0.0.1:%1 ").arg(peer.port()) + c.dropped))
                << drops.join('\n').toStdString();
        }
    }
}

TEST_F(UDPTraceTest, WithoutKeyOnlyHarmlessTypesPass)
{
    // Cleared before the station is made, so the module runs without a key and peers send plain.
    key.clear();
    auto a = station(QStringLiteral("1"));
    RecordingHandler main(QStringLiteral("MAIN"));
    RawStation peer(QStringLiteral("6:Kalvorix:600:x"), QByteArray());
    // Each refusal from an address of its own, so that each gets its line.
    RawStation commander(peer.key, QByteArray(), QHostAddress(QStringLiteral("127.0.0.2")));
    RawStation subscriber(peer.key, QByteArray(), QHostAddress(QStringLiteral("127.0.0.3")));
    RawStation sealer(peer.key, QByteArray(), QHostAddress(QStringLiteral("127.0.0.4")));

    commander.send(*a, UDP_REMOTE_COMMAND, QStringLiteral("@MAIN.STATUS ohne"));
    subscriber.send(*a, UDP_SUBSCRIBE_TRACE, QString());
    // A datagram sealed with any key cannot be checked by a module without a key, and is dropped.
    sealer.sendBytes(a->ConnectionPort(),
                     TDatagramSealer("irgendein")
                         .Seal(FormatPointToPoint(peer.key, kUDPAll, UDP_KEEPALIVE, QString()), a->AppIdentKey()));
    // A plain connect request is one of the types that pass without a key.
    const auto accepted = peer.connectTo(*a);
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->Type(), UDP_CONNECT_ACCEPTED);
    ASSERT_NE(a->Connection(peer.key), nullptr);

    EXPECT_TRUE(main.calls.empty());
    EXPECT_TRUE(a->TraceSubscribers().isEmpty());
    // Type 6 is the remote command sent by the commander.
    EXPECT_TRUE(trace.has(QStringLiteral("Datagram type 6 from 127.0.0.2:%1 refused: no station network key configured")
                              .arg(commander.port())));
    // Type 2 is the trace subscription sent by the subscriber.
    EXPECT_TRUE(trace.has(QStringLiteral("Datagram type 2 from 127.0.0.3:%1 refused").arg(subscriber.port())));
    EXPECT_TRUE(trace.has(QStringLiteral("Datagram from 127.0.0.4:%1 dropped: not authenticated").arg(sealer.port())));
}

namespace {

// Lines of the trace that report drops of datagrams from `address`.
QStringList dropLines(const TraceRecorder &trace, const QString &address)
{
    // Keeps the trace lines that report drops from the given address.
    QStringList lines;
    for (const QString &line : trace.texts()) {
        if (line.contains(QStringLiteral(" from %1").arg(address)) && line.contains(QStringLiteral(" dropped")))
            lines << line;
    }
    return lines;
}

} // namespace

TEST_F(UDPTraceTest, FloodOfDroppedDatagramsWritesOneLinePerSender)
{
    auto a = station(QStringLiteral("1"));
    RecordingHandler main(QStringLiteral("MAIN"));
    // Its unsealed junk fails authentication.
    RawStation junk(QStringLiteral("6:Kalvorix:600:x"), key);
    // Seals with a key of its own, from a second address.
    RawStation guesser(QStringLiteral("7:Kalvorix:700:y"), QByteArrayLiteral("geraten"),
                       QHostAddress(QStringLiteral("127.0.0.2")));
    RawStation good(QStringLiteral("5:Kalvorix:500:m"), key, QHostAddress(QStringLiteral("127.0.0.3")));
    // In rounds small enough for the socket's buffer; a good command closes each round.
    constexpr int rounds = 20;
    constexpr int perRound = 50;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < perRound; ++i) {
            // Each junk datagram and each guessed command is dropped.
            junk.sendBytes(a->ConnectionPort(), QByteArrayLiteral("Müll ") + QByteArray::number(i));
            guesser.send(*a, UDP_REMOTE_COMMAND, QStringLiteral("@MAIN.STATUS geraten"));
        }
        good.send(*a, UDP_REMOTE_COMMAND, QStringLiteral("@MAIN.STATUS %1").arg(round));
        // Waiting for each round's good command keeps the socket's buffer from filling and makes
        // sure every datagram of the round was read.
        ASSERT_TRUE(WaitUntil([&] { return main.calls.size() == static_cast<size_t>(round + 1); })) << round;
    }
    // Over the whole flood only the first drop from each address is written.
    EXPECT_EQ(
        dropLines(trace, QStringLiteral("127.0.0.1")),
        QStringList{QStringLiteral("Datagram from 127.0.0.1:%1 dropped: not authenticated with the station network key")
                        .arg(junk.port())});
    EXPECT_EQ(dropLines(trace, QStringLiteral("127.0.0.2")).size(), 1);
    EXPECT_TRUE(dropLines(trace, QStringLiteral("127.0.0.3")).isEmpty());
}

TEST_F(UDPTraceTest, CountOfTheDropsIsWrittenWhenTheIntervalIsOver)
{
    TUDPSettings shortLog = settings();
    // A 300 ms drop log interval, so counts of further drops are written while the test runs.
    shortLog.dropLogInterval = 300;
    TZeb_UDP_DataModul a(shortLog, identOf(QStringLiteral("1")));
    RawStation junk(QStringLiteral("6:Kalvorix:600:x"), key);
    constexpr int sent = 50;
    for (int i = 0; i < sent; ++i)
        junk.sendBytes(a.ConnectionPort(), QByteArrayLiteral("Müll"));
    // However the drops fall into intervals, the first line and the counts
    // written later account for every datagram.
    static const QRegularExpression further(QStringLiteral("(\\d+) further datagrams from 127\\.0\\.0\\.1 dropped"));
    const auto accounted = [&] {
        int count = 0;
        for (const QString &line : dropLines(trace, QStringLiteral("127.0.0.1"))) {
            const QRegularExpressionMatch match = further.match(line);
            // A count line adds its number, and any other drop line counts as one.
            count += match.hasMatch() ? match.captured(1).toInt() : 1;
        }
        return count;
    };
    ASSERT_TRUE(WaitUntil([&] { return accounted() == sent; })) << trace.lines.join('\n').toStdString();
    // The last line is a count line, which ends with the text of the last dropped datagram.
    EXPECT_TRUE(
        dropLines(trace, QStringLiteral("127.0.0.1")).last().contains(QStringLiteral("; the last: Datagram from")));
}

TEST_F(UDPTraceTest, UnknownTypeOnlyWarns)
{
    auto a = station(QStringLiteral("1"));
    RawStation peer(QStringLiteral("6:Kalvorix:600:x"), key);
    ASSERT_TRUE(peer.connectTo(*a).has_value());
    // Type 42 is no known type.
    peer.send(*a, 42, QStringLiteral("was?"));
    ASSERT_TRUE(WaitUntil([&] { return trace.has(QStringLiteral("Received undefined Command")); }));
    // The warning does not close the connection.
    EXPECT_NE(a->Connection(peer.key), nullptr);
}

TEST_F(UDPTraceTest, MalformedDatagramIsDropped)
{
    auto a = station(QStringLiteral("1"));
    RawStation peer(QStringLiteral("6:Kalvorix:600:x"), key);
    // The seal is correct, but the text has none of a station message's fields.
    peer.sendBytes(a->ConnectionPort(), peer.sealer.Seal(QStringLiteral("kein Feld"), a->AppIdentKey()));
    ASSERT_TRUE(WaitUntil([&] { return trace.has(QStringLiteral("dropped: not a station message")); }));
}

// ---------------------------------------------------------------- trace forwarding and end

TEST_F(UDPModulTest, SubscribedPeerReceivesThisStationsTrace)
{
    // All categories on, so the INFO line of the test is traced and forwarded.
    SetTraceLevels(QStringLiteral("ALL"));
    auto a = station(QStringLiteral("1"));
    auto b = station(QStringLiteral("2"));
    connectPair(*a, *b);
    TUDPConnectionInfo *toB = a->Connection(b->AppIdentKey());

    // A subscribes to B's trace.
    a->SendTo(UDP_SUBSCRIBE_TRACE, toB, kUDPAll, QString());
    ASSERT_TRUE(WaitUntil([&] { return b->TraceSubscribers() == QStringList{a->AppIdentKey()}; }));
    // The TRACE handler is registered while a subscriber exists and removed after the last one
    // unsubscribes.
    EXPECT_TRUE(bus.Names().contains(QStringLiteral("TRACE")));

    // The line is traced by this process, and B forwards it to its subscriber A.
    Trace(QStringLiteral("Teeprobe 17"), QStringLiteral("TEST"), TRACE_INFO);
    ASSERT_TRUE(WaitUntil([&] { return toB->TraceLines.join('\n').contains(QStringLiteral("Teeprobe 17")); }));
    QString line;
    for (const QString &candidate : toB->TraceLines) {
        if (candidate.contains(QStringLiteral("Teeprobe 17")))
            line = candidate;
    }
    // The forwarded line starts with B's station and a '|', and names that station.
    EXPECT_TRUE(line.startsWith(QStringLiteral("2|"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(" [Station 2] "))) << line.toStdString();
    EXPECT_TRUE(a->ReceivedTrace().contains(line));

    // The handler list header starts the peer's handler list anew.
    toB->HandlerNames.clear();
    toB->HandlerNames << QStringLiteral("ALT");
    // The handler list written to the trace starts with a header that makes A start the peer's
    // handler list again.
    SendCommand(QStringLiteral("MSGCTRL"), QStringLiteral("SHOWHANDLERLIST"), QString());
    ASSERT_TRUE(WaitUntil([&] { return toB->TraceLines.join('\n').contains(QStringLiteral("Handler List")); }));
    EXPECT_FALSE(toB->HandlerNames.contains(QStringLiteral("ALT")));

    // After unsubscribing, B has no subscriber left and its TRACE handler is gone.
    a->SendTo(UDP_UNSUBSCRIBE_TRACE, toB, kUDPAll, QString());
    ASSERT_TRUE(WaitUntil([&] { return b->TraceSubscribers().isEmpty(); }));
    EXPECT_FALSE(bus.Names().contains(QStringLiteral("TRACE")));
}

TEST_F(UDPModulTest, EndingModuleSaysGoodbyeAndPeersDropIt)
{
    auto a = station(QStringLiteral("1"));
    auto b = station(QStringLiteral("2"));
    connectPair(*a, *b);
    std::vector<QString> gone;
    a->RegisterOnDisconnect(QStringLiteral("Test"), [&](TZeb_UDP_DataModul *, TConnectionInfo *connection) {
        gone.push_back(connection->AppIdentKey);
    });
    const QString keyOfB = b->AppIdentKey();
    // Destroying B sends its goodbye. With the long keep-alive interval, only the goodbye can make
    // A drop B within the wait.
    b.reset();
    ASSERT_TRUE(WaitUntil([&] { return a->Connection(keyOfB) == nullptr; }));
    EXPECT_EQ(gone, std::vector<QString>{keyOfB});
}

TEST_F(UDPModulTest, RegistrationOfTheSameOwnerReplacesAndUnregisterRemovesAll)
{
    auto a = station(QStringLiteral("1"));
    auto b = station(QStringLiteral("2"));
    QStringList calls;
    a->RegisterOnConnect(QStringLiteral("Frame"), [&](auto *, auto *) { calls << QStringLiteral("alt"); });
    // A second registration by the same owner replaces the first, so "alt" never runs.
    a->RegisterOnConnect(QStringLiteral("Frame"), [&](auto *, auto *) { calls << QStringLiteral("neu"); });
    a->RegisterOnConnect(QStringLiteral("Andere"), [&](auto *, auto *) { calls << QStringLiteral("andere"); });
    a->RegisterOnDisconnect(QStringLiteral("Andere"), [&](auto *, auto *) { calls << QStringLiteral("weg"); });
    // Removes every callback of this owner, both for connect and for disconnect.
    a->Unregister(QStringLiteral("Andere"));
    connectPair(*a, *b);
    b.reset();
    ASSERT_TRUE(WaitUntil([&] { return a->ConnectionKeys().isEmpty(); }));
    // Only the replacing OnConnect callback ran, and the removed disconnect callback did not.
    EXPECT_EQ(calls, QStringList{"neu"});
}

TEST_F(UDPModulTest, TelnetGreeterRunsWhenActive)
{
    TUDPSettings withTelnet = settings();
    withTelnet.telnet.active = true;
    // Port 0 lets the system choose the greeter's port.
    withTelnet.telnet.port = 0;
    withTelnet.telnet.prompt = QStringLiteral("Kasse");
    // The greeter's own address and limit, not those of the station sockets.
    withTelnet.telnet.bindAddress = QHostAddress(QStringLiteral("127.0.0.2"));
    withTelnet.telnet.maxConnections = 1;
    TZeb_UDP_DataModul a(withTelnet, identOf(QStringLiteral("1")));
    ASSERT_NE(a.TelnetGreeter(), nullptr);
    EXPECT_EQ(a.TelnetGreeter()->Address(), withTelnet.telnet.bindAddress);
    QTcpSocket client;
    client.connectToHost(withTelnet.telnet.bindAddress, a.TelnetGreeter()->Port());
    QByteArray greeting;
    ASSERT_TRUE(WaitUntil([&] {
        greeting += client.readAll();
        // "Kasse> " is the prompt followed by "> ", which is seven bytes.
        return greeting.size() >= 7;
    }));
    EXPECT_EQ(greeting, QByteArray("Kasse> "));
    QTcpSocket second;
    second.connectToHost(withTelnet.telnet.bindAddress, a.TelnetGreeter()->Port());
    // With a limit of one connection, the second client is closed without a greeting.
    EXPECT_TRUE(WaitUntil([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(second.readAll().isEmpty());
    // A station made without active telnet settings has no greeter.
    EXPECT_EQ(station(QStringLiteral("2"))->TelnetGreeter(), nullptr);
}
