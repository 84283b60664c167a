/*
 * Copies each named table from source to copy inside one transaction on the copy. It rebuilds the
 * definition (fields, primary key, secondary indexes when asked), streams rows through a windowed
 * DbTable reader into one prepared INSERT with values converted for the copy's engine, and
 * restores the auto-increment counter before committing. copyTables keeps going after a table
 * fails or is skipped, so its result list has one entry per requested table, in order.
 */
#include "data/engine/Zeb_DbBackupController.h"

#include "data/engine/Zeb_DbConnection.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTransaction.h"
#include "data/engine/Zeb_DbValueCodec.h"

#include <QSqlError>
#include <QSqlQuery>

QList<DbBackupTableResult> DbBackupController::copyTables(const QStringList &tables, const DbBackupOptions &options,
                                                          const DbBackupCallbacks &callbacks)
{
    QList<DbBackupTableResult> results;
    for (const QString &table : tables) {
        // Once cancelled, every remaining table gets a cancelled result without being touched, so
        // the list still has one entry per name.
        if (callbacks.cancelled && callbacks.cancelled()) {
            results << DbBackupTableResult{table, 0, true,
                                           EDatabaseError(DBERR_CANCELLED, QStringLiteral("cancelled"))};
            continue;
        }
        results << copyTable(table, options, callbacks);
    }
    return results;
}

DbBackupTableResult DbBackupController::copyTable(const QString &table, const DbBackupOptions &options,
                                                  const DbBackupCallbacks &callbacks)
{
    DbBackupTableResult result;
    result.table = table;
    // A table the include callback rejects is skipped before its definition is read or a
    // transaction is opened.
    if (callbacks.include && !callbacks.include(table)) {
        result.skipped = true;
        return result;
    }
    const std::optional<DbTableDef> def = source_.tableDef(table);
    if (!def) {
        result.error = source_.lastError();
        return result;
    }
    // Replacing the old copy and filling the new one is one transaction: a
    // failure leaves the previous copy in place.
    DbTransaction transaction(copy_);
    if (!transaction.isActive()) {
        result.error = transaction.error();
        return result;
    }
    if (copy_.tableExists(table)) {
        // An existing table is replaced only if the overwrite callback, or without one the option,
        // agrees; a refusal returns skipped with the transaction left uncommitted.
        const bool replace = callbacks.overwrite ? callbacks.overwrite(table) : options.overwrite;
        if (!replace) {
            result.skipped = true;
            return result;
        }
        if (!copy_.dropTable(table)) {
            result.error = copy_.lastError();
            return result;
        }
    }
    // The definition is rebuilt instead of reused, so the primary key is always kept while
    // secondary indexes follow keepIndexes.
    DbTableDef copyDef(def->name(), def->description());
    for (const DbFieldDef &field : def->fields())
        copyDef.addField(field);
    for (const DbIndexDef &index : def->indexes()) {
        if (index.primary)
            copyDef.setPrimaryKey(index.fields, index.name);
        else if (options.keepIndexes)
            copyDef.addIndex(index.name, index.fields, index.unique);
    }
    if (!copy_.createTable(copyDef)) {
        result.error = copy_.lastError();
        return result;
    }

    DbTable reader(&source_);
    reader.setTableName(table);
    // The window size equals batchRows, so the reader fetches rows in the same chunks that
    // progress and cancellation are checked on.
    reader.setWindowSize(options.batchRows);
    if (!reader.open()) {
        result.error = reader.lastError();
        return result;
    }
    const qint64 total = reader.recordCount();
    QStringList columns;
    QStringList marks;
    // Columns and ? marks follow the order of def->fields(), and values[i] from the reader is
    // bound at the same position, so the reader's column order must match the definition.
    for (const DbFieldDef &field : def->fields()) {
        columns << QuoteSqlIdentifier(field.name);
        marks << QStringLiteral("?");
    }
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(QuoteSqlIdentifier(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const std::shared_ptr<QSqlQuery> statement = copy_.preparedQuery(insert);
    if (!statement) {
        result.error = copy_.lastError();
        return result;
    }
    const QList<DbFieldDef> fields = def->fields();
    // The loop relies on open() leaving the reader on its first row; an empty table runs no INSERT
    // and commits an empty copy.
    for (bool more = !reader.isEmpty(); more; more = reader.next()) {
        const QVariantList &values = reader.values();
        for (int i = 0; i < fields.size(); ++i)
            statement->bindValue(i, ToStorageValue(copy_.engine(), fields[i].type, values[i]));
        if (!statement->exec()) {
            result.error = MapSqlError(copy_.engine(), statement->lastError(), insert);
            statement->finish();
            return result;
        }
        ++result.rows;
        // Progress and cancellation are checked every batchRows rows. With 1200 rows and batches
        // of 500, progress reports 500 (41%) and 1000 (83%), then 100% after the commit.
        if (result.rows % options.batchRows == 0) {
            if (callbacks.progress)
                callbacks.progress(table, result.rows, total, total > 0 ? int(result.rows * 100 / total) : 100);
            if (callbacks.cancelled && callbacks.cancelled()) {
                result.error = EDatabaseError(DBERR_CANCELLED, QStringLiteral("Copy of %1 cancelled").arg(table));
                statement->finish();
                return result;
            }
        }
    }
    statement->finish();
    // next() returning false can mean the end of the rows or a read error, so the reader's error
    // is checked before committing.
    if (reader.lastError().isError()) {
        result.error = reader.lastError();
        return result;
    }
    // The source's counter is written to the copy, so new rows in the copy continue numbering
    // where the source stopped.
    if (def->autoIncField()) {
        const std::optional<qint64> counter = source_.autoIncValue(table);
        if (!counter || !copy_.setAutoIncValue(table, *counter)) {
            result.error = counter ? copy_.lastError() : source_.lastError();
            return result;
        }
    }
    if (!transaction.commit()) {
        result.error = transaction.error();
        return result;
    }
    if (callbacks.progress)
        callbacks.progress(table, result.rows, total, 100);
    return result;
}
