/*
 * Finds records and sets or clears filters and ranges, showing engine failures through
 * ShowDbError. Done treats a false result without an engine error as success, so a missing record
 * is not reported. A key search on a detail table takes its master link off and keeps it in a
 * DetachedMaster child object of the table; CancelFilter puts the link back, so a search is
 * expected to be followed by CancelFilter. ApplyFilter and ApplyFilterText switch filtering on,
 * while CancelFilter clears index, range and filter on tables and runs queries again.
 */
#include "data/Zeb_DBFunctionsRecords.h"

#include "data/Zeb_DBFunctionsError.h"
#include "data/Zeb_DBSQLRun.h"
#include "data/engine/Zeb_DbCachedDataSet.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"

#include <QPointer>

namespace {

// Moving operations answer false on an empty result too; only an error counts.
bool Done(DbDataSet *dataSet, bool result)
{
    return result || !dataSet->lastError();
}

// Always answers false, so callers can return its result directly.
bool Fail(const QString &tag, DbDataSet *dataSet)
{
    ShowDbError(tag, dataSet, dataSet->lastError());
    return false;
}

// The master link of a detail table that a key search took off, kept with
// the table until CancelFilter sets it again.
class DetachedMaster : public QObject {
public:
    // A child of the table, so it is deleted with it; the QPointer turns null if the master data
    // set is destroyed first, and AttachToMaster then restores a null source. The object name is
    // what DetachedMasterOf searches for.
    DetachedMaster(DbTable *table) : QObject(table), source(table->masterSource()), fields(table->masterFields())
    {
        setObjectName(QStringLiteral("DetachedMaster"));
    }
    QPointer<DbDataSet> source;
    QString fields;
};

DetachedMaster *DetachedMasterOf(DbTable *table)
{
    return dynamic_cast<DetachedMaster *>(
        table->findChild<QObject *>(QStringLiteral("DetachedMaster"), Qt::FindDirectChildrenOnly));
}

// A table that has already been detached has empty master fields and returns early, so repeated
// searches keep the first stored link; any older stash is deleted first, leaving at most one per
// table.
void DetachFromMaster(DbTable *table)
{
    if (table->masterFields().isEmpty())
        return;
    delete DetachedMasterOf(table);
    new DetachedMaster(table);
    table->setMasterFields(QString());
    table->setMasterSource(nullptr);
}

// Without a stored link nothing changes; after restoring, the stash is deleted so a second call
// does nothing.
void AttachToMaster(DbTable *table)
{
    DetachedMaster *detached = DetachedMasterOf(table);
    if (!detached)
        return;
    table->setMasterSource(detached->source);
    table->setMasterFields(detached->fields);
    delete detached;
}

bool FindInTable(DbTable *table, const QString &indexName, const QVariant &value)
{
    // The master link, range and filter are all removed before the search, so the key is looked up
    // among all records; without an index name the current index is used.
    DetachFromMaster(table);
    if (!Done(table, table->cancelRange()))
        return false;
    if (!indexName.isEmpty() && !Done(table, table->setIndexName(indexName)))
        return false;
    if (!Done(table, table->setFiltered(false)))
        return false;
    return table->findKey({value});
}

} // namespace

// For cached data sets indexName serves as the field name for locate; other data set types answer
// false without a message.
bool FindDataRecord(DbDataSet *dataSet, const QString &indexName, const QVariant &value)
{
    if (!dataSet || !dataSet->isOpen())
        return false;
    bool found = false;
    if (auto *table = qobject_cast<DbTable *>(dataSet))
        found = FindInTable(table, indexName, value);
    else if (qobject_cast<DbCachedDataSet *>(dataSet))
        found = dataSet->locate({indexName}, {value}, false);
    else
        return false;
    if (!found && dataSet->lastError())
        return Fail(QStringLiteral("FindDataRecord<1>;"), dataSet);
    return found;
}

