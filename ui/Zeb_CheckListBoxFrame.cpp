/*
 * A check list of names backed by a TCheckListModel, which holds the names, their marks, their
 * order and the filter, while the QListWidget is only a view rebuilt from model_.Shown() by fill.
 * Every user action goes to the model first: typing a filter, the arrow buttons, the select and
 * deselect buttons, Ctrl+A or Ctrl+Y, or ticking an item. After that, fill redraws the list, and
 * changed calls the callback given to SetCheckItems. The filling_ flag stops the itemChanged
 * signals raised during fill from being written back into the model. The width of the list cells
 * follows the frame through applyColumns on every resize.
 */
#include "ui/Zeb_CheckListBoxFrame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TCheckListBoxFrame::TCheckListBoxFrame(QWidget *parent) : TZebBaseFrame(parent)
{
    setObjectName(QStringLiteral("CheckListBoxFrame"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("CheckListBox"));
    // Top-to-bottom flow with wrapping fills each column downwards before starting the next one.
    // Adjust lays the names out again when the list is resized; the cell width itself is set in
    // applyColumns.
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The viewport filter catches resizes so the cell width can be recomputed, and the list filter
    // catches Ctrl+A and Ctrl+Y.
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);

    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    up_->setToolTip(QStringLiteral("nach oben"));
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    down_->setToolTip(QStringLiteral("nach unten"));

    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("ED_Filter"));
    filter_->setClearButtonEnabled(true);
    auto *filterLabel = new QLabel(QStringLiteral("Filter:"), this);
    filterLabel->setBuddy(filter_);
    selectAll_ = new QPushButton(QStringLiteral("Select All"), this);
    deselectAll_ = new QPushButton(QStringLiteral("Deselect All"), this);

    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    arrows->addStretch();

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(filterLabel);
    bottom->addWidget(filter_, 1);
    bottom->addWidget(selectAll_);
    bottom->addWidget(deselectAll_);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_, 0, 0);
    layout->addLayout(arrows, 0, 1);
    layout->addLayout(bottom, 1, 0, 1, 2);

    connect(list_, &QListWidget::itemChanged, this, &TCheckListBoxFrame::itemChanged);
    // A new filter only changes which names are shown, not their ticks, so the list is refilled
    // with row 0 current and onChange is not called.
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString &text) {
        model_.SetFilter(text);
        fill(0);
    });
    connect(up_, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
    connect(down_, &QToolButton::clicked, this, [this] { MoveSelected(+1); });
    connect(selectAll_, &QPushButton::clicked, this, [this] { SetAllChecked(true); });
    connect(deselectAll_, &QPushButton::clicked, this, [this] { SetAllChecked(false); });
}

void TCheckListBoxFrame::SetCheckItems(const QStringList &checkList, const QStringList &orderList,
                                       std::function<void()> onChange, const QStringList &disabledList,
                                       const QStringList &greyList)
{
    // The callback is stored before the fill, but fill itself never calls it; only changes made by
    // the user reach onChange.
    onChange_ = std::move(onChange);
    model_.SetCheckItems(checkList, orderList, disabledList, greyList);
    fill(0);
}

QString TCheckListBoxFrame::GetCheckedItems(const QString &quote, const QStringList &reference, bool allItems,
                                            bool withoutNumbers, QChar separator) const
{
    return model_.GetCheckedItems(quote, reference, allItems, withoutNumbers, separator);
}

void TCheckListBoxFrame::MoveSelected(int direction)
{
    // A row of -1 means nothing is selected, so there is nothing to move.
    const int row = list_->currentRow();
    if (row < 0)
        return;
    // The list row is passed as it stands, because the rows of the list are built in the order of
    // model_.Shown(). When the answered row equals the old one, the list is left as it is and
    // onChange is not called.
    const int moved = model_.Move(row, direction);
    if (moved == row)
        return;
    // The refill makes the moved name current at its new row, so repeated clicks keep moving the
    // same name.
    fill(moved);
    changed();
}

void TCheckListBoxFrame::SetAllChecked(bool checked)
{
    model_.SetAllChecked(checked);
    // clear() in fill drops the current row, so the row current before is passed back to fill.
    fill(list_->currentRow());
    changed();
}

void TCheckListBoxFrame::fill(int selectRow)
{
    // setCheckState on each new item emits itemChanged. Without this flag, every item built here
    // would be written back to the model and would trigger onChange.
    filling_ = true;
    list_->clear();
    for (const TCheckListModel::Item &entry : model_.Shown()) {
        auto *item = new QListWidgetItem(entry.name, list_);
        // An item without ItemIsEnabled still shows its mark, but the user cannot toggle it.
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        if (!entry.disabled)
            flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
        switch (entry.mark) {
        case TCheckListModel::Mark::Checked:
            item->setCheckState(Qt::Checked);
            break;
        case TCheckListModel::Mark::Greyed:
            // A greyed name shows as PartiallyChecked, and itemChanged ignores that state.
            item->setCheckState(Qt::PartiallyChecked);
            break;
        case TCheckListModel::Mark::Unchecked:
            item->setCheckState(Qt::Unchecked);
            break;
        }
    }
    // A row of -1, or one past the end (for example after a filter that shows fewer names), leaves
    // the list without a current row.
    if (selectRow >= 0 && selectRow < list_->count())
        list_->setCurrentRow(selectRow);
    filling_ = false;
}

void TCheckListBoxFrame::itemChanged(QListWidgetItem *item)
{
    if (filling_)
        return;
    // A PartiallyChecked state is never written to the model as either a tick or an untick.
    if (item->checkState() == Qt::PartiallyChecked)
        return;
    model_.SetChecked(list_->row(item), item->checkState() == Qt::Checked);
    changed();
}

void TCheckListBoxFrame::changed()
{
    if (onChange_)
        onChange_();
}

void TCheckListBoxFrame::resizeEvent(QResizeEvent *event)
{
    TZebBaseFrame::resizeEvent(event);
    applyColumns();
}

bool TCheckListBoxFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list_->viewport() && event->type() == QEvent::Resize)
        applyColumns();
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers must be exactly Control, so Ctrl+Shift+A is not caught. The key is
        // consumed by returning true, so the list does not handle it as well.
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_A || key->key() == Qt::Key_Y)) {
            SetAllChecked(key->key() == Qt::Key_A);
            return true;
        }
    }
    return TZebBaseFrame::eventFilter(watched, event);
}

void TCheckListBoxFrame::applyColumns()
{
    // The column count comes from the frame width, while the cell width comes from the viewport.
    // For example, a 400-pixel viewport with 3 columns gives cells 400/3-1 = 132 wide, and a cell
    // is never narrower than 40. Each row is the font height plus 4.
    columns_ = CheckListColumns(width());
    const int rowHeight = list_->fontMetrics().height() + 4;
    list_->setGridSize(QSize(std::max(40, list_->viewport()->width() / columns_ - 1), rowHeight));
}
