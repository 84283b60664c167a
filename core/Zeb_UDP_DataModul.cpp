/*
 * Runs this instance's part of the station network: it binds a broadcast listener and a
 * point-to-point socket, seals and sends datagrams, and checks and dispatches the datagrams it
 * receives. Incoming bytes pass readDatagrams, then handleDatagram (seal, layout, target, replay
 * guard, key rule), then process. process updates the shared connection list, stores and forwards
 * trace lines, and runs remote commands. Connections come from a request/accepted exchange, are
 * kept by a timer round that gives up silent peers, and are reported to registered callbacks. The
 * module also serves CONNECT, SENDCOMMAND and CONNECTIONS as a command handler, and relays local
 * trace output while peers subscribe.
 */
#include "core/Zeb_UDP_DataModul.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TelnetGreeter.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UDPAuth.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QPointer>
#include <QTime>
#include <QTimer>
#include <QUdpSocket>

namespace {

const QString kClassName = QStringLiteral("TZeb_UDP_DataModul");
const QString kSource = QStringLiteral("UDPRemote");
const QString kHandlerName = QStringLiteral("UDPDATAMODUL");
const QString kRemoteControl = QStringLiteral("RemoteControl");
const QString kHelp = QStringLiteral("CONNECT      <Stations>;<AppTypes>;<WaitMs>  connect to a station|"
                                     "SENDCOMMAND  <Stations>;<AppTypes>;<Handler>;<Command line>|"
                                     "CONNECTIONS  list the connections");
constexpr int kDefaultConnectWait = 1000;

void appendCapped(QStringList &list, const QString &line)
{
    list << line;
    // Only the newest kMaxTraceLines entries are kept; the surplus is erased from the front.
    if (list.size() > TZeb_UDP_DataModul::kMaxTraceLines)
        list.erase(list.begin(), list.begin() + (list.size() - TZeb_UDP_DataModul::kMaxTraceLines));
}

QString peerText(const QHostAddress &address, quint16 port)
{
    return address.toString() + QLatin1Char(':') + QString::number(port);
}

// The port a peer names in its text; 0 when it is not a usable port number.
quint16 portOf(const QString &text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok, 10);
    // " 5002 " gives 5002. "0", "x" and "70000" give 0, which every caller treats as no port.
    return ok && value > 0 && value <= 65535 ? static_cast<quint16>(value) : 0;
}

// The first `count` ";"-separated fields and the rest of the text as one more field.
QStringList headFields(const QString &text, int count)
{
    // Missing separators still yield empty head fields, so the list always has count+1 entries and
    // callers may index fields.at(count). For example, "A;B" with count 3 gives A, B, "", "". Only
    // the head fields are trimmed; the rest keeps its blanks.
    QStringList fields;
    qsizetype start = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype end = text.indexOf(QLatin1Char(';'), start);
        if (end < 0) {
            fields << text.mid(start).trimmed();
            start = text.size();
            continue;
        }
        fields << text.mid(start, end - start).trimmed();
        start = end + 1;
    }
    fields << text.mid(start);
    return fields;
}

QString fieldOr(const QString &field, const QString &def)
{
    return field.isEmpty() ? def : field;
}

void warn(const QString &text)
{
    Trace(text, kSource, TRACE_WARNING, LOG_WARNING);
}

void logInfo(const QString &text)
{
    LogObject(0, kClassName, text, LogOptions{LOG_INFO, true, false, QString()});
}

TUDPSettings configuredSettings()
{
    SendCommand(QStringLiteral("STARTUP"), QStringLiteral("STATUS"), QStringLiteral("Init UDP Remote..."));
    return ReadUDPSettings(MainIniFile(), Identity().programName);
}

} // namespace

// ---------------------------------------------------------------- connections

TConnectionInfo::TConnectionInfo(const QString &appIdentKey) : AppIdentKey(appIdentKey)
{
    // Only the first three fields are copied into members; the user stays part of AppIdentKey.
    const TAppIdent ident = ParseAppIdentKey(appIdentKey);
    Station = ident.station;
    AppType = ident.appType;
    ProcessId = ident.processId;
}

TUDPConnectionInfo::TUDPConnectionInfo(const QString &appIdentKey, const QHostAddress &address, quint16 port)
    : TConnectionInfo(appIdentKey), Address(address), Port(port)
{
}

TAppIdent OwnAppIdent(const QString &appType)
{
    // The process id keeps two instances of one program on one station apart as distinct keys.
    return TAppIdent{Identity().stationText, appType, QString::number(QCoreApplication::applicationPid()),
                     Identity().userName};
}

