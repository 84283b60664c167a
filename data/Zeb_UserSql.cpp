/*
 * Runs user-written SQL on a per-thread read-only connection and lets a write through only after
 * passwords. UserSqlDatabase keeps that connection in a thread_local slot beside the database
 * module's connection and reopens it when the module's connection or target changes.
 * OpenUserSqlDatabase guards it with an SQLite authorizer and progress handler, or with PostgreSQL
 * session settings. RunUserSql checks the text with UserSqlRefusal, runs it under the thread's
 * deadline, re-asserts read-only mode, and hands a statement that failed as a write to runWrite,
 * which asks for the script password before using the write connection.
 */
#include "data/Zeb_UserSql.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBSQLRun.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbSqlTokenizer.h"

#include <QDeadlineTimer>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace {

const QString kEngineSection = QStringLiteral("DATABASEENGINE");

// What the authorizer of this thread's read-only SQLite connections denied
// last: a statement that wanted to write. Each connection is used by the
// thread that opened it only, so the flag needs no lock.
thread_local bool g_writeDenied = false;

bool isWriteAction(int action)
{
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        return true;
    default:
        return false;
    }
}

// The catalogue pragmas the program reads on every connection (table
// definitions, the schema stamp); asked without a value to set.
bool isCataloguePragma(const char *name, const char *argument)
{
    const QByteArray pragma = QByteArray(name).toLower();
    if (pragma == "schema_version")
        return argument == nullptr;
    return pragma == "table_info" || pragma == "table_xinfo" || pragma == "index_list" || pragma == "index_info" ||
           pragma == "index_xinfo" || pragma == "foreign_key_list";
}

// Anything not allowed here returns SQLITE_DENY, which makes preparing the statement fail, so a
// denied statement does not start. Reads, SELECT, function calls and recursive CTEs pass.
int readOnlyAuthorizer(void *, int action, const char *argument1, const char *argument2, const char *, const char *)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        if (isCataloguePragma(argument1, argument2))
            return SQLITE_OK;
        break;
    case SQLITE_UPDATE:
        // The first use of a table-valued pragma (pragma_table_info) declares
        // it with checks of the schema table's columns; the file is open
        // read-only, so nothing can really be written there.
        if (qstrcmp(argument1, "sqlite_master") == 0)
            return SQLITE_OK;
        break;
    default:
        break;
    }
    // The flag is only ever set here; RunUserSql clears it before each statement and reads it
    // afterwards.
    if (isWriteAction(action))
        g_writeDenied = true;
    return SQLITE_DENY;
}

// While a user statement runs on SQLite, when it has to end (invalid: no
// limit); the progress handler interrupts it after that.
thread_local QDeadlineTimer g_sqliteDeadline{QDeadlineTimer::Forever};

// SQLite calls this every 10000 virtual machine steps, and a non-zero return interrupts the
// running statement. With the Forever deadline it never expires, so statements outside RunUserSql
// are not cut off.
int interruptAfterDeadline(void *)
{
    return g_sqliteDeadline.hasExpired() ? 1 : 0;
}

bool installAuthorizer(DbDatabase &database)
{
    // Qt's SQLite driver exposes its handle as a QVariant holding sqlite3*; the type name check
    // keeps the cast from reading the handle of another driver.
    const QVariant handle = database.connection().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection || sqlite3_set_authorizer(connection, readOnlyAuthorizer, nullptr) != SQLITE_OK)
        return false;
    sqlite3_progress_handler(connection, 10000, interruptAfterDeadline, nullptr);
    return true;
}

