/*
 * Exports small reports to PDF and checks where their words land, reading word boxes (in points)
 * back with pdfWords and the page count with pdfPageCount. RecordList builds a memory data set of
 * numbered records and a page; each test adds bands, prepares the report, then exports it into a
 * temporary directory. Positions are mostly compared with the box of "R1", so the page margins and
 * the text's inner gap cancel out; only the label test checks an absolute left edge. Design sizes
 * are pixels at 96 per inch or millimetres, converted to points with the constants below.
 */
#include "tests/reports/support/ReportTestSupport.h"

#include "reports/Report.h"
#include "reports/ReportMemoryDataSet.h"
#include "reports/ReportText.h"
#include "reports/ReportUnits.h"
#include "reports/TextLayout.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Where words land in the exported PDF (pdftotext -bbox, in points).
namespace {
// Design pixels are 1/96 inch and PDF points 1/72 inch, so a 100 px band spans 75 pt.
constexpr double pointsPerPixel = 72.0 / 96.0;
// 25.4 mm per inch, so 1 mm is about 2.835 pt and 190 mm about 538.6 pt.
constexpr double pointsPerMm = 72.0 / 25.4;
// Slack for rounding in the export and in the extracted word boxes.
constexpr double tolerance = 1.0; // points

// The band is moved into the page, which keeps it; the returned raw pointer is for further setup.
ReportBand *addBand(ReportPage *page, ReportBand::Kind kind, const QString &name, double top, double height)
{
    auto band = std::make_unique<ReportBand>(kind, name);
    band->top = top;
    band->height = height;
    return page->addBand(std::move(band));
}

// A failed export is recorded as a non-fatal failure listing the report's errors, and the path is
// still returned, so the later reads fail on their own.
QString exportPdf(Report &report, const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("layout.pdf"));
    ExportOptions options;
    options.fileName = path;
    EXPECT_TRUE(report.exportTo(QStringLiteral("PDF"), options)) << report.errors().join('\n').toStdString();
    return path;
}

// Exact, case-sensitive match; the returned pointer points into words and is only valid while that
// list lives.
const PdfWord *findWord(const QList<PdfWord> &words, const QString &text)
{
    for (const PdfWord &word : words) {
        if (word.text == text)
            return &word;
    }
    return nullptr;
}

// A list of records "R1", "R2", … on a band of the given height.
struct RecordList {
    // One field "Name" holding R1 … Rcount. data is declared before report, so it is built first
    // and destroyed after the report that points at it.
    explicit RecordList(int count) : data(QStringLiteral("Data"), {QStringLiteral("Name")})
    {
        for (int i = 1; i <= count; ++i)
            data.appendRow({QStringLiteral("R%1").arg(i)});
        report.addDataSet(&data);
        page = report.design().addPage(QStringLiteral("Page1"));
    }
    // Design top 100 px; the 150×20 text prints the current record's Name, so each record gives
    // exactly one PDF word.
    ReportBand *addMaster(double height)
    {
        ReportBand *band = addBand(page, ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"), 100, height);
        band->dataSetName = QStringLiteral("Data");
        addText(band, QStringLiteral("Name"), QStringLiteral("[<Data.\"Name\">]"), QRectF(0, 0, 150, 20));
        return band;
    }

    ReportMemoryDataSet data;
    Report report;
    ReportPage *page = nullptr;
};

// page is 1-based as in the PDF; column and row count from 0 relative to R1's cell.
struct Place {
    const char *word;
    int page;
    int column;
    int row;
};
} // namespace

