/*
 * Reads the database settings from the ini file and derives the paths, names and server address
 * the module connects with. Values come from the DATABASE, DATABASEENGINE, DATABASEBACKUP and
 * EMailSettings sections. ComputeTempPath feeds PrepareTempPath. SearchServers lists reachable
 * hosts as PostgreSQL@host:port names; ChooseServer picks from them by prefix, and ParseServerName
 * splits a chosen name again.
 */
#include "data/Zeb_DB_DataModulSettings.h"

#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>
#include <QTcpSocket>

namespace {

const QString kDatabase = QStringLiteral("DATABASE");
const QString kEngine = QStringLiteral("DATABASEENGINE");
const QString kBackup = QStringLiteral("DATABASEBACKUP");

QString replacePlaceholder(QString text, const QString &placeholder, const QString &value)
{
    return text.replace(placeholder, value, Qt::CaseInsensitive);
}

} // namespace

QString EffectiveSslMode(const QString &sslMode)
{
    const QString mode = sslMode.trimmed();
    // A blank mode means prefer; only verify-ca and verify-full, matched exactly, count as
    // authenticating the server.
    return mode.isEmpty() ? QStringLiteral("prefer") : mode;
}

bool SslModeAuthenticatesServer(const QString &sslMode)
{
    const QString mode = EffectiveSslMode(sslMode);
    return mode == QLatin1String("verify-ca") || mode == QLatin1String("verify-full");
}

TDBMSettings ReadDBMSettings(tZeb_IniFile *ini)
{
    TDBMSettings s;
    // Without an ini every field keeps its default, and each read also falls back to the field's
    // default.
    if (!ini)
        return s;
    s.ShowTraceImport = ini->ReadBool(kDatabase, QStringLiteral("ShowTraceImport"), s.ShowTraceImport);
    s.AliasName = ini->ReadString(kDatabase, QStringLiteral("AliasName"), s.AliasName);
    s.AliasBackupName = ini->ReadString(kDatabase, QStringLiteral("AliasBackupName"), s.AliasBackupName);
    s.DataPath = NormalizePath(ini->ReadString(kDatabase, QStringLiteral("DataPath"), s.DataPath));
    s.BackupPath = NormalizePath(ini->ReadString(kDatabase, QStringLiteral("BackupPath"), s.BackupPath));
    s.ServerName = ini->ReadString(kEngine, QStringLiteral("ServerName"), s.ServerName).trimmed();
    s.UseRemoteServer = ini->ReadBool(kEngine, QStringLiteral("UseRemoteServer"), s.UseRemoteServer);
    s.TempPath = ini->ReadString(kEngine, QStringLiteral("TEMPPATH"), s.TempPath);
    s.TempFolder = ini->ReadString(kEngine, QStringLiteral("TEMPFOLDER"), s.TempFolder);
    s.Port = ini->ReadInteger(kEngine, QStringLiteral("Port"), s.Port);
    s.TempSize = ini->ReadInteger(kEngine, QStringLiteral("TEMPSIZE"), s.TempSize);
    s.ServerHosts = ini->ReadString(kEngine, QStringLiteral("ServerHosts"), s.ServerHosts);
    s.SslMode = ini->ReadString(kEngine, QStringLiteral("SslMode"), s.SslMode).trimmed();
    s.EMailHistoryFile =
        ini->ReadString(QStringLiteral("EMailSettings"), QStringLiteral("EMailHistoryFile"), s.EMailHistoryFile);
    return s;
}

void CompleteBackupSettings(tZeb_IniFile *ini, const QString &tableSettingsDir)
{
    if (!ini)
        return;
    for (const QString &key : {QStringLiteral("AutoBackupExit"), QStringLiteral("BackupExclude")}) {
        // Values found only in the old DATABASE section are copied into DATABASEBACKUP; an
        // existing backup value is never overwritten.
        if (!ini->ValueExists(kBackup, key) && ini->ValueExists(kDatabase, key))
            ini->WriteString(kBackup, key, ini->ReadString(kDatabase, key, QString()));
    }
    if (ini->ReadString(kBackup, QStringLiteral("AdditionalFiles"), QString()).trimmed().isEmpty())
        ini->WriteString(kBackup, QStringLiteral("AdditionalFiles"),
                         QStringLiteral("*.ini,") + tableSettingsDir + QStringLiteral("*.sq*,") + tableSettingsDir +
                             QStringLiteral("*.ini,"));
}

