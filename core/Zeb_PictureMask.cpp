/*
 * Formats values into picture-mask text, reads such text back into values, and edits it key by
 * key. The constructor parses the picture once. Numeric kinds get a prefix, suffix, digit limits
 * and grouping; every other kind gets one slot per shown character, and consecutive input slots
 * are joined into groups. FormatPicture and ReadPicture convert between values and shown text.
 * ApplyPictureKey, DeletePictureChar, ClearPictureRange and PastePictureText each return a
 * TPictureEdit with the new text, the caret and whether the edit was taken; a refused edit gives
 * back the old text and caret. Shown text uses '.' as the grouping mark and ',' as the decimal
 * comma, while number pictures write them the other way round.
 */
#include "core/Zeb_PictureMask.h"

#include "core/Zeb_TextUtils.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>

namespace {

using Place = TPictureMask::Place;

// The German short month names shown for "nnn"; reading also takes the
// English ones and "Mrz".
const QStringList kMonthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mär"),
                                 QStringLiteral("Apr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
                                 QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                 QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")};
// Used only when reading a month name, never when showing one.
const QStringList kEnglishMonthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                        QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                        QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                        QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};

// The blank marks an empty input place in shown text, and BlankText fills every input place with
// it.
constexpr QChar kBlank = QLatin1Char(' ');
constexpr QChar kGroupMark = QLatin1Char('.');
constexpr QChar kDecimalComma = QLatin1Char(',');

// These three letters are the digit places in a number picture; integerPlaces_ and decimals_ count
// only them.
bool isNumberMaskChar(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('9') || c == QLatin1Char('i');
}

// A token's place is `place` until an hour token has been matched in the picture, and `afterHour`
// from then on. In "dd,mm,yyyy hh:mm:ss" the first "mm" is a Month and the second a Minute.
struct DateToken {
    const char *letters;
    Place place;
    Place afterHour;
};
// Longest first, so that "yyyy" is not read as two "yy".
constexpr DateToken kDateTokens[] = {
    {"yyyy", Place::Year4, Place::Year4}, {"nnn", Place::MonthName, Place::MonthName},
    {"yy", Place::Year2, Place::Year2},   {"dd", Place::Day, Place::Day},
    {"mm", Place::Month, Place::Minute},  {"MM", Place::MonthBlank, Place::Minute},
    {"hh", Place::Hour24, Place::Hour24}, {"HH", Place::Hour12, Place::Hour12},
    {"ss", Place::Second, Place::Second}, {"SS", Place::Second, Place::Second},
    {"tt", Place::AmPm, Place::AmPm},
};

struct NumberRange {
    double low;
    double high;
};
// The bounds of each numeric kind. ReadPicture checks values against them, and parseNumber allows
// a sign only when the low bound is negative. Kinds not listed get the full double range.
NumberRange rangeOf(TPictureKind kind)
{
    switch (kind) {
    case TPictureKind::Byte:
        return {0, 255};
    case TPictureKind::ShortInt:
        return {-128, 127};
    case TPictureKind::Word:
        return {0, 65535};
    case TPictureKind::Integer:
    case TPictureKind::LongInt:
        return {-2147483648.0, 2147483647.0};
    case TPictureKind::Comp:
        return {-9.2e18, 9.2e18};
    case TPictureKind::Single:
        return {-double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max())};
    default:
        return {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    }
}

// Puts a mark before every digit whose distance from the end is a multiple of three. For
// "1234567", n is 7, so marks go before i = 1 and i = 4, giving "1.234.567".
QString groupDigits(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += kGroupMark;
        out += digits.at(i);
    }
    return out;
}

// ---- positional values

int placeValue(const TPictureMask &mask, const QString &text, Place place, bool *present, bool *valid)
{
    // Reads only the first slot with this place and takes its whole group. `present` is set to
    // true or false on every call, but `valid` is only ever switched to false, so callers can
    // collect errors over several calls.
    for (int i = 0; i < mask.Length(); ++i) {
        if (mask.PlaceAt(i) != place)
            continue;
        const QString part = text.mid(mask.GroupStart(i), mask.GroupEnd(i) - mask.GroupStart(i) + 1).trimmed();
        *present = true;
        if (part.isEmpty()) {
            *valid = false;
            return 0;
        }
        // Matches against both name lists without regard to case, then the extra spelling "Mrz",
        // and returns 1..12.
        if (place == Place::MonthName) {
            for (int m = 0; m < 12; ++m) {
                if (part.compare(kMonthNames.at(m), Qt::CaseInsensitive) == 0 ||
                    part.compare(kEnglishMonthNames.at(m), Qt::CaseInsensitive) == 0)
                    return m + 1;
            }
            if (part.compare(QLatin1String("Mrz"), Qt::CaseInsensitive) == 0)
                return 3;
            *valid = false;
            return 0;
        }
        // The first letter decides: text starting with P gives 1, anything else gives 0, and this
        // place never makes the text invalid.
        if (place == Place::AmPm)
            return part.startsWith(QLatin1Char('P'), Qt::CaseInsensitive) ? 1 : 0;
        bool ok = false;
        // The group was trimmed, but a blank inside it, as in "1 2", still makes toInt fail.
        const int value = part.toInt(&ok);
        if (!ok)
            *valid = false;
        return value;
    }
    *present = false;
    return 0;
}

