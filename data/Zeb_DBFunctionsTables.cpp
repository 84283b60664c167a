/*
 * Works on the table components of a database as a group: listing their names, refreshing those
 * that share one table, reopening enabled ones, closing everything, and packing or emptying a
 * single table. TableComponents is the shared first step; it picks the DbTable objects out of the
 * database's data sets, so every function here sees tables only, never queries or cached copies.
 * Packing runs the engine's DbPackTask while FollowPack polls it, feeding the progress window and
 * keeping the event loop alive. The table is closed before the task starts and reopened
 * afterwards. Engine failures are shown through ShowDbError, ShowError or ShowWarning, not
 * returned in detail.
 */
#include "data/Zeb_DBFunctionsTables.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_DBFunctionsError.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbPackTask.h"
#include "data/engine/Zeb_DbTable.h"

#include <QElapsedTimer>

namespace {

// Empty for a null database; otherwise keeps, in the database's order, the data sets that cast to
// DbTable, so queries and cached copies are dropped.
QList<DbTable *> TableComponents(DbDatabase *database)
{
    QList<DbTable *> tables;
    if (!database)
        return tables;
    for (DbDataSet *dataSet : database->dataSets()) {
        if (auto *table = qobject_cast<DbTable *>(dataSet))
            tables << table;
    }
    return tables;
}

// The Tag of a table component: negative for tables switched off.
int TableTag(const DbTable *table)
{
    return table->property("Tag").toInt();
}

// True when the first word, with words split at blank, underscore or dot, is CachedDataSet in any
// letter case; e.g. "CachedDataSet_Orders" and "cacheddataset.x" both match.
bool IsCachedDataSetName(const QString &name)
{
    return ExtractWord(1, name, QStringLiteral("_ .")).compare(QLatin1String("CachedDataSet"), Qt::CaseInsensitive) ==
           0;
}

QString PackStatus(const DbPackTask &task, qint64 elapsedMs)
{
    // Records per second from the processed count and the elapsed milliseconds; e.g. 5000 records
    // in 2500 ms gives 2000. No elapsed time gives 0 instead of a division by zero.
    const qint64 speed = elapsedMs > 0 ? task.processed() * 1000 / elapsedMs : 0;
    return QString::asprintf("Processing record %lld of %lld", task.processed(), task.total()) + QStringLiteral("  ") +
           QString::asprintf("Speed: %lld records/second", speed);
}

// Polls the running task until it ends; false when the user cancelled.
bool FollowPack(DbPackTask &task, bool withWindow)
{
    // Runs for the whole pack, so PackStatus can report an average speed.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The window is updated before each wait; UpdateProgress answering false is taken as the
        // user's cancel.
        if (withWindow && !UpdateProgress(task.percent(), PackStatus(task, clock.elapsed()))) {
            task.cancel();
            // The task stops at its next step: its connection is interrupted.
            while (!task.wait(250))
                QCoreApplication::processEvents();
            return false;
        }
        // Each wait lasts at most 250 ms, so the window and the event loop are served about four
        // times a second while the task runs.
        if (task.wait(250))
            return true;
        QCoreApplication::processEvents();
    }
}

} // namespace

QStringList ListDataTables(DbDatabase *database, bool includeClosed, bool all, int mode)
{
    QStringList names;
    if (!database)
        return names;
    const QList<DbTable *> tables = TableComponents(database);
    // The engine's list is used when asked for, or as a fallback when there are no table
    // components; clearError first makes lastError reflect this call only.
    if (all || tables.isEmpty()) {
        database->clearError();
        names = database->tableNames();
        if (database->lastError())
            ShowWarning(2063, QStringLiteral("2063;Open Database failed;") + database->lastError().text());
    } else {
        for (DbTable *table : tables) {
            // Switched-off components (negative Tag) and clones are skipped, so each table is
            // listed once under its own component.
            if (TableTag(table) < 0 || IsCloneName(table->objectName()))
                continue;
            const QString name = GetTableName(table, mode);
            if (!name.isEmpty() && (includeClosed || table->isOpen()))
                names << name;
        }
    }
    // Applies to both branches, so cached copies are left out of the engine's list as well.
    names.removeIf(IsCachedDataSetName);
    return names;
}

