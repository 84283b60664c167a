/*
 * Draws the data grid's column header and supplies the grid's in-place editors, and also holds a
 * standalone memo editor. When any column has a group title (read through
 * TXDGridModel::TitleRole), every header section grows by one band, paints its caption below the
 * band, and adjacent columns sharing a title paint that title centred across their whole run. The
 * delegate picks an editor per column from the model's column settings and writes back only values
 * that differ from what the cell already holds.
 */
#include "ui/Zeb_GridDelegate.h"

#include "ui/Zeb_GridModel.h"
#include "ui/Zeb_MaskEdit.h"

#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TXDGridHeader::TXDGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    setHighlightSections(false);
}

QString TXDGridHeader::titleOf(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, Qt::Horizontal, TXDGridModel::TitleRole).toString() : QString();
}

// Every column is checked on each call, and this runs for sizing and for every painted section;
// when all titles are empty the header behaves like a plain QHeaderView.
bool TXDGridHeader::hasTitles() const
{
    for (int i = 0; i < count(); ++i) {
        if (!titleOf(i).isEmpty())
            return true;
    }
    return false;
}

int TXDGridHeader::bandHeight() const
{
    // One text line plus 4 pixels of margin; a font height of 16 gives a band of 20.
    return fontMetrics().height() + 4;
}

QSize TXDGridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // The band is added to every section, not only titled ones, so all captions sit at the same
    // height below it.
    if (hasTitles())
        size.setHeight(size.height() + bandHeight());
    return size;
}

void TXDGridHeader::paintSection(QPainter *painter, const QRect &rect, int section) const
{
    if (!hasTitles()) {
        QHeaderView::paintSection(painter, rect, section);
        return;
    }
    const QRect band(rect.left(), rect.top(), rect.width(), bandHeight());
    painter->save();
    // The caption gets the rect below the band; save/restore keeps the base painting from changing
    // the painter state used for the band.
    QHeaderView::paintSection(painter, rect.adjusted(0, band.height(), 0, 0), section);
    painter->restore();
    // The band of a run of columns with the same title is drawn as one.
    const QString title = titleOf(section);
    // The run is searched in visual order, so moved columns group by where they are shown; for
    // titles A, A, B and section at visual 1, first becomes 0 and last stays 1, and the run spans
    // from the left of column 0 to the right of column 1.
    int first = visualIndex(section);
    int last = first;
    while (first > 0 && titleOf(logicalIndex(first - 1)) == title)
        --first;
    while (last + 1 < count() && titleOf(logicalIndex(last + 1)) == title)
        ++last;
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    const QRect run(left, band.top(), right - left, band.height());
    painter->save();
    // Each section clips to its own band, so every section of the run draws its slice of the same
    // centred text and together they show the title once.
    painter->setClipRect(band);
    painter->fillRect(band, palette().button());
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(band.bottomLeft(), band.bottomRight());
    // The vertical separator is drawn only after the run's last column, so the band looks like one
    // cell across the run.
    if (visualIndex(section) == last)
        painter->drawLine(band.topRight(), band.bottomRight());
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(run, Qt::AlignCenter, title);
    painter->restore();
}

QWidget *TXDGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TXDGridModel *>(index.model());
    if (!model)
        return nullptr;
    // value() yields a default column instead of failing when the column is outside the list.
    const TXDGridColumn column = model->Columns().value(index.column());
    // Check columns toggle through CheckStateRole and memos use EditMemoText, so a null editor
    // keeps the view from opening one.
    if (column.check || column.memo)
        return nullptr;
    if (!column.pickList.isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        // The combo stays editable, so text not in the pick list can still be typed.
        combo->addItems(column.pickList);
        return combo;
    }
    auto *edit = new TxMaskEdit(parent);
    // The picture kind comes from the type of the data field behind this column, not from the
    // column index.
    edit->SetPicture(column.pictureMask, PictureKindOf(model->FieldDefOf(index.column()).type));
    return edit;
}

void TXDGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    // The combo is filled from the shown text, the masked edit from the raw edit value.
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentText(index.data(Qt::DisplayRole).toString());
    else if (auto *edit = qobject_cast<TxMaskEdit *>(editor))
        edit->SetValue(value);
}

void TXDGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // Closing the combo without changing its text writes nothing, so CellWriter and the row
        // reload are not triggered.
        if (combo->currentText() != index.data(Qt::DisplayRole).toString())
            model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    auto *edit = qobject_cast<TxMaskEdit *>(editor);
    if (!edit)
        return;
    // Leaving a null cell empty counts as no change, so an empty string is not written over a
    // null.
    if (edit->text().trimmed().isEmpty() && index.data(Qt::EditRole).isNull())
        return;
    const TPictureValue typed = edit->Value();
    // Text the mask cannot turn into a value is passed on as plain text, leaving the decision to
    // the model's writer.
    const QVariant value = typed.valid ? typed.value : QVariant(edit->text());
    // Compared with the edit value, so committing an unchanged cell does not call setData.
    if (value != index.data(Qt::EditRole))
        model->setData(index, value, Qt::EditRole);
}

bool EditMemoText(QWidget *parent, const QString &caption, QString &text, bool editable, const QColor &editColour)
{
    // The dialog lives on the stack; the layout, memo and buttons are its children and go with it.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("MemoDialog"));
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *memo = new QPlainTextEdit(text, &dialog);
    memo->setReadOnly(!editable);
    QPalette colours = memo->palette();
    colours.setColor(QPalette::Text, Qt::blue);
    if (editable)
        colours.setColor(QPalette::Base, editColour);
    memo->setPalette(colours);
    QFont bold = memo->font();
    bold.setBold(true);
    memo->setFont(bold);
    layout->addWidget(memo);
    auto *buttons = new QDialogButtonBox(
        editable ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(420, 260);
    // The window's top-left corner is put at the mouse position.
    dialog.move(QCursor::pos());
    // On cancel, close or unchanged text the function returns false and `text` keeps its old
    // value.
    if (dialog.exec() != QDialog::Accepted || memo->toPlainText() == text)
        return false;
    text = memo->toPlainText();
    return true;
}