// PostgreSQL: every transaction of the session read-only, each statement
// limited in time. Asserted before and after each user statement, so that a
// statement that changed the session's defaults (set_config) leaves them
// changed for nothing that runs later.
bool enterReadOnly(DbDatabase &database, int timeoutSeconds)
{
    // SQLite needs nothing here, because its guards are installed once per connection by
    // installAuthorizer.
    if (database.engine() != DbEngine::Postgres)
        return true;
    // statement_timeout is given in milliseconds, so 30 seconds becomes 30000; the qint64 keeps a
    // large setting from overflowing int.
    return database.execInternal(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")) &&
           database.execInternal(QStringLiteral("SET statement_timeout = %1").arg(qint64(timeoutSeconds) * 1000));
}

// A write is recognised either by the SQLite authorizer flag or by the read-only error code of the
// database layer.
bool failedAsWrite(const EDatabaseError &error, bool writeDenied)
{
    return writeDenied || error.code() == DBERR_READ_ONLY;
}

QString statementForLog(const QString &sql)
{
    return sql.simplified();
}

UserSqlOutcome runWrite(const QString &sql, const QString &logName, DbDatabase &writeDatabase)
{
    // User name and station go into every log entry about the write.
    const QString who =
        QStringLiteral("Benutzer <%1>, Station %2: ").arg(Identity().userName).arg(Identity().stationNumber);
    const QString scriptPassword = ReadSecret(QStringLiteral("SECURITY"), QStringLiteral("SQLScriptPW"));
    // With no script password configured, a write is refused outright instead of asking for a
    // password that cannot match.
    if (scriptPassword.isEmpty()) {
        Log(0,
            QStringLiteral("Ändernde SQL-Anweisung abgewiesen (kein SQL-Skript-Passwort gesetzt), ") + who +
                statementForLog(sql),
            LOG_WARNING);
        ShowError(0, QStringLiteral("Die Anweisung ändert Daten.;Solche Anweisungen sind erst möglich, wenn ein "
                                    "Passwort für SQL-Skripte eingestellt ist."));
        return UserSqlOutcome::WriteRefused;
    }
    // Both the password prompt and CheckFunctionAccess must succeed; if either fails, the write is
    // logged and not run.
    if (!AskPassword(nullptr, scriptPassword, 0, MessageText(2080, QString()), QStringLiteral("SQL-Script")) ||
        !CheckFunctionAccess(0, false)) {
        Log(0, QStringLiteral("Ändernde SQL-Anweisung ohne Passwort abgewiesen, ") + who + statementForLog(sql),
            LOG_WARNING);
        return UserSqlOutcome::WriteRefused;
    }
    // The write is logged before it runs, so an entry exists even if the statement then fails.
    Log(0, QStringLiteral("Ändernde SQL-Anweisung, ") + who + statementForLog(sql), LOG_WARNING);
    DbQuery writer(&writeDatabase);
    // A negative RunQuery result maps to Failed, any other result to WriteRan.
    return RunQuery(&writer, sql, QString(), QString(), true, logName) < 0 ? UserSqlOutcome::Failed
                                                                           : UserSqlOutcome::WriteRan;
}

// The calling thread's read-only connection, with the main connection pointer and target it was
// opened for; UserSqlDatabase compares both on each call.
struct ThreadSlot {
    QString mainTarget;
    const DbDatabase *main = nullptr;
    std::unique_ptr<DbDatabase> database;
};

ThreadSlot &threadSlot()
{
    thread_local ThreadSlot slot;
    return slot;
}

} // namespace

UserSqlSettings ReadUserSqlSettings()
{
    UserSqlSettings settings;
    settings.readerUser = ReadSecret(kEngineSection, QStringLiteral("SqlReaderUser"));
    settings.readerPassword = ReadSecret(kEngineSection, QStringLiteral("SqlReaderPassword"));
    // The timeout is raised to at least one second, so zero, which PostgreSQL reads as no limit,
    // cannot be configured.
    if (tZeb_IniFile *ini = MainIniFile())
        settings.timeoutSeconds =
            std::max(1, ini->ReadInteger(kEngineSection, QStringLiteral("SqlReaderTimeout"), settings.timeoutSeconds));
    return settings;
}

