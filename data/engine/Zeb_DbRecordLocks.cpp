/*
 * Takes and frees record locks for editing, by one of two mechanisms chosen on each call by the
 * database engine. On SQLite, a lock is a row of kalvo_locks naming the owning session, host,
 * process id, process start ticks and station. On PostgreSQL, a lock is a session advisory lock on
 * the 64-bit hash of the folded table name and the key. held_ counts nested acquisitions per
 * (folded table, key), so only the first acquire reaches the database and only the last release
 * frees the lock. A SQLite owner on this host whose process is gone, or whose process id now
 * belongs to a process with another start time, is stale: acquire deletes its row and tries again,
 * and state reports it as unlocked.
 */
#include "data/engine/Zeb_DbRecordLocks.h"

#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbSqlText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <csignal>

namespace {

// Signal 0 only tests whether the process exists. Any error other than ESRCH, such as EPERM for
// another user's process, still means the process exists. Ids of 0 or below are refused because
// kill treats them as process groups.
bool ProcessRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

// Returns 0 when /proc/<pid>/stat cannot be opened, as for a process that has ended or a system
// without /proc, or when its text holds no ')'. Together with the pid, the start time tells a live
// owner from a later process that got the same id.
qint64 ProcessStartTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The command name is in parentheses and may hold blanks; fields follow it.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    // close + 2 skips the ')' and the blank after it, so fields[0] is field 3 of the file and
    // fields[19] is field 22.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Field 22 of the file (starttime) is the 20th after the command name.
    return fields.size() > 19 ? fields[19].toLongLong() : 0;
}

// Host, pid and start ticks stay fixed for the life of the process, so each is computed once here.
DbRecordLocks::DbRecordLocks(DbDatabase &database)
    : database_(database), hostName_(QSysInfo::machineHostName()), pid_(QCoreApplication::applicationPid()),
      startTicks_(ProcessStartTicks(pid_))
{
}

// Every process and host computes the same value for the same record. Folding the table name makes
// spellings of one table meet on one lock, and the 0x1f separator keeps ("ab", "c") apart from
// ("a", "bc").
qint64 DbRecordLocks::advisoryKey(const QString &table, const QString &key)
{
    // FNV-1a over the folded table name, a separator and the key text.
    quint64 hash = 14695981039346656037ULL;
    const QByteArray bytes = (FoldIdentifier(table) + QChar(0x1f) + key).toUtf8();
    for (const char c : bytes) {
        hash ^= quint8(c);
        hash *= 1099511628211ULL;
    }
    // The unsigned hash is reinterpreted as a signed 64-bit value to match the bigint argument of
    // the advisory lock functions, so negative keys are normal.
    return qint64(hash);
}

EDatabaseError DbRecordLocks::acquire(const QString &table, const QString &key)
{
    const QPair<QString, QString> id(FoldIdentifier(table), key);
    // A lock this object already counts only gains one more nesting level, with no query.
    if (int *count = held_.find(id) == held_.end() ? nullptr : &held_[id]) {
        ++*count;
        return EDatabaseError();
    }
    const EDatabaseError error =
        database_.engine() == DbEngine::Sqlite ? acquireSqlite(table, key) : acquirePostgres(table, key);
    // The pair enters held_ only after the engine granted the lock, so a failed acquire leaves no
    // count behind for release.
    if (!error)
        held_.insert(id, 1);
    return error;
}

