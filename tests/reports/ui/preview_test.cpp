/*
 * Tests the preview control and window, the caption resources and printing to a file. A three-page
 * report from buildThreePages is prepared and given to ReportPreviewControl for zoom and
 * navigation, to showReportPreview for the window, and to printPreparedReport for page ranges and
 * copies. The modal window is checked from a zero-delay timer that fires inside its event loop.
 * The resource tests write .frc files into a temporary folder and read the captions back.
 */
#include "tests/reports/support/ReportTestSupport.h"

#include "reports/Report.h"
#include "reports/ReportResources.h"
#include "reports/ReportText.h"
#include "reports/ui/ReportPreviewControl.h"
#include "reports/ui/ReportPreviewWindow.h"
#include "reports/ui/ReportPrinting.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Three pages, each with its number.
void buildThreePages(Report &report)
{
    // The master-data band has 3 rows and startNewPage, so each row lands on its own page. Its
    // [Page#] text then prints "Blatt 1" to "Blatt 3", which the printing test counts.
    ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
    auto band = std::make_unique<ReportBand>(ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"));
    band->height = 30;
    band->rowCount = 3;
    band->startNewPage = true;
    ReportBand *data = page->addBand(std::move(band));
    addText(data, QStringLiteral("Text"), QStringLiteral("Blatt [Page#]"), QRectF(0, 0, 300, 20));
}
} // namespace

TEST(PreviewControl, ZoomModesAndNavigation)
{
    Report report;
    buildThreePages(report);
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.preparedPageCount(), 3);
    ReportPreviewControl control;
    control.resize(600, 500);
    control.setPreparedReport(&report.preparedPages());
    const PreparedPage &page = report.preparedPages().pages.at(0);

    // Whole page must fit both the width and the height of the viewport and come within 30 pixels
    // of its height, so for this page and viewport the height limits the fit.
    control.setZoomMode(PreviewOptions::ZoomMode::WholePage);
    const double whole = control.effectiveZoom();
    EXPECT_LE(page.height * whole, control.maximumViewportSize().height());
    EXPECT_LE(page.width * whole, control.maximumViewportSize().width());
    EXPECT_GT(page.height * whole, control.maximumViewportSize().height() - 30);

    control.setZoomMode(PreviewOptions::ZoomMode::PageWidth);
    const double width = control.effectiveZoom();
    EXPECT_GT(width, whole);
    // Page width fills the viewport width less 24 pixels, give or take one, and here zooms larger
    // than whole page.
    EXPECT_NEAR(page.width * width, control.maximumViewportSize().width() - 24, 1.0);

    // Setting an explicit zoom switches the mode to Zoom.
    control.setZoom(1.5);
    EXPECT_EQ(control.zoomMode(), PreviewOptions::ZoomMode::Zoom);
    EXPECT_DOUBLE_EQ(control.effectiveZoom(), 1.5);
    // The zoom is capped: asking for 100 gives 4.0.
    control.setZoom(100);
    EXPECT_DOUBLE_EQ(control.effectiveZoom(), 4.0);
    control.setZoom(0.5);

    QList<int> shown;
    // Records each emitted page index, so only moves that really change the page are counted.
    QObject::connect(&control, &ReportPreviewControl::pageChanged, [&shown](int index) { shown << index; });
    // Trace: lastPage emits 2, nextPage at the end emits nothing, priorPage emits 1, firstPage
    // emits 0, priorPage at the start emits nothing, and setCurrentPage(99) lands on page 2. Hence
    // {2, 1, 0, 2}.
    control.lastPage();
    control.nextPage();
    control.priorPage();
    control.firstPage();
    control.priorPage();
    control.setCurrentPage(99);
    EXPECT_EQ(shown, (QList<int>{2, 1, 0, 2}));
    EXPECT_EQ(control.currentPage(), 2);
}

TEST(PreviewWindow, ButtonsOptionsThumbnailsAndEvents)
{
    Report report;
    buildThreePages(report);
    report.previewOptions.emailButton = false;
    report.previewOptions.zoomMode = PreviewOptions::ZoomMode::Zoom;
    report.previewOptions.zoom = 0.75;
    int opened = 0;
    int closed = 0;
    report.onPreviewOpened = [&opened] { ++opened; };
    report.onPreviewClosed = [&closed] { ++closed; };
    ReportResources resources;
    bool mailed = false;

    ReportPreviewWindow *seen = nullptr;
    // showReportPreview blocks until the window closes, so the checks run from a timer that fires
    // once the window's loop runs. It takes the visible ReportPreviewWindow among the top-level
    // widgets.
    QTimer::singleShot(0, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<ReportPreviewWindow *>(widget); window && window->isVisible())
                seen = window;
        }
        ASSERT_NE(seen, nullptr);
        EXPECT_TRUE(seen->printAction()->isEnabled());
        EXPECT_TRUE(seen->exportAction()->isEnabled());
        // emailButton false leaves only the e-mail action disabled; print and export stay enabled.
        EXPECT_FALSE(seen->emailAction()->isEnabled());
        EXPECT_EQ(seen->thumbnails()->count(), 3);
        EXPECT_EQ(seen->pageText(), QStringLiteral("Seite 1 von 3"));
        // Choosing thumbnail row 2 moves the control to page index 2 and turns the page text into
        // "Seite 3 von 3".
        seen->thumbnails()->setCurrentRow(2);
        EXPECT_EQ(seen->control()->currentPage(), 2);
        EXPECT_EQ(seen->pageText(), QStringLiteral("Seite 3 von 3"));
        // The stored options (mode Zoom, 0.75) are applied to the control when the window opens.
        EXPECT_DOUBLE_EQ(seen->control()->effectiveZoom(), 0.75);
        seen->onEmail = [&mailed] { mailed = true; };
        // The action is enabled by hand so that trigger() reaches the onEmail handler.
        seen->emailAction()->setEnabled(true);
        seen->emailAction()->trigger();
        // The zoom is changed before accept() so that the test can see closing copy 1.25 back into
        // previewOptions.
        seen->control()->setZoom(1.25);
        seen->accept();
    });
    // Returns after accept(). By then each event handler has run exactly once and the prepared
    // pages are still there.
    showReportPreview(report, resources);
    EXPECT_TRUE(mailed);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(report.preparedPageCount(), 3);
    EXPECT_EQ(report.previewOptions.zoomMode, PreviewOptions::ZoomMode::Zoom);
    EXPECT_DOUBLE_EQ(report.previewOptions.zoom, 1.25);
}