// ---------------------------------------------------------------- trace relay

// Listens as TRACE while peers subscribe to this station's trace. Never takes a
// line, so a local trace window still gets it.
class TZeb_UDP_DataModul::TraceRelay : public TAbstractHandler {
public:
    explicit TraceRelay(TZeb_UDP_DataModul *module) : module_(module) {}
    // Unregisters itself so the handler bus keeps no pointer to a destroyed relay.
    ~TraceRelay() override { ::UnregisterHandler(this); }

    bool Execute(const QString &command, const QString &parameters, QString &) override
    {
        if (command == QLatin1String("TRACE") || command == QLatin1String("TRACETIME"))
            module_->forwardTrace(command, parameters);
        return false;
    }
    QString ClassName() const override { return kClassName; }

private:
    TZeb_UDP_DataModul *module_;
};

// ---------------------------------------------------------------- life cycle

TZeb_UDP_DataModul::TZeb_UDP_DataModul(QObject *parent) : TZeb_UDP_DataModul(configuredSettings(), parent)
{
}

TZeb_UDP_DataModul::TZeb_UDP_DataModul(const TUDPSettings &settings, QObject *parent)
    : TZeb_UDP_DataModul(settings, OwnAppIdent(settings.appType), parent)
{
}

// The replay window is maxDatagramAge converted to milliseconds, widened to qint64 before
// multiplying; the default 30 gives 30000. Every member the timers and socket lambdas use is built
// before start() runs at the end of the body.
TZeb_UDP_DataModul::TZeb_UDP_DataModul(const TUDPSettings &settings, const TAppIdent &identity, QObject *parent)
    : QObject(parent), settings_(settings), ident_(identity), sealer_(settings.networkKey),
      guard_(qint64(settings.maxDatagramAge) * 1000), dropLog_(settings.dropLogInterval),
      dropLogTimer_(new QTimer(this)), broadcastSocket_(new QUdpSocket(this)), connectionSocket_(new QUdpSocket(this)),
      keepAliveTimer_(new QTimer(this)), relay_(std::make_unique<TraceRelay>(this))
{
    LogObject(0, kClassName, QStringLiteral("Create ") + AppIdentKey(), LogOptions{LOG_CREATE, true, false, QString()});
    clock_.start();
    // Single-shot: scheduleDropLog restarts it only while the drop log still keeps a sender.
    dropLogTimer_->setSingleShot(true);
    connect(dropLogTimer_, &QTimer::timeout, this, &TZeb_UDP_DataModul::flushDropLog);
    // The flag tells readDatagrams which message layout and which replay receiver apply to this
    // socket.
    connect(broadcastSocket_, &QUdpSocket::readyRead, this, [this] { readDatagrams(broadcastSocket_, true); });
    connect(connectionSocket_, &QUdpSocket::readyRead, this, [this] { readDatagrams(connectionSocket_, false); });
    keepAliveTimer_->setInterval(settings_.keepAliveInterval);
    connect(keepAliveTimer_, &QTimer::timeout, this, &TZeb_UDP_DataModul::keepAliveRound);
    RegisterHandler(kHandlerName);
    start();
}

TZeb_UDP_DataModul::~TZeb_UDP_DataModul()
{
    // ending_ stops forwardTrace from sending while the module is being torn down.
    ending_ = true;
    ::UnregisterHandler(this);
    // Ends the relay's TRACE registration and takes back the trace-viewer count it added, if
    // subscribed.
    setRelayRegistered(false);
    keepAliveTimer_->stop();
    // The farewell goes out only from an already bound socket. Otherwise sendDatagram would bind a
    // port just to say goodbye.
    if (connectionSocket_->state() == QAbstractSocket::BoundState)
        Broadcast(UDP_DISCONNECT, QString(), MakeTarget(kUDPAll, kUDPAll, kUDPAll, kUDPAll), kUDPAll);
    broadcastSocket_->close();
    connectionSocket_->close();
    onConnect_.clear();
    onAlive_.clear();
    onDisconnect_.clear();
    LogObject(0, kClassName, QStringLiteral("Destroy"), LogOptions{LOG_DESTROY, true, false, QString()});
}

void TZeb_UDP_DataModul::start()
{
    // Without a key the module still runs, but only plain datagrams of types that need no key are
    // accepted.
    if (settings_.networkKey.isEmpty())
        Log(0,
            QStringLiteral("No station network key ([UDPRemote] NetworkKey): remote commands and trace requests of "
                           "other stations are refused"),
            LOG_WARNING);
    if (settings_.active)
        listenForBroadcasts();
    if (settings_.telnet.active)
        startTelnet();
    // The round runs even with no connections; it then has nothing to send.
    keepAliveTimer_->start();
    // Announce this instance, so that a running remote-control tool can connect.
    if (bindConnectionSocket(settings_.newConnectionPort))
        Broadcast(UDP_CONNECT_REQUEST, QString::number(ConnectionPort()), MakeTarget(kUDPAll, kRemoteControl), kUDPAll);
}

