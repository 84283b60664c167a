/*
 * Runs a telnet greeter that answers every line with its prompt and executes nothing. Each
 * accepted socket gets its own TTelnetConversation, which strips telnet commands byte by byte,
 * gathers lines and answers them; the greeter only moves bytes between socket and conversation.
 * Connections above the limit are aborted at once, and a client whose answers pile up unread is
 * dropped. forget is the one place that takes a socket out of the set and deletes it.
 */
#include "core/Zeb_TelnetGreeter.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace {

// Telnet command codes: IAC starts a command, SB and SE enclose a subnegotiation, and WILL through
// DONT (251 to 254) are each followed by one option byte.
constexpr unsigned char kIac = 255;
constexpr unsigned char kSubnegotiationBegin = 250;
constexpr unsigned char kSubnegotiationEnd = 240;
constexpr unsigned char kWill = 251;
constexpr unsigned char kDont = 254;
// Received bytes answered at a time.
constexpr qint64 kSliceBytes = 1024;

} // namespace

TTelnetConversation::TTelnetConversation(const QString &prompt) : prompt_(prompt.toUtf8())
{
}

QByteArray TTelnetConversation::Greeting() const
{
    return prompt_ + "> ";
}

int TTelnetConversation::dataByte(unsigned char byte)
{
    switch (state_) {
    case CommandState::Data:
        if (byte != kIac)
            return byte;
        // The IAC itself is never data; the next byte decides what kind of command follows.
        state_ = CommandState::Iac;
        return -1;
    case CommandState::Iac:
        if (byte == kIac) { // a doubled IAC is the data byte 255
            state_ = CommandState::Data;
            return byte;
        }
        // SB enters a subnegotiation and WILL, WONT, DO or DONT wait for one option byte; any
        // other command ends with its own byte.
        if (byte == kSubnegotiationBegin)
            state_ = CommandState::Sub;
        else if (byte >= kWill && byte <= kDont)
            state_ = CommandState::Option;
        else
            state_ = CommandState::Data;
        return -1;
    case CommandState::Option:
        state_ = CommandState::Data;
        return -1;
    case CommandState::Sub:
        // Everything up to IAC SE is subnegotiation; an IAC followed by anything but SE returns to
        // it.
        if (byte == kIac)
            state_ = CommandState::SubIac;
        return -1;
    case CommandState::SubIac:
        state_ = byte == kSubnegotiationEnd ? CommandState::Data : CommandState::Sub;
        return -1;
    }
    return -1;
}

QByteArray TTelnetConversation::answerLine(bool *close)
{
    const QByteArray line = line_.trimmed();
    line_.clear();
    if (line.compare("exit", Qt::CaseInsensitive) == 0) {
        *close = true;
        return QByteArrayLiteral("Auf Wiedersehen!\r\n");
    }
    // Any line but exit returns to the start of the line and repeats the prompt.
    return '\r' + prompt_ + '>';
}

TTelnetConversation::Answer TTelnetConversation::Receive(const QByteArray &bytes)
{
    Answer answer;
    for (const char raw : bytes) {
        // Once exit was seen, the rest of this read and every later one is dropped.
        if (closed_)
            break;
        const int byte = dataByte(static_cast<unsigned char>(raw));
        if (byte < 0)
            continue;
        const bool afterCR = lastWasCR_;
        lastWasCR_ = byte == '\r';
        // CR LF and CR NUL end only one line: the byte after a CR is skipped, so "ab\r\n" gives a
        // single answer.
        if ((byte == '\n' || byte == '\0') && afterCR)
            continue;
        // At kMaxLineBytes the gathered line is answered first, and the current byte then starts
        // the next line instead of being lost.
        if (byte == '\r' || byte == '\n' || line_.size() >= kMaxLineBytes) {
            answer.bytes += answerLine(&closed_);
            if (byte == '\r' || byte == '\n')
                continue;
        }
        line_ += static_cast<char>(byte);
    }
    answer.close = closed_;
    return answer;
}

TZeb_TelnetGreeter::TZeb_TelnetGreeter(const QString &prompt, int maxConnections, QObject *parent)
    : QObject(parent), prompt_(prompt), maxConnections_(maxConnections), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &TZeb_TelnetGreeter::accept);
}

TZeb_TelnetGreeter::~TZeb_TelnetGreeter() = default;

bool TZeb_TelnetGreeter::Listen(const QHostAddress &address, quint16 port)
{
    return server_->listen(address, port);
}

QHostAddress TZeb_TelnetGreeter::Address() const
{
    return server_->serverAddress();
}

quint16 TZeb_TelnetGreeter::Port() const
{
    return server_->serverPort();
}

QString TZeb_TelnetGreeter::ErrorText() const
{
    return server_->errorString();
}

void TZeb_TelnetGreeter::accept()
{
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        // A connection over the limit is aborted and deleted without ever entering the set.
        if (clients_.size() >= maxConnections_) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        clients_.insert(socket);
        // The conversation lives in the connection, and so as long as its socket.
        auto conversation = std::make_shared<TTelnetConversation>(prompt_);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        // The lambda holds the shared conversation, so the conversation lives exactly as long as
        // this connection and its parsing state carries over between reads.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, conversation] { talk(socket, *conversation); });
        socket->write(conversation->Greeting());
    }
}

void TZeb_TelnetGreeter::talk(QTcpSocket *socket, TTelnetConversation &conversation)
{
    // Slice by slice, so that the answers to one long read cannot pile up either.
    while (socket->bytesAvailable() > 0) {
        const TTelnetConversation::Answer answer = conversation.Receive(socket->read(kSliceBytes));
        if (!answer.bytes.isEmpty()) {
            socket->write(answer.bytes);
            // What the system takes leaves the buffer; what stays waits for the
            // client to read it.
            socket->flush();
        }
        // Checked after the flush, so only what the system would not take counts against the
        // limit.
        if (socket->bytesToWrite() > kMaxUnreadBytes) {
            socket->abort();
            forget(socket);
            return;
        }
        if (answer.close) {
            // disconnectFromHost later emits disconnected, whose handler forgets the socket.
            socket->disconnectFromHost();
            return;
        }
    }
}

void TZeb_TelnetGreeter::forget(QTcpSocket *socket)
{
    // Removing from the set first makes a second call, such as disconnected after an abort, delete
    // nothing twice.
    if (clients_.remove(socket))
        socket->deleteLater();
}
