/*
 * Turns the criteria of SearchLevels into one SQL statement. Each non-empty value of a field found
 * in the table becomes a condition chosen by the field's type. The conditions are joined with AND
 * or OR after selectAll and WHERE, and the sort becomes an ORDER BY. Every builder returns a
 * Criterion, and an error from any of them, or a field name that cannot be quoted, stops the build
 * so that only the message is returned. Text values go through QuoteSqlString; numbers, booleans,
 * dates and times are rebuilt as literals from the parsed value.
 */
#include "data/Zeb_SearchBufferStatement.h"

#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBSQL.h"
#include "data/Zeb_SearchBufferLevels.h"
#include "data/Zeb_SqlLike.h"
#include "data/engine/Zeb_DbSqlText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <optional>

namespace {

// Indexed by level - 1, so Operator may only be called with levels 1 to 4, which the loop of
// BuildSearchStatement keeps.
const char *const kOperators[kSearchLevelCount] = {"=", ">=", "<=", "<>"};

// A condition, or the reason the criterion was refused.
struct Criterion {
    // When both text and error are empty, the criterion adds no condition, as for a date of
    // separators only or a Blob field.
    QString text;
    // When non-empty, BuildSearchStatement stops and returns it with no SQL.
    QString error;
};

Criterion Refused(const QString &error)
{
    return {QString(), error};
}

// Empty for a name that cannot stand in SQL: BuildSearchStatement checks
// every field before it builds a condition or sort of it.
QString FieldOf(const DbFieldDef &field)
{
    return QuoteSqlIdentifier(field.name);
}

Criterion RefusedName(const DbFieldDef &field)
{
    LogRefusedIdentifier(QStringLiteral("Suche"), field.name);
    return Refused(QStringLiteral("Der Feldname %1 kann in SQL nicht stehen.").arg(field.name));
}

QString Operator(int level)
{
    return QString::fromLatin1(kOperators[level - 1]);
}

bool HasUmlaut(const QString &text)
{
    for (const QChar c : QStringLiteral("äÄöÖüÜß")) {
        if (text.contains(c))
            return true;
    }
    return false;
}

int PadLength(const DbFieldDef &field)
{
    // The text is compared up to the field's size, capped at 30. A size of 0 or less counts as 30.
    return field.size > 0 ? std::min(field.size, 30) : 30;
}

std::optional<Criterion> TextAlternative(const DbFieldDef &field, int level, const QString &alternative,
                                         const SearchStatementOptions &options)
{
    const QString upper = alternative.toUpper();
    const QString column = QStringLiteral("UPPER(") + FieldOf(field) + QLatin1Char(')');
    // With an umlaut or "ß" the literal is wrapped in UPPER as well, so the database upper-cases
    // both sides with the same function.
    const bool wrap = HasUmlaut(alternative);
    bool quoted = true;
    // When QuoteSqlString gives no literal, the whole alternative becomes nullopt, and
    // TextCondition then refuses the value.
    auto literal = [wrap, &quoted](const QString &text) {
        const std::optional<QString> sql = QuoteSqlString(text);
        if (!sql) {
            quoted = false;
            return QString();
        }
        return wrap ? QStringLiteral("UPPER(") + *sql + QLatin1Char(')') : *sql;
    };
    QString text;
    switch (level) {
    case SEARCH_EQUAL: {
        // The trailing "%" makes the LIKE mean "begins with". fullText adds a leading "%", so the
        // text may stand anywhere in the field.
        const QString pattern =
            (options.fullText ? QStringLiteral("%") : QString()) + LikeSearchText(upper) + QLatin1Char('%');
        text = QLatin1Char('(') + column + QStringLiteral(" LIKE ") + literal(pattern) + QLatin1Char(')');
        break;
    }
    case SEARCH_FROM:
        // Two comparisons joined with OR: the column is at or above the text followed by "%", or
        // at or above the bare text.
        text = QStringLiteral("((") + column + QStringLiteral(">=") + literal(upper + QLatin1Char('%')) +
               QStringLiteral(") OR (") + column + QStringLiteral(">=") + literal(upper) + QStringLiteral("))");
        break;
    case SEARCH_TO: {
        const QString padded = upper.leftJustified(PadLength(field), QLatin1Char('?'));
        text = QLatin1Char('(') + column + QStringLiteral("<=") + literal(padded) + QLatin1Char(')');
        break;
    }
    default:
        // The not level means "does not begin with"; fullText has no effect here.
        text = QStringLiteral(" NOT (") + column + QStringLiteral(" LIKE ") +
               literal(LikeSearchText(upper) + QLatin1Char('%')) + QLatin1Char(')');
        break;
    }
    if (!quoted)
        return std::nullopt;
    return Criterion{text, QString()};
}

Criterion TextCondition(const DbFieldDef &field, int level, const QString &value, const SearchStatementOptions &options)
{
    // Several alternatives are ORed inside one pair of parentheses: "Mei;Hu" on level 1 gives two
    // LIKE tests joined by OR.
    const QStringList alternatives = WordList(value, QStringLiteral(";"));
    QStringList parts;
    for (const QString &alternative : alternatives) {
        const std::optional<Criterion> part = TextAlternative(field, level, alternative, options);
        if (!part)
            return Refused(QStringLiteral("Suchwert für Feld %1 enthält Steuerzeichen.").arg(field.name));
        parts << part->text;
    }
    if (parts.size() > 1)
        return {QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')'), QString()};
    return {parts.value(0), QString()};
}

