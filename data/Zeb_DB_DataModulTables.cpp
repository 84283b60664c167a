/*
 * Opens and maintains the data module's own tables. OpenAllTables opens the database, runs the
 * open hook and sets the table password. It then passes each of the module's tables to OpenTable.
 * OpenTable installs the delete handlers, opens the table and, on failure, creates, packs or
 * reports it. When the table is open, it checks through NeedsRestructure whether the restructure
 * ini asks for changes, and RestructureTable then runs the table's SQL script. Whether a table is
 * opened at all depends on the Enabled flag of its data source.
 */
#include "data/Zeb_DB_DataModul.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsTables.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DBSQLRun.h"
#include "data/Zeb_DataSource.h"
#include "data/Zeb_TableSettings.h"
#include "data/Zeb_UserSql.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"

#include <QFile>
#include <QThread>

namespace {

// Owner key of the delete handlers, so that opening a table again (or a new
// module opening it) replaces them instead of adding a second pair.
const char deleteHooksOwner = 0;

QStringList restructNames(tZeb_IniFile *ini, const QString &section, const QString &key)
{
    const QString value = ini ? ini->ReadString(section, key, QStringLiteral("<none>")).trimmed() : QString();
    if (value.isEmpty() || value.compare(QStringLiteral("<none>"), Qt::CaseInsensitive) == 0)
        return {};
    QStringList names;
    for (const QString &name : value.split(QLatin1Char(',')))
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    return names;
}

// Relative to the working folder, e.g. table Orders gives "SQLRestruct/Restruct_Orders.sql".
QString restructScriptPath(const QString &tableName)
{
    return QStringLiteral("SQLRestruct/Restruct_") + tableName + QStringLiteral(".sql");
}

// The characters a component name cannot hold.
QString componentNameOf(const QString &name)
{
    return RemoveChars(name, QStringLiteral(" /\\:$*,.;\"§%()=?î[]@"));
}

// Only for tables with a DatasetID field: the FIND key of SQLUPDATE is written once, and an
// existing key is never overwritten; UpdateFile then saves it.
void ensureFindKey(DbTable *table)
{
    if (!table->findField(QStringLiteral("DatasetID")))
        return;
    tIniVarFile *settings = GetTableSettings(table);
    if (!settings)
        return;
    tZeb_IniFile *file = settings->MainFile();
    if (!file->ValueExists(QStringLiteral("SQLUPDATE"), QStringLiteral("FIND"))) {
        file->WriteString(QStringLiteral("SQLUPDATE"), QStringLiteral("FIND"),
                          QStringLiteral("\"DatasetID\"=:old$DatasetID"));
        file->UpdateFile();
    }
}

} // namespace

// Only the database's data sets that are DbTable objects; other data sets are left out.
QList<DbTable *> TDBM::tableComponents() const
{
    QList<DbTable *> tables;
    for (DbDataSet *dataSet : DataBase->dataSets())
        if (auto *table = qobject_cast<DbTable *>(dataSet))
            tables << table;
    return tables;
}

bool TDBM::CreateTable(DbTable *table)
{
    ShowError(11014, QStringLiteral("Create_Table;") + (table ? table->tableName() : QString()));
    return false;
}

bool TDBM::CreateAndOpenTable(DbTable *table)
{
    if (!table || !CreateTable(table))
        return false;
    if (table->open())
        return true;
    ShowError(0, table->tableName() + QLatin1Char(';') + table->lastError().message());
    return false;
}

// A table without a data source counts as disabled, so OpenTable leaves it closed.
bool TDBM::IsTableEnabled(const DbDataSet *table) const
{
    const TZebDataSource *source = FindDataSourceOf(table);
    return source && source->Enabled();
}

// The Tag property holds `tag` while enabled and -1 while disabled.
void TDBM::EnableTable(TZebDataSource *dataSource, bool enabled, int tag)
{
    if (!dataSource)
        return;
    dataSource->SetEnabled(enabled);
    if (DbDataSet *dataSet = dataSource->DataSet())
        dataSet->setProperty("Tag", enabled ? tag : -1);
}

bool TDBM::CleanupBeforeDelete(DbDataSet &table)
{
    const QString tableName = GetTableName(&table, 0);
    // The key values are read only when delete logging is on.
    if (IsLevelOn(LOG_DELETE))
        Log(0,
            QStringLiteral("Delete Dataset, Table:<") + tableName + QStringLiteral(">  Key:<") +
                GetKeyValue(&table, 1) + QStringLiteral(">,<") + GetKeyValue(&table, 2) + QLatin1Char('>'),
            LOG_DELETE);
    // The receiver is the table name without spaces. Returning true lets the deletion go on.
    SendCommand(QString(tableName).remove(QLatin1Char(' ')), QStringLiteral("DELETECLEANUP"), QString());
    return true;
}

void TDBM::AfterDeleteHandler(DbDataSet &table)
{
    SendCommand(GetTableName(&table, 0).remove(QLatin1Char(' ')), QStringLiteral("AFTERDELETE"), QString());
}

