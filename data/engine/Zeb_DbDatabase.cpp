/*
 * Runs one database connection for a single thread: opening it, guarding every call, running SQL,
 * nesting transactions and keeping table definitions. open() binds the connection to the calling
 * thread and creates the system tables; checkUsable() then refuses any call while closed or from
 * another thread. Internal SQL goes through execInternal and selectInternal over a cache of
 * prepared statements, while program SQL is first rewritten by rewriteSql and its money parameters
 * converted by engineParams. Transactions nest as savepoints counted by transactionDepth_.
 * tableDef merges the stored dictionary definition with the engine's catalogue and caches it per
 * table, checked against a change stamp; schema changes clear the statement cache and update the
 * dictionary in the same transaction.
 */
#include "data/engine/Zeb_DbDatabase.h"

#include "core/Zeb_Log.h"
#include "data/engine/Zeb_DbConnection.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbDdl.h"
#include "data/engine/Zeb_DbRecordLocks.h"
#include "data/engine/Zeb_DbSqlRewriter.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbValueCodec.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

// Type of a column that no definition describes, from the engine's type text.
DbFieldDef FieldFromEngineType(const QString &name, const QString &typeText, bool notNull)
{
    // Branch order matters: "VARCHAR(40)" gives String of size 40, "TIMESTAMP" is caught before
    // the TIME test, "numeric(12,4)" becomes Money, "double precision" Float, an empty type Blob,
    // and any other text such as "TEXT" becomes Memo.
    DbFieldDef field;
    field.name = name;
    field.required = notNull;
    const QString t = typeText.toUpper();
    // Static, so it is compiled once; it captures the first single number in parentheses, and a
    // pair such as "(12,4)" does not match.
    static const QRegularExpression sizePattern(QStringLiteral("\\((\\d+)\\)"));
    const QRegularExpressionMatch size = sizePattern.match(t);
    if (t.contains(QLatin1String("CHAR")) && size.hasMatch()) {
        field.type = DbFieldType::String;
        field.size = size.captured(1).toInt();
    } else if (t.contains(QLatin1String("TIMESTAMP")) || t.contains(QLatin1String("DATETIME"))) {
        field.type = DbFieldType::DateTime;
    } else if (t.startsWith(QLatin1String("DATE"))) {
        field.type = DbFieldType::Date;
    } else if (t.startsWith(QLatin1String("TIME"))) {
        field.type = DbFieldType::Time;
    } else if (t.contains(QLatin1String("BOOL"))) {
        field.type = DbFieldType::Boolean;
    } else if (t == QLatin1String("SMALLINT")) {
        field.type = DbFieldType::SmallInt;
    } else if (typeText == QLatin1String("integer")) {
        field.type = DbFieldType::Integer;
    } else if (t.contains(QLatin1String("INT"))) {
        field.type = DbFieldType::LargeInt;
    } else if (t.startsWith(QLatin1String("NUMERIC")) || t.startsWith(QLatin1String("DECIMAL"))) {
        field.type = DbFieldType::Money;
    } else if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
               t.contains(QLatin1String("DOUB"))) {
        field.type = DbFieldType::Float;
    } else if (t.contains(QLatin1String("BLOB")) || t == QLatin1String("BYTEA") || t.isEmpty()) {
        field.type = DbFieldType::Blob;
    } else {
        field.type = DbFieldType::Memo;
    }
    return field;
}

} // namespace

DbDatabase::DbDatabase(const DbSession &session) : session_(session)
{
}

DbDatabase::~DbDatabase()
{
    // Closing releases record locks and rolls back an open transaction before the connection goes.
    close();
}

QList<DbDataSet *> DbDatabase::dataSets() const
{
    QList<DbDataSet *> alive;
    // A QPointer turns null when its data set is deleted, so only live ones are returned.
    for (const QPointer<DbDataSet> &dataSet : dataSets_)
        if (dataSet)
            alive.append(dataSet.data());
    return alive;
}

void DbDatabase::registerDataSet(DbDataSet *dataSet)
{
    // Dead entries are pruned on every registration so the list does not grow with deleted data
    // sets.
    dataSets_.removeIf([](const QPointer<DbDataSet> &entry) { return entry.isNull(); });
    dataSets_.append(dataSet);
}

