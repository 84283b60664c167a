/*
 * Styles a data-bound Qt control from the settings section named after its field, group box or
 * panel. ApplyFieldStyle finds the control's field through its data set and reads the section into
 * a FieldStyle. It then applies the height, colour, visibility, enabled state and hint shared by
 * every kind of control, and the font from the section or the mask defaults. Last, it hands the
 * control to a helper chosen by its Qt class. The input-default functions read the INPUTDEFAULTS
 * entry of the control's field and write its bracketed value into a text or boolean field while
 * the field's data set is editing.
 */
#include "ui/Zeb_FieldConfigControls.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_ValueLists.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_FieldConfigCaptions.h"
#include "data/Zeb_FieldConfigInput.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_MaskEdit.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The source name that ApplyFieldStyle's trace entries carry.
const QString kLogSource = QStringLiteral("DB_SetFieldStyle");

// Looks for the label whose buddy is this control among all QLabel descendants of the control's
// parent, since findChildren searches recursively. The first match is returned; null when the
// control has no parent or no label points at it.
QLabel *AttachedLabel(QWidget *control)
{
    if (!control->parentWidget())
        return nullptr;
    for (QLabel *label : control->parentWidget()->findChildren<QLabel *>()) {
        if (label->buddy() == control)
            return label;
    }
    return nullptr;
}

// `background` is the palette role the colour goes to: Window for check boxes, Base for edits.
void ApplyCommonStyle(QWidget *control, const FieldStyle &style, QPalette::ColorRole background)
{
    // Height -1 means "not set", so only a positive height fixes the control's height and the
    // layout keeps its own otherwise.
    if (style.height > 0)
        control->setFixedHeight(style.height);
    // clNone leaves the palette alone. Otherwise the colour is set and background filling is
    // switched on, so that the role is also painted on widgets that do not fill their background
    // themselves.
    if (style.colour != clNone) {
        QPalette palette = control->palette();
        palette.setColor(background, ToQColor(style.colour, palette));
        control->setPalette(palette);
        control->setAutoFillBackground(true);
    }
    // Visibility, enabled state and tooltip are set every time, so a control hidden or disabled by
    // earlier settings is restored once the section no longer says so. An empty hint clears the
    // tooltip.
    control->setVisible(style.visible);
    control->setEnabled(style.enabled);
    control->setToolTip(style.hint);
}

void ApplyControlFont(QWidget *control, tZeb_IniFile *settings, const QString &section, const MaskDefaults &defaults,
                      QPalette::ColorRole textRole)
{
    // Starts from the control's current font and text colour, so ApplyFont only changes what the
    // section or the mask defaults set. The colour is then written back to the text role the
    // caller chose.
    QFont font = control->font();
    QColor colour = control->palette().color(textRole);
    ApplyFont(font, colour, settings, section, defaults);
    control->setFont(font);
    QPalette palette = control->palette();
    palette.setColor(textRole, colour);
    control->setPalette(palette);
}

void StyleLineEdit(QLineEdit *edit, const DbField &field, const FieldStyle &style, tZeb_IniFile *settings,
                   const MaskDefaults &defaults)
{
    // BORDERSTYLE 2 (flat) drops the frame; 0 and 1 keep it.
    edit->setFrame(defaults.borderStyle != 2);
    // Besides being disabled by ApplyCommonStyle, a control that is not enabled is made read-only.
    edit->setReadOnly(!style.enabled);
    // The fitted mask and the first/last flags are stored as dynamic properties on the edit.
    edit->setProperty("pictureMask", FitPictureMask(style.pictureMask, field.def(), Settings().currency));
    edit->setProperty("firstField", style.firstField);
    edit->setProperty("lastField", style.lastField);
    // The label in front of the edit gets the field caption followed by ":".
    if (QLabel *label = AttachedLabel(edit))
        label->setText(GetFieldCaption(&field, Settings().language, true, QStringLiteral(":"), settings));
    if (style.firstField && settings) {
        for (const char *key : {"FIRSTINSERT", "FIRSTEDIT", "FIRSTSEARCH"})
            settings->ReadString(QStringLiteral("SETTINGS"), QString::fromLatin1(key), field.name());
    }
}