bool TDBM::OpenTable(DbTable *table, const QString &name, bool gotoLast)
{
    // Nothing to open counts as success, also for a disabled table.
    if (!table || name.isEmpty() || !IsTableEnabled(table))
        return true;
    bool result = true;
    // Closed first, so the handlers and the name apply to a fresh open. Setting under
    // deleteHooksOwner replaces any earlier pair.
    table->close();
    table->events.beforeDelete.set(&deleteHooksOwner,
                                   [this](DbDataSet &dataSet) { return CleanupBeforeDelete(dataSet); });
    table->events.afterDelete.set(&deleteHooksOwner, [this](DbDataSet &dataSet) { AfterDeleteHandler(dataSet); });
    table->setFilterCaseInsensitive(true);
    table->setObjectName(componentNameOf(name));
    if (table->open()) {
        // A detail table (one with a master source) keeps the position its master gives it.
        if (gotoLast && !table->masterSource())
            table->last();
        ensureFindKey(table);
    } else {
        const EDatabaseError error = table->lastError();
        if (error.code() == DBERR_TABLE_NOT_FOUND)
            result = CreateTable(table);
        else if (error.code() == DBERR_TABLE_DAMAGED || error.code() == DBERR_DAMAGED_OTHER)
            result = PackDataTable(table, true);
        else {
            ShowError(0, table->tableName() + QLatin1Char(';') + error.message());
            result = false;
        }
    }
    // Checked after every outcome, also after a create or pack, but it does not change the result.
    if (table->isOpen() && NeedsRestructure(table))
        RestructureTable(table);
    return result;
}

// Answers whether at least one table ended up open; false at once when the database cannot be
// opened.
bool TDBM::OpenAllTables(bool)
{
    if (!DataBase->isOpen() && !DataBase->open())
        return false;
    const QString password = ReadSecret(QStringLiteral("DATABASEENGINE"), QStringLiteral("TablePassword"));
    if (openHook_)
        openHook_(*DataBase, password);
    // SET PASSWORDS is sent only for a non-empty password that QuoteSqlString can quote.
    if (const std::optional<QString> quoted = QuoteSqlString(password); quoted && !password.isEmpty()) {
        DbQuery passwords(DataBase.get());
        passwords.setSql(QStringLiteral("SET PASSWORDS ") + *quoted + QLatin1Char(';'));
        passwords.execSql();
    }
    bool any = false;
    for (DbTable *table : tableComponents()) {
        // Skips tables owned by another object, clones and tables without a table name.
        if (table->parent() != this || IsCloneName(table->objectName()) || table->tableName().isEmpty())
            continue;
        if (OpenTable(table, table->tableName(), true) && table->isOpen())
            any = true;
    }
    GrantUserSqlReading(*DataBase, ReadUserSqlSettings());
    return any;
}

// True when a NewFields name is missing from the table or a DeleteFields name is still present.
// Otherwise the restructure hook, if set, decides. The ini section is GetTableName(table, 0).
bool TDBM::NeedsRestructure(DbTable *table)
{
    if (!table || !table->isOpen())
        return false;
    const QString section = GetTableName(table, 0);
    for (const QString &name : restructNames(RestructIni.get(), section, QStringLiteral("NewFields")))
        if (!table->findField(name))
            return true;
    for (const QString &name : restructNames(RestructIni.get(), section, QStringLiteral("DeleteFields")))
        if (table->findField(name))
            return true;
    return restructureHook_ && restructureHook_(*table);
}

void TDBM::SetOpenHook(OpenHook hook)
{
    openHook_ = std::move(hook);
}

void TDBM::SetRestructureHook(RestructureHook hook)
{
    restructureHook_ = std::move(hook);
}

bool TDBM::RestructureTable(DbTable *table)
{
    if (!table)
        return false;
    const QString tableName = GetTableName(table, 0);
    const QString script = restructScriptPath(tableName);
    bool result = true;
    if (!QFile::exists(script)) {
        ShowError(1000, script);
        return true;
    }
    SendCommand(QStringLiteral("STARTUP"), QStringLiteral("STATUS"),
                QStringLiteral("Restruct Datatable: ") + tableName + QStringLiteral("..."));
    Log(0, QStringLiteral("Restruct Datatable: ") + tableName, LOG_START);
    QThread::msleep(1000);
    table->close();
    // The script runs with a time-out of at least 300; the session time-out is restored
    // afterwards. The table is opened again even when the script failed.
    SetTimeouts(std::max(SessionTimeout(), 300));
    DbQuery query(table->database());
    // A failing script is shown and left in the failure file by RunQuery.
    if (RunQuery(&query, QString(), script, QString(), true, QStringLiteral("Restruct_") + tableName) < 0)
        result = false;
    SetTimeouts(SessionTimeout());
    table->open();
    return result;
}

void TDBM::PostMarked(DbTable *table)
{
    // Posts only when PostingMarked is set and the table is being edited.
    if (table && PostingMarked && table->isEditing())
        table->post();
}
