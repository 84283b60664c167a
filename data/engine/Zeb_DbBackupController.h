#pragma once

#include "data/engine/Zeb_DbError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DbDatabase;

struct DbBackupOptions {
    bool overwrite = true;   // replace a table that exists in the copy
    bool keepIndexes = true; // create the copy with its secondary indexes
    int batchRows = 500;     // rows read per window
};

// Questions and reports of a run; every member may be left empty.
struct DbBackupCallbacks {
    std::function<bool(const QString &table)> include;   // copy this table? (default: yes)
    std::function<bool(const QString &table)> overwrite; // replace it in the copy? (default: the option)
    std::function<void(const QString &table, qint64 done, qint64 total, int percent)> progress;
    std::function<bool()> cancelled; // polled between windows
};

struct DbBackupTableResult {
    QString table;
    qint64 rows = 0;
    bool skipped = false;
    EDatabaseError error;
};

// Copies tables from one database to another — within one engine or across
// engines (SQLite to PostgreSQL and back): definition, rows, auto-increment
// counter. Each table is copied in one transaction of the copy; an error in
// one table is reported for it and the run goes on with the next.
class DbBackupController {
public:
    DbBackupController(DbDatabase &source, DbDatabase &copy) : source_(source), copy_(copy) {}

    QList<DbBackupTableResult> copyTables(const QStringList &tables, const DbBackupOptions &options = {},
                                          const DbBackupCallbacks &callbacks = {});

private:
    DbBackupTableResult copyTable(const QString &table, const DbBackupOptions &options,
                                  const DbBackupCallbacks &callbacks);

    DbDatabase &source_;
    DbDatabase &copy_;
};