// A date or time display format ("dd.mm.yyyy", "dd.MM.yyyy", "hh:mm") in
// picture-mask characters, where "," stands for the shown "." and "mm" is the
// month of a date. Empty when it has no date or time place the mask knows, so
// that the kind's own picture is used.
QString DisplayFormatAsPicture(const QString &format, TPictureKind kind)
{
    QString picture = format;
    picture.replace(QLatin1Char('.'), QLatin1Char(','));
    // Only for a date is "MM" taken for the month; "dd.MM.yyyy" becomes "dd,mm,yyyy". A time
    // format such as "hh:mm" keeps its "mm".
    if (kind == TPictureKind::Date)
        picture.replace(QLatin1String("MM"), QLatin1String("mm"));
    const TPictureMask mask(picture, kind);
    // The picture is taken as soon as one position of the mask is an input place.
    for (int position = 0; position < mask.Length(); ++position) {
        if (mask.IsInput(position))
            return picture;
    }
    return QString();
}

// The mask a field's edit uses when its settings give none: number fields
// their decimals, date and time fields the display format of the field
// (FIELDFORMAT) or of the program.
QString FieldEditMask(const DbFieldDef &field, tZeb_IniFile *settings)
{
    switch (field.type) {
    // A money field always gets two decimals.
    case DbFieldType::Money:
        return QStringLiteral("###,###,###.##");
    case DbFieldType::Float:
        // With 3 decimals this gives "###,###,###.###". A float without decimals gets an empty
        // mask.
        return field.decimals > 0 ? QStringLiteral("###,###,###.") + QString(field.decimals, QLatin1Char('#'))
                                  : QString();
    case DbFieldType::Date:
    case DbFieldType::Time:
        return DisplayFormatAsPicture(GetDatePicture(field, settings), PictureKindOf(field.type));
    default:
        return QString();
    }
}

// What a masked edit takes besides the line edit's style: mask, predefined
// values, first and last field, and the colours of a disabled field.
void StyleMaskEdit(TxMaskEdit *edit, const DbField &field, const FieldStyle &style, tZeb_IniFile *settings)
{
    // The mask from the settings wins once fitted to the field. The field's own mask is used only
    // when the settings give none.
    QString mask = FitPictureMask(style.pictureMask, field.def(), Settings().currency);
    if (mask.isEmpty())
        mask = FieldEditMask(field.def(), settings);
    edit->SetPicture(mask, PictureKindOf(field.type()));
    edit->SetShapedCarets(true);
    // Only a text field with a positive size limits its length.
    if (field.type() == DbFieldType::String && field.size() > 0)
        edit->setMaxLength(field.size());
    // The predefined values are the INPUTDEFAULTS entry of the field, split at ",".
    edit->SetDefaultList(WordList(InputDefaultsOf(field.name(), settings), QStringLiteral(",")));
    edit->xIsFirstField = style.firstField;
    edit->xIsLastField = style.lastField;
    // With no COLOR set, the field colour is the plain window colour.
    edit->xFieldColor = style.colour == clNone ? clWindow : style.colour;
    // A refused text keeps the field's own colours; a disabled field shows
    // grey text on the light 3-D colour.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Active, QPalette::Light));
    palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Disabled, QPalette::WindowText));
    edit->setPalette(palette);
}

void StyleComboBox(QComboBox *combo, const DbField &field, tZeb_IniFile *settings)
{
    // Cleared first so that styling a combo box again does not add its items twice.
    combo->clear();
    combo->addItems(InputDefaultItems(field.name(), settings));
}

void StyleMemo(QAbstractScrollArea *memo, const DbField &field, const FieldStyle &style, tZeb_IniFile *settings,
               const MaskDefaults &defaults)
{
    // Both scroll bars share one policy: shown as needed with MemoScrollBar, otherwise never.
    const Qt::ScrollBarPolicy bars = style.memoScrollBars ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    memo->setHorizontalScrollBarPolicy(bars);
    memo->setVerticalScrollBarPolicy(bars);
    // BORDERSTYLE 1 and 2 give a plain frame; 0 keeps the default shadow.
    if (defaults.borderStyle == 1 || defaults.borderStyle == 2)
        memo->setFrameShadow(QFrame::Plain);
    // Only the two text-edit classes can be made read-only. Any other scroll area only gets the
    // disabled state from ApplyCommonStyle.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(memo))
        plain->setReadOnly(!style.enabled);
    else if (auto *rich = qobject_cast<QTextEdit *>(memo))
        rich->setReadOnly(!style.enabled);
    auto *group = qobject_cast<QGroupBox *>(memo->parentWidget());
    // The caption becomes the group box title only when the box has fewer than three direct child
    // widgets; a box holding more keeps its own title.
    if (group && group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size() < 3)
        group->setTitle(GetFieldCaption(&field, Settings().language, true, QString(), settings));
}

