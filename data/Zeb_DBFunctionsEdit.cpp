/*
 * Guards record editing and record rights: DatasetEdit, DatasetPost and DatasetDelete wrap the
 * engine's state changes and show its errors, and BeginEdit and EndEdit bracket a change so that
 * only a record put into editing there is posted. The lock checks refuse records held by another
 * user. CheckAccess combines the lock check, the bus answer to CHECKACCESS, station lists and an
 * enciphered action password.
 */
#include "data/Zeb_DBFunctionsEdit.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsError.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"

namespace {

const QString kSecurity = QStringLiteral("SECURITY");

// The key field of a table's query rows: [SQLUPDATE] DATASETID of its settings.
QString QueryKeyField(const DbTable *table)
{
    tIniVarFile *settings = GetTableSettingsByFileName(GetDataTableName(table));
    tZeb_IniFile *file = settings ? settings->MainFile() : nullptr;
    if (!file || !file->ValueExists(QStringLiteral("SQLUPDATE"), QStringLiteral("DATASETID")))
        return QString();
    return file->ReadString(QStringLiteral("SQLUPDATE"), QStringLiteral("DATASETID"), QString()).trimmed();
}

// The registered table that holds the record a data set shows: the table
// itself, or for a query the table of its FROM clause, positioned on the
// query's key when its settings name the key field and an index of that name.
DbTable *TableHoldingRecord(DbDataSet *dataSet)
{
    if (auto *table = qobject_cast<DbTable *>(dataSet))
        return table;
    auto *query = qobject_cast<DbQuery *>(dataSet);
    if (!query || !query->isOpen() || query->isEmpty())
        return nullptr;
    DbTable *table = nullptr;
    // The table is looked up by the FROM clause of the query's statement; without a match there is
    // no table to probe for a lock.
    if (!FindDataSet(query->database(), TableOfSql(query->sql(), false), &table, false, true, false))
        return nullptr;
    const QString keyField = QueryKeyField(table);
    const DbField *queryKey = keyField.isEmpty() ? nullptr : query->findField(keyField);
    const DbField *tableKey = keyField.isEmpty() ? nullptr : table->findField(keyField);
    // Positioning needs the key field in both data sets and an index named like it; otherwise the
    // table is returned where it stands.
    if (!queryKey || !tableKey || !table->indexNames().contains(keyField, Qt::CaseInsensitive))
        return table;
    // Only a browsing table is moved, so locate never runs on a table with a pending edit.
    if (tableKey->value() != queryKey->value() && table->state() == DbDataSetState::Browse)
        table->locate({keyField}, {queryKey->value()});
    return table;
}

QString ReadEnciphered(tZeb_MemIniFile *iniFile, const QString &key)
{
    if (!iniFile)
        return QString();
    return Unscramble(iniFile->ReadString(kSecurity, key, QString()), SecretKeyFor(key));
}

QString StationListKey(int action)
{
    switch (action) {
    case ACCESS_ADD:
        return QStringLiteral("AddStations");
    case ACCESS_EDIT:
        return QStringLiteral("EditStations");
    case ACCESS_DELETE:
        return QStringLiteral("DeleteStations");
    default:
        return QString();
    }
}

int FlagWordOf(int action)
{
    switch (action) {
    case ACCESS_ADD:
        return 1;
    case ACCESS_EDIT:
        return 2;
    case ACCESS_DELETE:
        return 3;
    default:
        return 0;
    }
}

bool AskActionPassword(DbDataSet *dataSet, const QString &password, const QString &actionName)
{
    // Message 10013 carries the title and the prompt separated by "|", with the action name filled
    // into both.
    const QString texts = MessageText(10013, actionName + QLatin1Char(';') + actionName);
    const QString title = texts.section(QLatin1Char('|'), 0, 0);
    const QString prompt = texts.section(QLatin1Char('|'), 1);
    // A wrong or cancelled password refuses the action; only an accepted one is logged, at
    // LOG_EDIT.
    if (!AskPassword(nullptr, password, 0, prompt, title))
        return false;
    if (IsLevelOn(LOG_EDIT))
        Log(0,
            QStringLiteral("Edit blocked Table:<") + GetTableName(dataSet, 0) + QStringLiteral("> Key:<") +
                GetKeyValue(dataSet, 1) + QLatin1Char('>'),
            LOG_EDIT);
    return true;
}

} // namespace

bool DatasetEdit(DbDataSet *dataSet, DbDataSetState *previousState)
{
    if (!dataSet)
        return false;
    if (previousState)
        *previousState = dataSet->state();
    // A data set that is already editing is left alone and counts as success; previousState then
    // shows the caller that it was editing.
    if (dataSet->isEditing())
        return true;
    if (RecordLocked(dataSet, true))
        return false;
    if (!dataSet->edit()) {
        ShowDbError(QStringLiteral("DatasetEdit;"), dataSet, dataSet->lastError());
        return false;
    }
    return true;
}

