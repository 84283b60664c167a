/*
 * Reads master-data values and fixed texts by key through FirstRow, a parameter-bound SELECT that
 * takes the row with the lowest DatasetID when a key repeats. GetStammWert adds a missing key on
 * request with CreateStammKey, then reads again. To draw a counter it calls UpdateRowAtomically,
 * whose callback keeps the old value and stores NextCounterText of it. The overloads without a
 * database use the open database of the database module, and the STAMMDATEN handler maps
 * GETSTAMMDATA onto GetStammWert.
 */
#include "domain/Kalvo_Stammdaten.h"

#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbRowUpdate.h"
#include "data/engine/Zeb_DbSqlText.h"

#include <optional>

namespace {

const QString kStammdaten = QStringLiteral("Stammdaten");
const QString kFesttexte = QStringLiteral("Festtexte");
const QString kKey = QStringLiteral("Schluessel");
const QString kValue = QStringLiteral("Wert");

QString Q(const QString &name)
{
    return QuoteSqlIdentifier(name);
}

void LogFailure(const QString &what, const EDatabaseError &error)
{
    Log(0, what + QStringLiteral(": ") + error.text(), LOG_ERROR);
}

// The first row of a look-up by key, or nothing when there is none (or the
// look-up failed, which is logged).
std::optional<QVariantList> FirstRow(DbDatabase &database, const QString &table, const QStringList &fields,
                                     const QString &key)
{
    QStringList columns;
    for (const QString &field : fields)
        columns << Q(field);
    DbQuery query(&database);
    // ORDER BY DatasetID makes the choice repeatable when a key is stored twice: the row with the
    // lowest DatasetID is answered.
    query.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                     .arg(columns.join(QStringLiteral(", ")), Q(table), Q(kKey), Q(QStringLiteral("DatasetID"))));
    query.setParams({key});
    // A failed query is logged as "table;key" with the engine's text. The caller can't tell it
    // from a missing key, since both give nullopt.
    if (!query.open()) {
        LogFailure(table + QLatin1Char(';') + key, query.lastError());
        return std::nullopt;
    }
    if (query.isEmpty())
        return std::nullopt;
    return query.values();
}

// Adds the key as an empty record. Another station adding it at the same
// moment is no fault: the unique key lets one of them in.
void CreateStammKey(DbDatabase &database, const QString &key)
{
    DbQuery insert(&database);
    // The value column gets an empty string, so a counter created here is drawn first as "" and
    // then stored as "1".
    insert.setSql(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(Q(kStammdaten), Q(kKey), Q(kValue)));
    insert.setParams({key, QString()});
    // Success is logged with code 2024 as a warning. A key violation means another station
    // inserted first; it is passed over because the caller reads the key again.
    if (insert.execSql())
        Log(2024, kStammdaten + QLatin1Char(';') + key, LOG_WARNING);
    else if (insert.lastError().code() != DBERR_KEY_VIOLATION)
        LogFailure(kStammdaten + QLatin1Char(';') + key, insert.lastError());
}

// "1234" -> "1235", "0999" -> "1000", "999" -> "1000".
QString IncrementDigits(const QString &digits)
{
    QString result = digits;
    // Walks from the right. A '9' becomes '0' and the carry moves left; the first other digit is
    // raised and the text is returned. Example "0999": the three 9s turn to 0 and the leading '0'
    // becomes '1', giving "1000".
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        if (result[i] != QLatin1Char('9')) {
            result[i] = QChar(result[i].unicode() + 1);
            return result;
        }
        result[i] = QLatin1Char('0');
    }
    // Reached only when every digit was '9'. For "999" the loop leaves "000" and the prepended '1'
    // gives "1000".
    return QLatin1Char('1') + result;
}

DbDatabase *ModuleDatabase()
{
    TDBM *module = DBM();
    // Null without a module, without a database, or when the database is closed. Every caller then
    // answers its empty value.
    return module && module->DataBase && module->DataBase->isOpen() ? module->DataBase.get() : nullptr;
}

} // namespace

QString NextCounterText(const QString &value)
{
    // Only ASCII 0-9 count as digits. Example "X0099a": end stops after the last '9' (5) and start
    // stops at 1, so "X" + "0100" + "a" = "X0100a".
    qsizetype end = value.size();
    while (end > 0 && !(value[end - 1] >= QLatin1Char('0') && value[end - 1] <= QLatin1Char('9')))
        --end;
    if (end == 0)
        return value + QLatin1Char('1');
    qsizetype start = end;
    while (start > 0 && value[start - 1] >= QLatin1Char('0') && value[start - 1] <= QLatin1Char('9'))
        --start;
    return value.left(start) + IncrementDigits(value.mid(start, end - start)) + value.mid(end);
}

