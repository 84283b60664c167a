/*
 * Turns table definitions into DDL text for SQLite and PostgreSQL; nothing here runs a statement.
 * ColumnType and, on SQLite, SqliteCheck give each column its type and value check, and
 * CreateTableStatements puts these together with the primary key, the indexes and the
 * auto-increment machinery into an ordered statement list. On PostgreSQL that machinery is a
 * sequence owned by the column; on SQLite it is a counter row in kalvo_autoinc plus an insert
 * trigger, so the tables from CreateSystemTablesStatements must already exist. EngineObjectName
 * names every derived object, and OrderingFields gives the column order that both index building
 * and cursor ordering rely on.
 */
#include "data/engine/Zeb_DbDdl.h"

#include "data/engine/Zeb_DbSqlText.h"

#include <QCryptographicHash>

namespace {

// Returns an empty string for a type value outside the enum, which would leave the column without
// a type.
QString ColumnType(DbEngine engine, const DbFieldDef &field)
{
    const bool lite = engine == DbEngine::Sqlite;
    switch (field.type) {
    case DbFieldType::String:
        // COLLATE "C" makes PostgreSQL compare and sort text by byte value rather than by locale
        // rules.
        return lite ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR(%1) COLLATE \"C\"").arg(field.size);
    case DbFieldType::SmallInt:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("SMALLINT");
    case DbFieldType::Integer:
        return QStringLiteral("INTEGER");
    case DbFieldType::LargeInt:
    case DbFieldType::AutoInc:
        // BIGINT, not INTEGER, on SQLite: an INTEGER primary key would become
        // the row id and take values past the table's counter.
        return QStringLiteral("BIGINT");
    case DbFieldType::Boolean:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("BOOLEAN");
    case DbFieldType::Date:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("DATE");
    case DbFieldType::Time:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("TIME(3)");
    case DbFieldType::DateTime:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("TIMESTAMP(3)");
    case DbFieldType::Money:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("NUMERIC(19,4)");
    case DbFieldType::Float:
        return lite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    case DbFieldType::Memo:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("TEXT COLLATE \"C\"");
    case DbFieldType::Blob:
        return lite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA");
    }
    return QString();
}

// SQLite keeps any value in any column; these checks refuse what the server
// engine would refuse, so both behave alike.
QString SqliteCheck(const DbFieldDef &field)
{
    const QString c = QuoteSqlIdentifier(field.name);
    switch (field.type) {
    case DbFieldType::String:
        // NULL passes every check, because a CHECK whose result is NULL does not fail. Here
        // length() counts characters, so with size 20 a 21-character text is refused.
        return QStringLiteral("CHECK (typeof(%1) IN ('text','null') AND length(%1) <= %2)").arg(c).arg(field.size);
    case DbFieldType::SmallInt:
        return QStringLiteral("CHECK (typeof(%1) IN ('integer','null') AND %1 BETWEEN -32768 AND 32767)").arg(c);
    case DbFieldType::Integer:
        return QStringLiteral("CHECK (typeof(%1) IN ('integer','null') AND %1 BETWEEN -2147483648 AND 2147483647)")
            .arg(c);
    case DbFieldType::LargeInt:
    case DbFieldType::AutoInc:
    case DbFieldType::Money:
        return QStringLiteral("CHECK (typeof(%1) IN ('integer','null'))").arg(c);
    case DbFieldType::Boolean:
        // Without a typeof test, any value equal to 0 or 1 passes, including NULL.
        return QStringLiteral("CHECK (%1 IN (0, 1))").arg(c);
    case DbFieldType::Date:
        // date() returns a value in its normalized form and IS compares with NULL as a value. So
        // only NULL or text already in that exact form passes, and a value that needs normalizing
        // is refused.
        return QStringLiteral("CHECK (date(%1) IS %1)").arg(c);
    case DbFieldType::Time:
        // Accepts 8 characters (seconds) or 12 (with three fractional digits). The first 8 must
        // come back unchanged from time(); the fractional part is checked only for its length.
        return QStringLiteral("CHECK (%1 IS NULL OR (length(%1) IN (8, 12) AND time(%1) IS substr(%1, 1, 8)))").arg(c);
    case DbFieldType::DateTime:
        return QStringLiteral("CHECK (%1 IS NULL OR (length(%1) IN (19, 23) AND datetime(%1) IS substr(%1, 1, 19)))")
            .arg(c);
    // Float, Memo and Blob columns get no check.
    default:
        return QString();
    }
}