std::unique_ptr<DbDatabase> OpenUserSqlDatabase(const DbDatabase &main, const UserSqlSettings &settings)
{
    // The reader copies the main session but is marked read-only; RunUserSql checks this flag to
    // refuse queries on any other connection.
    DbSession session = main.session();
    session.setReadOnly(true);
    if (main.engine() == DbEngine::Postgres) {
        if (settings.readerUser.trimmed().isEmpty()) {
            Log(0,
                QStringLiteral("SQL der Benutzer läuft ohne Leserolle ([DATABASEENGINE] SqlReaderUser): nur "
                               "schreibgeschützte Transaktionen schützen die Daten"),
                LOG_WARNING);
        } else {
            session.setUserName(FoldIdentifier(settings.readerUser.trimmed()));
            session.setPassword(settings.readerPassword);
        }
    }
    auto database = std::make_unique<DbDatabase>(session);
    // The main connection's target points the reader at the same database file or server database.
    database->setPath(main.target());
    // The guards differ by engine: SQLite gets the authorizer and progress handler, PostgreSQL the
    // read-only session and timeout. If opening or either guard fails, the connection is discarded
    // and null is returned.
    const bool ready =
        database->open() && (main.engine() == DbEngine::Sqlite ? installAuthorizer(*database)
                                                               : enterReadOnly(*database, settings.timeoutSeconds));
    if (!ready) {
        Log(0,
            QStringLiteral("Schreibgeschützte Verbindung für SQL der Benutzer nicht geöffnet: ") +
                database->lastError().text(),
            LOG_ERROR);
        return nullptr;
    }
    return database;
}

DbDatabase *UserSqlDatabase()
{
    ThreadSlot &slot = threadSlot();
    TDBM *module = DBM();
    DbDatabase *main = module ? module->DataBase.get() : nullptr;
    // Without an open main connection the thread's reader is closed too, so it never outlives the
    // connection it mirrors.
    if (!main || !main->isOpen()) {
        CloseUserSqlDatabase();
        return nullptr;
    }
    // The module reconnected (another server or folder): reconnect too.
    if (slot.database && (slot.main != main || slot.mainTarget != main->target() || !slot.database->isOpen()))
        CloseUserSqlDatabase();
    // If opening fails, database stays null while main and target are recorded, so the next call
    // tries to open again.
    if (!slot.database) {
        slot.database = OpenUserSqlDatabase(*main, ReadUserSqlSettings());
        slot.main = main;
        slot.mainTarget = main->target();
    }
    return slot.database.get();
}

void CloseUserSqlDatabase()
{
    ThreadSlot &slot = threadSlot();
    slot.database.reset();
    slot.main = nullptr;
    slot.mainTarget.clear();
}

