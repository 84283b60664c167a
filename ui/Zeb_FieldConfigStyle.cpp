/*
 * Turns INI settings into the display values of mask fields. MASKDEFAULTS of the program INI
 * becomes MaskDefaults, and a control's section becomes a FieldStyle or font changes. The font
 * keys fall back to the mask defaults key by key. Field sections, FONT and FONTSIZE are read
 * through Value, which passes an empty default and reads a null file as empty, so every absent key
 * falls to the default given in code. FitPictureMask adapts a configured picture mask to the size
 * or currency of the field it edits.
 */
#include "ui/Zeb_FieldConfigStyle.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_TextUtils.h"

namespace {

const QString kMaskDefaults = QStringLiteral("MASKDEFAULTS");

// A key's text without writing an absent key back.
QString Value(tZeb_IniFile *file, const QString &section, const QString &key)
{
    // A null file reads as empty, so every key falls to its default.
    return file ? file->ReadString(section, key, QString()) : QString();
}

bool BoolValue(tZeb_IniFile *file, const QString &section, const QString &key, bool def)
{
    return TextToBool(Value(file, section, key), def);
}

} // namespace

MaskDefaults ReadMaskDefaults(const QFont &frameFont)
{
    MaskDefaults defaults;
    tZeb_IniFile *ini = MainIniFile();
    defaults.fontName = Value(ini, kMaskDefaults, QStringLiteral("FONT"));
    // An empty FONT takes the frame's font family.
    if (defaults.fontName.isEmpty())
        defaults.fontName = frameFont.family();
    // A missing FONTSIZE falls to the frame font's point size through TextToInt's default.
    defaults.fontSize = TextToInt(Value(ini, kMaskDefaults, QStringLiteral("FONTSIZE")), frameFont.pointSize());
    // Without a program INI, FONTSTYLE and BORDERSTYLE keep the struct's defaults, "BOLD,-ITALIC"
    // and 2.
    if (ini) {
        defaults.fontStyle = ini->ReadString(kMaskDefaults, QStringLiteral("FONTSTYLE"), defaults.fontStyle);
        defaults.borderStyle = ini->ReadInteger(kMaskDefaults, QStringLiteral("BORDERSTYLE"), defaults.borderStyle);
    }
    return defaults;
}

void ApplyFontStyleWords(QFont &font, const QString &words)
{
    // Each word is trimmed and upper-cased before matching. "bold, -Italic" sets bold and clears
    // italic; when a word repeats, the last one wins.
    for (const QString &word : WordList(words, QStringLiteral(","))) {
        const QString upper = word.trimmed().toUpper();
        if (upper == QLatin1String("BOLD") || upper == QLatin1String("-BOLD"))
            font.setBold(!upper.startsWith(QLatin1Char('-')));
        else if (upper == QLatin1String("ITALIC") || upper == QLatin1String("-ITALIC"))
            font.setItalic(!upper.startsWith(QLatin1Char('-')));
    }
}

void ApplyFont(QFont &font, QColor &colour, tZeb_IniFile *settings, const QString &section,
               const MaskDefaults &defaults)
{
    // FontName from the section comes first, then the default font name. With neither, the font
    // keeps its family.
    const QString name = Value(settings, section, QStringLiteral("FontName"));
    if (!name.isEmpty())
        font.setFamily(name);
    else if (!defaults.fontName.isEmpty())
        font.setFamily(defaults.fontName);
    const int size = TextToInt(Value(settings, section, QStringLiteral("FontSize")), defaults.fontSize);
    // A size of 0 or less leaves the point size as it was, for example when FontSize is absent and
    // the default size is 0.
    if (size > 0)
        font.setPointSize(size);
    const TColor fontColour = ColourFromText(Value(settings, section, QStringLiteral("FontColor")), clNone);
    // The caller's colour is replaced only when FontColor names a colour.
    if (fontColour != clNone)
        colour = ToQColor(fontColour, QPalette());
    const QString style = Value(settings, section, QStringLiteral("FontStyle"));
    // An empty FontStyle falls back to the mask default's style words.
    ApplyFontStyleWords(font, style.isEmpty() ? defaults.fontStyle : style);
}

FieldStyle ReadFieldStyle(tZeb_IniFile *settings, const QString &section)
{
    FieldStyle style;
    style.height = TextToInt(Value(settings, section, QStringLiteral("Height")), -1);
    style.memoScrollBars = BoolValue(settings, section, QStringLiteral("MemoScrollBar"), false);
    style.colour = ColourFromText(Value(settings, section, QStringLiteral("COLOR")), clNone);
    // A field is visible only when Visible is not false and this station is not listed in
    // InvisibleStations.
    style.visible = BoolValue(settings, section, QStringLiteral("Visible"), true) &&
                    !StationInList(Value(settings, section, QStringLiteral("InvisibleStations")));
    style.enabled = !BoolValue(settings, section, QStringLiteral("ReadOnly"), false) &&
                    !StationInList(Value(settings, section, QStringLiteral("ReadOnlyStations")));
    // The two characters backslash and "r" in the stored hint become a line break.
    style.hint = Value(settings, section, QStringLiteral("Hint")).replace(QStringLiteral("\\r"), QStringLiteral("\n"));
    style.boxOnLeft =
        Value(settings, section, QStringLiteral("Alignment")).compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0;
    style.pictureMask = Value(settings, section, QStringLiteral("PictureMask"));
    style.firstField = BoolValue(settings, section, QStringLiteral("FirstField"), false);
    style.lastField = BoolValue(settings, section, QStringLiteral("LastField"), false);
    return style;
}

bool StationInList(const QString &list)
{
    // The list is rebuilt with "," between its words before StationListed checks it.
    return StationListed(WordList(list, QStringLiteral(", ;")).join(QLatin1Char(',')));
}

QString FitPictureMask(const QString &mask, const DbFieldDef &field, const QString &currency)
{
    // An empty mask stays empty, so callers can fall back to the field's own mask.
    if (mask.isEmpty())
        return mask;
    if (field.type == DbFieldType::String && field.size > 0) {
        // For a text field of size 6, "AAAAAAAA" is cut to "AAAAAA" and "99" is padded to
        // "999999".
        if (mask.size() >= field.size)
            return mask.left(field.size);
        return mask + QString(field.size - mask.size(), mask.back());
    }
    // For a money field with currency "EUR", the mask "#,##" becomes "#,## EUR". A mask already
    // containing the currency is kept as it is.
    if (field.type == DbFieldType::Money && !currency.isEmpty() && !mask.contains(currency))
        return mask + QLatin1Char(' ') + currency;
    return mask;
}
