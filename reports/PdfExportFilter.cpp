/*
 * Writes the chosen pages to a PDF through QPdfWriter. Each page gets its own exact size in
 * millimetres and is drawn with renderPreparedPage at the writer's resolution. After painting has
 * ended and the writer is gone, addPdfInfo adds title, author, subject and creator to the same
 * file.
 */
#include "reports/ExportFilter.h"

#include "reports/PageRenderer.h"
#include "reports/PdfInfo.h"
#include "reports/PreparedReport.h"
#include "reports/ReportUnits.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {
QPageSize pageSizeOf(const PreparedPage &page)
{
    // ExactMatch keeps the computed size instead of letting QPageSize snap it to a nearby standard
    // format.
    return QPageSize(QSizeF(ReportUnits::pxToMm(page.width), ReportUnits::pxToMm(page.height)), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
}
} // namespace

bool PdfExportFilter::write(const PreparedReport &report, const QList<int> &pages, const QString &path,
                            const ExportOptions &options, QString *error)
{
    if (pages.isEmpty()) {
        *error = QStringLiteral("no pages to export");
        return false;
    }
    {
        QPdfWriter writer(path);
        writer.setTitle(options.title);
        writer.setCreator(options.creator);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(pageSizeOf(report.pages.at(pages.first())));
        QPainter painter;
        if (!painter.begin(&writer)) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
        // Scaling by the writer's resolution makes a report page exactly fill its page of
        // pageSizeOf's size.
        const double scale = writer.resolution() / ReportUnits::PixelsPerInch;
        bool first = true;
        for (const int index : pages) {
            if (!first) {
                // Each later page sets its size before newPage so that the new page takes it; the
                // first page's size was set before begin.
                writer.setPageSize(pageSizeOf(report.pages.at(index)));
                writer.newPage();
            }
            first = false;
            renderPreparedPage(painter, report, index, scale);
        }
        if (!painter.end()) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    PdfInfo info;
    info.title = options.title;
    info.author = options.author;
    info.subject = options.subject;
    info.creator = options.creator;
    return addPdfInfo(path, info, error);
}
