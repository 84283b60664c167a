/*
 * Converts field values to text and text to field values. Readers find a field through FieldOf,
 * which can report a missing name, and answer its text through FieldText or a number, flag or date
 * with the caller's default as fallback. Writers convert text by field type in ValueFromText;
 * SetFieldValue wraps one write in an edit and a post, and SetFieldValues walks an assignment
 * list, moving the edit from table to table with BeginEdit and EndEdit. GetFieldList and
 * ExpandFieldPlaceholders build text from the current record, and GetAutoIncValue reads or
 * advances a table's counter.
 */
#include "data/Zeb_DBFunctionsFields.h"

#include "core/Zeb_Dialogs.h"
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DBFunctionsError.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DBSQL.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbValueCodec.h"

#include <QDateTime>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace {

// A null data set counts as a missing field, so every reader below answers its default for it.
DbField *FieldOf(DbDataSet *dataSet, const QString &name, bool showMissing)
{
    DbField *field = dataSet ? dataSet->findField(name) : nullptr;
    if (!field && showMissing)
        ShowError(11011, GetTableName(dataSet, 0) + QLatin1Char(';') + name);
    return field;
}

bool IsDateType(DbFieldType type)
{
    return type == DbFieldType::Date || type == DbFieldType::Time || type == DbFieldType::DateTime;
}

// "NOW" answers the current date and time even for a pure Date field. For other dates the
// separators are dropped before parsing, so "12.03.2024" reaches DateFromText as "12032024"; an
// empty result, "0" or an unreadable date answers a null QVariant.
QVariant DateValueFromText(DbFieldType type, const QString &text)
{
    if (text.trimmed().compare(QLatin1String("NOW"), Qt::CaseInsensitive) == 0)
        return QDateTime::currentDateTime();
    if (type == DbFieldType::Time) {
        // A time of day has no date part to read; it is read as a time.
        const double seconds = TimeFromText(text.trimmed(), -1);
        // TimeFromText answers seconds, with -1 as the unreadable default; 3661.25 becomes 3661250
        // ms after rounding, that is 01:01:01.250.
        return seconds < 0 ? QVariant() : QVariant(QTime(0, 0).addMSecs(qint64(seconds * 1000.0 + 0.5)));
    }
    QString digits = RemoveChars(text, QStringLiteral(".-/:"));
    while (digits.endsWith(QLatin1Char(' ')))
        digits.chop(1);
    if (digits.isEmpty() || digits == QLatin1String("0"))
        return QVariant();
    const TDateTime serial = DateFromText(digits);
    if (serial == -1)
        return QVariant();
    return FromDateSerial(serial);
}

// The exact parse sees the text without spaces, so "1 234.50" is read as "1234.50"; only when that
// fails is the original text read as a decimal, with 0 as the default, and converted from a
// double.
QVariant MoneyFromText(const QString &text)
{
    const QString plain = RemoveChars(text, QStringLiteral(" "));
    if (const std::optional<Money> exact = Money::fromString(plain))
        return QVariant::fromValue(*exact);
    return QVariant::fromValue(Money::fromDouble(TextToDecimal(text, 0)));
}

// The value a text stands for in a field of this type; nullopt for types that
// cannot be set from text.
std::optional<QVariant> ValueFromText(DbFieldType type, const QString &text)
{
    // AutoInc, Blob and any type not listed fall through to nullopt, which SetFieldFromText
    // reports as error 11015. Integers read with default 0, so "abc" writes 0.
    switch (type) {
    case DbFieldType::String:
    case DbFieldType::Memo:
        return QVariant(text);
    case DbFieldType::SmallInt:
    case DbFieldType::Integer:
    case DbFieldType::LargeInt:
        return QVariant(TextToInt64(text, 0));
    case DbFieldType::Boolean:
        return QVariant(TextToBool(text, false));
    case DbFieldType::Float:
        return QVariant(TextToDecimal(text, 0));
    case DbFieldType::Money:
        return MoneyFromText(text);
    case DbFieldType::Date:
    case DbFieldType::Time:
    case DbFieldType::DateTime:
        return DateValueFromText(type, text);
    case DbFieldType::AutoInc:
    case DbFieldType::Blob:
        break;
    }
    return std::nullopt;
}

QString DateTextOf(const DbField *field)
{
    switch (field->type()) {
    case DbFieldType::Date:
        return field->asDate().toString(ProgramDateFormat());
    case DbFieldType::Time:
        return field->asTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        // DateTime fields append the time of day to the program's date format.
        return field->asDateTime().toString(ProgramDateFormat() + QStringLiteral(" hh:mm:ss"));
    }
}