void TZeb_UDP_DataModul::listenForBroadcasts()
{
    // Bound to one address, the listener must bind the broadcast address itself
    // to receive what is sent there.
    const bool everyInterface = settings_.bindAddress == QHostAddress(QHostAddress::AnyIPv4);
    const QHostAddress address = everyInterface ? settings_.bindAddress : settings_.broadcastAddress;
    // ShareAddress lets several instances on one computer listen on the same broadcast port.
    if (!broadcastSocket_->bind(address, settings_.broadcastPort,
                                QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        Log(0,
            QStringLiteral("UDP broadcast port %1 cannot be bound: %2")
                .arg(settings_.broadcastPort)
                .arg(broadcastSocket_->errorString()),
            LOG_WARNING);
}

void TZeb_UDP_DataModul::startTelnet()
{
    // The greeter is a child of the module. If it cannot listen, it is deleted at once and telnet_
    // stays null.
    telnet_ = new TZeb_TelnetGreeter(settings_.telnet.prompt, settings_.telnet.maxConnections, this);
    if (telnet_->Listen(settings_.telnet.bindAddress, settings_.telnet.port))
        return;
    Log(0, QStringLiteral("Telnet port %1 cannot be bound: %2").arg(settings_.telnet.port).arg(telnet_->ErrorText()),
        LOG_WARNING);
    delete telnet_;
    telnet_ = nullptr;
}

bool TZeb_UDP_DataModul::bindConnectionSocket(quint16 firstPort)
{
    // Once bound, the socket keeps its port; a later call with another first port does not rebind.
    if (connectionSocket_->state() == QAbstractSocket::BoundState)
        return true;
    // Ports are tried upward from firstPort while each is in use; with 5002 and 5003 taken, the
    // socket gets 5004. The quint32 counter lets the loop stop after 65535 instead of wrapping to
    // 0.
    for (quint32 port = firstPort; port <= 65535; ++port) {
        if (connectionSocket_->bind(settings_.bindAddress, static_cast<quint16>(port), QUdpSocket::DontShareAddress))
            return true;
        // Any error other than an occupied port ends the search at once.
        if (connectionSocket_->error() != QAbstractSocket::AddressInUseError) {
            Log(0, QStringLiteral("UDP port %1 cannot be bound: %2").arg(port).arg(connectionSocket_->errorString()),
                LOG_WARNING);
            return false;
        }
        Trace(QStringLiteral("Port: %1 already in use").arg(port), kSource, TRACE_INFO);
    }
    return false;
}

quint16 TZeb_UDP_DataModul::ConnectionPort() const
{
    // 0 means the socket is not bound.
    return connectionSocket_->state() == QAbstractSocket::BoundState ? connectionSocket_->localPort() : 0;
}

bool TZeb_UDP_DataModul::BroadcastListening() const
{
    return broadcastSocket_->state() == QAbstractSocket::BoundState;
}

// ---------------------------------------------------------------- sending

void TZeb_UDP_DataModul::sendDatagram(const QHostAddress &address, quint16 port, const QString &receiver,
                                      const QString &text)
{
    // The socket is bound on first use, so each datagram leaves from the port that peers were told
    // to answer to.
    if (!bindConnectionSocket(settings_.newConnectionPort))
        return;
    // Failures are logged, never traced: a trace line may itself be on its way out here.
    if (connectionSocket_->writeDatagram(sealer_.Seal(text, receiver), address, port) < 0)
        Log(0,
            QStringLiteral("UDP datagram to %1 not sent: %2")
                .arg(peerText(address, port), connectionSocket_->errorString()),
            LOG_WARNING);
}

void TZeb_UDP_DataModul::SendTo(int type, const TUDPConnectionInfo *connection, const QString &handler,
                                const QString &text)
{
    // A null connection sends nothing, so callers may pass the result of a failed lookup.
    if (connection)
        sendDatagram(connection->Address, connection->Port, connection->AppIdentKey,
                     FormatPointToPoint(AppIdentKey(), handler, type, text));
}

void TZeb_UDP_DataModul::Broadcast(int type, const QString &text, const QString &target, const QString &handler)
{
    // Broadcasts are sealed for the receiver "<ALL>", the receiver the broadcast listener's guard
    // expects.
    sendDatagram(settings_.broadcastAddress, settings_.broadcastPort, kUDPAll,
                 FormatBroadcast(AppIdentKey(), target, handler, type, text));
}

TUDPConnectionInfo *TZeb_UDP_DataModul::Connect(const QString &stations, const QString &appTypes, int waitMilliseconds)
{
    // An existing matching connection is returned without sending a request.
    if (const ConnectionPtr found = findConnection(stations, appTypes))
        return found.get();
    if (!bindConnectionSocket(settings_.newConnectionPort))
        return nullptr;
    // The request carries this instance's connection port, which the answering peer reads with
    // portOf.
    Broadcast(UDP_CONNECT_REQUEST, QString::number(ConnectionPort()), MakeTarget(stations, appTypes), kUDPAll);

    // The nested loop keeps delivering datagrams and timers, so the module may be destroyed while
    // waiting. The guarded pointer detects that after exec returns.
    QPointer<TZeb_UDP_DataModul> self(this);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The wait ends early only for a connection matching the filters; unrelated connections
    // arriving meanwhile keep it going.
    connect(this, &TZeb_UDP_DataModul::ConnectionAdded, &loop, [&] {
        if (findConnection(stations, appTypes))
            loop.quit();
    });
    // A negative wait is treated as 0.
    deadline.start(std::max(0, waitMilliseconds));
    loop.exec();
    if (!self)
        return nullptr;
    // Looked up again after the loop, because connections may have been added or removed during
    // the wait.
    const ConnectionPtr found = findConnection(stations, appTypes);
    return found ? found.get() : nullptr;
}

bool TZeb_UDP_DataModul::SendCommand(const QString &connectionKey, const QString &handler, const QString &commandLine)
{
    const ConnectionPtr target = connection(connectionKey);
    // An unknown key returns false without sending.
    if (!target)
        return false;
    SendTo(UDP_REMOTE_COMMAND, target.get(), handler, commandLine);
    return true;
}

// ---------------------------------------------------------------- receiving

void TZeb_UDP_DataModul::readDatagrams(QUdpSocket *socket, bool viaBroadcast)
{
    QPointer<TZeb_UDP_DataModul> self(this);
    // handleDatagram may run callbacks that destroy the module. The loop then stops instead of
    // reading a freed socket.
    while (self && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        handleDatagram(datagram.data(), datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()),
                       viaBroadcast);
    }
}

void TZeb_UDP_DataModul::handleDatagram(const QByteArray &bytes, const QHostAddress &sender, quint16 senderPort,
                                        bool viaBroadcast)
{
    const QString peer = peerText(sender, senderPort);
    const bool haveKey = !settings_.networkKey.isEmpty();
    const TOpenedDatagram opened = OpenDatagram(bytes, settings_.networkKey);
    // With a key, anything but an authentic seal is dropped. Without a key, a sealed datagram
    // opens as Rejected and is dropped as well.
    if (opened.trust == TDatagramTrust::Rejected || (haveKey && opened.trust != TDatagramTrust::Authentic)) {
        drop(sender,
             QStringLiteral("Datagram from %1 dropped: not authenticated with the station network key").arg(peer));
        return;
    }
    const std::optional<TUDPMessage> message =
        viaBroadcast ? ParseBroadcast(opened.text) : ParsePointToPoint(opened.text);
    if (!message) {
        drop(sender, QStringLiteral("Datagram from %1 dropped: not a station message").arg(peer));
        return;
    }
    // This instance's own looped-back datagrams, and broadcasts whose filter excludes it, are
    // ignored without a drop line.
    if (message->senderKey == AppIdentKey() || (viaBroadcast && !TargetMatches(message->target, ident_)))
        return;
    if (opened.trust == TDatagramTrust::Authentic) {
        // The guard runs after parsing because it keys its counts by the sender key inside the
        // text. The expected receiver is "<ALL>" on the broadcast socket and this instance's key
        // otherwise. Plain datagrams skip the guard.
        const QString refusal = guard_.Admit(message->senderKey, opened.seal, viaBroadcast ? kUDPAll : AppIdentKey(),
                                             QDateTime::currentMSecsSinceEpoch());
        if (!refusal.isEmpty()) {
            drop(sender, QStringLiteral("Datagram from %1 dropped: %2").arg(peer, refusal));
            return;
        }
    }
    // Without a key, only types that TypeNeedsKey leaves free reach process.
    if (!DatagramAccepted(opened.trust, haveKey, message->Type())) {
        drop(sender, QStringLiteral("Datagram type %1 from %2 refused: no station network key configured")
                         .arg(message->typeText, peer));
        return;
    }
    process(*message, sender, peer);
}

void TZeb_UDP_DataModul::drop(const QHostAddress &sender, const QString &line)
{
    // When the drop is only counted, the returned line is empty and nothing is written now.
    const QString written = dropLog_.Drop(sender.toString(), line, Now());
    if (!written.isEmpty())
        warn(written);
    // Each drop may start the timer that writes the counted drops later.
    scheduleDropLog();
}

void TZeb_UDP_DataModul::flushDropLog()
{
    for (const QString &line : dropLog_.Flush(Now()))
        warn(line);
    scheduleDropLog();
}

void TZeb_UDP_DataModul::scheduleDropLog()
{
    const qint64 next = dropLog_.NextFlushAt();
    // A running timer is not restarted; flushDropLog schedules again after it fires. A due time
    // already passed starts the timer with 0.
    if (next >= 0 && !dropLogTimer_->isActive())
        dropLogTimer_->start(static_cast<int>(std::max<qint64>(0, next - Now())));
}

void TZeb_UDP_DataModul::process(const TUDPMessage &message, const QHostAddress &sender, const QString &peer)
{
    const int type = message.Type();
    // Looked up once before dispatch. Handlers that add or remove connections are checked again
    // after the switch.
    const ConnectionPtr known = connection(message.senderKey);
    switch (type) {
    case UDP_KEEPALIVE:
        keepAlive(known, message.text);
        break;
    case UDP_SUBSCRIBE_TRACE:
        subscribe(message.senderKey);
        break;
    case UDP_UNSUBSCRIBE_TRACE:
        unsubscribe(message.senderKey);
        break;
    case UDP_SET_TRACELEVEL:
        SetTraceLevels(message.text);
        // The reply goes only to a known sender, since SendTo ignores a null connection.
        SendTo(UDP_KEEPALIVE, known.get(), kUDPAll, KeepAliveReplyText(GetTraceLevelText()));
        break;
    case UDP_TRACE_LINE:
        traceLine(known, message.text);
        break;
    case UDP_REMOTE_COMMAND:
        Trace(QStringLiteral("Remote command from %1 (%2): %3 %4")
                  .arg(message.senderKey, peer, message.handler, message.text),
              kSource, TRACE_CMD);
        remoteCommand(message.handler, message.text);
        break;
    case UDP_CONNECT_REQUEST:
        connectRequest(message, sender, peer);
        break;
    case UDP_CONNECT_ACCEPTED:
        connectAccepted(message, sender, peer);
        break;
    case UDP_CONNECT_REFUSED:
        warn(QStringLiteral("Can not establish Connection to Station: ") + ParseAppIdentKey(message.senderKey).station +
             QStringLiteral(". Error message: ") + message.text);
        // Removing a null or unlisted connection does nothing.
        removeConnection(known.get());
        break;
    case UDP_DISCONNECT:
        if (known) {
            // Callbacks see the connection while it is still in the list.
            run(onDisconnect_, known);
            removeConnection(known.get());
        }
        break;
    default:
        drop(sender, QStringLiteral("Received undefined Command %1 from %2").arg(message.typeText, peer));
        // Returns before the liveness update, so an undefined type never refreshes LastSeen.
        return;
    }
    // Types 1 to 6 count as signs of life. The connect types get their LastSeen from addConnection
    // instead, and disconnect removes the peer.
    if (type >= UDP_KEEPALIVE && type <= UDP_REMOTE_COMMAND) {
        // Looked up again, so a connection removed during dispatch gets no alive callback.
        if (const ConnectionPtr seen = connection(message.senderKey)) {
            seen->LastSeen = Now();
            run(onAlive_, seen);
        }
    }
}

void TZeb_UDP_DataModul::keepAlive(const ConnectionPtr &connection, const QString &text)
{
    // Keep-alives from senders without a connection are ignored.
    if (!connection)
        return;
    // Empty text is a peer's request and is answered. Non-empty text is the answer to this
    // instance's own request.
    if (text.isEmpty()) {
        SendTo(UDP_KEEPALIVE, connection.get(), kUDPAll, KeepAliveReplyText(GetTraceLevelText()));
        return;
    }
    // A negative KeepAliveSentAt is taken as no request sent. A request sent at 10000 and answered
    // at 10040 gives 40 ms.
    if (connection->KeepAliveSentAt >= 0)
        connection->RoundTripTime = Now() - connection->KeepAliveSentAt;
    connection->TraceLevelText = text;
}

void TZeb_UDP_DataModul::traceLine(const ConnectionPtr &connection, const QString &text)
{
    // Every received trace line is stored, even from senders without a connection.
    appendCapped(receivedTrace_, text);
    if (!connection)
        return;
    appendCapped(connection->TraceLines, text);
    const THandlerListUpdate update = HandlerListUpdateOf(text);
    if (update.clear)
        connection->HandlerNames.clear();
    if (!update.addedName.isEmpty())
        connection->HandlerNames << update.addedName;
}

void TZeb_UDP_DataModul::remoteCommand(const QString &handler, const QString &text)
{
    // A named handler gets the command line directly. An empty handler or "<ALL>" passes the text
    // to PostLines with ';' as separator.
    if (!handler.isEmpty() && handler.compare(kUDPAll, Qt::CaseInsensitive) != 0)
        SendCommandLine(handler, text);
    else
        PostLines(text, false, QStringLiteral(";"));
}

void TZeb_UDP_DataModul::connectRequest(const TUDPMessage &message, const QHostAddress &sender, const QString &peer)
{
    // A repeated request from a known peer is answered with a keep-alive instead of a second
    // connection.
    if (const ConnectionPtr known = connection(message.senderKey)) {
        SendTo(UDP_KEEPALIVE, known.get(), kUDPAll, KeepAliveReplyText(GetTraceLevelText()));
        return;
    }
    const quint16 port = portOf(message.text);
    if (port == 0) {
        drop(sender, QStringLiteral("Connection request from %1 dropped: no port").arg(peer));
        return;
    }
    // Usually the socket is already bound and this returns at once. Otherwise the search for a
    // free port starts at the peer's port.
    if (!bindConnectionSocket(port))
        return;
    const ConnectionPtr added = addConnection(message.senderKey, sender, port);
    // The acceptance carries this instance's port, so the requester learns where to send.
    SendTo(UDP_CONNECT_ACCEPTED, added.get(), kUDPAll, QString::number(ConnectionPort()));
    run(onConnect_, added);
}

void TZeb_UDP_DataModul::connectAccepted(const TUDPMessage &message, const QHostAddress &sender, const QString &peer)
{
    const quint16 port = portOf(message.text);
    if (port == 0) {
        drop(sender, QStringLiteral("Connection acceptance from %1 dropped: no port").arg(peer));
        return;
    }
    if (const ConnectionPtr known = connection(message.senderKey)) {
        // The same instance answering twice (both sides asked at once) is no
        // duplicate; another instance with the same identity is refused.
        if (known->Address == sender && known->Port == port)
            return;
        // The refusal goes straight to the answering address and port, since that instance is not
        // in the list.
        sendDatagram(sender, port, message.senderKey,
                     FormatPointToPoint(AppIdentKey(), kUDPAll, UDP_CONNECT_REFUSED,
                                        QStringLiteral("AppIdentKey: ") + message.senderKey +
                                            QStringLiteral(" already in use")));
        return;
    }
    // The requester adds the connection when the acceptance arrives, so after the exchange each
    // side lists the other.
    run(onConnect_, addConnection(message.senderKey, sender, port));
}

// ---------------------------------------------------------------- keep-alive

void TZeb_UDP_DataModul::keepAliveRound()
{
    const qint64 now = Now();
    // A copy iterated in reverse lets callbacks and removals change connections_ during the round.
    const std::vector<ConnectionPtr> snapshot = connections_;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        const ConnectionPtr &peer = *it;
        // Skips peers removed during this round, or replaced by a new connection with the same
        // key.
        if (connection(peer->AppIdentKey) != peer)
            continue; // removed by a callback of this round
        // A peer that answered the last request was seen about one interval
        // before this round; a timer firing a little late must not drop it. So
        // only a peer that left the last request unanswered is given up.
        const bool unanswered = peer->LastSeen < peer->KeepAliveSentAt;
        // With interval 10000: a peer last seen at 5000, whose request went out at 10000, is
        // dropped by the round at 20000, since 20000 - 5000 = 15000 > 10000.
        if (unanswered && now - peer->LastSeen > keepAliveTimer_->interval()) {
            run(onDisconnect_, peer);
            removeConnection(peer.get());
            continue;
        }
        // The empty text marks the datagram as a request.
        peer->KeepAliveSentAt = now;
        SendTo(UDP_KEEPALIVE, peer.get(), kUDPAll, QString());
    }
}