QString DbDatabase::target() const
{
    // An explicit path wins over the alias.
    if (!path_.isEmpty())
        return path_;
    return session_.aliasTarget(alias_);
}

bool DbDatabase::fail(const EDatabaseError &error)
{
    lastError_ = error;
    return false;
}

bool DbDatabase::open()
{
    if (isOpen())
        return true;
    clearError();
    if (target().isEmpty())
        return fail(DBERR_CONNECT, QStringLiteral("database without alias or path"));
    // Every open gets a new connection name, so a reopen never meets the name it used before.
    const EDatabaseError error = OpenConnection(session_, target(), NewConnectionName(), &database_);
    if (error)
        return fail(error);
    // Calls from any other thread are refused by checkUsable from now on.
    thread_ = QThread::currentThread();
    sessionId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!ensureSystemTables()) {
        // The error is copied before close() and set again, so the caller sees the system-table
        // failure whatever close() does.
        const EDatabaseError keep = lastError_;
        close();
        return fail(keep);
    }
    return true;
}

void DbDatabase::close()
{
    // Closing a database that never opened, or is already closed, does nothing.
    if (!database_.isValid())
        return;
    // Locks are released while the connection still works; after CloseConnection they could not
    // be.
    if (locks_)
        locks_->releaseAll();
    locks_.reset();
    if (transactionDepth_ > 0) {
        QSqlQuery query(database_);
        // The rollback's result is ignored; the connection is closed next either way.
        query.exec(QStringLiteral("ROLLBACK"));
        transactionDepth_ = 0;
    }
    // Cached queries hold the connection, and CloseConnection requires that no other query object
    // of it remains.
    statements_.clear();
    definitions_.clear();
    CloseConnection(&database_);
    thread_ = nullptr;
}

bool DbDatabase::checkUsable()
{
    if (!isOpen())
        return fail(DBERR_NOT_OPEN, QStringLiteral("database %1 is not open").arg(target()));
    if (QThread::currentThread() != thread_)
        return fail(DBERR_WRONG_THREAD, QStringLiteral("database %1 used from another thread").arg(target()));
    return true;
}

DbRecordLocks &DbDatabase::locks()
{
    // Created on first use and dropped on close.
    if (!locks_)
        locks_ = std::make_unique<DbRecordLocks>(*this);
    return *locks_;
}

bool DbDatabase::ensureSystemTables()
{
    if (engine() == DbEngine::Sqlite) {
        const auto rows =
            selectInternal(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                          "name IN ('kalvo_dictionary', 'kalvo_autoinc', 'kalvo_locks')"));
        if (!rows)
            return false;
        // SQLite must have all three system tables; any fewer leads to the creation below.
        if (rows->value(0).value(0).toInt() == 3)
            return true;
    } else {
        const auto rows = selectInternal(QStringLiteral("SELECT to_regclass('kalvo_dictionary') IS NOT NULL"));
        if (!rows)
            return false;
        // On PostgreSQL only the dictionary table's existence is checked.
        if (rows->value(0).value(0).toBool())
            return true;
    }
    if (!beginTransaction())
        return false;
    // Several stations may open a fresh server database at the same moment.
    if (engine() == DbEngine::Postgres && !execInternal(QStringLiteral("SELECT pg_advisory_xact_lock(7420815)"))) {
        rollback();
        return false;
    }
    for (const QString &sql : CreateSystemTablesStatements(engine())) {
        if (!execInternal(sql)) {
            // The first error is kept over anything the rollback might record.
            const EDatabaseError keep = lastError_;
            rollback();
            return fail(keep);
        }
    }
    return commit();
}

QString DbDatabase::serverVersion()
{
    if (!checkUsable())
        return QString();
    const auto rows =
        selectInternal(engine() == DbEngine::Sqlite ? QStringLiteral("SELECT 'SQLite ' || sqlite_version()")
                                                    : QStringLiteral("SELECT version()"));
    // An empty string on any failure.
    return rows && !rows->isEmpty() ? rows->first().value(0).toString() : QString();
}

