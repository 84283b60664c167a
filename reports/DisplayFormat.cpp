/*
 * Turns values into display text. plainText gives the default rendering for each type, formatValue
 * applies printf-like specifiers to a single value, and formatDateTime reads letter-run patterns
 * with German day and month names. DisplayFormat::apply chooses among these by kind and falls back
 * to plainText when the value does not suit the kind. Numbers are read from numeric variants,
 * booleans, and strings with either a comma or a point as the decimal mark.
 */
#include "reports/DisplayFormat.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {
// The order must match the Kind enum values 0 to 3, because both name functions convert by index.
const char *const kindNames[] = {"text", "number", "datetime", "boolean"};

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Example: "1,5" becomes 1.5, but "1.234,5" becomes "1.234.5", which fails. Dates and other types
// give false.
bool toNumber(const QVariant &value, double *number)
{
    if (isNumber(value)) {
        *number = value.toDouble();
        return true;
    }
    if (value.typeId() == QMetaType::Bool) {
        *number = value.toBool() ? 1 : 0;
        return true;
    }
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        *number = text.toDouble(&ok);
        return ok;
    }
    return false;
}

// A separator goes before each position where the remaining digit count is a multiple of 3.
// Example: "1234567" becomes "1.234.567". The input is expected to be bare digits without a sign.
QString groupThousands(const QString &digits, QChar separator)
{
    QString grouped;
    const int count = digits.size();
    for (int i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0)
            grouped += separator;
        grouped += digits.at(i);
    }
    return grouped;
}

// Fixed-point text with the separators given; negative zero is written "0".
QString fixedText(double number, int decimals, QChar decimalSeparator, QChar thousandSeparator, bool grouped)
{
    QString text = QString::number(std::fabs(number), 'f', decimals);
    // Example: -0.004 with 2 decimals prints "0.00" and gets no minus sign.
    const bool negative = number < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    const QString fraction = text.section(QLatin1Char('.'), 1);
    if (grouped)
        intPart = groupThousands(intPart, thousandSeparator);
    QString result = intPart;
    if (!fraction.isEmpty())
        result += decimalSeparator + fraction;
    return negative ? QLatin1Char('-') + result : result;
}

// For the numeric letters, a value that is not numeric falls back to value.toString(). An unknown
// type letter gives empty text.
QString formatOne(QChar type, bool hasPrecision, int precision, const QVariant &value, QChar decimalSeparator,
                  QChar thousandSeparator)
{
    double number = 0;
    const bool numeric = toNumber(value, &number);
    switch (type.toLower().unicode()) {
    case 'd':
    case 'u': {
        if (!numeric)
            return value.toString();
        const qlonglong whole = std::llround(number);
        QString digits = QString::number(whole < 0 ? -whole : whole);
        // Zero padding goes after the sign. Example: %.5d of -42 gives "-00042".
        if (hasPrecision && digits.size() < precision)
            digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
        return whole < 0 ? QLatin1Char('-') + digits : digits;
    }
    case 'f':
        return numeric ? fixedText(number, hasPrecision ? precision : 2, decimalSeparator, thousandSeparator, false)
                       : value.toString();
    case 'n':
    case 'm':
        return numeric ? fixedText(number, hasPrecision ? precision : 2, decimalSeparator, thousandSeparator, true)
                       : value.toString();
    case 'e': {
        if (!numeric)
            return value.toString();
        // For 'e', the precision counts significant digits, so one is subtracted to get the digits
        // after the point.
        QString text = QString::number(number, 'E', hasPrecision ? std::max(precision - 1, 0) : 14);
        return text.replace(QLatin1Char('.'), decimalSeparator);
    }
    case 'g': {
        if (!numeric)
            return value.toString();
        QString text = QString::number(number, 'g', hasPrecision ? precision : 15);
        return text.replace(QLatin1Char('.'), decimalSeparator);
    }
    case 'p':
    case 'x': {
        if (!numeric)
            return value.toString();
        // The rounded value is cast to unsigned, so a negative number prints as its wrapped 64-bit
        // hex value.
        QString digits = QString::number(static_cast<qulonglong>(std::llround(number)), 16).toUpper();
        if (hasPrecision && digits.size() < precision)
            digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
        return digits;
    }
    case 's': {
        // Only true numeric variants go through plainText. Strings and booleans use toString.
        // Example: %.3s of "Hallo" gives "Hal".
        QString text = numeric && isNumber(value) ? plainText(value, decimalSeparator) : value.toString();
        return hasPrecision ? text.left(precision) : text;
    }
    default:
        return QString();
    }
}

