// The text of station datagrams: identities, address filters, message fields,
// the handler-list lines of forwarded trace and the keep-alive reply text.
#include "core/Zeb_UDPDatagram.h"

#include <gtest/gtest.h>

namespace {

TAppIdent station(const QString &number, const QString &type = QStringLiteral("Kalvorix"))
{
    return TAppIdent{number, type, QStringLiteral("4711"), QStringLiteral("mmeier")};
}

} // namespace

TEST(UDPDatagram, AppIdentKeyJoinsStationTypeProcessAndUser)
{
    // Key() joins station, type, process id and user with colons, in that order.
    EXPECT_EQ(station(QStringLiteral("3")).Key(), QStringLiteral("3:Kalvorix:4711:mmeier"));
}

TEST(UDPDatagram, AppIdentKeyIsReadBackFieldByField)
{
    // ParseAppIdentKey splits at colons only, so blanks inside a field such as the user stay, and
    // a key holding just the station field leaves the later fields empty.
    const TAppIdent ident = ParseAppIdentKey(QStringLiteral("12:BackupServer:99:Maria Meier"));
    EXPECT_EQ(ident.station, QStringLiteral("12"));
    EXPECT_EQ(ident.appType, QStringLiteral("BackupServer"));
    EXPECT_EQ(ident.processId, QStringLiteral("99"));
    EXPECT_EQ(ident.user, QStringLiteral("Maria Meier")); // blanks kept
    EXPECT_EQ(ParseAppIdentKey(QStringLiteral("7")).appType, QString());
}

// One row of the filter table: the target text, the station number and type of the receiving
// identity, and whether TargetMatches should accept it.
struct TargetCase {
    const char *target;
    const char *station;
    const char *type;
    bool accepted;
};

class TargetFilter : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetFilter, AcceptsOnlyWhenEveryFieldMatches)
{
    const TargetCase &c = GetParam();
    const TAppIdent self = station(QString::fromUtf8(c.station), QString::fromUtf8(c.type));
    // The streamed target and station name the failing row, since every row runs under the same
    // test name.
    EXPECT_EQ(TargetMatches(QString::fromUtf8(c.target), self), c.accepted) << c.target << " / " << c.station;
}

// The rows show several rules. A station list is split at commas and compared entry by entry, with
// blanks trimmed. Type, process, user and the <ALL> word itself ignore letter case. A filter with
// fewer than four fields, an empty text or only empty station entries is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetFilter,
    ::testing::Values(
        // A broadcast to stations 2 and 3 of any type: accepted by 2 and 3 of every type, not by 1.
        TargetCase{"2,3:<ALL>:<ALL>:<ALL>", "2", "Kalvorix", true},
        TargetCase{"2,3:<ALL>:<ALL>:<ALL>", "3", "BackupServer", true},
        TargetCase{"2,3:<ALL>:<ALL>:<ALL>", "1", "Kalvorix", false},
        // Whole words only: station 1 is not station 12 or 21.
        TargetCase{"12,21:<ALL>:<ALL>:<ALL>", "1", "Kalvorix", false},
        TargetCase{"<ALL>:backupserver:<ALL>:<ALL>", "5", "BackupServer", true},
        TargetCase{"<ALL>:RemoteControl:<ALL>:<ALL>", "5", "Kalvorix", false},
        TargetCase{"<all>:<ALL>:4711:MMEIER", "1", "Kalvorix", true},
        TargetCase{"<ALL>:<ALL>:4712:<ALL>", "1", "Kalvorix", false},
        TargetCase{"<ALL>:<ALL>:<ALL>:kmueller", "1", "Kalvorix", false},
        TargetCase{" 2 , 3 :<ALL>:<ALL>:<ALL>", "3", "Kalvorix", true},
        // A filter without all four fields matches nothing.
        TargetCase{"<ALL>:<ALL>:<ALL>", "1", "Kalvorix", false}, TargetCase{"", "1", "Kalvorix", false},
        TargetCase{",,:<ALL>:<ALL>:<ALL>", "1", "Kalvorix", false}));

TEST(UDPDatagram, MakeTargetFillsProcessAndUserWithAll)
{
    // Process and user are filled with <ALL>, so only the station number and type narrow the
    // target.
    EXPECT_EQ(MakeTarget(QStringLiteral("2"), QStringLiteral("BackupServer")),
              QStringLiteral("2:BackupServer:<ALL>:<ALL>"));
}