// Checks only the places that the text actually reaches, so a text shorter than the mask counts as
// blank when its input places are blank.
bool inputIsBlank(const TPictureMask &mask, const QString &text)
{
    for (int i = 0; i < mask.Length() && i < text.size(); ++i) {
        if (mask.IsInput(i) && text.at(i) != kBlank)
            return false;
    }
    return true;
}

// Each missing part gets a default: day 1, month 1, and the current year. A month is looked for as
// digits, then blank-padded digits, then a name.
QDate readDate(const TPictureMask &mask, const QString &text, bool *valid)
{
    bool present = false;
    // `present` is shared between calls and is overwritten by each one, so it must be read before
    // the next placeValue call.
    const int day = placeValue(mask, text, Place::Day, &present, valid);
    const int dayValue = present ? day : 1;
    int month = placeValue(mask, text, Place::Month, &present, valid);
    if (!present)
        month = placeValue(mask, text, Place::MonthBlank, &present, valid);
    if (!present)
        month = placeValue(mask, text, Place::MonthName, &present, valid);
    if (!present)
        month = 1;
    // A two-digit year is added to the current century. With a current year of 2xyz, "98" becomes
    // 2098, not 1998.
    int year = placeValue(mask, text, Place::Year4, &present, valid);
    if (!present) {
        year = placeValue(mask, text, Place::Year2, &present, valid);
        // Two-digit years belong to the current century.
        year = present ? QDate::currentDate().year() / 100 * 100 + year : QDate::currentDate().year();
    }
    // QDate rejects impossible dates such as day 31 of month 4, and that rejection turns into an
    // invalid result.
    const QDate date(year, month, dayValue);
    if (!date.isValid())
        *valid = false;
    return date;
}

// A 24-hour place wins over a 12-hour place. A 12-hour value is changed only when an AM/PM group
// exists as well. Without one, the value is kept as typed.
QTime readTime(const TPictureMask &mask, const QString &text, bool *valid)
{
    bool present = false;
    int hour = placeValue(mask, text, Place::Hour24, &present, valid);
    if (!present) {
        hour = placeValue(mask, text, Place::Hour12, &present, valid);
        bool hasAmPm = false;
        const int pm = placeValue(mask, text, Place::AmPm, &hasAmPm, valid);
        if (present && hasAmPm)
            hour = hour % 12 + (pm ? 12 : 0);
        if (!present)
            hour = 0;
    }
    // The minute lookup reuses `present`, and a missing minute group counts as 0 in the QTime
    // below.
    const int minute = placeValue(mask, text, Place::Minute, &present, valid);
    bool hasSeconds = false;
    int second = placeValue(mask, text, Place::Second, &hasSeconds, valid);
    if (!hasSeconds)
        second = 0;
    // An out-of-range value such as hour 24 or minute 60 makes QTime invalid, and the result is
    // flagged.
    const QTime time(hour, present ? minute : 0, second);
    if (!time.isValid())
        *valid = false;
    return time;
}

// Zero-pads most parts to the group length. The blank-month and 12-hour places pad with blanks
// instead. Year places have a fixed width of 2 or 4, and month names always use the German list.
// Non-date places get an empty string, which the caller turns into blanks.
QString dateTimePart(Place place, const QDate &date, const QTime &time, int length)
{
    switch (place) {
    case Place::Day:
        return QString::number(date.day()).rightJustified(length, QLatin1Char('0'));
    case Place::Month:
        return QString::number(date.month()).rightJustified(length, QLatin1Char('0'));
    case Place::MonthBlank:
        return QString::number(date.month()).rightJustified(length, kBlank);
    case Place::MonthName:
        return kMonthNames.at(date.month() - 1);
    case Place::Year2:
        return QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'));
    case Place::Year4:
        return QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
    case Place::Hour24:
        return QString::number(time.hour()).rightJustified(length, QLatin1Char('0'));
    case Place::Hour12: {
        // 0 and 12 both show as 12, and 13 shows as 1.
        const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
        return QString::number(hour).rightJustified(length, kBlank);
    }
    case Place::Minute:
        return QString::number(time.minute()).rightJustified(length, QLatin1Char('0'));
    case Place::Second:
        return QString::number(time.second()).rightJustified(length, QLatin1Char('0'));
    case Place::AmPm:
        return time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    default:
        return QString();
    }
}

// Starts from the blank text and fills one whole group at a time. `i` jumps past each group, so
// every group is written once.
QString formatDateTime(const TPictureMask &mask, const QDate &date, const QTime &time)
{
    QString text = mask.BlankText();
    for (int i = 0; i < mask.Length();) {
        if (!mask.IsInput(i)) {
            ++i;
            continue;
        }
        const int length = mask.GroupEnd(i) - i + 1;
        const QString part = dateTimePart(mask.PlaceAt(i), date, time, length);
        // Cuts a part that is too long, such as a five-digit year in a four-place group, and pads
        // a short part with blanks.
        text.replace(i, length, part.left(length).leftJustified(length, kBlank));
        i += length;
    }
    return text;
}

