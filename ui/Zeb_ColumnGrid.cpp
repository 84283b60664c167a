/*
 * A table grid built on Qt's model/view classes. TColumnGridModel keeps one TGridColumn per column
 * and the rows, and a row appended as text stays unsplit until it is first read; it is then
 * converted by the kinds of the columns at that moment. TGridCellDelegate draws and measures cells
 * by kind, with one delegate per kind shared by all columns of that kind. TColumnGrid adds a
 * footer header under the viewport and sizes auto-sized columns by the rows on screen, deferring
 * that work to one queued call. The free functions take a grid pointer, check rows and columns,
 * and answer -1 or nothing for a null grid or a bad index. FindGridRow and FindGridColumn remember
 * their last answer in file-wide one-entry caches, which are cleared on every model change.
 */
#include "ui/Zeb_ColumnGrid.h"

#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "ui/Zeb_ColumnAlign.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// The section under which column captions are translated.
const QString kCaptionSection = QStringLiteral("DEFAULT");
// kCellPadding is added to measured text widths. kMinimumColumnWidth is the floor for auto-sized
// columns.
constexpr int kCellPadding = 8;
constexpr int kMinimumColumnWidth = 16;

// Colour cells hold the program's colour values (0x00BBGGRR).
QColor cellColour(const QVariant &value)
{
    // Values that are not numbers, or lie outside 0..0xFFFFFF, give an invalid colour, and no
    // swatch is drawn. For example, 0x0000FF gives QColor(255,0,0), red, because the low byte is
    // red.
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok || number < 0 || number > 0xFFFFFF)
        return QColor();
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

// HTML cells show their text only: images, style sheets and links to files or
// addresses are never loaded.
class TCellDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    // Every URL answers an empty value, so no image, style sheet or linked file is ever fetched.
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

void setupDocument(TCellDocument &document, const QStyleOptionViewItem &option, const QString &html)
{
    document.setDefaultFont(option.font);
    document.setDocumentMargin(2);
    document.setHtml(html);
}

// The one-entry caches of FindGridRow and FindGridColumn.
struct RowCache {
    // The grid pointer is compared by identity. A result of -1 is cached too, so a text that was
    // not found answers -1 from the cache.
    const TColumnGrid *grid = nullptr;
    QString text;
    int column = -1;
    int result = -1;
};
struct ColumnCache {
    const TColumnGrid *grid = nullptr;
    QString text;
    int result = -1;
};
RowCache g_rowCache;
ColumnCache g_columnCache;

bool validRow(TColumnGrid *grid, int row)
{
    // A null grid makes every row invalid.
    return grid && row >= 0 && row < grid->RowCount();
}

bool validColumn(TColumnGrid *grid, int column)
{
    return grid && column >= 0 && column < grid->ColumnCount();
}

// If either side is a string, both are compared as text without case; "abc" equals "ABC". Other
// pairs use QVariant::compare, and an unordered pair (such as an invalid cell against a number)
// counts as equal, so stable_sort keeps their order.
int compareCells(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    return 0;
}

} // namespace

// ---- Model ------------------------------------------------------------------

TColumnGridModel::TColumnGridModel(QObject *parent) : QAbstractTableModel(parent)
{
}

int TColumnGridModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TColumnGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// A non-null text marks a row not yet converted. It is converted once, the text is nulled, and
// later reads return the stored cells directly.
const TGridRowCells &TColumnGridModel::cellsOf(int row) const
{
    const Row &entry = rows_[row];
    if (!entry.text.isNull()) {
        entry.cells = CellsOfRowText(entry.text, entry.separator);
        entry.text = QString();
    }
    return entry.cells;
}

QVariant TColumnGridModel::Cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return QVariant();
    const TGridRowCells &cells = cellsOf(row);
    // A row shorter than the columns answers an invalid value for the missing cells.
    return column < cells.size() ? cells.at(column) : QVariant();
}

void TColumnGridModel::SetCell(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    // A row still held as text is converted before the edit. Otherwise a later read would convert
    // the text and overwrite the edited cell.
    cellsOf(row);
    TGridRowCells &cells = rows_[row].cells;
    // A short row is grown to the full column count so `column` can be written.
    if (cells.size() <= column)
        cells.resize(columnCount());
    cells[column] = value;
    emit dataChanged(index(row, column), index(row, column));
}

