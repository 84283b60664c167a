/*
 * Maps field types to and from their names, classifies them as numeric or text, and converts Money
 * values. A Money value holds a signed count of ten-thousandths, and these functions convert it
 * from doubles and text and to text. FieldTypeName and FieldTypeFromName share one table, so a
 * name written by one is read back by the other.
 */
#include "data/engine/Zeb_DbTypes.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

// An amount reads as a number wherever a value is shown or compared as one
// (picture masks, number conversions); without the converter a mask showed
// every amount as "*".
const bool kMoneyReadsAsNumber = QMetaType::registerConverter<Money, double>(&Money::toDouble);

struct TypeName {
    DbFieldType type;
    const char *name;
};

// Both name functions scan this table in order.
constexpr std::array<TypeName, 13> kTypeNames{{
    {DbFieldType::String, "String"},
    {DbFieldType::SmallInt, "SmallInt"},
    {DbFieldType::Integer, "Integer"},
    {DbFieldType::LargeInt, "LargeInt"},
    {DbFieldType::AutoInc, "AutoInc"},
    {DbFieldType::Boolean, "Boolean"},
    {DbFieldType::Date, "Date"},
    {DbFieldType::Time, "Time"},
    {DbFieldType::DateTime, "DateTime"},
    {DbFieldType::Money, "Money"},
    {DbFieldType::Float, "Float"},
    {DbFieldType::Memo, "Memo"},
    {DbFieldType::Blob, "Blob"},
}};

} // namespace

QString EngineName(DbEngine engine)
{
    // Every engine other than Sqlite is named PostgreSQL.
    return engine == DbEngine::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

QString FieldTypeName(DbFieldType type)
{
    for (const TypeName &entry : kTypeNames) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    // A type missing from the table yields an empty name.
    return QString();
}

std::optional<DbFieldType> FieldTypeFromName(const QString &name)
{
    for (const TypeName &entry : kTypeNames) {
        // The match ignores case, so "money" gives DbFieldType::Money.
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return std::nullopt;
}

bool IsNumericFieldType(DbFieldType type)
{
    switch (type) {
    case DbFieldType::SmallInt:
    case DbFieldType::Integer:
    case DbFieldType::LargeInt:
    case DbFieldType::AutoInc:
    case DbFieldType::Money:
    case DbFieldType::Float:
        return true;
    default:
        return false;
    }
}

bool IsTextFieldType(DbFieldType type)
{
    return type == DbFieldType::String || type == DbFieldType::Memo;
}

Money Money::fromDouble(double value)
{
    // For example, 1.23456 scales to 12345.6, which std::llround rounds to 12346 units, that is
    // 1.2346; halves round away from zero.
    return fromUnits(qint64(std::llround(value * 10000.0)));
}

std::optional<Money> Money::fromString(const QString &text)
{
    // One pass without allocations: a table scan reads a money value per row.
    QStringView t = QStringView(text).trimmed();
    bool negative = false;
    // Only one leading sign is taken; a second sign fails the digit check below.
    if (!t.isEmpty() && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t = t.mid(1);
    }
    qint64 whole = 0;
    qint64 fraction = 0;
    int wholeDigits = 0;
    int fractionDigits = 0;
    bool separator = false;
    for (const QChar c : t) {
        // Either '.' or ',' may separate the decimals, but only once, so "1.000,5" is refused.
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (separator)
                return std::nullopt;
            separator = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        if (separator) {
            // More than four decimals are refused, not rounded.
            if (++fractionDigits > 4)
                return std::nullopt;
            fraction = fraction * 10 + digit;
        } else {
            // The cap of 14 whole digits keeps whole * 10000 + fraction below 10^18, well inside
            // qint64.
            if (++wholeDigits > 14)
                return std::nullopt;
            whole = whole * 10 + digit;
        }
    }
    // A bare sign or a lone separator has no digits and is refused.
    if (wholeDigits == 0 && fractionDigits == 0)
        return std::nullopt;
    // The fraction is padded to four places: "12,5" reads fraction 5, which becomes 5000, giving
    // 125000 units.
    for (int i = fractionDigits; i < 4; ++i)
        fraction *= 10;
    const qint64 units = whole * 10000 + fraction;
    return fromUnits(negative ? -units : units);
}

QString Money::toString() const
{
    // The magnitude is computed as -(units + 1) + 1 so that the most negative qint64 is not
    // negated directly.
    const quint64 magnitude = units_ < 0 ? quint64(-(units_ + 1)) + 1 : quint64(units_);
    // Four decimals are always written: -125000 units gives "-12.5000".
    return QStringLiteral("%1%2.%3")
        .arg(units_ < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}
