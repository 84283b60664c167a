/*
 * Binds plain Qt widgets to database fields through two dynamic properties. It also moves a
 * control's contents into its field according to the widget class, and enables actions from a
 * 256-bit tag mask. The data-source property may hold either a TZebDataSource, whose data set is
 * used, or a DbDataSet directly. GetControlField then looks up the bound field name in that data
 * set, and WriteControlToField relies on it before writing anything.
 */
#include "ui/Zeb_DBFunctionsControls.h"

#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DataSource.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "ui/Zeb_MaskEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// These property names are shared by BindControl and every getter below; the spellings must stay
// identical.
const char *const kDataSource = "dataSource";
const char *const kDataField = "dataField";

// Reads the protected receiver count of any object through a pointer to the
// inherited member (the one way C++ allows for objects of other classes).
struct SignalProbe : QObject {
    static int Receivers(const QObject *object, const char *signal)
    {
        return (object->*(&SignalProbe::receivers))(signal);
    }
};

// An action whose triggered(bool) signal has no connected receiver counts as having no handler,
// and EnableActions disables it whatever its tag.
bool HasHandler(const QAction *action)
{
    return SignalProbe::Receivers(action, SIGNAL(triggered(bool))) > 0;
}

int TagOf(const QAction *action)
{
    const QVariant tag = action->property("tag");
    bool ok = false;
    // The "tag" property takes precedence over QAction::data(). A value that does not convert to
    // int gives -1, which EnableActions treats as outside 0..255.
    const int value = (tag.isValid() ? tag : action->data()).toInt(&ok);
    return ok ? value : -1;
}

QString ComboValue(const QString &text)
{
    // Cuts at whichever of "~" or "=" comes first. For example, "A~Alpha=x" gives "A", "  B =
    // Beta" gives "B", and a text with neither mark gives the whole text trimmed.
    qsizetype cut = text.size();
    for (const QChar mark : {QLatin1Char('~'), QLatin1Char('=')}) {
        const qsizetype at = text.indexOf(mark);
        if (at >= 0 && at < cut)
            cut = at;
    }
    return text.left(cut).trimmed();
}

bool WriteLineEdit(DbField *field, const QString &text)
{
    const DbFieldType type = field->type();
    if (type == DbFieldType::Date || type == DbFieldType::DateTime) {
        const TDateTime date = DateFromText(text);
        // A date serial of zero or below counts as no date and clears the field.
        return date <= 0 ? field->clear() : field->setValue(FromDateSerial(date));
    }
    return SetFieldFromText(field, text);
}

bool WriteTextEdit(DbField *field, const QString &text, bool modified)
{
    // An unmodified document writes nothing and reports false. Non-memo fields receive only the
    // text before the first newline, so "Line1\nLine2" stores "Line1".
    if (!modified)
        return false;
    if (field->type() == DbFieldType::Memo)
        return field->setValue(text);
    return SetFieldFromText(field, text.section(QLatin1Char('\n'), 0, 0));
}

} // namespace

void BindControl(QObject *control, QObject *dataSource, const QString &field)
{
    // The source is stored as a QObject pointer in a QVariant; GetControlDataSet reads it back
    // with value<QObject *>().
    control->setProperty(kDataSource, QVariant::fromValue(dataSource));
    control->setProperty(kDataField, field);
}

DbDataSet *GetControlDataSet(const QObject *control)
{
    if (!control)
        return nullptr;
    QObject *source = control->property(kDataSource).value<QObject *>();
    // A data source is unwrapped to its data set. Any other object counts only if it is itself a
    // DbDataSet; otherwise the result is null.
    if (const auto *dataSource = qobject_cast<const TZebDataSource *>(source))
        return dataSource->DataSet();
    return qobject_cast<DbDataSet *>(source);
}

DbField *GetControlField(const QObject *control)
{
    DbDataSet *dataSet = GetControlDataSet(control);
    const QString name = GetControlFieldName(control);
    // Null when the control has no data set or no field name, or when the name is not a field of
    // that data set.
    return dataSet && !name.isEmpty() ? dataSet->findField(name) : nullptr;
}

QString GetControlFieldName(const QObject *control, bool upperCase)
{
    const QString name = control ? control->property(kDataField).toString() : QString();
    return upperCase ? name.toUpper() : name;
}

bool ControlHasField(const QObject *control, const QString &names)
{
    const QString name = GetControlFieldName(control);
    // An empty field name never matches, even when the list contains an empty entry.
    return !name.isEmpty() && IsIncluded(name, names, QStringLiteral(", "), true);
}

bool WriteControlToField(QObject *control)
{
    DbField *field = GetControlField(control);
    // Nothing is written unless the field resolves and its data set is in an editing state; the
    // call then returns false.
    if (!field || !field->dataSet()->isEditing())
        return false;
    if (const auto *box = qobject_cast<const QCheckBox *>(control))
        return field->setValue(box->isChecked());
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return SetFieldFromText(field, ComboValue(combo->currentText()));
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        return WriteTextEdit(field, memo->toPlainText(), memo->document()->isModified());
    if (const auto *memo = qobject_cast<const QTextEdit *>(control))
        return WriteTextEdit(field, memo->toPlainText(), memo->document()->isModified());
    // This branch comes before the QLineEdit branch, so a TxMaskEdit that is also a QLineEdit
    // takes the mask path.
    if (const auto *masked = qobject_cast<const TxMaskEdit *>(control)) {
        // The mask knows what its text means (grouping marks, month names).
        const TPictureValue value = masked->Value();
        if (!value.valid)
            return false;
        // String and memo fields get the value's text form. Other fields are cleared for a null
        // value and otherwise set to the value as read.
        if (field->type() == DbFieldType::String || field->type() == DbFieldType::Memo)
            return field->setValue(value.value.toString());
        return value.value.isNull() ? field->clear() : field->setValue(value.value);
    }
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return WriteLineEdit(field, edit->text());
    return false;
}

void EnableActions(const QList<QAction *> &actions, const std::bitset<256> &bits, bool invert)
{
    // With invert, all 256 bits are flipped before testing, so tags whose bits are clear become
    // the enabled ones.
    const std::bitset<256> mask = invert ? ~bits : bits;
    for (QAction *action : actions) {
        const int tag = TagOf(action);
        // For example, with only bit 2 set, an action tagged 2 that has a handler is enabled.
        // Actions tagged 3, 300 or -1, and any action without a handler, are disabled.
        action->setEnabled(HasHandler(action) && tag >= 0 && tag <= 255 && mask.test(size_t(tag)));
    }
}