// This is the text shown and searched for a cell, by the column's kind. Dates give "dd.MM.yyyy",
// or nothing when invalid. A check box gives "1" or "0", and a colour cell gives no text.
QString TColumnGridModel::CellText(int row, int column) const
{
    if (column < 0 || column >= columnCount())
        return QString();
    const QVariant value = Cell(row, column);
    const TGridColumn &col = columns_.at(column);
    switch (col.kind) {
    case TGridColumnKind::Date: {
        const QDateTime when = value.toDateTime();
        return when.isValid() ? when.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    case TGridColumnKind::CheckBox:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case TGridColumnKind::Number:
        if (!value.isValid())
            return QString();
        // A format gives decimals through FormatGridNumber; without one, the value is shown as a
        // whole number.
        if (!col.format.isEmpty())
            return FormatGridNumber(value.toDouble(), col.format);
        return QString::number(value.toLongLong());
    case TGridColumnKind::Inc:
        // Inc columns ignore the cell and number the rows from 1.
        return QString::number(row + 1);
    case TGridColumnKind::Progress:
        // 42 gives "42 %". A negative or missing value gives no text.
        return value.isValid() && value.toInt() >= 0 ? QString::number(value.toInt()) + QStringLiteral(" %")
                                                     : QString();
    case TGridColumnKind::Color:
        return QString();
    default:
        if (IsTextLikeColumn(col.kind))
            return value.toString();
        // The integer kinds leave a cell without value (-1) empty.
        return !value.isValid() || value.toLongLong() == -1 ? QString() : value.toString();
    }
}

QVariant TColumnGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const TGridColumn &column = columns_.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A check box has no display text; the box itself comes from CheckStateRole.
        if (column.kind == TGridColumnKind::CheckBox)
            return QVariant();
        return CellText(index.row(), index.column());
    case Qt::EditRole:
        return Cell(index.row(), index.column());
    case Qt::CheckStateRole:
        if (column.kind == TGridColumnKind::CheckBox)
            return Cell(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        return static_cast<int>(ToQtAlignment(column.align));
    case Qt::ToolTipRole:
        // Memo and hyperlink cells show their full text as a tool tip, since it may not fit the
        // column.
        if (column.kind == TGridColumnKind::Memo || column.kind == TGridColumnKind::Hyperlink)
            return Cell(index.row(), index.column()).toString();
        return QVariant();
    default:
        return QVariant();
    }
}

bool TColumnGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    // A check box stores a bool, and EditRole stores the value unchanged. Every other role is
    // refused with false.
    if (role == Qt::CheckStateRole && columns_.at(index.column()).kind == TGridColumnKind::CheckBox) {
        SetCell(index.row(), index.column(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole) {
        SetCell(index.row(), index.column(), value);
        return true;
    }
    return false;
}

QVariant TColumnGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const TGridColumn &column = columns_.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.caption;
    case Qt::TextAlignmentRole:
        return static_cast<int>(ToQtAlignment(column.align));
    case Qt::BackgroundRole:
        // An invalid header colour leaves the header's own background.
        return column.headerColour.isValid() ? QVariant(column.headerColour) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags TColumnGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && columns_.at(index.column()).kind == TGridColumnKind::CheckBox)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

// Every row is converted first because the comparator reads cells, not texts. Resetting the model
// makes views drop their indexes. Descending uses result > 0 rather than reversing, so equal rows
// keep their order in both directions.
void TColumnGridModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    beginResetModel();
    for (int row = 0; row < rowCount(); ++row)
        cellsOf(row);
    std::stable_sort(rows_.begin(), rows_.end(), [column, order](const Row &rowA, const Row &rowB) {
        const TGridRowCells &a = rowA.cells;
        const TGridRowCells &b = rowB.cells;
        const QVariant left = column < a.size() ? a.at(column) : QVariant();
        const QVariant right = column < b.size() ? b.at(column) : QVariant();
        const int result = compareCells(left, right);
        return order == Qt::AscendingOrder ? result < 0 : result > 0;
    });
    endResetModel();
}

void TColumnGridModel::AppendColumn(const TGridColumn &column)
{
    const int at = columnCount();
    beginInsertColumns(QModelIndex(), at, at);
    columns_.push_back(column);
    endInsertColumns();
}

// Converted rows are cut to the new count. Rows still held as text are left alone and convert
// later with the columns of that time.
void TColumnGridModel::RemoveLastColumn()
{
    const int at = columnCount() - 1;
    if (at < 0)
        return;
    beginRemoveColumns(QModelIndex(), at, at);
    columns_.pop_back();
    for (Row &row : rows_) {
        if (row.cells.size() > at)
            row.cells.resize(at);
    }
    endRemoveColumns();
}