// These arrays are indexed by dayOfWeek() - 1 (Monday is 1) and by month() - 1.
const char *const longDays[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
const char *const shortDays[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
const char *const longMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                  "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
const char *const shortMonths[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

// The comparison ignores case, so "dD" counts as a run of 2.
int runLength(const QString &pattern, int pos)
{
    const QChar c = pattern.at(pos).toLower();
    int length = 1;
    while (pos + length < pattern.size() && pattern.at(pos + length).toLower() == c)
        ++length;
    return length;
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// "m" right after an hour means minutes ("hh:mm").
bool minuteContext(const QString &pattern, int pos)
{
    // The scan goes back across non-letters only. Example: "hh:mm" reads minutes, while "dd.mm"
    // and a leading "mm" read months.
    for (int i = pos - 1; i >= 0; --i) {
        const QChar c = pattern.at(i).toLower();
        if (c == QLatin1Char('h'))
            return true;
        if (c.isLetter())
            return false;
    }
    return false;
}
} // namespace

QString displayKindName(DisplayFormat::Kind kind)
{
    return QString::fromLatin1(kindNames[static_cast<int>(kind)]);
}

// An unknown name gives Text.
DisplayFormat::Kind displayKindFromName(const QString &name)
{
    for (int i = 0; i < 4; ++i) {
        if (name.compare(QLatin1String(kindNames[i]), Qt::CaseInsensitive) == 0)
            return static_cast<DisplayFormat::Kind>(i);
    }
    return DisplayFormat::Kind::Text;
}

// Invalid or null values, NaN and infinities all give empty text.
QString plainText(const QVariant &value, QChar decimalSeparator)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (std::isnan(number) || std::isinf(number))
            return QString();
        QString text = QString::number(number, 'g', 15);
        // Exponent forms are rewritten in fixed notation with 6 decimals, and trailing zeros are
        // trimmed. Example: 1e20 gives "100000000000000000000", and 1.5e-7 gives "0.000000", which
        // is trimmed to "0".
        if (text.contains(QLatin1Char('e')))
            text = QString::number(number, 'f', 6).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
        return text.replace(QLatin1Char('.'), decimalSeparator);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        // A date-time at exactly midnight shows only the date.
        return stamp.time() == QTime(0, 0) ? stamp.date().toString(QStringLiteral("dd.MM.yyyy"))
                                           : stamp.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return value.toString();
    }
}

// Every specifier formats the same single value, and "%%" writes "%". Width pads with spaces but
// never truncates. Example: "%10.2n" of 1234.5 gives "  1.234,50".
QString formatValue(const QString &format, const QVariant &value, QChar decimalSeparator, QChar thousandSeparator)
{
    QString out;
    const int n = format.size();
    int i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i += 2;
            continue;
        }
        int j = i + 1;
        while (j < n && format.at(j).isDigit())
            ++j;
        // Moving i onto the colon makes the following parse start after it. Example: "%0:8.2f" is
        // read as "8.2f".
        if (j < n && format.at(j) == QLatin1Char(':'))
            i = j; // an argument index: there is only one value
        j = i + 1;
        const bool leftJustify = j < n && format.at(j) == QLatin1Char('-');
        if (leftJustify)
            ++j;
        int width = 0;
        while (j < n && format.at(j).isDigit())
            width = width * 10 + format.at(j++).digitValue();
        bool hasPrecision = false;
        int precision = 0;
        if (j < n && format.at(j) == QLatin1Char('.')) {
            hasPrecision = true;
            ++j;
            while (j < n && format.at(j).isDigit())
                precision = precision * 10 + format.at(j++).digitValue();
        }
        // A specifier with no type letter is copied as written. Example: "Summe %5" stays
        // unchanged.
        if (j >= n) {
            out += format.mid(i);
            break;
        }
        QString piece = formatOne(format.at(j), hasPrecision, precision, value, decimalSeparator, thousandSeparator);
        if (piece.size() < width)
            piece = leftJustify ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
        i = j + 1;
    }
    return out;
}

