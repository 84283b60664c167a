#pragma once

#include <QString>
#include <QStringList>

class DbDatabase;
class DbDataSet;
class DbTable;

// Operations on the table components of a database as a whole.

// The names of the database's tables: with `all`, or when the database has no
// table components, the engine's list; otherwise the table names (in `mode`)
// of the components with a Tag >= 0 that are no clones, open unless
// includeClosed. Names beginning with the word "CachedDataSet" are left out.
// A failing engine list shows warning 2063.
QStringList ListDataTables(DbDatabase *database, bool includeClosed, bool all, int mode = 0);

// Refreshes every open table component with the table name of `dataSet`.
void RefreshTables(DbDatabase *database, DbDataSet *dataSet, int mode = 0);

// With postFirst, posts every editing table component; then closes the database.
void CloseDatabase(DbDatabase *database, bool postFirst);

// Rebuilds the table in the engine's pack task, with the progress window
// ("Packing Table: <name>", Cancel stops the task). The table is reopened when
// it was open or `reopen` is set. False when cancelled or failed.
bool PackDataTable(DbTable *table, bool reopen);
