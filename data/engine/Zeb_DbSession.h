#pragma once

#include "data/engine/Zeb_DbError.h"
#include "data/engine/Zeb_DbTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Where and as whom the databases of one engine are reached. A session is a
// set of settings: each DbDatabase opened on it gets its own connection, so a
// thread that needs the database (a background backup, a pack task) opens its
// own DbDatabase on the same session.
//
// Embedded (SQLite): a database is a data folder holding one SQLite file; an
// alias names a folder. Remote (PostgreSQL): a database is a database of the
// server; an alias names it (without an alias the name is used as it stands).
class DbSession {
public:
    explicit DbSession(DbEngine engine = DbEngine::Sqlite);

    DbEngine engine() const { return engine_; }

    // Server settings (PostgreSQL).
    void setHostName(const QString &host) { host_ = host; }
    const QString &hostName() const { return host_; }
    void setPort(int port) { port_ = port; }
    int port() const { return port_; }
    void setUserName(const QString &user) { user_ = user; }
    const QString &userName() const { return user_; }
    void setPassword(const QString &password) { password_ = password; }
    const QString &password() const { return password_; }
    // libpq sslmode: "disable", "prefer", "require", "verify-ca", "verify-full";
    // empty leaves libpq's default.
    void setSslMode(const QString &mode) { sslMode_ = mode; }
    const QString &sslMode() const { return sslMode_; }
    // TCP keepalives of the server connection (libpq's default: on).
    void setKeepAlives(bool on) { keepAlives_ = on; }
    bool keepAlives() const { return keepAlives_; }

    // Waiting time for connecting, for a busy SQLite file and for record
    // locks taken by atomic updates.
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }
    int timeoutMs() const { return timeoutMs_; }

    // Connections that only read: SQLite opens the file read-only (the
    // database must exist with its tables).
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool readOnly() const { return readOnly_; }

    // Name of the SQLite file inside a data folder.
    void setSqliteFileName(const QString &name) { sqliteFileName_ = name; }
    const QString &sqliteFileName() const { return sqliteFileName_; }

    // Owner data written into record locks: which station holds them.
    void setStation(int station) { station_ = station; }
    int station() const { return station_; }

    // Aliases: name (case-insensitive) -> folder (SQLite) or database name (PostgreSQL).
    void addAlias(const QString &name, const QString &target);
    void deleteAlias(const QString &name);
    bool hasAlias(const QString &name) const;
    QString aliasTarget(const QString &name) const;
    QStringList aliasNames() const;

    // Creates / removes a database: the folder (SQLite; removing deletes the
    // database file with its journal files) or the server database (PostgreSQL,
    // through the maintenance database "postgres"). `name` may be an alias.
    EDatabaseError createDatabase(const QString &name) const;
    EDatabaseError dropDatabase(const QString &name) const;
    bool databaseExists(const QString &name) const;

    // The SQLite file of a folder.
    QString sqliteFilePath(const QString &folder) const;

private:
    DbEngine engine_;
    QString host_ = QStringLiteral("127.0.0.1");
    int port_ = 5432;
    QString user_;
    QString password_;
    QString sslMode_;
    bool keepAlives_ = true;
    bool readOnly_ = false;
    int timeoutMs_ = 30000;
    QString sqliteFileName_ = QStringLiteral("Database.sqlite");
    int station_ = 0;
    QHash<QString, QString> aliases_;    // upper-cased name -> target
    QHash<QString, QString> aliasNames_; // upper-cased name -> name as given
};
