#pragma once

#include "data/Zeb_BaseDatamodul.h"
#include "data/Zeb_DB_DataModulSettings.h"
#include "data/engine/Zeb_DbDatabase.h"

#include <QPointer>
#include <QRecursiveMutex>
#include <QStringList>
#include <functional>
#include <memory>

class DbDataSet;
class DbQuery;
class DbTable;
class TZebDataSource;
class tZeb_IniFile;

// The one object through which the program reaches its database: reads the
// database settings, finds the server or falls back to the data folder,
// opens (creates, repairs, restructures) every registered table, hands out
// clones and queries and keeps detail tables in step with their masters.
// Handler DBDATAMODUL on the command bus.
//
// The registry of tables is the list of table components of DataBase: every
// DbTable created on DataBase with this module as parent, together with a
// TZebDataSource child of the module that points at it. A derived module
// creates its tables after this constructor and then calls StartUp().
class TDBM : public TZeb_BaseDatamodul {
    Q_OBJECT
public:
    explicit TDBM(QObject *parent = nullptr);
    ~TDBM() override;

    // Connects (server search, remote, then local) and opens all tables.
    // False when no database could be opened: the program cannot go on.
    bool StartUp();

    // Overridable operations.
    virtual bool CreateTable(DbTable *table);
    virtual bool CreateAndOpenTable(DbTable *table);
    virtual bool NeedsRestructure(DbTable *table);
    virtual bool RestructureTable(DbTable *table);
    virtual bool OpenAllTables(bool flag);
    // 0 cancelled, 1 keep the rows, 2 table emptied.
    virtual int ConfirmImport(DbTable *table, const QString &text, bool emptyTable, bool ask);
    virtual void PostMarked(DbTable *table);
    virtual bool OpenTable(DbTable *table, const QString &name, bool gotoLast);
    virtual void DeleteSlaveRecords(DbDataSet *master, DbTable *detail, const QString &handler = QString());
    virtual void DeleteDetailData(DbDataSet *master, DbTable *detail);
    virtual bool UpdateSlaveDataSet(DbDataSet *master, DbTable *detail, const QString &oldKey);
    virtual void AssignUpdateMasterHandlers(DbTable *table);
    virtual DbTable *GetEMailHistoryTable();
    virtual int Reserved();
    virtual DbTable *FindTable(const QString &names);

    bool ExecCommand(const QString &command, const QString &parameters, QString &result) override;

    void UpdateMasterTable(DbDataSet &table);
    DbTable *FindTableByNames(const QString &names, bool logMissing, bool mustBeActive, bool showMissing);
    TZebDataSource *FindDataSource(const QString &name) const;
    TZebDataSource *FindDataSourceOf(const DbDataSet *table) const;
    bool IsTableEnabled(const DbDataSet *table) const;
    void EnableTable(TZebDataSource *dataSource, bool enabled, int tag);

    // Clones belong to the caller; free them with FreeClone /
    // FreeCloneDataSource.
    DbTable *CloneTable(const QString &name, bool open, const DbDataSet *eventsFrom, bool withMaster);
    TZebDataSource *CloneDataSource(const QString &name, bool open, const DbDataSet *eventsFrom,
                                    const TZebDataSource *dataSourceEventsFrom, bool withMaster);
    // Only components whose name begins with the word CLONE are freed.
    void FreeClone(DbTable *&table);
    void FreeCloneDataSource(TZebDataSource *&dataSource);
    // "SQLTable<n>" on the database (default DataBase); the caller owns it.
    DbQuery *NewQuery(DbDatabase *database = nullptr);
    void FreeQuery(DbQuery *&query);

    // Without `all` the engine's list of table names; with it the table names
    // of the registered tables (ListDataTables).
    QStringList ListTables(bool all, int mode, bool activeOnly);
    QStringList ListTableComponents() const;
    QString ServerVersion();
    void ShowInfo();

    void SetUseRemoteServer(bool value);
    void SetAliasName(const QString &value);
    void SetAliasBackupName(const QString &value);
    void SetDataPath(const QString &value);
    void SetBackupPath(const QString &value);
    void SetServerName(const QString &value);

    // Hooks of the application. The open hook runs in OpenAllTables once
    // DataBase is active, before the table password is set and any table
    // opens; it gets the deciphered table password (never log it). The
    // restructure hook decides for an open table that the restructuring file
    // finds up to date.
    using OpenHook = std::function<void(DbDatabase &database, const QString &tablePassword)>;
    using RestructureHook = std::function<bool(DbTable &table)>;
    void SetOpenHook(OpenHook hook);
    void SetRestructureHook(RestructureHook hook);

    // Server search: the chosen server name, or empty. With `search` the
    // reachable servers are listed into `list` first.
    QString FindServer(QStringList &list, const QString &name, bool search);

    // Settings and state.
    QString AliasName, AliasBackupName, DataPath, BackupPath, ServerName;
    bool UseRemoteServer = true;
    int Port = 5432;
    QString TempPath;
    int TempSize = -1;
    bool ShowTraceImport = false;
    bool LocalMode = false;
    QString FoundServerName;
    QStringList ServerList;
    bool TablesOpened = false;
    std::unique_ptr<tZeb_IniFile> RestructIni;
    double EngineVersion = 0;
    QString EMailHistoryFile;
    bool EMailHistoryEnabled = false;
    QPointer<DbTable> EMailHistoryTable;
    bool BulkUpdate = false;
    bool PostingMarked = false;
    int QueryCounter = 0;
    QRecursiveMutex CriticalSection;
    // Transaction files: in the temporary folder, and in local mode beside the
    // data.
    QString TransactionFile, TransactionFileLocal;

    // Components. Session settings live in DataBase->session().
    std::unique_ptr<DbDatabase> DataBase;
    // The backup database: alias AliasBackupName on the server, the folder
    // BackupPath locally; opened on demand by the backup. Enabled only when
    // that alias (remote) or folder (local) is not empty.
    std::unique_ptr<DbDatabase> DatabaseBK;
    bool DatabaseBKEnabled = false;
    std::unique_ptr<DbDatabase> CachedDatabase;
    const TDBMSettings &SettingsRead() const { return settings_; }

protected:
    bool Connect();
    bool ConnectRemote();
    bool OpenLocal();
    void SetTimeouts(int seconds);
    // [DATABASEENGINE] SessionTimeout, in seconds.
    int SessionTimeout() const;
    // BeforeDelete / AfterDelete handlers given to tables by OpenTable.
    bool CleanupBeforeDelete(DbDataSet &table);
    void AfterDeleteHandler(DbDataSet &table);

private:
    void readSettings();
    void afterConnect();
    QString stripComponentName(const QString &name) const;
    QList<DbTable *> tableComponents() const;

    TDBMSettings settings_;
    OpenHook openHook_;
    RestructureHook restructureHook_;
    int cloneCounter_ = 0;
    int cloneDataSourceCounter_ = 0;
};

// The database module while it lives; null before and after.
TDBM *DBM();

// Creates the folder "SQLRestruct" when missing (the module's unit start).
void InitDataModulUnit();
