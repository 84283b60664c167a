/*
 * Converts colours to and from text through one fixed table of names and values. ColourFromText
 * looks for a matching name first and only then reads the text as a number; ColourToText searches
 * the table for the first entry with the value and falls back to hexadecimal. ColourNames lists
 * the table names in table order, so callers see the same names the converters accept.
 */
#include "core/Zeb_Colours.h"

#include "core/Zeb_TextUtils.h"

#include <array>

namespace {

// One row of the table: the name as written in texts and its value.
struct NamedColour {
    const char *name;
    TColor value;
};

// The order matters: ColourToText answers with the first name of a value
// (clSilver before clLtGray, clSystemColor before clScrollBar).
constexpr std::array<NamedColour, 58> kColours{{
    {"clSystemColor", clSystemColor},
    {"clScrollBar", clSystemColor | 0},
    {"clBackground", clSystemColor | 1},
    {"clActiveCaption", clSystemColor | 2},
    {"clInactiveCaption", clSystemColor | 3},
    {"clMenu", clSystemColor | 4},
    {"clWindow", clSystemColor | 5},
    {"clWindowFrame", clSystemColor | 6},
    {"clMenuText", clSystemColor | 7},
    {"clWindowText", clSystemColor | 8},
    {"clCaptionText", clSystemColor | 9},
    {"clActiveBorder", clSystemColor | 10},
    {"clInactiveBorder", clSystemColor | 11},
    {"clAppWorkSpace", clSystemColor | 12},
    {"clHighlight", clSystemColor | 13},
    {"clHighlightText", clSystemColor | 14},
    {"clBtnFace", clSystemColor | 15},
    {"clBtnShadow", clSystemColor | 16},
    {"clGrayText", clSystemColor | 17},
    {"clBtnText", clSystemColor | 18},
    {"clInactiveCaptionText", clSystemColor | 19},
    {"clBtnHighlight", clSystemColor | 20},
    {"cl3DDkShadow", clSystemColor | 21},
    {"cl3DLight", clSystemColor | 22},
    {"clInfoText", clSystemColor | 23},
    {"clInfoBk", clSystemColor | 24},
    {"clHotLight", clSystemColor | 26},
    {"clGradientActiveCaption", clSystemColor | 27},
    {"clGradientInactiveCaption", clSystemColor | 28},
    {"clMenuHighlight", clSystemColor | 29},
    {"clMenuBar", clSystemColor | 30},
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clCyan", clCyan},
    {"clLightCyan", clLightCyan},
    {"clLightRed", clLightRed},
}};

} // namespace

TColor ColourFromText(const QString &text, TColor def)
{
    // Blanks around the name are ignored; the comparison ignores letter case.
    const QString name = text.trimmed();
    for (const NamedColour &entry : kColours) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    // Passed to TextToInt64 as the default, so getting it back means the text was no number; a
    // text that spells this very value is treated the same way.
    constexpr qint64 kNoNumber = -0x7FFFFFFFFFFFFFFF;
    const qint64 number = TextToInt64(name, kNoNumber);
    // Both signed and unsigned 32-bit writings are accepted: "-16777201" passes and converts to
    // 0xFF00000F, the value of clBtnFace.
    if (number == kNoNumber || number < -0x80000000LL || number > 0xFFFFFFFFLL)
        return def;
    // The conversion to quint32 wraps negative numbers into the high range.
    return TColor(quint32(number));
}

QString ColourToText(TColor colour)
{
    for (const NamedColour &entry : kColours) {
        if (entry.value == colour)
            return QLatin1String(entry.name);
    }
    // A value with no table entry becomes "$" and 8 upper-case hex digits, e.g. 0xABCDEF gives
    // "$00ABCDEF", which ColourFromText reads back.
    return QStringLiteral("$%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper();
}

QStringList ColourNames()
{
    QStringList names;
    names.reserve(int(kColours.size()));
    for (const NamedColour &entry : kColours)
        names << QLatin1String(entry.name);
    return names;
}