void TColumnGridModel::SetColumn(int column, const TGridColumn &value)
{
    if (column < 0 || column >= columnCount())
        return;
    columns_[column] = value;
    // Views repaint the header and every cell of the column, since the kind or format may change
    // the text.
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

TGridRowCells TColumnGridModel::CellsOfRowText(const QString &text, QChar separator) const
{
    // One cell is made per column. Missing values are converted from an empty string, and values
    // beyond the last column are dropped.
    const QStringList values = RowTextValues(text, separator);
    TGridRowCells cells;
    cells.reserve(columnCount());
    for (int column = 0; column < columnCount(); ++column) {
        const TGridColumn &col = columns_.at(column);
        cells << GridCellFromText(col.kind, !col.format.isEmpty(),
                                  column < values.size() ? values.at(column) : QString());
    }
    return cells;
}

void TColumnGridModel::AppendRows(std::vector<TGridRowCells> &&rows)
{
    if (rows.empty())
        return;
    const int first = rowCount();
    // With no rows the function returned early, because beginInsertRows needs first <= last.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    rows_.reserve(rows_.size() + rows.size());
    for (TGridRowCells &cells : rows)
        rows_.push_back(Row{std::move(cells), QString(), QChar()});
    // The cells have been moved out, so the caller's vector is left empty.
    rows.clear();
    endInsertRows();
}

void TColumnGridModel::AppendRowTexts(const QStringList &texts, QChar separator)
{
    if (texts.isEmpty())
        return;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(texts.size()) - 1);
    rows_.reserve(rows_.size() + texts.size());
    for (const QString &text : texts) {
        // A null text marks converted cells: an empty row text stays "".
        rows_.push_back(Row{TGridRowCells(), text.isNull() ? QStringLiteral("") : text, separator});
    }
    endInsertRows();
}

void TColumnGridModel::AppendEmptyRows(int count)
{
    if (count <= 0)
        return;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + count - 1);
    // Default rows hold a null text and no cells, so every read gives an invalid value.
    rows_.resize(rows_.size() + count);
    endInsertRows();
}

void TColumnGridModel::SetRowCells(int row, const TGridRowCells &cells)
{
    if (row < 0 || row >= rowCount())
        return;
    // Replacing the whole Row also discards any text still waiting for conversion.
    rows_[row] = Row{cells, QString(), QChar()};
    if (columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TColumnGridModel::RemoveRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void TColumnGridModel::ClearRows()
{
    beginResetModel();
    rows_.clear();
    // shrink_to_fit also gives back the memory of a large fill.
    rows_.shrink_to_fit();
    endResetModel();
}

// ---- Delegate -----------------------------------------------------------------

TGridCellDelegate::TGridCellDelegate(TGridColumnKind kind, QObject *parent) : QStyledItemDelegate(parent), kind_(kind)
{
}

void TGridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    // EditRole gives the raw cell, unlike DisplayRole, which gives the formatted text.
    const QVariant value = index.data(Qt::EditRole);
    switch (kind_) {
    case TGridColumnKind::Progress: {
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
        QStyleOptionProgressBar bar;
        bar.rect = opt.rect.adjusted(2, 2, -2, -2);
        bar.minimum = 0;
        bar.maximum = 100;
        // An invalid value draws an empty bar, and values outside 0..100 are clamped. The bar's
        // text is the display text, such as "42 %".
        bar.progress = std::clamp(value.isValid() ? value.toInt() : 0, 0, 100);
        bar.text = index.data(Qt::DisplayRole).toString();
        bar.textVisible = true;
        bar.textAlignment = Qt::AlignCenter;
        bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
        bar.palette = opt.palette;
        bar.fontMetrics = opt.fontMetrics;
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, opt.widget);
        return;
    }
    case TGridColumnKind::HTML: {
        // The item is painted without text so only its background and selection show. The document
        // is then drawn inside the cell in its place.
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        TCellDocument document;
        setupDocument(document, opt, value.toString());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = opt.palette;
        // In a selected cell the HTML text takes the highlighted text colour, so it stays
        // readable.
        if (opt.state & QStyle::State_Selected)
            context.palette.setColor(QPalette::Text, opt.palette.color(QPalette::HighlightedText));
        painter->save();
        painter->translate(opt.rect.topLeft());
        const QRect clip(0, 0, opt.rect.width(), opt.rect.height());
        // The painter is translated to the cell, so the clip and the layout use cell coordinates,
        // and text longer than the cell is cut off.
        painter->setClipRect(clip);
        context.clip = clip;
        document.documentLayout()->draw(painter, context);
        painter->restore();
        return;
    }
    case TGridColumnKind::Color: {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QColor colour = cellColour(value);
        if (colour.isValid()) {
            // The swatch sits 3 pixels inside the cell and is outlined in the Mid colour.
            const QRect swatch = opt.rect.adjusted(3, 3, -3, -3);
            painter->fillRect(swatch, colour);
            painter->setPen(opt.palette.color(QPalette::Mid));
            painter->drawRect(swatch.adjusted(0, 0, -1, -1));
        }
        return;
    }
    case TGridColumnKind::Button: {
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
        QStyleOptionButton button;
        button.rect = opt.rect.adjusted(1, 1, -1, -1);
        // The button caption is the display text of the cell.
        button.text = opt.text;
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = opt.palette;
        button.fontMetrics = opt.fontMetrics;
        style->drawControl(QStyle::CE_PushButton, &button, painter, opt.widget);
        return;
    }
    case TGridColumnKind::Hyperlink:
        opt.font.setUnderline(true);
        // A selected link keeps the highlighted text colour, so only the underline marks it.
        if (!(opt.state & QStyle::State_Selected))
            opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Link));
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        return;
    default:
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }
}