EDatabaseError DbRecordLocks::acquireSqlite(const QString &table, const QString &key)
{
    const QString folded = FoldIdentifier(table);
    // ON CONFLICT DO NOTHING turns the insert into the test: a row is written only when the pair
    // has none, and the affected-row count in inserted tells whether this session won.
    const QString insert =
        QStringLiteral("INSERT INTO kalvo_locks (table_name, row_key, session, host, pid, started, station, since) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (table_name, row_key) DO NOTHING");
    const QVariantList values{
        folded, key,         database_.sessionId(),         hostName_,
        pid_,   startTicks_, database_.session().station(), QDateTime::currentDateTime().toString(Qt::ISODate)};
    // Two rounds: the second one after a stale lock of a dead process was removed.
    for (int round = 0; round < 2; ++round) {
        int inserted = 0;
        if (!database_.execInternal(insert, values, &inserted))
            return database_.lastError();
        if (inserted == 1)
            return EDatabaseError();
        // The pair already has a row, so its owner is read to choose between own lock, live holder
        // and stale row.
        const auto owner =
            database_.selectInternal(QStringLiteral("SELECT session, host, pid, started, station FROM kalvo_locks "
                                                    "WHERE table_name = ? AND row_key = ?"),
                                     {folded, key});
        if (!owner)
            return database_.lastError();
        if (owner->isEmpty())
            continue; // released in between
        const DbRow &row = owner->first();
        // The row is this session's own, as when reassert has taken the entry out of held_ and the
        // row survived. It counts as granted.
        if (row.value(0).toString() == database_.sessionId())
            return EDatabaseError();
        if (!sqliteOwnerIsStale(row.value(1).toString(), row.value(2).toLongLong(), row.value(3).toLongLong())) {
            return EDatabaseError(
                DBERR_RECORD_LOCKED,
                QStringLiteral("Record locked: table %1, key %2, station %3, process %4 on %5")
                    .arg(table, key, row.value(4).toString(), row.value(2).toString(), row.value(1).toString()));
        }
        // The delete is limited to the stale owner's session, so a row written in between by
        // another session stays and the next round's insert meets it.
        if (!database_.execInternal(
                QStringLiteral("DELETE FROM kalvo_locks WHERE table_name = ? AND row_key = ? AND session = ?"),
                {folded, key, row.value(0)}))
            return database_.lastError();
    }
    // Reached when the second round also ended without an insert, because the row vanished again
    // or a second stale row was removed.
    return EDatabaseError(DBERR_RECORD_LOCKED, QStringLiteral("Record locked: table %1, key %2").arg(table, key));
}

// Process ids mean nothing across hosts, so an owner on another host always counts as live.
// Example: a row with pid 4711 and started 900, while pid 4711 now runs with start ticks 1200, is
// stale. If either start value is 0 (unknown), the running process is taken to be the owner.
bool DbRecordLocks::sqliteOwnerIsStale(const QString &host, qint64 pid, qint64 started) const
{
    if (host != hostName_)
        return false;
    if (!ProcessRuns(pid))
        return true;
    const qint64 now = ProcessStartTicks(pid);
    return started != 0 && now != 0 && now != started; // the process id was reused
}

// pg_try_advisory_lock answers at once with true or false instead of waiting. An empty result
// reads as false and is reported as locked.
EDatabaseError DbRecordLocks::acquirePostgres(const QString &table, const QString &key)
{
    const auto rows =
        database_.selectInternal(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {advisoryKey(table, key)});
    if (!rows)
        return database_.lastError();
    if (rows->value(0).value(0).toBool())
        return EDatabaseError();
    return EDatabaseError(DBERR_RECORD_LOCKED,
                          QStringLiteral("Record locked: table %1, key %2, %3").arg(table, key, holder(table, key)));
}

void DbRecordLocks::release(const QString &table, const QString &key)
{
    const QPair<QString, QString> id(FoldIdentifier(table), key);
    auto it = held_.find(id);
    // A lock this object does not count is ignored. A nested lock is freed in the database only
    // when its count reaches zero.
    if (it == held_.end())
        return;
    if (--it.value() > 0)
        return;
    held_.erase(it);
    releaseOne(table, key);
}

void DbRecordLocks::releaseOne(const QString &table, const QString &key)
{
    if (database_.engine() == DbEngine::Sqlite) {
        database_.execInternal(
            QStringLiteral("DELETE FROM kalvo_locks WHERE table_name = ? AND row_key = ? AND session = ?"),
            {FoldIdentifier(table), key, database_.sessionId()});
    } else {
        database_.selectInternal(QStringLiteral("SELECT pg_advisory_unlock(?)"), {advisoryKey(table, key)});
    }
}