QString GetStammWert(DbDatabase &database, const QString &key, bool increment, bool create)
{
    // This first read checks that the key exists. When incrementing, the value comes from the
    // locked record instead, because another station may draw between the two steps.
    std::optional<QVariantList> row = FirstRow(database, kStammdaten, {kValue}, key);
    if (!row && create) {
        CreateStammKey(database, key);
        // The second read finds the record whichever station inserted it. If it still fails, the
        // caller gets an empty string.
        row = FirstRow(database, kStammdaten, {kValue}, key);
    }
    if (!row)
        return QString();
    // A plain read takes no lock, so it can be outdated by the time it is used.
    if (!increment)
        return row->value(0).toString();
    QString drawn;
    // The callback runs on the locked record. It keeps the old text in `drawn` and stores the next
    // one. Example: stored "A0099" answers "A0099" and leaves "A0100".
    const EDatabaseError error =
        UpdateRowAtomically(database, kStammdaten, {kKey}, {key}, [&drawn](DbRecordValues &record) {
            drawn = record.value(kValue).toString();
            return record.setValue(kValue, NextCounterText(drawn));
        });
    // A failed update answers empty, just like a missing key, and is logged with table and key.
    if (error) {
        LogFailure(kStammdaten + QLatin1Char(';') + key, error);
        return QString();
    }
    return drawn;
}

double GetStammZahl(DbDatabase &database, const QString &key)
{
    // Text that doesn't read as a decimal gives 0, as does a missing key.
    return TextToDecimal(GetStammWert(database, key), 0);
}

QString GetFesttext(DbDatabase &database, const QString &key, bool second)
{
    const std::optional<QVariantList> row =
        FirstRow(database, kFesttexte, {QStringLiteral("Bezeichnung"), QStringLiteral("Info")}, key);
    // Column 0 is Bezeichnung and column 1 is Info, in the order of the field list above.
    return row ? row->value(second ? 1 : 0).toString() : QString();
}

void ApplyFesttextBeforeStore(DbDataSet *festtext)
{
    // Datasets without an Info field are left as they are. A non-empty Info is never overwritten.
    DbField *info = festtext->findField(QStringLiteral("Info"));
    if (info && GetFieldText(festtext, QStringLiteral("Info")).isEmpty())
        info->setValue(GetFieldText(festtext, QStringLiteral("Bezeichnung")));
}

QString GetStammWert(const QString &key, bool increment, bool create)
{
    DbDatabase *database = ModuleDatabase();
    return database ? GetStammWert(*database, key, increment, create) : QString();
}

double GetStammZahl(const QString &key)
{
    DbDatabase *database = ModuleDatabase();
    return database ? GetStammZahl(*database, key) : 0;
}

QString GetFesttext(const QString &key, bool second)
{
    DbDatabase *database = ModuleDatabase();
    return database ? GetFesttext(*database, key, second) : QString();
}

TKalvo_StammdatenHandler::TKalvo_StammdatenHandler()
{
    // Registered under the name STAMMDATEN. The destructor unregisters this same object.
    RegisterHandler(QStringLiteral("STAMMDATEN"));
}

TKalvo_StammdatenHandler::~TKalvo_StammdatenHandler()
{
    ::UnregisterHandler(this);
}

bool TKalvo_StammdatenHandler::Execute(const QString &command, const QString &parameters, QString &result)
{
    // Any other command, compared case-insensitively, answers false and leaves `result` untouched.
    if (command.compare(QLatin1String("GETSTAMMDATA"), Qt::CaseInsensitive) != 0)
        return false;
    DbDatabase *database = ModuleDatabase();
    // Parameters are split at commas: word 1 is the key, word 2 the optional flag, each trimmed.
    const QString key = ExtractWord(1, parameters, QStringLiteral(",")).trimmed();
    if (!database || key.isEmpty())
        return false;
    const bool increment = TextToBool(ExtractWord(2, parameters, QStringLiteral(",")).trimmed(), false);
    // The increment flag also enables creation, so the first draw of an unknown counter creates
    // it. It answers "" and stores "1".
    result = GetStammWert(*database, key, increment, increment);
    return true;
}

QString TKalvo_StammdatenHandler::Help(int) const
{
    // The same text is returned for every index.
    return QStringLiteral("GETSTAMMDATA Schluessel[,TRUE]: Wert der Stammdaten, mit TRUE den Zähler erhöhen");
}