bool DatasetPost(DbDataSet *dataSet)
{
    if (!dataSet || !dataSet->isEditing())
        return true;
    if (!dataSet->post()) {
        ShowDbError(QStringLiteral("DatasetPost;"), dataSet, dataSet->lastError());
        return false;
    }
    return true;
}

bool DatasetDelete(DbDataSet *dataSet)
{
    // Pending edits are posted first, and a failed post stops the delete.
    if (!dataSet || !DatasetPost(dataSet))
        return false;
    if (!dataSet->isOpen() || dataSet->isEmpty() || RecordLocked(dataSet, true))
        return false;
    if (!dataSet->remove()) {
        ShowDbError(QStringLiteral("DatasetDelete;"), dataSet, dataSet->lastError());
        return false;
    }
    return true;
}

DbDataSetState BeginEdit(DbDataSet *dataSet)
{
    if (!dataSet)
        return DbDataSetState::Inactive;
    const DbDataSetState previous = dataSet->state();
    // BeginEdit reports no failure itself: after a lock or a failed edit the data set stays as it
    // was, and a later EndEdit finds nothing to post.
    if (dataSet->isEditing() || RecordIsLocked(dataSet, true))
        return previous;
    if (!dataSet->edit())
        ShowDbError(QStringLiteral("DatasetEdit;"), dataSet, dataSet->lastError());
    return previous;
}

bool EndEdit(DbDataSet *dataSet, DbDataSetState previousState)
{
    // E.g. a previous Browse posts here, while a previous Edit or Insert leaves the record editing
    // for whoever started that edit.
    if (previousState == DbDataSetState::Edit || previousState == DbDataSetState::Insert)
        return true;
    return DatasetPost(dataSet);
}

bool RecordLocked(DbDataSet *dataSet, bool showErrors)
{
    auto *table = qobject_cast<DbTable *>(dataSet);
    // Only an open, non-empty table can report a lock here; queries answer false.
    if (!table || !table->isOpen() || table->isEmpty())
        return false;
    static_cast<void>(showErrors); // the lock probe of this layer reports no errors of its own
    return table->recordLockState() == DbLockState::LockedByOther;
}

bool RecordIsLocked(DbDataSet *dataSet, bool showMessage)
{
    DbTable *table = TableHoldingRecord(dataSet);
    // Only a table in browse state is probed, so a record that is being edited is not reported as
    // locked.
    if (!table || table->state() != DbDataSetState::Browse || !RecordLocked(table, false))
        return false;
    const QString text = GetTableName(table, 0) + QLatin1Char(';') + GetKeyValue(table, 1);
    if (showMessage)
        ShowError(2000, text);
    else
        LogObject(2000, QStringLiteral("RecordIsLocked"), MessageText(2000, text),
                  LogOptions{LOG_ERROR, true, false, {}});
    return true;
}

bool CheckAccess(DbDataSet *dataSet, tZeb_MemIniFile *iniFile, int action)
{
    // Adding needs no lock check; edit and delete are refused at once on a record that another
    // user holds.
    if ((action == ACCESS_EDIT || action == ACCESS_DELETE) && RecordIsLocked(dataSet, true))
        return false;
    QString flags;
    SendCommandFull(GetDataTableName(dataSet), QStringLiteral("CHECKACCESS"), QString(), flags);
    const int flagWord = FlagWordOf(action);
    // The first, second and third comma words of the answer are the add, edit and delete flags;
    // other actions get an empty flag.
    const QString flag = flagWord > 0 ? ExtractWord(flagWord, flags, QStringLiteral(",")).trimmed() : QString();
    const QString stations = ReadEnciphered(iniFile, StationListKey(action));
    // Unless the flag is "0", a station for which StationListed is false passes without a
    // password; e.g. flag "1" on such a station answers true.
    if (flag != QLatin1String("0") && !StationListed(stations))
        return true;
    // The names keep their places, empty ones included: in "Datensatzrechte,Neuer Datensatz,Datensatz
    // bearbeiten,,Datensatz löschen" deleting (4) is named by the fifth word. Skipping the empty word left
    // deleting without a name, and a refused delete right then let the delete pass.
    const QString actionName = MessageText(10012, QString()).split(QLatin1Char(',')).value(action).trimmed();
    const QString password = ReadEnciphered(iniFile, QStringLiteral("ActionPW"));
    // Without an action password, the action passes only when the flag is "0" and the action has
    // no name; otherwise message 10011 warns and the action is refused.
    if (password.isEmpty()) {
        if (flag == QLatin1String("0") && actionName.isEmpty())
            return true;
        ShowWarning(10011, actionName);
        return false;
    }
    return AskActionPassword(dataSet, password, actionName);
}
