// Reading typed dates and times and the day serial used for dates.
#include "core/Zeb_TextUtils.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <array>
#include <cmath>

namespace {

// The program works with German month names whatever the machine's locale is.
const std::array<QString, 12> kShortMonths = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mär"),
                                              QStringLiteral("Apr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
                                              QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                              QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")};
// Only as many leading letters as the short name has are used, and they equal the short name, so a
// German name typed in any letter case is rewritten in this spelling.
const std::array<QString, 12> kLongMonths = {
    QStringLiteral("Januar"),    QStringLiteral("Februar"), QStringLiteral("März"),     QStringLiteral("April"),
    QStringLiteral("Mai"),       QStringLiteral("Juni"),    QStringLiteral("Juli"),     QStringLiteral("August"),
    QStringLiteral("September"), QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
// Searched only when no German short name is found, so names spelled alike in both languages, such
// as "Jan", never reach this list.
const std::array<QString, 12> kEnglishMonths = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                                QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                                QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                                QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};

// Letters: y stands for year digits, m for month digits, d for day digits and n for a month name,
// and each letter stands for exactly one character. Patterns are tried in this order, so
// "dd.mm.yy" wins over "yy.mm.dd" whenever both give a real date, and eight digits are tried as
// yyyymmdd before ddmmyyyy.
const std::array<QString, 10> kDatePatterns = {QStringLiteral("yyyymmdd"),   QStringLiteral("ddmmyyyy"),
                                               QStringLiteral("ddmmyy"),     QStringLiteral("dd.mm.yyyy"),
                                               QStringLiteral("d.nnn.yyyy"), QStringLiteral("dd.nnn.yyyy"),
                                               QStringLiteral("dd.mm.yy"),   QStringLiteral("yyyy.nnn.dd"),
                                               QStringLiteral("yy.mm.dd"),   QStringLiteral("yyyy.mm.dd")};

// Serial 0 is this day, 1 is the day after and -1 the day before.
const QDate kSerialBase(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;

// A pattern field: a run of one pattern letter and the text at its place.
struct Field {
    QChar letter;
    QString text;
};

// Splits `text` along `pattern` (same length): letters form fields, every other
// pattern character must appear as it is. False when a literal differs.
bool splitFields(const QString &pattern, const QString &text, QList<Field> *fields)
{
    // Equal length makes each pattern letter take exactly one character, so "d" accepts only a
    // one-digit day and "dd" needs a leading zero.
    if (pattern.size() != text.size())
        return false;
    fields->clear();
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (!c.isLetter()) {
            if (text.at(i) != c)
                return false;
            ++i;
            continue;
        }
        // A field is the whole run of one letter: "dd.mm.yyyy" over "05.03.2021" gives (d,"05"),
        // (m,"03") and (y,"2021"), with the dots checked as literals.
        const qsizetype start = i;
        while (i < pattern.size() && pattern.at(i) == c)
            ++i;
        fields->append({c, text.mid(start, i - start)});
    }
    return true;
}

// Only ASCII 0 to 9 count, so signs and blanks never reach toInt, and empty text fails.
bool digitsOnly(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Compares the German short names only, ignoring case. English names have already been turned into
// German ones by normalizeMonthName, and a result of 0 makes parseDate fail.
int monthOfName(const QString &name)
{
    for (int i = 0; i < 12; ++i) {
        if (kShortMonths[i].compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

// An invalid QDate, returned when the text misses the pattern or the numbers make no calendar date
// (such as day 31 of month 2), sends DateFromText on to the next pattern.
QDate parseDate(const QString &pattern, const QString &text)
{
    QList<Field> fields;
    if (!splitFields(pattern, text, &fields))
        return {};
    int year = -1;
    int month = -1;
    int day = -1;
    bool twoDigitYear = false;
    for (const Field &field : fields) {
        if (field.letter == QLatin1Char('n')) {
            month = monthOfName(field.text);
            if (month == 0)
                return {};
            continue;
        }
        if (!digitsOnly(field.text))
            return {};
        const int value = field.text.toInt();
        if (field.letter == QLatin1Char('y')) {
            year = value;
            twoDigitYear = field.text.size() == 2;
        } else if (field.letter == QLatin1Char('m')) {
            month = value;
        } else {
            day = value;
        }
    }
    // Two-digit years go into the current century: in a year 20xx, "99" means 2099, not 1999.
    if (twoDigitYear)
        year += QDate::currentDate().year() / 100 * 100;
    if (year < 1)
        return {};
    return QDate(year, month, day);
}

// Month names are brought to the program's short names: German names (any
// letter case) keep their place, English short names are replaced by the
// German name of the same month.
QString normalizeMonthName(const QString &text)
{
    QString result = text;
    // Only the first name found is changed, and German names are searched before English ones, so
    // "Mar" becomes "Mär" and "MAI" becomes "Mai".
    for (int i = 0; i < 12; ++i) {
        const qsizetype at = result.indexOf(kShortMonths[i], 0, Qt::CaseInsensitive);
        if (at >= 0)
            return result.replace(at, kShortMonths[i].size(), kLongMonths[i].left(kShortMonths[i].size()));
    }
    for (int i = 0; i < 12; ++i) {
        const qsizetype at = result.indexOf(kEnglishMonths[i], 0, Qt::CaseInsensitive);
        if (at >= 0)
            return result.replace(at, kEnglishMonths[i].size(), kShortMonths[i]);
    }
    return result;
}

// The pattern follows from the length and whether a colon is present: "930" is hmm (9:30), "93015"
// is hmmss, "09:30" is hh:mm and "12:30:15.250" is hh:mm:ss.zzz. Other combinations give an empty
// pattern, which TimeFromText treats as failure.
QString timePatternFor(const QString &text)
{
    const bool colon = text.contains(QLatin1Char(':'));
    switch (text.size()) {
    case 3:
        return colon ? QString() : QStringLiteral("hmm");
    case 4:
        return colon ? QStringLiteral("h:mm") : QStringLiteral("hhmm");
    case 5:
        return colon ? QStringLiteral("hh:mm") : QStringLiteral("hmmss");
    case 6:
        return colon ? QString() : QStringLiteral("hhmmss");
    case 7:
        return colon ? QStringLiteral("h:mm:ss") : QString();
    case 8:
        return colon ? QStringLiteral("hh:mm:ss") : QString();
    case 12:
        return colon ? QStringLiteral("hh:mm:ss.zzz") : QString();
    default:
        return {};
    }
}

} // namespace

TDateTime DateFromText(const QString &text)
{
    // The first word is the date and an optional second one the time; any further words are
    // ignored.
    const QStringList words = WordList(TrimControl(text), QStringLiteral(" "));
    if (words.isEmpty())
        return -1;
    const QString dateWord =
        normalizeMonthName(TranslateChars(words.at(0), QStringLiteral("-/\\_^;"), QStringLiteral("......")));
    const qsizetype parts = dateWord.count(QLatin1Char('.')) + 1;
    QDate date;
    for (const QString &pattern : kDatePatterns) {
        // Only patterns with the input's length and dot count are tried: ten characters in three
        // parts try dd.mm.yyyy, d.nnn.yyyy and yyyy.mm.dd, in that order.
        if (pattern.size() != dateWord.size() || pattern.count(QLatin1Char('.')) + 1 != parts)
            continue;
        date = parseDate(pattern, dateWord);
        if (date.isValid())
            break;
    }
    if (!date.isValid())
        return -1;
    TDateTime serial = ToDateSerial(date);
    if (words.size() > 1) {
        // A time that cannot be read makes the whole input unreadable rather
        // than silently giving midnight.
        const double seconds = TimeFromText(words.at(1), -1);
        if (seconds < 0)
            return -1;
        // As in ToDateSerial, negative serials subtract the time: the day before the base at 06:00
        // gives -1.25.
        serial += (serial < 0 ? -seconds : seconds) / 86400.0;
    }
    return serial;
}

double TimeFromText(const QString &text, double def)
{
    const QString value = TrimControl(text);
    const QString pattern = timePatternFor(value);
    QList<Field> fields;
    if (pattern.isEmpty() || !splitFields(pattern, value, &fields))
        return def;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int millis = 0;
    for (const Field &field : fields) {
        if (!digitsOnly(field.text))
            return def;
        const int number = field.text.toInt();
        switch (field.letter.unicode()) {
        case 'h':
            hours = number;
            break;
        case 'm':
            minutes = number;
            break;
        case 's':
            seconds = number;
            break;
        default:
            millis = number;
        }
    }
    // Milliseconds need no check because three digits stay below 1000; "12:30:15.250" gives 43200
    // + 1800 + 15 + 0.25 = 45015.25.
    if (hours > 23 || minutes > 59 || seconds > 59)
        return def;
    return hours * 3600.0 + minutes * 60.0 + seconds + millis / 1000.0;
}

TDateTime ToDateSerial(const QDate &value)
{
    if (!value.isValid())
        return -1;
    return static_cast<double>(kSerialBase.daysTo(value));
}

TDateTime ToDateSerial(const QDateTime &value)
{
    if (!value.isValid())
        return -1;
    const double days = ToDateSerial(value.date());
    // 12:00 gives 0.5, so noon on the day after the base is 1.5.
    const double fraction = value.time().msecsSinceStartOfDay() / kMsecsPerDay;
    // Before the base day the fraction still counts forward from midnight.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime FromDateSerial(TDateTime serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        return {};
    // The whole part is cut toward zero and the fraction's absolute value is taken as the time,
    // which undoes ToDateSerial for negative serials too: -1.25 is day -1 at 06:00.
    const double whole = std::trunc(serial);
    qint64 msecs = std::llround(std::fabs(serial - whole) * kMsecsPerDay);
    qint64 days = static_cast<qint64>(whole);
    // Rounding can reach a full day, for example a fraction of 0.9999999999 gives 86400000 ms.
    // That becomes midnight of the next day, for either sign, because the time always counts
    // forward.
    if (msecs >= static_cast<qint64>(kMsecsPerDay)) {
        msecs -= static_cast<qint64>(kMsecsPerDay);
        ++days;
    }
    return QDateTime(kSerialBase.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}