bool DbDatabase::execInternal(const QString &sql, const QVariantList &params, int *rowsAffected)
{
    if (!checkUsable())
        return false;
    // These are not cached either: each call uses a fresh query object.
    if (params.isEmpty()) {
        // Statements without values (DDL among them) are not prepared.
        QSqlQuery query(database_);
        if (!query.exec(sql))
            return fail(MapSqlError(engine(), query.lastError(), sql));
        if (rowsAffected)
            *rowsAffected = query.numRowsAffected();
        return true;
    }
    const std::shared_ptr<QSqlQuery> query = preparedQuery(sql);
    if (!query)
        return false;
    for (int i = 0; i < params.size(); ++i)
        query->bindValue(i, params[i]);
    const bool ok = query->exec();
    if (rowsAffected)
        *rowsAffected = ok ? query->numRowsAffected() : 0;
    const QSqlError error = query->lastError();
    // The error is copied first; finish() frees the result so the cached statement can run again.
    query->finish();
    if (!ok)
        return fail(MapSqlError(engine(), error, sql));
    return true;
}

std::optional<QList<DbRow>> DbDatabase::selectInternal(const QString &sql, const QVariantList &params)
{
    if (!checkUsable())
        return std::nullopt;
    // Selects are always prepared and cached, with or without parameters.
    const std::shared_ptr<QSqlQuery> query = preparedQuery(sql);
    if (!query)
        return std::nullopt;
    for (int i = 0; i < params.size(); ++i)
        query->bindValue(i, params[i]);
    if (!query->exec()) {
        fail(MapSqlError(engine(), query->lastError(), sql));
        query->finish();
        return std::nullopt;
    }
    QList<DbRow> rows;
    const int columns = query->record().count();
    while (query->next()) {
        DbRow row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query->value(i));
        rows.append(row);
    }
    const QSqlError error = query->lastError();
    query->finish();
    // An error raised while fetching rows is only visible after the loop.
    if (error.isValid() && error.type() != QSqlError::NoError) {
        fail(MapSqlError(engine(), error, sql));
        return std::nullopt;
    }
    return rows;
}

std::shared_ptr<QSqlQuery> DbDatabase::preparedQuery(const QString &sql)
{
    if (!checkUsable())
        return nullptr;
    // The cache is keyed by the exact SQL text, so differently spaced texts are separate entries.
    if (const std::shared_ptr<QSqlQuery> cached = statements_.value(sql))
        return cached;
    // At 256 statements the whole cache is dropped, not the oldest entry: the 257th distinct text
    // starts an empty cache.
    if (statements_.size() >= 256)
        statements_.clear();
    auto query = std::make_shared<QSqlQuery>(database_);
    // The server driver reads a forward-only result row by row, one result
    // object per row. Every read through here is bounded (a window, or rows
    // collected whole anyway), so on the server the result comes in one piece.
    query->setForwardOnly(engine() == DbEngine::Sqlite);
    // High precision keeps numeric values from being rounded through double.
    query->setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query->prepare(sql)) {
        fail(MapSqlError(engine(), query->lastError(), sql));
        // A statement that fails to prepare is not cached.
        return nullptr;
    }
    statements_.insert(sql, query);
    return query;
}

void DbDatabase::clearStatementCache()
{
    // Resetting checkedInScope forces tableDef to read the stamp again even inside a scope.
    statements_.clear();
    // Called before every change of a table: its definition is checked again.
    for (CachedDef &cached : definitions_)
        cached.checkedInScope = 0;
}

DbDatabase::DefinitionScope::DefinitionScope(DbDatabase &database) : database_(database)
{
    // Only the outermost scope takes a new serial, so nested scopes share one round of checks.
    if (database_.definitionScopes_++ == 0)
        ++database_.definitionScopeSerial_;
}

DbDatabase::DefinitionScope::~DefinitionScope()
{
    --database_.definitionScopes_;
}

bool DbDatabase::execSql(const QString &programSql, const QVariantList &params, int *rowsAffected)
{
    if (!checkUsable())
        return false;
    const RewrittenSql rewritten = rewriteSql(programSql);
    // rewriteSql has already recorded the error.
    if (!rewritten.error.isEmpty())
        return false;
    // A statement rewritten to nothing succeeds with 0 rows affected.
    if (rewritten.noOp || rewritten.sql.isEmpty()) {
        if (rowsAffected)
            *rowsAffected = 0;
        return true;
    }
    static const QRegularExpression ddl(QStringLiteral("^\\s*(create|alter|drop)\\b"));
    // Matched on the rewritten text: a statement that begins with create, alter or drop.
    if (ddl.match(rewritten.sql).hasMatch())
        clearStatementCache(); // plans of changed tables must not be reused
    const std::optional<QVariantList> bound = engineParams(rewritten, params);
    // bound is empty when a money value could not be converted; engineParams has set the error.
    return bound && execInternal(rewritten.sql, *bound, rowsAffected);
}

