/*
 * Builds a modal preview dialog around one Report, with a toolbar, a thumbnail list and a
 * ReportPreviewControl showing the report's prepared pages. The thumbnail list and the control
 * follow each other through currentRowChanged and pageChanged, and each page change also refreshes
 * the page label. The report's preview options decide which buttons are enabled, the starting zoom
 * and the window state. On close, done writes the zoom and window state back and calls the
 * report's close callback; showEvent calls its open callback.
 */
#include "reports/ui/ReportPreviewWindow.h"

#include "reports/PageRenderer.h"
#include "reports/Report.h"
#include "reports/ReportUnits.h"
#include "reports/ui/ReportPreviewControl.h"
#include "reports/ui/ReportPrinting.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
constexpr int thumbnailWidth = 110;
}

// The report and the resources are held by reference, so both must outlive the dialog.
ReportPreviewWindow::ReportPreviewWindow(Report &report, const ReportResources &resources, QWidget *parent)
    : QDialog(parent), report(report), resources(resources)
{
    setWindowTitle(resources.text(QStringLiteral("PreviewTitle")));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 1000);
    auto *toolbar = new QToolBar(this);
    printButton = toolbar->addAction(resources.text(QStringLiteral("Print")), this, &ReportPreviewWindow::print);
    exportButton = toolbar->addAction(resources.text(QStringLiteral("Export")), this, &ReportPreviewWindow::exportPdf);
    // The e-mail action does nothing until a caller sets onEmail; onEmail is read at click time,
    // so it may be set after construction.
    emailButton = toolbar->addAction(resources.text(QStringLiteral("EMail")), this, [this] {
        if (onEmail)
            onEmail();
    });
    toolbar->addSeparator();
    // The control must exist before the navigation actions below, which connect to it.
    preview = new ReportPreviewControl(this);
    toolbar->addAction(resources.text(QStringLiteral("FirstPage")), preview, &ReportPreviewControl::firstPage);
    toolbar->addAction(resources.text(QStringLiteral("PriorPage")), preview, &ReportPreviewControl::priorPage);
    // The label sits between the prior and next actions; updatePageText fills it.
    pageLabel = new QLabel(this);
    toolbar->addWidget(pageLabel);
    toolbar->addAction(resources.text(QStringLiteral("NextPage")), preview, &ReportPreviewControl::nextPage);
    toolbar->addAction(resources.text(QStringLiteral("LastPage")), preview, &ReportPreviewControl::lastPage);
    toolbar->addSeparator();
    toolbar->addAction(resources.text(QStringLiteral("WholePage")), this,
                       [this] { preview->setZoomMode(PreviewOptions::ZoomMode::WholePage); });
    toolbar->addAction(resources.text(QStringLiteral("PageWidth")), this,
                       [this] { preview->setZoomMode(PreviewOptions::ZoomMode::PageWidth); });
    // Zoom steps start from the factor in use, so from a fitted mode they continue from the fitted
    // size and switch to a fixed factor. For example, 0.8 becomes 1.0 on zoom in; setZoom clamps
    // the result.
    toolbar->addAction(resources.text(QStringLiteral("ZoomIn")), this,
                       [this] { preview->setZoom(preview->effectiveZoom() * 1.25); });
    toolbar->addAction(resources.text(QStringLiteral("ZoomOut")), this,
                       [this] { preview->setZoom(preview->effectiveZoom() / 1.25); });
    // Close accepts the dialog, which goes through done and so saves the view state.
    toolbar->addAction(resources.text(QStringLiteral("Close")), this, &QDialog::accept);

    thumbnailList = new QListWidget(this);
    thumbnailList->setViewMode(QListView::IconMode);
    thumbnailList->setFlow(QListView::TopToBottom);
    // The icons are sized for a 2:3 portrait page, 110 by 165 pixels.
    thumbnailList->setIconSize(QSize(thumbnailWidth, thumbnailWidth * 3 / 2));
    thumbnailList->setMaximumWidth(thumbnailWidth + 40);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(thumbnailList);
    splitter->addWidget(preview);
    // Only the preview grows when the splitter is resized.
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(splitter);

    // Every page change, whatever its source, updates the label and moves the thumbnail selection.
    // The selection change comes back to setCurrentPage, which stops there because the page is
    // already current.
    connect(preview, &ReportPreviewControl::pageChanged, this, [this](int index) {
        updatePageText();
        thumbnailList->setCurrentRow(index);
    });
    connect(thumbnailList, &QListWidget::currentRowChanged, preview, &ReportPreviewControl::setCurrentPage);
    // The report goes into the control before updatePageText, which reads the page count from the
    // control.
    preview->setPreparedReport(&report.preparedPages());
    buildThumbnails();
    updatePageText();
    // The options come last, so a fitted zoom is computed against a loaded page.
    applyOptions(report.previewOptions);
}

