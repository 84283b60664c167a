/*
 * Reads how a field is entered and shown (pick-list defaults, tab position, display format and
 * alignment, date picture) from a table settings file, and reads the distinct values a column
 * holds. The program INI stands in for empty INPUTDEFAULTS and FIELDFORMAT keys. Every INI read
 * goes through Value, which treats a null file as empty. Date and time formats then fall back to
 * the core settings and their fixed patterns. ReadDistinctFieldValues runs one limited query and
 * reports overflow, cancellation or the engine's error in its result.
 */
#include "data/Zeb_FieldConfigInput.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBSQLRun.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbField.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"

namespace {

const QString kInputDefaults = QStringLiteral("INPUTDEFAULTS");
const QString kFieldFormat = QStringLiteral("FIELDFORMAT");
const QString kTilde = QStringLiteral("~");

QString Value(tZeb_IniFile *file, const QString &section, const QString &key)
{
    return file ? file->ReadString(section, key, QString()) : QString();
}

// The key of the table settings file, else of the program INI.
QString WithProgramFallback(tZeb_IniFile *settings, const QString &section, const QString &key)
{
    // An empty value in the table settings counts as unset, so the program INI decides then.
    const QString value = Value(settings, section, key);
    return value.isEmpty() ? Value(MainIniFile(), section, key) : value;
}

QString OrDefault(const QString &format, const QString &def)
{
    return format.isEmpty() ? def : format;
}

// Date, time and date-time fields take the core settings' format, or a fixed pattern when that is
// empty. Every other type gets an empty text, which lets ReadFieldFormat go on to PictureMask.
QString TypeDefaultFormat(DbFieldType type)
{
    const CoreSettings &settings = Settings();
    switch (type) {
    case DbFieldType::Date:
        return OrDefault(settings.shortDateFormat, QStringLiteral("dd.MM.yyyy"));
    case DbFieldType::Time:
        return OrDefault(settings.shortTimeFormat, QStringLiteral("hh:mm"));
    case DbFieldType::DateTime:
        return OrDefault(settings.dateTimeFormat, QStringLiteral("dd.MM.yyyy hh:mm"));
    default:
        return QString();
    }
}

} // namespace

QString InputDefaultsOf(const QString &fieldName, tZeb_IniFile *settings)
{
    return WithProgramFallback(settings, kInputDefaults, fieldName);
}

QStringList InputDefaultItems(const QString &fieldName, tZeb_IniFile *settings)
{
    // Brackets go before the split, so "A,[B],C" gives A, B and C, with the default B no longer
    // marked.
    return WordList(RemoveChars(InputDefaultsOf(fieldName, settings), QStringLiteral("[]")), QStringLiteral(","));
}

int GetTabOrder(const QString &section, const QString &parentName, tZeb_IniFile *settings)
{
    QString text;
    if (!parentName.isEmpty())
        text = Value(settings, section, parentName + QStringLiteral(".TabOrder"));
    if (text.isEmpty())
        text = Value(settings, section, QStringLiteral("TabOrder"));
    return TextToInt(text, -1);
}

FieldFormat ReadFieldFormat(const DbFieldDef &field, tZeb_IniFile *settings, bool forGrid)
{
    QString value = forGrid ? Value(settings, QStringLiteral("GRIDFIELDFORMAT"), field.name) : QString();
    if (value.isEmpty())
        value = WithProgramFallback(settings, kFieldFormat, field.name);
    FieldFormat result;
    // Word 1 with every "_" removed and trimmed: "0.00~>" gives format "0.00" and alignment ">",
    // while "_" alone leaves an empty format for the fallbacks below.
    result.format = RemoveChars(ExtractWord(1, value, kTilde), QStringLiteral("_")).trimmed();
    if (result.format.isEmpty())
        result.format = TypeDefaultFormat(field.type);
    // Only types without a core default reach this. PictureMask is read from section "FIELD-" +
    // field name of the table settings, with no program INI fallback.
    if (result.format.isEmpty())
        result.format = Value(settings, QStringLiteral("FIELD-") + field.name, QStringLiteral("PictureMask"));
    const QString alignment = ExtractWord(2, value, kTilde).trimmed();
    // Boolean fields are centred whatever the word says. An empty word right-aligns numeric types
    // and left-aligns the rest, and any other word, "<" included, gives left.
    if (field.type == DbFieldType::Boolean || alignment == QLatin1String("|"))
        result.alignment = Qt::AlignHCenter;
    else if (alignment == QLatin1String(">") || (alignment.isEmpty() && IsNumericFieldType(field.type)))
        result.alignment = Qt::AlignRight;
    else
        result.alignment = Qt::AlignLeft;
    return result;
}

QString GetDatePicture(const DbFieldDef &field, tZeb_IniFile *settings)
{
    if (field.type == DbFieldType::Time)
        return TypeDefaultFormat(DbFieldType::Time);
    QString picture = RemoveChars(ExtractWord(1, WithProgramFallback(settings, kFieldFormat, field.name), kTilde),
                                  QStringLiteral("_"))
                          .trimmed();
    if (picture.isEmpty())
        picture = TypeDefaultFormat(DbFieldType::Date);
    // The check ignores case and every m and M is replaced, so "dd.MMM.yyyy" becomes
    // "dd.nnn.yyyy".
    if (picture.contains(QLatin1String("mmm"), Qt::CaseInsensitive)) {
        picture.replace(QLatin1Char('m'), QLatin1Char('n'));
        picture.replace(QLatin1Char('M'), QLatin1Char('n'));
    }
    return picture;
}

DistinctFieldValues ReadDistinctFieldValues(DbDatabase *database, const QString &tableName, const QString &fieldName,
                                            int cap, const std::function<bool()> &cancelled)
{
    DistinctFieldValues result;
    const QString table = QuoteSqlIdentifier(tableName);
    const QString field = QuoteSqlIdentifier(fieldName);
    // An empty quoted name ends the call here, before any statement is built.
    if (!database || table.isEmpty() || field.isEmpty() || cap < 1) {
        result.error = QStringLiteral("Keine Werte lesbar: ") + tableName + QLatin1Char('.') + fieldName;
        return result;
    }
    DbQuery query(database);
    // The cap is a number of ours, not outside input; one row more tells
    // whether the column holds more.
    const QString sql = QStringLiteral("SELECT DISTINCT ") + field + QStringLiteral(" FROM ") + table +
                        QStringLiteral(" WHERE ") + field + QStringLiteral(" IS NOT NULL ORDER BY ") + field +
                        QStringLiteral(" LIMIT ") + QString::number(cap + 1);
    EDatabaseError error;
    if (RunQueryQuietly(&query, sql, QString(), QString(), true, QStringLiteral("FILTER.SQL"), &error) < 0) {
        result.error = error.text();
        return result;
    }
    // rows counts every row read, also those whose trimmed value is empty and dropped. With cap
    // 100 the 101st row sets capped, even if fewer than 100 values were kept.
    int rows = 0;
    for (bool more = query.first(); more; more = query.next()) {
        // Cancelling stops before the current row is used, and the values read so far are kept.
        if (cancelled && cancelled()) {
            result.cancelled = true;
            break;
        }
        if (++rows > cap) {
            result.capped = true;
            break;
        }
        const QString value = query.field(0)->asString().trimmed();
        if (!value.isEmpty())
            result.values << value;
    }
    query.close();
    return result;
}
