/*
 * Builds the DELETE, UPDATE and INSERT templates of a data set. Quoted table and field names go
 * into fixed patterns through fillTemplate, while values stay named parameters. SelectAll builds a
 * SELECT * with an optional alias and can hand it to a query. QuerySqlText reads back a query's
 * statement lines (for a cached data set, those of its source), and QueryOrderBy reads its ORDER
 * BY from them. A name that QuoteSqlIdentifier refuses makes the whole answer empty and is logged.
 */
#include "data/Zeb_DBSQLTemplates.h"

#include "core/Zeb_IniFiles.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DBSQL.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbCachedDataSet.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"

#include <QStringList>

namespace {

// Empty when the table has no settings file; the condition is inserted as written, without
// quoting.
QString findCondition(const DbDataSet *table)
{
    tIniVarFile *settings = GetTableSettings(table);
    return settings ? settings->MainFile()->ReadString(QStringLiteral("SQLUPDATE"), QStringLiteral("Find"), QString())
                    : QString();
}

// Empty when the table's name cannot stand in SQL (logged).
QString fillTemplate(QString text, const DbDataSet *table, const QString &fields)
{
    // The table name is quoted before any replacement, and a refusal stops the whole template.
    const QString name = QuoteSqlIdentifier(GetTableName(table, 0));
    if (name.isEmpty()) {
        LogRefusedIdentifier(QStringLiteral("SQL-Vorlage"), GetTableName(table, 0));
        return QString();
    }
    // Every replacement ignores case, so the "@Find" of UpdateTemplate matches. The order is table
    // name, condition, fields, so an "@fields" inside the inserted condition would be replaced as
    // well.
    text.replace(QStringLiteral("@tablename"), name, Qt::CaseInsensitive);
    text.replace(QStringLiteral("@find"), findCondition(table), Qt::CaseInsensitive);
    text.replace(QStringLiteral("@fields"), fields, Qt::CaseInsensitive);
    return text;
}

// The names follow the order of fieldDefs, so columns and parameters built from them line up.
QStringList fieldNames(const DbDataSet *table)
{
    QStringList names;
    for (const DbFieldDef &def : table->fieldDefs())
        names << def.name;
    return names;
}

// Case-insensitive replacement also catches ü, ä and ö, always writing lower case: "Bücher" ->
// "Buecher", "ÜBER" -> "ueBER".
QString withoutUmlauts(QString text)
{
    const std::pair<const char *, const char *> replacements[] = {{"Ü", "ue"}, {"Ä", "ae"}, {"Ö", "oe"}, {"ß", "ss"}};
    for (const auto &[from, to] : replacements)
        text.replace(QString::fromUtf8(from), QString::fromUtf8(to), Qt::CaseInsensitive);
    return text;
}

} // namespace

QString DeleteTemplate(const DbDataSet *table)
{
    if (!table)
        return QString();
    return fillTemplate(QStringLiteral("DELETE from @tablename WHERE (@find)"), table, QString());
}

QString UpdateTemplate(const DbDataSet *table)
{
    if (!table)
        return QString();
    QStringList assignments;
    // Each assignment is the quoted column, "= :" and the unquoted name as the parameter: field Nr
    // gives "Nr"= :Nr. The first refused name ends the template.
    for (const QString &name : fieldNames(table)) {
        const QString column = QuoteSqlIdentifier(name);
        if (column.isEmpty()) {
            LogRefusedIdentifier(QStringLiteral("UpdateTemplate"), name);
            return QString();
        }
        assignments << column + QStringLiteral("= :") + name;
    }
    return fillTemplate(QStringLiteral("UPDATE @tablename SET @fields WHERE (@Find)"), table,
                        assignments.join(QLatin1Char(',')));
}

QString InsertTemplate(const DbDataSet *table)
{
    if (!table)
        return QString();
    QStringList columns;
    QStringList parameters;
    // Columns and parameters grow in step; a refused name leaves an empty last entry, which is
    // checked at once.
    for (const QString &name : fieldNames(table)) {
        columns << QuoteSqlIdentifier(name);
        if (columns.last().isEmpty()) {
            LogRefusedIdentifier(QStringLiteral("InsertTemplate"), name);
            return QString();
        }
        parameters << QLatin1Char(':') + name;
    }
    // "@fields" takes the whole "(columns) VALUES (parameters)" part of the statement.
    return fillTemplate(QStringLiteral("INSERT INTO @tablename @fields"), table,
                        QLatin1Char('(') + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                            parameters.join(QLatin1Char(',')) + QLatin1Char(')'));
}

QString SelectAll(const DbDataSet *dataSet, const QString &tableName, DbQuery *query)
{
    // An explicit tableName wins over the data set's name. The alias is added only when it is
    // non-empty and differs from the name apart from case: "KUNDEN" and "Kunden" give no alias.
    const QString name = tableName.isEmpty() ? GetTableName(dataSet, 0) : tableName;
    const QString alias = withoutUmlauts(GetDataTableName(dataSet));
    QString from = QuoteSqlIdentifier(name);
    const bool aliased = !alias.isEmpty() && alias.compare(name, Qt::CaseInsensitive) != 0;
    const QString quotedAlias = aliased ? QuoteSqlIdentifier(alias) : QString();
    if (from.isEmpty() || (aliased && quotedAlias.isEmpty())) {
        LogRefusedIdentifier(QStringLiteral("SelectAll"), from.isEmpty() ? name : alias);
        if (query) {
            query->close();
            query->setSql(QString());
        }
        return QString();
    }
    if (aliased)
        from += QStringLiteral(" AS ") + quotedAlias;
    const QString statement = QStringLiteral("SELECT * FROM ") + from;
    // The query is only closed and given the text; it is not opened here.
    if (query) {
        query->close();
        query->setSql(statement);
    }
    return statement;
}

// Nested cached data sets are followed down to their source. Every line, the last one too, is
// followed by the separator: "SELECT *", "FROM t" with ';' -> "SELECT *;FROM t;".
QString QuerySqlText(const DbDataSet *dataSet, QChar separator)
{
    if (const auto *cached = qobject_cast<const DbCachedDataSet *>(dataSet))
        return QuerySqlText(cached->source(), separator);
    const auto *query = qobject_cast<const DbQuery *>(dataSet);
    if (!query)
        return QString();
    QString text;
    for (const QString &line : query->sqlLines())
        text += line + separator;
    return text;
}

QString QueryOrderBy(const DbDataSet *dataSet, bool stripQuotes, bool withKeyword)
{
    // ExtractOrderBy stops at the first ";", so joining with ";" limits the ORDER BY to the rest
    // of its own line.
    return ExtractOrderBy(QuerySqlText(dataSet, QLatin1Char(';')), stripQuotes, withKeyword);
}
