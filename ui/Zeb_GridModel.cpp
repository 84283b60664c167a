/*
 * Presents a DbDataSet as a table by reading its rows lazily in windows of kWindowRows rows,
 * keeping at most kCachedWindows windows in a list ordered by last use and found through
 * windowIndex_. data() answers from the cache; on a miss it shows a placeholder and queues the
 * window, which LoadPending reads on the next event-loop turn before emitting dataChanged. The
 * generation_ counter, raised by every Reload, makes queued or in-progress reads from before the
 * reset drop their result. Edits go through the CellWriter callback, after which the row's window
 * is read again.
 */
#include "ui/Zeb_GridModel.h"

#include "data/engine/Zeb_DbValueCodec.h"

#include <QTimer>

#include <limits>
#include <utility>

TXDGridModel::TXDGridModel(QObject *parent) : QAbstractTableModel(parent)
{
}

QString TXDGridModel::PlaceholderText()
{
    // Shown in DisplayRole for rows whose window is not read yet.
    return QStringLiteral("…");
}

void TXDGridModel::SetDataSet(DbDataSet *dataSet, TGridMode mode)
{
    beginResetModel();
    dataSet_ = dataSet;
    mode_ = mode;
    defs_ = dataSet ? dataSet->fieldDefs() : QList<DbFieldDef>();
    rowsRead_ = 0;
    endResetModel();
    // Reload performs its own reset and fills the row count and cache state from the data set.
    Reload();
}

