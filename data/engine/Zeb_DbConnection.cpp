/*
 * Opens, prepares and closes the named Qt SQL connections for SQLite and PostgreSQL, and turns
 * engine errors into this layer's error codes. OpenConnection registers a driver connection under
 * the given name, sets the engine's options, opens it and then runs the engine's setup statements.
 * On any failure it hands the connection to CloseConnection, so the caller gets an invalid handle
 * together with the error. MapSqlError is where driver errors become codes, for this file and for
 * callers. ScopedConnection ties one such connection, under a fresh name, to the lifetime of an
 * object.
 */
#include "data/engine/Zeb_DbConnection.h"

#include "data/engine/Zeb_DbSession.h"
#include "data/engine/Zeb_DbSqlRewriter.h"
#include "data/engine/Zeb_DbSqliteFunctions.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Shared by every thread that asks for a name; the atomic increment keeps two callers from ever
// getting the same number.
QAtomicInteger<quint64> g_connectionCounter;

// An empty EDatabaseError means success; on failure the statement text goes into the message as
// context.
EDatabaseError RunSetup(DbEngine engine, QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        return MapSqlError(engine, query.lastError(), sql);
    return EDatabaseError();
}

EDatabaseError PrepareSqlite(const DbSession &session, QSqlDatabase &db)
{
    // Registered before the read-only check, so read-only connections get the functions too; a
    // registration failure counts as a connection error.
    const QString registerError = RegisterSqliteFunctions(db);
    if (!registerError.isEmpty())
        return EDatabaseError(DBERR_CONNECT, registerError);
    // The journal mode belongs to the file; the connections that write set it.
    if (session.readOnly())
        return EDatabaseError();
    // WAL lets readers and one writer of several processes work side by side.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return MapSqlError(DbEngine::Sqlite, query.lastError(), QStringLiteral("journal_mode"));
    query.finish();
    return RunSetup(DbEngine::Sqlite, db, QStringLiteral("PRAGMA synchronous=NORMAL"));
}

