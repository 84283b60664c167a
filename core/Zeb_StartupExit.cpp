// Restart of the program and reboot or shutdown of the machine.
#include "core/Zeb_Startup.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Linux keeps only the first 15 characters of a process name.
constexpr int kProcessNameLength = 15;

// Wraps the text in single quotes for /bin/sh; each inner single quote becomes '\'' so that it's
// gives 'it'\''s'.
QString shellQuote(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// Quotes an argument so that QProcess::splitCommand gives it back unchanged.
QString commandQuote(const QString &argument)
{
    // Plain words pass unchanged; an empty argument still becomes "" so it keeps its place. Inner
    // double quotes are tripled, which splitCommand reads back as one literal quote.
    if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) && !argument.contains(QLatin1Char('\t')) &&
        !argument.contains(QLatin1Char('"')))
        return argument;
    return QLatin1Char('"') + QString(argument).replace(QLatin1Char('"'), QStringLiteral("\"\"\"")) + QLatin1Char('"');
}

bool isExecArgument(const QString &argument)
{
    // The prefix is matched in any letter case, so exec=... is dropped as well.
    return argument.startsWith(QLatin1String("EXEC="), Qt::CaseInsensitive);
}

QStringList argumentsWithoutExec(const QStringList &arguments)
{
    QStringList kept;
    for (const QString &argument : arguments) {
        if (!isExecArgument(argument))
            kept << argument;
    }
    return kept;
}

QString runningProgram()
{
    // The path from the process identity wins; Qt's own executable path is used only when it is
    // empty.
    return Identity().exePath.isEmpty() ? QCoreApplication::applicationFilePath() : Identity().exePath;
}

} // namespace

QString OwnCommandLine()
{
    QStringList parts{commandQuote(runningProgram())};
    for (const QString &argument : argumentsWithoutExec(Identity().arguments))
        parts << commandQuote(argument);
    return parts.join(QLatin1Char(' '));
}

RestartPlan PlanRestart(const QString &commandLine, int delay)
{
    RestartPlan plan;
    plan.delay = delay;
    const QString line = commandLine.trimmed();
    // Without a command line the running program restarts with its own arguments, minus EXEC=, in
    // the current directory.
    if (line.isEmpty()) {
        plan.program = runningProgram();
        plan.arguments = argumentsWithoutExec(Identity().arguments);
        plan.startDir = QDir::currentPath();
        return plan;
    }
    qsizetype end = 0;
    bool quoted = false;
    // Blanks inside double quotes belong to the program: for "/srv/my app/zeb" -x the program is
    // /srv/my app/zeb, the arguments are -x and the start directory is /srv/my app.
    for (; end < line.size(); ++end) {
        if (line.at(end) == QLatin1Char('"'))
            quoted = !quoted;
        else if (line.at(end) == QLatin1Char(' ') && !quoted)
            break;
    }
    plan.program = line.left(end).remove(QLatin1Char('"'));
    // A path with a slash is made absolute against the current directory; a bare name stays as
    // given, and its start directory becomes the current one.
    if (plan.program.contains(QLatin1Char('/')))
        plan.program = QFileInfo(plan.program).absoluteFilePath();
    plan.arguments = QProcess::splitCommand(line.mid(end));
    plan.startDir = QFileInfo(plan.program).absolutePath();
    return plan;
}

QString RestartScriptName(const RestartPlan &plan)
{
    // completeBaseName drops only the last suffix, so /srv/zeb.bin gives restart_zeb.sh, written
    // in the current directory and not next to the program.
    return QDir::current().filePath(QStringLiteral("restart_") + QFileInfo(plan.program).completeBaseName() +
                                    QStringLiteral(".sh"));
}