TEST(UDPDatagram, BroadcastKeepsPipesInTheText)
{
    // Fields are joined by '|' without escaping. The parser splits off sender, target, handler and
    // type and keeps the rest as text, which is why the pipes in the text come back whole.
    const QString text = FormatBroadcast(QStringLiteral("1:Kalvorix:10:anna"), QStringLiteral("2:<ALL>:<ALL>:<ALL>"),
                                         QStringLiteral("<ALL>"), 6, QStringLiteral("PRINT a|b|c"));
    EXPECT_EQ(text, QStringLiteral("1:Kalvorix:10:anna|2:<ALL>:<ALL>:<ALL>|<ALL>|6|PRINT a|b|c"));
    const auto message = ParseBroadcast(text);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->senderKey, QStringLiteral("1:Kalvorix:10:anna"));
    EXPECT_EQ(message->target, QStringLiteral("2:<ALL>:<ALL>:<ALL>"));
    EXPECT_EQ(message->handler, QStringLiteral("<ALL>"));
    EXPECT_EQ(message->Type(), 6);
    EXPECT_EQ(message->text, QStringLiteral("PRINT a|b|c"));
}

TEST(UDPDatagram, PointToPointFieldsAndEmptyText)
{
    // A point-to-point datagram has no target field, and an empty text still leaves the '|' after
    // the type.
    const QString text = FormatPointToPoint(QStringLiteral("2:Kalvorix:11:bob"), QStringLiteral("<ALL>"), 1, QString());
    EXPECT_EQ(text, QStringLiteral("2:Kalvorix:11:bob|<ALL>|1|"));
    const auto message = ParsePointToPoint(text);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->senderKey, QStringLiteral("2:Kalvorix:11:bob"));
    EXPECT_EQ(message->handler, QStringLiteral("<ALL>"));
    EXPECT_EQ(message->Type(), 1);
    EXPECT_TRUE(message->text.isEmpty());
}

TEST(UDPDatagram, MissingTextFieldCountsAsEmpty)
{
    // A text missing together with its separator still parses, and the type is read from the last
    // field.
    const auto message = ParsePointToPoint(QStringLiteral("2:K:1:u|MAIN|10"));
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->Type(), 10);
    EXPECT_TRUE(message->text.isEmpty());
}

TEST(UDPDatagram, TooFewFieldsAreNoMessage)
{
    // Point-to-point needs sender, handler and type. The broadcast here has sender, target and
    // handler but no type, so it is one field short.
    EXPECT_FALSE(ParsePointToPoint(QStringLiteral("2:K:1:u|MAIN")).has_value());
    EXPECT_FALSE(ParsePointToPoint(QStringLiteral("just text")).has_value());
    EXPECT_FALSE(ParseBroadcast(QStringLiteral("2:K:1:u|<ALL>:<ALL>:<ALL>:<ALL>|MAIN")).has_value());
}

TEST(UDPDatagram, TypeThatIsNoNumberIsZero)
{
    // Type is read as a decimal number after blanks are trimmed. A letter or hex prefix gives 0,
    // yet the message still parses, which is why the results are used without a check.
    EXPECT_EQ(ParsePointToPoint(QStringLiteral("k|h|x7|t"))->Type(), 0);
    EXPECT_EQ(ParsePointToPoint(QStringLiteral("k|h|0x7|t"))->Type(), 0);
    EXPECT_EQ(ParsePointToPoint(QStringLiteral("k|h| 42 |t"))->Type(), 42);
}

// A forwarded log line, whether it should clear the handler list, and the name it adds, which is
// empty when it adds none.
struct HandlerLineCase {
    const char *line;
    bool clear;
    const char *added;
};

class HandlerListLines : public ::testing::TestWithParam<HandlerLineCase> {};

TEST_P(HandlerListLines, WordEightClearsWordNineAddsWordSeven)
{
    const HandlerLineCase &c = GetParam();
    // The rows cover four lines. The list's header line clears the list. A line whose later word
    // is 'handler' adds its name. A line that carries a name but no 'handler' word adds nothing,
    // and neither does a line too short to reach either word.
    const THandlerListUpdate update = HandlerListUpdateOf(QString::fromUtf8(c.line));
    EXPECT_EQ(update.clear, c.clear) << c.line;
    EXPECT_EQ(update.addedName, QString::fromUtf8(c.added)) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerListLines,
    ::testing::Values(
        // The header line of a forwarded handler list: word 8 is "Handler".
        HandlerLineCase{"2|10:11:12 [Station 2] [INFO     ]<> ------------- Handler List ---------------", true, ""},
        // Word 9 is "handler" (letter case ignored): word 7 is a name of the list.
        HandlerLineCase{"2|10:11:12 [Station 2] [INFO] MAIN x handler", false, "MAIN"},
        HandlerLineCase{"2|10:11:12 [Station 2] [INFO     ]<TMainForm> MAIN", false, ""},
        HandlerLineCase{"short line", false, ""}));

TEST(UDPDatagram, KeepAliveReplyIsNeverEmpty)
{
    // A non-empty filter text is sent back unchanged, trailing comma included; an empty one
    // becomes '-ALL', so the reply still carries text.
    EXPECT_EQ(KeepAliveReplyText(QStringLiteral("ERROR,WARNING,")), QStringLiteral("ERROR,WARNING,"));
    EXPECT_EQ(KeepAliveReplyText(QString()), QStringLiteral("-ALL"));
}