EDatabaseError PreparePostgres(QSqlDatabase &db)
{
    QSqlQuery icu(db);
    if (!icu.exec(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu'")))
        return MapSqlError(DbEngine::Postgres, icu.lastError(), QStringLiteral("collation"));
    // A returned row means the collation exists; the helper functions are then built for it.
    const bool icuAvailable = icu.next();
    icu.finish();
    // Backslashes in literals stay backslashes, whatever the server's default.
    QStringList setup{QStringLiteral("SET standard_conforming_strings = on"),
                      QStringLiteral("SET client_min_messages = warning"),
                      QStringLiteral("SET DateStyle = 'ISO, YMD'")};
    setup.append(PostgresSessionFunctions(icuAvailable));
    return RunSetup(DbEngine::Postgres, db, setup.join(QStringLiteral(";\n")));
}

} // namespace

QString NewConnectionName()
{
    // fetchAndAdd returns the value before the increment, so the first call gives suffix 1, the
    // second 2.
    return QStringLiteral("kalvo_db_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1) + 1);
}

EDatabaseError OpenConnection(const DbSession &session, const QString &target, const QString &connectionName,
                              QSqlDatabase *database)
{
    // Milliseconds to whole seconds, rounded down but at least 1: 2500 ms gives 2, 500 ms gives 1.
    // Only the PostgreSQL connect_timeout uses it; SQLite takes the milliseconds as they are.
    const int timeoutSeconds = std::max(1, session.timeoutMs() / 1000);
    if (session.engine() == DbEngine::Sqlite) {
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(target))
            return EDatabaseError(DBERR_CONNECT, QStringLiteral("cannot create data folder %1").arg(target));
        *database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        database->setDatabaseName(session.sqliteFilePath(target));
        // For example 5000 ms on a read-only session gives
        // "QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY".
        database->setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(session.timeoutMs()) +
                                    (session.readOnly() ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    } else {
        *database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        database->setHostName(session.hostName());
        database->setPort(session.port());
        database->setUserName(session.userName());
        database->setPassword(session.password());
        database->setDatabaseName(target);
        // For example "connect_timeout=5;sslmode=require;keepalives=0"; options whose session
        // value is empty or default are left out.
        QString options = QStringLiteral("connect_timeout=%1").arg(timeoutSeconds);
        if (!session.sslMode().isEmpty())
            options += QStringLiteral(";sslmode=") + session.sslMode();
        if (!session.keepAlives())
            options += QStringLiteral(";keepalives=0");
        database->setConnectOptions(options);
    }
    if (!database->open()) {
        EDatabaseError error = MapSqlError(session.engine(), database->lastError(), target);
        // A failed open that maps to nothing specific is reported as a connection error; specific
        // codes such as a damaged file are kept.
        if (error.code() == DBERR_GENERAL)
            error = EDatabaseError(DBERR_CONNECT, error.message());
        CloseConnection(database);
        return error;
    }
    const EDatabaseError error =
        session.engine() == DbEngine::Sqlite ? PrepareSqlite(session, *database) : PreparePostgres(*database);
    if (error)
        CloseConnection(database);
    return error;
}

void CloseConnection(QSqlDatabase *database)
{
    // Read first: once the handle is reset below, it no longer knows its name.
    const QString name = database->connectionName();
    database->close();
    *database = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

EDatabaseError MapSqlError(DbEngine engine, const QSqlError &error, const QString &context)
{
    if (!error.isValid() || error.type() == QSqlError::NoError)
        return EDatabaseError();
    const QString native = error.nativeErrorCode();
    QString message = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (!context.isEmpty())
        message += QStringLiteral(" <") + context.left(500) + QLatin1Char('>');
    int code = DBERR_GENERAL;
    if (engine == DbEngine::Sqlite) {
        // Extended SQLite result codes carry the primary code in their low byte, so masking lets
        // the checks below match either form.
        const int rc = native.toInt() & 0xff;
        const QString text = error.databaseText();
        // Order matters: text matches come before the bare codes, so a unique violation becomes a
        // key violation and only other constraint failures become bad values.
        if (text.contains(QLatin1String("no such table")))
            code = DBERR_TABLE_NOT_FOUND;
        else if (rc == 11 || rc == 26 || text.contains(QLatin1String("malformed")) ||
                 text.contains(QLatin1String("not a database")))
            code = DBERR_TABLE_DAMAGED;
        else if (text.contains(QLatin1String("UNIQUE constraint")) || text.contains(QLatin1String("PRIMARY KEY")))
            code = DBERR_KEY_VIOLATION;
        else if (rc == 19)
            code = DBERR_BAD_VALUE;
        else if (rc == 8)
            code = DBERR_READ_ONLY;
        else if (text.contains(QLatin1String("syntax error")) || text.contains(QLatin1String("no such column")))
            code = DBERR_SQL_SYNTAX;
        else if (error.type() == QSqlError::ConnectionError)
            code = DBERR_CONNECT;
    } else {
        // Exact SQLSTATE codes are tested before the class prefixes they belong to, so for example
        // 23505 is a key violation, not a bad value.
        if (native == QLatin1String("42P01"))
            code = DBERR_TABLE_NOT_FOUND;
        else if (native == QLatin1String("XX001") || native == QLatin1String("XX002"))
            code = DBERR_TABLE_DAMAGED;
        else if (native == QLatin1String("23505"))
            code = DBERR_KEY_VIOLATION;
        else if (native == QLatin1String("25006"))
            code = DBERR_READ_ONLY;
        else if (native.startsWith(QLatin1String("23")) || native.startsWith(QLatin1String("22")))
            code = DBERR_BAD_VALUE;
        else if (native.startsWith(QLatin1String("42")))
            code = DBERR_SQL_SYNTAX;
        else if (native == QLatin1String("55P03"))
            code = DBERR_RECORD_LOCKED;
        else if (native.startsWith(QLatin1String("08")) || native.startsWith(QLatin1String("28")) ||
                 native == QLatin1String("3D000") || error.type() == QSqlError::ConnectionError)
            code = DBERR_CONNECT;
    }
    return EDatabaseError(code, message);
}

ScopedConnection::ScopedConnection(const DbSession &session, const QString &target) : engine_(session.engine())
{
    // The connection opens in the constructor; callers check error() before using database().
    error_ = OpenConnection(session, target, NewConnectionName(), &database_);
}

ScopedConnection::~ScopedConnection()
{
    // A failed open has already been closed by OpenConnection and left the handle invalid, so only
    // a working connection is closed here.
    if (database_.isValid())
        CloseConnection(&database_);
}

EDatabaseError ScopedConnection::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery query(database_);
    // Without parameters the text runs as it is; with them it is prepared and the values bind by
    // position, in list order.
    if (params.isEmpty()) {
        if (!query.exec(sql))
            return MapSqlError(engine_, query.lastError(), sql);
        return EDatabaseError();
    }
    if (!query.prepare(sql))
        return MapSqlError(engine_, query.lastError(), sql);
    for (const QVariant &param : params)
        query.addBindValue(param);
    if (!query.exec())
        return MapSqlError(engine_, query.lastError(), sql);
    return EDatabaseError();
}
