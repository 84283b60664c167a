// The real program started as a process: start and end sequence, EXEC
// arguments, and the first-instance rules of a station.
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kRunLimit = 60000;

bool PollUntil(const std::function<bool()> &done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    for (int round = 0; round < 100000 && !done() && !deadline.hasExpired(); ++round)
        QThread::msleep(50);
    return done();
}

class KalvorixProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work_.isValid());
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(QFile::exists(KalvorixProgram())) << KalvorixProgram().toStdString();
    }

    void TearDown() override
    {
        for (auto &process : running_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    // Starts the program in the work directory; the process lives until the test ends.
    QProcess *start(const QStringList &arguments)
    {
        auto process = StartKalvorix(work_.path(), temp_.path(), arguments);
        EXPECT_TRUE(process->waitForStarted(kRunLimit));
        running_.push_back(std::move(process));
        return running_.back().get();
    }

    // Runs the program to its end; the exit status, or -1 when it did not end in time.
    int run(const QStringList &arguments)
    {
        QProcess *process = start(arguments);
        if (!process->waitForFinished(kRunLimit) || process->exitStatus() != QProcess::NormalExit)
            return -1;
        return process->exitCode();
    }

    // Starts a first instance that keeps running (a long exit countdown) and
    // waits until it listens for later instances.
    QProcess *startRunning(int station)
    {
        QProcess *process = start({QStringLiteral("STATION=%1").arg(station), QStringLiteral("EXEC=CLOSEKALVO 600")});
        const QString socket = temp_.filePath(QStringLiteral("PREVINST_Kalvorix%1%1").arg(station));
        EXPECT_TRUE(PollUntil([&] { return QFile::exists(socket); }, kRunLimit)) << socket.toStdString();
        EXPECT_EQ(process->state(), QProcess::Running);
        return process;
    }

    QString log(int station) const
    {
        return ReadUtf8(work_.filePath(QStringLiteral("Debug/Kalvorix_%1.LOG").arg(station)));
    }

    void writeIni(const QString &text) { WriteUtf8(work_.filePath(QStringLiteral("Kalvorix.INI")), text); }

    QTemporaryDir work_;
    QTemporaryDir temp_;
    std::vector<std::unique_ptr<QProcess>> running_;
};

const QString kRefused = QStringLiteral("Das Programm ist bereits einmal gestartet");
const QString kMarker = QStringLiteral("Zweite Instanz arbeitet");
const QStringList kMarkerThenExit{QStringLiteral("EXEC=@MSGCTRL.SHOWINFO 0;Zweite Instanz arbeitet"),
                                  QStringLiteral("EXEC=EXIT")};

} // namespace

