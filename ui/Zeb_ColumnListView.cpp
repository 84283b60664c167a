/*
 * Report-style list views built on QTreeWidget. The columns come from a spec string parsed by
 * ParseListViewColumnSpec, and the rows come from texts split at a separator. The view can be
 * turned back into a spec line and row texts, and saved to a file. SetListViewColumns resets the
 * header. AddListViewRow copies each header column's alignment into the new item, so columns must
 * be set before rows are added. Whether items carry check boxes is kept as a dynamic property on
 * the view; AddListViewRow, GetListViewSpec and ListViewRowText read it.
 */
#include "ui/Zeb_ColumnListView.h"

#include "core/Zeb_FileUtils.h"
#include "ui/Zeb_ColumnAlign.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

// Name of the dynamic property that stores the check-box flag on the view itself, so no
// QTreeWidget subclass is needed.
const char *const kCheckBoxesProperty = "ListViewCheckBoxes";

// Maps Qt horizontal alignment flags back to TColumnAlign. Right is tested before centre, and
// anything else, including 0, gives Left. For example, Qt::AlignRight | Qt::AlignVCenter gives
// Right.
TColumnAlign alignOrdinal(int alignment)
{
    if (alignment & Qt::AlignRight)
        return TColumnAlign::Right;
    if (alignment & Qt::AlignHCenter)
        return TColumnAlign::Centre;
    return TColumnAlign::Left;
}

QTreeWidgetItem *itemAt(QTreeWidget *view, int row)
{
    // Returns null for a null view or for a row outside 0..topLevelItemCount()-1, so callers need
    // no separate bounds check.
    return view && row >= 0 && row < view->topLevelItemCount() ? view->topLevelItem(row) : nullptr;
}

} // namespace

void SetListViewColumns(QTreeWidget *view, const QString &spec, QChar separator, TColumnAlign defaultAlign)
{
    if (!view)
        return;
    const QList<TListViewColumnEntry> entries = ParseListViewColumnSpec(spec, separator, defaultAlign);
    // The caller's update state is saved and restored at the end, so a view whose updates were
    // already off stays off.
    const bool updates = view->updatesEnabled();
    view->setUpdatesEnabled(false);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setHeaderHidden(false);
    // Lowering the header's minimum section size lets setColumnWidth(column, 1) below take effect
    // instead of being raised to the header's default minimum.
    view->header()->setMinimumSectionSize(1); // width 0 stands for one pixel
    // Dropping to zero columns first discards every old header caption and alignment, so nothing
    // from a previous spec survives in a reused column index.
    view->setColumnCount(0);
    view->setColumnCount(static_cast<int>(entries.size()));
    QTreeWidgetItem *header = view->headerItem();
    for (int column = 0; column < entries.size(); ++column) {
        const TListViewColumnEntry &entry = entries.at(column);
        header->setText(column, entry.caption);
        header->setTextAlignment(column, ToQtAlignment(entry.align));
        // A negative width leaves the column at the width Qt gives it; only 0 is turned into one
        // pixel.
        if (entry.width > 0)
            view->setColumnWidth(column, entry.width);
        else if (entry.width == 0)
            view->setColumnWidth(column, 1);
    }
    view->setUpdatesEnabled(updates);
}

void FillListView(QTreeWidget *view, const QStringList &rows, QChar separator, bool clear, const QString &spec)
{
    if (!view)
        return;
    // The columns are always rebuilt with left as the default alignment, before any clearing, so
    // the rows added afterwards copy the new header alignments. With clear false, the old items
    // stay, keeping their own texts and alignments.
    SetListViewColumns(view, spec, separator, TColumnAlign::Left);
    if (clear)
        view->clear();
    for (const QString &row : rows)
        AddListViewRow(view, row, separator);
}

void AddListViewRow(QTreeWidget *view, const QString &text, QChar separator)
{
    if (!view)
        return;
    const QStringList values = RowTextValues(text, separator);
    auto *item = new QTreeWidgetItem();
    // With no columns, max(1, ...) still lets the first value land in column 0. Values beyond the
    // column count are dropped: with 3 columns and 4 values, only the first three are set.
    const int columns = std::max(1, view->columnCount());
    for (int column = 0; column < columns && column < values.size(); ++column)
        item->setText(column, values.at(column));
    for (int column = 0; column < view->columnCount(); ++column)
        item->setTextAlignment(column, view->headerItem()->textAlignment(column));
    // New items get an unchecked box only while the view's check-box flag is on.
    if (ListViewHasCheckBoxes(view))
        item->setCheckState(0, Qt::Unchecked);
    view->addTopLevelItem(item);
}

