/*
 * Names of engines and field types, type classes, and the fixed-point Money type in
 * ten-thousandths.
 */
#include "data/Zeb_DbTypes.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

struct TypeName {
    DbFieldType type;
    const char *name;
};

// One entry per type. The same table serves both directions of the name lookup, and an unknown
// type gives an empty name.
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
    return engine == DbEngine::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

QString FieldTypeName(DbFieldType type)
{
    for (const TypeName &entry : kTypeNames) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

// Matches in any letter case, e.g. "integer" gives Integer.
std::optional<DbFieldType> FieldTypeFromName(const QString &name)
{
    for (const TypeName &entry : kTypeNames) {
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
    // Rounds to the nearest ten-thousandth, halfway away from zero: 1.23456 gives 12346 units.
    return fromUnits(qint64(std::llround(value * 10000.0)));
}

std::optional<Money> Money::fromString(const QString &text)
{
    // Example: "-12,5" gives whole "12" and fraction "5000", so -125000 units. A lone sign or "."
    // gives nothing.
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    // The later of "." and "," separates. In "1.234,5" that is the comma, and the "." left in the
    // whole part fails the digit check.
    const qsizetype sep = std::max(t.indexOf(QLatin1Char('.')), t.indexOf(QLatin1Char(',')));
    const QString whole = sep < 0 ? t : t.left(sep);
    QString fraction = sep < 0 ? QString() : t.mid(sep + 1);
    // At most 14 whole digits, so whole * 10000 stays within qint64.
    if ((whole.isEmpty() && fraction.isEmpty()) || fraction.size() > 4 || whole.size() > 14)
        return std::nullopt;
    for (const QChar c : whole + fraction) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    fraction = fraction.leftJustified(4, QLatin1Char('0'));
    const qint64 units = (whole.isEmpty() ? 0 : whole.toLongLong()) * 10000 + fraction.toLongLong();
    return fromUnits(negative ? -units : units);
}

QString Money::toString() const
{
    // Computed so that the most negative value does not overflow. For example, -12345 units give
    // magnitude 12345 and "-1.2345".
    const quint64 magnitude = units_ < 0 ? quint64(-(units_ + 1)) + 1 : quint64(units_);
    return QStringLiteral("%1%2.%3")
        .arg(units_ < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}
