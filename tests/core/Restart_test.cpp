/*
 * Tests the restart and machine-exit helpers. PlanRestart splits a command line into program,
 * arguments and start directory. RestartScriptText turns a plan into a shell script that waits,
 * kills processes with the same executable name, waits again and execs the program. Restart either
 * starts the program directly or, with a delay, writes and runs that script. The guards in the
 * anonymous namespace put back the settings, process identity, environment variables and the open
 * main configuration when a test ends, so changes don't carry into later tests.
 */
#include "support/BusTestSupport.h"
#include "support/TestSupport.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace {

// Restores the settings and identity a test changed.
class StateGuard {
public:
    // The copies are taken here, so the guard must be created before the test changes Settings or
    // the identity.
    StateGuard() : settings_(Settings()), identity_(Identity()) {}
    ~StateGuard()
    {
        // Assigning the whole struct undoes every field the test touched, such as restartDelay.
        MutableSettings() = settings_;
        SetProcessIdentity(identity_);
    }

private:
    CoreSettings settings_;
    ProcessIdentity identity_;
};

// Sets an environment variable for the lifetime of the object.
class EnvironmentGuard {
public:
    // The old value is read before qputenv overwrites it.
    EnvironmentGuard(const char *name, const QByteArray &value) : name_(name), saved_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentGuard() { qputenv(name_, saved_); }

private:
    // Only the pointer is kept, so the name must outlive the guard, as the string literals used
    // here do.
    const char *name_;
    QByteArray saved_;
};

// Closes the main configuration file opened by the test.
struct ConfigurationGuard {
    // Closes only when a main ini file is open, so a test that stopped before opening one leaves
    // nothing to close.
    ~ConfigurationGuard()
    {
        if (MainIniFile())
            CloseMainConfiguration();
    }
};

// Process ids whose executable is `path`.
QList<qint64> ProcessesOf(const QString &path)
{
    QList<qint64> pids;
    // Compared with each /proc/<pid>/exe link target, which is an absolute path with links
    // resolved.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // Non-numeric entries fail the conversion below and are skipped.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == canonical)
            pids << pid;
    }
    return pids;
}

} // namespace

// Each row gives a command line and the expected program, arguments and start directory. Double
// quotes keep blanks inside one word, surrounding and repeated blanks are dropped, and the start
// directory is the program's folder.
TEST(RestartPlan, ProgramArgumentsAndStartDirectoryFromTheCommandLine)
{
    struct Case {
        QString line, program;
        QStringList arguments;
        QString startDir;
    };
    const Case table[] = {
        {"\"/opt/kalvo dir/Kalvorix\" STATION=3 \"WORKPATH=/home/a b\"",
         "/opt/kalvo dir/Kalvorix",
         {"STATION=3", "WORKPATH=/home/a b"},
         "/opt/kalvo dir"},
        {"/opt/kalvo/Kalvorix", "/opt/kalvo/Kalvorix", {}, "/opt/kalvo"},
        {"  /opt/kalvo/Kalvorix   STATION=2  ", "/opt/kalvo/Kalvorix", {"STATION=2"}, "/opt/kalvo"},
    };
    for (const Case &c : table) {
        // The delay argument is copied unchanged into plan.delay.
        const RestartPlan plan = PlanRestart(c.line, 3);
        EXPECT_EQ(plan.program, c.program) << c.line.toStdString();
        EXPECT_EQ(plan.arguments, c.arguments) << c.line.toStdString();
        EXPECT_EQ(plan.startDir, c.startDir) << c.line.toStdString();
        EXPECT_EQ(plan.delay, 3);
    }
}

