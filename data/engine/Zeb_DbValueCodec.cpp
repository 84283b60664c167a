/*
 * Converts field values between three forms: whatever a caller assigns, the canonical QVariant
 * type per field type, and what each engine stores. NormalizeFieldValue turns assigned values into
 * canonical ones through the ToInteger, ToBool, ToMoney and Parse helpers, and reports misfits
 * through Refuse. ToStorageValue turns canonical values into bound parameters, FromStorageValue
 * turns read values back, and FieldValueText renders canonical values as text. Dates and times are
 * bound as text in TimeText's form, and the Parse helpers try a fixed-position fast path for that
 * form before slower, more tolerant parsing. Every entry point maps a null input to a null result.
 */
#include "data/engine/Zeb_DbValueCodec.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>

namespace {

// Drops the fraction when it is zero, so whole seconds give 8 characters and others 12, the two
// lengths ParseTime's fast path accepts; 08:05:03.040 gives "08:05:03.040".
QString TimeText(const QTime &time)
{
    return time.msec() == 0 ? time.toString(QStringLiteral("HH:mm:ss")) : time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Digits at [from, from + count) as a number, or -1.
int Digits(const QString &text, int from, int count)
{
    int value = 0;
    // There is no bounds check here, so callers test the string length first. Any non-digit yields
    // -1, which makes the QTime or QDate built from it invalid; Digits("12:34:56", 3, 2) is 34.
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Parses both stored and typed times; returns an invalid QTime when neither path succeeds.
QTime ParseTime(const QString &text)
{
    // The stored form "hh:mm:ss" or "hh:mm:ss.zzz" directly; rows are read by the million.
    if ((text.size() == 8 || text.size() == 12) && text[2] == QLatin1Char(':') && text[5] == QLatin1Char(':')) {
        // A 12-character text without a point at position 8 gets ms 0 here; a non-digit fraction
        // gives -1, which the check below sends on to the slow path.
        const int ms = text.size() == 12 && text[8] == QLatin1Char('.') ? Digits(text, 9, 3) : 0;
        const QTime fast(Digits(text, 0, 2), Digits(text, 3, 2), Digits(text, 6, 2), ms);
        if (fast.isValid() && ms >= 0)
            return fast;
    }
    // Slow path: surrounding blanks, one-digit hours, missing seconds and fractions of any length
    // are tolerated.
    QString t = text.trimmed();
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    int msec = 0;
    if (dot >= 0) {
        // The fraction is cut or right-padded to three digits, so ".5" is 500 ms and ".1234" is
        // 123 ms; a non-numeric fraction becomes 0.
        QString fraction = t.mid(dot + 1).left(3).leftJustified(3, QLatin1Char('0'));
        msec = fraction.toInt();
        t = t.left(dot);
    }
    QTime time = QTime::fromString(t, QStringLiteral("H:mm:ss"));
    // Without seconds "H:mm" is tried; the milliseconds are added only to a valid time, so an
    // unparsable text stays invalid.
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("H:mm"));
    return time.isValid() ? time.addMSecs(msec) : QTime();
}

QDate ParseDate(const QString &text)
{
    // Fast path for the stored "yyyy-MM-dd" form, parsed by position.
    if (text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
        const QDate fast(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2));
        if (fast.isValid())
            return fast;
    }
    // Fallback: ISO from the first ten characters of the trimmed text, then day.month.year with
    // one- or two-digit day and month.
    const QString t = text.trimmed();
    QDate date = QDate::fromString(t.left(10), Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    return date;
}

QDateTime ParseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // An ISO date in the first ten characters means the time, if any, starts at character 11,
    // whatever character separates the two.
    const QDate date = ParseDate(t.left(10));
    if (!date.isValid()) {
        // Otherwise the date is whatever precedes the first blank (the whole text when there is
        // none) and the time follows the blank; no blank means midnight.
        const qsizetype space = t.indexOf(QLatin1Char(' '));
        const QDate german = ParseDate(t.left(space < 0 ? t.size() : space));
        if (!german.isValid())
            return QDateTime();
        const QTime time = space < 0 ? QTime(0, 0) : ParseTime(t.mid(space + 1));
        return time.isValid() ? QDateTime(german, time) : QDateTime();
    }
    // A bare ten-character date becomes midnight.
    if (t.size() <= 10)
        return QDateTime(date, QTime(0, 0));
    // Text after a valid date that ParseTime rejects makes the whole value invalid rather than
    // dropping the time.
    const QTime time = ParseTime(t.mid(11));
    return time.isValid() ? QDateTime(date, time) : QDateTime();
}

bool IsNull(const QVariant &value)
{
    // An invalid QVariant and a typed null are treated alike.
    return !value.isValid() || value.isNull();
}

std::optional<qlonglong> ToInteger(const QVariant &value)
{
    bool ok = false;
    // Strings are trimmed and must be whole integers, so "12.0" is refused.
    if (value.typeId() == QMetaType::QString) {
        const qlonglong v = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qlonglong>(v) : std::nullopt;
    }
    // A double is accepted only when it has no fraction: 12.0 gives 12, 12.5 gives nullopt.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (d != double(qlonglong(d)))
            return std::nullopt;
        return qlonglong(d);
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    // Money is accepted only for whole amounts: 120000 units (12.0000) gives 12, 125000 units
    // gives nullopt.
    if (value.canConvert<Money>()) {
        const Money m = value.value<Money>();
        if (m.units() % 10000 != 0)
            return std::nullopt;
        return m.units() / 10000;
    }
    // Everything else relies on QVariant's own conversion.
    const qlonglong v = value.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(v) : std::nullopt;
}

std::optional<bool> ToBool(const QVariant &value)
{
    // Strings are matched trimmed and uppercased against a fixed list of English and German words;
    // any other word is refused.
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed().toUpper();
        if (t == QLatin1String("TRUE") || t == QLatin1String("1") || t == QLatin1String("T") ||
            t == QLatin1String("WAHR") || t == QLatin1String("J") || t == QLatin1String("Y") ||
            t == QLatin1String("YES") || t == QLatin1String("ON"))
            return true;
        if (t == QLatin1String("FALSE") || t == QLatin1String("0") || t == QLatin1String("F") ||
            t == QLatin1String("FALSCH") || t == QLatin1String("N") || t == QLatin1String("NO") ||
            t == QLatin1String("OFF"))
            return false;
        return std::nullopt;
    }
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    // A bool passes as is; other types must convert to exactly 0 or 1, so 2 is refused.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (!ok || (v != 0 && v != 1))
        return std::nullopt;
    return v == 1;
}

