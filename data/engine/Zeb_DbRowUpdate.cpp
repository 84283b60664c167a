/*
 * Changes one table row as read, modify, write under a record lock and a transaction, so
 * concurrent updates of the same row through this function wait or fail instead of overwriting
 * each other. UpdateRowAtomically normalizes the key values, takes the record lock with short
 * retries until the session timeout, and selects every field of the row (FOR UPDATE on
 * PostgreSQL). It then hands the canonical values to the caller's modify callback inside a
 * DbRecordValues, writes only the fields the callback changed, and commits. DbRecordValues matches
 * field names case-insensitively and normalizes each value as it is set. RecordKeyText builds the
 * lock name from the key.
 */
#include "data/engine/Zeb_DbRowUpdate.h"

#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbRecordLocks.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTransaction.h"
#include "data/engine/Zeb_DbValueCodec.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

// The quoted names of `fields`, joined by ", ". Kept for the field lists
// this thread saw last: the atomic update runs for every stock booking, and
// quoting the hundred names of the article table each time cost more than
// its statements. A field list of the definition cache shares its data with
// the one kept, so the comparison is mostly a pointer check.
QString QuotedColumnList(const QList<DbFieldDef> &fields)
{
    struct Kept {
        QList<DbFieldDef> fields;
        QString text;
    };
    constexpr qsizetype kKept = 8;
    // The list is per thread, so it needs no lock. The most recent entry sits first, and once
    // kKept (8) entries exist the oldest is dropped from the end.
    thread_local QList<Kept> kept;
    for (const Kept &entry : kept) {
        // Equal field lists return the stored text even when they are separate copies.
        if (entry.fields == fields)
            return entry.text;
    }
    QStringList columns;
    columns.reserve(fields.size());
    for (const DbFieldDef &field : fields)
        columns << QuoteSqlIdentifier(field.name);
    if (kept.size() == kKept)
        kept.removeLast();
    kept.prepend({fields, columns.join(QStringLiteral(", "))});
    return kept.first().text;
}

} // namespace

