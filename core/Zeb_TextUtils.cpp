/*
 * Splits text into words by sets of delimiter characters and turns words and texts into numbers
 * and truth values. findWord and WordList share one rule: each character of delims separates, and
 * runs of them make no empty words; the lookup, count and list functions build on these two. The
 * number parsers accept hexadecimal in three spellings and decimals with a comma, and give the
 * caller's default for anything else. The remaining functions are character-level helpers for
 * trimming, replacing and filling templates.
 */
#include "core/Zeb_TextUtils.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

// Matched whole and in any letter case by TextToBool; a word in neither list gives the default.
const QString kTrueWords = QStringLiteral("ON,1,TRUE,YES,J,Y,WAHR");
const QString kFalseWords = QStringLiteral("OFF,0,FALSE,NO,N,FALSCH");

namespace {

struct WordSpan {
    qsizetype start = -1;
    qsizetype length = 0;
};

// The n-th word (counted from 1) as its place in the text; start -1 when missing.
WordSpan findWord(int n, const QString &text, const QString &delims)
{
    if (n < 1)
        return {};
    int count = 0;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        // Leading delimiters are skipped, so in ",,a,b" the word "a" is word 1.
        while (i < size && delims.contains(text.at(i)))
            ++i;
        if (i >= size)
            break;
        const qsizetype start = i;
        while (i < size && !delims.contains(text.at(i)))
            ++i;
        // e.g. findWord(2, "a,,bc", ",") gives start 3 and length 2.
        if (++count == n)
            return {start, i - start};
    }
    return {};
}

bool isHexDigits(const QString &digits)
{
    if (digits.isEmpty())
        return false;
    for (QChar c : digits) {
        // isDigit also passes non-ASCII digits; the check below rejects every code point above
        // 127.
        if (!c.isDigit() && !(c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            return false;
        if (c.unicode() > 127)
            return false;
    }
    return true;
}

qint64 parseHex(const QString &digits, qint64 def)
{
    // More than 16 digits cannot fit 64 bits and give def.
    if (!isHexDigits(digits) || digits.size() > 16)
        return def;
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 16);
    return ok ? static_cast<qint64>(value) : def;
}

} // namespace

int WordCount(const QString &text, const QString &delims)
{
    return static_cast<int>(WordList(text, delims).size());
}

QString ExtractWord(int n, const QString &text, const QString &delims)
{
    const WordSpan span = findWord(n, text, delims);
    return span.start < 0 ? QString() : text.mid(span.start, span.length);
}

int WordPosition(int n, const QString &text, const QString &delims, bool *found)
{
    const WordSpan span = findWord(n, text, delims);
    if (found)
        *found = span.start >= 0;
    // The position counts from 1; a missing word gives 0 and, when asked, *found false.
    return span.start < 0 ? 0 : static_cast<int>(span.start + 1);
}

QStringList WordList(const QString &text, const QString &delims)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        while (i < size && delims.contains(text.at(i)))
            ++i;
        const qsizetype start = i;
        while (i < size && !delims.contains(text.at(i)))
            ++i;
        // A text ending in delimiters leaves start at its end, so no empty word is added.
        if (i > start)
            words << text.mid(start, i - start);
    }
    return words;
}

