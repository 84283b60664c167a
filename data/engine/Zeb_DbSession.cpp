/*
 * Keeps the session's aliases and carries out creating, dropping and checking databases on either
 * engine. Aliases live in two hashes keyed by the upper-cased name: one holds the target and the
 * other the name as given, for listing. Every database method first resolves its name through
 * aliasTarget. For SQLite it works on the folder and the file inside it. For PostgreSQL it checks
 * the name with IdentifierIsValid, opens a ScopedConnection to the maintenance database "postgres"
 * and runs quoted DDL or a catalogue query there.
 */
#include "data/engine/Zeb_DbSession.h"

#include "data/engine/Zeb_DbConnection.h"
#include "data/engine/Zeb_DbSqlText.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

DbSession::DbSession(DbEngine engine) : engine_(engine)
{
}

void DbSession::addAlias(const QString &name, const QString &target)
{
    // Both hashes use the same upper-cased key, so adding "Main" after "MAIN" replaces the target
    // and also the spelling that aliasNames shows.
    aliases_.insert(name.toUpper(), target);
    aliasNames_.insert(name.toUpper(), name);
}

void DbSession::deleteAlias(const QString &name)
{
    aliases_.remove(name.toUpper());
    aliasNames_.remove(name.toUpper());
}

bool DbSession::hasAlias(const QString &name) const
{
    return aliases_.contains(name.toUpper());
}

QString DbSession::aliasTarget(const QString &name) const
{
    // A name with no alias is its own target, so callers may pass either an alias or a folder or
    // database name.
    return aliases_.value(name.toUpper(), name);
}

QStringList DbSession::aliasNames() const
{
    // QHash has no order, so the names are sorted case-insensitively; each keeps the spelling from
    // its last addAlias.
    QStringList names = aliasNames_.values();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString DbSession::sqliteFilePath(const QString &folder) const
{
    return QDir(folder).filePath(sqliteFileName_);
}

EDatabaseError DbSession::createDatabase(const QString &name) const
{
    const QString target = aliasTarget(name);
    if (engine_ == DbEngine::Sqlite) {
        // Only the folder is made here, not the SQLite file. mkpath also succeeds when the folder
        // already exists.
        if (!QDir().mkpath(target))
            return EDatabaseError(DBERR_GENERAL, QStringLiteral("cannot create folder %1").arg(target));
        return EDatabaseError();
    }
    if (!IdentifierIsValid(target))
        return EDatabaseError(DBERR_BAD_VALUE, QStringLiteral("invalid database name <%1>").arg(target));
    // CREATE DATABASE is sent over a connection to "postgres". A failed connection returns its own
    // error unchanged.
    ScopedConnection maintenance(*this, QStringLiteral("postgres"));
    if (maintenance.error())
        return maintenance.error();
    // UTF-8 with the "C" collation: text sorts by code point, as in the
    // embedded engine; template0 because other templates may carry another encoding.
    const QString sql =
        QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
            .arg(QuoteSqlIdentifier(target));
    return maintenance.exec(sql);
}

EDatabaseError DbSession::dropDatabase(const QString &name) const
{
    const QString target = aliasTarget(name);
    if (engine_ == DbEngine::Sqlite) {
        const QString file = sqliteFilePath(target);
        // The empty suffix is the database file itself, followed by its WAL and shared-memory
        // files. A missing file is skipped, but a file that exists and cannot be removed stops the
        // loop with DBERR_GENERAL, so the files after it are left in place.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFile::exists(file + suffix) && !QFile::remove(file + suffix))
                return EDatabaseError(DBERR_GENERAL, QStringLiteral("cannot remove %1").arg(file + suffix));
        }
        return EDatabaseError();
    }
    if (!IdentifierIsValid(target))
        return EDatabaseError(DBERR_BAD_VALUE, QStringLiteral("invalid database name <%1>").arg(target));
    ScopedConnection maintenance(*this, QStringLiteral("postgres"));
    if (maintenance.error())
        return maintenance.error();
    // IF EXISTS makes dropping a missing database succeed, and WITH (FORCE) ends other sessions
    // still connected to it.
    return maintenance.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QuoteSqlIdentifier(target)));
}

bool DbSession::databaseExists(const QString &name) const
{
    const QString target = aliasTarget(name);
    if (engine_ == DbEngine::Sqlite)
        return QFile::exists(sqliteFilePath(target));
    ScopedConnection maintenance(*this, QStringLiteral("postgres"));
    // A failed maintenance connection answers false, the same as a database that does not exist.
    if (maintenance.error())
        return false;
    QSqlQuery query(maintenance.database());
    query.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
    // The target goes through FoldIdentifier before it is compared with datname.
    query.addBindValue(FoldIdentifier(target));
    return query.exec() && query.next();
}
