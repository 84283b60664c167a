#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>

class QTcpServer;
class QTcpSocket;

// What the greeter says on one connection. It never executes anything: every
// line is answered with the prompt, "exit" ends the connection.
class TTelnetConversation {
public:
    explicit TTelnetConversation(const QString &prompt);

    // The first words on a new connection: the prompt followed by "> ".
    QByteArray Greeting() const;

    struct Answer {
        QByteArray bytes;
        bool close = false;
    };
    // Takes received bytes; answers every complete line (CR LF, LF or CR NUL
    // end a line), with telnet option negotiation left out. A line that grows
    // beyond kMaxLineBytes is answered as if it had ended there. Bytes after
    // "exit" are ignored.
    Answer Receive(const QByteArray &bytes);

    static constexpr int kMaxLineBytes = 4096;

private:
    // Where the reader stands in a telnet command; commands may be split across reads.
    enum class CommandState { Data, Iac, Option, Sub, SubIac };

    // The byte as data, or -1 when it belongs to a telnet command.
    int dataByte(unsigned char byte);
    QByteArray answerLine(bool *close);

    QByteArray prompt_;
    QByteArray line_;
    CommandState state_ = CommandState::Data;
    bool closed_ = false;
    bool lastWasCR_ = false;
};

// The telnet server of the station network: greets, answers with its prompt and
// says goodbye; nothing a client sends is executed. It holds at most
// `maxConnections` clients at a time (further ones are closed at once) and drops
// a client that leaves more than kMaxUnreadBytes of answers unread, so that
// clients cannot make it hold sockets and buffers without end.
class TZeb_TelnetGreeter : public QObject {
    Q_OBJECT
public:
    TZeb_TelnetGreeter(const QString &prompt, int maxConnections, QObject *parent = nullptr);
    ~TZeb_TelnetGreeter() override;

    // False (with the reason in ErrorText) when the port cannot be bound.
    bool Listen(const QHostAddress &address, quint16 port);
    QHostAddress Address() const;
    quint16 Port() const;
    QString ErrorText() const;
    // The clients connected now.
    int ConnectionCount() const { return static_cast<int>(clients_.size()); }

    static constexpr qint64 kMaxUnreadBytes = 64 * 1024;

private:
    void accept();
    void talk(QTcpSocket *socket, TTelnetConversation &conversation);
    void forget(QTcpSocket *socket);

    QString prompt_;
    int maxConnections_;
    QTcpServer *server_ = nullptr;
    QSet<QTcpSocket *> clients_;
};
