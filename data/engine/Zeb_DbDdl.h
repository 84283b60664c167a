#pragma once

#include "data/engine/Zeb_DbTableDef.h"

#include <QStringList>

// Names of engine objects that belong to a table (indexes, the counter
// sequence, triggers): table and suffix folded and joined by "$", shortened
// with a hash when longer than the engines allow. Returned unquoted.
QString EngineObjectName(const QString &table, const QString &suffix);

// The statements that create the table with its indexes and counter.
QStringList CreateTableStatements(DbEngine engine, const DbTableDef &def);

// The statements that add nullable columns for the fields to an existing
// table, with the same column types and checks as a created table.
QStringList AddColumnStatements(DbEngine engine, const QString &table, const QList<DbFieldDef> &fields);

// The bookkeeping tables of the layer: table dictionary, counters, locks.
QStringList CreateSystemTablesStatements(DbEngine engine);
bool IsSystemTableName(const QString &foldedName);

// The fields that order rows completely on `index` (nullptr: the primary
// key): the index fields followed by the primary key fields it lacks. Empty
// when the table has no primary key and no unique index of required fields;
// then the engine's row id breaks ties.
QStringList OrderingFields(const DbTableDef &def, const DbIndexDef *index);

// False for required fields and primary key fields. (An auto-increment key
// on SQLite is NULL only inside the insert that its trigger completes.)
bool FieldIsNullable(const DbTableDef &def, const QString &name);

// The engine's hidden row identifier used when a table has no primary key.
QString RowIdColumn(DbEngine engine);