std::optional<Money> ToMoney(const QVariant &value)
{
    // Typed Money passes first; text goes through Money::fromString, which accepts a comma and at
    // most four places.
    if (value.canConvert<Money>() && value.typeId() == qMetaTypeId<Money>())
        return value.value<Money>();
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return Money::fromString(value.toString());
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // Infinite values, NaN and magnitudes beyond 9.0e14 are refused, so the count of
        // ten-thousandths stays well inside the qint64 range.
        if (!std::isfinite(d) || std::abs(d) > 9.0e14)
            return std::nullopt;
        return Money::fromDouble(d);
    }
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    // Integers are scaled by 10000, so 5 becomes 50000 units; the bounds keep v * 10000 from
    // overflowing.
    if (!ok || v > std::numeric_limits<qlonglong>::max() / 10000 || v < std::numeric_limits<qlonglong>::min() / 10000)
        return std::nullopt;
    return Money::fromUnits(v * 10000);
}

QVariant Refuse(EDatabaseError *error, const DbFieldDef &field, const QVariant &value)
{
    // A refused value comes back as an invalid QVariant, just like a null; only the error, when
    // one is passed, tells them apart.
    if (error)
        *error = EDatabaseError(DBERR_BAD_VALUE, QStringLiteral("value <%1> does not fit field %2 (%3)")
                                                     .arg(value.toString(), field.name, FieldTypeName(field.type)));
    return QVariant();
}

} // namespace