void ReportPreviewWindow::applyOptions(const PreviewOptions &options)
{
    printButton->setEnabled(options.printButton);
    exportButton->setEnabled(options.exportButton);
    emailButton->setEnabled(options.emailButton);
    thumbnailList->setVisible(options.thumbnails);
    // A stored factor switches the control to Zoom mode through setZoom; any other mode is applied
    // as it is.
    if (options.zoomMode == PreviewOptions::ZoomMode::Zoom)
        preview->setZoom(options.zoom);
    else
        preview->setZoomMode(options.zoomMode);
    setWindowState(options.maximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

QString ReportPreviewWindow::pageText() const
{
    // PageOf takes two values: the 1-based current page and the page count. For example, page
    // index 2 of 5 fills in 3 and 5.
    return resources.text(QStringLiteral("PageOf"))
        .arg(QString::number(preview->currentPage() + 1), QString::number(preview->pageCount()));
}

void ReportPreviewWindow::updatePageText()
{
    // A space on each side keeps the text off the neighbouring actions.
    pageLabel->setText(QLatin1Char(' ') + pageText() + QLatin1Char(' '));
}

void ReportPreviewWindow::buildThumbnails()
{
    const PreparedReport &pages = report.preparedPages();
    for (int index = 0; index < pages.pageCount(); ++index) {
        const PreparedPage &page = pages.pages.at(index);
        // Each page is scaled to the thumbnail width, so its height keeps the page's proportions
        // and is at least one pixel.
        const double scale = thumbnailWidth / page.width;
        QImage image(thumbnailWidth, qMax(1, qCeil(page.height * scale)), QImage::Format_RGB32);
        // As in the preview control, the resolution follows the scale, so text sized in points
        // shrinks with the page.
        const int dotsPerMeter = qRound(ReportUnits::PixelsPerInch * scale / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            renderPreparedPage(painter, pages, index, scale);
        }
        // Items are added in page order and labelled from 1, so a row index equals a page index,
        // which the row and page connections rely on.
        thumbnailList->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString::number(index + 1)));
    }
}

void ReportPreviewWindow::print()
{
    QString error;
    // A cancelled print dialog is recognised by its exact error text and stays silent; any other
    // failure shows the error.
    if (!printPreparedReport(report.preparedPages(), report.printOptions, QString(), &error, this) &&
        error != QLatin1String("printing cancelled"))
        QMessageBox::warning(this, windowTitle(), error);
}

void ReportPreviewWindow::exportPdf()
{
    const QString path = QFileDialog::getSaveFileName(this, resources.text(QStringLiteral("ExportTitle")), QString(),
                                                      resources.text(QStringLiteral("ExportFilter")));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    ExportOptions options;
    options.fileName = path;
    // On failure, all of the report's collected errors are shown, one per line.
    if (!report.exportTo(QStringLiteral("PDF"), options))
        QMessageBox::warning(this, windowTitle(), report.errors().join(QLatin1Char('\n')));
}

void ReportPreviewWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (report.onPreviewOpened)
        report.onPreviewOpened();
}

void ReportPreviewWindow::done(int result)
{
    // The mode and the factor in use are both stored, so a fitted view comes back fitted and a
    // fixed view comes back at its factor.
    report.previewOptions.zoomMode = preview->zoomMode();
    report.previewOptions.zoom = preview->effectiveZoom();
    report.previewOptions.maximized = isMaximized();
    // The close callback runs only after the base class has closed the dialog and set its result.
    QDialog::done(result);
    if (report.onPreviewClosed)
        report.onPreviewClosed();
}

void showReportPreview(Report &report, const ReportResources &resources, QWidget *parent)
{
    // Pages are prepared only when there are none; a report that is already prepared is shown as
    // it is.
    if (report.preparedPageCount() == 0)
        report.prepare();
    // The dialog lives on the stack, and exec blocks until it closes.
    ReportPreviewWindow window(report, resources, parent);
    window.exec();
}
