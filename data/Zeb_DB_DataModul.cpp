/*
 * Holds the program's database module. TDBM owns the main, backup and scratch databases and reads
 * their settings. It connects to a remote PostgreSQL server or opens local SQLite folders, and it
 * deletes its transaction files when destroyed. The constructor sets the global instance answered
 * by DBM() and reads the settings. StartUp then runs Connect (scratch database, server search,
 * remote or local open, tables) and afterConnect (local transaction file, version, e-mail history,
 * backup settings). Each Set method stores its value and writes it to the main settings file at
 * once.
 */
#include "data/Zeb_DB_DataModul.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "data/Zeb_DB_DataModulVars.h"
#include "data/Zeb_TableSettings.h"
#include "data/Zeb_UserSql.h"
#include "data/engine/Zeb_DbTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Set by each constructor and cleared by the destructor only while it still points to that
// instance, so the last module constructed is the one DBM() answers.
TDBM *globalModule = nullptr;

const QString kEngineSection = QStringLiteral("DATABASEENGINE");
const QString kDatabaseSection = QStringLiteral("DATABASE");

void postStatus(const QString &text)
{
    SendCommand(QStringLiteral("STARTUP"), QStringLiteral("STATUS"), text);
}

// Only two names are told apart: every engine other than Postgres is reported as SQLite.
QString engineName(DbEngine engine)
{
    return engine == DbEngine::Postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

// "SQLite 3.40.1" -> ("SQLite", "3.40.1"); the number is the first word that
// starts with a digit.
QStringList versionWords(const QString &versionText)
{
    static const QRegularExpression separators(QStringLiteral("[=, /|]+"));
    return versionText.split(separators, Qt::SkipEmptyParts);
}

// Major and minor of the first word that starts with a digit: "SQLite 3.40.1" -> 3.4 and
// "PostgreSQL 15" -> 15.0, since a missing minor counts as "0". No such word gives 0.
double versionNumber(const QString &versionText)
{
    for (const QString &word : versionWords(versionText)) {
        if (word.isEmpty() || !word.at(0).isDigit())
            continue;
        const QStringList parts = word.split(QLatin1Char('.'));
        return (parts.value(0) + QLatin1Char('.') + parts.value(1, QStringLiteral("0"))).toDouble();
    }
    return 0;
}

void logStart(const QString &text)
{
    Log(0, QStringLiteral("TDBM::") + text, LOG_START);
}

} // namespace

TDBM *DBM()
{
    return globalModule;
}

// The SQLRestruct folder is created relative to the working directory before the constructor opens
// its restructure settings file inside it.
void InitDataModulUnit()
{
    Log(0, QStringLiteral("--> init Zeb_DB_DataModul()"), LOG_CREATE);
    CreateDBMIniVars();
    QDir().mkpath(QStringLiteral("SQLRestruct"));
    Log(0, QStringLiteral("<-- Zeb_DB_DataModul()"), LOG_CREATE);
}

// All three databases start as SQLite sessions; Connect later replaces their sessions. The global
// pointer is set first, so DBM() answers this module during the remaining steps.
TDBM::TDBM(QObject *parent) : TZeb_BaseDatamodul(parent)
{
    globalModule = this;
    DataBase = std::make_unique<DbDatabase>(DbSession(DbEngine::Sqlite));
    DatabaseBK = std::make_unique<DbDatabase>(DbSession(DbEngine::Sqlite));
    CachedDatabase = std::make_unique<DbDatabase>(DbSession(DbEngine::Sqlite));
    RegisterHandler(QStringLiteral("DBDATAMODUL"));
    InitDataModulUnit();
    RestructIni = std::make_unique<tZeb_IniFile>(QStringLiteral("SQLRestruct/Restruct_Tables.ini"), true, true, false);
    postStatus(QStringLiteral("Database ..."));
    readSettings();
}