QSize TGridCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    switch (kind_) {
    case TGridColumnKind::HTML: {
        TCellDocument document;
        setupDocument(document, option, index.data(Qt::EditRole).toString());
        // The width is the document's ideal width plus padding, and the height is always one text
        // line.
        return QSize(int(document.idealWidth()) + kCellPadding, option.fontMetrics.height());
    }
    case TGridColumnKind::Progress:
        // The width is enough for "100 %" plus three paddings, whatever the value.
        return QSize(option.fontMetrics.horizontalAdvance(QStringLiteral("100 %")) + 3 * kCellPadding,
                     option.fontMetrics.height());
    case TGridColumnKind::Color:
        return QSize(3 * kCellPadding, option.fontMetrics.height());
    default: {
        // Only the text decides the width: the style's full size hint lays
        // out icons and decorations that these cells do not have.
        const QString text = index.data(Qt::DisplayRole).toString();
        int width = option.fontMetrics.horizontalAdvance(text) + kCellPadding;
        if (kind_ == TGridColumnKind::CheckBox)
            width += QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth) + kCellPadding;
        return QSize(width, option.fontMetrics.height());
    }
    }
}

bool TGridCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // A left release on a hyperlink opens it and is consumed, so the base delegate does not handle
    // it.
    if (kind_ == TGridColumnKind::Hyperlink && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        OpenGridLink(index.data(Qt::EditRole).toString());
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---- Grid ---------------------------------------------------------------------

namespace {

// The footer row: a header view whose captions are the columns' footers.
class TGridFooterModel : public QAbstractTableModel {
public:
    // The footer model has no rows and the same columns as the grid. Resetting it on column
    // changes makes the footer header recount its sections. Header changes are passed on so footer
    // captions repaint.
    TGridFooterModel(TColumnGridModel *grid, QObject *parent) : QAbstractTableModel(parent), grid_(grid)
    {
        for (auto signal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
            connect(grid, signal, this, [this] {
                beginResetModel();
                endResetModel();
            });
        connect(grid, &QAbstractItemModel::headerDataChanged, this,
                [this](Qt::Orientation orientation, int first, int last) {
                    emit headerDataChanged(orientation, first, last);
                });
    }
    int rowCount(const QModelIndex & = QModelIndex()) const override { return 0; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return grid_->columnCount(parent); }
    QVariant data(const QModelIndex &, int) const override { return QVariant(); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Footer captions replace the display text. Other roles, such as alignment and background,
        // come from the grid's header.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
            return grid_->Column(section).footer;
        return grid_->headerData(section, orientation, role);
    }

private:
    TColumnGridModel *grid_;
};

} // namespace

TColumnGrid::TColumnGrid(QWidget *parent) : QTableView(parent)
{
    model_ = new TColumnGridModel(this);
    setModel(model_);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has a fixed height of the font height plus 4. rowsOnScreen relies on this when
    // rowAt finds no row.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(1); // a width of 1 pixel is a width
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);

    footer_ = new QHeaderView(Qt::Horizontal, this);
    footer_->setModel(new TGridFooterModel(model_, footer_));
    footer_->setSectionResizeMode(QHeaderView::Fixed);
    footer_->setMinimumSectionSize(1);
    footer_->setHighlightSections(false);
    footer_->hide();
    // Footer sections follow the widths of the header sections.
    connect(horizontalHeader(), &QHeaderView::sectionResized, footer_,
            [this](int section, int, int size) { footer_->resizeSection(section, size); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, [this](int value) {
        // The offset is taken from the header rather than the scroll value, so footer and header
        // line up in the same way.
        footer_->setOffset(horizontalHeader()->offset());
        Q_UNUSED(value);
    });

    // A remembered lookup answer is only good for the rows it was found in.
    const auto reset = [] { ResetGridLookupCaches(); };
    connect(model_, &QAbstractItemModel::dataChanged, this, reset);
    connect(model_, &QAbstractItemModel::rowsInserted, this, reset);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, reset);
    connect(model_, &QAbstractItemModel::columnsInserted, this, reset);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, reset);
    connect(model_, &QAbstractItemModel::modelReset, this, reset);
    connect(model_, &QAbstractItemModel::layoutChanged, this, reset);
    connect(model_, &QAbstractItemModel::headerDataChanged, this, reset);
    // Reset and inserted rows change what is on screen, so the columns are sized again on the next
    // pass of the event loop.
    connect(model_, &QAbstractItemModel::modelReset, this, &TColumnGrid::scheduleAutoSize);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TColumnGrid::scheduleAutoSize);
}