// ---------------------------------------------------------------- connection list

TZeb_UDP_DataModul::ConnectionPtr TZeb_UDP_DataModul::connection(const QString &key) const
{
    // Returns the first connection whose key is exactly equal, letter case counted.
    for (const ConnectionPtr &known : connections_) {
        if (known->AppIdentKey == key)
            return known;
    }
    return nullptr;
}

TZeb_UDP_DataModul::ConnectionPtr TZeb_UDP_DataModul::findConnection(const QString &stations,
                                                                     const QString &appTypes) const
{
    for (const ConnectionPtr &known : connections_) {
        // Returns the first connection whose station and type both match; process id and user are
        // not checked.
        if (ListNames(stations, known->Station) && ListNames(appTypes, known->AppType))
            return known;
    }
    return nullptr;
}

TZeb_UDP_DataModul::ConnectionPtr TZeb_UDP_DataModul::addConnection(const QString &key, const QHostAddress &address,
                                                                    quint16 port)
{
    auto added = std::make_shared<TUDPConnectionInfo>(key, address, port);
    // The keep-alive rounds measure a new peer's silence from the moment it is added.
    added->LastSeen = Now();
    connections_.push_back(added);
    logInfo(QStringLiteral("Connection to %1 at %2").arg(key, peerText(address, port)));
    // Emitted after insertion, so a waiting Connect finds the connection in the list.
    emit ConnectionAdded(key);
    return added;
}