TDBM::~TDBM()
{
    // The table components close on their databases: they go before them.
    qDeleteAll(findChildren<DbDataSet *>(QString(), Qt::FindDirectChildrenOnly));
    CloseUserSqlDatabase();
    // Both transaction files are removed, the temp one and the local one formed in afterConnect;
    // an unset name is skipped.
    for (const QString &file : {TransactionFile, TransactionFileLocal})
        if (!file.isEmpty())
            QFile::remove(file);
    if (globalModule == this)
        globalModule = nullptr;
}

void TDBM::readSettings()
{
    settings_ = ReadDBMSettings(MainIniFile());
    AliasName = settings_.AliasName;
    AliasBackupName = settings_.AliasBackupName;
    DataPath = settings_.DataPath;
    BackupPath = settings_.BackupPath;
    ServerName = settings_.ServerName;
    UseRemoteServer = settings_.UseRemoteServer;
    Port = settings_.Port;
    TempSize = settings_.TempSize;
    ShowTraceImport = settings_.ShowTraceImport;
    EMailHistoryFile = settings_.EMailHistoryFile;

    const ProcessIdentity &identity = Identity();
    // The temp path depends on the station. The transaction file name combines program, station,
    // user and developer mode.
    TempPath = PrepareTempPath(ComputeTempPath(settings_.TempPath, settings_.TempFolder, identity.stationNumber));
    TransactionFile = TempPath + TransactionFileName(identity.programName, identity.stationNumber, identity.userName,
                                                     identity.developerMode);
    logStart(QStringLiteral("Transaction file: ") + TransactionFile);
    // Local mode holds unless remote use is switched on and a server name is set.
    LocalMode = !(UseRemoteServer && !ServerName.isEmpty());
}

bool TDBM::StartUp()
{
    if (!Connect())
        return false;
    // afterConnect runs only after a successful Connect.
    afterConnect();
    return true;
}

int TDBM::SessionTimeout() const
{
    return DBMVars().SessionTimeout->Value();
}

void TDBM::SetTimeouts(int seconds)
{
    // All three databases get the same timeout, in milliseconds: 30 seconds -> 30000.
    for (DbDatabase *database : {DataBase.get(), DatabaseBK.get(), CachedDatabase.get()})
        database->session().setTimeoutMs(seconds * 1000);
}

bool TDBM::Connect()
{
    try {
        // The scratch database is reopened in the temp path first; if it fails to open, this is
        // only logged and the connection goes on.
        CachedDatabase->close();
        CachedDatabase->session() = DbSession(DbEngine::Sqlite);
        CachedDatabase->session().setStation(Identity().stationNumber);
        CachedDatabase->setPath(TempPath);
        SetTimeouts(SessionTimeout());
        if (!CachedDatabase->open())
            Log(0, QStringLiteral("TDBM::Connect(): scratch database: ") + CachedDatabase->lastError().text(),
                LOG_WARNING);
        DataBase->close();
        DatabaseBK->close();

        // Finding no server switches this run to local mode without changing UseRemoteServer.
        FoundServerName = FindServer(ServerList, ServerName, !LocalMode);
        if (FoundServerName.isEmpty())
            LocalMode = true;
        // A failed remote connection falls back to the local folders; the result is false only
        // when the local open fails as well.
        const bool connected = (!LocalMode && ConnectRemote()) || OpenLocal();
        if (!connected)
            return false;
        // Tables are opened before the alias check. A missing alias shows error 2002, but Connect
        // still answers true.
        TablesOpened = OpenAllTables(false);
        if (!DataBase->session().hasAlias(AliasName))
            ShowError(2002, AliasName);
        return true;
    } catch (const std::exception &error) {
        ShowError(2009, QString::fromLocal8Bit(error.what()) + QLatin1Char(';') + AliasName + QLatin1Char(';') +
                            AliasBackupName);
        LocalMode = true;
        return OpenLocal();
    }
}