TEST_F(KalvorixProcessTest, FreshWorkDirectoryRunsStartAndEndAndExits)
{
    EXPECT_EQ(run({QStringLiteral("STATION=3"), QStringLiteral("EXEC=EXIT")}), 0);
    const QString text = log(3);
    EXPECT_TRUE(text.contains(QStringLiteral("started       >>>>>>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("terminated    <<<<<<"))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("started")), text.indexOf(QStringLiteral("terminated")));
    const QString ini = ReadUtf8(work_.filePath(QStringLiteral("Kalvorix.INI")));
    EXPECT_TRUE(ini.contains(QStringLiteral("ConfigByStationNr=1"))) << ini.toStdString();
}

TEST_F(KalvorixProcessTest, FullLogShowsBusCreationAndStartSteps)
{
    writeIni(QStringLiteral("[DEBUG]\r\nLOGLEVEL=ALL\r\nTraceLevel=ERR,WAR\r\n"));
    WriteUtf8(work_.filePath(QStringLiteral("MessageCtrl.LOG")), QStringLiteral("alt"));
    EXPECT_EQ(run({QStringLiteral("STATION=3"), QStringLiteral("EXEC=EXIT")}), 0);
    const QString text = log(3);
    const QStringList inOrder{"started       >>>>>>",
                              "--> Zeb_MessageController Unit init()",
                              "<-- Zeb_MessageController Unit init()",
                              "TZeb_StartupForm::Reading Inifile",
                              "TZeb_StartupForm::MainForm...",
                              "terminated    <<<<<<"};
    qsizetype position = -1;
    for (const QString &line : inOrder) {
        const qsizetype at = text.indexOf(line);
        EXPECT_GT(at, position) << line.toStdString() << "\n" << text.toStdString();
        position = at;
    }
    EXPECT_FALSE(QFile::exists(work_.filePath(QStringLiteral("MessageCtrl.LOG"))));
    EXPECT_TRUE(
        ReadUtf8(work_.filePath(QStringLiteral("Kalvorix.INI"))).contains(QStringLiteral("TraceLevel=ERROR,WARNING,")));
}

TEST_F(KalvorixProcessTest, ExecCommandsRunInTheirOrder)
{
    writeIni(QStringLiteral("[DEBUG]\r\nLOGLEVEL=ALL\r\n"));
    EXPECT_EQ(run({QStringLiteral("STATION=2"), QStringLiteral("EXEC=@MSGCTRL.SHOWINFO 0;erster Befehl"),
                   QStringLiteral("EXEC={MSGCTRL}SHOWINFO 0;zweiter Befehl"), QStringLiteral("EXEC=EXIT"),
                   QStringLiteral("EXEC=@MSGCTRL.SHOWINFO 0;nach dem Ende")}),
              0);
    const QString text = log(2);
    const qsizetype first = text.indexOf(QStringLiteral("erster Befehl"));
    const qsizetype second = text.indexOf(QStringLiteral("zweiter Befehl"));
    EXPECT_GE(first, 0) << text.toStdString();
    EXPECT_GT(second, first);
}

TEST_F(KalvorixProcessTest, ExitCountdownEndsTheProgramByItself)
{
    EXPECT_EQ(run({QStringLiteral("STATION=5"), QStringLiteral("EXEC=CLOSEKALVO 2")}), 0);
    EXPECT_TRUE(log(5).contains(QStringLiteral("terminated    <<<<<<")));
}

TEST_F(KalvorixProcessTest, SecondInstanceOnTheSameStationEndsAndWakesTheFirst)
{
    writeIni(QStringLiteral("[DEBUG]\r\nLOGLEVEL=ALL\r\n"));
    QProcess *first = startRunning(3);
    EXPECT_EQ(run(QStringList{QStringLiteral("STATION=3")} + kMarkerThenExit), 0);
    EXPECT_TRUE(log(3).contains(kRefused));
    EXPECT_FALSE(log(3).contains(kMarker));
    EXPECT_TRUE(
        PollUntil([&] { return log(3).contains(QStringLiteral("Aufruf durch eine weitere Instanz")); }, kRunLimit));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(KalvorixProcessTest, MehrfachStartAllowsASecondInstance)
{
    writeIni(QStringLiteral("[DEFAULT]\r\nMehrfachStart=1\r\n[DEBUG]\r\nLOGLEVEL=ALL\r\n"));
    QProcess *first = startRunning(3);
    EXPECT_EQ(run(QStringList{QStringLiteral("STATION=3")} + kMarkerThenExit), 0);
    EXPECT_TRUE(log(3).contains(kMarker));
    EXPECT_FALSE(log(3).contains(kRefused));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(KalvorixProcessTest, DifferentStationsRunSideBySide)
{
    writeIni(QStringLiteral("[DEBUG]\r\nLOGLEVEL=ALL\r\n"));
    QProcess *first = startRunning(3);
    EXPECT_EQ(run(QStringList{QStringLiteral("STATION=4")} + kMarkerThenExit), 0);
    EXPECT_TRUE(log(4).contains(kMarker));
    EXPECT_FALSE(log(4).contains(kRefused));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(KalvorixProcessTest, LockOfAKilledInstanceDoesNotBlockTheNextStart)
{
    writeIni(QStringLiteral("[DEBUG]\r\nLOGLEVEL=ALL\r\n"));
    QProcess *first = startRunning(3);
    first->kill();
    ASSERT_TRUE(first->waitForFinished(kRunLimit));
    // The killed process could not clean up: its lock file is still there.
    ASSERT_TRUE(QFile::exists(temp_.filePath(QStringLiteral("PREVINST_Kalvorix33.lock"))));
    EXPECT_EQ(run(QStringList{QStringLiteral("STATION=3")} + kMarkerThenExit), 0);
    EXPECT_TRUE(log(3).contains(kMarker));
    EXPECT_FALSE(log(3).contains(kRefused));
}
