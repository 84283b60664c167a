#pragma once

#include "data/engine/Zeb_DbTableDef.h"
#include "ui/Zeb_Colours.h"

#include <QFont>
#include <QString>

class tZeb_IniFile;

// Defaults of the mask fields from the program INI, section MASKDEFAULTS.
struct MaskDefaults {
    QString fontName;                                   // FONT, else the frame's font
    int fontSize = 0;                                   // FONTSIZE, else the frame's font size
    QString fontStyle = QStringLiteral("BOLD,-ITALIC"); // FONTSTYLE
    int borderStyle = 2;                                // BORDERSTYLE: 0 sunken, 1 flat with border, 2 flat
};
MaskDefaults ReadMaskDefaults(const QFont &frameFont);

// The comma words "ITALIC", "-ITALIC", "BOLD", "-BOLD" (any case) set or clear
// italic and bold; other words and other styles are left alone.
void ApplyFontStyleWords(QFont &font, const QString &words);

// The font keys of `section`: FontName, FontSize, FontColor, FontStyle, each
// defaulting to the mask defaults (the colour to `colour` as it is).
void ApplyFont(QFont &font, QColor &colour, tZeb_IniFile *settings, const QString &section,
               const MaskDefaults &defaults);

// What the "FIELD-" section of a field says about its control. Inherited
// defaults are not written into the section: it keeps only what was set.
struct FieldStyle {
    int height = -1; // Height; -1: not set
    bool memoScrollBars = false;
    TColor colour = clNone; // COLOR; clNone: not set
    bool visible = true;    // Visible, and not hidden by InvisibleStations
    bool enabled = true;    // not ReadOnly and not read-only by ReadOnlyStations
    QString hint;           // "\r" turned into line breaks
    bool boxOnLeft = false; // check boxes: Alignment=Left
    QString pictureMask;
    bool firstField = false;
    bool lastField = false;
};
FieldStyle ReadFieldStyle(tZeb_IniFile *settings, const QString &section);

// Whether this station or user is in a list of station numbers and user
// names separated by ",", blanks or ";".
bool StationInList(const QString &list);

// The picture mask a field's edit uses: for a text field cut or padded to the
// field's size (the last mask character repeats); for a money field the
// currency symbol appended after a blank when the mask lacks it.
QString FitPictureMask(const QString &mask, const DbFieldDef &field, const QString &currency);