// The number as the engines read it: a point, no exponent where avoidable;
// money as the amount, which the statement's rewriting places.
std::optional<QString> NumberLiteral(const DbFieldDef &field, const QString &value)
{
    // With NaN as the fallback, text that TextToDecimal cannot read fails the isfinite check.
    const double number = TextToDecimal(value, std::nan(""));
    if (!std::isfinite(number) || value.trimmed().isEmpty())
        return std::nullopt;
    if (field.type == DbFieldType::Money) {
        const Money money = Money::fromDouble(number);
        return money.toString();
    }
    // Whole numbers of non-Float fields below 9e15 are written as integers, so "3000.0" gives
    // 3000. That bound stays where a double holds every integer exactly. Other values keep 17
    // significant digits.
    if (field.type != DbFieldType::Float && std::floor(number) == number && std::fabs(number) < 9.0e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', 17);
}

Criterion NumberCondition(const DbFieldDef &field, int level, const QString &value)
{
    const std::optional<QString> literal = NumberLiteral(field, value);
    if (!literal)
        return Refused(QStringLiteral("Suchwert \"%1\" für Feld %2 ist keine Zahl.").arg(value, field.name));
    // The level picks the operator: level 2 gives column>=literal and level 4 gives
    // column<>literal, each in parentheses with blanks around them.
    return {QStringLiteral(" (") + FieldOf(field) + Operator(level) + *literal + QStringLiteral(") "), QString()};
}

Criterion BooleanCondition(const DbFieldDef &field, int level, const QString &value)
{
    const QString word = value.trimmed();
    const QString comma = QStringLiteral(",");
    QString literal;
    // The word must appear in the comma list kTrueWords or kFalseWords. Any other word is refused
    // rather than read as false.
    if (IsIncluded(word, kTrueWords, comma, true))
        literal = QStringLiteral("true");
    else if (IsIncluded(word, kFalseWords, comma, true))
        literal = QStringLiteral("false");
    else
        return Refused(
            QStringLiteral("Suchwert \"%1\" für Feld %2 ist weder wahr noch falsch.").arg(value, field.name));
    return {QStringLiteral(" (") + FieldOf(field) + Operator(level) + literal + QStringLiteral(") "), QString()};
}

Criterion DateCondition(const DbFieldDef &field, int level, const QString &value)
{
    // A value made only of blanks and date separators gives no condition and no error.
    if (RemoveChars(value, QStringLiteral(" -./:")).isEmpty())
        return {};
    const TDateTime serial = DateFromText(value);
    if (serial < 0)
        return Refused(QStringLiteral("Suchwert \"%1\" für Feld %2 ist kein gültiges Datum.").arg(value, field.name));
    const QDate day = FromDateSerial(serial).date();
    const QString column = FieldOf(field);
    const QString from = DateLiteral(day);
    // A Date column compares the day directly, and the not level is written as NOT (=) rather than
    // <>.
    if (field.type == DbFieldType::Date) {
        if (level == SEARCH_NOT)
            return {QStringLiteral(" NOT (") + column + QLatin1Char('=') + from + QStringLiteral(") "), QString()};
        return {QStringLiteral(" (") + column + Operator(level) + from + QStringLiteral(") "), QString()};
    }
    // A date-time criterion means the whole day, the same on both engines
    // whatever time of day the rows hold.
    const QString to = DateLiteral(day.addDays(1));
    const QString sameDay =
        column + QStringLiteral(">=") + from + QStringLiteral(" AND ") + column + QLatin1Char('<') + to;
    // Level 3 uses "< next day", so rows later on that day still count. Level 2 needs no upper
    // bound.
    switch (level) {
    case SEARCH_EQUAL:
        return {QStringLiteral(" (") + sameDay + QStringLiteral(") "), QString()};
    case SEARCH_FROM:
        return {QStringLiteral(" (") + column + QStringLiteral(">=") + from + QStringLiteral(") "), QString()};
    case SEARCH_TO:
        return {QStringLiteral(" (") + column + QLatin1Char('<') + to + QStringLiteral(") "), QString()};
    default:
        return {QStringLiteral(" NOT (") + sameDay + QStringLiteral(") "), QString()};
    }
}

Criterion TimeCondition(const DbFieldDef &field, int level, const QString &value)
{
    if (RemoveChars(value, QStringLiteral(" -./:")).isEmpty())
        return {};
    // The fallback -1 marks text that could not be read. int() drops fractional seconds, so 34200
    // seconds give TIME'09:30:00'.
    const double seconds = TimeFromText(value.trimmed(), -1);
    if (seconds < 0)
        return Refused(QStringLiteral("Suchwert \"%1\" für Feld %2 ist keine gültige Uhrzeit.").arg(value, field.name));
    const QString literal = QStringLiteral("TIME'") +
                            QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("hh:mm:ss")) + QLatin1Char('\'');
    const QString column = FieldOf(field);
    if (level == SEARCH_NOT)
        return {QStringLiteral(" NOT (") + column + QLatin1Char('=') + literal + QStringLiteral(") "), QString()};
    return {QStringLiteral(" (") + column + Operator(level) + literal + QStringLiteral(") "), QString()};
}

