#pragma once

#include <QList>
#include <QString>

class DbDataSet;

// One visible column of a grid, as the list layout reads it.
struct TReportGridColumn {
    QString fieldName;
    QString caption;
    int width = 0;       // pixels
    double fontSize = 0; // points; 0 when unknown
    int alignment = 0;   // 0 left, 1 right, 2 centre
};

// What the report module asks of the grid it prints from. The grid frame of
// the widget layer implements it; tests give a plain one.
class IReportGrid {
public:
    virtual ~IReportGrid() = default;
    // The table or query the grid shows.
    virtual DbDataSet *GridDataSet() = 0;
    virtual bool GridIsQuery() const = 0;
    // Row numbers of the selected rows in the order they were selected.
    virtual QList<qint64> SelectedRows() = 0;
    // Makes the current row the only selected one.
    virtual void SelectCurrentRowOnly() = 0;
    // The visible columns from left to right.
    virtual QList<TReportGridColumn> VisibleColumns() = 0;
    // Printing begins: the grid stops repainting and following its data set;
    // printing ended: it repaints and follows again.
    virtual void BeginPrint() = 0;
    virtual void EndPrint() = 0;
};