QString ColumnList(DbEngine engine, const DbTableDef &def, const QStringList &fields)
{
    QStringList columns;
    for (const QString &field : fields) {
        // Nullable columns sort NULL first on both engines; the cursors'
        // ORDER BY says the same, so the server can walk the index.
        const bool nullable = FieldIsNullable(def, field);
        columns.append(QuoteSqlIdentifier(field) +
                       (engine == DbEngine::Postgres && nullable ? QStringLiteral(" NULLS FIRST") : QString()));
    }
    return columns.join(QStringLiteral(", "));
}

} // namespace

// Gives the engine name of an object that belongs to a table, joining the folded table and suffix
// with '$'. 63 bytes is PostgreSQL's identifier limit. A longer name is cut and ends in 10 hex
// digits of a hash of the whole name, so two long names with the same start stay apart. For a
// 70-byte name, the head is cut to 52 bytes, then '$' and the hash make 63.
QString EngineObjectName(const QString &table, const QString &suffix)
{
    const QString name = FoldIdentifier(table) + QLatin1Char('$') + FoldIdentifier(suffix);
    if (name.toUtf8().size() <= 63)
        return name;
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
    QString head = name;
    while ((head + QLatin1Char('$') + hash).toUtf8().size() > 63)
        head.chop(1);
    return head + QLatin1Char('$') + hash;
}

// False for a field the definition lacks, a required field or any primary key member, compared in
// folded form; true otherwise.
bool FieldIsNullable(const DbTableDef &def, const QString &name)
{
    const DbFieldDef *field = def.field(name);
    if (!field || field->required)
        return false;
    const DbIndexDef *primary = def.primaryIndex();
    if (!primary)
        return true;
    for (const QString &key : primary->fields) {
        if (FoldIdentifier(key) == FoldIdentifier(name))
            return false;
    }
    return true;
}

// Each engine's built-in physical row identifier, which any table has without declaring it.
QString RowIdColumn(DbEngine engine)
{
    return engine == DbEngine::Sqlite ? QStringLiteral("rowid") : QStringLiteral("ctid");
}

// The columns that put rows in a total order. An index is enough alone only if it is unique and
// either primary or made of required fields only, since a unique index over nullable columns can
// hold several NULL rows. Otherwise the missing primary key fields are added: a non-unique index
// on (Name) with primary (Id) gives [Name, Id]. Empty when there is no index to start from, or the
// index is not total and the table has no primary key.
QStringList OrderingFields(const DbTableDef &def, const DbIndexDef *index)
{
    const DbIndexDef *primary = def.primaryIndex();
    if (!index)
        index = primary;
    if (!index)
        return {};
    QStringList fields = index->fields;
    bool complete = index->unique;
    for (const QString &name : index->fields) {
        const DbFieldDef *field = def.field(name);
        if (!index->primary && (!field || !field->required))
            complete = false;
    }
    if (complete)
        return fields;
    if (!primary)
        return {};
    for (const QString &name : primary->fields) {
        bool contained = false;
        for (const QString &have : fields)
            contained = contained || FoldIdentifier(have) == FoldIdentifier(name);
        if (!contained)
            fields.append(name);
    }
    return fields;
}

