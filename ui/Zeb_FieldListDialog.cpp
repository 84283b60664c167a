/*
 * Builds and runs a modal check-list dialog for choosing names. The constructor merges the extra
 * items and the field names into one list without case-insensitive duplicates. It ticks the
 * current names found in that list and hands the locked names to the check list frame, and Picked
 * reads the ticked names back. PickFieldNames runs the dialog and fills `list` only on accept;
 * PickFields supplies the table name and field names of a data set.
 */
#include "ui/Zeb_FieldListDialog.h"

#include "data/Zeb_DBNames.h"
#include "ui/Zeb_CheckListBoxFrame.h"
#include "ui/Zeb_ColumnChooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// With 3 columns the list is at least 3 * 135 + 20 = 425 pixels wide. A column count below 1
// counts as 1.
constexpr int kColumnWidth = 135; // as the check list frame counts its columns

} // namespace

TZeb_FieldListDialogForm::TZeb_FieldListDialogForm(QWidget *parent, const QString &tableName,
                                                   const QStringList &fieldNames, const QStringList &current,
                                                   int columns, const QString &help, const QStringList &extraItems,
                                                   const QStringList &locked)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TZeb_FieldListDialogForm"));
    // The owner window's title is added only when there is a parent whose window has a non-empty
    // title.
    const QString owner = parent ? parent->window()->windowTitle() : QString();
    setWindowTitle(owner.isEmpty() ? tableName : tableName + QStringLiteral(" - ") + owner);
    auto *layout = new QVBoxLayout(this);
    if (!help.isEmpty()) {
        auto *helpLabel = new QLabel(help, this);
        helpLabel->setWordWrap(true);
        layout->addWidget(helpLabel);
    }
    CheckList = new TCheckListBoxFrame(this);
    CheckList->setMinimumSize(std::max(1, columns) * kColumnWidth + 20, 260);
    // Extra items come first. A field name that equals an extra item, ignoring case, is not added
    // again.
    QStringList order = extraItems;
    for (const QString &name : fieldNames)
        if (!order.contains(name, Qt::CaseInsensitive))
            order << name;
    // Only names of the list can be ticked: a current name the table no
    // longer has is dropped rather than appended.
    QStringList ticked;
    // Current names are trimmed and matched ignoring case, and are ticked in the spelling the list
    // uses.
    for (const QString &name : current)
        for (const QString &known : std::as_const(order))
            if (known.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                ticked << known;
    CheckList->SetCheckItems(ticked, order, {}, locked, {});
    layout->addWidget(CheckList, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // The accept button carries its own label next to the standard Cancel button.
    buttons->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TZeb_FieldListDialogForm::Picked() const
{
    return CheckList->GetCheckedItems(QString(), {}, false, true);
}

bool PickFields(QWidget *parent, const DbDataSet *dataSet, const QStringList &current, QString &list, int columns,
                const QString &help, const QStringList &extraItems, const QStringList &locked)
{
    return PickFieldNames(parent, dataSet ? GetTableName(dataSet, 0) : QString(), FieldNamesOf(dataSet), current, list,
                          columns, help, extraItems, locked);
}

bool PickFieldNames(QWidget *parent, const QString &tableName, const QStringList &fieldNames,
                    const QStringList &current, QString &list, int columns, const QString &help,
                    const QStringList &extraItems, const QStringList &locked)
{
    TZeb_FieldListDialogForm form(parent, tableName, fieldNames, current, columns, help, extraItems, locked);
    if (form.exec() != QDialog::Accepted)
        return false;
    list = form.Picked();
    return true;
}