// The value of a field as it stands in SQL text; nullopt when it cannot.
std::optional<QString> SqlLiteralOf(const DbField *field)
{
    // Time is tested before IsDateType because IsDateType includes Time; DateTime fields go
    // through DateLiteral of their date, so their time part is not written.
    if (field->isNull())
        return QStringLiteral("NULL");
    if (field->type() == DbFieldType::Time)
        return QStringLiteral("TIME'") + field->asTime().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char('\'');
    if (IsDateType(field->type()))
        return DateLiteral(field->asDate());
    if (IsNumericField(field) || field->type() == DbFieldType::Boolean)
        return field->asString();
    if (field->type() == DbFieldType::Blob)
        return std::nullopt;
    return QuoteSqlString(field->asString());
}

const QString kAssignmentSeparators = QStringLiteral("|;");

} // namespace

// A missing field and a null value both answer an empty text; non-date values are trimmed.
QString FieldText(const DbField *field)
{
    if (!field || field->isNull())
        return QString();
    if (IsDateType(field->type()))
        return DateTextOf(field);
    return field->asString().trimmed();
}

QString GetFieldText(DbDataSet *dataSet, const QString &field, bool showMissing)
{
    return FieldText(FieldOf(dataSet, field, showMissing));
}

// CRLF is turned into LF before splitting, so "a\r\nb" gives two lines; an empty text gives no
// lines rather than one empty line.
QStringList GetFieldLines(DbDataSet *dataSet, const QString &field, bool showMissing)
{
    const QString text = GetFieldText(dataSet, field, showMissing);
    if (text.isEmpty())
        return {};
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
}

// Numeric fields are read directly; any other type parses its trimmed text, with def also serving
// as the parse fallback. The integer and boolean readers below follow the same pattern.
double GetFieldFloat(DbDataSet *dataSet, const QString &field, double def, bool showMissing)
{
    const DbField *f = FieldOf(dataSet, field, showMissing);
    if (!f || f->isNull())
        return def;
    return IsNumericField(f) ? f->asFloat() : TextToDecimal(FieldText(f), def);
}

qint64 GetFieldInteger(DbDataSet *dataSet, const QString &field, qint64 def, bool showMissing)
{
    const DbField *f = FieldOf(dataSet, field, showMissing);
    if (!f || f->isNull())
        return def;
    return IsNumericField(f) ? f->asInteger() : TextToInt64(FieldText(f), def);
}

bool GetFieldBool(DbDataSet *dataSet, const QString &field, bool def, bool showMissing)
{
    const DbField *f = FieldOf(dataSet, field, showMissing);
    if (!f || f->isNull())
        return def;
    return f->type() == DbFieldType::Boolean ? f->asBoolean() : TextToBool(FieldText(f), def);
}

// Date and DateTime fields convert directly; Time and text fields go through DateFromText, which
// answers -1 for text it cannot read.
TDateTime GetFieldDate(DbDataSet *dataSet, const QString &field, bool showMissing)
{
    const DbField *f = FieldOf(dataSet, field, showMissing);
    if (!f || f->isNull())
        return -1;
    if (f->type() == DbFieldType::Date || f->type() == DbFieldType::DateTime)
        return ToDateSerial(f->asDateTime());
    return DateFromText(FieldText(f));
}

bool SetFieldFromText(DbField *field, const QString &text)
{
    if (!field) {
        // Without a field no table name is known, so the message shows "<?>".
        ShowError(11011, QStringLiteral("<?>;"));
        return false;
    }
    const std::optional<QVariant> value = ValueFromText(field->type(), text);
    if (!value) {
        ShowError(11015, GetTableName(field->dataSet(), 0) + QLatin1Char(';') + field->name());
        return false;
    }
    return field->setValue(*value);
}

// The lock is checked before any edit starts. A failed write cancels only an edit this call
// started, so a caller's pending changes survive; the engine error is shown only when one is set,
// since conversion failures have already reported their own message.
bool SetFieldValue(DbDataSet *dataSet, const QString &fieldName, const QString &text)
{
    DbField *field = FieldOf(dataSet, fieldName, true);
    if (!field)
        return false;
    if (RecordIsLocked(dataSet, true))
        return false;
    const bool wasEditing = dataSet->isEditing();
    if (!wasEditing && !dataSet->edit()) {
        ShowDbError(QStringLiteral("SetFieldValue<1>;"), dataSet, dataSet->lastError(), true);
        return false;
    }
    if (!SetFieldFromText(field, text)) {
        if (dataSet->lastError())
            ShowDbError(QStringLiteral("SetFieldValue<2>;"), dataSet, dataSet->lastError(), true);
        if (!wasEditing)
            dataSet->cancel();
        return false;
    }
    if (!wasEditing && !dataSet->post()) {
        ShowDbError(QStringLiteral("SetFieldValue<3>;"), dataSet, dataSet->lastError(), true);
        dataSet->cancel();
        return false;
    }
    return true;
}

