// The telnet greeter: what it answers to lines, telnet commands and "exit",
// first as a conversation, then over a real connection on 127.0.0.1.
#include "support/BusTestSupport.h"

#include "core/Zeb_TelnetGreeter.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

TEST(TelnetConversation, GreetsWithPromptAndAngle)
{
    EXPECT_EQ(TTelnetConversation(QStringLiteral("Kalvorix")).Greeting(), QByteArray("Kalvorix> "));
}

struct LineCase {
    const char *name;
    QByteArray received;
    QByteArray answered;
    bool closed;
};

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
        TTelnetConversation conversation(QStringLiteral("Kalvorix"));
        const TTelnetConversation::Answer answer = conversation.Receive(c.received);
        EXPECT_EQ(answer.bytes, c.answered) << c.name;
        EXPECT_EQ(answer.close, c.closed) << c.name;
    }
}

TEST(TelnetConversation, LineAndCommandsSplitAcrossReads)
{
    TTelnetConversation conversation(QStringLiteral("P"));
    EXPECT_TRUE(conversation.Receive(QByteArray("ex\xff")).bytes.isEmpty());
    EXPECT_TRUE(conversation.Receive(QByteArray("\xfd")).bytes.isEmpty());
    EXPECT_TRUE(conversation.Receive(QByteArray("\x01it\r")).bytes == QByteArray("Auf Wiedersehen!\r\n"));
}

TEST(TelnetConversation, CrThenLfInTheNextReadIsOneLineEnd)
{
    TTelnetConversation conversation(QStringLiteral("P"));
    EXPECT_EQ(conversation.Receive(QByteArray("a\r")).bytes, QByteArray("\rP>"));
    EXPECT_EQ(conversation.Receive(QByteArray("\nb\n")).bytes, QByteArray("\rP>"));
}

TEST(TelnetConversation, OverlongLineIsAnsweredWithoutGrowingWithoutEnd)
{
    TTelnetConversation conversation(QStringLiteral("P"));
    const QByteArray flood(TTelnetConversation::kMaxLineBytes * 3, 'x');
    EXPECT_EQ(conversation.Receive(flood).bytes, QByteArray("\rP>\rP>"));
    EXPECT_EQ(conversation.Receive(QByteArray("\r\n")).bytes, QByteArray("\rP>"));
}

TEST(TelnetGreeter, ConversationOverLoopback)
{
    TZeb_TelnetGreeter greeter(QStringLiteral("Teeladen"));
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

    client.write("SHUTDOWN\r\n");
    EXPECT_EQ(read(10), QByteArray("\rTeeladen>"));

    client.write("exit\r\n");
    EXPECT_EQ(read(18), QByteArray("Auf Wiedersehen!\r\n"));
    EXPECT_TRUE(WaitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
}

TEST(TelnetGreeter, PortInUseIsReported)
{
    TZeb_TelnetGreeter first(QStringLiteral("A"));
    ASSERT_TRUE(first.Listen(QHostAddress::LocalHost, 0));
    TZeb_TelnetGreeter second(QStringLiteral("B"));
    EXPECT_FALSE(second.Listen(QHostAddress::LocalHost, first.Port()));
    EXPECT_FALSE(second.ErrorText().isEmpty());
}
