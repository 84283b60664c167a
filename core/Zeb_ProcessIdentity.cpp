/*
 * Keeps the process's one ProcessIdentity in a function-local static that starts from built-in
 * defaults and is replaced whole by InitProcessIdentity or SetProcessIdentity, while Identity
 * hands out a read-only reference to it. InitProcessIdentity takes the program name and executable
 * directory from argv[0], the station from a STATION argument or else the environment, and may
 * change the current directory for a WORKPATH argument. It records whether that change succeeded,
 * so that RestoreStartDirectory moves back to the executable's directory only then.
 */
#include "core/Zeb_ProcessIdentity.h"

#include "KalvoVersion.h"
#include "core/Zeb_TextUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <pwd.h>
#include <unistd.h>

namespace {

ProcessIdentity defaultIdentity()
{
    ProcessIdentity identity;
    identity.programName = QStringLiteral("Kalvorix");
    identity.userName = LoginUserName();
    identity.userKey = UserKeyOf(identity.userName);
    // The station text here is the struct's initial "1", so the default title is "Kalvorix1".
    identity.appTitle = identity.programName + identity.stationText;
    identity.versionText = QStringLiteral(KALVO_VERSION_TEXT);
    identity.startDir = QDir::currentPath();
    identity.exeDir = identity.startDir;
    identity.workDir = identity.startDir + QLatin1Char('/');
    return identity;
}

ProcessIdentity &identityStore()
{
    // Built on the first call, so Identity() before any Init or Set already returns the defaults.
    static ProcessIdentity identity = defaultIdentity();
    return identity;
}

} // namespace

const ProcessIdentity &Identity()
{
    return identityStore();
}

void SetProcessIdentity(const ProcessIdentity &identity)
{
    identityStore() = identity;
}

QString ArgumentValue(const QStringList &arguments, const QString &name, bool stopAtSecondEquals)
{
    for (const QString &argument : arguments) {
        // A prefix match: with name "STATION" an argument "STATIONX=5" matches too, and the first
        // matching argument wins.
        if (!argument.startsWith(name, Qt::CaseInsensitive))
            continue;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // An empty but non-null result, so callers can tell "named without a value" from "not
        // given" (null) with isNull().
        if (equals < 0)
            return QStringLiteral("");
        QString value = argument.mid(equals + 1);
        // For "WORKPATH=a=b" the value is "a=b", or "a" when cut at the second "=".
        if (stopAtSecondEquals) {
            const qsizetype next = value.indexOf(QLatin1Char('='));
            if (next >= 0)
                value.truncate(next);
        }
        return value;
    }
    return QString();
}

QString UserKeyOf(const QString &userName)
{
    static const QString removed = QStringLiteral("ÄÖÜß\\!%&/()[]$");
    QString key;
    key.reserve(userName.size());
    for (QChar c : userName) {
        if (c == QLatin1Char(' ') || removed.contains(c))
            continue;
        // Only ASCII letters are raised, so "jo smith" gives "JOSMITH" while other non-ASCII
        // letters stay as they are.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
        key.append(c);
    }
    return key;
}

QString LoginUserName()
{
    QString name = qEnvironmentVariable("USER");
    // Falls back to the password entry of the effective user; when there is none the name stays
    // empty.
    if (name.isEmpty()) {
        if (const passwd *entry = getpwuid(geteuid()))
            name = QString::fromLocal8Bit(entry->pw_name);
    }
    return RemoveChars(name, QStringLiteral(" "));
}

void InitProcessIdentity(const QStringList &argsWithProgram)
{
    ProcessIdentity identity = defaultIdentity();
    const QString exe = argsWithProgram.isEmpty() ? QString() : argsWithProgram.first();
    const QFileInfo exeInfo(exe);
    identity.exePath = exeInfo.absoluteFilePath();
    identity.exeDir = exeInfo.absolutePath();
    const QString fileName = exeInfo.fileName();
    // Cut at the first ".", so "kalvo.bin" gives "kalvo"; an empty argv[0] keeps the default name.
    if (!fileName.isEmpty())
        identity.programName = fileName.section(QLatin1Char('.'), 0, 0);
    identity.arguments = argsWithProgram.mid(1);

    QString station = ArgumentValue(identity.arguments, QStringLiteral("STATION"));
    // Only a missing argument falls back to the environment; a bare "STATION" argument gives an
    // empty value and skips it.
    if (station.isNull())
        station = qEnvironmentVariable("STATION");
    identity.stationNumber = TextToInt(station.toUpper(), 1);
    identity.stationText = QString::number(identity.stationNumber);
    identity.appTitle = identity.programName + identity.stationText;

    identity.startDir = QDir::currentPath();
    const QString workPath = ArgumentValue(identity.arguments, QStringLiteral("WORKPATH"));
    if (!workPath.isNull() && !workPath.isEmpty()) {
        // Backslashes become slashes, so "C:\data" is tried as "C:/data".
        const QString target = QString(workPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // setCurrent returns false on failure, which leaves the start directory current and
        // workPathUsed false.
        identity.workPathUsed = QDir::setCurrent(target);
    }
    identity.workDir = QDir::currentPath() + QLatin1Char('/');
    identity.developerMode = qEnvironmentVariable("COMPILER") == QLatin1String("ON");
    // The identity is stored only after all fields are filled.
    identityStore() = identity;
}

void RestoreStartDirectory()
{
    if (identityStore().workPathUsed)
        QDir::setCurrent(identityStore().exeDir);
}
