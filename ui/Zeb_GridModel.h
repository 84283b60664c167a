#pragma once

#include "data/engine/Zeb_DbDataSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <list>

// What the grid shows: the table itself, a SELECT * copy of it addressed by
// its key field, or any other statement (read-only).
enum class TGridMode { Table, Copy, Query };

// One column of the data grid: a field of the data set and how it shows.
struct TXDGridColumn {
    int field = -1;  // index in the data set's fields
    QString caption; // header caption, "\n" where it wraps
    QString title;   // group header above the caption (FIELDTITLES), may be empty
    int width = 64;
    bool readOnly = false;
    bool check = false; // boolean field shown as a check box
    bool memo = false;  // edited in the memo editor
    QString pictureMask;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStringList pickList; // INPUTDEFAULTS
};

// The rows of a data set for a view, without ever loading the whole table or
// result: the row count comes from one COUNT, rows are read in windows around
// what the view asks for and kept in a small cache. A row not yet read shows
// a placeholder and is read on the next turn of the event loop, so that one
// screen needs one read however far the view jumped. Every reset (sort,
// filter, refresh) starts a new generation; reads asked for by an older one
// are dropped.
class TXDGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kWindowRows = 128;
    static constexpr int kCachedWindows = 24;
    // Header data: the group title above a column's caption.
    static constexpr int TitleRole = Qt::UserRole + 1;

    explicit TXDGridModel(QObject *parent = nullptr);

    // Binds a data set (nullptr unbinds) and reads its row count.
    void SetDataSet(DbDataSet *dataSet, TGridMode mode);
    DbDataSet *DataSet() const { return dataSet_; }
    TGridMode Mode() const { return mode_; }
    void SetColumns(const QList<TXDGridColumn> &columns);
    const QList<TXDGridColumn> &Columns() const { return columns_; }
    DbFieldDef FieldDefOf(int column) const { return defs_.value(columns_.value(column).field); }

    // Starts a new generation: counts again and forgets every row read.
    void Reload();
    // Reads the row again (after it was posted).
    void RefreshRow(int row);
    // The values of a row, read now when not cached; empty on failure.
    QVariantList RowValues(int row);
    // Reads what was asked for now instead of on the next turn.
    void LoadPending();
    // Reads the windows of rows first to last that are not read yet, now (a
    // view about to paint them).
    void LoadRows(int first, int last);
    int Generation() const { return generation_; }
    // Rows read from the data set since binding (a measure for benchmarks).
    qint64 RowsRead() const { return rowsRead_; }

    // Colours: every second row `stripe` (invalid: none), the cells of the
    // sorted column `sortColumnColour`.
    void SetColours(const QColor &base, const QColor &stripe, const QColor &sortColumnColour, int sortColumn);

    // Writes a cell; the frame puts it into the table (locks, rights).
    std::function<bool(int row, int field, const QVariant &value)> CellWriter;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static QString PlaceholderText();

signals:
    // A read failed: the data set's error text.
    void ReadFailed(const QString &message);

private:
    const QVariantList *cachedRow(int row) const;
    void requestWindow(qint64 window) const;
    bool loadWindow(qint64 window, int generation);
    QString cellText(const QVariant &value, int field) const;

    QPointer<DbDataSet> dataSet_;
    TGridMode mode_ = TGridMode::Table;
    QList<DbFieldDef> defs_;
    QList<TXDGridColumn> columns_;
    qint64 rows_ = 0;
    int generation_ = 0;
    qint64 rowsRead_ = 0;
    QColor base_, stripe_, sortColour_;
    int sortColumn_ = -1;
    // Windows read, the most recently used first.
    mutable std::list<std::pair<qint64, QList<QVariantList>>> windows_;
    mutable QHash<qint64, std::list<std::pair<qint64, QList<QVariantList>>>::iterator> windowIndex_;
    mutable QList<QPair<qint64, int>> pending_; // window, generation that asked
    mutable bool loadQueued_ = false;
};
