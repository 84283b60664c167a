#pragma once

#include "data/engine/Zeb_DbError.h"

#include <QHash>
#include <QString>

class DbDatabase;

enum class DbLockState {
    Unlocked,
    LockedBySelf,  // held by this session (this DbDatabase)
    LockedByOther, // held by another session, process or station
};

// Record locks held while a record is edited, visible to every session and
// process on the database. A lock is named by the table and the text of the
// record's key. Locks of one session nest (counted); the last release frees it.
//
// PostgreSQL: session advisory locks on a 64-bit hash of table and key; the
// server frees them when a connection ends, also when its process dies.
// SQLite: rows of the table kalvo_locks with the owner (session, host, process
// id and start time, station). A row whose process no longer runs on this host
// is stale and is removed by the next session that wants the lock.
class DbRecordLocks {
public:
    explicit DbRecordLocks(DbDatabase &database);

    // DBERR_RECORD_LOCKED when another session holds the lock.
    EDatabaseError acquire(const QString &table, const QString &key);
    void release(const QString &table, const QString &key);
    DbLockState state(const QString &table, const QString &key);
    // "host pid station" of the holder (SQLite), or "session pid" (PostgreSQL); empty when free.
    QString holder(const QString &table, const QString &key);
    void releaseAll();
    // After a rollback: lock rows written inside the transaction are gone on
    // SQLite; writes them again.
    void reassert();

    // The 64-bit advisory key of a lock (exposed for tests).
    static qint64 advisoryKey(const QString &table, const QString &key);

private:
    EDatabaseError acquireSqlite(const QString &table, const QString &key);
    EDatabaseError acquirePostgres(const QString &table, const QString &key);
    bool sqliteOwnerIsStale(const QString &host, qint64 pid, qint64 started) const;
    void releaseOne(const QString &table, const QString &key);

    DbDatabase &database_;
    // Who this process is, as written into the lock rows (read once: the
    // lock is taken on every edit).
    QString hostName_;
    qint64 pid_ = 0;
    qint64 startTicks_ = 0;
    QHash<QPair<QString, QString>, int> held_; // (folded table, key) -> nesting count
};

// Start time of a process in clock ticks since boot (Linux), 0 when unknown.
qint64 ProcessStartTicks(qint64 pid);
