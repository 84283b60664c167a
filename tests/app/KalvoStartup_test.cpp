/*
 * Unit checks of two startup helpers without starting the program: ExecCommands takes the EXEC
 * values out of the arguments in their order, and RunGuarded returns the block's result, or 1
 * after any exception.
 */
#include "support/TestSupport.h"

#include "app/KalvoStartup.h"
#include "core/Zeb_Log.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(KalvoStartup, ExecArgumentsInTheirOrder)
{
    // Keys match regardless of case, so exec=EXIT counts but EXECUTE=no does not, and an empty
    // EXEC= still gives an empty entry.
    const QStringList arguments{
        "STATION=3", "EXEC=@WEBSHOP.WEBIMPORT Orders", "WORKPATH=/tmp", "exec=EXIT", "EXECUTE=no", "EXEC="};
    EXPECT_EQ(ExecCommands(arguments), (QStringList{"@WEBSHOP.WEBIMPORT Orders", "EXIT", ""}));
}

TEST(KalvoStartup, ExceptionInTheMainBlockGivesTheMainErrorBox)
{
    ScopedWorkDir dir;
    ResetLogging();
    EXPECT_EQ(RunGuarded([] { return 7; }), 7);
    EXPECT_EQ(RunGuarded([]() -> int { throw std::runtime_error("Datenbank weg"); }), 1);
    EXPECT_EQ(RunGuarded([]() -> int { throw 42; }), 1);
    const QString log = ReadUtf8(DefaultLogFileName());
    EXPECT_TRUE(log.contains(QStringLiteral("MainError;Datenbank weg")));
    // Both throws, the std::exception and the bare int, each write one MainError line.
    EXPECT_EQ(log.count(QStringLiteral("MainError;")), 2);
    ResetLogging();
}
