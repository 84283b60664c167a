/*
 * Checks that a text object's clip flag keeps its drawing inside its own rectangle, and that the
 * flag survives saving and loading the template. The first test prepares a one-page report and
 * draws it into an image at one device pixel per report pixel. It counts dark pixels left of a
 * narrow right-aligned cell, with and without clipping. The second writes a design with
 * writeReportXml, reads it back with readReportXml, and compares the flags.
 */
#include "tests/reports/support/ReportFileTools.h"
#include "tests/support/TestSupport.h"

#include "reports/PageRenderer.h"
#include "reports/Report.h"
#include "reports/ReportBand.h"
#include "reports/ReportPage.h"
#include "reports/ReportText.h"
#include "reports/ReportXml.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Dark pixels of the page drawn at one device pixel per report pixel, inside
// the given report rectangle.
int darkPixels(const Report &report, const QRect &area)
{
    // The white background means only drawn ink counts. A pixel with gray value below 160 is
    // counted as dark.
    QImage page(900, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The painter lives in its own scope, so drawing is finished before pixels are read.
        QPainter painter(&page);
        renderPreparedPage(painter, report.preparedPages(), 0, 1.0);
    }
    int dark = 0;
    // QRect's bottom and right are inclusive, so both edges of the area are counted.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(page.pixel(x, y)) < 160;
    }
    return dark;
}

TEST(TextClipping, ANarrowRightAlignedCaptionStaysInsideItsCellWhenClipped)
{
    for (const bool clipped : {false, true}) {
        SCOPED_TRACE(clipped ? "clipped" : "not clipped");
        Report report;
        ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
        // Zero margins make report coordinates equal image pixels.
        page->leftMargin = 0;
        page->topMargin = 0;
        auto band = std::make_unique<ReportBand>(ReportBand::Kind::ReportTitle, QStringLiteral("Titel"));
        band->height = 40;
        ReportBand *title = page->addBand(std::move(band));
        // A column of 30 pixels right of x = 200 with a caption of about 120.
        ReportText *caption = addText(title, QStringLiteral("MemoHeader_1"), QStringLiteral("Kontostand Ende Jahr"),
                                      QRectF(200, 10, 30, 20));
        caption->hAlign = HAlign::Right;
        // Without wrapping the caption stays on one line. Right-aligned in a narrower cell, it
        // reaches out to the left.
        caption->wordWrap = false;
        caption->clipped = clipped;
        ASSERT_TRUE(report.prepare()) << report.errors().join('\n').toStdString();
        // Left of the cell, on the caption's line.
        const int outside = darkPixels(report, QRect(60, 10, 138, 20));
        // The outside area stops two pixels before the cell's left edge at 200, and the inside
        // area keeps one pixel clear of each side, so no edge pixel is counted.
        const int inside = darkPixels(report, QRect(201, 10, 28, 20));
        EXPECT_GT(inside, 0);
        if (clipped)
            EXPECT_EQ(outside, 0);
        else
            EXPECT_GT(outside, 0);
    }
}

TEST(TextClipping, TheClipFlagIsStoredWithTheTemplate)
{
    Report report;
    ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
    auto band = std::make_unique<ReportBand>(ReportBand::Kind::ReportTitle, QStringLiteral("Titel"));
    ReportBand *title = page->addBand(std::move(band));
    // Both objects have the same rectangle. The loaded design finds them by name, so only the flag
    // tells them apart.
    addText(title, QStringLiteral("Geschnitten"), QStringLiteral("x"), QRectF(0, 0, 10, 10))->clipped = true;
    addText(title, QStringLiteral("Frei"), QStringLiteral("y"), QRectF(0, 0, 10, 10));
    Report loaded;
    ASSERT_TRUE(readReportXml(writeReportXml(report.design()), &loaded.design()));
    auto *cut = dynamic_cast<ReportText *>(loaded.design().findObject(QStringLiteral("Geschnitten")));
    auto *free = dynamic_cast<ReportText *>(loaded.design().findObject(QStringLiteral("Frei")));
    ASSERT_TRUE(cut && free);
    EXPECT_TRUE(cut->clipped);
    EXPECT_FALSE(free->clipped);
}

} // namespace
