#pragma once

#include <QString>
#include <QVariant>

// How expression values of a text object are written: numbers with a "%"
// format ("%0.2f", "%2.2m", "%d", "%n"), dates and times with a pattern
// ("dd.mm.yyyy hh:nn"), booleans as "false text,true text".
struct DisplayFormat {
    enum class Kind { Text, Number, DateTime, Boolean };

    Kind kind = Kind::Text;
    QString format;
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');

    bool operator==(const DisplayFormat &other) const = default;

    // The value as text; values that the kind does not apply to are written plainly.
    QString apply(const QVariant &value) const;
};

QString displayKindName(DisplayFormat::Kind kind);
DisplayFormat::Kind displayKindFromName(const QString &name);

// One value written by a format text: "%" [ "-" ] [ width ] [ "." precision ]
// type. Types: d and u a whole number (precision: at least that many digits),
// f fixed point, n and m fixed point with thousands separators (precision:
// decimals, 2 when not given), e scientific, g the shorter of fixed and
// scientific, x and p hexadecimal, s the value as text (precision: at most
// that many characters). "-" pads on the right instead of the left, an index
// before ":" is ignored (there is only one value), "%%" is "%" and any other
// text is copied.
QString formatValue(const QString &format, const QVariant &value, QChar decimalSeparator = QLatin1Char(','),
                    QChar thousandSeparator = QLatin1Char('.'));
// A date and time written by a pattern: d dd day, ddd dddd short and long
// German weekday, m mm month (minutes right after an hour), mmm mmmm short
// and long German month, yy yyyy year, h hh hour, n nn minutes, s ss seconds,
// z zzz milliseconds, am/pm a twelve-hour clock with "am" or "pm"; quoted
// text is copied; "c" is "dd.mm.yyyy hh:nn:ss".
QString formatDateTime(const QString &pattern, const QDateTime &value);
// Plain text of a value: numbers without trailing zeros and with the decimal
// separator given, dates as dd.mm.yyyy, booleans as "True"/"False".
QString plainText(const QVariant &value, QChar decimalSeparator = QLatin1Char(','));