QString RestartScriptText(const RestartPlan &plan)
{
    const QString delay = QString::number(plan.delay);
    QStringList command{shellQuote(plan.program)};
    for (const QString &argument : plan.arguments)
        command << shellQuote(argument);
    QStringList lines;
    // pkill -x compares the exact process name, which the kernel cuts to 15 characters, so the
    // name is cut the same way. The second sleep gives the killed process time to end, and a
    // failed cd stops the script instead of starting in another directory.
    lines << QStringLiteral("#!/bin/sh") << QStringLiteral("sleep ") + delay
          << QStringLiteral("pkill -KILL -x ") + shellQuote(QFileInfo(plan.program).fileName().left(kProcessNameLength))
          << QStringLiteral("sleep ") + delay
          << QStringLiteral("cd ") + shellQuote(plan.startDir) + QStringLiteral(" || exit 1")
          << QStringLiteral("exec ") + command.join(QLatin1Char(' '));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool Restart(const QString &commandLine, const std::function<void()> &closeAction)
{
    LogObject(0, QString(), QStringLiteral("AutoRestart Programm: ") + commandLine.trimmed(),
              LogOptions{LOG_WARNING, true, false, QString()});
    // The delay comes from the settings, not from the caller.
    const RestartPlan plan = PlanRestart(commandLine, Settings().restartDelay);
    // closeAction runs while this process still holds its station lock.
    if (closeAction)
        closeAction();
    // The new process must find its station free, or it would end as a second instance.
    ReleaseFirstInstance();
    bool started = false;
    // Without a delay the program starts at once; with one, the script waits, clears what is left
    // of the old process and then starts it.
    if (plan.delay <= 0) {
        started = QProcess::startDetached(plan.program, plan.arguments, plan.startDir);
    } else {
        const QString script = RestartScriptName(plan);
        QString error;
        // Each step runs only when the one before it succeeded; the script is made executable for
        // its owner only.
        started = WriteTextFileAtomic(script, RestartScriptText(plan), &error) &&
                  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
                  QProcess::startDetached(QStringLiteral("/bin/sh"), {script}, QDir::currentPath());
        if (!error.isEmpty())
            Log(0, QStringLiteral("AutoRestart: ") + error, LOG_ERROR);
    }
    // The application is told to quit whether or not anything was started.
    QCoreApplication::quit();
    return started;
}

void ExitOnSignal(const QString &signalName)
{
    LogObject(0, QString(), signalName + QStringLiteral(": Programm wird beendet"),
              LogOptions{LOG_WARNING, true, false, QString()});
    // EXIT goes out as a posted command line, the same path the typed command takes to every
    // handler.
    PostLine(QStringLiteral("EXIT"), true);
}

bool WindowsExit(bool reboot, const std::function<void()> &action, QString *error)
{
    if (action)
        action();
    const QString key = reboot ? QStringLiteral("REBOOTCOMMAND") : QStringLiteral("SHUTDOWNCOMMAND");
    const QString fallback = reboot ? QStringLiteral("systemctl reboot") : QStringLiteral("systemctl poweroff");
    // Without a main ini file the built-in systemctl command is used.
    const QString command =
        MainIniFile() ? MainIniFile()->ReadString(QStringLiteral("DEFAULT"), key, fallback) : fallback;
    QStringList words = QProcess::splitCommand(command);
    QString failure;
    if (words.isEmpty()) {
        failure = key + QStringLiteral(" ist leer");
    } else {
        QProcess process;
        // The first word is the program and the rest are its arguments, split with the same
        // quoting rules as a command line.
        process.start(words.takeFirst(), words);
        // Waits up to 10 seconds for the start and 60 for the end; a crash or a non-zero exit code
        // fails with the trimmed standard error and the code, e.g. "cmd: text (1)".
        if (!process.waitForStarted(10000))
            failure = command + QStringLiteral(": ") + process.errorString();
        else if (!process.waitForFinished(60000))
            failure = command + QStringLiteral(": keine Antwort");
        else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            failure = command + QStringLiteral(": ") +
                      QString::fromLocal8Bit(process.readAllStandardError()).trimmed() + QStringLiteral(" (") +
                      QString::number(process.exitCode()) + QLatin1Char(')');
    }
    if (failure.isEmpty())
        return true;
    // Every failure is logged before it is handed to the caller.
    Log(0, failure, LOG_ERROR);
    if (error)
        *error = failure;
    return false;
}
