#pragma once

#include "core/Zeb_MessageController.h"
#include "core/Zeb_UDPAuth.h"
#include "core/Zeb_UDPDatagram.h"
#include "core/Zeb_UDPSettings.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QUdpSocket;
class TZeb_TelnetGreeter;

// Another instance this one is connected with.
class TConnectionInfo {
public:
    explicit TConnectionInfo(const QString &appIdentKey);
    virtual ~TConnectionInfo() = default;

    QString AppIdentKey;
    QString Station;
    QString AppType;
    QString ProcessId;
    QString TraceLevelText;      // the peer's trace categories, from its keep-alive replies
    qint64 RoundTripTime = 0;    // milliseconds, of the last keep-alive round
    qint64 LastSeen = 0;         // module clock, milliseconds
    qint64 KeepAliveSentAt = -1; // module clock when the last keep-alive request went out
    QStringList TraceLines;      // trace lines the peer forwarded
    QStringList HandlerNames;    // the peer's bus handlers, from its forwarded handler list
    int Status = 0;
    int Index = -1;
};

// A connection reached over UDP.
class TUDPConnectionInfo : public TConnectionInfo {
public:
    TUDPConnectionInfo(const QString &appIdentKey, const QHostAddress &address, quint16 port);

    QHostAddress Address;
    quint16 Port = 0;
};

// This process's identity on the station network: station text, the
// application type, the process id and the user name.
TAppIdent OwnAppIdent(const QString &appType);

// Station messaging: instances of the program (and backup servers, remote-control
// tools) find each other by broadcast and exchange short datagrams point to
// point: connection set-up, keep-alive, remote commands for this station's
// command bus and forwarding of this station's trace.
//
// Everything runs on the thread that owns the module (the main thread): the
// sockets deliver their datagrams through its event loop, so commands received
// from other stations run where the bus expects them. Call its operations from
// that thread only.
//
// Every datagram is sealed with the station network's key when one is
// configured; unsealed datagrams are then dropped, and so are sealed ones that
// come again, are older than [UDPRemote] MaxDatagramAge or are meant for
// another instance. See Zeb_UDPAuth.h for the seal and for what passes without
// a key. Dropped datagrams are written to the log at most once per sender
// address and minute, with a count of the rest.
//
// Bus handler "UDPDATAMODUL": CONNECT, SENDCOMMAND, CONNECTIONS (see Help).
// While peers subscribe to this station's trace, the module also listens as
// TRACE and forwards the trace lines to them.
class TZeb_UDP_DataModul : public QObject, public TAbstractHandler {
    Q_OBJECT
public:
    using TConnectionCallback = std::function<void(TZeb_UDP_DataModul *module, TConnectionInfo *connection)>;

    // Settings from the main configuration file, identity from the process;
    // starts at once.
    explicit TZeb_UDP_DataModul(QObject *parent = nullptr);
    // Explicit settings and identity (tools and tests); starts at once.
    TZeb_UDP_DataModul(const TUDPSettings &settings, const TAppIdent &identity, QObject *parent = nullptr);
    // Says goodbye to every instance (type 10 to all), then closes the sockets.
    ~TZeb_UDP_DataModul() override;

    const TUDPSettings &UDPSettings() const { return settings_; }
    const TAppIdent &Ident() const { return ident_; }
    QString AppIdentKey() const { return ident_.Key(); }
    // The point-to-point port; 0 while the socket is not bound.
    quint16 ConnectionPort() const;
    bool BroadcastListening() const;
    // The telnet greeter; null when it is not active or could not listen.
    TZeb_TelnetGreeter *TelnetGreeter() const { return telnet_; }

    void SendTo(int type, const TUDPConnectionInfo *connection, const QString &handler, const QString &text);
    void Broadcast(int type, const QString &text, const QString &target, const QString &handler);
    // An existing connection of one of the stations and application types
    // ("<ALL>" for any); otherwise asks them by broadcast and waits up to
    // `waitMilliseconds` (processing events) for one to accept. Null when none did.
    TUDPConnectionInfo *Connect(const QString &stations, const QString &appTypes, int waitMilliseconds);
    // A remote command (type 6) to the connection; false when it does not exist.
    bool SendCommand(const QString &connectionKey, const QString &handler, const QString &commandLine);

