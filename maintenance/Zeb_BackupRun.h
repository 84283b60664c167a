#pragma once

#include "data/engine/Zeb_DbBackupController.h"
#include "data/engine/Zeb_DbSession.h"

#include <QString>
#include <QStringList>
#include <functional>

class DbDatabase;

// Where a database lies, enough to open a connection of one's own to it.
struct TDatabasePlace {
    DbSession session;
    QString alias;
    QString path;
};
TDatabasePlace PlaceOf(const DbDatabase &database);

// Table number (from 1), percent and table of a running copy.
using TTableProgress = std::function<void(int table, int percent, const QString &name)>;

// The table file of `table` in the backup folder.
QString TableFilePath(const QString &folder, const QString &table);

// Copies the tables of the live database into one SQLite file each in
// `folder`, all read in one snapshot (one read transaction on a connection
// of its own: SQLite in WAL mode, PostgreSQL repeatable read), so that rows
// of related tables agree. `error` is set when the snapshot could not be
// taken; the per-table results say what became of each table.
QList<DbBackupTableResult> BackupTablesToFolder(const TDatabasePlace &live, const QString &folder,
                                                const QStringList &tables, bool overwrite, bool keepIndexes,
                                                const TTableProgress &progress, QString *error);

// Writes the tables from their files in `folder` into the live database, in
// one transaction on a connection of its own: either every table that copied
// without error is restored, or (when the run ends early) none. A table whose
// copy fails keeps its rows and is reported. PostgreSQL waits at most
// `lockTimeoutMs` for locks held by other stations.
QList<DbBackupTableResult> RestoreTablesFromFolder(const TDatabasePlace &live, const QString &folder,
                                                   const QStringList &tables, bool overwrite,
                                                   const TTableProgress &progress, QString *error,
                                                   int lockTimeoutMs = 30000);