namespace {

// One "Feld=Wert" or "Tabelle.Feld=Wert" item of an assignment list.
struct Assignment {
    QString table;
    QString field;
    QString value;
};

// Example: ' Kunden.Name = "Meier" ' gives table "Kunden", field "Name" and value "Meier". Every
// double quote is removed once the trimmed value starts and ends with one, inner ones included;
// otherwise the value keeps its spaces. An item without "=" gets an empty value, and only the
// first dot splits table from field.
Assignment ParseAssignment(const QString &item)
{
    Assignment a;
    const qsizetype equals = item.indexOf(QLatin1Char('='));
    const QString target = (equals < 0 ? item : item.left(equals)).trimmed();
    a.value = equals < 0 ? QString() : item.mid(equals + 1);
    if (a.value.trimmed().startsWith(QLatin1Char('"')) && a.value.trimmed().endsWith(QLatin1Char('"')))
        a.value = a.value.trimmed().remove(QLatin1Char('"'));
    if (a.value.trimmed().compare(QLatin1String("$DATE"), Qt::CaseInsensitive) == 0)
        a.value = QDate::currentDate().toString(ProgramDateFormat());
    const qsizetype dot = target.indexOf(QLatin1Char('.'));
    a.table = dot < 0 ? QString() : target.left(dot).trimmed();
    a.field = dot < 0 ? target : target.mid(dot + 1).trimmed();
    return a;
}

bool HasRecordToWrite(const DbDataSet *dataSet)
{
    // A record being inserted counts even when the data set is otherwise empty.
    return dataSet && (dataSet->state() == DbDataSetState::Insert || (dataSet->isOpen() && !dataSet->isEmpty()));
}

} // namespace

// SetFieldValue finds the data set already editing, so it neither edits nor posts; posting happens
// in EndEdit. "X && ok" evaluates X even after an earlier failure, so later items are still
// written.
bool SetFieldValues(DbDataSet *dataSet, const QString &assignments)
{
    if (!HasRecordToWrite(dataSet) || RecordIsLocked(dataSet, true))
        return false;
    DbDataSet *current = dataSet;
    DbDataSetState before = BeginEdit(current);
    if (!current->isEditing()) {
        ShowError(0, QStringLiteral("Datensatz kann nicht bearbeitet werden; Feld:") + assignments);
        return false;
    }
    bool ok = true;
    for (const QString &item : WordList(assignments, kAssignmentSeparators)) {
        const Assignment a = ParseAssignment(item);
        if (!a.table.isEmpty()) {
            DbTable *other = nullptr;
            // The other table is searched in the database of the starting data set.
            FindDataSet(dataSet->database(), a.table, &other, true, true, true);
            if (!HasRecordToWrite(other)) {
                ok = false;
                break;
            }
            // Switching ends the previous edit, posting it only if BeginEdit had started it. Items
            // without a table prefix then go to the table named last, not back to the starting
            // data set.
            if (other != current) {
                ok = EndEdit(current, before) && ok;
                current = other;
                before = BeginEdit(current);
                if (!current->isEditing()) {
                    ok = false;
                    break;
                }
            }
        }
        ok = SetFieldValue(current, a.field, a.value) && ok;
    }
    return EndEdit(current, before) && ok;
}

// Each field receives an empty text, so text fields become "", numbers 0, booleans false and dates
// null; the data set must already be editing, since no edit is started here.
void ClearFields(DbDataSet *dataSet, const QString &names)
{
    for (const QString &name : WordList(names, QStringLiteral(","))) {
        DbField *field = dataSet ? dataSet->findField(name.trimmed()) : nullptr;
        if (!field) {
            ShowError(11011, QStringLiteral("<?>;") + name.trimmed());
            continue;
        }
        SetFieldFromText(field, QString());
    }
}

// Branches are exclusive and run per field in field order; a Date or DateTime field holding
// 1899-12-30 becomes null, and non-null text or numbers are left alone.
void NormalizeEmptyFields(DbDataSet *dataSet)
{
    if (!dataSet || !dataSet->isEditing())
        return;
    const QDate dayZero(1899, 12, 30);
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
        DbField *field = dataSet->field(i);
        const DbFieldType type = field->type();
        if ((type == DbFieldType::Date || type == DbFieldType::DateTime) && !field->isNull() &&
            field->asDate() == dayZero)
            field->clear();
        else if (IsTextFieldType(type) && field->isNull())
            field->setValue(QStringLiteral(""));
        else if (IsNumericField(field) && type != DbFieldType::AutoInc && field->isNull())
            field->setValue(0);
    }
}

