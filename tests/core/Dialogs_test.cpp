#include "support/BusTestSupport.h"
#include "support/TestSupport.h"

#include "core/Zeb_Dialogs.h"

TEST(Dialogs, WithoutDisplayBoxesLogAndQuestionsAnswerNo)
{
    ScopedWorkDir dir(2, QStringLiteral("tester"));
    FreshLogging logging;
    StartLogging();
    // The info level is switched on so that ShowInfo reaches the log; the old levels are put back
    // before the log is read.
    const quint32 levels = ExchangeLogLevels(GetLogLevels() | (1u << LOG_INFO));
    ASSERT_TRUE(DialogsNeverBlock());
    ShowError(0, QStringLiteral("Fehler A"));
    ShowWarning(0, QStringLiteral("Warnung B"));
    ShowInfo(0, QStringLiteral("Info C"));
    ShowInfo(0, QStringLiteral("<none>"));
    ShowInfo(0, QStringLiteral("<OHNE>"));
    EXPECT_EQ(AskYesNo(0, QStringLiteral("Frage D")), MsgButton::No);
    EXPECT_EQ(AskYesNoCancel(0, QStringLiteral("Frage E")), MsgButton::No);
    ExchangeLogLevels(levels);
    const QString log = ReadUtf8(DefaultLogFileName());
    EXPECT_TRUE(log.contains(QStringLiteral("[ERROR  ] [Station=  2] [User=tester] Fehler A")));
    EXPECT_TRUE(log.contains(QStringLiteral("[WARNING] [Station=  2] [User=tester] Warnung B")));
    EXPECT_TRUE(log.contains(QStringLiteral("] Info C")));
    EXPECT_TRUE(log.contains(QStringLiteral("Frage D -> Nein")));
    EXPECT_FALSE(log.contains(QStringLiteral("<none>")));
    EXPECT_FALSE(log.contains(QStringLiteral("<OHNE>")));
}

TEST(Dialogs, NumberedMessagesLogTheirNumber)
{
    ScopedWorkDir dir(2, QStringLiteral("tester"));
    FreshLogging logging;
    // Message 1002 is shown with the INI name as its text; only the number field of the log line
    // is checked.
    ShowError(1002, QStringLiteral("Kalvorix.INI"));
    EXPECT_TRUE(ReadUtf8(DefaultLogFileName()).contains(QStringLiteral(" No:1002: ")));
}
