/*
 * Packs one table on a worker thread that has its own connection, while other threads poll
 * progress and may cancel. run() counts the table's rows, then runs the engine's rebuild
 * statements one after another, moving processed_ to half of total_ and then to all of it. Each
 * path out of run() ends in one call to finish(), which stores the error before it raises done_.
 * While the statements run, the worker publishes its SQLite handle or PostgreSQL backend id under
 * the mutex, so cancel() can interrupt the running statement from another thread.
 */
#include "data/engine/Zeb_DbPackTask.h"

#include "data/engine/Zeb_DbConnection.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbSqlText.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

DbPackTask::DbPackTask(const DbSession &session, const QString &target, const QString &table)
    : session_(session), target_(target), table_(table)
{
}

DbPackTask::~DbPackTask()
{
    // Cancels and joins the thread before deleting it, because the worker's lambda uses this
    // object.
    if (thread_) {
        cancel();
        thread_->wait();
        delete thread_;
    }
}

void DbPackTask::start()
{
    // A second start() is ignored, so the task runs only once.
    if (thread_)
        return;
    thread_ = QThread::create([this] { run(); });
    thread_->start();
}

bool DbPackTask::wait(int ms)
{
    // Also returns true when the task was never started.
    return !thread_ || thread_->wait(QDeadlineTimer(ms));
}

int DbPackTask::percent() const
{
    const qint64 total = total_;
    // Example: total 1000 with 500 processed gives 50. An empty table (total 0) stays at 0 until a
    // successful finish reports 100.
    if (done_ && errorNumber() == 0)
        return 100;
    return total > 0 ? int(processed_ * 100 / total) : 0;
}

int DbPackTask::errorNumber() const
{
    QMutexLocker lock(&mutex_);
    return error_.code();
}

QString DbPackTask::errorText() const
{
    QMutexLocker lock(&mutex_);
    return error_.message();
}

void DbPackTask::finish(const EDatabaseError &error)
{
    {
        QMutexLocker lock(&mutex_);
        // The error is stored before done_ is raised, so a poller that sees isDone() reads the
        // final error.
        error_ = error;
    }
    done_ = true;
}

void DbPackTask::cancel()
{
    // Set before the mutex is taken, so a step that has not started yet sees it and stops, even
    // when no statement is running to interrupt.
    cancelled_ = true;
    QMutexLocker lock(&mutex_);
    if (done_)
        return;
    if (sqliteHandle_) {
        // sqlite3_interrupt may be called from any thread while the
        // connection is alive; the worker forgets the handle before closing it.
        sqlite3_interrupt(static_cast<sqlite3 *>(sqliteHandle_));
    } else if (session_.engine() == DbEngine::Postgres && backendPid_ > 0) {
        // The cancel request goes over a separate connection, because the worker's own connection
        // is busy with the statement.
        ScopedConnection control(session_, target_);
        if (!control.error())
            control.exec(QStringLiteral("SELECT pg_cancel_backend(?)"), {backendPid_});
    }
}

void DbPackTask::run()
{
    DbDatabase db(session_);
    db.setPath(target_);
    if (!db.open()) {
        finish(db.lastError());
        return;
    }
    {
        QMutexLocker lock(&mutex_);
        const QVariant handle = db.connection().driver()->handle();
        // Only a handle reported with the type name sqlite3* is stored; for other drivers the
        // field stays null.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            sqliteHandle_ = *static_cast<sqlite3 *const *>(handle.data());
        if (session_.engine() == DbEngine::Postgres) {
            const auto pid = db.selectInternal(QStringLiteral("SELECT pg_backend_pid()"));
            backendPid_ = pid ? pid->value(0).value(0).toLongLong() : 0;
        }
    }
    auto step = [&](const QString &sql) -> bool {
        // Checked before each statement, so a cancel between statements ends the pack without
        // running the next one.
        if (cancelled_) {
            finish(EDatabaseError(DBERR_CANCELLED, QStringLiteral("Pack of %1 cancelled").arg(table_)));
            return false;
        }
        if (!db.execInternal(sql)) {
            // A statement that fails after cancel() is reported as cancelled rather than with the
            // engine's message.
            finish(cancelled_ ? EDatabaseError(DBERR_CANCELLED, QStringLiteral("Pack of %1 cancelled").arg(table_))
                              : db.lastError());
            return false;
        }
        return true;
    };
    const std::optional<QList<DbRow>> count =
        db.tableExists(table_) ? db.selectInternal(QStringLiteral("SELECT count(*) FROM ") + QuoteSqlIdentifier(table_))
                               : std::nullopt;
    bool ok = true;
    if (!count) {
        // A missing table gives no count and no database error, and that case is reported as table
        // not found.
        finish(db.lastError().isError()
                   ? db.lastError()
                   : EDatabaseError(DBERR_TABLE_NOT_FOUND, QStringLiteral("Table %1 not found").arg(table_)));
        ok = false;
    } else {
        total_ = count->value(0).value(0).toLongLong();
    }
    const QString table = QuoteSqlIdentifier(table_);
    if (ok && session_.engine() == DbEngine::Sqlite) {
        ok = step(QStringLiteral("REINDEX ") + table);
        processed_ = total_ / 2;
        ok = ok && step(QStringLiteral("VACUUM"));
    } else if (ok) {
        // VACUUM FULL needs the table to itself: it waits a limited time for
        // the locks of other stations, then says who is in the way.
        ok = step(QStringLiteral("SET lock_timeout = 30000"));
        // Run directly rather than through step, so that a lock timeout can become a record-locked
        // error that names the table.
        if (ok && !db.execInternal(QStringLiteral("VACUUM FULL ") + table)) {
            const EDatabaseError error = db.lastError();
            finish(error.message().contains(QLatin1String("lock timeout"), Qt::CaseInsensitive)
                       ? EDatabaseError(DBERR_RECORD_LOCKED,
                                        QStringLiteral("Table %1 is in use by another station; pack it when no "
                                                       "other station has it open")
                                            .arg(table_))
                       : (cancelled_
                              ? EDatabaseError(DBERR_CANCELLED, QStringLiteral("Pack of %1 cancelled").arg(table_))
                              : error));
            ok = false;
        }
        processed_ = total_ / 2;
        ok = ok && step(QStringLiteral("ANALYZE ") + table);
    }
    {
        QMutexLocker lock(&mutex_);
        // Cleared under the mutex before db goes out of scope, so a later cancel() finds nothing
        // to interrupt and sends no backend cancel.
        sqliteHandle_ = nullptr;
        backendPid_ = 0;
    }
    if (ok) {
        processed_ = total_.load();
        finish(EDatabaseError());
    }
}