RewrittenSql DbDatabase::rewriteSql(const QString &programSql)
{
    const auto fieldsOf = [this](const QString &table) {
        const std::optional<DbTableDef> def = tableDef(table);
        // A lookup failure only means the rewriter gets no fields, so its error is not left
        // behind.
        clearError();
        return def ? def->fields() : QList<DbFieldDef>();
    };
    RewrittenSql rewritten = RewriteProgramSql(programSql, engine(), fieldsOf);
    if (!rewritten.error.isEmpty()) {
        Log(0, QStringLiteral("SQL-Anweisung abgelehnt: ") + rewritten.error, LOG_ERROR);
        fail(DBERR_SQL_SYNTAX, rewritten.error);
    }
    return rewritten;
}

std::optional<QVariantList> DbDatabase::engineParams(const RewrittenSql &rewritten, const QVariantList &params)
{
    QVariantList bound = params;
    DbFieldDef money;
    money.type = DbFieldType::Money;
    for (const int index : rewritten.moneyParams) {
        // Indexes past the supplied values are skipped, not reported.
        if (index >= bound.size())
            continue;
        // Named by its one-based position, so a bad value at index 0 is reported as "?1".
        money.name = QStringLiteral("?%1").arg(index + 1);
        EDatabaseError error;
        const QVariant value = NormalizeFieldValue(money, bound[index], &error);
        if (error) {
            fail(error);
            return std::nullopt;
        }
        // The normalized amount is bound in the form the engine stores money in.
        bound[index] = ToStorageValue(engine(), DbFieldType::Money, value);
    }
    return bound;
}

bool DbDatabase::beginTransaction()
{
    if (!checkUsable())
        return false;
    // Depth 0 opens the transaction (IMMEDIATE on SQLite takes the write lock at once); deeper
    // levels open a savepoint numbered by the depth before the increment, so the second level
    // creates savepoint 1.
    const QString sql = transactionDepth_ == 0 ? (engine() == DbEngine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                                               : QStringLiteral("BEGIN"))
                                               : QStringLiteral("SAVEPOINT kalvo_sp_%1").arg(transactionDepth_);
    QSqlQuery query(database_);
    if (!query.exec(sql))
        return fail(EDatabaseError(DBERR_TRANSACTION, MapSqlError(engine(), query.lastError(), sql).message()));
    ++transactionDepth_;
    return true;
}

bool DbDatabase::commit()
{
    if (!checkUsable())
        return false;
    if (transactionDepth_ == 0)
        return fail(DBERR_TRANSACTION, QStringLiteral("commit without transaction"));
    // At depth 2 this releases savepoint 1, the one beginTransaction made at depth 1.
    const QString sql = transactionDepth_ == 1
                            ? QStringLiteral("COMMIT")
                            : QStringLiteral("RELEASE SAVEPOINT kalvo_sp_%1").arg(transactionDepth_ - 1);
    QSqlQuery query(database_);
    if (!query.exec(sql)) {
        const EDatabaseError error(DBERR_TRANSACTION, MapSqlError(engine(), query.lastError(), sql).message());
        query.finish();
        // A failed commit is rolled back at the same level, and that rollback lowers the depth.
        rollback();
        return fail(error);
    }
    --transactionDepth_;
    return true;
}