QString ComputeTempPath(const QString &tempPathSetting, const QString &tempFolderSetting, int station)
{
    QString sub = NormalizePath(tempPathSetting.trimmed());
    if (sub.isEmpty() || sub == QLatin1String(".") || sub == QLatin1String("./"))
        sub = QStringLiteral("Station_<Station>");
    // The whole sub-folder is upper-cased before <STATION> is replaced, so an empty setting for
    // station 3 gives STATION_3.
    sub = replacePlaceholder(sub.toUpper(), QStringLiteral("<STATION>"), QString::number(station));

    QString remoteTemp = QDir::tempPath();
    if (remoteTemp.isEmpty())
        remoteTemp = QDir::homePath();
    QString folder = NormalizePath(tempFolderSetting.trimmed());
    // Placeholders are replaced ignoring case. An empty folder falls back to ./Temp, so blank
    // settings for station 3 give ./Temp/STATION_3/.
    folder = replacePlaceholder(folder, QStringLiteral("<LOCALTEMP>"), QStringLiteral("./Temp"));
    folder = replacePlaceholder(folder, QStringLiteral("<REMOTETEMP>"), remoteTemp);
    if (folder.isEmpty())
        folder = QStringLiteral("./Temp");
    // Trailing slashes are dropped so that exactly one separates folder and sub-folder; a lone "/"
    // is kept.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    while (sub.endsWith(QLatin1Char('/')))
        sub.chop(1);
    return folder + QLatin1Char('/') + sub + QLatin1Char('/');
}

QString PrepareTempPath(const QString &tempPath)
{
    QDir().mkpath(QStringLiteral("./Temp"));
    // ./Temp is made in every case; when the temp folder cannot be made, the current folder "./"
    // is used instead.
    if (!QDir().mkpath(tempPath))
        return QStringLiteral("./");
    return tempPath;
}

QString TransactionFileName(const QString &programName, int station, const QString &userName, bool developerMode)
{
    // Developer mode uses the station number, so the name stays the same between runs; otherwise a
    // random number below 2^31 is used. Program "P", station 3 and user "ab cd" give
    // P3_nxTrans_<n>_abcd.cfg.
    const quint32 number = developerMode ? quint32(station) : QRandomGenerator::global()->bounded(2147483648u);
    QString user = userName;
    user.remove(QLatin1Char(' '));
    return programName + QString::number(station) + QStringLiteral("_nxTrans_%1_%2.cfg").arg(number).arg(user);
}

QString ChooseServer(const QStringList &servers, const QString &name)
{
    const QString prefix = name.trimmed().toUpper();
    // An empty name chooses nothing; otherwise the first server whose name begins with it,
    // ignoring case, wins.
    if (prefix.isEmpty())
        return QString();
    for (const QString &server : servers)
        if (server.toUpper().startsWith(prefix))
            return server;
    return QString();
}

QStringList SearchServers(const QStringList &hosts, int port, int timeoutMs)
{
    QStringList found;
    // One deadline of at least 1 ms covers all hosts. Each connect waits only for the time left,
    // and hosts after expiry are skipped.
    const QDeadlineTimer deadline(std::max(timeoutMs, 1));
    for (const QString &entry : hosts) {
        const QString host = entry.trimmed();
        if (host.isEmpty() || deadline.hasExpired())
            continue;
        QTcpSocket socket;
        socket.connectToHost(host, quint16(port));
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            // Only a successful TCP connection is checked, and the listed name always uses the
            // given port.
            found << QStringLiteral("PostgreSQL@%1:%2").arg(host).arg(port);
            socket.disconnectFromHost();
        }
    }
    return found;
}

bool ParseServerName(const QString &serverName, int defaultPort, QString *host, int *port)
{
    const qsizetype at = serverName.indexOf(QLatin1Char('@'));
    if (at < 0)
        return false;
    QString address = serverName.mid(at + 1).trimmed();
    int parsedPort = defaultPort;
    // The port after the last colon is taken only when it is a number from 1 to 65535.
    // "PostgreSQL@db:6543" gives db and 6543, "PostgreSQL@db" gives db and the default, and
    // "PostgreSQL@db:0" keeps "db:0" as the host.
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const int value = address.mid(colon + 1).toInt(&ok);
        if (ok && value > 0 && value < 65536) {
            parsedPort = value;
            address = address.left(colon);
        }
    }
    // A name without '@', or with nothing after it, fails and leaves host and port untouched.
    if (address.isEmpty())
        return false;
    *host = address;
    *port = parsedPort;
    return true;
}
