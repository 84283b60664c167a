/*
 * Derives table names from data sets and finds table components by name. GetTableName dispatches
 * on the dynamic type of a data set: a table gives its stored or data table name, a query the
 * table after FROM in its SQL, a cached copy the name of its source. LookupName trims a requested
 * name before MatchTable compares it, ignoring case, with GetTableName of each table component.
 * FindDataSet and FindTableComponent differ only in whether clones take part and in how a miss is
 * reported.
 */
#include "data/Zeb_DBNames.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "data/engine/Zeb_DbCachedDataSet.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"

namespace {

// Word delimiters for SQL: blank, punctuation, brackets, comparison signs, characters 0 and 1, tab
// and line breaks; e.g. "FROM orders," yields ORDERS as a word of its own.
const QString kSqlWordDelims = QStringLiteral(" .,;()<>[]=") + QChar(0) + QChar(1) + QStringLiteral("\t\r\n");

QString WithoutBlanks(const QString &text)
{
    return RemoveChars(text, QStringLiteral(" "));
}

// The first table component matching the name; clones only when asked for.
DbTable *MatchTable(DbDatabase *database, const QString &name, int mode, bool withClones)
{
    if (!database || name.isEmpty())
        return nullptr;
    for (DbDataSet *dataSet : database->dataSets()) {
        auto *table = qobject_cast<DbTable *>(dataSet);
        if (!table || (!withClones && IsCloneName(table->objectName())))
            continue;
        if (GetTableName(table, mode).compare(name, Qt::CaseInsensitive) == 0)
            return table;
    }
    return nullptr;
}

} // namespace

QString GetTableName(const DbDataSet *dataSet, int mode)
{
    // A null data set gives a marker text instead of an empty string.
    if (!dataSet)
        return QStringLiteral("GetTableName() unknown table: >");
    if (const auto *table = qobject_cast<const DbTable *>(dataSet))
        return mode == 1 ? GetDataTableName(table) : table->tableName();
    if (const auto *query = qobject_cast<const DbQuery *>(dataSet))
        return TableOfSql(query->sql(), mode == 1);
    // A cached copy without a source falls through to the unknown-table text.
    if (const auto *cached = qobject_cast<const DbCachedDataSet *>(dataSet)) {
        if (cached->source())
            return GetTableName(cached->source(), mode);
    }
    return QStringLiteral("GetTableName() unknown table: ") + dataSet->objectName() + QLatin1Char('>');
}

QString GetDataTableName(const DbDataSet *dataSet)
{
    if (!dataSet)
        return QString();
    // A query uses its mode 1 name, which is the alias after AS when there is one.
    if (qobject_cast<const DbQuery *>(dataSet))
        return WithoutBlanks(GetTableName(dataSet, 1));
    QString name;
    if (const auto *table = qobject_cast<const DbTable *>(dataSet))
        name = table->isOpen() ? table->tableDef().name() : table->tableName();
    // The fallback is also taken when the name is the text "Data/DataDict File".
    if (name.isEmpty() || name == QLatin1String("Data/DataDict File"))
        name = GetTableName(dataSet, 0);
    return WithoutBlanks(name);
}

QString GetKeyValue(const DbDataSet *dataSet, int n)
{
    if (!dataSet || n < 1)
        return QString();
    // n is 1-based: n = 1 reads field index 0.
    const DbField *field = dataSet->field(n - 1);
    return field ? field->asString().trimmed() : QString();
}

bool IsNumericField(const DbField *field)
{
    return field && IsNumericFieldType(field->type());
}

QString TableOfSql(const QString &sql, bool withAlias)
{
    const QStringList statements = WordList(sql, QStringLiteral(";"));
    if (statements.isEmpty())
        return QString();
    // Only the last statement counts; e.g. "select * from orders as o" splits into SELECT, *,
    // FROM, ORDERS, AS, O, giving ORDERS, or O with withAlias.
    const QStringList words = WordList(statements.last().toUpper().trimmed(), kSqlWordDelims);
    const qsizetype from = words.indexOf(QStringLiteral("FROM"));
    if (from < 0 || from + 1 >= words.size())
        return QString();
    QString table = words.at(from + 1);
    if (withAlias && from + 3 < words.size() && words.at(from + 2) == QLatin1String("AS"))
        table = words.at(from + 3);
    return RemoveChars(table, QStringLiteral("\""));
}

QString LookupName(const QString &name)
{
    if (name.compare(QLatin1String("<none>"), Qt::CaseInsensitive) == 0)
        return QString();
    // The name is cut at the earliest of the three characters; e.g. "Orders.Name" and "Orders<x>"
    // both give "Orders".
    qsizetype cut = name.size();
    for (const QChar c : {QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('.')}) {
        const qsizetype at = name.indexOf(c);
        if (at >= 0 && at < cut)
            cut = at;
    }
    return RemoveChars(name.left(cut), QStringLiteral("\""));
}

bool IsCloneName(const QString &componentName)
{
    return ExtractWord(1, componentName, QStringLiteral("_")).compare(QLatin1String("CLONE"), Qt::CaseInsensitive) == 0;
}

bool FindDataSet(DbDatabase *database, const QString &name, DbTable **table, bool logMissing, bool mustBeActive,
                 bool showMissing, int mode)
{
    // *table is written even when nothing was found, so the caller never keeps an earlier pointer.
    const QString wanted = LookupName(name);
    DbTable *found = MatchTable(database, wanted, mode, false);
    if (table)
        *table = found;
    // With mustBeActive a table that is found but closed answers false, with no message.
    if (found)
        return !mustBeActive || found->isOpen();
    // An empty lookup name answers false without any message.
    if (wanted.isEmpty())
        return false;
    // showMissing wins: when it is set the error is shown and nothing is logged.
    if (showMissing)
        ShowError(11010, wanted);
    else if (logMissing)
        LogObject(11010, QStringLiteral("FindDataSet"), MessageText(11010, wanted),
                  LogOptions{LOG_ERROR, true, false, {}});
    return false;
}

bool FindTableComponent(DbDatabase *database, const QString &name, DbTable **table, bool showMissing, int mode)
{
    const QString wanted = LookupName(name);
    DbTable *found = MatchTable(database, wanted, mode, true);
    if (table)
        *table = found;
    if (!found && showMissing && !wanted.isEmpty())
        ShowError(11010, wanted);
    return found != nullptr;
}