void TZeb_UDP_DataModul::removeConnection(const TUDPConnectionInfo *connection)
{
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [connection](const ConnectionPtr &known) { return known.get() == connection; });
    if (found == connections_.end())
        return;
    logInfo(QStringLiteral("Connection to %1 closed").arg(connection->AppIdentKey));
    // Only the list's reference is released; holders of a shared copy, such as the keep-alive
    // snapshot, still see the object.
    connections_.erase(found);
}

TUDPConnectionInfo *TZeb_UDP_DataModul::Connection(const QString &appIdentKey) const
{
    // The raw pointer stays valid while the connection is listed or while some shared copy is
    // held.
    return connection(appIdentKey).get();
}

QStringList TZeb_UDP_DataModul::ConnectionKeys() const
{
    QStringList keys;
    for (const ConnectionPtr &known : connections_)
        keys << known->AppIdentKey;
    return keys;
}

// ---------------------------------------------------------------- registrations

void TZeb_UDP_DataModul::registerCallback(Registrations &registrations, const QString &owner,
                                          const TConnectionCallback &callback)
{
    // One registration per owner: registering again replaces the callback and keeps its place in
    // the call order.
    for (auto &registration : registrations) {
        if (registration.first == owner) {
            registration.second = callback;
            return;
        }
    }
    registrations.emplace_back(owner, callback);
}