TEST(PdfLayout, PageColumnsFillColumnAfterColumnBeforeThePageBreaks)
{
    // 35 records across three page columns of ten rows make a full first page of 30 and five left
    // for page two.
    RecordList list(35);
    list.page->columns = 3;
    addText(addBand(list.page, ReportBand::Kind::PageHeader, QStringLiteral("PageHeader1"), 0, 30),
            QStringLiteral("Kopf"), QStringLiteral("Kopf [Page#]"), QRectF(0, 0, 600, 20));
    // 277 mm less the header leave room for ten bands of 100 px per column.
    list.addMaster(100);
    ASSERT_TRUE(list.report.prepare()) << list.report.errors().join('\n').toStdString();
    QTemporaryDir dir;
    const QString pdf = exportPdf(list.report, dir);
    ASSERT_EQ(pdfPageCount(pdf), 2);
    const QList<PdfWord> words = pdfWords(pdf);
    const PdfWord *first = findWord(words, QStringLiteral("R1"));
    ASSERT_NE(first, nullptr);
    // 190 mm of width shared by three columns: 63.33 mm ≈ 179.5 pt per column.
    const double columnWidth = 190.0 / 3 * pointsPerMm;
    const double rowPitch = 100 * pointsPerPixel;
    // Ten rows per column: R10 is row 9 of column 0, R11 opens column 1, R21 column 2, and R31
    // opens page 2 with R35 as its fifth row.
    const Place places[] = {{"R2", 1, 0, 1},  {"R10", 1, 0, 9}, {"R11", 1, 1, 0}, {"R20", 1, 1, 9},
                            {"R21", 1, 2, 0}, {"R30", 1, 2, 9}, {"R31", 2, 0, 0}, {"R35", 2, 0, 4}};
    for (const Place &place : places) {
        const PdfWord *word = findWord(words, QString::fromLatin1(place.word));
        ASSERT_NE(word, nullptr) << place.word;
        EXPECT_EQ(word->page, place.page) << place.word;
        EXPECT_NEAR(word->box.left(), first->box.left() + place.column * columnWidth, tolerance) << place.word;
        EXPECT_NEAR(word->box.top(), first->box.top() + place.row * rowPitch, tolerance) << place.word;
    }
    // The page header spans the page above the columns on every page.
    int headers = 0;
    for (const PdfWord &word : words) {
        if (word.text == QLatin1String("Kopf")) {
            ++headers;
            // Both headers are compared with page 1's R1, which is valid because the header stands
            // at the same place on every page.
            EXPECT_LT(word.box.bottom(), first->box.top());
        }
    }
    // Two pages, so exactly two header words.
    EXPECT_EQ(headers, 2);
}

TEST(PdfLayout, TheColumnFooterFollowsTheLongestPageColumn)
{
    // 25 records leave the third column short, which shows whether the footer follows that column
    // or the longest one.
    RecordList list(25);
    list.page->columns = 3;
    list.addMaster(100);
    addText(addBand(list.page, ReportBand::Kind::ColumnFooter, QStringLiteral("ColumnFooter1"), 300, 30),
            QStringLiteral("Fuss"), QStringLiteral("Fuss"), QRectF(0, 0, 600, 20));
    ASSERT_TRUE(list.report.prepare()) << list.report.errors().join('\n').toStdString();
    QTemporaryDir dir;
    const QString pdf = exportPdf(list.report, dir);
    ASSERT_EQ(pdfPageCount(pdf), 1);
    const QList<PdfWord> words = pdfWords(pdf);
    const PdfWord *first = findWord(words, QStringLiteral("R1"));
    const PdfWord *footer = findWord(words, QStringLiteral("Fuss"));
    const PdfWord *shortColumnEnd = findWord(words, QStringLiteral("R25"));
    ASSERT_TRUE(first && footer && shortColumnEnd);
    // Ten bands fill the first two columns; the third holds five.
    EXPECT_NEAR(shortColumnEnd->box.top(), first->box.top() + 4 * 100 * pointsPerPixel, tolerance);
    // The footer sits below row 10 of the full columns, 10 × 75 pt = 750 pt under R1, not below
    // R25's row 4 at 300 pt.
    EXPECT_NEAR(footer->box.top(), first->box.top() + 10 * 100 * pointsPerPixel, tolerance);
}