void RefreshTables(DbDatabase *database, DbDataSet *dataSet, int mode)
{
    // The name of dataSet is taken once and compared case-insensitively in the same mode, so a
    // query over a table refreshes every open component of that table.
    const QString name = GetTableName(dataSet, mode);
    for (DbTable *table : TableComponents(database)) {
        if (table->isOpen() && GetTableName(table, mode).compare(name, Qt::CaseInsensitive) == 0 && !table->refresh())
            ShowDbError(QStringLiteral("RefreshTables;"), table, table->lastError());
    }
}

void ReopenEnabledTables(DbDatabase *database)
{
    // Without a data module nothing is reopened, because the module decides which tables are
    // enabled.
    const TDBM *module = DBM();
    if (!module)
        return;
    for (DbTable *table : TableComponents(database)) {
        if (!module->IsTableEnabled(table))
            continue;
        // Open tables are refreshed, closed ones opened; an error is shown only when the call
        // failed and the table holds an error.
        if (!(table->isOpen() ? table->refresh() : table->open()) && table->lastError())
            ShowDbError(QStringLiteral("ReopenEnabledTables;"), table, table->lastError());
    }
}

void CloseDatabase(DbDatabase *database, bool postFirst)
{
    if (!database)
        return;
    // Posting comes before any close, so pending edits are written while all tables are still
    // open; a failed post is shown but the closing goes on.
    if (postFirst) {
        for (DbTable *table : TableComponents(database)) {
            if (table->isEditing() && !table->post())
                ShowDbError(QStringLiteral("DatasetPost;"), table, table->lastError());
        }
    }
    // Every table component is closed before the database itself.
    for (DbTable *table : TableComponents(database))
        table->close();
    database->close();
}

bool PackDataTable(DbTable *table, bool reopen)
{
    if (!table || !table->database())
        return false;
    const QString name = GetTableName(table, 0);
    Log(0, QStringLiteral("PackdataTable: <") + name + QLatin1Char('>'), LOG_INFO);
    // Taken before the close, because the pack task needs the table closed and the reopen below
    // depends on the earlier state.
    const bool wasOpen = table->isOpen();
    table->close();
    DbDatabase *database = table->database();
    // The task gets the session, the target and the engine's table name rather than the component.
    DbPackTask task(database->session(), database->target(), table->tableName());
    task.start();
    const bool withWindow = CanShowProgress();
    if (withWindow)
        ShowProgress(QString::asprintf("%s Table: %s", "Packing", qPrintable(name)), 100);
    // Returns once the task ends or the user cancels; without a window it only waits.
    const bool completed = FollowPack(task, withWindow);
    if (withWindow) {
        // The window deletes itself when closed; it is gone before we return,
        // so the next pack cannot pick up a window about to vanish.
        CloseProgress();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const int error = task.errorNumber();
    // An error number is shown only for a run that completed; after a cancel nothing is shown.
    if (completed && error != 0)
        ShowError(0, QString::asprintf("Error %d was triggered during the operation", error) + QLatin1Char(';') +
                         task.errorText());
    // Success needs both completion and no error; a failed reopen below turns it false as well.
    bool ok = completed && error == 0;
    if ((wasOpen || reopen) && !table->open()) {
        ShowDbError(QStringLiteral("PackDataTable;"), table, table->lastError());
        ok = false;
    }
    return ok;
}

// Closes the table, has the database empty it, logs message 2003 and reopens the table; with
// reopenAll every enabled table is refreshed or reopened too. False only when emptying fails, and
// the table is left closed then; a failed reopen is shown but still answers true.
bool EmptyAndReopen(DbTable *table, bool reopenAll)
{
    if (!table || !table->database())
        return false;
    const QString name = GetTableName(table, 0);
    // Closed first so the engine can empty the table.
    table->close();
    if (!table->database()->emptyTable(table->tableName())) {
        ShowDbError(QStringLiteral("EmptyAndReopen;"), name, table->database()->lastError());
        return false;
    }
    Log(2003, MessageText(2003, name), LOG_WARNING);
    if (!table->open())
        ShowDbError(QStringLiteral("EmptyAndReopen;"), table, table->lastError());
    if (reopenAll)
        ReopenEnabledTables(table->database());
    return true;
}