QVariant NormalizeFieldValue(const DbFieldDef &field, const QVariant &value, EDatabaseError *error)
{
    // Null stays null for every field type, before any conversion.
    if (IsNull(value))
        return QVariant();
    switch (field.type) {
    case DbFieldType::String:
    case DbFieldType::Memo: {
        // Money is written with its four places ("12.5000") rather than QVariant's text.
        // Truncation applies only to String fields with a positive size; Memo is never cut.
        QString text = value.typeId() == qMetaTypeId<Money>() ? value.value<Money>().toString() : value.toString();
        if (field.type == DbFieldType::String && field.size > 0 && text.size() > field.size)
            text.truncate(field.size);
        return text;
    }
    case DbFieldType::SmallInt:
    case DbFieldType::Integer:
    case DbFieldType::LargeInt:
    case DbFieldType::AutoInc: {
        const std::optional<qlonglong> v = ToInteger(value);
        if (!v)
            return Refuse(error, field, value);
        // SmallInt allows -32768..32767 and Integer the 32-bit range; for LargeInt and AutoInc the
        // bound is the qlonglong range itself, so the check never refuses them.
        const qlonglong limit = field.type == DbFieldType::SmallInt  ? 32767
                                : field.type == DbFieldType::Integer ? 2147483647LL
                                                                     : std::numeric_limits<qlonglong>::max();
        if (*v > limit || *v < -limit - 1)
            return Refuse(error, field, value);
        return *v;
    }
    case DbFieldType::Boolean: {
        const std::optional<bool> v = ToBool(value);
        return v ? QVariant(*v) : Refuse(error, field, value);
    }
    case DbFieldType::Date: {
        // A QDateTime keeps only its date part; any other type goes through ParseDate as text.
        QDate date;
        if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else
            date = ParseDate(value.toString());
        return date.isValid() ? QVariant(date) : Refuse(error, field, value);
    }
    case DbFieldType::Time: {
        QTime time;
        if (value.typeId() == QMetaType::QTime)
            time = value.toTime();
        else if (value.typeId() == QMetaType::QDateTime)
            time = value.toDateTime().time();
        else
            time = ParseTime(value.toString());
        return time.isValid() ? QVariant(time) : Refuse(error, field, value);
    }
    case DbFieldType::DateTime: {
        QDateTime dt;
        // Rebuilding from date and time drops the time spec and zone, so every canonical DateTime
        // is plain wall-clock time.
        if (value.typeId() == QMetaType::QDateTime)
            dt = QDateTime(value.toDateTime().date(), value.toDateTime().time());
        else if (value.typeId() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else
            dt = ParseDateTime(value.toString());
        return dt.isValid() ? QVariant(dt) : Refuse(error, field, value);
    }
    case DbFieldType::Money: {
        const std::optional<Money> m = ToMoney(value);
        return m ? QVariant::fromValue(*m) : Refuse(error, field, value);
    }
    case DbFieldType::Float: {
        bool ok = false;
        double d = 0;
        // Text may use a comma as decimal separator, so "12,5" gives 12.5; infinities and NaN are
        // refused.
        if (value.typeId() == qMetaTypeId<Money>())
            d = value.value<Money>().toDouble(), ok = true;
        else if (value.typeId() == QMetaType::QString)
            d = value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        else
            d = value.toDouble(&ok);
        return ok && std::isfinite(d) ? QVariant(d) : Refuse(error, field, value);
    }
    case DbFieldType::Blob:
        // Blob takes whatever QVariant turns into bytes and never refuses.
        return value.toByteArray();
    }
    return QVariant();
}

// Date, Time and DateTime become the same text on both engines; only Boolean and Money differ by
// engine.
QVariant ToStorageValue(DbEngine engine, DbFieldType type, const QVariant &value)
{
    if (IsNull(value))
        return QVariant();
    switch (type) {
    case DbFieldType::Boolean:
        // SQLite gets 1 or 0, PostgreSQL a real bool.
        return engine == DbEngine::Sqlite ? QVariant(value.toBool() ? 1 : 0) : QVariant(value.toBool());
    case DbFieldType::Date:
        return value.toDate().toString(Qt::ISODate);
    case DbFieldType::Time:
        return TimeText(value.toTime());
    case DbFieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + TimeText(dt.time());
    }
    case DbFieldType::Money:
        // SQLite gets the unit count, so 12.5 is stored as 125000; PostgreSQL gets the four-place
        // text "12.5000".
        return engine == DbEngine::Sqlite ? QVariant(value.value<Money>().units())
                                          : QVariant(value.value<Money>().toString());
    default:
        // Strings, integers, Float and Blob are bound unchanged.
        return value;
    }
}