TColumnGrid::~TColumnGrid()
{
    // The caches hold this grid's pointer. A grid created later at the same address would
    // otherwise match them.
    ResetGridLookupCaches();
}

TGridCellDelegate *TColumnGrid::delegateFor(TGridColumnKind kind)
{
    // There is one delegate per kind, created on first use. It is parented to the grid and shared
    // by every column of that kind.
    TGridCellDelegate *&delegate = delegates_[static_cast<int>(kind)];
    if (!delegate)
        delegate = new TGridCellDelegate(kind, this);
    return delegate;
}

void TColumnGrid::ApplyColumn(int column)
{
    if (column < 0 || column >= ColumnCount())
        return;
    const TGridColumn &col = model_->Column(column);
    setItemDelegateForColumn(column, delegateFor(col.kind));
    setColumnHidden(column, col.hidden);
    footer_->setSectionHidden(column, col.hidden);
    // A fixed width is at least 1 pixel. Auto-sized columns keep their width until
    // AutoSizeColumns. The footer section copies the width either way.
    if (!col.autoSize)
        setColumnWidth(column, std::max(1, col.width));
    footer_->resizeSection(column, columnWidth(column));
}

std::pair<int, int> TColumnGrid::rowsOnScreen() const
{
    const int rows = RowCount();
    // {0,-1} makes loops over the visible rows run zero times.
    if (rows == 0)
        return {0, -1};
    int first = rowAt(0);
    if (first < 0)
        first = 0;
    int last = rowAt(viewport()->height() - 1);
    // When the bottom of the viewport lies below the last row, the last row is estimated from the
    // row height and capped at the last row. For example, 10 rows, a 200-pixel viewport and
    // 20-pixel rows from row 0 give min(9, 10) = 9.
    if (last < 0) {
        const int height = std::max(1, verticalHeader()->defaultSectionSize());
        last = std::min(rows - 1, first + std::max(1, viewport()->height() / height));
    }
    return {first, last};
}

void TColumnGrid::AutoSizeColumns()
{
    // Clearing the flag makes a queued call from scheduleAutoSize skip its work after this direct
    // run.
    autoSizePending_ = false;
    const auto [first, last] = rowsOnScreen();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int column = 0; column < ColumnCount(); ++column) {
        const TGridColumn &col = model_->Column(column);
        if (!col.autoSize || col.hidden)
            continue;
        // The floor is the caption width plus both header margins and padding. Only the rows on
        // screen are measured, so scrolling may size the columns differently; the result is never
        // below 16.
        int width = horizontalHeader()->fontMetrics().horizontalAdvance(col.caption) +
                    2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + kCellPadding;
        QAbstractItemDelegate *delegate = itemDelegateForColumn(column);
        if (!delegate)
            delegate = itemDelegate();
        for (int row = first; row <= last; ++row)
            width = std::max(width, delegate->sizeHint(option, model_->index(row, column)).width());
        setColumnWidth(column, std::max(kMinimumColumnWidth, width));
    }
}

void TColumnGrid::scheduleAutoSize()
{
    // Any number of triggers before the event loop runs lead to one AutoSizeColumns call.
    if (autoSizePending_)
        return;
    autoSizePending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (autoSizePending_)
            AutoSizeColumns();
    });
}

