#pragma once

#include "reports/Zeb_ReportGrid.h"

#include <QList>
#include <QString>

class DbDataSet;
class Report;

// Display formats of list cells ([FASTREPORT] fkNumber, fkDate, fkBoolean,
// fkFrequency).
struct TGridListFormats {
    QString number;                                  // empty: plain text
    QString date;                                    // empty: plain text
    QString boolean = QStringLiteral("-,X");         // false text, true text
    QString frequency = QStringLiteral("%0.2f KHz"); // number fields whose name holds "Frequ"
};
TGridListFormats ReadGridListFormats();

// The automatic list layout: the template's sample cells "MemoHeader",
// "MemoData" and "Memo2Data" are cloned into one header cell in
// "ColumnHeader1" and one data cell in "Masterdata1" per visible grid column,
// side by side, until the page width is used up; the samples themselves
// leave the design. Columns the data set lacks and columns of width 0 are
// skipped; the first column that does not fit ends the list. Widths are
// scaled by the header sample's font size over the grid's, in the engine's
// fixed 96 pixels per inch. With a template file the report is cleared and
// the file loaded first (error 1000 when that fails). False when no layout
// was built (no "Page1" or no master data band "Masterdata1").
bool BuildGridListLayout(Report &report, const QString &dataSetName, DbDataSet *source,
                         const QList<TReportGridColumn> &columns, const QString &templateFile,
                         const TGridListFormats &formats = ReadGridListFormats());