bool DbDatabase::rollback()
{
    if (!checkUsable())
        return false;
    if (transactionDepth_ == 0)
        return fail(DBERR_TRANSACTION, QStringLiteral("rollback without transaction"));
    QSqlQuery query(database_);
    bool ok;
    if (transactionDepth_ == 1) {
        ok = query.exec(QStringLiteral("ROLLBACK"));
        // A failed COMMIT may already have ended the transaction.
        if (!ok && query.lastError().databaseText().contains(QLatin1String("no transaction")))
            ok = true;
    } else {
        const QString name = QStringLiteral("kalvo_sp_%1").arg(transactionDepth_ - 1);
        // The savepoint is rolled back to and then released, so it no longer exists at the lower
        // level.
        ok = query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name) &&
             query.exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
    }
    const EDatabaseError error =
        ok ? EDatabaseError() : EDatabaseError(DBERR_TRANSACTION, MapSqlError(engine(), query.lastError()).message());
    // The depth drops even when the rollback failed, so each begin is still matched by one end.
    --transactionDepth_;
    if (transactionDepth_ == 0 && locks_)
        locks_->reassert();
    return ok ? true : fail(error);
}

QStringList DbDatabase::tableNames()
{
    if (!checkUsable())
        return {};
    const auto tables =
        selectInternal(engine() == DbEngine::Sqlite
                           ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")
                           : QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"));
    // The dictionary maps folded names to the stored definition, whose name keeps the spelling it
    // was created with.
    const auto names = selectInternal(QStringLiteral("SELECT table_name, definition FROM kalvo_dictionary"));
    if (!tables || !names)
        return {};
    QHash<QString, QString> display;
    for (const DbRow &row : *names) {
        const std::optional<DbTableDef> def = DbTableDef::fromJson(row.value(1).toString());
        if (def)
            display.insert(row.value(0).toString(), def->name());
    }
    QStringList result;
    for (const DbRow &row : *tables) {
        const QString folded = row.value(0).toString();
        // System tables are hidden; a table without a dictionary entry is listed by its folded
        // name.
        if (!IsSystemTableName(folded))
            result.append(display.value(folded, folded));
    }
    result.sort(Qt::CaseInsensitive);
    return result;
}

bool DbDatabase::tableExists(const QString &name)
{
    // An invalid name answers false without setting an error.
    if (!checkUsable() || !IdentifierIsValid(name))
        return false;
    const auto rows = selectInternal(
        engine() == DbEngine::Sqlite ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?")
                                     : QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname = current_schema() "
                                                      "AND tablename = ?"),
        {FoldIdentifier(name)});
    return rows && !rows->isEmpty();
}

std::optional<QString> DbDatabase::definitionStamp(const QString &folded, const QString &name)
{
    if (engine() == DbEngine::Sqlite) {
        // The schema version covers the whole SQLite file, so a change to any table makes every
        // cached definition get read again.
        const auto version = selectInternal(QStringLiteral("PRAGMA schema_version"));
        return version ? std::optional<QString>(version->value(0).value(0).toString()) : std::nullopt;
    }
    // Every change of a column, of the primary key or of the stored
    // definition writes a new catalogue row version with a new xmin, and a
    // table made anew has a new oid. One short row, where the description
    // itself would be many rows and the whole stored definition.
    const auto stamp =
        selectInternal(QStringLiteral("SELECT t.oid::bigint, "
                                      "(SELECT string_agg(a.attnum || ':' || a.xmin::text, ',' ORDER BY a.attnum) "
                                      "FROM pg_attribute a WHERE a.attrelid = t.oid AND a.attnum > 0), "
                                      "(SELECT string_agg(i.xmin::text, ',') FROM pg_index i "
                                      "WHERE i.indrelid = t.oid AND i.indisprimary), "
                                      "(SELECT d.xmin::text FROM kalvo_dictionary d WHERE d.table_name = ?) "
                                      "FROM (SELECT to_regclass(?) AS oid) t"),
                       {folded, QuoteSqlIdentifier(name)});
    if (!stamp)
        return std::nullopt;
    // The outer select always yields one row; a missing table shows as a null oid.
    const DbRow &row = stamp->first();
    if (row.value(0).isNull()) {
        fail(DBERR_TABLE_NOT_FOUND, QStringLiteral("Table %1 not found").arg(name));
        return std::nullopt;
    }
    QStringList parts;
    for (const QVariant &part : row)
        parts << part.toString();
    // Parts join as oid/columns/primary key/dictionary version; a null part becomes an empty
    // string.
    return parts.join(QLatin1Char('/'));
}

