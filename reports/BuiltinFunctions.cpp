/*
 * Implements the functions that report expressions can call, as one static table that maps an
 * uppercase name to an allowed argument count and a lambda. callBuiltinFunction looks the name up,
 * checks the count and runs the lambda. The lambdas read their arguments through small helpers
 * that turn variants into numbers, text or date-times, and a missing index gives 0, empty text or
 * an invalid date-time. formatNumberPattern renders a number through a digit picture for
 * FORMATFLOAT. It shares roundHalfAway with ROUND, so both round the same way.
 */
#include "reports/BuiltinFunctions.h"

#include "reports/DisplayFormat.h"
#include "reports/ExpressionEvaluator.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <functional>

namespace {
using Args = QVariantList;

// The success flag of valueToNumber is not checked. Because value starts at 0, an index past the
// end of the list gives 0.
double numberArg(const Args &args, int index)
{
    double value = 0;
    if (index < args.size())
        valueToNumber(args.at(index), &value);
    return value;
}

QString textArg(const Args &args, int index)
{
    return index < args.size() ? plainText(args.at(index)) : QString();
}

// A plain date gets midnight, and a time alone is placed on 30 Dec 1899, the same base date
// DisplayFormat::apply uses. Text is tried against the four date patterns in the order listed,
// then as an ISO date-time. If nothing matches, the result is an invalid QDateTime.
QDateTime dateTimeArg(const Args &args, int index)
{
    if (index >= args.size())
        return QDateTime();
    const QVariant &value = args.at(index);
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    for (const char *pattern : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd.MM.yy"}) {
        const QDate date = QDate::fromString(text, QLatin1String(pattern));
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    return QDateTime::fromString(text, Qt::ISODate);
}

// Half away from zero, after moving the value 1e-7 away from zero so that
// 2.675 stored as 2.67499999 still rounds up.
double roundHalfAway(double value, int decimals)
{
    // Example: 2.675 with 2 decimals is nudged to 2.6750001, becomes 267.50001, rounds to 268 and
    // gives 2.68. -2.5 with 0 decimals becomes -2.5000001 and rounds to -3. The nudge is absolute,
    // so any value within 1e-7 below a half also rounds away from zero.
    const double factor = std::pow(10.0, decimals);
    const double nudged = value + (value < 0 ? -1e-7 : 1e-7);
    return std::round(nudged * factor) / factor;
}

// minArgs and maxArgs are inclusive bounds on args.size(). They are checked before call runs, so a
// lambda may use a.at(i) without a bounds check for every i below minArgs.
struct Builtin {
    int minArgs;
    int maxArgs;
    std::function<QVariant(const Args &)> call;
};

// The table is a function-local static built on first use. Its keys are uppercase, so callers must
// uppercase the name before the lookup.
const QHash<QString, Builtin> &builtins()
{
    static const QHash<QString, Builtin> table{
        {QStringLiteral("FORMAT"), {2, 2, [](const Args &a) { return formatValue(textArg(a, 0), a.at(1)); }}},
        {QStringLiteral("FORMATFLOAT"),
         {2, 2, [](const Args &a) { return formatNumberPattern(textArg(a, 0), numberArg(a, 1)); }}},
        {QStringLiteral("FORMATDATETIME"),
         {2, 2, [](const Args &a) { return formatDateTime(textArg(a, 0), dateTimeArg(a, 1)); }}},
        {QStringLiteral("DATETOSTR"),
         {1, 1, [](const Args &a) { return formatDateTime(QStringLiteral("dd.mm.yyyy"), dateTimeArg(a, 0)); }}},
        {QStringLiteral("TIMETOSTR"),
         {1, 1, [](const Args &a) { return formatDateTime(QStringLiteral("hh:nn:ss"), dateTimeArg(a, 0)); }}},
        {QStringLiteral("DATE"), {0, 0, [](const Args &) { return QDate::currentDate(); }}},
        {QStringLiteral("TIME"), {0, 0, [](const Args &) { return QTime::currentTime(); }}},
        {QStringLiteral("NOW"), {0, 0, [](const Args &) { return QDateTime::currentDateTime(); }}},
        {QStringLiteral("COPY"),
         {2, 3,
          [](const Args &a) {
              const QString text = textArg(a, 0);
              // COPY counts from 1, and any start below 1 is clamped to 1. Example: COPY('Hallo',
              // 2, 3) calls mid(1, 3) and gives "all".
              const int start = std::max(1, static_cast<int>(numberArg(a, 1)));
              // Without a count, the text length takes the rest of the text. A negative count is
              // raised to 0 below and gives empty text.
              const int count = a.size() > 2 ? static_cast<int>(numberArg(a, 2)) : text.size();
              return text.mid(start - 1, std::max(0, count));
          }}},
        {QStringLiteral("LENGTH"), {1, 1, [](const Args &a) { return static_cast<qlonglong>(textArg(a, 0).size()); }}},
        {QStringLiteral("TRIM"), {1, 1, [](const Args &a) { return textArg(a, 0).trimmed(); }}},
        {QStringLiteral("UPPERCASE"), {1, 1, [](const Args &a) { return textArg(a, 0).toUpper(); }}},
        {QStringLiteral("LOWERCASE"), {1, 1, [](const Args &a) { return textArg(a, 0).toLower(); }}},
        {QStringLiteral("POS"),
         {2, 2, [](const Args &a) { return static_cast<qlonglong>(textArg(a, 1).indexOf(textArg(a, 0)) + 1); }}},
        {QStringLiteral("ROUND"),
         {1, 2,
          [](const Args &a) {
              // With 0 decimals the result is an integer, and otherwise it is a double. Example:
              // ROUND(2.5) gives 3 as qlonglong, ROUND(2.675, 2) gives 2.68, and ROUND(1234, -2)
              // gives the double 1200, because the factor is 0.01.
              const int decimals = a.size() > 1 ? static_cast<int>(numberArg(a, 1)) : 0;
              const double value = roundHalfAway(numberArg(a, 0), decimals);
              return decimals == 0 ? QVariant(static_cast<qlonglong>(value)) : QVariant(value);
          }}},
        {QStringLiteral("INT"), {1, 1, [](const Args &a) { return std::trunc(numberArg(a, 0)); }}},
        {QStringLiteral("FRAC"),
         {1, 1,
          [](const Args &a) {
              // The sign is kept: FRAC(-2.75) gives -0.75.
              const double value = numberArg(a, 0);
              return value - std::trunc(value);
          }}},
        {QStringLiteral("ABS"), {1, 1, [](const Args &a) { return std::fabs(numberArg(a, 0)); }}},
        {QStringLiteral("INTTOSTR"),
         {1, 1, [](const Args &a) { return QString::number(static_cast<qlonglong>(std::trunc(numberArg(a, 0)))); }}},
        {QStringLiteral("FLOATTOSTR"), {1, 1, [](const Args &a) { return plainText(numberArg(a, 0)); }}},
        {QStringLiteral("STRTOFLOAT"), {1, 1, [](const Args &a) { return numberArg(a, 0); }}},
        {QStringLiteral("STRTOINT"),
         {1, 1, [](const Args &a) { return static_cast<qlonglong>(std::trunc(numberArg(a, 0))); }}},
    };
    return table;
}
} // namespace

// *found is set before the count check, so a wrong count returns an invalid QVariant with found
// true and *error set. An unknown name leaves *error untouched. Both pointers are dereferenced
// unconditionally and must be valid.
QVariant callBuiltinFunction(const QString &upperName, const QVariantList &args, bool *found, QString *error)
{
    const auto it = builtins().constFind(upperName);
    *found = it != builtins().constEnd();
    if (!*found)
        return QVariant();
    if (args.size() < it->minArgs || args.size() > it->maxArgs) {
        *error = QStringLiteral("%1: wrong number of arguments (%2)").arg(upperName, QString::number(args.size()));
        return QVariant();
    }
    return it->call(args);
}

QString formatNumberPattern(const QString &format, double value, QChar decimalSeparator, QChar thousandSeparator)
{
    const QStringList sections = format.split(QLatin1Char(';'));
    QString pattern = sections.value(0);
    bool negativeSection = false;
    // A negative value uses the second section only when that section is not empty. That section
    // then gets no automatic minus sign, because it is expected to show the sign itself.
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        pattern = sections.at(1);
        negativeSection = true;
    }
    // Literal text around the digits stays where it was written.
    static const QRegularExpression digitsPattern(QStringLiteral("[0#,.]*[0#][0#,.]*"));
    // The match is the first run that holds at least one 0 or #, together with its commas and
    // points. Example: in "Summe: #,##0.00 EUR" the numeric part is "#,##0.00", the prefix is
    // "Summe: " and the suffix is " EUR".
    const QRegularExpressionMatch match = digitsPattern.match(pattern);
    const QString numeric = match.hasMatch() ? match.captured() : QString();
    const int point = numeric.indexOf(QLatin1Char('.'));
    const QString intPattern = point >= 0 ? numeric.left(point) : numeric;
    const QString fracPattern = point >= 0 ? numeric.mid(point + 1) : QString();
    // Example: "#,##0.0#" gives at most 2 decimals, at least 1 decimal, grouping on, and at least
    // 1 integer digit.
    const int maxDecimals = static_cast<int>(fracPattern.count(QLatin1Char('0')) + fracPattern.count(QLatin1Char('#')));
    const int minDecimals = static_cast<int>(fracPattern.count(QLatin1Char('0')));
    const bool grouped = intPattern.contains(QLatin1Char(','));
    const int minIntDigits = static_cast<int>(intPattern.count(QLatin1Char('0')));