// Example: fields DatasetID, Nr and Name with skipDatasetID and no prefix give "Nr,Name" once the
// trailing separator is cut. A null data set answers true with an empty text; a Blob field with
// withValues answers false.
bool GetFieldList(DbDataSet *dataSet, bool skipDatasetID, bool withPrefix, QString *text, const QString &prefix,
                  bool withValues, QChar separator)
{
    QString list;
    for (int i = 0; dataSet && i < dataSet->fieldCount(); ++i) {
        const DbField *field = dataSet->field(i);
        if (skipDatasetID && field->name().compare(QLatin1String("DatasetID"), Qt::CaseInsensitive) == 0)
            continue;
        const QString quoted = withPrefix ? QuoteSqlIdentifier(field->name()) : QString();
        if (withPrefix && quoted.isEmpty()) {
            LogRefusedIdentifier(QStringLiteral("GetFieldList"), field->name());
            if (text)
                text->clear();
            return false;
        }
        list += withPrefix ? prefix + quoted : field->name();
        if (withValues) {
            const std::optional<QString> literal = SqlLiteralOf(field);
            if (!literal) {
                if (text)
                    text->clear();
                return false;
            }
            list += QLatin1Char('=') + *literal;
        }
        list += separator;
    }
    if (!list.isEmpty())
        list.chop(1);
    if (text)
        *text = list;
    return true;
}

// Example: "x$Nr$y$Q$" with field Nr holding 7 and no field Q gives "x7y$Q$". Each pass moves pos
// forward, because close always lies beyond open, which is not before pos; an empty name such as
// "$$" is never looked up.
QString ExpandFieldPlaceholders(DbDataSet *dataSet, const QString &text)
{
    QString result;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('$'), pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('$'), open + 1);
        if (close < 0) {
            result += text.mid(pos);
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        const DbField *field = dataSet && !name.isEmpty() ? dataSet->findField(name) : nullptr;
        if (field) {
            result += text.mid(pos, open - pos) + FieldText(field);
            pos = close + 1;
        } else {
            // The closing sign may open the next placeholder.
            result += text.mid(pos, close - pos);
            pos = close;
        }
    }
    return result;
}

// Without an edit in progress, or for a missing or non-numeric field, the answer is 0 with nothing
// written.
double IncNumField(DbDataSet *dataSet, const QString &field, bool zeroFirst, double max, double min, double step)
{
    if (!dataSet || !dataSet->isEditing())
        return 0;
    DbField *f = FieldOf(dataSet, field, true);
    if (!f || !IsNumericField(f))
        return 0;
    if (zeroFirst && !f->setValue(0)) {
        ShowDbError(QStringLiteral("incNumDBField;"), dataSet, dataSet->lastError());
        return 0;
    }
    // Whole-number fields stay within the whole numbers of [min, max].
    const bool whole = f->type() != DbFieldType::Float && f->type() != DbFieldType::Money;
    const double upper = whole ? std::floor(max) : max;
    const double lower = whole ? std::ceil(min) : min;
    // Example: an Integer field at 9 with step 1 and max 9.5 gets upper 9 and stays 9; a Float
    // field in the same case becomes 9.5. With zeroFirst the result is simply step clamped to the
    // range.
    const double next = std::min(upper, std::max(lower, f->asFloat() + step));
    if (!f->setValue(whole ? QVariant(qint64(std::llround(next))) : QVariant(next))) {
        ShowDbError(QStringLiteral("incNumDBField;"), dataSet, dataSet->lastError());
        // A failed write answers the value the field still holds rather than 0.
        return f->asFloat();
    }
    return f->asFloat();
}

// A null table answers 0 without a message.
qint64 GetAutoIncValue(DbTable *table, bool advance)
{
    if (!table)
        return 0;
    // Advancing reads and stores in one step: two stations never draw the same value.
    const auto read = [table, advance] { return advance ? table->advanceAutoIncValue() : table->autoIncValue(); };
    for (;;) {
        std::optional<qint64> counter = read();
        // A counter of 0 is read once more after 100 ms, which blocks the calling thread; with
        // advance that second read moves the counter on again.
        if (counter && *counter == 0) {
            QThread::msleep(100);
            counter = read();
        }
        if (!counter) {
            ShowDbError(QStringLiteral("GetAutoIncvalue;"), table, table->lastError());
            return 0;
        }
        if (*counter != 0)
            return *counter;
        // Each Yes starts the whole round again, with its own wait and re-read.
        if (AskYesNo(2018, GetTableName(table, 0)) != MsgButton::Yes)
            return 0;
    }
}