std::optional<DbTableDef> DbDatabase::tableDef(const QString &name)
{
    if (!checkUsable())
        return std::nullopt;
    if (!IdentifierIsValid(name)) {
        fail(DBERR_TABLE_NOT_FOUND, QStringLiteral("invalid table name <%1>").arg(name));
        return std::nullopt;
    }
    const QString folded = FoldIdentifier(name);
    // Scope 0 means no DefinitionScope is active; then the stamp is always read.
    const quint64 scope = definitionScopes_ > 0 ? definitionScopeSerial_ : 0;
    const auto cached = definitions_.find(folded);
    // Inside a scope, a definition already checked in the same scope is returned without any
    // query.
    if (cached != definitions_.end() && scope != 0 && cached->checkedInScope == scope)
        return cached->def;
    // The stamp is read before the description: a change in between leaves
    // the old stamp with the new description, and the next lookup reads again.
    const std::optional<QString> stamp = definitionStamp(folded, name);
    if (!stamp)
        return std::nullopt;
    // An unchanged stamp keeps the cached definition and marks it checked for this scope.
    if (cached != definitions_.end() && cached->stamp == *stamp) {
        cached->checkedInScope = scope;
        return cached->def;
    }
    const bool lite = engine() == DbEngine::Sqlite;
    const auto storedText =
        selectInternal(QStringLiteral("SELECT definition FROM kalvo_dictionary WHERE table_name = ?"), {folded});
    if (!storedText)
        return std::nullopt;
    // SQLite looks up the folded name, PostgreSQL the quoted original spelling through
    // to_regclass.
    const auto columns = selectInternal(
        lite ? QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid")
             : QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                              "coalesce(array_position(i.indkey::int2[], a.attnum), 0) "
                              "FROM pg_attribute a LEFT JOIN pg_index i ON i.indrelid = a.attrelid AND i.indisprimary "
                              "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped "
                              "ORDER BY a.attnum"),
        {lite ? folded : QuoteSqlIdentifier(name)});
    if (!columns)
        return std::nullopt;
    // No columns means no such table.
    if (columns->isEmpty()) {
        fail(DBERR_TABLE_NOT_FOUND, QStringLiteral("Table %1 not found").arg(name));
        return std::nullopt;
    }
    // A missing or unreadable dictionary entry leaves only the engine's column types.
    const std::optional<DbTableDef> stored =
        storedText->isEmpty() ? std::nullopt : DbTableDef::fromJson(storedText->first().value(0).toString());
    DbTableDef def(stored ? stored->name() : folded, stored ? stored->description() : QString());
    QMap<int, QString> primaryFields;
    for (const DbRow &column : *columns) {
        const QString columnName = column.value(0).toString();
        const DbFieldDef *known = stored ? stored->field(columnName) : nullptr;
        const DbFieldDef engineField =
            FieldFromEngineType(columnName, column.value(1).toString(), column.value(2).toBool());
        // The stored field definition wins over what the engine type suggests.
        DbFieldDef field = known ? *known : engineField;
        // A restructuring script may have widened or narrowed a text column;
        // values are cut to the size the engine keeps, not to the stored one.
        if (known && known->type == DbFieldType::String && engineField.type == DbFieldType::String)
            field.size = engineField.size;
        def.addField(field);
        // The value is the column's one-based place in the primary key; the QMap orders by it, so
        // columns with key places 2 and 1 form the key in the order 1, 2.
        if (column.value(3).toInt() > 0)
            primaryFields.insert(column.value(3).toInt(), field.name);
    }
    if (stored) {
        for (const DbIndexDef &index : stored->indexes()) {
            bool present = true;
            for (const QString &field : index.fields)
                present = present && def.field(field);
            // A stored index that names a field the table no longer has is left out.
            if (!present)
                continue;
            if (index.primary)
                def.setPrimaryKey(index.fields, index.name);
            else
                def.addIndex(index.name, index.fields, index.unique);
        }
    } else if (!primaryFields.isEmpty()) {
        def.setPrimaryKey(primaryFields.values());
    }
    // Cached with the stamp read before the description, so a change in between is caught by the
    // next lookup.
    definitions_.insert(folded, {*stamp, def, scope});
    return def;
}

