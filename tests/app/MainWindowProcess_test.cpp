// The real program with its main window, started offscreen in a fresh work
// directory: the window's place and size are kept in the desktop file.
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One minute in milliseconds for each run of the program.
constexpr int kRunLimit = 60000;

// Each test gets fresh work and temp directories; a process lives only inside run, so no TearDown
// is needed.
class MainWindowProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work_.isValid());
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(QFile::exists(KalvorixProgram())) << KalvorixProgram().toStdString();
    }

    // Runs the program until it ends; its exit status, or -1 when it did not end in time.
    int run(const QStringList &arguments)
    {
        const std::unique_ptr<QProcess> started = StartKalvorix(work_.path(), temp_.path(), arguments);
        QProcess &process = *started;
        // On timeout the process is killed and waited for here, before the unique_ptr frees it on
        // return.
        if (!process.waitForFinished(kRunLimit)) {
            process.kill();
            process.waitForFinished(10000);
            return -1;
        }
        // A crash gives -1 as a timeout does, so no ASSERT_EQ with 0 can pass on either.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString desktop(int station) const
    {
        return ReadUtf8(work_.filePath(QStringLiteral("Kalvorix_%1.DSK").arg(station)));
    }

    QTemporaryDir work_;
    QTemporaryDir temp_;
};

} // namespace

TEST_F(MainWindowProcess, ExecExitLeavesTheMainWindowGeometryInTheDesktopFile)
{
    ASSERT_EQ(run({QStringLiteral("STATION=6"), QStringLiteral("EXEC=EXIT")}), 0);
    const QString text = desktop(6);
    EXPECT_TRUE(text.contains(QStringLiteral("[KALVO_MAIN]"))) << text.toStdString();
    // Only the presence of each key is checked here; the values depend on the offscreen screen.
    for (const char *key : {"WIDTH=", "HEIGHT=", "Top=", "Left="})
        EXPECT_TRUE(text.contains(QString::fromLatin1(key))) << key;
    const QString log = ReadUtf8(work_.filePath(QStringLiteral("Debug/Kalvorix_6.LOG")));
    // The version line shows the main caption, Kalvorix when nothing has changed it.
    EXPECT_TRUE(log.contains(QStringLiteral("***** <Version>: Kalvorix (V"))) << log.toStdString();
}

TEST_F(MainWindowProcess, TheNextStartRestoresPlaceAndSize)
{
    // Written before the start; the same values written back at EXIT show that they were read and
    // kept, not replaced by defaults.
    WriteUtf8(work_.filePath(QStringLiteral("Kalvorix_2.DSK")),
              QStringLiteral("[KALVO_MAIN]\r\nWIDTH=640\r\nHEIGHT=480\r\nTop=20\r\nLeft=30\r\n"));
    ASSERT_EQ(run({QStringLiteral("STATION=2"), QStringLiteral("EXEC=EXIT")}), 0);
    const QString text = desktop(2);
    EXPECT_TRUE(text.contains(QStringLiteral("WIDTH=640"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("HEIGHT=480")));
    EXPECT_TRUE(text.contains(QStringLiteral("Top=20")));
    EXPECT_TRUE(text.contains(QStringLiteral("Left=30")));
}

TEST_F(MainWindowProcess, CommandsToTheMainWindowRunBeforeItCloses)
{
    WriteUtf8(work_.filePath(QStringLiteral("Kalvorix.INI")), QStringLiteral("[DEBUG]\r\nLOGLEVEL=ALL\r\n"));
    // SETMAINCAPTION goes before @MAIN.EXIT, so the caption must change while the window still
    // exists.
    ASSERT_EQ(run({QStringLiteral("STATION=4"), QStringLiteral("EXEC=@MAIN.SETMAINCAPTION Teeladen"),
                   QStringLiteral("EXEC=@MAIN.EXIT")}),
              0);
    const QString log = ReadUtf8(work_.filePath(QStringLiteral("Debug/Kalvorix_4.LOG")));
    // The version line shows Teeladen, so the caption command ran before the window closed and the
    // end banner followed.
    EXPECT_TRUE(log.contains(QStringLiteral("***** <Version>: Teeladen (V"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("terminated    <<<<<<")));
}
