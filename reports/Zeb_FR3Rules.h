#pragma once

#include <QString>
#include <QStringList>

// The plain rules of the report module, kept apart so that each is one pure
// function.

// The printer a job prints on: a report whose stored printer is installed
// (a word of the installed printers' comma list) keeps it; otherwise the
// printer at the system's current index, and then the requested printer
// when one is named.
QString ChooseReportPrinter(const QString &storedPrinter, const QStringList &installedPrinters, int currentIndex,
                            const QString &requestedPrinter);

// The user name of a table's report data set: the table name without blanks
// and with the lower-case umlauts spelled out; a name already given to an
// earlier table gets the table's 1-based list position appended.
QString ReportDataSetUserName(const QString &tableName, const QStringList &earlierNames, int position);
// Its component name: "frxDB<position>_<user name without '-'>".
QString ReportDataSetComponentName(const QString &userName, int position);

// Where an export goes: the folder ends at the last "\" (else at the last
// "/"); in the file-name part path separators and control characters become
// "_", and the format is the extension when the name has none.
struct ExportTarget {
    QString folder;
    QString fileName;
};
ExportTarget SplitExportTarget(const QString &fileName, const QString &format);
