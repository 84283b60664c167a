/*
 * Runs the table browser: BrowseTable puts the target's fields into the filter, openRows builds a
 * private row set, DecideBrowse chooses between refusing, taking the single row and showing the
 * installed window, and takeRow moves the chosen row into the target or a text. The row set owns
 * any connection it opened and releases it when BrowseTable returns.
 */
#include "data/Zeb_BrowseTable.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "data/Zeb_DBFunctionsCopy.h"
#include "data/Zeb_DBFunctionsRecords.h"
#include "data/Zeb_DBSQLRun.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/Zeb_TableSettings.h"
#include "data/Zeb_UserSql.h"
#include "data/engine/Zeb_DbField.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTableDef.h"

#include <QRegularExpression>

namespace {

// A function-local static, so it exists on first use; it stays empty until SetBrowseWindow is
// called.
BrowseWindowFunction &browseWindow()
{
    static BrowseWindowFunction window;
    return window;
}

// Digits of each integer type's largest value; 0 means the field is not an integer and gets no "9"
// padding.
int integerWidth(DbFieldType type)
{
    switch (type) {
    case DbFieldType::SmallInt:
        return 5;
    case DbFieldType::Integer:
    case DbFieldType::AutoInc:
        return 10;
    case DbFieldType::LargeInt:
        return 19;
    default:
        return 0;
    }
}

// The rows the browser offers, on a connection that only reads for a
// statement, on a copy of the table for a filter text.
struct RowSet {
    // Set only when a connection had to be opened for another database. Members are destroyed in
    // reverse order, so rows goes before the connection it reads from.
    std::unique_ptr<DbDatabase> ownReadOnly;
    std::unique_ptr<DbDataSet> rows;
    QString error;
};

DbDatabase *readOnlyDatabase(DbDatabase *database, RowSet &set)
{
    // The main data module's database already has a shared read-only connection; any other
    // database gets its own, owned by set.
    if (DBM() && DBM()->DataBase.get() == database)
        return UserSqlDatabase();
    set.ownReadOnly = OpenUserSqlDatabase(*database, ReadUserSqlSettings());
    return set.ownReadOnly.get();
}

void openRows(DbDatabase *database, DbTable *table, const QString &text, RowSet &set)
{
    // UserSqlRefusal checks the statement before anything runs; a non-empty refusal becomes the
    // error and no rows are produced.
    if (IsStatement(text)) {
        const QString refusal = UserSqlRefusal(text);
        if (!refusal.isEmpty()) {
            set.error = refusal;
            return;
        }
        DbDatabase *readOnly = readOnlyDatabase(database, set);
        if (!readOnly) {
            set.error = QStringLiteral("Keine Verbindung zum Lesen");
            return;
        }
        auto query = std::make_unique<DbQuery>(readOnly);
        EDatabaseError error;
        if (RunQueryQuietly(query.get(), text, QString(), QString(), true, QStringLiteral("BROWSER"), &error) < 0) {
            set.error = error.text();
            return;
        }
        set.rows = std::move(query);
        return;
    }
    auto copy = std::make_unique<DbTable>(database);
    copy->setTableName(table->tableName());
    if (!copy->open()) {
        set.error = copy->lastError().text();
        return;
    }
    // A zero from ApplyFilterText is a failure only when the copy also reports an error; otherwise
    // the copy's rows are used, possibly none.
    if (!text.trimmed().isEmpty() && ApplyFilterText(copy.get(), text) == 0 && copy->lastError()) {
        set.error = copy->lastError().text();
        return;
    }
    copy->first();
    set.rows = std::move(copy);
}

bool takeRow(DbDataSet *rows, DbTable *table, bool appendValues, int flags, QString *values,
             const QString &targetFields, const QString &sourceFields, DbDataSet *target)
{
    bool result = true;
    // With both field lists and a target, the answer is CopyFields' result. With sourceFields
    // alone, values gets the field texts, e.g. "Nr,Name" gives "17;Tee", and a missing field
    // leaves an empty slot. Otherwise nothing is copied and the answer stays true.
    if (!sourceFields.isEmpty() && !targetFields.isEmpty() && target) {
        result = CopyFields(rows, target, sourceFields, true, appendValues, false, targetFields);
    } else if (!sourceFields.isEmpty() && values) {
        QStringList texts;
        for (const QString &name : sourceFields.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const DbField *field = rows->findField(name.trimmed());
            texts << (field ? field->asString() : QString());
        }
        *values = texts.join(QLatin1Char(';'));
    }
    if (flags & BROWSE_POSITION) {
        // The key field belongs to the source table and its value comes from the chosen row;
        // without a key, or without that field in the rows, the table stays where it is.
        const QString key = BrowseKeyField(table);
        const DbField *value = key.isEmpty() ? nullptr : rows->findField(key);
        if (value)
            table->locate({key}, {value->value()}, false, false);
    }
    return result;
}

} // namespace