void TXDGridModel::SetColumns(const QList<TXDGridColumn> &columns)
{
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

void TXDGridModel::Reload()
{
    beginResetModel();
    // Raising the generation makes loadWindow ignore requests queued before this reset and reads
    // still running during it.
    ++generation_;
    windows_.clear();
    windowIndex_.clear();
    pending_.clear();
    rows_ = 0;
    if (dataSet_ && dataSet_->isOpen()) {
        defs_ = dataSet_->fieldDefs();
        // Only the count is taken here; the rows themselves are read window by window on demand.
        rows_ = dataSet_->recordCount();
        if (dataSet_->lastError().isError())
            emit ReadFailed(dataSet_->lastError().text());
    }
    endResetModel();
}

void TXDGridModel::RefreshRow(int row)
{
    // If kWindowRows were 100, row 250 would be in window 2 at offset 50.
    const qint64 window = row / kWindowRows;
    const auto found = windowIndex_.find(window);
    // A window not in the cache needs no refresh; data() will read it fresh when asked.
    if (found == windowIndex_.end())
        return;
    windows_.erase(found.value());
    windowIndex_.erase(found);
    // Read again at once with the current generation, then only this row is announced as changed.
    loadWindow(window, generation_);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QVariantList TXDGridModel::RowValues(int row)
{
    if (row < 0 || row >= rows_)
        return {};
    // Unlike data(), this reads synchronously so the caller gets the values now; an empty list
    // still comes back when the read fails or the window is shorter.
    if (!cachedRow(row))
        loadWindow(row / kWindowRows, generation_);
    const QVariantList *values = cachedRow(row);
    return values ? *values : QVariantList();
}

const QVariantList *TXDGridModel::cachedRow(int row) const
{
    const qint64 window = row / kWindowRows;
    const auto found = windowIndex_.constFind(window);
    if (found == windowIndex_.cend())
        return nullptr;
    // A hit moves its window to the front of the use order; splice moves the node itself, so the
    // iterators held in windowIndex_ stay valid.
    if (found.value() != windows_.begin())
        windows_.splice(windows_.begin(), windows_, found.value());
    const QList<QVariantList> &rows = windows_.front().second;
    const qsizetype at = row - window * kWindowRows;
    // The last window can hold fewer rows than kWindowRows, so the offset is checked against its
    // real size.
    return at < rows.size() ? &rows[at] : nullptr;
}

void TXDGridModel::requestWindow(qint64 window) const
{
    // data() asks once per cell, so a window already pending is not queued twice.
    for (const auto &request : std::as_const(pending_)) {
        if (request.first == window)
            return;
    }
    pending_.append({window, generation_});
    if (loadQueued_)
        return;
    loadQueued_ = true;
    // A zero-delay timer gathers all requests of one paint pass into a single LoadPending call;
    // the const_cast is needed because data() is const.
    QTimer::singleShot(0, const_cast<TXDGridModel *>(this), &TXDGridModel::LoadPending);
}

void TXDGridModel::LoadPending()
{
    loadQueued_ = false;
    // The flag is cleared and the list taken first, so requests made while reading (the event loop
    // may run) start a new batch.
    const QList<QPair<qint64, int>> requests = std::exchange(pending_, {});
    for (const auto &[window, generation] : requests) {
        // Each request carries the generation it was made in; stale or failed ones emit nothing.
        if (!loadWindow(window, generation))
            continue;
        const int first = int(window * kWindowRows);
        // The end is clipped to rows_: with 250 rows and 100-row windows, window 2 covers rows 200
        // to 249.
        const int last = int(std::min<qint64>(rows_, (window + 1) * kWindowRows)) - 1;
        if (last >= first)
            emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    }
}

void TXDGridModel::LoadRows(int first, int last)
{
    if (first < 0 || last < first)
        return;
    // Windows are derived from both ends; rows 95 to 205 in 100-row windows read windows 0, 1 and
    // 2 unless already cached.
    for (qint64 window = first / kWindowRows; window <= last / kWindowRows; ++window) {
        if (!windowIndex_.contains(window))
            loadWindow(window, generation_);
    }
}

bool TXDGridModel::loadWindow(qint64 window, int generation)
{
    if (!dataSet_ || generation != generation_)
        return false;
    const std::optional<QList<QVariantList>> rows = dataSet_->readRows(window * kWindowRows, kWindowRows);
    // A reset while reading (an error message runs the event loop) makes the
    // answer stale.
    if (generation != generation_)
        return false;
    // A failed read caches nothing, so the next data() call for those rows asks again.
    if (!rows) {
        emit ReadFailed(dataSet_->lastError().text());
        return false;
    }
    rowsRead_ += rows->size();
    // A window already cached is replaced so the list never holds two copies.
    if (windowIndex_.contains(window)) {
        windows_.erase(windowIndex_.value(window));
        windowIndex_.remove(window);
    }
    windows_.emplace_front(window, *rows);
    windowIndex_.insert(window, windows_.begin());
    // The least recently used windows fall off the back; their rows show the placeholder again
    // when next painted.
    while (windows_.size() > kCachedWindows) {
        windowIndex_.remove(windows_.back().first);
        windows_.pop_back();
    }
    return true;
}

void TXDGridModel::SetColours(const QColor &base, const QColor &stripe, const QColor &sortColumnColour, int sortColumn)
{
    base_ = base;
    stripe_ = stripe;
    sortColour_ = sortColumnColour;
    sortColumn_ = sortColumn;
    // Only BackgroundRole changes, so views repaint without rereading text.
    if (rows_ > 0 && !columns_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

int TXDGridModel::rowCount(const QModelIndex &parent) const
{
    // rows_ is 64-bit but Qt counts rows in int, so rows past INT_MAX are not shown.
    return parent.isValid() ? 0 : int(std::min<qint64>(rows_, std::numeric_limits<int>::max()));
}

int TXDGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

// `field` indexes the data set's fields, not the grid's columns; an unknown field gives empty
// text.
QString TXDGridModel::cellText(const QVariant &value, int field) const
{
    if (field < 0 || field >= defs_.size())
        return QString();
    return FieldValueText(defs_[field].type, value);
}

QVariant TXDGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_.size())
        return {};
    const TXDGridColumn &column = columns_[index.column()];
    switch (role) {
    case Qt::BackgroundRole:
        // The sort column colour wins over the stripe, which wins over the base; the stripe falls
        // on odd row indexes, the second, fourth and so on shown.
        if (index.column() == sortColumn_ && sortColour_.isValid())
            return sortColour_;
        if (stripe_.isValid() && index.row() % 2 == 1)
            return stripe_;
        return base_.isValid() ? QVariant(base_) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    case Qt::DisplayRole:
    case Qt::EditRole:
    // Only these roles need the row's values; the roles above are answered without reading any
    // rows.
    case Qt::CheckStateRole:
        break;
    default:
        return {};
    }
    const QVariantList *row = cachedRow(index.row());
    if (!row) {
        requestWindow(index.row() / kWindowRows);
        // Until the window arrives, Edit and CheckState give an invalid value and only DisplayRole
        // shows the placeholder.
        return role == Qt::DisplayRole ? QVariant(PlaceholderText()) : QVariant();
    }
    const QVariant value = row->value(column.field);
    if (column.check) {
        // Check columns give a check state and no display text, so only the box is drawn.
        if (role == Qt::CheckStateRole)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return role == Qt::EditRole ? value : QVariant();
    }
    if (role == Qt::CheckStateRole)
        return {};
    return role == Qt::EditRole ? value : QVariant(cellText(value, column.field));
}

bool TXDGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Without a CellWriter the model cannot store anything.
    if (!index.isValid() || index.column() >= columns_.size() || !CellWriter)
        return false;
    const TXDGridColumn &column = columns_[index.column()];
    QVariant written = value;
    if (role == Qt::CheckStateRole && column.check)
        written = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    if (!CellWriter(index.row(), column.field, written))
        return false;
    // Rereading the row shows what the writer actually stored, not what was typed.
    RefreshRow(index.row());
    return true;
}

QVariant TXDGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns_[section].caption;
    // TXDGridHeader reads this role to draw its group title band.
    if (role == TitleRole)
        return columns_[section].title;
    return {};
}

Qt::ItemFlags TXDGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TXDGridColumn &column = columns_[index.column()];
    // Query mode never allows edits; check columns become checkable instead of editable, in step
    // with the delegate giving them no editor.
    const bool writable = mode_ != TGridMode::Query && !column.readOnly && CellWriter;
    if (writable)
        flags |= column.check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}