void TColumnGrid::UpdateFooter()
{
    bool any = false;
    // The footer shows only while at least one column has footer text.
    for (int column = 0; column < ColumnCount() && !any; ++column)
        any = !model_->Column(column).footer.isEmpty();
    footer_->setVisible(any);
    updateGeometries();
}

void TColumnGrid::updateGeometries()
{
    QTableView::updateGeometries();
    const int footerHeight = footer_ && footer_->isVisible() ? footer_->sizeHint().height() : 0;
    const QMargins margins = viewportMargins();
    // The bottom margin is set only when it differs, because setViewportMargins lays the view out
    // again.
    if (margins.bottom() != footerHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight);
    if (footerHeight > 0) {
        const QRect area = viewport()->geometry();
        // The footer is placed just under the viewport, in the margin kept free for it.
        footer_->setGeometry(area.left(), area.bottom() + 1, area.width(), footerHeight);
        footer_->setOffset(horizontalHeader()->offset());
    }
}

void TColumnGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // A vertical scroll changes the rows on screen and thus the widths.
    if (dy != 0)
        scheduleAutoSize();
}

void TColumnGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    scheduleAutoSize();
}

// ---- Operations -----------------------------------------------------------------

void ResetGridLookupCaches()
{
    g_rowCache = RowCache();
    g_columnCache = ColumnCache();
}

void SetGridColumns(TColumnGrid *grid, const QString &spec, QChar separator)
{
    // A null grid only clears the caches.
    if (!grid) {
        ResetGridLookupCaches();
        return;
    }
    const QList<TGridColumnEntry> entries = ParseGridColumnSpec(spec, separator);
    const bool updates = grid->updatesEnabled();
    grid->setUpdatesEnabled(false);
    TColumnGridModel *model = grid->GridModel();
    // Columns are added or removed only at the end, so the existing columns keep their places.
    while (model->columnCount() > entries.size())
        model->RemoveLastColumn();
    while (model->columnCount() < entries.size()) {
        const TGridColumnEntry &entry = entries.at(model->columnCount());
        TGridColumn column;
        column.caption = entry.caption.trimmed();
        // The caption set here is replaced in the loop below. The name is fixed at creation from
        // the caption and position and is never changed afterwards.
        column.name = GridColumnInternalName(entry.caption, model->columnCount());
        column.kind = entry.kind;
        model->AppendColumn(column);
    }
    for (int i = 0; i < entries.size(); ++i) {
        const TGridColumnEntry &entry = entries.at(i);
        TGridColumn column = model->Column(i);
        // A column keeps its place but takes the kind the text gives it now.
        column.kind = entry.kind;
        column.format = entry.format;
        if (entry.align != TColumnAlign::Unchanged)
            column.align = entry.align;
        column.caption = TranslateCaption(kCaptionSection, entry.caption, entry.caption);
        // Width 0 means auto-sized, -1 means auto-sized and hidden, and 80 means a fixed 80
        // pixels. A non-positive width keeps the previous fixed width for later.
        column.autoSize = entry.width <= 0;
        column.hidden = entry.width < 0;
        if (entry.width >= 1)
            column.width = entry.width;
        model->SetColumn(i, column);
        grid->ApplyColumn(i);
    }
    grid->setUpdatesEnabled(updates);
    grid->UpdateFooter();
    // Columns are sized at once, not queued, so widths are right when this returns.
    grid->AutoSizeColumns();
}

void FillGrid(TColumnGrid *grid, const QStringList &rows, QChar separator, bool rebuild, const QString &spec)
{
    // The caches are cleared before the null check, so they are reset even for a null grid.
    ResetGridLookupCaches();
    if (!grid)
        return;
    if (rebuild || grid->ColumnCount() == 0)
        SetGridColumns(grid, spec, separator);
    TColumnGridModel *model = grid->GridModel();
    // A rebuild also clears every footer and every row before the new rows are appended.
    if (rebuild) {
        for (int column = 0; column < model->columnCount(); ++column) {
            TGridColumn col = model->Column(column);
            col.footer.clear();
            model->SetColumn(column, col);
        }
        grid->UpdateFooter();
        model->ClearRows();
    }
    if (rows.isEmpty())
        return;
    const bool updates = grid->updatesEnabled();
    grid->setUpdatesEnabled(false);
    // The rows are stored as raw text and converted only when first read.
    model->AppendRowTexts(rows, separator);
    grid->setUpdatesEnabled(updates);
    grid->AutoSizeColumns();
}