QList<SqlParameter> BrowsePlaceholders(DbDataSet *target)
{
    QList<SqlParameter> parameters;
    if (!target || !target->isOpen())
        return parameters;
    for (int i = 0; i < target->fieldCount(); ++i)
        parameters.append({QLatin1Char('$') + target->field(i)->name(), target->field(i)->value()});
    return parameters;
}

BrowseDecision DecideBrowse(qint64 rows, int flags)
{
    // With flags 16, zero rows show an empty window, and without that flag they are refused. With
    // flags 8, one row is shown, and without it the row is taken at once. Two or more rows are
    // always shown.
    if (rows <= 0)
        return flags & BROWSE_SHOW_NONE ? BrowseDecision::Show : BrowseDecision::Refuse;
    if (rows == 1)
        return flags & BROWSE_SHOW_ONE ? BrowseDecision::Show : BrowseDecision::TakeRow;
    return BrowseDecision::Show;
}

QString SearchRangeEnd(const QString &typed, const DbFieldDef &field)
{
    // E.g. "12" on an Integer field gives "1299999999" (width 10), and "ab" on a String of size 5
    // gives "abZZZ". leftJustified does not shorten longer text.
    if (const int width = integerWidth(field.type))
        return typed.leftJustified(width, QLatin1Char('9'));
    if (IsTextFieldType(field.type) && field.size > 0)
        return typed.leftJustified(field.size, QLatin1Char('Z'));
    return typed;
}

QStringList BrowseIndexChoices(const QStringList &indexNames)
{
    if (indexNames.size() <= 1)
        return indexNames;
    static const QRegularExpression words(QStringLiteral("[ _]+"));
    QStringList choices;
    for (const QString &name : indexNames) {
        // "Datum" must be a whole word: "Kunde_Datum" is dropped, but "Lieferdatum" is kept.
        if (name.compare(QStringLiteral("Sequential"), Qt::CaseInsensitive) == 0 ||
            name.split(words, Qt::SkipEmptyParts).contains(QStringLiteral("Datum"), Qt::CaseInsensitive))
            continue;
        choices << name;
    }
    return choices;
}

QString BrowseKeyField(DbDataSet *dataSet)
{
    if (!dataSet)
        return QString();
    if (dataSet->findField(QStringLiteral("DatasetID")))
        return QStringLiteral("DatasetID");
    const tIniVarFile *settings = GetTableSettings(dataSet);
    if (!settings || !settings->MainFile())
        return QString();
    // E.g. a Find of "\"ArtNr\" = :ArtNr" gives ArtNr after the cut at "=", the quote removal and
    // the trim.
    const QString find =
        settings->MainFile()->ReadString(QStringLiteral("SQLUPDATE"), QStringLiteral("Find"), QString());
    QString key = find.section(QLatin1Char('='), 0, 0).trimmed();
    key.remove(QLatin1Char('"'));
    return key.trimmed();
}

QString BrowseErrorText(const QString &table, const QString &message)
{
    return QStringLiteral("Tabelle:<") + table + QStringLiteral(">;") + message;
}

void SetBrowseWindow(BrowseWindowFunction window)
{
    browseWindow() = std::move(window);
}

bool BrowseTable(DbDatabase *database, DbTable *table, bool appendValues, int flags, const QString &caption,
                 QString *values, const QString &targetFields, const QString &sourceFields, const QString &filter,
                 DbDataSet *target)
{
    if (!database || !table)
        return false;
    const QString tableName = table->tableName();
    // An empty filter gives empty text and shows all rows. An empty result from a non-empty filter
    // aborts with an error.
    const QString text = SubstituteParameters(filter, BrowsePlaceholders(target));
    if (text.isEmpty() && !filter.trimmed().isEmpty()) {
        ShowError(0, BrowseErrorText(tableName, QStringLiteral("Ein Wert kann nicht in den Filter gesetzt werden")));
        return false;
    }
    RowSet set;
    openRows(database, table, text, set);
    if (!set.rows) {
        ShowError(0, BrowseErrorText(tableName, set.error));
        return false;
    }
    // The count is taken before any window opens; it is read again after the window closes.
    const qint64 count = set.rows->recordCount();
    bool chosen = false;
    switch (DecideBrowse(count, flags)) {
    case BrowseDecision::Refuse:
        return false;
    case BrowseDecision::TakeRow:
        chosen = true;
        break;
    case BrowseDecision::Show: {
        if (!browseWindow()) {
            Log(0, QStringLiteral("BrowseTable(): kein Auswahlfenster für ") + tableName, LOG_WARNING);
            return false;
        }
        BrowseView view{set.rows.get(), tableName, caption, flags};
        chosen = browseWindow()(view);
        break;
    }
    }
    // A cancelled window, or a row set that is empty afterwards, leaves the target, values and
    // table unchanged.
    if (!chosen || set.rows->recordCount() <= 0)
        return false;
    return takeRow(set.rows.get(), table, appendValues, flags, values, targetFields, sourceFields, target);
}
