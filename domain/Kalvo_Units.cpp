/*
 * Tests on unit words and the parser for number-and-unit texts. Every unit test goes through
 * InList, a whole-entry match against a comma list that ignores letter case. The piece-unit list
 * comes from the configuration, with a fixed fallback. ParseUnitQuantity scans a text by hand for
 * its first number and takes the word after or before it.
 */
#include "domain/Kalvo_Units.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_TextUtils.h"

namespace {

// One default for every part that reads the piece units.
const QString kDefaultPieceUnits = QStringLiteral("ST,STK,ST.,STÜCK,SACK,KISTE,PACK,KARTON,SCHACHTEL");

// The unit and each entry are trimmed, so " kg" matches "KG"; empty entries are skipped, and an
// empty unit never matches.
bool InList(const QString &unit, const QString &list)
{
    const QString word = unit.trimmed();
    if (word.isEmpty())
        return false;
    for (const QString &entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (entry.trimmed().compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool IsGramUnit(const QString &unit)
{
    return InList(unit, QStringLiteral("GR,G,GRAMM"));
}

bool IsGramValueUnit(const QString &unit)
{
    return InList(unit, QStringLiteral("G,GR,GRAMM,ML"));
}

bool IsGramBookingUnit(const QString &unit)
{
    return InList(unit, QStringLiteral("G,GR,GR.,GRAMM"));
}

bool IsKilogramUnit(const QString &unit)
{
    return InList(unit, QStringLiteral("KG,LTR,LITER"));
}

QString PieceUnitList(tZeb_MemIniFile *ini)
{
    // Without a given or main INI the default list is used; a stored list that is blank falls back
    // to it too.
    tZeb_MemIniFile *source = ini ? ini : MainIniFile();
    if (!source)
        return kDefaultPieceUnits;
    const QString list = source->ReadString(QStringLiteral("Lager"), QStringLiteral("Stueckgut"), kDefaultPieceUnits);
    return list.trimmed().isEmpty() ? kDefaultPieceUnits : list;
}

bool IsPieceUnit(const QString &unit, const QString &pieceUnits)
{
    return InList(unit, pieceUnits);
}

UnitQuantity ParseUnitQuantity(const QString &text)
{
    UnitQuantity result;
    qsizetype start = 0;
    while (start < text.size() && !IsDigit(text[start]))
        ++start;
    qsizetype end = start;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    // A comma or point joins the number only when a digit follows it: "0,5kg" gives number text
    // "0,5" and unit "kg", while in "Sack 25." the point stays outside, is stripped below, and the
    // unit becomes "Sack".
    if (end + 1 < text.size() && (text[end] == QLatin1Char(',') || text[end] == QLatin1Char('.')) &&
        IsDigit(text[end + 1])) {
        end += 2;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
    }
    // With no digit at all, start reaches the end and hasNumber stays false, so "Karton" yields no
    // number and unit "Karton" from the words before.
    if (start < text.size()) {
        result.hasNumber = true;
        result.number = TextToDecimal(text.mid(start, end - start), 0);
    }
    const QString after = RemoveChars(text.mid(end), QStringLiteral(",.")).trimmed();
    if (!after.isEmpty()) {
        result.unit = ExtractWord(1, after, QStringLiteral(" "));
    } else {
        const QStringList before = text.left(start).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        result.unit = before.isEmpty() ? QString() : before.last();
    }
    return result;
}
