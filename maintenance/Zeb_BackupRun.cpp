/*
 * Opens separate connections to the live database and to one SQLite file per table in a backup
 * folder, and copies tables between them with DbBackupController. A backup reads every table
 * inside one read transaction on the live side and writes each table into its own file, which is
 * then set to owner read/write. A restore writes all table files into one live transaction that is
 * committed at the end. Both return one result per table. A file that cannot be opened becomes a
 * failed result and does not stop the run.
 */
#include "maintenance/Zeb_BackupRun.h"

#include "data/engine/Zeb_DbDatabase.h"
#include "maintenance/Zeb_BackupPlan.h"

#include <QDir>
#include <QFile>

namespace {

// On failure *error gets the connection's last error message and the result is null, so callers
// test the pointer, not the text.
std::unique_ptr<DbDatabase> openPlace(const TDatabasePlace &place, QString *error)
{
    auto database = std::make_unique<DbDatabase>(place.session);
    database->setAliasName(place.alias);
    database->setPath(place.path);
    if (!database->open()) {
        *error = database->lastError().message();
        return nullptr;
    }
    return database;
}

std::unique_ptr<DbDatabase> openTableFile(const QString &folder, const QString &table, QString *error)
{
    // Each table file is a SQLite database named after its table inside `folder`; for example,
    // table "orders" in folder F opens F/orders.sqlite, with an empty alias.
    DbSession session(DbEngine::Sqlite);
    session.setSqliteFileName(table + QLatin1String(kTableFileExtension));
    TDatabasePlace place{session, QString(), folder};
    return openPlace(place, error);
}

// Turns the controller's per-table progress into a TTableProgress call that carries the table's
// number in the run, counted from 1. The two qint64 arguments are dropped. Without a progress
// function the callbacks stay default.
DbBackupCallbacks progressCallbacks(int number, const TTableProgress &progress)
{
    DbBackupCallbacks callbacks;
    if (progress)
        callbacks.progress = [number, progress](const QString &table, qint64, qint64, int percent) {
            progress(number, percent, table);
        };
    return callbacks;
}

// Builds the result for a table that never reached the controller, using DBERR_GENERAL and the
// given message.
DbBackupTableResult failed(const QString &table, const QString &message)
{
    DbBackupTableResult result;
    result.table = table;
    result.error = EDatabaseError(DBERR_GENERAL, message);
    return result;
}

} // namespace

TDatabasePlace PlaceOf(const DbDatabase &database)
{
    return TDatabasePlace{database.session(), database.aliasName(), database.path()};
}

QString TableFilePath(const QString &folder, const QString &table)
{
    return QDir(folder).filePath(table + QLatin1String(kTableFileExtension));
}

QList<DbBackupTableResult> BackupTablesToFolder(const TDatabasePlace &live, const QString &folder,
                                                const QStringList &tables, bool overwrite, bool keepIndexes,
                                                const TTableProgress &progress, QString *error)
{
    QList<DbBackupTableResult> results;
    const std::unique_ptr<DbDatabase> source = openPlace(live, error);
    if (!source)
        return results;
    // The engine selects the SQL dialect. SQLite gets a deferred transaction plus a read of
    // sqlite_master; any other engine gets a read-only repeatable-read transaction followed by a
    // trivial SELECT.
    const bool lite = source->engine() == DbEngine::Sqlite;
    // The first read after BEGIN fixes the snapshot of a WAL database; every
    // later read of the transaction sees the database as it was then.
    const bool begun = source->execInternal(lite ? QStringLiteral("BEGIN DEFERRED")
                                                 : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) &&
                       source->selectInternal(lite ? QStringLiteral("SELECT count(*) FROM sqlite_master")
                                                   : QStringLiteral("SELECT 1"));
    // Without the snapshot no table is copied: the results stay empty and only *error reports the
    // failure.
    if (!begun) {
        *error = source->lastError().message();
        return results;
    }
    DbBackupOptions options;
    options.overwrite = overwrite;
    options.keepIndexes = keepIndexes;
    for (int i = 0; i < tables.size(); ++i) {
        const QString &table = tables.at(i);
        if (progress)
            progress(i + 1, 0, table);
        QString fileError;
        // A table whose file cannot be opened is reported and skipped; the remaining tables still
        // copy from the same snapshot.
        const std::unique_ptr<DbDatabase> file = openTableFile(folder, table, &fileError);
        if (!file) {
            results << failed(table, fileError);
            continue;
        }
        DbBackupController controller(*source, *file);
        results << controller.copyTables({table}, options, progressCallbacks(i + 1, progress));
        file->close();
        QFile::setPermissions(TableFilePath(folder, table), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    source->execInternal(QStringLiteral("COMMIT"));
    return results;
}

QList<DbBackupTableResult> RestoreTablesFromFolder(const TDatabasePlace &live, const QString &folder,
                                                   const QStringList &tables, bool overwrite,
                                                   const TTableProgress &progress, QString *error, int lockTimeoutMs)
{
    QList<DbBackupTableResult> results;
    const std::unique_ptr<DbDatabase> target = openPlace(live, error);
    if (!target)
        return results;
    // Only PostgreSQL gets a lock timeout; with the default 30000 a wait for another station's
    // lock ends after 30 s instead of blocking the restore.
    if (target->engine() == DbEngine::Postgres &&
        !target->execInternal(QStringLiteral("SET lock_timeout = %1").arg(lockTimeoutMs))) {
        *error = target->lastError().message();
        return results;
    }
    if (!target->beginTransaction()) {
        *error = target->lastError().message();
        return results;
    }
    DbBackupOptions options;
    options.overwrite = overwrite;
    for (int i = 0; i < tables.size(); ++i) {
        const QString &table = tables.at(i);
        if (progress)
            progress(i + 1, 0, table);
        // A missing file is reported for its table without opening anything, so the tables that do
        // have files are still restored.
        if (!QFile::exists(TableFilePath(folder, table))) {
            results << failed(table, QStringLiteral("no backup file ") + TableFilePath(folder, table));
            continue;
        }
        QString fileError;
        const std::unique_ptr<DbDatabase> file = openTableFile(folder, table, &fileError);
        if (!file) {
            results << failed(table, fileError);
            continue;
        }
        // Each table is a savepoint of the one transaction: a table that fails
        // goes back to its rows, the others stay restored.
        DbBackupController controller(*file, *target);
        results << controller.copyTables({table}, options, progressCallbacks(i + 1, progress));
    }
    // A failed commit is reported through *error, while the per-table results are returned
    // unchanged.
    if (!target->commit())
        *error = target->lastError().message();
    return results;
}