void SetGridRow(TColumnGrid *grid, int row, const QString &text, QChar separator)
{
    if (!validRow(grid, row))
        return;
    TColumnGridModel *model = grid->GridModel();
    // The text is converted at once, with the current columns.
    model->SetRowCells(row, model->CellsOfRowText(text, separator));
}

QString GetGridColumnSpec(TColumnGrid *grid, bool withLayout, QChar separator, bool keepAutoSize, bool withType)
{
    if (!grid)
        return QString();
    QList<TGridColumnLayout> layouts;
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        const TGridColumn &col = grid->GridModel()->Column(column);
        // An auto-sized column reports its width on screen, and a fixed one reports its stored
        // width.
        layouts << TGridColumnLayout{col.caption, col.autoSize ? grid->columnWidth(column) : col.width,
                                     col.hidden,  col.autoSize,
                                     col.align,   col.kind,
                                     col.format};
    }
    return GridColumnSpecText(layouts, withLayout, separator, keepAutoSize, withType);
}

int FindGridRow(TColumnGrid *grid, const QString &text, int column)
{
    if (!grid) {
        ResetGridLookupCaches();
        return -1;
    }
    // A bad column searches column 0.
    if (!validColumn(grid, column))
        column = 0;
    // A cache hit needs the same grid, column and text. A cached -1 also passes the RowCount test.
    if (g_rowCache.grid == grid && g_rowCache.column == column && g_rowCache.text == text &&
        g_rowCache.result < grid->RowCount())
        return g_rowCache.result;
    int found = -1;
    const TColumnGridModel *model = grid->GridModel();
    for (int row = 0; row < model->rowCount() && found < 0; ++row) {
        // Matching uses the display text, exactly and with case, and the first match wins.
        if (model->CellText(row, column) == text)
            found = row;
    }
    g_rowCache = RowCache{grid, text, column, found};
    return found;
}

int FindGridColumn(TColumnGrid *grid, const QString &text)
{
    if (!grid) {
        ResetGridLookupCaches();
        return -1;
    }
    if (g_columnCache.grid == grid && g_columnCache.text == text && g_columnCache.result < grid->ColumnCount())
        return g_columnCache.result;
    int found = -1;
    bool isNumber = false;
    // A number in the first comma word selects that column by index, and an index out of range
    // gives -1. For example, "2,x" gives 2 in a grid of at least 3 columns. Otherwise the
    // untrimmed text is compared exactly with each trimmed caption.
    const int number = ExtractWord(1, text, QStringLiteral(",")).trimmed().toInt(&isNumber);
    if (isNumber) {
        found = validColumn(grid, number) ? number : -1;
    } else {
        for (int column = 0; column < grid->ColumnCount() && found < 0; ++column) {
            if (grid->GridModel()->Column(column).caption.trimmed() == text)
                found = column;
        }
    }
    g_columnCache = ColumnCache{grid, text, found};
    return found;
}

int AddToGridCell(TColumnGrid *grid, int row, int column, const QString &text, bool accumulate)
{
    if (!validRow(grid, row) || !validColumn(grid, column))
        return -1;
    TColumnGridModel *model = grid->GridModel();
    const TGridColumn &col = model->Column(column);
    const QVariant current = model->Cell(row, column);
    // Number columns add to the cell, or replace it when accumulate is false. A missing value
    // counts as 0.
    if (col.kind == TGridColumnKind::Number) {
        // A formatted number column holds decimals: "12,50" adds 12.5, not 0.
        if (!col.format.isEmpty()) {
            const double base = accumulate && current.isValid() ? current.toDouble() : 0;
            model->SetCell(row, column, base + CellTextDecimal(text));
        } else {
            const qint64 base = accumulate && current.isValid() ? current.toLongLong() : 0;
            model->SetCell(row, column, base + CellTextInteger(text));
        }
        return row;
    }
    if (!accumulate) {
        model->SetCell(row, column, GridCellFromText(col.kind, false, text));
        return row;
    }
    const QString currentText = model->CellText(row, column);
    // A cell showing a single space is left unchanged.
    if (currentText == QLatin1String(" "))
        return row;
    // Other kinds add the whole-number values of both texts and store the sum through the column's
    // kind.
    const QString sum = QString::number(CellTextInteger(currentText) + CellTextInteger(text));
    model->SetCell(row, column, GridCellFromText(col.kind, false, sum));
    return row;
}

