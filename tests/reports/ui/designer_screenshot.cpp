#include "designer_sample.h"
#include "tests/reports/support/ReportTestSupport.h"

#include "reports/Report.h"
#include "reports/ui/ReportDesignerCanvas.h"
#include "reports/ui/ReportDesignerDocument.h"
#include "reports/ui/ReportDesignerTextDialog.h"
#include "reports/ui/ReportDesignerWindow.h"

#include <QImage>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The designer window with the sample invoice, grabbed to PNG. The file goes
// to $KALVO_DESIGNER_SCREENSHOT when set (scripts/designer-screenshot), else
// into a temporary folder; the preview tab to the same name with "-preview",
// the text editor with "-text".
namespace {
QString screenshotPath(const QTemporaryDir &folder)
{
    const QString wanted = qEnvironmentVariable("KALVO_DESIGNER_SCREENSHOT");
    return wanted.isEmpty() ? folder.filePath(QStringLiteral("designer.png")) : wanted;
}

// Colours in the paper's area: a page with texts, frames and band tints has many.
int distinctColours(const QImage &image, const QRect &area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y < area.bottom() && colours.size() < 1000; y += 2) {
        for (int x = area.left(); x < area.right(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}
} // namespace

TEST(DesignerScreenshot, WindowWithTheSampleInvoiceRendersToPng)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Report report;
    designer_sample::buildInvoice(report.design());
    report.setFileName(folder.filePath(QStringLiteral("RECHNUNG.FR3")));
    auto lines = designer_sample::invoiceLines();
    auto customer = designer_sample::invoiceCustomer();
    report.addDataSet(lines.get());
    report.addDataSet(customer.get());

    ReportDesignerWindow window(report, {});
    window.resize(1440, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.document().selectObjects({QStringLiteral("MemoAddress")});
    window.document().moveSelection(0, 5);
    QCoreApplication::processEvents();

    const QString path = screenshotPath(folder);
    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(shot.save(path, "PNG")) << path.toStdString();
    const QImage loaded(path);
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded.size(), shot.size());
    const QRect paper(window.canvas()->mapTo(&window, window.canvas()->pageOrigin().toPoint()), QSize(600, 400));
    EXPECT_GT(distinctColours(loaded, paper.intersected(loaded.rect())), 20);

    window.tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QString previewPath = path;
    previewPath.insert(previewPath.lastIndexOf(QLatin1Char('.')), QStringLiteral("-preview"));
    ASSERT_TRUE(window.grab().toImage().save(previewPath, "PNG"));
    EXPECT_EQ(report.preparedPageCount(), 1);

    // The text editor of the title, with the fields of both data sets.
    QMap<QString, QStringList> fields{{lines->userName, lines->fieldNames()},
                                      {customer->userName, customer->fieldNames()}};
    ReportDesignerTextDialog dialog(*static_cast<ReportText *>(report.design().findObject(QStringLiteral("MemoTitle"))),
                                    fields, report.variables().names(), nullptr, &window);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QString textPath = path;
    textPath.insert(textPath.lastIndexOf(QLatin1Char('.')), QStringLiteral("-text"));
    ASSERT_TRUE(dialog.grab().toImage().save(textPath, "PNG"));
}
