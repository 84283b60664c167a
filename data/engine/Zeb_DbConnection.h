#pragma once

#include "data/engine/Zeb_DbError.h"
#include "data/engine/Zeb_DbTypes.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class DbSession;
class QSqlError;

// A unique Qt connection name; every DbDatabase and every helper connection
// has its own, so that threads never share a connection.
QString NewConnectionName();

// Opens a Qt connection named `connectionName` to `target` (SQLite: data
// folder; PostgreSQL: database name) and prepares it: WAL journal, busy
// time-out and our SQL functions on SQLite; strict string literals and the
// session helper functions on PostgreSQL.
EDatabaseError OpenConnection(const DbSession &session, const QString &target, const QString &connectionName,
                              QSqlDatabase *database);

// Closes the connection and forgets its name. The caller must hold no other
// QSqlDatabase or QSqlQuery object of it.
void CloseConnection(QSqlDatabase *database);

// An engine error in this layer's terms: table not found 10024, damaged
// 12040, unique violation, syntax, connection and so on.
EDatabaseError MapSqlError(DbEngine engine, const QSqlError &error, const QString &context = QString());

// A short-lived connection (maintenance database, tests).
class ScopedConnection {
public:
    ScopedConnection(const DbSession &session, const QString &target);
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;

    const EDatabaseError &error() const { return error_; }
    QSqlDatabase &database() { return database_; }
    // Runs one statement (internal SQL, already in the engine's form).
    EDatabaseError exec(const QString &sql, const QVariantList &params = {});

private:
    DbEngine engine_;
    QSqlDatabase database_;
    EDatabaseError error_;
};
