/*
 * Shows one prepared page at a time as a pixmap in a label inside a scroll area. Every change of
 * report, page, zoom mode or factor, and in fitted modes every resize, goes through refresh.
 * refresh asks effectiveZoom for the factor, paints the page into an image at that factor times
 * the device pixel ratio, and hands the result to the label. The report pointer is only read, so
 * whoever sets it must keep the pages alive while they are shown.
 */
#include "reports/ui/ReportPreviewControl.h"

#include "reports/PageRenderer.h"
#include "reports/PreparedReport.h"
#include "reports/ReportUnits.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {
// Room kept free on each side of the page when a fitted factor is computed; effectiveZoom
// subtracts it twice on each axis.
constexpr int pageMargin = 12;
// Bounds applied to every factor that setZoom stores and that effectiveZoom computes for a fitted
// mode.
constexpr double minimumZoom = 0.1;
constexpr double maximumZoom = 4.0;
} // namespace

// setWidget makes the scroll area own the label; widgetResizable lets the label fill the viewport,
// so a small page stays centred.
ReportPreviewControl::ReportPreviewControl(QWidget *parent) : QScrollArea(parent), canvas(new QLabel)
{
    canvas->setAlignment(Qt::AlignCenter);
    setWidget(canvas);
    setWidgetResizable(true);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
}

// The page goes back to the first without emitting pageChanged, so listeners must read currentPage
// themselves after a new report.
void ReportPreviewControl::setPreparedReport(const PreparedReport *prepared)
{
    report = prepared;
    page = 0;
    refresh();
}

int ReportPreviewControl::pageCount() const
{
    return report ? report->pageCount() : 0;
}

void ReportPreviewControl::setCurrentPage(int index)
{
    // The index is clamped to 0..pageCount-1, and with no pages any index becomes 0. For example,
    // with 5 pages, 7 gives 4 and -1 gives 0. When the page does not change, there is no repaint
    // and no signal.
    const int bounded = std::clamp(index, 0, std::max(0, pageCount() - 1));
    if (bounded == page)
        return;
    page = bounded;
    refresh();
    emit pageChanged(page);
}

void ReportPreviewControl::setZoomMode(PreviewOptions::ZoomMode value)
{
    mode = value;
    refresh();
}

void ReportPreviewControl::setZoom(double factor)
{
    zoom = std::clamp(factor, minimumZoom, maximumZoom);
    mode = PreviewOptions::ZoomMode::Zoom;
    refresh();
}

double ReportPreviewControl::effectiveZoom() const
{
    // The stored factor is used as is when there is no report, when the page is past the last one,
    // or in Zoom mode.
    if (!report || page >= report->pageCount() || mode == PreviewOptions::ZoomMode::Zoom)
        return zoom;
    const PreparedPage &shown = report->pages.at(page);
    // The fitted modes divide the viewport's maximum size, less the margins, by the page size in
    // report pixels.
    const QSize room = maximumViewportSize() - QSize(2 * pageMargin, 2 * pageMargin);
    const double widthFactor = room.width() / shown.width;
    if (mode == PreviewOptions::ZoomMode::PageWidth)
        return std::clamp(widthFactor, minimumZoom, maximumZoom);
    // WholePage takes the smaller of the width and height ratios, so the entire page fits;
    // PageWidth uses the width ratio only and leaves vertical scrolling.
    return std::clamp(std::min(widthFactor, room.height() / shown.height), minimumZoom, maximumZoom);
}

void ReportPreviewControl::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Only the fitted modes depend on the viewport size; a fixed factor keeps its image.
    if (mode != PreviewOptions::ZoomMode::Zoom)
        refresh();
}

void ReportPreviewControl::refresh()
{
    // With no pages the label is cleared instead of keeping a stale page.
    if (!report || report->pageCount() == 0) {
        canvas->setPixmap(QPixmap());
        return;
    }
    const PreparedPage &shown = report->pages.at(page);
    // The image is made in device pixels so it stays sharp on high-density screens; the pixmap's
    // device pixel ratio maps it back to logical size.
    const double factor = effectiveZoom() * devicePixelRatioF();
    QImage image(qMax(1, qCeil(shown.width * factor)), qMax(1, qCeil(shown.height * factor)),
                 QImage::Format_ARGB32_Premultiplied);
    // The image resolution follows the factor: report pixels per inch times the factor, divided by
    // 0.0254 metres per inch. This makes text sized in points scale with the page.
    const int dotsPerMeter = qRound(ReportUnits::PixelsPerInch * factor / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    {
        // The painter is scoped, so it has ended before the image is turned into a pixmap.
        QPainter painter(&image);
        renderPreparedPage(painter, *report, page, factor);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    canvas->setPixmap(pixmap);
}