void TZeb_UDP_DataModul::RegisterOnConnect(const QString &owner, const TConnectionCallback &callback)
{
    registerCallback(onConnect_, owner, callback);
}

void TZeb_UDP_DataModul::RegisterOnAlive(const QString &owner, const TConnectionCallback &callback)
{
    registerCallback(onAlive_, owner, callback);
}

void TZeb_UDP_DataModul::RegisterOnDisconnect(const QString &owner, const TConnectionCallback &callback)
{
    registerCallback(onDisconnect_, owner, callback);
}

void TZeb_UDP_DataModul::Unregister(const QString &owner)
{
    // Removes the owner from all three lists in one call.
    for (Registrations *registrations : {&onConnect_, &onAlive_, &onDisconnect_})
        std::erase_if(*registrations, [&owner](const auto &registration) { return registration.first == owner; });
}

void TZeb_UDP_DataModul::run(const Registrations &registrations, const ConnectionPtr &connection)
{
    // A copy: callbacks may register or unregister while they run.
    const Registrations callbacks = registrations;
    for (const auto &[owner, callback] : callbacks) {
        // A throwing callback is logged, and the remaining callbacks still run.
        try {
            callback(this, connection.get());
        } catch (...) {
            Log(0, kClassName + QStringLiteral(": callback of ") + owner + QStringLiteral(" failed"), LOG_ERROR);
        }
    }
}

