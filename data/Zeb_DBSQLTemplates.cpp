#include "data/Zeb_DBSQLTemplates.h"

#include "core/Zeb_IniFiles.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DBSQL.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbCachedDataSet.h"
#include "data/engine/Zeb_DbQuery.h"

#include <QStringList>

namespace {

QString findCondition(const DbDataSet *table)
{
    tIniVarFile *settings = GetTableSettings(table);
    return settings ? settings->MainFile()->ReadString(QStringLiteral("SQLUPDATE"), QStringLiteral("Find"), QString())
                    : QString();
}

QString fillTemplate(QString text, const DbDataSet *table, const QString &fields)
{
    text.replace(QStringLiteral("@tablename"), GetTableName(table, 0), Qt::CaseInsensitive);
    text.replace(QStringLiteral("@find"), findCondition(table), Qt::CaseInsensitive);
    text.replace(QStringLiteral("@fields"), fields, Qt::CaseInsensitive);
    return text;
}

QStringList fieldNames(const DbDataSet *table)
{
    QStringList names;
    for (const DbFieldDef &def : table->fieldDefs())
        names << def.name;
    return names;
}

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
    return fillTemplate(QStringLiteral("DELETE from \"@tablename\" WHERE (@find)"), table, QString());
}

QString UpdateTemplate(const DbDataSet *table)
{
    if (!table)
        return QString();
    QStringList assignments;
    for (const QString &name : fieldNames(table))
        assignments << QuoteIdentifier(name) + QStringLiteral("= :") + name;
    return fillTemplate(QStringLiteral("UPDATE \"@tablename\" SET @fields WHERE (@Find)"), table,
                        assignments.join(QLatin1Char(',')));
}

QString InsertTemplate(const DbDataSet *table)
{
    if (!table)
        return QString();
    QStringList items;
    for (const QString &name : fieldNames(table))
        items << QLatin1Char(':') + QuoteIdentifier(name);
    const QString list = QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
    const QString columns = QString(list).remove(QLatin1Char(':'));
    const QString parameters = QString(list).remove(QLatin1Char('"'));
    return fillTemplate(QStringLiteral("INSERT INTO \"@tablename\" @fields"), table,
                        columns + QStringLiteral(" VALUES ") + parameters);
}

QString SelectAll(const DbDataSet *dataSet, const QString &tableName, DbQuery *query)
{
    const QString name = tableName.isEmpty() ? GetTableName(dataSet, 0) : tableName;
    const QString alias = withoutUmlauts(GetDataTableName(dataSet));
    QString from = QuoteIdentifier(name);
    if (!alias.isEmpty() && alias.compare(name, Qt::CaseInsensitive) != 0)
        from += QStringLiteral(" AS ") + QuoteIdentifier(alias);
    const QString statement = QStringLiteral("SELECT * FROM ") + from;
    if (query) {
        query->close();
        query->setSql(statement);
    }
    return statement;
}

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
    return ExtractOrderBy(QuerySqlText(dataSet, QLatin1Char(';')), stripQuotes, withKeyword);
}
