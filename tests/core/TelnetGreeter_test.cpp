// The telnet greeter: what it answers to lines, telnet commands and "exit",
// first as a conversation, then over real connections on 127.0.0.1, with its
// limits on clients and unread answers.
#include "support/BusTestSupport.h"

#include "core/Zeb_TelnetGreeter.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

// The greeting is the prompt plus "> ", unlike the per-line answer, which is "\r", the prompt and
// ">" with no blank.
TEST(TelnetConversation, GreetsWithPromptAndAngle)
{
    EXPECT_EQ(TTelnetConversation(QStringLiteral("Kalvorix")).Greeting(), QByteArray("Kalvorix> "));
}

// Holds a case name for messages, the bytes of one read, the bytes expected back, and whether the
// connection should then close.
struct LineCase {
    const char *name;
    QByteArray received;
    QByteArray answered;
    bool closed;
};

// LF, CR LF and CR NUL each end a line, and every complete line gets one answer. An unfinished
// line gets none. Only "exit", trimmed and in any case, closes the connection, and nothing after
// it is answered. Telnet command sequences are dropped from the line, but a doubled IAC stays as
// data, so "exit" followed by it is not exit.
TEST(TelnetConversation, AnswersEveryLineWithThePromptAndExecutesNothing)
{
    const std::vector<LineCase> cases = {
        {"CR LF", QByteArray("hallo\r\n"), QByteArray("\rKalvorix>"), false},
        {"LF alone", QByteArray("hallo\n"), QByteArray("\rKalvorix>"), false},
        {"CR NUL", QByteArray("hallo\r\0", 7), QByteArray("\rKalvorix>"), false},
        {"two lines", QByteArray("a\r\nb\r\n"), QByteArray("\rKalvorix>\rKalvorix>"), false},
        {"empty line", QByteArray("\r\n"), QByteArray("\rKalvorix>"), false},
        {"no line end yet", QByteArray("hal"), QByteArray(), false},
        {"a command word is just a line", QByteArray("@MAIN.EXIT\r\n"), QByteArray("\rKalvorix>"), false},
        {"exit", QByteArray("exit\r\n"), QByteArray("Auf Wiedersehen!\r\n"), true},
        {"EXIT in capitals with blanks", QByteArray("  EXIT \n"), QByteArray("Auf Wiedersehen!\r\n"), true},
        {"nothing after exit", QByteArray("exit\r\nmore\r\n"), QByteArray("Auf Wiedersehen!\r\n"), true},
        {"exiting is not exit", QByteArray("exiting\r\n"), QByteArray("\rKalvorix>"), false},
        {"option negotiation left out",
         QByteArray("\xff\xfb\x01\xff\xfd\x03"
                    "ex\xff\xfa\x18\x01\xff\xf0it\r\n"),
         QByteArray("Auf Wiedersehen!\r\n"), true},
        {"doubled IAC is data", QByteArray("exit\xff\xff\r\n"), QByteArray("\rKalvorix>"), false},
    };
    for (const LineCase &c : cases) {
        // Each case gets a fresh conversation, so no buffered bytes carry over between cases.
        TTelnetConversation conversation(QStringLiteral("Kalvorix"));
        const TTelnetConversation::Answer answer = conversation.Receive(c.received);
        EXPECT_EQ(answer.bytes, c.answered) << c.name;
        EXPECT_EQ(answer.close, c.closed) << c.name;
    }
}

// A command sequence split over reads is held back until complete. The "it" in the last read then
// joins "ex" to form exit.
TEST(TelnetConversation, LineAndCommandsSplitAcrossReads)
{
    TTelnetConversation conversation(QStringLiteral("P"));
    EXPECT_TRUE(conversation.Receive(QByteArray("ex\xff")).bytes.isEmpty());
    EXPECT_TRUE(conversation.Receive(QByteArray("\xfd")).bytes.isEmpty());
    EXPECT_TRUE(conversation.Receive(QByteArray("\x01it\r")).bytes == QByteArray("Auf Wiedersehen!\r\n"));
}

// CR answers the line at once. The LF that follows in the next read is not a second empty line, so
// "\nb\n" gives one answer, for b.
TEST(TelnetConversation, CrThenLfInTheNextReadIsOneLineEnd)
{
    TTelnetConversation conversation(QStringLiteral("P"));
    EXPECT_EQ(conversation.Receive(QByteArray("a\r")).bytes, QByteArray("\rP>"));
    EXPECT_EQ(conversation.Receive(QByteArray("\nb\n")).bytes, QByteArray("\rP>"));
}

// Three times kMaxLineBytes with no line end gets two answers, and the following CR LF gets one
// more.
TEST(TelnetConversation, OverlongLineIsAnsweredWithoutGrowingWithoutEnd)
{
    TTelnetConversation conversation(QStringLiteral("P"));
    const QByteArray flood(TTelnetConversation::kMaxLineBytes * 3, 'x');
    EXPECT_EQ(conversation.Receive(flood).bytes, QByteArray("\rP>\rP>"));
    EXPECT_EQ(conversation.Receive(QByteArray("\r\n")).bytes, QByteArray("\rP>"));
}