QVariant FromStorageValue(DbEngine engine, DbFieldType type, QVariant stored)
{
    if (IsNull(stored))
        return QVariant();
    // Values that already have their canonical type pass unchanged (moved,
    // not copied); a table scan reads millions of them.
    switch (type) {
    case DbFieldType::String:
    case DbFieldType::Memo:
        return stored.typeId() == QMetaType::QString ? std::move(stored) : QVariant(stored.toString());
    case DbFieldType::SmallInt:
    case DbFieldType::Integer:
    case DbFieldType::LargeInt:
    case DbFieldType::AutoInc:
        return stored.typeId() == QMetaType::LongLong ? std::move(stored) : QVariant(stored.toLongLong());
    case DbFieldType::Boolean:
        // A text boolean uses ToBool's word list, and an unknown word reads as false.
        return stored.typeId() == QMetaType::QString ? QVariant(ToBool(stored).value_or(false))
                                                     : QVariant(stored.toBool());
    case DbFieldType::Date:
        // A driver may return a typed date, a timestamp or text; all three are accepted.
        return stored.typeId() == QMetaType::QDate       ? std::move(stored)
               : stored.typeId() == QMetaType::QDateTime ? QVariant(stored.toDateTime().date())
                                                         : QVariant(ParseDate(stored.toString()));
    case DbFieldType::Time:
        return stored.typeId() == QMetaType::QTime ? std::move(stored) : QVariant(ParseTime(stored.toString()));
    case DbFieldType::DateTime:
        // Dropping the spec, as NormalizeFieldValue does, keeps values read back comparable with
        // assigned ones.
        if (stored.typeId() == QMetaType::QDateTime)
            return QDateTime(stored.toDateTime().date(), stored.toDateTime().time());
        return ParseDateTime(stored.toString());
    case DbFieldType::Money:
        // On SQLite a non-text value is the unit count. Text, or any PostgreSQL value, is parsed
        // as a decimal, and unparsable text reads as zero.
        if (engine == DbEngine::Sqlite && stored.typeId() != QMetaType::QString)
            return QVariant::fromValue(Money::fromUnits(stored.toLongLong()));
        return QVariant::fromValue(Money::fromString(stored.toString()).value_or(Money()));
    case DbFieldType::Float:
        return stored.typeId() == QMetaType::Double ? std::move(stored) : QVariant(stored.toDouble());
    case DbFieldType::Blob:
        return stored.typeId() == QMetaType::QByteArray ? std::move(stored) : QVariant(stored.toByteArray());
    }
    return stored;
}

QString FieldValueText(DbFieldType type, const QVariant &value)
{
    if (IsNull(value))
        return QString();
    switch (type) {
    case DbFieldType::Boolean:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case DbFieldType::Date:
        return value.toDate().toString(Qt::ISODate);
    case DbFieldType::Time:
        return TimeText(value.toTime());
    case DbFieldType::DateTime:
        return value.toDateTime().date().toString(Qt::ISODate) + QLatin1Char(' ') + TimeText(value.toDateTime().time());
    case DbFieldType::Money:
        return value.value<Money>().toString();
    case DbFieldType::Float:
        // Fifteen significant digits without trailing zeros, so 0.1 gives "0.1".
        return QString::number(value.toDouble(), 'g', 15);
    default:
        // Strings, integers and Blob use QVariant's own text conversion.
        return value.toString();
    }
}
