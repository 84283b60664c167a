/*
 * Prints the pages of a prepared report on a QPrinter. The page list is parsed against the page
 * count first; then the printer is chosen, optionally redirected to a PDF file, and offered in the
 * print dialog. Each selected page is painted at printer resolution with its own page size. A bad
 * page list, a cancelled dialog or a printer that cannot be opened leaves a short text in *error.
 */
#include "reports/ui/ReportPrinting.h"

#include "reports/PageList.h"
#include "reports/PageRenderer.h"
#include "reports/PreparedReport.h"
#include "reports/ReportUnits.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace {
// The size is given in millimetres from the page's report pixels and as an exact match, so Qt does
// not snap it to a nearby standard size.
QPageSize pageSizeOf(const PreparedPage &page)
{
    return QPageSize(QSizeF(ReportUnits::pxToMm(page.width), ReportUnits::pxToMm(page.height)), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
}
} // namespace

bool printPreparedReport(const PreparedReport &report, const PrintOptions &options, const QString &pageList,
                         QString *error, QWidget *parent)
{
    bool listOk = true;
    // The page numbers come back 1-based and are turned into indices with -1 below.
    const QList<int> pages = parsePageList(pageList, report.pageCount(), &listOk);
    if (!listOk || pages.isEmpty()) {
        *error = QStringLiteral("no pages to print");
        return false;
    }
    const QPrinterInfo named = QPrinterInfo::printerInfo(options.printerName);
    // QPrinter cannot be copied, so it is held in a unique_ptr to choose its constructor at run
    // time.
    std::unique_ptr<QPrinter> owned = named.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                                     : std::make_unique<QPrinter>(named, QPrinter::HighResolution);
    QPrinter &printer = *owned;
    if (!options.outputFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(options.outputFileName);
    }
    // With full-page mode the painter's origin is the paper corner, so report coordinates are not
    // shifted by the printer margins.
    printer.setFullPage(true);
    // Zero or negative copy counts are treated as one.
    printer.setCopyCount(std::max(1, options.copies));
    // The first page's size is set before the dialog, so the dialog shows it.
    printer.setPageSize(pageSizeOf(report.pages.at(pages.first() - 1)));
    if (options.showDialog) {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted) {
            *error = QStringLiteral("printing cancelled");
            return false;
        }
    }
    // Printers that cannot make copies themselves get every page again.
    const int rounds = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("printer %1 cannot be opened").arg(printer.printerName());
        return false;
    }
    // The scale is printer dots per inch over report pixels per inch, so page geometry in report
    // pixels lands at its physical size.
    const double scale = printer.resolution() / ReportUnits::PixelsPerInch;
    bool first = true;
    for (int round = 0; round < rounds; ++round) {
        for (const int page : pages) {
            // The first page uses the size already set; each later page sets its own size before
            // newPage, so reports with mixed page sizes print each page on its own format.
            if (!first) {
                printer.setPageSize(pageSizeOf(report.pages.at(page - 1)));
                printer.newPage();
            }
            first = false;
            renderPreparedPage(painter, report, page - 1, scale);
        }
    }
    // The outcome is whether the painter ends cleanly.
    return painter.end();
}