// Does nothing while the database is closed. SQLite removes every row of this session, and only
// when something is held. PostgreSQL frees all session advisory locks of the connection. held_ is
// cleared in both cases.
void DbRecordLocks::releaseAll()
{
    if (!database_.isOpen())
        return;
    if (database_.engine() == DbEngine::Sqlite) {
        if (!held_.isEmpty())
            database_.execInternal(QStringLiteral("DELETE FROM kalvo_locks WHERE session = ?"),
                                   {database_.sessionId()});
    } else {
        database_.selectInternal(QStringLiteral("SELECT pg_advisory_unlock_all()"));
    }
    held_.clear();
}

// Session advisory locks on PostgreSQL do not follow transaction rollback, so only SQLite needs
// this. Each entry is taken out and put back with its count only when its row could be written
// again. An entry another session took meanwhile is dropped.
void DbRecordLocks::reassert()
{
    if (database_.engine() != DbEngine::Sqlite)
        return;
    const QList<QPair<QString, QString>> ids = held_.keys();
    for (const auto &id : ids) {
        const int count = held_.take(id);
        if (!acquireSqlite(id.first, id.second))
            held_.insert(id, count);
    }
}

DbLockState DbRecordLocks::state(const QString &table, const QString &key)
{
    // A lock counted in held_ is answered without a query. On SQLite a failing query or a stale
    // row reads as Unlocked.
    if (held_.contains(QPair<QString, QString>(FoldIdentifier(table), key)))
        return DbLockState::LockedBySelf;
    if (database_.engine() == DbEngine::Sqlite) {
        const auto rows = database_.selectInternal(
            QStringLiteral("SELECT session, host, pid, started FROM kalvo_locks WHERE table_name = ? AND row_key = ?"),
            {FoldIdentifier(table), key});
        if (!rows || rows->isEmpty())
            return DbLockState::Unlocked;
        const DbRow &row = rows->first();
        if (row.value(0).toString() == database_.sessionId())
            return DbLockState::LockedBySelf;
        return sqliteOwnerIsStale(row.value(1).toString(), row.value(2).toLongLong(), row.value(3).toLongLong())
                   ? DbLockState::Unlocked
                   : DbLockState::LockedByOther;
    }
    return holder(table, key).isEmpty() ? DbLockState::Unlocked : DbLockState::LockedByOther;
}

QString DbRecordLocks::holder(const QString &table, const QString &key)
{
    if (database_.engine() == DbEngine::Sqlite) {
        const auto rows = database_.selectInternal(
            QStringLiteral("SELECT host, pid, station FROM kalvo_locks WHERE table_name = ? AND row_key = ?"),
            {FoldIdentifier(table), key});
        if (!rows || rows->isEmpty())
            return QString();
        const DbRow &row = rows->first();
        return QStringLiteral("%1 %2 %3")
            .arg(row.value(0).toString(), row.value(1).toString(), row.value(2).toString());
    }
    // pg_locks shows a bigint advisory key split into classid (high 32 bits) and objid (low 32
    // bits) with objsubid 1. For example, key 0x0000000500000007 matches classid 5 and objid 7.
    // pg_backend_pid() leaves out this connection's own lock.
    const quint64 k = quint64(advisoryKey(table, key));
    const auto rows = database_.selectInternal(
        QStringLiteral("SELECT l.pid FROM pg_locks l WHERE l.locktype = 'advisory' AND l.granted "
                       "AND l.classid::bigint = ? AND l.objid::bigint = ? AND l.objsubid = 1 "
                       "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                       "AND l.pid <> pg_backend_pid()"),
        {qint64(k >> 32), qint64(k & 0xffffffffULL)});
    if (!rows || rows->isEmpty())
        return QString();
    return QStringLiteral("session pid %1").arg(rows->first().value(0).toString());
}