    // A new registration of the same owner replaces the old one; callbacks run
    // in registration order.
    void RegisterOnConnect(const QString &owner, const TConnectionCallback &callback);
    void RegisterOnAlive(const QString &owner, const TConnectionCallback &callback);
    void RegisterOnDisconnect(const QString &owner, const TConnectionCallback &callback);
    void Unregister(const QString &owner);

    TUDPConnectionInfo *Connection(const QString &appIdentKey) const;
    // Keys of the connections, oldest first.
    QStringList ConnectionKeys() const;
    QStringList TraceSubscribers() const { return subscribers_; }
    QStringList ReceivedTrace() const { return receivedTrace_; }
    // Milliseconds since the module started (the clock of LastSeen and round trips).
    qint64 Now() const { return clock_.elapsed(); }

    // Most trace lines kept per list; older lines are dropped first.
    static constexpr int kMaxTraceLines = 10000;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString ClassName() const override;
    QString Help(int index) const override;

signals:
    void ConnectionAdded(const QString &appIdentKey);

private:
    class TraceRelay;
    using ConnectionPtr = std::shared_ptr<TUDPConnectionInfo>;
    using Registrations = std::vector<std::pair<QString, TConnectionCallback>>;

    void start();
    void listenForBroadcasts();
    void startTelnet();
    // Binds the point-to-point socket (when not bound yet) to the first free
    // port from `firstPort` upward; false when none could be bound.
    bool bindConnectionSocket(quint16 firstPort);
    // `receiver`: the AppIdentKey of the instance it is meant for, "<ALL>" for a broadcast.
    void sendDatagram(const QHostAddress &address, quint16 port, const QString &receiver, const QString &text);

    TZeb_UDP_DataModul(const TUDPSettings &settings, QObject *parent);
    void readDatagrams(QUdpSocket *socket, bool viaBroadcast);
    // Checks the seal, the sender and the target, then processes the message.
    void handleDatagram(const QByteArray &bytes, const QHostAddress &sender, quint16 senderPort, bool viaBroadcast);
    // Writes the line of a dropped datagram through the drop log.
    void drop(const QHostAddress &sender, const QString &line);
    void flushDropLog();
    void scheduleDropLog();
    void process(const TUDPMessage &message, const QHostAddress &sender, const QString &peer);
    void keepAlive(const ConnectionPtr &connection, const QString &text);
    void traceLine(const ConnectionPtr &connection, const QString &text);
    void remoteCommand(const QString &handler, const QString &text);
    void connectRequest(const TUDPMessage &message, const QHostAddress &sender, const QString &peer);
    void connectAccepted(const TUDPMessage &message, const QHostAddress &sender, const QString &peer);

    void keepAliveRound();
    ConnectionPtr connection(const QString &key) const;
    ConnectionPtr findConnection(const QString &stations, const QString &appTypes) const;
    ConnectionPtr addConnection(const QString &key, const QHostAddress &address, quint16 port);
    void removeConnection(const TUDPConnectionInfo *connection);
    void run(const Registrations &registrations, const ConnectionPtr &connection);
    static void registerCallback(Registrations &registrations, const QString &owner,
                                 const TConnectionCallback &callback);

    void subscribe(const QString &key);
    void unsubscribe(const QString &key);
    void setRelayRegistered(bool registered);
    // TRACE and TRACETIME lines of this station's trace, sent to the subscribers.
    void forwardTrace(const QString &command, const QString &text);

    bool commandConnect(const QString &parameters, QString &result);
    bool commandSendCommand(const QString &parameters, QString &result);
    void traceConnections() const;

    TUDPSettings settings_;
    TAppIdent ident_;
    QElapsedTimer clock_;
    TDatagramSealer sealer_;
    TReplayGuard guard_;
    TDropLog dropLog_;
    QTimer *dropLogTimer_ = nullptr;
    QUdpSocket *broadcastSocket_ = nullptr;
    QUdpSocket *connectionSocket_ = nullptr;
    QTimer *keepAliveTimer_ = nullptr;
    TZeb_TelnetGreeter *telnet_ = nullptr;
    std::unique_ptr<TraceRelay> relay_;
    bool relayRegistered_ = false;
    bool forwarding_ = false;
    bool ending_ = false;

    std::vector<ConnectionPtr> connections_; // oldest first
    QStringList subscribers_;
    QStringList receivedTrace_;
    Registrations onConnect_;
    Registrations onAlive_;
    Registrations onDisconnect_;
};
