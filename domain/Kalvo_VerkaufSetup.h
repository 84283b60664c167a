#pragma once

#include <QList>

#include <QMap>
#include <QString>
#include <optional>

struct TETVerkaufSettings;
class tZeb_MemIniFile;

// The business settings a shop owner changes without editing the
// configuration file: what each control of the sales settings page shows and
// where it writes, as plain data, so that reading and writing them back is
// testable without the page.

enum class VerkaufSetupKind {
    Text,   // a line edit
    Check,  // a check box; values "1" and "0"
    Colour, // a colour picker over the colour's text
    Folder, // a folder edit with a chooser button
};

struct VerkaufSetupItem {
    QString name; // the control's name and the key of its value
    QString tab;
    QString group;
    QString caption;
    QString hint;
    VerkaufSetupKind kind = VerkaufSetupKind::Text;
    // The setting: a key of the sales-document helper (section empty) or a
    // key of the main configuration file.
    QString section;
    QString key;
    QString def; // shown when the setting is missing
};

// Every control of the page, tab by tab and group by group, in page order.
const QList<VerkaufSetupItem> &VerkaufSetupItems();

// The rounding buttons: "nicht runden", "auf .10 runden", "auf .05 runden".
enum class VerkaufRounding { None, To10, To05 };

struct VerkaufSetupValues {
    QMap<QString, QString> values; // by item name
    // Empty when neither key selects a button (the page's own default stays).
    std::optional<VerkaufRounding> rounding;
    // The group "Stückgut- Einheiten" is shown only for a stored list.
    bool stueckGutShown = false;
};

// The values of the controls: helper keys from the helper's settings, the
// others from the configuration file with the defaults shown.
VerkaufSetupValues ReadVerkaufSetup(tZeb_MemIniFile *ini, const TETVerkaufSettings &helper);
// Writes every value back: helper keys into `helper` (whose owner then writes
// all its settings), the others and the two rounding keys into the file.
void WriteVerkaufSetup(const VerkaufSetupValues &values, tZeb_MemIniFile *ini, TETVerkaufSettings &helper);

// The purchase-order folder as kept: "\" read as "/", one "/" at the end.
QString FolderSetting(const QString &text);
// A chosen folder as kept: relative to the program folder when inside it.
QString ChosenFolderSetting(const QString &chosen, const QString &programFolder);