bool GrantUserSqlReading(DbDatabase &database, const UserSqlSettings &settings)
{
    // Nothing is granted on SQLite or without a configured role, and that counts as success.
    if (database.engine() != DbEngine::Postgres || settings.readerUser.trimmed().isEmpty())
        return true;
    // QuoteSqlIdentifier gives an empty text for a name it cannot quote; such a name is refused
    // here instead of being put into the statement.
    const QString role = QuoteSqlIdentifier(settings.readerUser.trimmed());
    if (role.isEmpty()) {
        Log(0,
            QStringLiteral("SqlReaderUser <") + settings.readerUser + QStringLiteral("> ist kein gültiger Rollenname"),
            LOG_ERROR);
        return false;
    }
    // The first grant covers existing tables, the second covers tables this user creates later;
    // the second runs only if the first succeeded.
    const bool granted =
        database.execInternal(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO ") + role) &&
        database.execInternal(QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT ON TABLES TO ") +
                              role);
    if (!granted)
        Log(0,
            QStringLiteral("Leserechte für ") + role + QStringLiteral(" nicht vergeben: ") +
                database.lastError().text(),
            LOG_ERROR);
    return granted;
}

QString UserSqlRefusal(const QString &sql)
{
    const QStringList statements = SplitSqlScript(sql);
    if (statements.isEmpty())
        return QStringLiteral("Der Text enthält keine SQL-Anweisung.");
    // A text that splits into two statements is refused with the count 2.
    if (statements.size() > 1)
        return QStringLiteral("Es kann nur eine SQL-Anweisung auf einmal ausgeführt werden (%1 gefunden).")
            .arg(statements.size());
    QString error;
    // Only the first token that is neither whitespace nor a comment is checked, so the test looks
    // only at how the statement begins.
    for (const SqlToken &token : TokenizeSql(statements.first(), &error)) {
        if (token.kind == SqlTokenKind::Space || token.kind == SqlTokenKind::Comment)
            continue;
        if (token.isWord("DECLARE"))
            return QStringLiteral("DECLARE-Skripte werden nicht ausgeführt.;Eine Abfrage der Form "
                                  "WITH name AS (SELECT ...) SELECT ... FROM name leistet dasselbe.");
        break;
    }
    return QString();
}

UserSqlOutcome RunUserSql(DbQuery &query, const QString &sql, const QString &logName, DbDatabase *writeDatabase)
{
    const QString refusal = UserSqlRefusal(sql);
    if (!refusal.isEmpty()) {
        ShowError(0, refusal);
        return UserSqlOutcome::Refused;
    }
    DbDatabase *database = query.database();
    // A query on a connection without the read-only session flag is refused before anything runs.
    if (database && !database->session().readOnly()) {
        Log(0, QStringLiteral("RunUserSql(): die Abfrage liegt nicht auf der schreibgeschützten Verbindung"),
            LOG_ERROR);
        return UserSqlOutcome::Failed;
    }
    // The settings are read again on each run, so a changed timeout applies without reopening the
    // connection.
    const int timeout = ReadUserSqlSettings().timeoutSeconds;
    if (!database || !enterReadOnly(*database, timeout)) {
        ShowError(0, database ? database->lastError().text() : QStringLiteral("Keine Datenbank für SQL-Abfragen"));
        return UserSqlOutcome::Failed;
    }
    // The write flag and the deadline are thread_local and set just around the run. The deadline
    // goes back to Forever afterwards, so later internal statements on this connection are not
    // interrupted.
    g_writeDenied = false;
    g_sqliteDeadline.setRemainingTime(qint64(timeout) * 1000);
    EDatabaseError error;
    const int result = RunQueryQuietly(&query, sql, QString(), QString(), true, logName, &error);
    g_sqliteDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    // The flag is copied right after the run, before any other statement can pass through the
    // authorizer.
    const bool writeDenied = g_writeDenied;
    // Re-asserting read-only mode after the run undoes any session change the statement made; a
    // failure here is only logged, and the statement's own outcome stands.
    if (!enterReadOnly(*database, timeout))
        Log(0, QStringLiteral("SQL-Verbindung nicht wieder schreibgeschützt: ") + database->lastError().text(),
            LOG_ERROR);
    if (result >= 0)
        return UserSqlOutcome::Ran;
    // A statement denied as a write with no write database is refused and logged. With one,
    // runWrite decides after the passwords. Any other failure shows the engine's error.
    if (failedAsWrite(error, writeDenied) && !writeDatabase) {
        Log(0,
            QStringLiteral("Ändernde SQL-Anweisung außerhalb des Filters abgewiesen, Benutzer <%1>, Station %2: ")
                    .arg(Identity().userName)
                    .arg(Identity().stationNumber) +
                statementForLog(sql),
            LOG_WARNING);
        ShowError(0, QStringLiteral("Die Anweisung ändert Daten.;Hier werden nur Abfragen ausgeführt."));
        return UserSqlOutcome::WriteRefused;
    }
    if (failedAsWrite(error, writeDenied))
        return runWrite(sql, logName, *writeDatabase);
    ShowError(0, error.text());
    return UserSqlOutcome::Failed;
}
