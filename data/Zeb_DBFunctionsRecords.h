#pragma once

#include <QString>
#include <QVariantList>

class DbDataSet;
class DbTable;

// Finding and filtering records. Engine errors are shown in the fixed form of
// ShowDbError; the answers are then false or 0.

// Exact key search on an open table (detached from its master, range
// cancelled, unfiltered, ordered by indexName) or a cached copy (indexName
// names the field).
bool FindDataRecord(DbDataSet *dataSet, const QString &indexName, const QVariant &value);

// Case-insensitive search of an open data set; fields separated by ";".
bool LocateDataSet(DbDataSet *dataSet, const QString &fields, const QVariantList &values);

// Orders the table by an index name (useIndexName) or field names and cancels
// the range; with from and to the range [from, to] is applied. *text gets the
// filter text indexOrFields='from*' (empty when from cannot be quoted).
bool SetRangeFilter(DbTable *table, const QString &indexOrFields, const QString &from, QString *text, bool useIndexName,
                    const QString &to = QString());

// Filters the table by the filter text (or, when it is empty, by the text of
// SetRangeFilter) and moves to the first or, with gotoLast, the last match.
// Answers whether the table is filtered; on an error filtering is off.
bool ApplyFilter(DbDataSet *dataSet, const QString &filter, const QString &indexOrFields, bool useIndexName,
                 bool cancelFirst, bool gotoLast, const QString &from = QString(), const QString &to = QString());

// A table: unfiltered, ordered by the index fields or index name when given,
// no range, at the last record. A query is run again with indexFields as its
// SQL text when that is given.
void CancelFilter(DbDataSet *dataSet, const QString &indexFields, const QString &indexName = QString());

// Sets the index when the table has it, the filter text, and filtering on;
// answers the record count (0 on an error).
qint64 ApplyFilterText(DbTable *table, const QString &filter, const QString &indexName = QString());