TEST(TelnetGreeter, ConversationOverLoopback)
{
    // The second argument is the client limit, as the limit test below shows with 2.
    TZeb_TelnetGreeter greeter(QStringLiteral("Teeladen"), 8);
    // Port 0 lets the system choose a free port, which Port() then reports.
    ASSERT_TRUE(greeter.Listen(QHostAddress::LocalHost, 0)) << greeter.ErrorText().toStdString();
    ASSERT_NE(greeter.Port(), 0);

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, greeter.Port());
    ASSERT_TRUE(WaitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    std::function<QByteArray(qsizetype)> read = [&](qsizetype count) {
        QByteArray received;
        WaitUntil([&] {
            received += client.readAll();
            return received.size() >= count;
        });
        return received;
    };
    EXPECT_EQ(read(10), QByteArray("Teeladen> "));

    // Command words are not executed. SHUTDOWN only gets the prompt back.
    client.write("SHUTDOWN\r\n");
    EXPECT_EQ(read(10), QByteArray("\rTeeladen>"));

    client.write("exit\r\n");
    EXPECT_EQ(read(18), QByteArray("Auf Wiedersehen!\r\n"));
    // After the goodbye the greeter closes the connection.
    EXPECT_TRUE(WaitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
}

TEST(TelnetGreeter, PortInUseIsReported)
{
    TZeb_TelnetGreeter first(QStringLiteral("A"), 8);
    ASSERT_TRUE(first.Listen(QHostAddress::LocalHost, 0));
    TZeb_TelnetGreeter second(QStringLiteral("B"), 8);
    // Listening on a port that is already in use fails and sets ErrorText.
    EXPECT_FALSE(second.Listen(QHostAddress::LocalHost, first.Port()));
    EXPECT_FALSE(second.ErrorText().isEmpty());
}

namespace {

// Connects and waits for the greeting; false when none came.
bool greeted(QTcpSocket &client, quint16 port, const QByteArray &greeting)
{
    client.connectToHost(QHostAddress::LocalHost, port);
    QByteArray received;
    // received must equal the greeting exactly, so extra bytes also make this fail once
    // WaitUntil's default time runs out.
    return WaitUntil([&] {
        received += client.readAll();
        return received == greeting;
    });
}

} // namespace

TEST(TelnetGreeter, ClientsBeyondTheLimitAreTurnedAway)
{
    // With a limit of 2, a third client is closed without a single byte.
    TZeb_TelnetGreeter greeter(QStringLiteral("P"), 2);
    ASSERT_TRUE(greeter.Listen(QHostAddress::LocalHost, 0));
    QTcpSocket first;
    QTcpSocket second;
    ASSERT_TRUE(greeted(first, greeter.Port(), "P> "));
    ASSERT_TRUE(greeted(second, greeter.Port(), "P> "));

    QTcpSocket third;
    third.connectToHost(QHostAddress::LocalHost, greeter.Port());
    ASSERT_TRUE(WaitUntil([&] { return third.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(third.readAll().isEmpty());
    EXPECT_EQ(greeter.ConnectionCount(), 2);

    // A place that becomes free is given to the next client.
    first.disconnectFromHost();
    // The count drops to 1 only after the greeter notices the disconnect, so a fourth client can
    // then be greeted.
    ASSERT_TRUE(WaitUntil([&] { return greeter.ConnectionCount() == 1; }));
    QTcpSocket fourth;
    EXPECT_TRUE(greeted(fourth, greeter.Port(), "P> "));
    EXPECT_EQ(greeter.ConnectionCount(), 2);
}

// Every line the client sends is answered with the long prompt.
class TelnetReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(greeter.Listen(QHostAddress::LocalHost, 0));
        client.connectToHost(QHostAddress::LocalHost, greeter.Port());
        // Waits on the greeter's count rather than the client's state, so the server has accepted
        // the connection before a test sends.
        ASSERT_TRUE(WaitUntil([&] { return greeter.ConnectionCount() == 1; }));
    }

    // Each '\n' is one line, so count lines get count answers.
    void sendLines(int count) { client.write(QByteArray(count, '\n')); }

    // A 1000-character prompt makes each answer 1002 bytes ("\r", the prompt and ">"), so unread
    // answers add up quickly.
    const QString prompt = QString(1000, QLatin1Char('P'));
    TZeb_TelnetGreeter greeter{prompt, 8};
    QTcpSocket client;
};

TEST_F(TelnetReader, ClientThatReadsItsAnswersStays)
{
    // About 50 KB of answers a round, 5 MB in all.
    constexpr int rounds = 100;
    // 50 lines of 1002 bytes each make 50100 bytes a round.
    const qint64 answerBytes = (prompt.size() + 2) * 50;
    qint64 received = 0;
    for (int round = 0; round < rounds; ++round) {
        sendLines(50);
        ASSERT_TRUE(WaitUntil([&] {
            received += client.readAll().size();
            // The first prompt.size() + 2 bytes are the greeting (prompt plus "> "). After round 0
            // the total is 1002 + 50100 = 51102.
            return received >= prompt.size() + 2 + (round + 1) * answerBytes;
        })) << round;
    }
    EXPECT_EQ(greeter.ConnectionCount(), 1);
    EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
}

TEST_F(TelnetReader, ClientThatDoesNotReadIsDropped)
{
    // The client takes no more than this from the system; the answers pile up
    // in the system's buffers first, then at the greeter.
    client.setReadBufferSize(1024);
    // About 500 KB of answers a round, at most 100 MB.
    bool dropped = false;
    // Stops as soon as the greeter holds no connection. Each round waits only 20 ms, so the unread
    // answers keep piling up.
    for (int round = 0; round < 200 && !dropped; ++round) {
        sendLines(500);
        dropped = WaitUntil([&] { return greeter.ConnectionCount() == 0; }, 20);
    }
    EXPECT_TRUE(dropped);
}
