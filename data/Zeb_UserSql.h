#pragma once

#include <QString>
#include <memory>

class DbDatabase;
class DbQuery;

// SQL that a user writes (filters, free statements of the grids, scripts)
// runs on a connection of its own that can only read:
// - SQLite: the file opened read-only, and an authorizer that lets a
//   statement read tables and call functions, nothing else: writing, ATTACH,
//   DETACH, transactions and PRAGMA (other than the catalogue pragmas the
//   program reads itself) are denied when the statement is prepared; a
//   statement is interrupted after the timeout;
// - PostgreSQL: every transaction of the connection read-only, with a
//   statement timeout, under the role [DATABASEENGINE] SqlReaderUser, which
//   holds SELECT grants only. Without that role the connection logs in as the
//   program's own user and the read-only transactions are the only guard (a
//   warning is logged when it opens).
// A statement refused there as a write runs on the program's database only
// after the SQL-script password ([SECURITY] SQLScriptPW) and only for an
// administrator or after the administrator password; without that password
// set no write runs. Each such write is logged with user, station and
// statement.

struct UserSqlSettings {
    QString readerUser;      // PostgreSQL role with SELECT grants only; empty: none
    QString readerPassword;  // plain, unscrambled from the settings
    int timeoutSeconds = 30; // how long a statement may run
};

// [DATABASEENGINE] SqlReaderUser, SqlReaderPassword (scrambled) and
// SqlReaderTimeout of the main configuration.
UserSqlSettings ReadUserSqlSettings();

// A read-only connection to the database `main` is open on, for the calling
// thread; null (the reason logged) when it cannot be opened.
std::unique_ptr<DbDatabase> OpenUserSqlDatabase(const DbDatabase &main, const UserSqlSettings &settings);

// The read-only database beside the database module's DataBase, one per
// thread, opened on first use; null without an open database module.
DbDatabase *UserSqlDatabase();
// Closes the calling thread's read-only database (the module does it when it ends).
void CloseUserSqlDatabase();

// PostgreSQL: lets the reader role read every table of the database, also
// those the program's user creates later. Nothing without a reader role or
// on SQLite. False (logged) when the grants failed.
bool GrantUserSqlReading(DbDatabase &database, const UserSqlSettings &settings);

// Why a text cannot be run as user SQL, or empty when it can: it must hold
// exactly one statement, and a DECLARE script is refused (a query written as
// WITH name AS (SELECT ...) SELECT ... takes its place).
QString UserSqlRefusal(const QString &sql);

enum class UserSqlOutcome {
    Ran,          // ran read-only
    Refused,      // refused before running (UserSqlRefusal)
    Failed,       // the engine refused it, not as a write; the error is shown
    WriteRan,     // ran as a write on `writeDatabase` after the passwords
    WriteRefused, // a write, and the passwords were not given (or none is set)
};

// Runs `sql` in `query`, which must be a query on a read-only database
// (UserSqlDatabase or OpenUserSqlDatabase; any other query is refused), as
// RunQuery does with `open` set and the log name. A write goes to
// `writeDatabase` as described above; without one (every path but the
// grid's Filter action) a write is refused.
UserSqlOutcome RunUserSql(DbQuery &query, const QString &sql, const QString &logName, DbDatabase *writeDatabase);
