#pragma once

#include <QString>
#include <QStringList>

class tZeb_IniFile;

// The database settings of the program INI, as read at start-up.
struct TDBMSettings {
    bool ShowTraceImport = false;
    QString AliasName = QStringLiteral("Kalvorix");
    QString AliasBackupName = QStringLiteral("KalvorixBak");
    QString DataPath = QStringLiteral("DataBase");
    QString BackupPath = QStringLiteral("DataBase/Backup");
    // Name (prefix) of the server to look for; "<name>@<host>[:<port>]" is
    // used as it stands, without a search.
    QString ServerName = QStringLiteral("PostgreSQL");
    bool UseRemoteServer = true;
    QString TempPath = QStringLiteral("Station_<Station>");
    QString TempFolder = QStringLiteral("<LocalTemp>");
    int Port = 5432;
    int TempSize = -1;
    // Hosts the server search probes, comma-separated.
    QString ServerHosts = QStringLiteral("127.0.0.1");
    // libpq sslmode of the server connection; empty: libpq's default, prefer.
    QString SslMode;
    QString EMailHistoryFile = QStringLiteral("EMailHistory.nx1");
};

// The sslmode libpq uses for the setting: the setting, or "prefer" when empty.
QString EffectiveSslMode(const QString &sslMode);
// Whether the server proves who it is under that sslmode: only verify-ca and
// verify-full check its certificate; with any other mode a machine that takes
// over the server's address gets the password and the data.
bool SslModeAuthenticatesServer(const QString &sslMode);

// Reads the settings ([DATABASE], [DATABASEENGINE], [EMailSettings]); a
// missing file gives the defaults. The time-outs are ini variables
// (Zeb_DB_DataModulVars.h).
TDBMSettings ReadDBMSettings(tZeb_IniFile *ini);

// Section [DATABASEBACKUP]: AutoBackupExit and BackupExclude taken over from
// [DATABASE] when missing, AdditionalFiles written when empty ("*.ini," then
// the table settings folder with "*.sq*," and "*.ini,").
void CompleteBackupSettings(tZeb_IniFile *ini, const QString &tableSettingsDir);

// The per-station temporary folder, ending with "/": TEMPFOLDER with
// "<LOCALTEMP>" -> "./Temp" and "<REMOTETEMP>" -> the system's temporary
// folder (the home folder when that is empty), then "/" and TEMPPATH
// upper-cased with "<STATION>" -> the station number. TEMPPATH "." or ".\"
// counts as the default. Placeholders are matched in any letter case; the
// folder is kept as written (paths are case-sensitive here).
QString ComputeTempPath(const QString &tempPathSetting, const QString &tempFolderSetting, int station);

// Creates the folder ("./Temp/" first) and answers it, or "./" when it cannot
// be created.
QString PrepareTempPath(const QString &tempPath);

// "<program><station>_nxTrans_<n>_<user>.cfg": n is a random number in
// 0..2147483647, or the station number in the development run.
QString TransactionFileName(const QString &programName, int station, const QString &userName, bool developerMode);

// The first entry whose upper-cased text begins with the upper-cased name;
// empty when none does (or the name is empty).
QString ChooseServer(const QStringList &servers, const QString &name);

// The servers that accept a TCP connection on `port`, probed host by host
// within `timeoutMs` in total, as "PostgreSQL@<host>:<port>".
QStringList SearchServers(const QStringList &hosts, int port, int timeoutMs);

// Host and port of a server name "<name>@<host>[:<port>]"; the port is
// `defaultPort` when the name gives none. False for a name without "@" or host.
bool ParseServerName(const QString &serverName, int defaultPort, QString *host, int *port);
