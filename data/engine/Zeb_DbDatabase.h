#pragma once

#include "data/engine/Zeb_DbError.h"
#include "data/engine/Zeb_DbSession.h"
#include "data/engine/Zeb_DbSqlRewriter.h"
#include "data/engine/Zeb_DbTableDef.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QThread>
#include <QVariantList>
#include <memory>
#include <optional>

class DbDataSet;
class DbRecordLocks;
class QSqlQuery;

using DbRow = QVariantList;

// One database on a session, reached through one connection of its own. Use
// it only from the thread that opened it (another thread opens its own
// DbDatabase on the same session). Errors: every operation answers false,
// nullopt or an empty value and leaves the reason in lastError().
class DbDatabase {
public:
    explicit DbDatabase(const DbSession &session);
    ~DbDatabase();
    DbDatabase(const DbDatabase &) = delete;
    DbDatabase &operator=(const DbDatabase &) = delete;

    const DbSession &session() const { return session_; }
    DbSession &session() { return session_; }
    DbEngine engine() const { return session_.engine(); }

    // Either an alias of the session or a path (SQLite folder / PostgreSQL
    // database name); a path wins.
    void setAliasName(const QString &alias) { alias_ = alias; }
    const QString &aliasName() const { return alias_; }
    void setPath(const QString &path) { path_ = path; }
    const QString &path() const { return path_; }
    // The folder or database name actually opened.
    QString target() const;

    bool open();
    void close();
    bool isOpen() const { return database_.isValid() && database_.isOpen(); }

    const EDatabaseError &lastError() const { return lastError_; }
    void clearError() { lastError_ = EDatabaseError(); }
    bool fail(const EDatabaseError &error);
    bool fail(int code, const QString &message) { return fail(EDatabaseError(code, message)); }

    // "SQLite 3.40.1" / the server's version() text.
    QString serverVersion();
    // Unique per open connection; record locks are owned by it.
    const QString &sessionId() const { return sessionId_; }

    // Tables under the names of their definitions (folded engine names for
    // tables created outside this layer), sorted, without bookkeeping tables.
    QStringList tableNames();
    bool tableExists(const QString &name);
    // The definition merged with the engine's columns; DBERR_TABLE_NOT_FOUND
    // when the table does not exist.
    std::optional<DbTableDef> tableDef(const QString &name);
    // While one of these lives, a table's definition is checked against the
    // engine once: preparing one statement asks for its tables several
    // times, and each check is a round trip to the server.
    class DefinitionScope {
    public:
        explicit DefinitionScope(DbDatabase &database);
        ~DefinitionScope();
        DefinitionScope(const DefinitionScope &) = delete;
        DefinitionScope &operator=(const DefinitionScope &) = delete;

    private:
        DbDatabase &database_;
    };
    bool createTable(const DbTableDef &def);
    // Adds the fields to an existing table as nullable columns and to its
    // stored definition, in one transaction. Refused: a field the table has,
    // an auto-increment or required field.
    bool addFields(const QString &name, const QList<DbFieldDef> &fields);
    bool dropTable(const QString &name);
    // Removes every row; the auto-increment counter keeps its value.
    bool emptyTable(const QString &name);

    // The auto-increment counter: the last value handed out (0 for none yet).
    std::optional<qint64> autoIncValue(const QString &table);
    // The next automatic value will be value + 1.
    bool setAutoIncValue(const QString &table, qint64 value);
    // Hands out the next value of the counter in one step, so that stations
    // drawing at the same time (and automatic inserts) never get the same
    // value: the counter advanced by one and the new value. A counter that
    // reads 0 stays unchanged and gives 0.
    std::optional<qint64> advanceAutoIncValue(const QString &table);

    // Runs a statement written in the program's dialect (see RewriteProgramSql)
    // with bound values. rowsAffected may be null.
    bool execSql(const QString &programSql, const QVariantList &params = {}, int *rowsAffected = nullptr);
    // A statement of the program's dialect in the engine's form, the money
    // columns of its tables placed. A refused statement (error set) is logged
    // and left in lastError() as DBERR_SQL_SYNTAX.
    RewrittenSql rewriteSql(const QString &programSql);
    // The bound values of a rewritten statement as the engine takes them:
    // amounts in money's storage form (DBERR_BAD_VALUE for a value that is
    // no amount).
    std::optional<QVariantList> engineParams(const RewrittenSql &rewritten, const QVariantList &params);

    // Internal statements, already in the engine's form.
    bool execInternal(const QString &sql, const QVariantList &params = {}, int *rowsAffected = nullptr);
    // Every row of a (small) result; nullopt on error.
    std::optional<QList<DbRow>> selectInternal(const QString &sql, const QVariantList &params = {});
    // A prepared statement kept for reuse. Hold the pointer only while using
    // it; close() and statements that change tables drop the cache.
    std::shared_ptr<QSqlQuery> preparedQuery(const QString &sql);
    void clearStatementCache();

    // Transactions nest: inner levels are savepoints. On SQLite the outer
    // level takes the write lock at once (BEGIN IMMEDIATE), so two writers
    // never deadlock on lock upgrades.
    bool beginTransaction();
    bool commit();
    bool rollback();
    int transactionDepth() const { return transactionDepth_; }

    DbRecordLocks &locks();

    // Every table, query and cached copy created on this database and still
    // alive, in creation order: the registry of a data module's tables.
    QList<DbDataSet *> dataSets() const;
    void registerDataSet(DbDataSet *dataSet);

    QSqlDatabase &connection() { return database_; }
    // False (with DBERR_WRONG_THREAD / DBERR_NOT_OPEN) when this thread may not use it now.
    bool checkUsable();

private:
    bool ensureSystemTables();
    // What tells whether a cached definition of the table still holds.
    std::optional<QString> definitionStamp(const QString &folded, const QString &name);

    DbSession session_;
    QString alias_;
    QString path_;
    QSqlDatabase database_;
    QThread *thread_ = nullptr;
    QString sessionId_;
    EDatabaseError lastError_;
    int transactionDepth_ = 0;
    QHash<QString, std::shared_ptr<QSqlQuery>> statements_;
    // Table definitions as last read, valid while the table's stamp is
    // unchanged. SQLite: the schema version, which changes with every change
    // of any table, also by other processes. PostgreSQL: the table's oid and
    // the row versions of its catalogue rows.
    struct CachedDef {
        QString stamp;
        DbTableDef def;
        quint64 checkedInScope = 0; // the definition scope that checked it last, 0 for none
    };
    int definitionScopes_ = 0;
    quint64 definitionScopeSerial_ = 0;
    QHash<QString, CachedDef> definitions_;
    std::unique_ptr<DbRecordLocks> locks_;
    QList<QPointer<DbDataSet>> dataSets_;
};
