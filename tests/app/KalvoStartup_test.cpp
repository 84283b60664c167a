#include "TestSupport.h"

#include "app/KalvoAppHandler.h"
#include "app/KalvoStartup.h"
#include "core/Zeb_ExitForm.h"
#include "core/Zeb_Log.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(KalvoStartup, ExecArgumentsInTheirOrder)
{
    const QStringList arguments{"STATION=3", "EXEC=@WEBSHOP.WEBIMPORT Orders", "WORKPATH=/tmp", "exec=EXIT",
                                "EXECUTE=no", "EXEC="};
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
    EXPECT_EQ(log.count(QStringLiteral("MainError;")), 2);
    ResetLogging();
}

TEST(KalvoStartup, ApplicationHandlerEndsOrCountsDown)
{
    ScopedWorkDir dir;
    TMessageController bus;
    KalvoAppHandler handler;
    EXPECT_TRUE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("CLOSEKALVO"), QStringLiteral("-20")));
    ASSERT_NE(Zeb_ExitForm(), nullptr);
    EXPECT_FALSE(handler.ExitRequested());
    EXPECT_TRUE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("EXIT"), QStringLiteral("CANCEL")));
    EXPECT_EQ(Zeb_ExitForm(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(handler.ExitRequested());
    EXPECT_TRUE(SendCommand(QStringLiteral("*"), QStringLiteral("EXIT"), QString()));
    EXPECT_TRUE(handler.ExitRequested());
    EXPECT_FALSE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("VERTSCROLLBAR"), QStringLiteral("800")));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