// A name containing '@' is used as it is. Otherwise the servers of the comma-separated host list
// are searched only when asked to, list receives what was found, and ChooseServer picks from it by
// name.
QString TDBM::FindServer(QStringList &list, const QString &name, bool search)
{
    if (name.contains(QLatin1Char('@')))
        return name;
    if (!search)
        return QString();
    postStatus(QStringLiteral("Search for PostgreSQL Server..."));
    list = SearchServers(settings_.ServerHosts.split(QLatin1Char(','), Qt::SkipEmptyParts), Port,
                         DBMVars().ServerSeekTimeout->Value());
    return ChooseServer(list, name);
}

bool TDBM::ConnectRemote()
{
    postStatus(QStringLiteral("Try to connect PostgreSQL Server..."));
    QString host;
    int port = Port;
    // Port is the default when the name carries none; a name that cannot be parsed shows error
    // 2007 and no connection is tried.
    if (!ParseServerName(FoundServerName, Port, &host, &port)) {
        ShowError(2007, QStringLiteral("no server address;Servername:") + ServerName);
        return false;
    }
    DbSession session(DbEngine::Postgres);
    session.setHostName(host);
    session.setPort(port);
    // User and password come from ReadSecret under the engine section, not from the settings read
    // by readSettings.
    session.setUserName(ReadSecret(kEngineSection, QStringLiteral("SessionUser")));
    session.setPassword(ReadSecret(kEngineSection, QStringLiteral("SessionPassword")));
    session.setSslMode(settings_.SslMode);
    // Development runs (COMPILER=ON) go without the connection's heartbeat,
    // its TCP keepalives.
    session.setKeepAlives(!Identity().developerMode);
    session.setTimeoutMs(SessionTimeout() * 1000);
    session.setStation(Identity().stationNumber);
    session.addAlias(AliasName, AliasName);
    if (!AliasBackupName.isEmpty())
        session.addAlias(AliasBackupName, AliasBackupName);

    // Both databases share the one session without a path and differ only in their alias; the
    // backup counts as enabled only when a backup alias name is set.
    DataBase->close();
    DataBase->session() = session;
    DataBase->setPath(QString());
    DataBase->setAliasName(AliasName);
    DatabaseBK->close();
    DatabaseBK->session() = session;
    DatabaseBK->setPath(QString());
    DatabaseBK->setAliasName(AliasBackupName);
    DatabaseBKEnabled = !AliasBackupName.isEmpty();
    if (DataBase->open()) {
        // A mode that does not authenticate the server still connects; only a warning is logged.
        if (!SslModeAuthenticatesServer(settings_.SslMode))
            Log(0,
                QStringLiteral("TDBM::ConnectRemote(): SslMode %1: the server %2 is not authenticated, only "
                               "verify-ca and verify-full check its certificate")
                    .arg(EffectiveSslMode(settings_.SslMode), FoundServerName),
                LOG_WARNING);
        return true;
    }
    ShowError(2007, DataBase->lastError().text() + QStringLiteral(";Servername:") + ServerName);
    DataBase->close();
    return false;
}

bool TDBM::OpenLocal()
{
    // Relative paths are resolved against the working directory; an empty BackupPath gives no
    // backup alias and no backup folder.
    const QString dataPath = QDir(DataPath).absolutePath();
    const QString backupPath = BackupPath.isEmpty() ? QString() : QDir(BackupPath).absolutePath();
    DbSession session(DbEngine::Sqlite);
    session.setTimeoutMs(SessionTimeout() * 1000);
    session.setStation(Identity().stationNumber);
    // Any earlier entry of the alias is dropped, so the alias points to the current data folder.
    session.deleteAlias(AliasName);
    session.addAlias(AliasName, dataPath);
    if (!backupPath.isEmpty())
        session.addAlias(AliasBackupName, backupPath);
    // The folders are created before opening, so a missing folder does not stop a fresh start.
    QDir().mkpath(dataPath);
    if (!backupPath.isEmpty())
        QDir().mkpath(backupPath);

    DataBase->close();
    DataBase->session() = session;
    DataBase->setAliasName(AliasName);
    DataBase->setPath(dataPath);
    DatabaseBK->close();
    DatabaseBK->session() = session;
    // Without a backup folder the backup database has neither alias nor path,
    // so it cannot open: the alias name alone would be taken as a folder.
    DatabaseBKEnabled = !backupPath.isEmpty();
    DatabaseBK->setAliasName(DatabaseBKEnabled ? AliasBackupName : QString());
    DatabaseBK->setPath(backupPath);
    // Local mode is also set when this runs as the fallback of a failed remote connection.
    LocalMode = true;
    if (DataBase->open())
        return true;
    ShowError(0, DataBase->lastError().text());
    return false;
}