// Free masks pass the value through unchanged. Otherwise the value's characters are dealt into the
// input places in order.
QString formatText(const TPictureMask &mask, const QString &value)
{
    if (mask.IsFree())
        return value;
    QString text = mask.BlankText();
    // A value that already carries the mask's fixed characters keeps its places.
    bool laidOut = value.size() == mask.Length();
    // For mask "99-99", the value "12-34" counts as laid out and its '-' is skipped, while "1234"
    // is packed into the input places. Both give "12-34".
    for (int i = 0; laidOut && i < mask.Length(); ++i)
        laidOut = mask.IsInput(i) || value.at(i) == mask.FixedAt(i);
    qsizetype from = 0;
    for (int i = 0; i < mask.Length() && from < value.size(); ++i) {
        if (!mask.IsInput(i)) {
            if (laidOut)
                ++from;
            continue;
        }
        // A character that Accept rejects is still used up, so its place stays blank and the next
        // character goes to the next place.
        const QChar stored = mask.Accept(i, value.at(from++));
        if (!stored.isNull())
            text[i] = stored;
    }
    return text;
}

QString formatBool(const TPictureMask &mask, bool value)
{
    // Going through formatText means the letter's case follows the picture; the default "!"
    // picture shows it in upper case.
    const QString word = mask.Kind() == TPictureKind::YesNo ? (value ? QStringLiteral("J") : QStringLiteral("N"))
                                                            : (value ? QStringLiteral("W") : QStringLiteral("F"));
    return formatText(mask, word);
}

// ---- numbers

struct NumberText {
    // Set by any '-' found anywhere in the text.
    bool negative = false;
    QString integer;  // digits
    QString fraction; // digits
    // True once a decimal comma was seen, even when no fraction digits follow it; numberFits
    // relies on this.
    bool comma = false;
};

// The number part of a shown text: prefix and suffix cut, grouping marks
// dropped. `caret` (when given) is moved along.
NumberText splitNumber(const TPictureMask &mask, QString text, int *caret)
{
    // The caret is moved left by the prefix length and then clamped to the remaining text.
    int pos = caret ? *caret : 0;
    if (!mask.Prefix().isEmpty() && text.startsWith(mask.Prefix())) {
        text.remove(0, mask.Prefix().size());
        pos -= int(mask.Prefix().size());
    }
    if (!mask.Suffix().isEmpty() && text.endsWith(mask.Suffix()))
        text.chop(mask.Suffix().size());
    pos = std::clamp(pos, 0, int(text.size()));
    NumberText number;
    int kept = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        bool keep = true;
        // The first ',' starts the fraction; '.' also starts it when the mask has no grouping.
        // Later separators, grouping marks and letters are dropped and do not count toward the
        // caret.
        if (c == QLatin1Char('-'))
            number.negative = true;
        else if (c.isDigit())
            (number.comma ? number.fraction : number.integer) += c;
        else if ((c == kDecimalComma || (c == kGroupMark && !mask.Grouped())) && !number.comma)
            number.comma = true;
        else
            keep = false;
        // `kept` counts the characters that survive before the caret. For "1.234,5" with grouping
        // and the caret at 3, the kept characters before it are '1' and '2', so the caret becomes
        // 2.
        if (keep && i < pos)
            ++kept;
    }
    if (caret)
        *caret = kept;
    return number;
}

// The number part shown while typing, and where `kept` typed characters end.
QString joinNumber(const TPictureMask &mask, const NumberText &number, int kept, int *caret)
{
    // Rebuilds the shown text with fresh grouping and turns `kept` back into a shown position. For
    // 1234 with grouping and kept 2, the walk goes over '1', skips '.', counts '2', and ends at
    // shown position 3, just after "1.2".
    QString core = number.negative ? QStringLiteral("-") : QString();
    const QString grouped = mask.Grouped() ? groupDigits(number.integer) : number.integer;
    core += grouped;
    if (number.comma)
        core += kDecimalComma + number.fraction;
    // Walk the shown text counting typed characters (grouping marks are not typed).
    int shownPos = 0;
    int counted = 0;
    // Grouping marks are looked for only inside the integer digits, after any minus sign.
    const int integerStart = number.negative ? 1 : 0;
    while (shownPos < core.size() && counted < kept) {
        const bool groupMark = mask.Grouped() && shownPos >= integerStart && shownPos < integerStart + grouped.size() &&
                               core.at(shownPos) == kGroupMark;
        if (!groupMark)
            ++counted;
        ++shownPos;
    }
    *caret = int(mask.Prefix().size()) + shownPos;
    return mask.Prefix() + core + mask.Suffix();
}

bool numberFits(const TPictureMask &mask, const NumberText &number)
{
    // A minus sign takes one integer place, so "###" holds "-12" but not "-123". IntegerPlaces 0
    // means there is no limit.
    if (number.negative && !mask.SignAllowed())
        return false;
    if (mask.IntegerPlaces() > 0 && number.integer.size() + (number.negative ? 1 : 0) > mask.IntegerPlaces())
        return false;
    // Decimals below zero mean any number of fraction digits, while 0 refuses even a bare comma.
    if (number.comma && mask.Decimals() == 0)
        return false;
    return mask.Decimals() < 0 || number.fraction.size() <= mask.Decimals();
}