    // Example: 1234.5 with "#,##0.0#" gives "1234.50". The fraction is trimmed to "5", and the
    // integer part is grouped to "1.234", which gives "1.234,5" with the default separators.
    QString digits = QString::number(std::fabs(roundHalfAway(value, maxDecimals)), 'f', maxDecimals);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    QString fracPart = digits.section(QLatin1Char('.'), 1);
    while (fracPart.size() > minDecimals && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // With no required integer digit, a zero integer part disappears. Example: 0.5 with "#.00"
    // gives ",50".
    if (intPart == QLatin1String("0") && minIntDigits == 0)
        intPart.clear();
    if (intPart.size() < minIntDigits)
        intPart = QString(minIntDigits - intPart.size(), QLatin1Char('0')) + intPart;
    if (grouped) {
        QString groupedPart;
        for (int i = 0; i < intPart.size(); ++i) {
            if (i > 0 && (intPart.size() - i) % 3 == 0)
                groupedPart += thousandSeparator;
            groupedPart += intPart.at(i);
        }
        intPart = groupedPart;
    }
    QString number = intPart;
    if (!fracPart.isEmpty())
        number += decimalSeparator + fracPart;
    // If both parts end up empty, the result is "0". Example: 0 with "#.##" trims to nothing and
    // becomes "0".
    if (number.isEmpty())
        number = QStringLiteral("0");
    // Without any 0 or # in the picture, the picture text is dropped and the rounded number alone
    // is returned.
    QString result =
        match.hasMatch() ? pattern.left(match.capturedStart()) + number + pattern.mid(match.capturedEnd()) : number;
    // A minus sign is added only when a nonzero digit survives rounding. Example: -0.001 with
    // "0.00" gives "0,00" with no sign. The sign goes in front of any literal prefix.
    const bool isNegative = value < 0 && number.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (isNegative && !negativeSection)
        result.prepend(QLatin1Char('-'));
    return result;
}