bool DbDatabase::createTable(const DbTableDef &def)
{
    if (!checkUsable())
        return false;
    const QString invalid = def.validate();
    if (!invalid.isEmpty())
        return fail(DBERR_BAD_VALUE, invalid);
    // The name is checked in its folded form, so a table differing only in letter case counts as
    // existing.
    if (tableExists(def.name()))
        return fail(DBERR_TABLE_EXISTS, QStringLiteral("Table %1 already exists").arg(def.name()));
    clearStatementCache();
    if (!beginTransaction())
        return false;
    QStringList statements = CreateTableStatements(engine(), def);
    bool ok = true;
    for (const QString &sql : statements) {
        ok = execInternal(sql);
        if (!ok)
            break;
    }
    // The dictionary row is written in the same transaction as the table, so either both exist or
    // neither.
    ok = ok && execInternal(QStringLiteral("INSERT INTO kalvo_dictionary (table_name, definition) VALUES (?, ?)"),
                            {FoldIdentifier(def.name()), def.toJson()});
    if (!ok) {
        const EDatabaseError keep = lastError_;
        rollback();
        return fail(keep);
    }
    return commit();
}

bool DbDatabase::addFields(const QString &name, const QList<DbFieldDef> &fields)
{
    if (!checkUsable())
        return false;
    const std::optional<DbTableDef> current = tableDef(name);
    if (!current)
        return false;
    DbTableDef extended = *current;
    for (const DbFieldDef &field : fields) {
        // Checked against the extended definition, so a name repeated within the new fields is
        // caught too.
        if (extended.field(field.name))
            return fail(DBERR_BAD_VALUE, QStringLiteral("Field %1 exists in %2").arg(field.name, name));
        // Rows that exist already cannot hold a value for such a column.
        if (field.type == DbFieldType::AutoInc || field.required)
            return fail(DBERR_BAD_VALUE,
                        QStringLiteral("Field %1 cannot be added to %2 with rows").arg(field.name, name));
        extended.addField(field);
    }
    // The whole extended definition is validated before anything is written.
    const QString invalid = extended.validate();
    if (!invalid.isEmpty())
        return fail(DBERR_BAD_VALUE, invalid);
    const QString folded = FoldIdentifier(name);
    clearStatementCache();
    if (!beginTransaction())
        return false;
    bool ok = true;
    for (const QString &sql : AddColumnStatements(engine(), name, fields)) {
        ok = execInternal(sql);
        if (!ok)
            break;
    }
    // The dictionary entry is replaced by a delete and an insert inside the transaction.
    ok = ok && execInternal(QStringLiteral("DELETE FROM kalvo_dictionary WHERE table_name = ?"), {folded}) &&
         execInternal(QStringLiteral("INSERT INTO kalvo_dictionary (table_name, definition) VALUES (?, ?)"),
                      {folded, extended.toJson()});
    if (!ok) {
        const EDatabaseError keep = lastError_;
        rollback();
        return fail(keep);
    }
    if (!commit())
        return false;
    // Dropped only after the commit, so the next lookup rebuilds the definition from the new
    // state.
    definitions_.remove(folded);
    return true;
}

bool DbDatabase::dropTable(const QString &name)
{
    if (!checkUsable())
        return false;
    if (!tableExists(name))
        return fail(DBERR_TABLE_NOT_FOUND, QStringLiteral("Table %1 not found").arg(name));
    clearStatementCache();
    if (!beginTransaction())
        return false;
    const QString folded = FoldIdentifier(name);
    bool ok = execInternal(QStringLiteral("DROP TABLE ") + QuoteSqlIdentifier(name)) &&
              execInternal(QStringLiteral("DELETE FROM kalvo_dictionary WHERE table_name = ?"), {folded});
    // On SQLite the counter and lock rows of the table are removed as well.
    if (ok && engine() == DbEngine::Sqlite) {
        ok = execInternal(QStringLiteral("DELETE FROM kalvo_autoinc WHERE table_name = ?"), {folded}) &&
             execInternal(QStringLiteral("DELETE FROM kalvo_locks WHERE table_name = ?"), {folded});
    }
    if (!ok) {
        const EDatabaseError keep = lastError_;
        rollback();
        return fail(keep);
    }
    return commit();
}

bool DbDatabase::emptyTable(const QString &name)
{
    if (!checkUsable())
        return false;
    if (!IdentifierIsValid(name))
        return fail(DBERR_TABLE_NOT_FOUND, QStringLiteral("invalid table name <%1>").arg(name));
    // No transaction and no cache reset: only rows are deleted, not the definition.
    return execInternal(QStringLiteral("DELETE FROM ") + QuoteSqlIdentifier(name));
}