// Builds the shown number from its digits. Values that are not finite, or that break the picture's
// limits, show as a row of '*' as long as the picture, at least one.
QString formatNumber(const TPictureMask &mask, double value)
{
    if (!std::isfinite(value))
        return QString(std::max(1, int(mask.Mask().size())), QLatin1Char('*'));
    NumberText number;
    number.negative = value < 0;
    QString digits;
    if (mask.Decimals() < 0)
        digits = QString::number(std::fabs(value), 'f', IsIntegerKind(mask.Kind()) ? 0 : 6);
    else
        digits = QString::number(std::fabs(value), 'f', mask.Decimals());
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    number.integer = point < 0 ? digits : digits.left(point);
    number.fraction = point < 0 ? QString() : digits.mid(point + 1);
    if (mask.Decimals() < 0) {
        while (number.fraction.endsWith(QLatin1Char('0')))
            number.fraction.chop(1);
    }
    number.comma = !number.fraction.isEmpty();
    // ZeroPlaces gives leading zeros. A picture with two '9's shows 5 as "05", and a picture with
    // none still shows 0.5 as "0,5".
    number.integer = number.integer.rightJustified(mask.ZeroPlaces(), QLatin1Char('0'));
    // A negative value that rounds to all zeros, such as -0.001 with two decimals, loses its sign.
    if (number.negative && number.integer.count(QLatin1Char('0')) == number.integer.size() &&
        number.fraction.count(QLatin1Char('0')) == number.fraction.size())
        number.negative = false; // no "-0"
    if (!numberFits(mask, number))
        return QString(std::max(1, int(mask.Mask().size())), QLatin1Char('*'));
    int caret = 0;
    return joinNumber(mask, number, 0, &caret);
}

// Gives back the old text and caret with `accepted` false.
TPictureEdit refused(const QString &text, int caret)
{
    return {text, caret, false};
}

// Works on the typed sequence of sign, integer digits, comma and fraction. The edit is made there,
// numberFits checks it, and joinNumber lays it out again with the caret after the changed
// character.
TPictureEdit numberKey(const TPictureMask &mask, const QString &text, int caret, QChar key, bool insert)
{
    int kept = caret;
    NumberText number = splitNumber(mask, text, &kept);
    // Position of the caret within sign, integer digits, comma, fraction.
    const int sign = number.negative ? 1 : 0;
    // '-' toggles the sign and '+' always clears it. When nothing changes, the key is accepted
    // with the old text. The caret moves by one to follow the sign character.
    if (key == QLatin1Char('-') || key == QLatin1Char('+')) {
        const bool negative = key == QLatin1Char('-') ? !number.negative : false;
        if (negative == number.negative)
            return {text, caret, true};
        number.negative = negative;
        if (!numberFits(mask, number))
            return refused(text, caret);
        kept += negative ? 1 : -1;
    } else if (key == kDecimalComma || (key == kGroupMark && !mask.Grouped())) {
        if (number.comma) {
            // A second comma only moves the caret to just after the existing comma.
            kept = sign + int(number.integer.size()) + 1;
        } else {
            // The digits right of the caret become the start of the fraction. With "1234" and the
            // caret after "12", the result is "12,34".
            const int at = std::clamp(kept - sign, 0, int(number.integer.size()));
            number.fraction = number.integer.mid(at) + number.fraction;
            number.integer.truncate(at);
            number.comma = true;
            if (!numberFits(mask, number))
                return refused(text, caret);
            kept = sign + at + 1;
        }
    } else if (key.isDigit()) {
        // `at` indexes the typed digits after the sign. Up to the integer length it points into
        // the integer; past that it points into the fraction, beyond the comma's one place.
        const int at = std::max(kept - sign, 0);
        if (at <= number.integer.size()) {
            if (!insert && at < number.integer.size())
                number.integer[at] = key;
            else
                number.integer.insert(at, key);
        } else {
            // With integer "12" and a comma, `at` 4 gives fraction index 1. Overwrite replaces an
            // existing digit; a position at or past the end inserts instead.
            const int f = at - int(number.integer.size()) - 1;
            if (!insert && f < number.fraction.size())
                number.fraction[f] = key;
            else
                number.fraction.insert(std::clamp(f, 0, int(number.fraction.size())), key);
        }
        if (!numberFits(mask, number))
            return refused(text, caret);
        kept = sign + at + 1;
    } else if (key == kGroupMark) {
        // Reached only when the mask groups digits, because a '.' otherwise counts as a comma
        // above.
        return {text, caret, true}; // grouping marks are set by the mask
    } else {
        return refused(text, caret);
    }
    int newCaret = 0;
    const QString shown = joinNumber(mask, number, kept, &newCaret);
    return {shown, newCaret, true};
}

TPictureEdit numberDelete(const TPictureMask &mask, const QString &text, int caret, bool backwards)
{
    // Rebuilds the typed sequence, removes one character from it, and parses it again. Deleting
    // the '-' clears the sign, and deleting the comma joins the fraction onto the integer.
    int kept = caret;
    NumberText number = splitNumber(mask, text, &kept);
    QString typed = (number.negative ? QStringLiteral("-") : QString()) + number.integer +
                    (number.comma ? QString(kDecimalComma) + number.fraction : QString());
    // Backspace removes the character before the caret, forward delete the one at it, and either
    // one refuses at the ends.
    const int at = backwards ? kept - 1 : kept;
    if (at < 0 || at >= typed.size())
        return refused(text, caret);
    typed.remove(at, 1);
    // Parsed with an empty Double picture, so this mask's prefix and suffix are not looked for in
    // the bare typed text.
    NumberText changed = splitNumber(TPictureMask(QString(), TPictureKind::Double), typed, nullptr);
    if (!numberFits(mask, changed))
        return refused(text, caret);
    int newCaret = 0;
    const QString shown = joinNumber(mask, changed, at, &newCaret);
    return {shown, newCaret, true};
}

