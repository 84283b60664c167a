#pragma once

#include "core/Zeb_ColumnLayout.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>
#include <vector>

class QHeaderView;

// One column of a text-filled grid.
struct TGridColumn {
    QString name;    // internal name
    QString caption; // header caption
    QString footer;  // footer caption
    TGridColumnKind kind = TGridColumnKind::Text;
    QString format; // display mask of number columns
    TColumnAlign align = TColumnAlign::Left;
    int width = 64; // pixels, when not auto-sized
    bool autoSize = false;
    bool hidden = false;
    QColor headerColour; // invalid: the style's
};

using TGridRowCells = QList<QVariant>;

// The rows of a text-filled grid as typed cells (no widget per cell).
class TColumnGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TColumnGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override;

    const TGridColumn &Column(int column) const { return columns_.at(column); }
    void AppendColumn(const TGridColumn &column);
    void RemoveLastColumn();
    void SetColumn(int column, const TGridColumn &value);

    // The cells a row text gives in the current columns.
    TGridRowCells CellsOfRowText(const QString &text, QChar separator) const;
    // Appends rows at once; missing cells stay empty.
    void AppendRows(std::vector<TGridRowCells> &&rows);
    // Appends rows as texts at once. A row's text becomes its cells when one
    // of them is first needed (shown, searched, sorted), so that filling
    // costs the same whatever the number of rows.
    void AppendRowTexts(const QStringList &texts, QChar separator);
    void AppendEmptyRows(int count);
    void SetRowCells(int row, const TGridRowCells &cells);
    void RemoveRow(int row);
    void ClearRows();

    QVariant Cell(int row, int column) const;
    void SetCell(int row, int column, const QVariant &value);
    // The text a cell shows (check boxes "1"/"0"; the raw text of HTML cells).
    QString CellText(int row, int column) const;

private:
    struct Row {
        mutable TGridRowCells cells;
        mutable QString text; // not yet converted into cells while not empty
        QChar separator;
    };
    const TGridRowCells &cellsOf(int row) const;

    std::vector<TGridColumn> columns_;
    std::vector<Row> rows_;
};

// Paints the cells of one column kind: progress bars, HTML, colours, buttons,
// hyperlinks; the others as text.
class TGridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TGridCellDelegate(TGridColumnKind kind, QObject *parent);
    TGridColumnKind Kind() const { return kind_; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    TGridColumnKind kind_;
};

// A text-filled grid: a table view over a TColumnGridModel with a footer row.
// Auto-size columns fit the header and the rows on screen only, whatever the
// number of rows.
class TColumnGrid : public QTableView {
    Q_OBJECT
public:
    explicit TColumnGrid(QWidget *parent = nullptr);
    ~TColumnGrid() override;

    TColumnGridModel *GridModel() const { return model_; }
    QHeaderView *Footer() const { return footer_; }
    int RowCount() const { return model_->rowCount(); }
    int ColumnCount() const { return model_->columnCount(); }

    // Applies a column's width, visibility and delegate to the view.
    void ApplyColumn(int column);
    // Fits the auto-size columns to the header and the rows on screen.
    void AutoSizeColumns();
    // Shows the footer while a footer caption is set.
    void UpdateFooter();

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TGridCellDelegate *delegateFor(TGridColumnKind kind);
    void scheduleAutoSize();
    std::pair<int, int> rowsOnScreen() const;

    TColumnGridModel *model_ = nullptr;
    QHeaderView *footer_ = nullptr;
    std::array<TGridCellDelegate *, kGridColumnKindCount> delegates_{};
    bool autoSizePending_ = false;
};

// ---- The operations on text-filled grids -----------------------------------

// (Re)builds the columns from a column text.
void SetGridColumns(TColumnGrid *grid, const QString &spec, QChar separator);
// Clears both lookup caches; builds the columns when `rebuild` is set or the
// grid has none; with `rebuild` also clears the footer captions and the rows;
// then appends one row per text.
void FillGrid(TColumnGrid *grid, const QStringList &rows, QChar separator, bool rebuild, const QString &spec);
// Fills one existing row from a row text; an invalid row does nothing.
void SetGridRow(TColumnGrid *grid, int row, const QString &text, QChar separator = QLatin1Char(','));
QString GetGridColumnSpec(TColumnGrid *grid, bool withLayout, QChar separator, bool keepAutoSize, bool withType);
// The first row whose cell in `column` shows exactly `text`, or -1. A column
// outside the grid means column 0.
int FindGridRow(TColumnGrid *grid, const QString &text, int column);
// The column whose index is the first ","-word of `text`, or whose trimmed
// caption equals `text`; -1 when none.
int FindGridColumn(TColumnGrid *grid, const QString &text);
// Sets (or with `accumulate` adds to) a cell; the row, or -1 for an invalid
// row or column.
int AddToGridCell(TColumnGrid *grid, int row, int column, const QString &text, bool accumulate);

void SelectGridRow(TColumnGrid *grid, int row, bool scrollIntoView, bool focus);
void DeleteGridRow(TColumnGrid *grid, int row);
void ShowGridColumn(TColumnGrid *grid, int column, bool show);
void SortGrid(TColumnGrid *grid, int column, bool ascending, bool restoreOptions);
int FirstCheckBoxColumn(TColumnGrid *grid);
int CheckedGridRowCount(TColumnGrid *grid);
bool GetGridRowChecked(TColumnGrid *grid, int row);
void SetGridRowChecked(TColumnGrid *grid, int row, bool checked);
bool IsCheckBoxColumn(TColumnGrid *grid, int column);
// Row selection, no editing by typing, alternating row colours, no row header.
void SetGridStandardOptions(TColumnGrid *grid);

void SetGridFooterCaption(TColumnGrid *grid, int column, const QString &caption);
// The header colour; the footer takes the same.
void SetGridHeaderColour(TColumnGrid *grid, int column, const QColor &colour);

// Forgets the remembered answers of FindGridRow and FindGridColumn.
void ResetGridLookupCaches();

// Opens a hyperlink cell's text when it is an http, https or mailto address;
// false (and nothing opened) for anything else.
bool OpenGridLink(const QString &text);