// Of the five identity arguments, both EXEC= ones are dropped, whatever the case of the name. The
// other three keep their order, and the blank inside WORKPATH survives the round trip through the
// command line.
TEST(RestartPlan, OwnCommandLineLeavesOutExecArgumentsAndSurvivesBlanks)
{
    StateGuard guard;
    ProcessIdentity identity = Identity();
    identity.exePath = QStringLiteral("/opt/kalvo dir/Kalvorix");
    identity.arguments =
        QStringList{"STATION=3", "EXEC=@WEBSHOP.WEBIMPORT Orders", "WORKPATH=/tmp/a b", "exec=EXIT", "CONFIG=Laden"};
    SetProcessIdentity(identity);
    const RestartPlan plan = PlanRestart(OwnCommandLine(), 0);
    EXPECT_EQ(plan.program, identity.exePath);
    EXPECT_EQ(plan.arguments, (QStringList{"STATION=3", "WORKPATH=/tmp/a b", "CONFIG=Laden"}));
    EXPECT_EQ(plan.startDir, QStringLiteral("/opt/kalvo dir"));

    // An empty line falls back to the process's own program and arguments, but the start directory
    // is then the current directory, not the program's folder.
    const RestartPlan own = PlanRestart(QString(), 3);
    EXPECT_EQ(own.program, identity.exePath);
    EXPECT_EQ(own.arguments, plan.arguments);
    EXPECT_EQ(own.startDir, QDir::currentPath());
}

// A single quote inside a word is written as '\'' (close quote, escaped quote, reopen quote), so
// it's becomes 'it'\''s'. pkill gets only the program's base name.
TEST(RestartPlan, ScriptWaitsKillsWaitsAndStartsWithQuotedArguments)
{
    RestartPlan plan;
    plan.program = QStringLiteral("/opt/kalvo dir/Kalvorix");
    plan.arguments = QStringList{"STATION=3", "WORKPATH=/tmp/it's here"};
    plan.startDir = QStringLiteral("/opt/kalvo dir");
    plan.delay = 3;
    EXPECT_EQ(RestartScriptText(plan), QStringLiteral("#!/bin/sh\n"
                                                      "sleep 3\n"
                                                      "pkill -KILL -x 'Kalvorix'\n"
                                                      "sleep 3\n"
                                                      "cd '/opt/kalvo dir' || exit 1\n"
                                                      "exec '/opt/kalvo dir/Kalvorix' 'STATION=3' "
                                                      "'WORKPATH=/tmp/it'\\''s here'\n"));
    // The script is named after the program's base name and lives in the current directory, not in
    // startDir.
    EXPECT_EQ(QFileInfo(RestartScriptName(plan)).fileName(), QStringLiteral("restart_Kalvorix.sh"));
    EXPECT_EQ(QFileInfo(RestartScriptName(plan)).absolutePath(), QDir::currentPath());
}

TEST(RestartRun, WithoutDelayTheProgramStartsDirectlyInItsDirectory)
{
    StateGuard guard;
    FreshLogging logging;
    ScopedWorkDir dir;
    QDir().mkdir(QStringLiteral("probe dir"));
    const QString probe = dir.filePath(QStringLiteral("probe dir/probe.sh"));
    const QString marker = dir.filePath(QStringLiteral("probe dir/started.txt"));
    WriteUtf8(probe, QStringLiteral(
                         "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > started.tmp && mv started.tmp started.txt\n"));
    QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A delay of 0 selects the direct start, with startDir as the working directory.
    MutableSettings().restartDelay = 0;

    // The quoted program path contains a blank, and "eins zwei" must arrive as one argument.
    EXPECT_TRUE(Restart(QLatin1Char('"') + probe + QStringLiteral("\" \"eins zwei\" drei")));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(marker); }, 15000));
    EXPECT_EQ(ReadUtf8(marker), dir.filePath(QStringLiteral("probe dir")) + QStringLiteral("\neins zwei\ndrei\n"));
    // The direct start writes no restart script.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("restart_probe.sh"))));
    EXPECT_TRUE(ReadUtf8(DefaultLogFileName()).contains(QStringLiteral("AutoRestart Programm: \"") + probe));
}

