/*
 * Renders each chosen page into a white RGB raster image at dotsPerInch and writes it in
 * imageFormat, one file per page. When more than one page is exported, the page number is appended
 * to each file name. The first failed write stops the export.
 */
#include "reports/ExportFilter.h"

#include "reports/PageRenderer.h"
#include "reports/PreparedReport.h"
#include "reports/ReportUnits.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace {
// With several pages, "out/report.png" becomes "out/report_3.png" for page 3; a single page keeps
// the path unchanged.
QString pagePath(const QString &path, int pageNumber, bool several)
{
    if (!several)
        return path;
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('_') + QString::number(pageNumber) +
           QLatin1Char('.') + info.suffix();
}
} // namespace

bool ImageExportFilter::write(const PreparedReport &report, const QList<int> &pages, const QString &path,
                              const ExportOptions &, QString *error)
{
    const QByteArray format = imageFormat.toLatin1().toLower();
    // Only this availability check maps "jpg" to "jpeg"; the writer still receives the format as
    // it was given.
    if (!QImageWriter::supportedImageFormats().contains(format == "jpg" ? QByteArray("jpeg") : format)) {
        *error = QStringLiteral("image format %1 is not available").arg(imageFormat);
        return false;
    }
    // When dotsPerInch is twice ReportUnits::PixelsPerInch, the scale is 2, so a page 100 report
    // pixels wide becomes 200 image pixels.
    const double scale = dotsPerInch / ReportUnits::PixelsPerInch;
    for (const int index : pages) {
        const PreparedPage &page = report.pages.at(index);
        QImage image(qCeil(page.width * scale), qCeil(page.height * scale), QImage::Format_RGB32);
        // 300 dpi gives qRound(11811.02) = 11811 dots per metre. This is stored in the image so
        // viewers can tell the intended print size.
        const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            renderPreparedPage(painter, report, index, scale);
        }
        const QString target = pagePath(path, index + 1, pages.size() > 1);
        QImageWriter writer(target, format);
        if (format == "jpg")
            writer.setQuality(95);
        if (!writer.write(image)) {
            *error = QStringLiteral("%1: %2").arg(target, writer.errorString());
            return false;
        }
    }
    return true;
}