void StyleCheckBox(QCheckBox *box, const DbField &field, const FieldStyle &style, tZeb_IniFile *settings)
{
    // The check box text is replaced by the field caption with ":".
    box->setText(GetFieldCaption(&field, Settings().language, true, QStringLiteral(":"), settings));
    // Bold and italic are cleared after ApplyControlFont has run, so FontStyle settings never
    // reach a check box's text.
    QFont font = box->font();
    font.setBold(false);
    font.setItalic(false);
    box->setFont(font);
    // Right-to-left puts the box to the right of its text; Alignment=Left keeps it on the left.
    box->setLayoutDirection(style.boxOnLeft ? Qt::LeftToRight : Qt::RightToLeft);
}

} // namespace

QString SectionOf(const QWidget *control)
{
    // Group boxes are tested first. A control bound to field NAME gets "FIELD-NAME".
    if (qobject_cast<const QGroupBox *>(control))
        return QStringLiteral("GroupBox-") + control->objectName();
    if (IsMaskPanel(control))
        return QStringLiteral("Panel-") + control->objectName();
    return QStringLiteral("FIELD-") + GetControlFieldName(control);
}

void ApplyFieldStyle(QWidget *control, tZeb_IniFile *settings, const MaskDefaults &defaults)
{
    // A null control is traced and ignored.
    if (!control) {
        Trace(QStringLiteral("<nil>: Control not assigned"), kLogSource, TRACE_ERROR);
        return;
    }
    DbDataSet *dataSet = GetControlDataSet(control);
    // The field is looked up by name in the control's own data set. A control without a data set,
    // or with a field name the data set lacks, is traced under its object name and left unstyled.
    DbField *field = dataSet ? dataSet->findField(GetControlFieldName(control)) : nullptr;
    if (!field) {
        Trace(control->objectName() + QStringLiteral(": DBField.Field not assigned"), kLogSource, TRACE_ERROR);
        return;
    }
    const QString section = SectionOf(control);
    const FieldStyle style = ReadFieldStyle(settings, section);
    // Check boxes draw their background and label with the Window and WindowText roles, edits with
    // Base and Text, so colour and font colour go to the matching pair.
    const bool isCheckBox = qobject_cast<QCheckBox *>(control) != nullptr;
    ApplyCommonStyle(control, style, isCheckBox ? QPalette::Window : QPalette::Base);
    ApplyControlFont(control, settings, section, defaults, isCheckBox ? QPalette::WindowText : QPalette::Text);
    // This is a separate `if`, not part of the chain below, so a control that is both a line edit
    // and a masked edit gets both treatments.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        StyleLineEdit(edit, *field, style, settings, defaults);
    if (auto *masked = qobject_cast<TxMaskEdit *>(control))
        StyleMaskEdit(masked, *field, style, settings);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        StyleComboBox(combo, *field, settings);
    else if (auto *memo = qobject_cast<QAbstractScrollArea *>(control))
        StyleMemo(memo, *field, style, settings, defaults);
    else if (auto *box = qobject_cast<QCheckBox *>(control))
        StyleCheckBox(box, *field, style, settings);
}

QString GetInputDefault(const QWidget *control, tZeb_IniFile *settings)
{
    const QString field = GetControlFieldName(control);
    // A control without a field name gives an empty text and the settings are not read.
    return field.isEmpty()
               ? QString()
               : DefaultEntry(WordList(InputDefaultsOf(field, settings), QStringLiteral(",")), QStringLiteral("[]"));
}

bool ApplyInputDefault(const QWidget *control, tZeb_IniFile *settings, DbDataSet *dataSet)
{
    DbField *field = GetControlField(control);
    // Nothing is written unless the control's field belongs to the given data set and that data
    // set is in edit mode.
    if (!dataSet || !field || GetControlDataSet(control) != dataSet || !dataSet->isEditing())
        return false;
    // Only text and boolean fields take a default; every other type answers false.
    if (field->type() != DbFieldType::String && field->type() != DbFieldType::Boolean)
        return false;
    const QString value = GetInputDefault(control, settings);
    // An empty default answers false without touching the field. Otherwise the result is whatever
    // SetFieldFromText reports.
    return !value.isEmpty() && SetFieldFromText(field, value);
}

bool IsMaskPanel(const QWidget *control)
{
    // This compares the exact meta-object, so QFrame subclasses such as labels or scroll areas are
    // never panels; null gives false.
    return control && control->metaObject() == &QFrame::staticMetaObject;
}
