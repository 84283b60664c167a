#pragma once

#include <QString>

class DbDatabase;
class DbDataSet;
class DbField;
class DbTable;

// Names of tables and data sets. The table name with its blanks removed is
// the key of everything that belongs to a table: its settings file, the
// handler of the frame that edits it and its log lines.

// mode 0: a table's TableName; mode 1: its data table name (GetDataTableName)
// and, for a query, the alias after AS when there is one. A query gives the
// table after FROM, a cached copy the name of its source. Anything else gives
// "GetTableName() unknown table: <component name>>".
QString GetTableName(const DbDataSet *dataSet, int mode);

// The name under which a table's settings, handler and logs are kept: the
// engine's name of an open table, the TableName of a closed one (mode 0 of
// GetTableName when that is empty or "Data/DataDict File"), a query's FROM
// table; blanks removed.
QString GetDataTableName(const DbDataSet *dataSet);

// The text of the n-th field in field order (1 = first), trimmed; empty when
// there is none. "Key" in messages means the first (and second) field.
QString GetKeyValue(const DbDataSet *dataSet, int n);

bool IsNumericField(const DbField *field);

// The table of a statement: the word after the first FROM of the last
// statement, upper-cased and without double quotes; with withAlias the word
// after a following AS. Empty without FROM.
QString TableOfSql(const QString &sql, bool withAlias);

// A name as it is looked up: cut at the first "<", ">" or "." and without
// double quotes. "<none>" and empty names look up nothing (empty result).
QString LookupName(const QString &name);

// True for the copies a data module hands out ("CLONE_..."); their component
// name begins with the word CLONE (words split at "_").
bool IsCloneName(const QString &componentName);

// A table component of the database whose table name (GetTableName in `mode`)
// equals the name, ignoring letter case, clones left out. True when found
// (and open, with mustBeActive). Not found: error 11010 with the name when
// showMissing, else with logMissing the message is logged.
bool FindDataSet(DbDatabase *database, const QString &name, DbTable **table, bool logMissing = true,
                 bool mustBeActive = true, bool showMissing = false, int mode = 0);

// The same match with clones included; error 11010 when not found and showMissing.
bool FindTableComponent(DbDatabase *database, const QString &name, DbTable **table, bool showMissing = false,
                        int mode = 0);
