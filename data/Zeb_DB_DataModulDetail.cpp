/*
 * Keeps detail tables in step with their master. After a master posts or deletes, it notifies the
 * handler named after the table; it also deletes or re-keys detail rows when a master row goes or
 * its key changes. Only the first of a detail's master fields is used. Both SQL paths quote table
 * and column through the quoting helpers and stop with an error when these refuse.
 * DeleteSlaveRecords works through the table's handler record by record, while DeleteDetailData
 * runs one DELETE statement.
 */
#include "data/Zeb_DB_DataModul.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "data/Zeb_DBFunctionsTables.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DBSQL.h"
#include "data/Zeb_DBSQLRun.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"

#include <optional>

namespace {

// Owner key of the master-update handlers; they sit beside the delete
// handlers of OpenTable.
const char updateMasterHooksOwner = 0;

QString firstMasterField(const DbTable *detail)
{
    // For master fields "NR;POS" this gives "NR"; an empty list gives an empty name.
    return detail->masterFields().split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0).trimmed();
}

// An open table applies a new master only when it is opened again.
void followMaster(DbTable *detail, DbDataSet *master)
{
    detail->setMasterSource(master);
    if (detail->isOpen()) {
        detail->close();
        detail->open();
    }
}

} // namespace

void TDBM::UpdateMasterTable(DbDataSet &dataSet)
{
    auto *table = qobject_cast<DbTable *>(&dataSet);
    if (!table || !table->masterSource())
        return;
    // The handler is the table name without spaces; the table is passed as its address in decimal.
    const QString handler = GetTableName(table, 0).remove(QLatin1Char(' '));
    SendCommand(handler, QStringLiteral("UPDATEMASTER"), QString::number(quintptr(table)));
    Log(0, handler + QStringLiteral("::AfterPost()"), LOG_CREATE);
}

void TDBM::AssignUpdateMasterHandlers(DbTable *table)
{
    if (!table)
        return;
    table->events.afterPost.set(&updateMasterHooksOwner, [this](DbDataSet &dataSet) { UpdateMasterTable(dataSet); });
    table->events.afterDelete.set(&updateMasterHooksOwner, [this](DbDataSet &dataSet) { UpdateMasterTable(dataSet); });
}

void TDBM::DeleteSlaveRecords(DbDataSet *master, DbTable *detail, const QString &handler)
{
    if (!master || !detail || detail->masterFields().isEmpty())
        return;
    const QString target = handler.isEmpty() ? GetTableName(detail, 0).remove(QLatin1Char(' ')) : handler;
    DbField *field = master->findField(firstMasterField(detail));
    const QString value = field ? field->asString() : QString();
    // A master row with an empty key deletes nothing.
    if (value.isEmpty())
        return;
    DbDataSet *previous = detail->masterSource();
    // The detail is moved to this master for the loop and back to its previous master afterwards,
    // and is reopened each time if it is open.
    followMaster(detail, master);
    detail->first();
    // The count is taken once; the handler gets one DELETE NOCONFIRM per record counted before the
    // loop.
    const qint64 count = detail->recordCount();
    for (qint64 i = 0; i < count; ++i)
        SendCommand(target, QStringLiteral("DELETE"), QStringLiteral("NOCONFIRM"));
    followMaster(detail, previous);
    Log(0, QStringLiteral("Delete Slave Dataset <%1> from:%2").arg(value, target), LOG_WARNING);
}