Criterion ConditionFor(const DbFieldDef &field, int level, const QString &value, const SearchStatementOptions &options)
{
    switch (field.type) {
    case DbFieldType::String:
    case DbFieldType::Memo:
        return TextCondition(field, level, value, options);
    case DbFieldType::SmallInt:
    case DbFieldType::Integer:
    case DbFieldType::LargeInt:
    case DbFieldType::AutoInc:
    case DbFieldType::Float:
    case DbFieldType::Money:
        return NumberCondition(field, level, value);
    case DbFieldType::Boolean:
        return BooleanCondition(field, level, value);
    case DbFieldType::Date:
    case DbFieldType::DateTime:
        return DateCondition(field, level, value);
    case DbFieldType::Time:
        return TimeCondition(field, level, value);
    // A Blob field falls through to an empty Criterion and adds no condition.
    case DbFieldType::Blob:
        break;
    }
    return {};
}

const DbFieldDef *FindField(const QList<DbFieldDef> &fields, const QString &name)
{
    for (const DbFieldDef &field : fields) {
        // The name must match exactly apart from letter case; blanks and umlauts are not
        // normalised as in SearchLevels. An item whose name differs is skipped by
        // BuildSearchStatement.
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

// The sort names fields of the table only, each quoted: it comes from what
// the user typed and must not carry SQL of its own.
Criterion OrderBy(const QString &sort, const QList<DbFieldDef> &fields)
{
    QStringList columns;
    // Each comma item, trimmed, must be a table field: "Name, Ort" gives the two quoted names
    // joined by ",". Any other item refuses the whole sort.
    for (const QString &word : WordList(sort, QStringLiteral(","))) {
        const DbFieldDef *field = FindField(fields, word.trimmed());
        if (!field)
            return Refused(
                QStringLiteral("Sortierung \"%1\": %2 ist kein Feld der Tabelle.").arg(sort, word.trimmed()));
        if (FieldOf(*field).isEmpty())
            return RefusedName(*field);
        columns << FieldOf(*field);
    }
    return {columns.join(QLatin1Char(',')), QString()};
}

} // namespace

SearchStatement BuildSearchStatement(const SearchLevels &levels, const QList<DbFieldDef> &fields,
                                     const QString &selectAll, const SearchStatementOptions &options)
{
    if (selectAll.isEmpty())
        return {QString(), QStringLiteral("Die Tabelle der Suche hat keinen Namen, der in SQL stehen kann.")};
    QStringList conditions;
    // Conditions appear level by level, and within a level in the order of the fields given to
    // setFields.
    for (int level = 1; level <= kSearchLevelCount; ++level) {
        for (const SearchItem &item : levels.items(level)) {
            const DbFieldDef *field = FindField(fields, item.field);
            // Empty values and fields missing from the table are skipped without an error.
            if (item.value.isEmpty() || !field)
                continue;
            if (FieldOf(*field).isEmpty()) {
                const Criterion refused = RefusedName(*field);
                return {QString(), refused.error};
            }
            const Criterion condition = ConditionFor(*field, level, item.value, options);
            if (!condition.error.isEmpty())
                return {QString(), condition.error};
            if (!condition.text.isEmpty())
                conditions << condition.text;
        }
    }
    SearchStatement result;
    // With no condition, the statement is selectAll alone when withSelect is set, and empty
    // otherwise.
    if (!conditions.isEmpty())
        result.sql = selectAll + QStringLiteral(" WHERE ") +
                     conditions.join(options.orMode ? QStringLiteral("\n OR ") : QStringLiteral("\n AND "));
    else if (options.withSelect)
        result.sql = selectAll;
    // The sort is only added to a non-empty statement, so a sort alone without withSelect gives no
    // SQL.
    if (!levels.sort().isEmpty() && !result.sql.isEmpty()) {
        const Criterion order = OrderBy(levels.sort(), fields);
        if (!order.error.isEmpty())
            return {QString(), order.error};
        result.sql += QStringLiteral(" ORDER BY ") + order.text;
    }
    return result;
}