// The order is needed: the sequence comes before the table whose default names it, OWNED BY comes
// after the table exists, and the SQLite counter row and trigger come last.
QStringList CreateTableStatements(DbEngine engine, const DbTableDef &def)
{
    QStringList statements;
    const QString table = QuoteSqlIdentifier(def.name());
    const QString sequence = QuoteSqlIdentifier(EngineObjectName(def.name(), QStringLiteral("autoinc")));
    const DbIndexDef *primary = def.primaryIndex();
    const DbFieldDef *autoInc = def.autoIncField();
    if (engine == DbEngine::Postgres && autoInc)
        statements << QStringLiteral("CREATE SEQUENCE %1 MINVALUE 0 START 1").arg(sequence);

    QStringList columns;
    for (const DbFieldDef &field : def.fields()) {
        QString column = QuoteSqlIdentifier(field.name) + QLatin1Char(' ') + ColumnType(engine, field);
        const bool inPrimary = primary && primary->fields.contains(field.name, Qt::CaseInsensitive);
        // An auto-increment key stays nullable on SQLite: the insert trigger
        // fills it right after the row is stored.
        const bool sqliteAutoKey = engine == DbEngine::Sqlite && field.type == DbFieldType::AutoInc;
        if ((field.required || inPrimary) && !sqliteAutoKey)
            column += QStringLiteral(" NOT NULL");
        if (engine == DbEngine::Postgres && field.type == DbFieldType::AutoInc) {
            // The quoted sequence name is passed again as a string literal and cast to regclass,
            // which nextval takes.
            column += QStringLiteral(" DEFAULT nextval(%1::regclass)").arg(*QuoteSqlString(sequence));
        }
        if (engine == DbEngine::Sqlite) {
            const QString check = SqliteCheck(field);
            if (!check.isEmpty())
                column += QLatin1Char(' ') + check;
        }
        columns << column;
    }
    if (primary) {
        QStringList keys;
        for (const QString &name : primary->fields)
            keys << QuoteSqlIdentifier(name);
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", ")));

    if (engine == DbEngine::Postgres && autoInc) {
        statements << QStringLiteral("ALTER SEQUENCE %1 OWNED BY %2.%3")
                          .arg(sequence, table, QuoteSqlIdentifier(autoInc->name));
    }
    for (const DbIndexDef &index : def.indexes()) {
        if (index.primary)
            continue;
        // A unique index keeps exactly its fields, because extra columns would weaken the
        // uniqueness. Other indexes are widened to the ordering columns, and keep their own fields
        // when OrderingFields finds none.
        const QStringList fields = index.unique ? index.fields : OrderingFields(def, &index);
        statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                               QuoteSqlIdentifier(EngineObjectName(def.name(), index.name)), table,
                               ColumnList(engine, def, fields.isEmpty() ? index.fields : fields));
    }
    if (engine == DbEngine::Sqlite && autoInc) {
        const QString key = *QuoteSqlString(FoldIdentifier(def.name()));
        const QString column = QuoteSqlIdentifier(autoInc->name);
        // OR IGNORE keeps any counter row already stored under the folded table name rather than
        // setting it back to 0.
        statements << QStringLiteral("INSERT OR IGNORE INTO kalvo_autoinc (table_name, value) VALUES (%1, 0)").arg(key);
        // Fires only when the insert left the key NULL, so an explicit key is stored as given and
        // does not move the counter.
        statements << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN NEW.%3 IS NULL BEGIN "
                                     "UPDATE kalvo_autoinc SET value = value + 1 WHERE table_name = %4; "
                                     "UPDATE %2 SET %3 = (SELECT value FROM kalvo_autoinc WHERE table_name = %4) "
                                     "WHERE rowid = NEW.rowid; END")
                          .arg(QuoteSqlIdentifier(EngineObjectName(def.name(), QStringLiteral("autoinc"))), table,
                               column, key);
    }
    return statements;
}

// One ALTER per field, with no NOT NULL and no default, so existing rows get NULL; SQLite still
// gets the same value checks as in a new table.
QStringList AddColumnStatements(DbEngine engine, const QString &table, const QList<DbFieldDef> &fields)
{
    QStringList statements;
    for (const DbFieldDef &field : fields) {
        QString column = QuoteSqlIdentifier(field.name) + QLatin1Char(' ') + ColumnType(engine, field);
        if (engine == DbEngine::Sqlite) {
            const QString check = SqliteCheck(field);
            if (!check.isEmpty())
                column += QLatin1Char(' ') + check;
        }
        statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QuoteSqlIdentifier(table), column);
    }
    return statements;
}

// IF NOT EXISTS lets the list run on every open. The counter and lock tables are made only on
// SQLite.
QStringList CreateSystemTablesStatements(DbEngine engine)
{
    QStringList statements;
    statements << QStringLiteral("CREATE TABLE IF NOT EXISTS kalvo_dictionary "
                                 "(table_name TEXT PRIMARY KEY, definition TEXT NOT NULL)");
    if (engine == DbEngine::Sqlite) {
        statements << QStringLiteral("CREATE TABLE IF NOT EXISTS kalvo_autoinc "
                                     "(table_name TEXT PRIMARY KEY, value INTEGER NOT NULL)");
        statements << QStringLiteral("CREATE TABLE IF NOT EXISTS kalvo_locks (table_name TEXT NOT NULL, "
                                     "row_key TEXT NOT NULL, session TEXT NOT NULL, host TEXT NOT NULL, "
                                     "pid INTEGER NOT NULL, started INTEGER NOT NULL, station INTEGER NOT NULL, "
                                     "since TEXT NOT NULL, PRIMARY KEY (table_name, row_key))");
    }
    return statements;
}

// Expects a folded name: the prefix test is case-sensitive.
bool IsSystemTableName(const QString &foldedName)
{
    return foldedName.startsWith(QLatin1String("kalvo_")) || foldedName.startsWith(QLatin1String("sqlite_"));
}