QString GetListViewCell(QTreeWidget *view, int row, int column)
{
    QTreeWidgetItem *item = itemAt(view, row);
    // Returns an empty string for a missing row or a negative column; the column is not checked
    // against the column count here.
    return item && column >= 0 ? item->text(column) : QString();
}

void SetListViewCell(QTreeWidget *view, int row, int column, const QString &text)
{
    // A column at or past the column count is ignored, so this never adds columns.
    if (QTreeWidgetItem *item = itemAt(view, row); item && column >= 0 && column < view->columnCount())
        item->setText(column, text);
}

void SetListViewCheckBoxes(QTreeWidget *view, bool on)
{
    if (!view)
        return;
    view->setProperty(kCheckBoxesProperty, on);
    for (int row = 0; row < view->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = view->topLevelItem(row);
        // Turning the flag on resets every existing item to unchecked, discarding earlier checks.
        // Turning it off removes the check-state data altogether, so the box disappears instead of
        // showing unchecked.
        if (on)
            item->setCheckState(0, Qt::Unchecked);
        else
            item->setData(0, Qt::CheckStateRole, QVariant());
    }
}

bool ListViewHasCheckBoxes(QTreeWidget *view)
{
    return view && view->property(kCheckBoxesProperty).toBool();
}

QString GetListViewSpec(QTreeWidget *view, bool withLayout, QChar separator)
{
    if (!view)
        return QString();
    QString spec;
    // With check boxes on, an extra leading entry "-" (plus ":3:0" when withLayout is true) is
    // written before the real columns.
    if (ListViewHasCheckBoxes(view)) {
        spec += QLatin1Char('-');
        if (withLayout)
            spec += QStringLiteral(":3:0");
        spec += separator;
    }
    QStringList entries;
    for (int column = 0; column < view->columnCount(); ++column) {
        QString entry = view->headerItem()->text(column).trimmed();
        // With layout, each entry becomes caption:width:alignment, where alignment is TColumnAlign
        // cast to int. For example, a column "Name" 120 pixels wide gives "Name:120:" followed by
        // the ordinal of its alignment.
        if (withLayout)
            entry += QStringLiteral(":%1:%2")
                         .arg(view->columnWidth(column))
                         .arg(static_cast<int>(alignOrdinal(view->headerItem()->textAlignment(column))));
        entries << entry;
    }
    return spec + entries.join(separator);
}

QString ListViewRowText(QTreeWidget *view, int row, QChar separator)
{
    QTreeWidgetItem *item = itemAt(view, row);
    if (!item)
        return QString();
    QString text;
    // Produces the check mark "X" or "-" and then every column value, each followed by the
    // separator, including the last. Column 0 is not trimmed; the others are. With ';' and a
    // checked item whose texts are "A" and " b ", the result is "X;A;b;".
    if (ListViewHasCheckBoxes(view))
        text += (item->checkState(0) == Qt::Checked ? QStringLiteral("X") : QStringLiteral("-")) + separator;
    text += item->text(0) + separator;
    for (int column = 1; column < view->columnCount(); ++column)
        text += item->text(column).trimmed() + separator;
    return text;
}

void ListViewCaptions(QTreeWidget *view, QStringList &list)
{
    // The list is cleared first, so a null view yields an empty list rather than leaving old
    // contents.
    list.clear();
    for (int row = 0; view && row < view->topLevelItemCount(); ++row)
        list << view->topLevelItem(row)->text(0);
}

bool SaveListView(QTreeWidget *view, const QString &fileName, QChar separator)
{
    if (!view)
        return false;
    // The first line is the spec without layout; each following line is one row text. The joined
    // text gets a trailing newline, and the result of WriteTextFileAtomic is returned as is.
    QStringList lines{GetListViewSpec(view, false, separator)};
    for (int row = 0; row < view->topLevelItemCount(); ++row)
        lines << ListViewRowText(view, row, separator);
    return WriteTextFileAtomic(fileName, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}