void TDBM::afterConnect()
{
    // In local mode a second transaction file with the same name is formed in the database's
    // target folder; the destructor removes both.
    const QString fileName = QFileInfo(TransactionFile).fileName();
    if (LocalMode)
        TransactionFileLocal = QDir(DataBase->target()).filePath(fileName);
    EngineVersion = versionNumber(DataBase->serverVersion());
    if (EMailHistoryFile.compare(QStringLiteral("<none>"), Qt::CaseInsensitive) != 0) {
        EMailHistoryTable = FindTableByNames(EMailHistoryFile, true, true, false);
        EMailHistoryEnabled = EMailHistoryTable && EMailHistoryTable->property("Tag").toInt() >= 0;
    }
    Log(0, QStringLiteral("TDBM::create() complete"), LOG_CREATE);
    const QString server =
        LocalMode ? QStringLiteral("0<none>") : QString::number(DataBase->session().port()) + FoundServerName;
    Log(0,
        QStringLiteral("***** <%1> found: ").arg(engineName(DataBase->engine())) + server +
            QStringLiteral("  ServerVersion: ") + ServerVersion() + QStringLiteral(",   <ConfigFile>: ") +
            TransactionFile,
        LOG_START);
    // The status shows the version words after the first: "PostgreSQL 15.2, compiled" -> "15.2
    // compiled".
    postStatus(engineName(DataBase->engine()) + QStringLiteral(" Database V") +
               versionWords(DataBase->serverVersion()).mid(1).join(QLatin1Char(' ')) + QStringLiteral("  found"));
    CompleteBackupSettings(MainIniFile(), TableSettingsDir());
}

QString TDBM::ServerVersion()
{
    // Empty while the main database is not open.
    return DataBase->isOpen() ? DataBase->serverVersion() : QString();
}

void TDBM::SetUseRemoteServer(bool value)
{
    UseRemoteServer = value;
    // Same rule as readSettings. Nothing is reconnected; the new mode counts at the next Connect.
    LocalMode = !(UseRemoteServer && !ServerName.isEmpty());
    if (tZeb_IniFile *ini = MainIniFile())
        ini->WriteBool(kEngineSection, QStringLiteral("UseRemoteServer"), value);
}

// Like the other setters, this changes only the field and the settings file; without a main
// settings file only the field changes.
void TDBM::SetAliasName(const QString &value)
{
    AliasName = value;
    if (tZeb_IniFile *ini = MainIniFile())
        ini->WriteString(kDatabaseSection, QStringLiteral("AliasName"), value);
}

void TDBM::SetAliasBackupName(const QString &value)
{
    AliasBackupName = value;
    if (tZeb_IniFile *ini = MainIniFile())
        ini->WriteString(kDatabaseSection, QStringLiteral("AliasBackupName"), value);
}

void TDBM::SetDataPath(const QString &value)
{
    DataPath = value;
    if (tZeb_IniFile *ini = MainIniFile())
        ini->WriteString(kDatabaseSection, QStringLiteral("DATAPATH"), value);
}

void TDBM::SetBackupPath(const QString &value)
{
    BackupPath = value;
    if (tZeb_IniFile *ini = MainIniFile())
        ini->WriteString(kDatabaseSection, QStringLiteral("BackupPath"), value);
}

// Unlike SetUseRemoteServer, local mode is not worked out again here.
void TDBM::SetServerName(const QString &value)
{
    ServerName = value;
    if (tZeb_IniFile *ini = MainIniFile())
        ini->WriteString(kEngineSection, QStringLiteral("ServerName"), value);
}