QString formatDateTime(const QString &pattern, const QDateTime &value)
{
    if (pattern.isEmpty())
        return plainText(value);
    const QDate date = value.date();
    const QTime time = value.time();
    // am/pm anywhere in the pattern makes every hour field 12-hour, even one written before it.
    const bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
    QString out;
    int i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = pattern.indexOf(c, i + 1);
            // Quoted text is copied without its quotes. An unclosed quote copies everything to the
            // end of the pattern.
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            // The marker is always written in lower case, whatever its case in the pattern.
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        // Only a lone "c" expands to the full date and time. "cc" falls through and is copied as
        // written.
        if (lower == QLatin1Char('c') && runLength(pattern, i) == 1) {
            out += formatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), value);
            ++i;
            continue;
        }
        const int length = lower.isLetter() ? runLength(pattern, i) : 1;
        switch (lower.unicode()) {
        case 'd':
            if (length == 1)
                out += QString::number(date.day());
            else if (length == 2)
                out += twoDigits(date.day());
            else if (length == 3)
                out += QString::fromUtf8(shortDays[date.dayOfWeek() - 1]);
            else
                out += QString::fromUtf8(longDays[date.dayOfWeek() - 1]);
            break;
        case 'm':
            // Runs longer than 2 are always month names, even after an hour. Example: "hh mmm"
            // prints the short month name.
            if (length <= 2 && minuteContext(pattern, i))
                out += length == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            else if (length == 1)
                out += QString::number(date.month());
            else if (length == 2)
                out += twoDigits(date.month());
            else if (length == 3)
                out += QString::fromUtf8(shortMonths[date.month() - 1]);
            else
                out += QString::fromUtf8(longMonths[date.month() - 1]);
            break;
        case 'y':
            // "y" and "yy" give two digits, and any longer run gives the full year, so "yyy"
            // prints 2024-style years.
            out += length <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year());
            break;
        case 'h': {
            int hour = time.hour();
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += length == 1 ? QString::number(hour) : twoDigits(hour);
            break;
        }
        case 'n':
            out += length == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            break;
        case 's':
            out += length == 1 ? QString::number(time.second()) : twoDigits(time.second());
            break;
        case 'z':
            // Both "zz" and "zzz" pad to three digits.
            out += length == 1 ? QString::number(time.msec())
                               : QString::number(time.msec()).rightJustified(3, QLatin1Char('0'));
            break;
        default:
            // Unknown letters are copied as their whole run. Non-letters are copied one character
            // at a time.
            out += QString(length, c);
            break;
        }
        i += length;
    }
    return out;
}

QString DisplayFormat::apply(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (kind) {
    case Kind::Number: {
        double number = 0;
        // A Number without a format, or with a value that does not read as a number, gets plain
        // text. Otherwise the converted double goes to formatValue.
        if (format.isEmpty() || !toNumber(value, &number))
            return plainText(value, decimalSeparator);
        return formatValue(format, number, decimalSeparator, thousandSeparator);
    }
    case Kind::DateTime: {
        QDateTime stamp;
        // Only date, time and date-time variants are formatted. Strings are shown as plain text.
        if (value.typeId() == QMetaType::QDate)
            stamp = QDateTime(value.toDate(), QTime(0, 0));
        else if (value.typeId() == QMetaType::QTime)
            stamp = QDateTime(QDate(1899, 12, 30), value.toTime());
        else if (value.typeId() == QMetaType::QDateTime)
            stamp = value.toDateTime();
        else
            return plainText(value, decimalSeparator);
        return formatDateTime(format, stamp);
    }
    case Kind::Boolean: {
        if (value.typeId() != QMetaType::Bool && !isNumber(value))
            return plainText(value, decimalSeparator);
        // The format is "false text,true text", so "no,yes" shows "yes" for true. Any nonzero
        // number counts as true. With fewer than two texts, the value shows as "True" or "False".
        const QStringList texts = format.split(QLatin1Char(','));
        const bool flag = value.toBool();
        if (texts.size() < 2)
            return plainText(flag, decimalSeparator);
        return flag ? texts.at(1) : texts.at(0);
    }
    case Kind::Text:
        break;
    }
    return plainText(value, decimalSeparator);
}