int DbRecordValues::indexOf(const QString &field) const
{
    // The first case-insensitive match wins. -1 for an unknown name, which value turns into an
    // empty QVariant and setValue into false.
    for (int i = 0; i < defs_.size(); ++i) {
        if (defs_[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant DbRecordValues::value(const QString &field) const
{
    const int i = indexOf(field);
    return i < 0 ? QVariant() : values_[i];
}

bool DbRecordValues::setValue(const QString &field, const QVariant &value)
{
    const int i = indexOf(field);
    if (i < 0)
        return false;
    EDatabaseError error;
    const QVariant normalized = NormalizeFieldValue(defs_[i], value, &error);
    // A value the field's type rejects leaves the stored value unchanged.
    if (error)
        return false;
    values_[i] = normalized;
    return true;
}

// Renders the key values in the order of keyFields and joins them with '|'. A field the definition
// lacks is rendered as a string, and a missing value as an empty QVariant.
QString RecordKeyText(const DbTableDef &def, const QStringList &keyFields, const QVariantList &canonicalValues)
{
    QStringList parts;
    for (int i = 0; i < keyFields.size(); ++i) {
        const DbFieldDef *field = def.field(keyFields[i]);
        parts << FieldValueText(field ? field->type : DbFieldType::String, canonicalValues.value(i));
    }
    return parts.join(QLatin1Char('|'));
}

EDatabaseError UpdateRowAtomically(DbDatabase &database, const QString &table, const QStringList &keyFields,
                                   const QVariantList &keyValues, const std::function<bool(DbRecordValues &)> &modify,
                                   DbRecordValues *result)
{
    const std::optional<DbTableDef> def = database.tableDef(table);
    if (!def)
        return database.lastError();
    // Each key field needs exactly one value, and an empty key is refused rather than matching
    // every row.
    if (keyFields.isEmpty() || keyFields.size() != keyValues.size())
        return EDatabaseError(DBERR_BAD_VALUE, QStringLiteral("one key value per key field needed"));
    QVariantList canonical;
    QStringList conditions;
    QVariantList params;
    for (int i = 0; i < keyFields.size(); ++i) {
        const DbFieldDef *field = def->field(keyFields[i]);
        if (!field)
            return EDatabaseError(DBERR_FIELD_NOT_FOUND, QStringLiteral("Field %1 not found").arg(keyFields[i]));
        EDatabaseError error;
        // Normalizing first gives equal keys passed in different forms one lock name and the same
        // storage values in the WHERE clause.
        const QVariant value = NormalizeFieldValue(*field, keyValues[i], &error);
        if (error)
            return error;
        canonical << value;
        conditions << QuoteSqlIdentifier(field->name) + QStringLiteral(" = ?");
        params << ToStorageValue(database.engine(), field->type, value);
    }
    const QString key = RecordKeyText(*def, keyFields, canonical);

    // Short waits for a lock held by another station drawing the same number.
    QDeadlineTimer deadline(database.session().timeoutMs());
    EDatabaseError lockError;
    // Polls every 1 ms for the first 20 tries, then every 5 ms, until the session timeout. Any
    // result other than a held lock, success included, ends the loop at once.
    for (int attempt = 0;; ++attempt) {
        lockError = database.locks().acquire(table, key);
        if (lockError.code() != DBERR_RECORD_LOCKED || deadline.hasExpired())
            break;
        QThread::msleep(attempt < 20 ? 1 : 5);
    }
    if (lockError)
        return lockError;

    EDatabaseError outcome;
    {
        // The lock is taken before this scope and released after it, so another update of the same
        // key through this function waits until this one has committed.
        DbTransaction transaction(database);
        if (!transaction.isActive()) {
            outcome = transaction.error();
        } else {
            const QString where = conditions.join(QStringLiteral(" AND "));
            const QString select =
                QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
                    .arg(QuotedColumnList(def->fields()), QuoteSqlIdentifier(table), where,
                         database.engine() == DbEngine::Postgres ? QStringLiteral(" FOR UPDATE") : QString());
            const auto rows = database.selectInternal(select, params);
            if (!rows) {
                outcome = database.lastError();
            } else if (rows->isEmpty()) {
                outcome = EDatabaseError(DBERR_GENERAL, QStringLiteral("Record %1 of %2 not found").arg(key, table));
            } else {
                QVariantList values;
                // Converting back from storage form lets modify see canonical values, and the
                // comparison below compares like with like.
                for (int i = 0; i < def->fields().size(); ++i)
                    values << FromStorageValue(database.engine(), def->fields()[i].type, rows->first().value(i));
                DbRecordValues record(def->fields(), values);
                // When modify returns false, commit is never called and DBERR_CANCELLED is
                // returned.
                if (!modify(record)) {
                    outcome = EDatabaseError(DBERR_CANCELLED, QStringLiteral("update of %1 given up").arg(table));
                } else {
                    QStringList assignments;
                    QVariantList updateParams;
                    for (int i = 0; i < def->fields().size(); ++i) {
                        // Only changed fields are written. The key parameters come after the SET
                        // values because the WHERE placeholders follow the SET ones. If nothing
                        // changed, no UPDATE runs but the transaction is still committed.
                        if (record.values()[i] == values[i])
                            continue;
                        assignments << QuoteSqlIdentifier(def->fields()[i].name) + QStringLiteral(" = ?");
                        updateParams << ToStorageValue(database.engine(), def->fields()[i].type, record.values()[i]);
                    }
                    updateParams += params;
                    if (!assignments.isEmpty() &&
                        !database.execInternal(
                            QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(QuoteSqlIdentifier(table), assignments.join(QStringLiteral(", ")), where),
                            updateParams)) {
                        outcome = database.lastError();
                    } else if (!transaction.commit()) {
                        outcome = transaction.error();
                    } else if (result) {
                        *result = record;
                    }
                }
            }
        }
    }
    // Runs on every path after the lock was granted, failures inside the transaction included.
    database.locks().release(table, key);
    return outcome;
}
