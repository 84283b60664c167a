#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// Functions every report expression knows: Format, FormatFloat,
// FormatDateTime, DateToStr, TimeToStr, Date, Time, Now, Copy, Length, Trim,
// UpperCase, LowerCase, Pos, Round, Int, Frac, Abs, IntToStr, FloatToStr,
// StrToFloat, StrToInt. IIF is handled by the evaluator because only one
// branch is evaluated. *found is false for other names; *error is set when
// the arguments do not fit.
QVariant callBuiltinFunction(const QString &upperName, const QVariantList &args, bool *found, QString *error);

// A number written by a picture: "0" a digit, "#" a digit shown only when
// needed, "," thousands separators, "." the decimal point; text around the
// digits is kept, and the picture after ";" is used for negative numbers.
QString formatNumberPattern(const QString &format, double value, QChar decimalSeparator = QLatin1Char(','),
                            QChar thousandSeparator = QLatin1Char('.'));