// ---- positional editing

QString laidOut(const TPictureMask &mask, const QString &text)
{
    // Fixed characters always come from the mask, and only the input places are copied from the
    // text; places the text does not reach stay blank.
    QString out = mask.BlankText();
    for (int i = 0; i < mask.Length() && i < text.size(); ++i) {
        if (mask.IsInput(i))
            out[i] = text.at(i);
    }
    return out;
}

// Returns the first input place at or after `from`, with a negative start treated as 0, or -1 when
// there is none.
int nextInput(const TPictureMask &mask, int from)
{
    for (int i = std::max(from, 0); i < mask.Length(); ++i) {
        if (mask.IsInput(i))
            return i;
    }
    return -1;
}

// When no input place follows, the caret goes to the end of the mask.
int caretAfter(const TPictureMask &mask, int position)
{
    const int next = nextInput(mask, position + 1);
    return next < 0 ? mask.Length() : next;
}

// Moves the characters of the group from `from` one place right (insert) or
// left (delete); false when a character does not fit its new place.
bool shiftGroup(const TPictureMask &mask, QString &text, int from, bool right)
{
    // Moving right drops the group's last character and leaves the one at `from` in place for the
    // caller to overwrite. Moving left blanks the last place. Each moved character is checked
    // again with Accept at its new place, because places within one group can take different
    // characters.
    const int end = mask.GroupEnd(from);
    if (right) {
        for (int i = end; i > from; --i) {
            const QChar moved = text.at(i - 1) == kBlank ? kBlank : mask.Accept(i, text.at(i - 1));
            if (moved.isNull())
                return false;
            text[i] = moved;
        }
        return true;
    }
    for (int i = from; i < end; ++i) {
        const QChar moved = text.at(i + 1) == kBlank ? kBlank : mask.Accept(i, text.at(i + 1));
        if (moved.isNull())
            return false;
        text[i] = moved;
    }
    text[end] = kBlank;
    return true;
}

// Overwrites the character at the caret or inserts before it; at the end it appends. The caret is
// clamped to the text and then moves one place right.
TPictureEdit freeKey(const QString &text, int caret, QChar key, bool insert)
{
    QString out = text;
    const int at = std::clamp(caret, 0, int(text.size()));
    if (!insert && at < out.size())
        out[at] = key;
    else
        out.insert(at, key);
    return {out, at + 1, true};
}

} // namespace

// Depends on the declaration order of TPictureKind: every kind from LongInt to Comp counts as
// numeric.
bool IsNumericKind(TPictureKind kind)
{
    return kind >= TPictureKind::LongInt && kind <= TPictureKind::Comp;
}

bool IsIntegerKind(TPictureKind kind)
{
    // The numeric kinds up to ShortInt, plus Comp, hold whole numbers only.
    return IsNumericKind(kind) && (kind <= TPictureKind::ShortInt || kind == TPictureKind::Comp);
}

bool HasDatePart(TPictureKind kind)
{
    return kind == TPictureKind::Date || kind == TPictureKind::DateTime;
}

bool HasTimePart(TPictureKind kind)
{
    return kind == TPictureKind::Time || kind == TPictureKind::DateTime;
}

// Used by the constructor when it is given an empty picture; kinds not listed keep the empty
// picture.
QString DefaultPicture(TPictureKind kind)
{
    switch (kind) {
    case TPictureKind::Date:
        return QStringLiteral("dd,mm,yyyy");
    case TPictureKind::Time:
        return QStringLiteral("hh:mm:ss");
    case TPictureKind::DateTime:
        return QStringLiteral("dd,mm,yyyy hh:mm:ss");
    case TPictureKind::Char:
        return QStringLiteral("X");
    case TPictureKind::Boolean:
    case TPictureKind::YesNo:
        return QStringLiteral("!");
    default:
        return QString();
    }
}

TPictureMask::TPictureMask(const QString &mask, TPictureKind kind)
    : mask_(mask.isEmpty() ? DefaultPicture(kind) : mask), kind_(kind)
{
    // Numeric kinds fill the prefix, suffix and limits; every other kind fills places_.
    if (IsNumeric())
        parseNumber();
    else
        parsePositional();
}