TEST(Resources, CaptionsFromAFile)
{
    QTemporaryDir dir;
    ReportResources resources;
    // With no file loaded, the built-in German captions answer, and an unknown key comes back as
    // itself.
    EXPECT_EQ(resources.text(QStringLiteral("Print")), QStringLiteral("Drucken"));
    EXPECT_EQ(resources.text(QStringLiteral("Unbekannt")), QStringLiteral("Unbekannt"));
    // A missing file fails and leaves the captions as they were.
    EXPECT_FALSE(resources.loadFromFile(dir.filePath(QStringLiteral("missing.frc"))));
    EXPECT_EQ(resources.text(QStringLiteral("Print")), QStringLiteral("Drucken"));
    QFile file(dir.filePath(QStringLiteral("English.frc")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds a comment, spaces around "=" that are trimmed, a line without "=" that is
    // skipped, a %1/%2 text for arg(), and single bytes that must read as "Größer".
    file.write("# captions\nPrint=Print\nNextPage = Next page\nbroken line\nPageOf=Page %1 of %2\nZoomIn=Gr\xf6\xdf"
               "er\n");
    file.close();
    ASSERT_TRUE(resources.loadFromFile(file.fileName()));
    EXPECT_EQ(resources.text(QStringLiteral("Print")), QStringLiteral("Print"));
    EXPECT_EQ(resources.text(QStringLiteral("NextPage")), QStringLiteral("Next page"));
    EXPECT_EQ(resources.text(QStringLiteral("PageOf")).arg(2).arg(5), QStringLiteral("Page 2 of 5"));
    EXPECT_EQ(resources.text(QStringLiteral("ZoomIn")), QStringLiteral("Größer"));
    // Keys the file does not name keep their built-in caption.
    EXPECT_EQ(resources.text(QStringLiteral("LastPage")), QStringLiteral("Letzte Seite"));
}

TEST(Resources, AWindows1252FileKeepsItsTypographicCharacters)
{
    struct Case {
        const char *key;
        QByteArray bytes; // as an old installation wrote them
        QString text;
    };
    const Case cases[] = {
        {"Euro", "Preis in \x80", QStringLiteral("Preis in €")},
        {"Quotes", "\x84Tee\x93", QStringLiteral("„Tee“")},
        {"Dash", "Mo\x96So", QStringLiteral("Mo–So")},
        {"Apostrophe", "Kunde\x92s", QStringLiteral("Kunde’s")},
        {"Ellipsis", "Bitte warten\x85", QStringLiteral("Bitte warten…")},
        {"Umlauts", "Gr\xf6\xdfte \xc4nderung", QStringLiteral("Größte Änderung")},
    };
    // The lines end in CRLF, so reading must drop the carriage return as well.
    QByteArray file;
    for (const Case &c : cases)
        file += QByteArray(c.key) + '=' + c.bytes + "\r\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Alt.frc"));
    // Written as raw bytes rather than through WriteUtf8, so the file keeps its single-byte
    // encoding.
    WriteBytes(path, file);
    ReportResources resources;
    ASSERT_TRUE(resources.loadFromFile(path));
    for (const Case &c : cases)
        EXPECT_EQ(resources.text(QString::fromLatin1(c.key)), c.text) << c.key;
}

TEST(Printing, CopiesAndPagesIntoAFile)
{
    QTemporaryDir dir;
    Report report;
    buildThreePages(report);
    ASSERT_TRUE(report.prepare());
    PrintOptions options;
    // Without a dialog the job goes into outputFileName. The test expects success even though the
    // printer name exists nowhere.
    options.showDialog = false;
    options.copies = 2;
    options.printerName = QStringLiteral("Kein solcher Drucker");
    options.outputFileName = dir.filePath(QStringLiteral("druck.pdf"));
    QString error;
    // Pages "1,3" with 2 copies give 2 × 2 = 4 PDF pages, and page 2 never appears.
    ASSERT_TRUE(printPreparedReport(report.preparedPages(), options, QStringLiteral("1,3"), &error))
        << error.toStdString();
    EXPECT_EQ(pdfPageCount(options.outputFileName), 4);
    const QString text = pdfToText(options.outputFileName);
    EXPECT_EQ(text.count(QStringLiteral("Blatt 1")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Blatt 3")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Blatt 2")), 0);

    // A range naming only page 7 of 3 selects nothing, so the call fails and fills the error text.
    EXPECT_FALSE(printPreparedReport(report.preparedPages(), options, QStringLiteral("7"), &error));
    EXPECT_EQ(error, QStringLiteral("no pages to print"));
}