// ---------------------------------------------------------------- trace forwarding

void TZeb_UDP_DataModul::subscribe(const QString &key)
{
    // Duplicates are ignored, so one unsubscribe ends a subscription.
    if (!subscribers_.contains(key))
        subscribers_ << key;
    setRelayRegistered(true);
}

void TZeb_UDP_DataModul::unsubscribe(const QString &key)
{
    subscribers_.removeAll(key);
    if (subscribers_.isEmpty())
        setRelayRegistered(false);
}

void TZeb_UDP_DataModul::setRelayRegistered(bool registered)
{
    // The guard keeps every +1 given to AddTraceViewers paired with exactly one -1.
    if (registered == relayRegistered_)
        return;
    relayRegistered_ = registered;
    if (registered) {
        relay_->RegisterHandler(QStringLiteral("TRACE"));
        AddTraceViewers(1);
    } else {
        ::UnregisterHandler(relay_.get());
        AddTraceViewers(-1);
    }
}

void TZeb_UDP_DataModul::forwardTrace(const QString &command, const QString &text)
{
    // forwarding_ stops recursion: a line traced while sending, such as a busy-port notice from
    // binding, would come back here as another TRACE.
    if (forwarding_ || ending_ || QCoreApplication::closingDown())
        return;
    forwarding_ = true;
    QString line = QStringLiteral("[Station ") + ident_.station + QStringLiteral("] ") + text;
    if (command == QLatin1String("TRACETIME"))
        line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') + line;
    const QString payload = ident_.station + QLatin1Char('|') + line;
    // A copy is iterated because subscribers without a connection are removed from the list inside
    // the loop.
    for (const QString &key : QStringList(subscribers_)) {
        if (const ConnectionPtr subscriber = connection(key))
            SendTo(UDP_TRACE_LINE, subscriber.get(), kUDPAll, payload);
        else
            subscribers_.removeAll(key);
    }
    if (subscribers_.isEmpty())
        setRelayRegistered(false);
    forwarding_ = false;
}