std::optional<qint64> DbDatabase::autoIncValue(const QString &table)
{
    if (!checkUsable())
        return std::nullopt;
    const std::optional<DbTableDef> def = tableDef(table);
    if (!def)
        return std::nullopt;
    if (!def->autoIncField()) {
        fail(DBERR_FIELD_NOT_FOUND, QStringLiteral("Table %1 has no auto-increment field").arg(table));
        return std::nullopt;
    }
    if (engine() == DbEngine::Sqlite) {
        const auto rows = selectInternal(QStringLiteral("SELECT value FROM kalvo_autoinc WHERE table_name = ?"),
                                         {FoldIdentifier(table)});
        if (!rows)
            return std::nullopt;
        // A table without a counter row reports 0.
        return rows->isEmpty() ? 0 : rows->first().value(0).toLongLong();
    }
    // A sequence not yet called hands out last_value itself next, so the last value handed out is
    // one less: a fresh sequence at 1 reports 0.
    const auto rows =
        selectInternal(QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM %1")
                           .arg(QuoteSqlIdentifier(EngineObjectName(table, QStringLiteral("autoinc")))));
    if (!rows)
        return std::nullopt;
    return rows->value(0).value(0).toLongLong();
}

bool DbDatabase::setAutoIncValue(const QString &table, qint64 value)
{
    if (!checkUsable())
        return false;
    const std::optional<DbTableDef> def = tableDef(table);
    if (!def)
        return false;
    if (!def->autoIncField())
        return fail(DBERR_FIELD_NOT_FOUND, QStringLiteral("Table %1 has no auto-increment field").arg(table));
    if (value < 0)
        return fail(DBERR_BAD_VALUE, QStringLiteral("negative auto-increment value"));
    if (engine() == DbEngine::Sqlite) {
        // Inserts the counter row or overwrites the value already there.
        return execInternal(QStringLiteral("INSERT INTO kalvo_autoinc (table_name, value) VALUES (?, ?) "
                                           "ON CONFLICT (table_name) DO UPDATE SET value = excluded.value"),
                            {FoldIdentifier(table), value});
    }
    // With is_called true, the next nextval returns value + 1.
    return execInternal(QStringLiteral("SELECT setval(?::regclass, ?, true)"),
                        {QuoteSqlIdentifier(EngineObjectName(table, QStringLiteral("autoinc"))), value});
}

std::optional<qint64> DbDatabase::advanceAutoIncValue(const QString &table)
{
    if (!checkUsable())
        return std::nullopt;
    const std::optional<DbTableDef> def = tableDef(table);
    if (!def)
        return std::nullopt;
    if (!def->autoIncField()) {
        fail(DBERR_FIELD_NOT_FOUND, QStringLiteral("Table %1 has no auto-increment field").arg(table));
        return std::nullopt;
    }
    if (engine() == DbEngine::Sqlite) {
        // Only a counter that is not 0 advances; a counter at 0 or a missing row updates nothing
        // and returns 0.
        const auto rows = selectInternal(QStringLiteral("UPDATE kalvo_autoinc SET value = value + 1 "
                                                        "WHERE table_name = ? AND value <> 0 RETURNING value"),
                                         {FoldIdentifier(table)});
        if (!rows)
            return std::nullopt;
        return rows->isEmpty() ? 0 : rows->first().value(0).toLongLong();
    }
    // nextval is the server's one atomic step; CASE calls it only for a
    // counter that has handed out a value.
    const QString sequence = QuoteSqlIdentifier(EngineObjectName(table, QStringLiteral("autoinc")));
    // The same rule as SQLite: a counter at 0 stays at 0; otherwise nextval advances it, for
    // example from 7 to 8.
    const auto rows = selectInternal(
        QStringLiteral("SELECT CASE WHEN (CASE WHEN is_called THEN last_value ELSE last_value - 1 END) = 0 THEN 0 "
                       "ELSE nextval(?::regclass) END FROM %1")
            .arg(sequence),
        {sequence});
    if (!rows)
        return std::nullopt;
    return rows->value(0).value(0).toLongLong();
}
