#pragma once

#include <QList>
#include <QString>
#include <bitset>

class DbDataSet;
class DbField;
class QAction;
class QObject;

// Data-aware controls: a plain widget (check box, combo box, text edit, line
// edit) bound to a field by two dynamic properties, "dataSource" (the data
// source or data set, a QObject pointer) and "dataField" (the field name).
void BindControl(QObject *control, QObject *dataSource, const QString &field);

DbDataSet *GetControlDataSet(const QObject *control);
DbField *GetControlField(const QObject *control);
QString GetControlFieldName(const QObject *control, bool upperCase = false);
// The control's field name is in the comma list (letter case ignored).
bool ControlHasField(const QObject *control, const QString &names);

// Pushes what the control shows into its field while the data set is
// editing: check box -> boolean; combo box -> the text before the first "~"
// or "=" (lists show value, "~" or "=", description); text edit (only when
// modified) -> all lines into a memo field, else the first line; masked edit
// -> the value its picture mask reads (nothing for a text it cannot read);
// other line edits -> by the field's type (a date that cannot be read clears
// the field).
// False when nothing was written.
bool WriteControlToField(QObject *control);

// Each action with a handler and a tag 0..255 (the dynamic property "tag", else
// QAction::data()) is enabled when its tag's bit is set (all bits inverted by
// `invert`); every other action is disabled.
void EnableActions(const QList<QAction *> &actions, const std::bitset<256> &bits, bool invert);