TEST(PdfLayout, LabelColumnsOfTheDataBandFillRowsAcross)
{
    RecordList list(7);
    list.page->leftMargin = 5;
    ReportBand *labels = list.addMaster(100);
    // Label columns belong to the data band, not the page: records fill a row of three before the
    // next row starts.
    labels->columns = 3;
    labels->columnWidth = 200;
    labels->columnGap = 20;
    ASSERT_TRUE(list.report.prepare()) << list.report.errors().join('\n').toStdString();
    QTemporaryDir dir;
    const QList<PdfWord> words = pdfWords(exportPdf(list.report, dir));
    const PdfWord *first = findWord(words, QStringLiteral("R1"));
    ASSERT_NE(first, nullptr);
    // The label's text starts its gap inside the page margin.
    EXPECT_NEAR(first->box.left(), 5 * pointsPerMm + 2 * pointsPerPixel, tolerance);
    const Place places[] = {{"R2", 1, 1, 0}, {"R3", 1, 2, 0}, {"R4", 1, 0, 1}, {"R7", 1, 0, 2}};
    for (const Place &place : places) {
        const PdfWord *word = findWord(words, QString::fromLatin1(place.word));
        ASSERT_NE(word, nullptr) << place.word;
        // Column pitch is width plus gap, 200 + 20 = 220 px = 165 pt; rows step by the band
        // height, 100 px = 75 pt. R1 itself starts at 5 mm ≈ 14.17 pt plus the 2 px ≈ 1.5 pt gap.
        EXPECT_NEAR(word->box.left(), first->box.left() + place.column * 220 * pointsPerPixel, tolerance) << place.word;
        EXPECT_NEAR(word->box.top(), first->box.top() + place.row * 100 * pointsPerPixel, tolerance) << place.word;
    }
}

TEST(PdfLayout, JustifiedTextFillsTheWidthExceptTheLastLineOfAParagraph)
{
    Report report;
    ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
    ReportBand *band = addBand(page, ReportBand::Kind::ReportTitle, QStringLiteral("ReportTitle1"), 0, 200);
    const QString paragraph =
        QStringLiteral("Der Tee wird sorgfältig von Hand gepflückt und im Schatten langsam getrocknet, damit das "
                       "feine Aroma der Blätter erhalten bleibt.");
    ReportText *text = addText(band, QStringLiteral("Absatz"), paragraph + QStringLiteral("\nKurzer Schluss."),
                               QRectF(0, 0, 300, 200));
    text->hAlign = HAlign::Justify;
    ASSERT_TRUE(report.prepare()) << report.errors().join('\n').toStdString();
    QList<bool> ends;
    // Lays the text out as the report does, over the box width less gapX on each side; ends
    // receives, per line, whether it closes a paragraph, so the expected alignment of each PDF row
    // can be chosen.
    const QStringList lines = TextLayout::breakLines(text->text, text->font, 300 - 2 * text->gapX, true, &ends);
    // The long paragraph must wrap into several lines, or the check of stretched lines would have
    // nothing to test.
    ASSERT_GE(lines.size(), 4);
    ASSERT_EQ(ends.size(), lines.size());

    QTemporaryDir dir;
    // Words of the text, grouped into lines by their top edge.
    QMap<int, QList<PdfWord>> rows;
    for (const PdfWord &word : pdfWords(exportPdf(report, dir)))
        rows[qRound(word.box.top())].append(word);
    ASSERT_EQ(rows.size(), lines.size());
    // The band starts at the 10 mm margin; adding gapX gives the text's inner left edge in pixels,
    // then converted to points.
    const double innerLeft = (10 * ReportUnits::PixelsPerMm + text->gapX) * pointsPerPixel;
    const double innerRight = (10 * ReportUnits::PixelsPerMm + 300 - text->gapX) * pointsPerPixel;
    int line = 0;
    for (const QList<PdfWord> &row : std::as_const(rows)) {
        double left = 1e9;
        double right = 0;
        for (const PdfWord &word : row) {
            left = std::min(left, word.box.left());
            right = std::max(right, word.box.right());
        }
        EXPECT_NEAR(left, innerLeft, tolerance) << lines.at(line).toStdString();
        // The PDF row must hold as many words as the laid-out line, so no word was split or merged
        // by the justification.
        EXPECT_EQ(row.size(), lines.at(line).split(QLatin1Char(' '), Qt::SkipEmptyParts).size())
            << lines.at(line).toStdString();
        // A paragraph's last line keeps its natural width, at least 10 pt short of the right edge;
        // every other line must reach it within 1.5 pt.
        if (ends.at(line))
            EXPECT_LT(right, innerRight - 10) << lines.at(line).toStdString();
        else
            EXPECT_NEAR(right, innerRight, 1.5) << lines.at(line).toStdString();
        ++line;
    }
    // The text after the line break forms its own paragraph and is printed unstretched.
    EXPECT_TRUE(ends.last());
    EXPECT_EQ(lines.last(), QStringLiteral("Kurzer Schluss."));
}
