/*
 * A dialog that edits a copy of a grid's named column layouts, where each layout text is a comma
 * list of "field:width" entries. showLayout turns the text of a layout into ticks and an order for
 * the check list frame. LayoutText turns the frame back into text, taking widths from the layout's
 * previous text. Layout changes stay in layouts_ until OK, which stores any pending caption, saves
 * the current layout and accepts. EditColumnLayout copies the layouts back to the caller only on
 * accept. Field captions, by contrast, are handed to SetFieldCaption as they are edited, not on
 * OK.
 */
#include "ui/Zeb_ColumnChooser.h"

#include "core/Zeb_CheckListModel.h"
#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "data/Zeb_FieldConfigCaptions.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "ui/Zeb_CheckListBoxFrame.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The lookup ignores case but answers the spelling as stored, so "customer" finds "Customer". A
// null string means no match, and callers test for it with isEmpty.
QString findName(const QStringList &names, const QString &name)
{
    for (const QString &known : names) {
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return known;
    }
    return QString();
}

} // namespace

// A null data set gives an empty list.
QStringList FieldNamesOf(const DbDataSet *dataSet)
{
    QStringList names;
    if (dataSet) {
        for (const DbFieldDef &def : dataSet->fieldDefs())
            names << def.name;
    }
    return names;
}