bool LocateDataSet(DbDataSet *dataSet, const QString &fields, const QVariantList &values)
{
    if (!dataSet || !dataSet->isOpen())
        return false;
    QStringList names;
    // Example: "Nr; Name;" becomes ["Nr", "Name"], matched to values by position.
    for (const QString &name : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << name.trimmed();
    if (dataSet->locate(names, values, true))
        return true;
    if (dataSet->lastError())
        Fail(QStringLiteral("locatedataSet;"), dataSet);
    return false;
}

bool SetRangeFilter(DbTable *table, const QString &indexOrFields, const QString &from, QString *text, bool useIndexName,
                    const QString &to)
{
    if (text)
        text->clear();
    if (!table)
        return false;
    const bool ordered = useIndexName ? table->setIndexName(indexOrFields) : table->setIndexFieldNames(indexOrFields);
    if (!Done(table, ordered) || !Done(table, table->cancelRange()))
        return false;
    // A range is set only when both bounds are given; with just from, only the filter text below
    // is produced.
    if (!from.isEmpty() && !to.isEmpty() && !Done(table, table->setRange({from}, {to})))
        return false;
    if (text && !indexOrFields.isEmpty() && !from.isEmpty()) {
        // Example: indexOrFields "Name" and from "Mei" give "Name=" followed by the quoted "Mei*";
        // if quoting fails, the text stays empty.
        if (const std::optional<QString> quoted = QuoteSqlString(from + QLatin1Char('*')))
            *text = indexOrFields + QLatin1Char('=') + *quoted;
    }
    return true;
}

bool ApplyFilter(DbDataSet *dataSet, const QString &filter, const QString &indexOrFields, bool useIndexName,
                 bool cancelFirst, bool gotoLast, const QString &from, const QString &to)
{
    auto *table = qobject_cast<DbTable *>(dataSet);
    if (!table)
        return false;
    if (cancelFirst)
        CancelFilter(table, QString());
    table->setFiltered(false);
    table->setFilterCaseInsensitive(true);
    QString rangeText;
    bool ok = indexOrFields.isEmpty() || SetRangeFilter(table, indexOrFields, from, &rangeText, useIndexName, to);
    // An explicit filter takes precedence over the text built from the range.
    const QString text = (filter.isEmpty() ? rangeText : filter).trimmed();
    ok = ok && Done(table, table->setFilter(text));
    if (ok && !text.isEmpty())
        ok = Done(table, table->setFiltered(true));
    if (ok)
        ok = Done(table, gotoLast ? table->last() : table->first());
    if (!ok) {
        // The error is captured before setFiltered(false), so the message shows the call that
        // stopped the sequence.
        const EDatabaseError error = table->lastError();
        table->setFiltered(false);
        ShowDbError(QStringLiteral("ApplyFilter;"), table, error);
    }
    // The answer is whether filtering is on, so an empty filter text answers false even when every
    // step succeeded.
    return table->filtered();
}

void CancelFilter(DbDataSet *dataSet, const QString &indexFields, const QString &indexName)
{
    if (auto *query = qobject_cast<DbQuery *>(dataSet)) {
        // The statement runner shows and records a failure itself.
        RunQuery(query, indexFields.isEmpty() ? query->sql() : indexFields, QString(), QString(), true, QString());
        return;
    }
    auto *table = qobject_cast<DbTable *>(dataSet);
    if (!table)
        return;
    AttachToMaster(table);
    bool ok = Done(table, table->setFiltered(false));
    // Index fields take precedence over an index name; with neither, the current index stays.
    if (ok && !indexFields.isEmpty())
        ok = Done(table, table->setIndexFieldNames(indexFields));
    else if (ok && !indexName.isEmpty())
        ok = Done(table, table->setIndexName(indexName));
    ok = ok && Done(table, table->cancelRange());
    ok = ok && Done(table, table->setFilter(QString()));
    // A closed table skips the move to the last record without counting as a failure.
    ok = ok && (!table->isOpen() || Done(table, table->last()));
    if (!ok)
        Fail(QStringLiteral("CancelFilter;"), table);
}

qint64 ApplyFilterText(DbTable *table, const QString &filter, const QString &indexName)
{
    if (!table)
        return 0;
    bool ok = true;
    // An index name the table does not have, compared case-insensitively, is ignored without a
    // message.
    if (!indexName.isEmpty() && table->indexNames().contains(indexName, Qt::CaseInsensitive))
        ok = Done(table, table->setIndexName(indexName));
    ok = ok && Done(table, table->setFilter(filter)) && Done(table, table->setFiltered(true));
    if (!ok) {
        Fail(QStringLiteral("ApplyFilter;"), table);
        return 0;
    }
    // A null table or a failed step answers 0, the same as a filter that matches nothing.
    return table->recordCount();
}
