#pragma once

#include "ui/Zeb_FieldConfigStyle.h"

#include <QString>

class QWidget;
class DbDataSet;
class tZeb_IniFile;

// The settings section of a control: "GroupBox-" + name for a group box,
// "Panel-" + name for a panel, else "FIELD-" + the name of its field.
QString SectionOf(const QWidget *control);
// A panel of a mask: a plain QFrame (not one of its many subclasses, such as
// labels and edits) that groups controls.
bool IsMaskPanel(const QWidget *control);

// Applies the field configuration of the control's field to a plain Qt
// control bound to it (see Zeb_DBFunctionsControls.h): line edits, combo boxes,
// text edits and check boxes. A control without a field is logged and left
// alone. Disabled means read-only as well. A masked edit also gets its picture
// mask (the field's own when the settings give none), its predefined values
// from INPUTDEFAULTS, its first/last flags, carets shaped by the input mode and
// its disabled colours.
void ApplyFieldStyle(QWidget *control, tZeb_IniFile *settings, const MaskDefaults &defaults);

// The default text of the control's field: the first INPUTDEFAULTS entry that
// begins with "[", without the brackets, placeholders ("$DATE", ...) expanded
// (DefaultEntry, as the masked edits' SetDefaultValue).
QString GetInputDefault(const QWidget *control, tZeb_IniFile *settings);
// Writes the default into the control's field when that is a text or boolean
// field of `dataSet` and the data set is editing; false when nothing was written.
bool ApplyInputDefault(const QWidget *control, tZeb_IniFile *settings, DbDataSet *dataSet);
