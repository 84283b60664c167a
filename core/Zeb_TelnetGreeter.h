#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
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
// says goodbye; nothing a client sends is executed.
class TZeb_TelnetGreeter : public QObject {
    Q_OBJECT
public:
    explicit TZeb_TelnetGreeter(const QString &prompt, QObject *parent = nullptr);
    ~TZeb_TelnetGreeter() override;

    // False (with the reason in ErrorText) when the port cannot be bound.
    bool Listen(const QHostAddress &address, quint16 port);
    quint16 Port() const;
    QString ErrorText() const;

private:
    void accept();
    static void talk(QTcpSocket *socket, TTelnetConversation &conversation);

    QString prompt_;
    QTcpServer *server_ = nullptr;
};
