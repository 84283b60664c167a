#pragma once

#include "reports/ReportOptions.h"

#include <QString>

class PreparedReport;
class QWidget;

// Prints prepared pages through Qt Print Support: the printer named in the
// options (the default printer when the name is empty or unknown), the
// copies, and the print dialog when asked for. `pageList` ("1,3,5-12")
// limits the pages. False when the dialog is cancelled, nothing is left to
// print or the printer fails; *error tells why.
bool printPreparedReport(const PreparedReport &report, const PrintOptions &options, const QString &pageList,
                         QString *error, QWidget *parent = nullptr);