bool IsIncluded(const QString &word, const QString &list, const QString &delims, bool exact)
{
    const QStringList words = WordList(list, delims);
    for (const QString &candidate : words) {
        if (exact) {
            // Exact compares whole words in any letter case; otherwise a list word that begins
            // with `word` matches, so "AB" finds "abc".
            if (candidate.compare(word, Qt::CaseInsensitive) == 0)
                return true;
        } else if (candidate.startsWith(word, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

QString RemoveWord(const QString &word, const QString &list, const QString &delims)
{
    QString result;
    const QStringList words = WordList(list, delims);
    for (const QString &candidate : words) {
        // This comparison respects letter case, and each kept word is followed by the whole delims
        // string: RemoveWord("b", "a,b,c", ",") gives "a,c,".
        if (candidate != word)
            result += candidate + delims;
    }
    return result;
}

int IntOfWord(int n, const QString &text, int def, const QString &delims)
{
    return TextToInt(ExtractWord(n, text, delims), def);
}

double DecimalOfWord(int n, const QString &text, const QString &delims, double def)
{
    return TextToDecimal(ExtractWord(n, text, delims), def);
}

bool BoolOfWord(int n, const QString &text, bool def, const QString &delims)
{
    return TextToBool(ExtractWord(n, text, delims), def);
}

qint64 TextToInt64(const QString &text, qint64 def)
{
    const QString value = TrimBlanks(text);
    // Texts over 255 characters give def without being parsed.
    if (value.isEmpty() || value.size() > 255)
        return def;
    // "$1F", "0x1F" and "1FH" all give 31; a trailing H makes even "12H" hexadecimal, 18.
    if (value.startsWith(QLatin1Char('$')))
        return parseHex(value.mid(1), def);
    if (value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return parseHex(value.mid(2), def);
    if (value.endsWith(QLatin1Char('H'), Qt::CaseInsensitive))
        return parseHex(value.chopped(1), def);
    // Otherwise only an optional sign and decimal digits pass, so "1.0" or "1e3" give def;
    // toLongLong still refuses values beyond 64 bits.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(value).hasMatch())
        return def;
    bool ok = false;
    const qint64 result = value.toLongLong(&ok, 10);
    return ok ? result : def;
}

int TextToInt(const QString &text, int def)
{
    // The lowest qint64 marks failure; it lies outside int anyway, so no real value is lost.
    const qint64 value = TextToInt64(text, std::numeric_limits<qint64>::min());
    if (value == std::numeric_limits<qint64>::min())
        return def;
    // e.g. "3000000000" fits 64 bits but not int and gives def.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(value);
}

double TextToDecimal(const QString &text, double def)
{
    QString value = RemoveChars(TrimControl(text), QStringLiteral(" "));
    // An empty or blank text gives 0.0, not def.
    if (value.isEmpty())
        return 0.0;
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    // The first comma is a decimal comma: "1 000,5" gives 1000.5 and a trailing comma is dropped,
    // "12," gives 12; a second comma stays and fails the pattern.
    if (comma >= 0) {
        if (comma == value.size() - 1)
            value.chop(1);
        else
            value[comma] = QLatin1Char('.');
    }
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(value).hasMatch())
        return def;
    bool ok = false;
    const double result = value.toDouble(&ok);
    // An overflow such as "1e999" is not finite and gives def.
    if (!ok || !std::isfinite(result))
        return def;
    return result;
}

bool TextToBool(const QString &text, bool def)
{
    const QString value = TrimControl(text);
    if (value.isEmpty())
        return def;
    if (IsIncluded(value, kTrueWords, QStringLiteral(","), true))
        return true;
    if (IsIncluded(value, kFalseWords, QStringLiteral(","), true))
        return false;
    return def;
}

QString TrimControl(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Every code point up to 32 is trimmed, control characters as well as blanks.
    while (start < end && text.at(start).unicode() <= 32)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(start, end - start);
}

QString TrimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

QString RemoveChars(const QString &text, const QString &set)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (!set.contains(c))
            result.append(c);
    }
    return result;
}

QString TranslateChars(const QString &text, const QString &from, const QString &to)
{
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const qsizetype place = from.indexOf(result.at(i));
        if (place >= 0 && place < to.size())
            result[i] = to.at(place);
    }
    return result;
}

QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText)
{
    // An empty search text leaves the text unchanged; replacing ignores letter case.
    if (oldText.isEmpty())
        return text;
    QString result = text;
    return result.replace(oldText, newText, Qt::CaseInsensitive);
}

QString KeyForm(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (QChar c : text) {
        // Drops blanks and spells out lowercase ß, ä, ö and ü; capitals stay, so "Größe" gives
        // "Groesse".
        switch (c.unicode()) {
        case ' ':
            break;
        case 0x00DF:
            result += QLatin1String("ss");
            break;
        case 0x00E4:
            result += QLatin1String("ae");
            break;
        case 0x00F6:
            result += QLatin1String("oe");
            break;
        case 0x00FC:
            result += QLatin1String("ue");
            break;
        default:
            result += c;
        }
    }
    return result;
}

QString NextToken(QString &text, const QString &delims)
{
    qsizetype start = 0;
    while (start < text.size() && delims.contains(text.at(start)))
        ++start;
    qsizetype end = start;
    while (end < text.size() && !delims.contains(text.at(end)))
        ++end;
    const QString token = text.mid(start, end - start);
    // One delimiter after the token is removed too: "a,b" gives "a" and leaves "b"; further
    // delimiters are skipped by the next call.
    text.remove(0, end < text.size() ? end + 1 : end);
    return token;
}

QString FillPlaceholders(const QString &templ, QChar placeholder, const QString &args, const QString &argDelims)
{
    // args that are only the placeholder character leave the template as it is.
    if (args == QString(placeholder))
        return templ;
    QString remaining = args;
    QString result;
    result.reserve(templ.size() + args.size());
    for (QChar c : templ) {
        // Each placeholder takes the next token, and once args run out it becomes empty:
        // FillPlaceholders("%-%", '%', "x", ",") gives "x-".
        if (c == placeholder)
            result += NextToken(remaining, argDelims);
        else
            result += c;
    }
    return result;
}