// For date and time kinds, tokens are matched first at each position. Every other character
// becomes one slot: either an input place or a fixed character shown as written, except ',' and
// '.', which swap.
void TPictureMask::parsePositional()
{
    const bool dates = HasDatePart(kind_) || HasTimePart(kind_);
    bool hourSeen = false;
    for (int i = 0; i < mask_.size();) {
        if (dates) {
            bool matched = false;
            for (const DateToken &token : kDateTokens) {
                const QString letters = QString::fromLatin1(token.letters);
                if (QStringView(mask_).mid(i).startsWith(letters)) {
                    // Once an hour has been seen, later "mm" and "MM" mean minutes.
                    const Place place = hourSeen ? token.afterHour : token.place;
                    hourSeen = hourSeen || place == Place::Hour24 || place == Place::Hour12;
                    const int start = int(places_.size());
                    for (int k = 0; k < letters.size(); ++k)
                        places_.push_back({place, QChar(), start, start + int(letters.size()) - 1});
                    i += int(letters.size());
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        const QChar c = mask_.at(i++);
        Slot slot;
        switch (c.unicode()) {
        case '9':
            slot.place = Place::Digit;
            break;
        case 'i':
            slot.place = Place::DigitOnly;
            break;
        case '#':
            slot.place = Place::DigitSign;
            break;
        case '!':
            slot.place = Place::Upper;
            break;
        case 'L':
            slot.place = Place::Lower;
            break;
        case 'X':
            slot.place = Place::Any;
            break;
        case ',':
            slot.shown = kGroupMark; // the date separator is shown German
            break;
        // In the picture, '.' is shown as the decimal comma.
        case '.':
            slot.shown = kDecimalComma;
            break;
        default:
            slot.shown = c;
            break;
        }
        places_.push_back(slot);
    }
    // Runs of single input places form one group each (the unit that
    // insertion shifts); date and time groups were set above.
    const auto single = [this](int i) {
        const Place place = places_[size_t(i)].place;
        return place > Place::Fixed && place <= Place::Any;
    };
    // Fixed places form groups of one, date and time groups are skipped whole, and runs of single
    // places are joined. "99-99" gives the groups 0-1, 2 and 3-4.
    for (int i = 0; i < Length();) {
        if (places_[size_t(i)].place == Place::Fixed)
            places_[size_t(i)].groupStart = places_[size_t(i)].groupEnd = i;
        if (!single(i)) {
            i = places_[size_t(i)].place == Place::Fixed ? i + 1 : places_[size_t(i)].groupEnd + 1;
            continue;
        }
        int end = i;
        while (end + 1 < Length() && single(end + 1))
            ++end;
        for (int k = i; k <= end; ++k) {
            places_[size_t(k)].groupStart = i;
            places_[size_t(k)].groupEnd = end;
        }
        i = end + 1;
    }
}

// The prefix runs up to the first digit place or '.'. The body is the run of digit places, ',' and
// '.', and the rest is the suffix. "$ #,##9.99" gives prefix "$ ", four integer places with
// grouping, one zero place and two decimals.
void TPictureMask::parseNumber()
{
    const NumberRange range = rangeOf(kind_);
    signAllowed_ = range.low < 0;
    // These defaults stand when the picture is empty; a picture with a body replaces the decimals
    // count.
    decimals_ = IsIntegerKind(kind_) ? 0 : -1;
    if (mask_.isEmpty())
        return;
    int start = 0;
    while (start < mask_.size() && !isNumberMaskChar(mask_.at(start)) && mask_.at(start) != QLatin1Char('.'))
        ++start;
    int end = start;
    while (end < mask_.size() &&
           (isNumberMaskChar(mask_.at(end)) || mask_.at(end) == QLatin1Char(',') || mask_.at(end) == QLatin1Char('.')))
        ++end;
    prefix_ = mask_.left(start);
    suffix_ = mask_.mid(end);
    const QString body = mask_.mid(start, end - start);
    // Only the first '.' splits the body; a later '.' in the fraction is not a digit place and is
    // not counted.
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? body : body.left(point);
    const QString fractionPart = point < 0 ? QString() : body.mid(point + 1);
    integerPlaces_ = 0;
    int nines = 0;
    for (const QChar c : integerPart) {
        if (isNumberMaskChar(c))
            ++integerPlaces_;
        if (c == QLatin1Char('9'))
            ++nines;
    }
    grouped_ = integerPart.contains(QLatin1Char(','));
    // A sign needs both a kind with a negative range and a '#' in the integer part.
    signAllowed_ = signAllowed_ && integerPart.contains(QLatin1Char('#'));
    zeroPlaces_ = std::max(1, nines);
    decimals_ = 0;
    for (const QChar c : fractionPart) {
        if (isNumberMaskChar(c))
            ++decimals_;
    }
}

// Returns the character to store, with its case changed where the place asks for that, or a null
// QChar when the place refuses it. Positions outside the mask and fixed places refuse everything.
QChar TPictureMask::Accept(int position, QChar typed) const
{
    if (position < 0 || position >= Length())
        return QChar();
    const bool digit = typed.isDigit();
    switch (PlaceAt(position)) {
    case Place::Fixed:
        return QChar();
    case Place::Digit:
        return digit || typed == kBlank ? typed : QChar();
    case Place::DigitOnly:
        return digit ? typed : QChar();
    case Place::DigitSign:
        return digit || typed == kBlank || typed == QLatin1Char('-') || typed == QLatin1Char('+') ? typed : QChar();
    case Place::Upper:
        return typed.toUpper();
    case Place::Lower:
        return typed.toLower();
    case Place::Any:
        return typed;
    case Place::MonthName:
        if (!typed.isLetter())
            return QChar();
        // A month name is stored with a capital first letter and lower case after it.
        return position == GroupStart(position) ? typed.toUpper() : typed.toLower();
    case Place::AmPm:
        // The first place of an AM/PM group takes A or P, and the second takes only M.
        if (position == GroupStart(position))
            return typed.toUpper() == QLatin1Char('A') || typed.toUpper() == QLatin1Char('P') ? typed.toUpper()
                                                                                              : QChar();
        return typed.toUpper() == QLatin1Char('M') ? typed.toUpper() : QChar();
    default:
        // Date and time digit places take digits and blanks.
        return digit || typed == kBlank ? typed : QChar();
    }
}

QString TPictureMask::BlankText() const
{
    // Every input place starts blank and every fixed place shows its character, so edits and
    // readers can lay text onto it.
    QString text(Length(), kBlank);
    for (int i = 0; i < Length(); ++i) {
        if (!IsInput(i))
            text[i] = FixedAt(i);
    }
    return text;
}

QString FormatPicture(const TPictureMask &mask, const QVariant &value)
{
    // A null number gives empty text, and a value that cannot be converted to double gives the '*'
    // row.
    if (mask.IsNumeric()) {
        if (!value.isValid() || value.isNull())
            return QString();
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? formatNumber(mask, number) : QString(std::max(1, int(mask.Mask().size())), QLatin1Char('*'));
    }
    switch (mask.Kind()) {
    case TPictureKind::Boolean:
    case TPictureKind::YesNo:
        return value.isNull() ? mask.BlankText() : formatBool(mask, value.toBool());
    case TPictureKind::Date:
        // A date is shown with midnight, and a time with a fixed date; formatDateTime ignores
        // whatever part the picture has no places for.
        return value.toDate().isValid() ? formatDateTime(mask, value.toDate(), QTime(0, 0)) : mask.BlankText();
    case TPictureKind::Time:
        return value.toTime().isValid() ? formatDateTime(mask, QDate(2000, 1, 1), value.toTime()) : mask.BlankText();
    case TPictureKind::DateTime: {
        const QDateTime moment = value.toDateTime();
        return moment.isValid() ? formatDateTime(mask, moment.date(), moment.time()) : mask.BlankText();
    }
    default:
        return formatText(mask, value.toString());
    }
}

double PictureNumber(const TPictureMask &mask, const QString &text)
{
    // The prefix and suffix are matched trimmed, since the text itself is trimmed first. Blanks
    // are then removed, along with grouping marks when the mask groups digits. "1.234,5" with
    // grouping becomes "1234.5". Text that still cannot be read as a number gives NaN.
    QString plain = text.trimmed();
    if (!mask.Prefix().isEmpty() && plain.startsWith(mask.Prefix().trimmed()))
        plain.remove(0, mask.Prefix().trimmed().size());
    if (!mask.Suffix().isEmpty() && plain.endsWith(mask.Suffix().trimmed()))
        plain.chop(mask.Suffix().trimmed().size());
    plain = RemoveChars(plain, QStringLiteral(" "));
    if (mask.Grouped())
        plain.remove(kGroupMark);
    plain.replace(kDecimalComma, QLatin1Char('.'));
    if (plain.startsWith(QLatin1Char('+')))
        plain.remove(0, 1);
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

TPictureValue ReadPicture(const TPictureMask &mask, const QString &text)
{
    // Returns the value with a validity flag. Blank text is a valid null. An unreadable number,
    // one outside the kind's range, or a fraction given for an integer kind is invalid.
    if (mask.IsNumeric()) {
        if (RemoveChars(text, QStringLiteral(" ")).isEmpty())
            return {QVariant(), true};
        const double number = PictureNumber(mask, text);
        const NumberRange range = rangeOf(mask.Kind());
        if (std::isnan(number) || number < range.low || number > range.high)
            return {QVariant(), false};
        if (IsIntegerKind(mask.Kind())) {
            if (number != std::floor(number))
                return {QVariant(), false};
            return {QVariant(qlonglong(number)), true};
        }
        return {QVariant(number), true};
    }
    // Laying the text out again means stray characters at fixed places are ignored when reading.
    const QString shown = mask.IsFree() ? text : laidOut(mask, text);
    switch (mask.Kind()) {
    case TPictureKind::Boolean:
    case TPictureKind::YesNo: {
        const QString word = shown.trimmed();
        if (word.isEmpty())
            return {QVariant(), true};
        // The shared word lists are extended with the letters formatBool writes.
        if (IsIncluded(word, kTrueWords + QStringLiteral(",W,T"), QStringLiteral(","), true))
            return {QVariant(true), true};
        if (IsIncluded(word, kFalseWords + QStringLiteral(",F"), QStringLiteral(","), true))
            return {QVariant(false), true};
        return {QVariant(), false};
    }
    case TPictureKind::Date:
    case TPictureKind::Time:
    case TPictureKind::DateTime: {
        // A field with nothing typed is a valid null, not an invalid date.
        if (inputIsBlank(mask, shown))
            return {QVariant(), true};
        bool valid = true;
        if (mask.Kind() == TPictureKind::Date) {
            const QDate date = readDate(mask, shown, &valid);
            return {valid ? QVariant(date) : QVariant(), valid};
        }
        if (mask.Kind() == TPictureKind::Time) {
            const QTime time = readTime(mask, shown, &valid);
            return {valid ? QVariant(time) : QVariant(), valid};
        }
        // Both readers share `valid`, so an error in either part makes the whole date and time
        // invalid.
        const QDate date = readDate(mask, shown, &valid);
        const QTime time = readTime(mask, shown, &valid);
        return {valid ? QVariant(QDateTime(date, time)) : QVariant(), valid};
    }
    case TPictureKind::Char:
        // Takes the first character as it is, even when it is a blank.
        return {QVariant(shown.left(1)), true};
    default: {
        // Trailing blanks are cut and leading blanks are kept.
        qsizetype end = shown.size();
        while (end > 0 && shown.at(end - 1) == kBlank)
            --end;
        return {QVariant(shown.left(end)), true};
    }
    }
}

TPictureEdit ApplyPictureKey(const TPictureMask &mask, const QString &text, int caret, QChar key, bool insert)
{
    // Numeric and free masks have their own editors; everything else is edited place by place on
    // laid-out text.
    if (mask.IsNumeric())
        return numberKey(mask, text, caret, key, insert);
    if (mask.IsFree())
        return freeKey(text, caret, key, insert);
    if (mask.Kind() == TPictureKind::Boolean || mask.Kind() == TPictureKind::YesNo) {
        // A letter of a yes or no word decides; nothing else is taken.
        const QChar upper = key.toUpper();
        // J, Y, W, T and 1 mean yes, and N, F and 0 mean no. The whole field is replaced and the
        // caret goes to its end.
        if (!QStringLiteral("JYWT1NF0").contains(upper))
            return refused(text, caret);
        const QString shown = formatBool(mask, QStringLiteral("JYWT1").contains(upper));
        return {shown, mask.Length(), true};
    }
    QString out = laidOut(mask, text);
    // A caret on a fixed character moves to the next input place, so typing skips over separators.
    const int at = nextInput(mask, caret);
    if (at < 0)
        return refused(text, caret);
    const QChar stored = mask.Accept(at, key);
    if (stored.isNull())
        return refused(text, caret);
    if (mask.PlaceAt(at) == Place::AmPm) {
        // "a" or "p" fills the whole "AM"/"PM" group.
        const int start = mask.GroupStart(at);
        // Typing A or P on the first place writes the whole "AM" or "PM" at once.
        if (at == start)
            out.replace(start, 2, QString(stored) + QLatin1Char('M'));
        else
            out[at] = stored;
        return {out, caretAfter(mask, mask.GroupEnd(at)), true};
    }
    // Inserting over a filled place needs a blank at the group's last place to make room; a group
    // shift that fails its Accept checks is refused as well.
    if (insert && out.at(at) != kBlank) {
        if (out.at(mask.GroupEnd(at)) != kBlank || !shiftGroup(mask, out, at, true))
            return refused(text, caret);
    }
    out[at] = stored;
    return {out, caretAfter(mask, at), true};
}

TPictureEdit DeletePictureChar(const TPictureMask &mask, const QString &text, int caret, bool backwards)
{
    if (mask.IsNumeric())
        return numberDelete(mask, text, caret, backwards);
    if (mask.IsFree()) {
        const int at = backwards ? caret - 1 : caret;
        if (at < 0 || at >= text.size())
            return refused(text, caret);
        QString out = text;
        out.remove(at, 1);
        return {out, at, true};
    }
    QString out = laidOut(mask, text);
    int at = -1;
    if (backwards) {
        // Backspace looks for the last input place before the caret, and forward delete for the
        // first one at or after it. The rest of that group then moves left and the caret stays on
        // the emptied place.
        for (int i = std::min(caret, mask.Length()) - 1; i >= 0 && at < 0; --i) {
            if (mask.IsInput(i))
                at = i;
        }
    } else {
        at = nextInput(mask, caret);
    }
    if (at < 0 || !shiftGroup(mask, out, at, false))
        return refused(text, caret);
    return {out, at, true};
}

TPictureEdit ClearPictureRange(const TPictureMask &mask, const QString &text, int start, int end)
{
    start = std::max(start, 0);
    // Free and numeric text lose the characters in the range; a range whose end comes before its
    // start removes nothing.
    if (mask.IsNumeric() || mask.IsFree()) {
        QString out = text;
        out.remove(start, std::max(0, end - start));
        if (!mask.IsNumeric())
            return {out, start, true};
        int kept = start;
        const NumberText number = splitNumber(mask, out, &kept);
        int caret = 0;
        // Numeric text that has no digits and no sign left becomes empty with the caret at 0.
        // Otherwise it is laid out again with the caret where the range started.
        const QString shown = number.integer.isEmpty() && number.fraction.isEmpty() && !number.negative
                                  ? QString()
                                  : joinNumber(mask, number, kept, &caret);
        return {shown, shown.isEmpty() ? 0 : caret, true};
    }
    QString out = laidOut(mask, text);
    // Positional text keeps its length: input places inside [start, end) turn blank and fixed
    // characters stay.
    for (int i = start; i < end && i < mask.Length(); ++i) {
        if (mask.IsInput(i))
            out[i] = kBlank;
    }
    return {out, start, true};
}

// Pastes by feeding each character through ApplyPictureKey, carrying the text and caret along. A
// refused character is skipped, sets `accepted` to false, and the rest is still pasted.
TPictureEdit PastePictureText(const TPictureMask &mask, const QString &text, int caret, const QString &pasted,
                              bool insert)
{
    TPictureEdit edit{text, caret, true};
    for (const QChar c : pasted) {
        const TPictureEdit next = ApplyPictureKey(mask, edit.text, edit.caret, c, insert);
        if (!next.accepted) {
            // Separators in pasted text ("14.04.1998") stand where the mask has them already.
            if (!mask.IsNumeric() && !mask.IsFree() && mask.BlankText().contains(c) && c != kBlank)
                continue;
            edit.accepted = false;
            continue;
        }
        edit.text = next.text;
        edit.caret = next.caret;
    }
    return edit;
}