void TDBM::DeleteDetailData(DbDataSet *master, DbTable *detail)
{
    if (!master || !detail || detail->masterFields().isEmpty())
        return;
    const QString fieldName = firstMasterField(detail);
    DbField *field = master->findField(fieldName);
    const QString value = field ? field->asString() : QString();
    const std::optional<QString> quoted = QuoteSqlString(value);
    const QString table = QuoteSqlIdentifier(detail->tableName());
    if (table.isEmpty())
        LogRefusedIdentifier(QStringLiteral("DeleteDetailData"), detail->tableName());
    const QString column = table.isEmpty() ? QString() : UpperIdentifier(fieldName);
    // Nothing runs when the value cannot be quoted or when the table or column name is refused.
    if (!quoted || column.isEmpty()) {
        ShowError(0, QStringLiteral("DeleteDetailData;") + detail->tableName());
        return;
    }
    const QString sql =
        QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + column + QLatin1Char('=') + *quoted;
    DbQuery query(detail->database());
    RunQuery(&query, sql, QString(), QString(), true, QStringLiteral("DELETE.SQL"));
    // The statement bypasses the detail data set, so the data set is refreshed afterwards.
    detail->refresh();
    Log(0, QStringLiteral("Delete DetailData <%1> from:%2").arg(value, detail->tableName()), LOG_WARNING);
}

bool TDBM::UpdateSlaveDataSet(DbDataSet *master, DbTable *detail, const QString &oldKey)
{
    if (!master || !detail || oldKey.isEmpty() || detail->masterFields().isEmpty())
        return false;
    const QString fieldName = firstMasterField(detail);
    DbField *masterField = master->findField(fieldName);
    const QString newKey = masterField ? masterField->asString() : QString();
    // The old key is compared upper-cased. Old "ab" and new "AB" count as unchanged and return
    // true with no update, while new "ab" differs from "AB" and runs one.
    const QString old = oldKey.toUpper();
    if (newKey.isEmpty() || newKey == old)
        return true;
    DbField *detailField = detail->findField(fieldName);
    // The detail column's type decides, with the master field as fallback when the detail lacks
    // the field.
    const bool numeric = IsNumericField(detailField ? detailField : masterField);
    QString newValue = newKey;
    QString oldValue = old;
    if (!numeric) {
        const std::optional<QString> quotedNew = QuoteSqlString(newKey);
        const std::optional<QString> quotedOld = QuoteSqlString(old);
        if (!quotedNew || !quotedOld) {
            ShowError(0, QStringLiteral("UpdateSlaveDataSet;") + detail->tableName());
            return false;
        }
        newValue = *quotedNew;
        oldValue = *quotedOld;
    } else {
        // Number keys go unquoted but must both parse as numbers, so old "12" to new "15" gives
        // SET <field>=15 WHERE <field>=12.
        bool newOk = false, oldOk = false;
        newKey.toDouble(&newOk);
        old.toDouble(&oldOk);
        if (!newOk || !oldOk) {
            ShowError(0, QStringLiteral("UpdateSlaveDataSet;") + detail->tableName());
            return false;
        }
    }
    const QString table = QuoteSqlIdentifier(detail->tableName());
    const QString target = QuoteSqlIdentifier(fieldName);
    if (table.isEmpty() || target.isEmpty())
        LogRefusedIdentifier(QStringLiteral("UpdateSlaveDataSet"), table.isEmpty() ? detail->tableName() : fieldName);
    // A number column is compared as it is: UPPER takes text only.
    QString column;
    if (!table.isEmpty() && !target.isEmpty())
        column = numeric ? target : UpperIdentifier(fieldName);
    if (column.isEmpty()) {
        ShowError(0, QStringLiteral("UpdateSlaveDataSet;") + detail->tableName());
        return false;
    }
    const QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + target + QLatin1Char('=') +
                        newValue + QStringLiteral(" WHERE ") + column + QLatin1Char('=') + oldValue;
    DbQuery query(detail->database());
    RunQuery(&query, sql, QString(), QString(), true, QStringLiteral("UPDATE.SQL"));
    if (IsLevelOn(LOG_EDIT))
        Log(0,
            QStringLiteral("UpdateSlaveDataSet  <%1> Change Masterkey :<%2> -> <%3>")
                .arg(detail->tableName(), old, newKey),
            LOG_EDIT);
    // True once the statement has been handed to RunQuery; its result is not checked here.
    RefreshTables(DataBase.get(), detail, 0);
    return true;
}