// ---------------------------------------------------------------- bus handler

bool TZeb_UDP_DataModul::Execute(const QString &command, const QString &parameters, QString &result)
{
    // Commands are compared case-sensitively; any other command returns false, as not handled.
    if (command == QLatin1String("CONNECT"))
        return commandConnect(parameters, result);
    if (command == QLatin1String("SENDCOMMAND"))
        return commandSendCommand(parameters, result);
    if (command == QLatin1String("CONNECTIONS")) {
        traceConnections();
        return true;
    }
    return false;
}

QString TZeb_UDP_DataModul::ClassName() const
{
    return kClassName;
}

QString TZeb_UDP_DataModul::Help(int) const
{
    return kHelp;
}

bool TZeb_UDP_DataModul::commandConnect(const QString &parameters, QString &result)
{
    const QStringList fields = headFields(parameters, 2);
    // "a;b;500" gives stations a, types b and a 500 ms wait; an empty field stands for "<ALL>".
    const QString stations = fieldOr(fields.at(0), kUDPAll);
    const QString appTypes = fieldOr(fields.at(1), kUDPAll);
    const int wait = TextToInt(fields.at(2).trimmed(), kDefaultConnectWait);
    const TUDPConnectionInfo *found = Connect(stations, appTypes, wait);
    // The result is the connected key, or empty on failure; the command counts as handled either
    // way.
    result = found ? found->AppIdentKey : QString();
    if (!found)
        warn(QStringLiteral("No answer from %1").arg(MakeTarget(stations, appTypes)));
    return true;
}

bool TZeb_UDP_DataModul::commandSendCommand(const QString &parameters, QString &result)
{
    // The fourth field keeps the command line with its own ';'. For example, "S1;;DB;LOAD a;b"
    // sends "LOAD a;b" to handler DB on every type of station S1.
    const QStringList fields = headFields(parameters, 3);
    const QString stations = fieldOr(fields.at(0), kUDPAll);
    const QString appTypes = fieldOr(fields.at(1), kUDPAll);
    const QString handler = fieldOr(fields.at(2), kUDPAll);
    int sent = 0;
    // A copy is iterated, so changes to connections_ while sending do not disturb the loop.
    for (const ConnectionPtr &peer : std::vector<ConnectionPtr>(connections_)) {
        if (ListNames(stations, peer->Station) && ListNames(appTypes, peer->AppType)) {
            SendTo(UDP_REMOTE_COMMAND, peer.get(), handler, fields.at(3));
            ++sent;
        }
    }
    // The result is the number of connections sent to; "0" when none matched.
    result = QString::number(sent);
    if (sent == 0)
        warn(QStringLiteral("No connection to %1").arg(MakeTarget(stations, appTypes)));
    return true;
}

void TZeb_UDP_DataModul::traceConnections() const
{
    // Written to the log as well, so that a run without trace window shows them.
    Trace(QStringLiteral("UDP connections: %1").arg(connections_.size()), kSource, TRACE_INFO, LOG_INFO);
    // One line per connection; the round trip shows the last measured value.
    for (const ConnectionPtr &peer : connections_)
        Trace(QStringLiteral("%1 at %2, round trip %3 ms, trace %4")
                  .arg(peer->AppIdentKey, peerText(peer->Address, peer->Port))
                  .arg(peer->RoundTripTime)
                  .arg(peer->TraceLevelText),
              kSource, TRACE_INFO, LOG_INFO);
}