void SelectGridRow(TColumnGrid *grid, int row, bool scrollIntoView, bool focus)
{
    if (!validRow(grid, row))
        return;
    grid->selectRow(row);
    if (scrollIntoView)
        grid->scrollTo(grid->GridModel()->index(row, 0));
    if (focus)
        grid->setFocus();
}

void DeleteGridRow(TColumnGrid *grid, int row)
{
    // The caches are cleared even when the row is not valid.
    ResetGridLookupCaches();
    if (validRow(grid, row))
        grid->GridModel()->RemoveRow(row);
}

void ShowGridColumn(TColumnGrid *grid, int column, bool show)
{
    if (!validColumn(grid, column))
        return;
    TGridColumn col = grid->GridModel()->Column(column);
    col.hidden = !show;
    grid->GridModel()->SetColumn(column, col);
    grid->ApplyColumn(column);
    // A shown auto-sized column had no width while hidden, so the columns are sized again.
    if (show && col.autoSize)
        grid->AutoSizeColumns();
}

void SortGrid(TColumnGrid *grid, int column, bool ascending, bool restoreOptions)
{
    if (!validColumn(grid, column))
        return;
    const bool wasSortable = grid->isSortingEnabled();
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    // The header shows the indicator while the model sorts the rows itself.
    grid->horizontalHeader()->setSortIndicatorShown(true);
    grid->horizontalHeader()->setSortIndicator(column, order);
    grid->GridModel()->sort(column, order);
    if (restoreOptions) {
        grid->horizontalHeader()->setSortIndicatorShown(wasSortable);
    } else if (!wasSortable) {
        // Sorting by the header from now on; the rows are sorted already.
        QSignalBlocker block(grid->horizontalHeader());
        grid->setSortingEnabled(true);
    }
}

int FirstCheckBoxColumn(TColumnGrid *grid)
{
    // Every check box function uses only the first check box column, and -1 means there is none.
    for (int column = 0; grid && column < grid->ColumnCount(); ++column) {
        if (IsCheckBoxColumn(grid, column))
            return column;
    }
    return -1;
}

bool IsCheckBoxColumn(TColumnGrid *grid, int column)
{
    return validColumn(grid, column) && grid->GridModel()->Column(column).kind == TGridColumnKind::CheckBox;
}

int CheckedGridRowCount(TColumnGrid *grid)
{
    const int column = FirstCheckBoxColumn(grid);
    if (column < 0)
        return 0;
    int count = 0;
    for (int row = 0; row < grid->RowCount(); ++row)
        count += grid->GridModel()->Cell(row, column).toBool() ? 1 : 0;
    return count;
}

bool GetGridRowChecked(TColumnGrid *grid, int row)
{
    const int column = FirstCheckBoxColumn(grid);
    // With no check box column, or a bad row, the answer is false.
    return column >= 0 && validRow(grid, row) && grid->GridModel()->Cell(row, column).toBool();
}

void SetGridRowChecked(TColumnGrid *grid, int row, bool checked)
{
    const int column = FirstCheckBoxColumn(grid);
    if (column >= 0 && validRow(grid, row))
        grid->GridModel()->SetCell(row, column, checked);
}

void SetGridStandardOptions(TColumnGrid *grid)
{
    if (!grid)
        return;
    // Whole rows are selected, several at a time, cells are never edited, and the row numbers are
    // hidden.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->hide();
    grid->setShowGrid(true);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void SetGridFooterCaption(TColumnGrid *grid, int column, const QString &caption)
{
    if (!validColumn(grid, column))
        return;
    TGridColumn col = grid->GridModel()->Column(column);
    col.footer = caption;
    grid->GridModel()->SetColumn(column, col);
    // Setting the text may show or hide the footer.
    grid->UpdateFooter();
}

void SetGridHeaderColour(TColumnGrid *grid, int column, const QColor &colour)
{
    if (!validColumn(grid, column))
        return;
    TGridColumn col = grid->GridModel()->Column(column);
    col.headerColour = colour;
    grid->GridModel()->SetColumn(column, col);
}

bool OpenGridLink(const QString &text)
{
    // Only text accepted by IsOpenableGridLink is opened. Anything else is traced as a warning and
    // answers false.
    if (!IsOpenableGridLink(text)) {
        Trace(QStringLiteral("Link not opened: ") + text, QStringLiteral("TColumnGrid"), TRACE_WARNING);
        return false;
    }
    // The trimmed text is parsed in strict mode, and the answer is whether the desktop opened it.
    return QDesktopServices::openUrl(QUrl(text.trimmed(), QUrl::StrictMode));
}