TEST(RestartRun, WithDelayTheScriptKillsTheOldProcessAndStartsANewOne)
{
    StateGuard guard;
    ScopedWorkDir dir;
    // A program of our own name, so that killing "the same executable" hits only the test's processes.
    const QString name = QStringLiteral("kprobe%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
    const QString program = dir.filePath(name);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess old;
    // The 120-second sleep outlasts every wait here, so the process ends early only if the script
    // kills it.
    old.start(program, {QStringLiteral("120")});
    ASSERT_TRUE(old.waitForStarted(10000));
    // With a delay of 1, the script sleeps, kills, sleeps again and starts the new process.
    MutableSettings().restartDelay = 1;

    EXPECT_TRUE(Restart(program + QStringLiteral(" 120")));
    const QString script = dir.filePath(QStringLiteral("restart_") + name + QStringLiteral(".sh"));
    EXPECT_TRUE(QFileInfo(script).isExecutable());
    EXPECT_TRUE(ReadUtf8(script).contains(QStringLiteral("pkill -KILL -x '") + name + QLatin1Char('\'')));

    ASSERT_TRUE(old.waitForFinished(20000));
    // A process killed by SIGKILL is reported as CrashExit.
    EXPECT_EQ(old.exitStatus(), QProcess::CrashExit);
    QList<qint64> fresh;
    EXPECT_TRUE(WaitUntil(
        [&] {
            // Polls /proc until the process the script started appears. The loop below kills it,
            // since it would otherwise sleep for 120 seconds.
            fresh = ProcessesOf(program);
            return !fresh.isEmpty();
        },
        20000));
    for (qint64 pid : fresh) {
        EXPECT_NE(pid, old.processId());
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

TEST(MachineExit, RunsTheConfiguredCommandAfterTheAction)
{
    StateGuard guard;
    FreshLogging logging;
    ScopedWorkDir dir;
    // Should anything go wrong, no real systemctl can be found.
    EnvironmentGuard path("PATH", dir.path().toLocal8Bit());
    ConfigurationGuard configuration;
    // The INI uses CR LF line ends, and reading back REBOOTCOMMAND shows the inner double quotes
    // are kept verbatim.
    WriteUtf8(dir.filePath(QStringLiteral("Kalvorix.INI")),
              QStringLiteral("[DEFAULT]\r\nREBOOTCOMMAND=/bin/sh -c \"echo neu > reboot.txt\"\r\n"
                             "SHUTDOWNCOMMAND=/bin/sh -c \"exit 3\"\r\n"));
    OpenMainConfiguration();
    ASSERT_NE(MainIniFile(), nullptr);
    ASSERT_EQ(MainIniFile()->ReadString(QStringLiteral("DEFAULT"), QStringLiteral("REBOOTCOMMAND"), QString()),
              QStringLiteral("/bin/sh -c \"echo neu > reboot.txt\""));

    // Starts as true, so the check passes only if the callback ran and found no marker yet.
    bool markerBeforeAction = true;
    QString error;
    // true selects REBOOTCOMMAND. No marker during the callback but one afterwards proves the
    // command runs after the action.
    EXPECT_TRUE(WindowsExit(
        true, [&] { markerBeforeAction = QFile::exists(dir.filePath(QStringLiteral("reboot.txt"))); }, &error));
    EXPECT_FALSE(markerBeforeAction);
    EXPECT_EQ(ReadUtf8(dir.filePath(QStringLiteral("reboot.txt"))), QStringLiteral("neu\n"));
    EXPECT_TRUE(error.isEmpty());

    // false selects SHUTDOWNCOMMAND, which exits with 3. The call fails, the exit code appears in
    // parentheses in the error, and the command appears in the log.
    EXPECT_FALSE(WindowsExit(false, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("(3)"))) << error.toStdString();
    EXPECT_TRUE(ReadUtf8(DefaultLogFileName()).contains(QStringLiteral("exit 3")));

    // A command path that does not exist also makes the call fail with an error text.
    MainIniFile()->WriteString(QStringLiteral("DEFAULT"), QStringLiteral("SHUTDOWNCOMMAND"),
                               dir.filePath(QStringLiteral("fehlt/poweroff")));
    error.clear();
    EXPECT_FALSE(WindowsExit(false, {}, &error));
    EXPECT_FALSE(error.isEmpty());
}