TCheckListForm::TCheckListForm(QWidget *parent, const TColumnLayouts &layouts, const QStringList &fieldNames,
                               const DbDataSet *dataSet, tZeb_IniFile *settings)
    : QDialog(parent), layouts_(layouts), fieldNames_(fieldNames), dataSet_(dataSet), settings_(settings)
{
    setObjectName(QStringLiteral("CheckListForm"));
    // A current name missing from the list is put first, so the combo can show it and Delete and
    // Reset Width can find it.
    if (!layouts_.names.contains(layouts_.current, Qt::CaseInsensitive))
        layouts_.names.prepend(layouts_.current);
    auto *grid = new QGridLayout(this);
    CheckList = new TCheckListBoxFrame(this);
    // Three check list columns of 135 pixels plus 20 give a minimum width of 425.
    CheckList->setMinimumSize(3 * 135 + 20, 260);
    grid->addWidget(CheckList, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Layout"), this), 1, 0);
    LayoutCombo = new QComboBox(this);
    LayoutCombo->setEditable(true);
    LayoutCombo->addItems(layouts_.names);
    grid->addWidget(LayoutCombo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Field Caption"), this), 2, 0);
    CaptionEdit = new QLineEdit(this);
    grid->addWidget(CaptionEdit, 2, 1);
    ResetWidthButton = new QPushButton(QStringLiteral("Reset Width"), this);
    SaveButton = new QPushButton(QStringLiteral("Save"), this);
    DeleteButton = new QPushButton(QStringLiteral("&Delete"), this);
    grid->addWidget(ResetWidthButton, 1, 2);
    grid->addWidget(SaveButton, 1, 3);
    grid->addWidget(DeleteButton, 2, 3);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 3, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        StoreCaption();
        SaveCurrent();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ResetWidthButton, &QPushButton::clicked, this, &TCheckListForm::ResetWidth);
    connect(SaveButton, &QPushButton::clicked, this, &TCheckListForm::SaveCurrent);
    connect(DeleteButton, &QPushButton::clicked, this, &TCheckListForm::DeleteCurrent);
    connect(LayoutCombo, &QComboBox::textActivated, this, &TCheckListForm::ChooseLayout);
    // In the editable combo, a typed name also reaches ChooseLayout when editing finishes, so a
    // name confirmed with Enter or by leaving the field creates a layout.
    connect(LayoutCombo->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { ChooseLayout(LayoutCombo->currentText()); });
    connect(CaptionEdit, &QLineEdit::editingFinished, this, &TCheckListForm::StoreCaption);
    // Before the caption field is switched, selectionChanged stores the caption edited for the
    // previous field.
    connect(CheckList->List(), &QListWidget::currentRowChanged, this, [this](int) { selectionChanged(); });
    // This runs last because showLayout uses CheckList and LayoutCombo, which must exist first.
    showLayout(layouts_.current);
}

void TCheckListForm::showLayout(const QString &name)
{
    layouts_.current = name;
    QStringList ticked;
    // Each entry is trimmed, reduced by TCheckListModel::NameOf, and matched against the field
    // names without regard to case. Entries that name no field are dropped.
    for (const QString &entry : layouts_.texts.value(name).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString field = findName(fieldNames_, TCheckListModel::NameOf(entry.trimmed()));
        if (!field.isEmpty())
            ticked << field;
    }
    // A layout naming no known field, such as a new or empty one, ticks every field.
    if (ticked.isEmpty())
        ticked = fieldNames_;
    // The ticked fields come first in layout order, followed by the remaining fields in data set
    // order, unticked. For example, fields A,B,C with layout "C,A" give the order C,A,B.
    QStringList order = ticked;
    for (const QString &field : std::as_const(fieldNames_)) {
        if (!order.contains(field))
            order << field;
    }
    CheckList->SetCheckItems(ticked, order);
    // MatchFixedString compares without case, so the combo finds the stored spelling.
    LayoutCombo->setCurrentIndex(LayoutCombo->findText(name, Qt::MatchFixedString));
    // Showing any layout brings back width keeping after a Reset Width.
    withWidths_ = true;
}

QString TCheckListForm::LayoutText() const
{
    // The layout's text as saved before is the reference from which GetCheckedItems takes widths.
    // When withWidths_ is false, the widths are left out.
    const QStringList previous = layouts_.texts.value(layouts_.current).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return CheckList->GetCheckedItems(QString(), previous, false, !withWidths_);
}

void TCheckListForm::SaveCurrent()
{
    // This writes only into the dialog's copy; the caller sees it only after OK.
    layouts_.texts[layouts_.current] = LayoutText();
    withWidths_ = true;
}

void TCheckListForm::ChooseLayout(const QString &name)
{
    const QString wanted = name.trimmed();
    // An empty name, or the current one in any case, is ignored. This also stops editingFinished
    // from repeating a choice that textActivated has already made.
    if (wanted.isEmpty() || wanted.compare(layouts_.current, Qt::CaseInsensitive) == 0)
        return;
    const QString known = findName(layouts_.names, wanted);
    if (known.isEmpty()) {
        // A new name keeps the ticks shown and saves them under it.
        const QString text = LayoutText();
        layouts_.names << wanted;
        LayoutCombo->addItem(wanted);
        layouts_.current = wanted;
        layouts_.texts[wanted] = text;
        LayoutCombo->setCurrentIndex(LayoutCombo->count() - 1);
        return;
    }
    showLayout(known);
}

// withWidths_ must be cleared before SaveCurrent so the current layout is saved without widths.
// SaveCurrent then sets it back, and showLayout sets it again.
void TCheckListForm::ResetWidth()
{
    withWidths_ = false;
    SaveCurrent();
    if (!layouts_.names.isEmpty())
        showLayout(layouts_.names.first());
}

void TCheckListForm::DeleteCurrent()
{
    // At least one layout must remain, and the user must answer Yes to question 1018.
    if (layouts_.names.size() < 2 || AskYesNo(1018, layouts_.current, this) != MsgButton::Yes)
        return;
    // indexOf compares with case, so the stored spelling found by findName is looked up.
    const int at = int(layouts_.names.indexOf(findName(layouts_.names, layouts_.current)));
    layouts_.texts.remove(layouts_.current);
    layouts_.names.removeAt(at);
    LayoutCombo->removeItem(at);
    // The neighbour keeps the removed layout's index, or is the new last layout. For example,
    // deleting C from A,B,C (at index 2) leaves 2 names, and min(2,1)=1 shows B.
    showLayout(layouts_.names.value(std::min(at, int(layouts_.names.size()) - 1)));
}

void TCheckListForm::selectionChanged()
{
    StoreCaption();
    const QListWidgetItem *item = CheckList->List()->currentItem();
    // With no item, captionField_ is emptied, so StoreCaption writes nothing until a field is
    // chosen again.
    captionField_ = item ? TCheckListModel::NameOf(item->text()) : QString();
    // Without a data set, or when the field is not in it, the caption box stays empty.
    const DbField *field = dataSet_ && !captionField_.isEmpty() ? dataSet_->findField(captionField_) : nullptr;
    CaptionEdit->setText(field ? GetFieldCaption(field, Settings().language, false, QString(), settings_) : QString());
    // setText must not count as a user edit, because StoreCaption writes only modified text.
    CaptionEdit->setModified(false);
}

void TCheckListForm::StoreCaption()
{
    if (captionField_.isEmpty() || !CaptionEdit->isModified())
        return;
    SetFieldCaption(captionField_, CaptionEdit->text(), settings_);
    CaptionEdit->setModified(false);
}

bool EditColumnLayout(QWidget *parent, TColumnLayouts &layouts, const QStringList &fieldNames, const DbDataSet *dataSet,
                      tZeb_IniFile *settings, const QString &caption)
{
    // The form works on a copy, and `layouts` is overwritten only when the dialog ends with
    // Accepted.
    TCheckListForm form(parent, layouts, fieldNames, dataSet, settings);
    form.setWindowTitle(caption);
    if (form.exec() != QDialog::Accepted)
        return false;
    layouts = form.Layouts();
    return true;
}
