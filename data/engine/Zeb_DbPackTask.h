#pragma once

#include "data/engine/Zeb_DbError.h"
#include "data/engine/Zeb_DbSession.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <atomic>

// Packs (rebuilds) one table in a thread of its own with its own connection:
// the table's indexes are rebuilt and the space of deleted rows is given back
// (SQLite: REINDEX, then VACUUM of the database file; PostgreSQL: VACUUM FULL,
// which rewrites table and indexes, then ANALYZE). The caller polls the
// progress; cancel() interrupts the running step and leaves the table as it
// was. Progress moves step by step: processed is 0 while counting, half of
// total after the index rebuild and total when done.
class DbPackTask {
public:
    // `target`: the data folder (SQLite) or database name (PostgreSQL).
    DbPackTask(const DbSession &session, const QString &target, const QString &table);
    ~DbPackTask();
    DbPackTask(const DbPackTask &) = delete;
    DbPackTask &operator=(const DbPackTask &) = delete;

    void start();
    void cancel();
    // Waits up to `ms` milliseconds for the end; true when ended.
    bool wait(int ms);

    bool isDone() const { return done_; }
    qint64 processed() const { return processed_; }
    qint64 total() const { return total_; }
    int percent() const;
    // 0 while all goes well, else the error code (DBERR_CANCELLED after cancel).
    int errorNumber() const;
    QString errorText() const;

private:
    void run();
    void finish(const EDatabaseError &error);

    DbSession session_;
    QString target_;
    QString table_;
    QThread *thread_ = nullptr;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<qint64> processed_{0};
    std::atomic<qint64> total_{0};
    mutable QMutex mutex_;
    EDatabaseError error_;
    void *sqliteHandle_ = nullptr; // the worker's sqlite3 connection (interrupt)
    qint64 backendPid_ = 0;        // the worker's server process (PostgreSQL cancel)
};
