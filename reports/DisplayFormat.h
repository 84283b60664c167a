#pragma once

#include <QString>
#include <QVariant>

// How expression values of a text object are written: numbers with a
// Delphi-style format ("%0.2f", "%2.2m", "%d", "%n"), dates and times with a
// pattern ("dd.mm.yyyy hh:nn"), booleans as "false text,true text".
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

// Delphi's Format for a single value: "%" [ "-" ] [ width ] [ "." precision ]
// type, type one of d u e f g n m p s x; other text is copied, "%%" is "%".
QString formatDelphi(const QString &format, const QVariant &value, QChar decimalSeparator = QLatin1Char(','),
                     QChar thousandSeparator = QLatin1Char('.'));
// Delphi's FormatDateTime: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz
// am/pm, quoted text copied; "c" is "dd.mm.yyyy hh:nn:ss".
QString formatDateTimeDelphi(const QString &pattern, const QDateTime &value);
// Plain text of a value: numbers without trailing zeros and with the decimal
// separator given, dates as dd.mm.yyyy, booleans as "True"/"False".
QString plainText(const QVariant &value, QChar decimalSeparator = QLatin1Char(','));
