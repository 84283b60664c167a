/*
 * Prepares reports in memory and checks the prepared pages: the text of each Text item, its
 * rectangle in pixels, its colour and alignment, and the errors collected. Designs are built with
 * addBand and addText on one page; data come from ReportMemoryDataSet via articles or from
 * ReportUserDataSet, and each must be added to the report before prepare(), which fills
 * preparedPages(). pageTexts and findText read one prepared page; findText takes the first Text
 * item starting with a prefix, so each test picks prefixes that are unique on that page. Expected
 * positions use a page 297 mm high with 10 mm top and bottom margins, in pixels via
 * ReportUnits::PixelsPerMm.
 */
#include "support/ReportTestSupport.h"

#include "reports/Report.h"
#include "reports/ReportMemoryDataSet.h"
#include "reports/ReportText.h"
#include "reports/ReportUnits.h"
#include "reports/ReportUserDataSet.h"
#include "reports/TextLayout.h"

#include <gtest/gtest.h>

namespace {
// Together with bottomMarginPx this gives the lowest printable pixel of a page.
constexpr double pageHeightPx = 297 * ReportUnits::PixelsPerMm;
constexpr double bottomMarginPx = 10 * ReportUnits::PixelsPerMm;

// The page takes ownership of the band through the moved unique_ptr; the raw pointer is returned
// for further setup.
ReportBand *addBand(ReportPage *page, ReportBand::Kind kind, const QString &name, double top, double height)
{
    auto band = std::make_unique<ReportBand>(kind, name);
    band->top = top;
    band->height = height;
    return page->addBand(std::move(band));
}

DisplayFormat money()
{
    // The expected texts show this format printing two decimals with a comma and a dot between
    // thousands, e.g. 1200 gives "1.200,00".
    return DisplayFormat{DisplayFormat::Kind::Number, QStringLiteral("%2.2m")};
}

// A list over "Data" (Gruppe, Name, Preis) with title, page header, group
// header and footer, page footer and summary.
void buildList(Report &report)
{
    ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
    addText(addBand(page, ReportBand::Kind::ReportTitle, QStringLiteral("ReportTitle1"), 0, 30),
            QStringLiteral("Title"), QStringLiteral("Artikelliste"), QRectF(0, 0, 300, 24));
    // The page header prints on every page, so its page numbers show the final TotalPages# on
    // each.
    addText(addBand(page, ReportBand::Kind::PageHeader, QStringLiteral("PageHeader1"), 40, 20),
            QStringLiteral("PageNo"), QStringLiteral("Seite [Page#] von [TotalPages#]"), QRectF(500, 0, 200, 18))
        ->hAlign = HAlign::Right;
    ReportBand *groupHeader = addBand(page, ReportBand::Kind::GroupHeader, QStringLiteral("GroupHeader1"), 80, 20);
    // The condition's value separates the groups; the tests feed rows already sorted by Gruppe.
    groupHeader->condition = QStringLiteral("<Data.\"Gruppe\">");
    addText(groupHeader, QStringLiteral("GroupTitle"), QStringLiteral("Gruppe [<Data.\"Gruppe\">]"),
            QRectF(0, 0, 300, 18));
    ReportBand *data = addBand(page, ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"), 110, 18);
    data->dataSetName = QStringLiteral("Data");
    addText(data, QStringLiteral("MemoName"), QStringLiteral("[<Data.\"Name\">]"), QRectF(0, 0, 300, 18));
    ReportText *price =
        addText(data, QStringLiteral("MemoPreis"), QStringLiteral("[<Data.\"Preis\">]"), QRectF(500, 0, 200, 18));
    price->hAlign = HAlign::Right;
    price->displayFormat = money();
    // The highlight condition is evaluated for each row; the first test expects red for -2.50
    // only.
    price->highlight = ReportHighlight{QStringLiteral("<Data.\"Preis\"> < 0"), Qt::red, QColor(), false};
    ReportBand *groupFooter = addBand(page, ReportBand::Kind::GroupFooter, QStringLiteral("GroupFooter1"), 140, 20);
    // SUM in the group footer totals the group's rows, in the summary all rows, in the page footer
    // the rows of that page; the page sum uses '0.00' without a thousands separator, so it reads
    // "1248,00" where the summary reads "1.248,00".
    addText(groupFooter, QStringLiteral("GroupSum"),
            QStringLiteral("Summe [<Data.\"Gruppe\">]: [FormatNumber('#,##0.00', SUM(<Data.\"Preis\">))]"),
            QRectF(0, 0, 700, 18));
    addText(addBand(page, ReportBand::Kind::ReportSummary, QStringLiteral("ReportSummary1"), 170, 20),
            QStringLiteral("Total"),
            QStringLiteral("Total [FormatNumber('#,##0.00', SUM(<Data.\"Preis\">))] Anzahl [COUNT(Masterdata1)]"),
            QRectF(0, 0, 700, 18));
    addText(addBand(page, ReportBand::Kind::PageFooter, QStringLiteral("PageFooter1"), 220, 20),
            QStringLiteral("PageSum"), QStringLiteral("Seitensumme [FormatNumber('0.00', SUM(<Data.\"Preis\">))]"),
            QRectF(0, 0, 700, 18));
}

std::unique_ptr<ReportMemoryDataSet> articles(const QList<QVariantList> &rows)
{
    // Rows are appended in the given order and must hold Gruppe, Name and Preis in that order; the
    // caller keeps the returned object alive while the report uses its raw pointer.
    auto dataSet = std::make_unique<ReportMemoryDataSet>(
        QStringLiteral("Data"), QStringList{QStringLiteral("Gruppe"), QStringLiteral("Name"), QStringLiteral("Preis")});
    for (const QVariantList &row : rows)
        dataSet->appendRow(row);
    return dataSet;
}

// Text items of a zero-based page in item order, other item kinds skipped; the page must exist.
QStringList pageTexts(const PreparedReport &prepared, int page)
{
    QStringList texts;
    for (const PreparedItem &item : prepared.pages.at(page).items) {
        if (item.kind == PreparedItem::Kind::Text)
            texts << item.text;
    }
    return texts;
}

// nullptr when no Text item on the page starts with start.
const PreparedItem *findText(const PreparedReport &prepared, int page, const QString &start)
{
    for (const PreparedItem &item : prepared.pages.at(page).items) {
        if (item.kind == PreparedItem::Kind::Text && item.text.startsWith(start))
            return &item;
    }
    return nullptr;
}
} // namespace

TEST(Preparation, GroupedListWithSumsOnOnePage)
{
    Report report;
    buildList(report);
    auto data = articles({{"Grüntee", "Sencha", 12.5},
                          {"Grüntee", "Gyokuro", 30.0},
                          {"Grüntee", "Bancha", -2.5},
                          {"Schwarztee", "Assam", 8.0},
                          {"Schwarztee", "Darjeeling", 1200.0}});
    report.addDataSet(data.get());
    ASSERT_TRUE(report.prepare()) << report.errors().join('\n').toStdString();
    ASSERT_EQ(report.preparedPageCount(), 1);
    // Texts come in printing order: title, page header, each group with its rows and footer, then
    // the summary and last the page footer.
    const QStringList expected{QStringLiteral("Artikelliste"),
                               QStringLiteral("Seite 1 von 1"),
                               QStringLiteral("Gruppe Grüntee"),
                               QStringLiteral("Sencha"),
                               QStringLiteral("12,50"),
                               QStringLiteral("Gyokuro"),
                               QStringLiteral("30,00"),
                               QStringLiteral("Bancha"),
                               QStringLiteral("-2,50"),
                               QStringLiteral("Summe Grüntee: 40,00"),
                               QStringLiteral("Gruppe Schwarztee"),
                               QStringLiteral("Assam"),
                               QStringLiteral("8,00"),
                               QStringLiteral("Darjeeling"),
                               QStringLiteral("1.200,00"),
                               QStringLiteral("Summe Schwarztee: 1.208,00"),
                               QStringLiteral("Total 1.248,00 Anzahl 5"),
                               QStringLiteral("Seitensumme 1248,00")};
    EXPECT_EQ(pageTexts(report.preparedPages(), 0), expected);

    // Bands follow each other from the top margin; the title comes before the
    // page header; the page footer sits on the bottom margin.
    const PreparedReport &prepared = report.preparedPages();
    const double top = 10 * ReportUnits::PixelsPerMm;
    EXPECT_NEAR(findText(prepared, 0, QStringLiteral("Artikelliste"))->rect.top(), top, 0.01);
    // Bands follow each other by their heights, not their design tops: title 30, page header 20
    // and group header 20 put Sencha at top + 70 and Gyokuro 18 px lower at top + 88.
    EXPECT_NEAR(findText(prepared, 0, QStringLiteral("Seite"))->rect.top(), top + 30, 0.01);
    EXPECT_NEAR(findText(prepared, 0, QStringLiteral("Gruppe Grün"))->rect.top(), top + 50, 0.01);
    EXPECT_NEAR(findText(prepared, 0, QStringLiteral("Sencha"))->rect.top(), top + 70, 0.01);
    EXPECT_NEAR(findText(prepared, 0, QStringLiteral("Gyokuro"))->rect.top(), top + 88, 0.01);
    // The page footer is 20 px high and its 18 px text starts at the band's top, so the text ends
    // 2 px above the bottom margin.
    EXPECT_NEAR(findText(prepared, 0, QStringLiteral("Seitensumme"))->rect.bottom(), pageHeightPx - bottomMarginPx - 2,
                0.01);

    // The highlight colours the negative price only.
    EXPECT_EQ(QColor::fromRgba(findText(prepared, 0, QStringLiteral("-2,50"))->color), QColor(Qt::red));
    EXPECT_EQ(QColor::fromRgba(findText(prepared, 0, QStringLiteral("12,50"))->color), QColor(Qt::black));
    // The prepared item keeps its alignment as a quint8.
    EXPECT_EQ(findText(prepared, 0, QStringLiteral("12,50"))->hAlign, static_cast<quint8>(HAlign::Right));
}

TEST(Preparation, LongListBreaksPagesWithPageSumsAndNumbers)
{
    Report report;
    buildList(report);
    QList<QVariantList> rows;
    for (int i = 1; i <= 130; ++i)
        rows.append({i <= 70 ? "A" : "B", QStringLiteral("Artikel %1").arg(i), i});
    auto data = articles(rows);
    report.addDataSet(data.get());
    ASSERT_TRUE(report.prepare()) << report.errors().join('\n').toStdString();
    const PreparedReport &prepared = report.preparedPages();
    const int pages = report.preparedPageCount();
    ASSERT_GE(pages, 3);

    // No article may reach into the 20 px page footer above the bottom margin.
    const double footerTop = pageHeightPx - bottomMarginPx - 20;
    double pageSums = 0;
    int nextArticle = 1;
    for (int page = 0; page < pages; ++page) {
        EXPECT_NE(findText(prepared, page, QStringLiteral("Seite %1 von %2").arg(page + 1).arg(pages)), nullptr)
            << "page " << page + 1;
        // The title prints on the first page only.
        EXPECT_EQ(findText(prepared, page, QStringLiteral("Artikelliste")) != nullptr, page == 0);
        double sumOnPage = 0;
        for (const PreparedItem &item : prepared.pages.at(page).items) {
            // Articles must appear in ascending order across pages, none skipped or doubled, and
            // each page sum is built from the articles found on that page.
            if (item.text.startsWith(QStringLiteral("Artikel "))) {
                EXPECT_EQ(item.text, QStringLiteral("Artikel %1").arg(nextArticle));
                sumOnPage += nextArticle++;
                EXPECT_LE(item.rect.bottom(), footerTop + 0.01) << item.text.toStdString();
            }
        }
        const PreparedItem *pageSum = findText(prepared, page, QStringLiteral("Seitensumme"));
        ASSERT_NE(pageSum, nullptr);
        EXPECT_EQ(pageSum->text, QStringLiteral("Seitensumme %1,00").arg(static_cast<int>(sumOnPage)));
        pageSums += sumOnPage;
    }
    EXPECT_EQ(nextArticle, 131);
    EXPECT_EQ(pageSums, 130 * 131 / 2);
    EXPECT_NE(findText(prepared, pages - 1, QStringLiteral("Total 8.515,00 Anzahl 130")), nullptr);
    int groupSums = 0;
    for (int page = 0; page < pages; ++page) {
        groupSums += findText(prepared, page, QStringLiteral("Summe A: 2.485,00")) != nullptr;
        groupSums += findText(prepared, page, QStringLiteral("Summe B: 6.030,00")) != nullptr;
    }
    // Each group footer prints once in the whole report, whatever page it lands on.
    EXPECT_EQ(groupSums, 2);
}

TEST(Preparation, StretchedBandSplitsAcrossThePageBreak)
{
    Report report;
    ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
    // The 900 px title leaves too little room on page 1 for the 60 lines, which forces the split.
    ReportBand *filler = addBand(page, ReportBand::Kind::ReportTitle, QStringLiteral("Title"), 0, 900);
    addText(filler, QStringLiteral("Filler"), QStringLiteral("Kopf"), QRectF(0, 0, 100, 20));
    ReportBand *body = addBand(page, ReportBand::Kind::MasterData, QStringLiteral("Body"), 1000, 20);
    body->stretch = true;
    body->allowSplit = true;
    QStringList paragraphs;
    for (int i = 1; i <= 60; ++i)
        paragraphs << QStringLiteral("Zeile %1").arg(i);
    // Sixty lines in a 20 px box; ActualHeight lets the text grow to its lines and stretch lets
    // the band grow with it.
    ReportText *text = addText(body, QStringLiteral("Long"), paragraphs.join('\n'), QRectF(0, 0, 400, 20));
    text->stretchMode = StretchMode::ActualHeight;
    // "Ende" starts just under the text's design box; ShiftMode::Always moves it down by as much
    // as the text grew.
    ReportText *below = addText(body, QStringLiteral("Below"), QStringLiteral("Ende"), QRectF(0, 20, 100, 18));
    below->shiftMode = ShiftMode::Always;

    ASSERT_TRUE(report.prepare()) << report.errors().join('\n').toStdString();
    ASSERT_EQ(report.preparedPageCount(), 2);
    const PreparedReport &prepared = report.preparedPages();
    const PreparedItem *first = findText(prepared, 0, QStringLiteral("Zeile 1\n"));
    const PreparedItem *second = findText(prepared, 1, QStringLiteral("Zeile "));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const QStringList firstLines = first->text.split('\n');
    const QStringList secondLines = second->text.split('\n');
    // The two parts together must hold every line exactly once, in order.
    EXPECT_EQ(firstLines + secondLines, paragraphs);
    EXPECT_GT(firstLines.size(), 5);
    EXPECT_LE(first->rect.bottom(), pageHeightPx - bottomMarginPx + 0.01);
    const double lineHeight = TextLayout::lineHeight(ReportFont());
    // Page 1 takes as many whole lines as fit: with the 1 px offset used here, n lines fit above
    // the bottom margin and n + 1 would not.
    EXPECT_LE(first->rect.top() + 1 + firstLines.size() * lineHeight, pageHeightPx - bottomMarginPx + 0.01);
    EXPECT_GT(first->rect.top() + 1 + (firstLines.size() + 1) * lineHeight, pageHeightPx - bottomMarginPx);
    // The continuation starts at the top margin, since the page has no header.
    EXPECT_NEAR(second->rect.top(), 10 * ReportUnits::PixelsPerMm, 0.01);
    // The object below the stretched text shifted down and follows its end.
    const PreparedItem *end = findText(prepared, 1, QStringLiteral("Ende"));
    ASSERT_NE(end, nullptr);
    EXPECT_GE(end->rect.top(), second->rect.bottom() - 0.01);
}

TEST(Preparation, BandThatDoesNotFitMovesWholeToTheNextPage)
{
    Report report;
    ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
    // The 1000 px title leaves less than 150 px, and the body may not split, so it moves whole and
    // keeps its full height.
    addBand(page, ReportBand::Kind::ReportTitle, QStringLiteral("Title"), 0, 1000);
    ReportBand *body = addBand(page, ReportBand::Kind::MasterData, QStringLiteral("Body"), 1000, 150);
    addText(body, QStringLiteral("Block"), QStringLiteral("Block"), QRectF(0, 0, 100, 150));
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.preparedPageCount(), 2);
    EXPECT_EQ(findText(report.preparedPages(), 0, QStringLiteral("Block")), nullptr);
    ASSERT_NE(findText(report.preparedPages(), 1, QStringLiteral("Block")), nullptr);
    EXPECT_NEAR(findText(report.preparedPages(), 1, QStringLiteral("Block"))->rect.height(), 150, 0.01);
}

TEST(Preparation, ColumnsFillRowsAcrossThenDown)
{
    Report report;
    ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
    page->leftMargin = 5;
    // Label i lands at column i % 3 and row i / 3 with a pitch of 200 + 20 = 220 px; L5 (i = 4) is
    // at left + 220, top + 100.
    ReportBand *labels = addBand(page, ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"), 0, 100);
    labels->dataSetName = QStringLiteral("Data");
    labels->columns = 3;
    labels->columnWidth = 200;
    labels->columnGap = 20;
    addText(labels, QStringLiteral("Label"), QStringLiteral("[<Data.\"Name\">]"), QRectF(0, 0, 180, 20));
    ReportBand *summary = addBand(page, ReportBand::Kind::ReportSummary, QStringLiteral("Summary"), 200, 20);
    addText(summary, QStringLiteral("After"), QStringLiteral("Ende"), QRectF(0, 0, 100, 20));
    QList<QVariantList> rows;
    for (int i = 1; i <= 7; ++i)
        rows.append({"", QStringLiteral("L%1").arg(i), 0});
    auto data = articles(rows);
    report.addDataSet(data.get());
    ASSERT_TRUE(report.prepare());
    const PreparedReport &prepared = report.preparedPages();
    const double left = 5 * ReportUnits::PixelsPerMm;
    const double top = 10 * ReportUnits::PixelsPerMm;
    for (int i = 0; i < 7; ++i) {
        const PreparedItem *label = findText(prepared, 0, QStringLiteral("L%1").arg(i + 1));
        ASSERT_NE(label, nullptr);
        EXPECT_NEAR(label->rect.left(), left + (i % 3) * 220, 0.01) << i;
        EXPECT_NEAR(label->rect.top(), top + (i / 3) * 100, 0.01) << i;
    }
    // Seven labels take three rows of 100 px, so the summary starts at top + 300.
    EXPECT_NEAR(findText(prepared, 0, QStringLiteral("Ende"))->rect.top(), top + 300, 0.01);
}

TEST(Preparation, ValuesComeFromVariablesUserDataAndTheUnknownNameEvent)
{
    Report report;
    report.setFileName(QStringLiteral("/tmp/Rechnung.FR3"));
    ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
    ReportBand *data = addBand(page, ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"), 0, 20);
    data->dataSetName = QStringLiteral("Data");
    addText(data, QStringLiteral("Line"),
            QStringLiteral("[Line#]/[<Data.\"Nr\">] [BenutzerName] [<Adressen.Name>] [Kunde]"), QRectF(0, 0, 600, 20));
    ReportUserDataSet users(QStringLiteral("Data"));
    users.fields = {QStringLiteral("Nr")};
    users.rangeCount = 3;
    // rangeCount 3 gives records 0, 1 and 2, so Nr prints 0, 10 and 20.
    users.onGetValue = [](const QString &, int record) { return record * 10; };
    report.addDataSet(&users);
    report.variables().set(QStringLiteral("BenutzerName"), QStringLiteral("Vreni"));
    QStringList asked;
    // Names the report can't resolve are passed here; only Adressen.Name is marked handled, so the
    // "Meier" returned for Kunde is not used.
    report.onGetValue = [&asked](const QString &name, bool *handled) {
        asked << name;
        *handled = name == QLatin1String("Adressen.Name");
        return QVariant(QStringLiteral("Meier"));
    };
    // The unknown name fails prepare, yet the pages are still built, Kunde prints as nothing, and
    // three rows give a single error naming the file without its folder and the text object.
    EXPECT_FALSE(report.prepare());
    EXPECT_EQ(pageTexts(report.preparedPages(), 0),
              (QStringList{QStringLiteral("1/0 Vreni Meier "), QStringLiteral("2/10 Vreni Meier "),
                           QStringLiteral("3/20 Vreni Meier ")}));
    ASSERT_EQ(report.errors().size(), 1);
    EXPECT_EQ(report.errors().first(), QStringLiteral("Rechnung.FR3: Line: unknown name \"Kunde\""));
    EXPECT_TRUE(asked.contains(QStringLiteral("Kunde")));
}

TEST(Preparation, PreparingAgainKeepsOrDropsEarlierPages)
{
    Report report;
    ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
    ReportBand *data = addBand(page, ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"), 0, 20);
    // Without a data set, rowCount alone prints the band twice.
    data->rowCount = 2;
    addText(data, QStringLiteral("Text"), QStringLiteral("Zeile [Line#] Seite [Page#]/[TotalPages#]"),
            QRectF(0, 0, 300, 20));
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(report.preparedPageCount(), 1);
    // prepare(false) keeps the earlier page and appends a new run, whose Line#, Page# and
    // TotalPages# count within that run only.
    ASSERT_TRUE(report.prepare(false));
    EXPECT_EQ(report.preparedPageCount(), 2);
    EXPECT_EQ(pageTexts(report.preparedPages(), 1),
              (QStringList{QStringLiteral("Zeile 1 Seite 1/1"), QStringLiteral("Zeile 2 Seite 1/1")}));
    // prepare(true) drops the earlier pages before preparing.
    ASSERT_TRUE(report.prepare(true));
    EXPECT_EQ(report.preparedPageCount(), 1);
    report.clearPreparedPages();
    EXPECT_EQ(report.preparedPageCount(), 0);
}

TEST(Preparation, TotalPagesInsideAnExpressionTakesASecondPass)
{
    Report report;
    ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
    // Seven 300 px rows fill three pages; the footer needs TotalPages# inside an expression, so
    // page 1 must read "Fortsetzung 2", page 2 "Fortsetzung 1" and page 3 "Schluss 0".
    ReportBand *data = addBand(page, ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"), 0, 300);
    data->rowCount = 7;
    addText(data, QStringLiteral("Text"), QStringLiteral("[Line#]"), QRectF(0, 0, 300, 20));
    addText(addBand(page, ReportBand::Kind::PageFooter, QStringLiteral("Footer"), 400, 20), QStringLiteral("Where"),
            QStringLiteral("[IIF(Page# = TotalPages#, 'Schluss', 'Fortsetzung')] [TotalPages# - Page#]"),
            QRectF(0, 0, 300, 20));
    ASSERT_TRUE(report.prepare()) << report.errors().join('\n').toStdString();
    const int pages = report.preparedPageCount();
    ASSERT_EQ(pages, 3);
    for (int i = 0; i < pages; ++i) {
        const QString expected =
            i + 1 == pages ? QStringLiteral("Schluss 0") : QStringLiteral("Fortsetzung %1").arg(pages - i - 1);
        EXPECT_NE(findText(report.preparedPages(), i, expected), nullptr) << i;
    }
}

TEST(Preparation, GroupHeaderCanStartANewPage)
{
    Report report;
    buildList(report);
    // Each group after the first starts a page: A (1 + 2) on page 1, B (3) on page 2, C (4) on
    // page 3, and page 2's page sum is just B's 3.
    report.design().findBand(QStringLiteral("GroupHeader1"))->startNewPage = true;
    auto data = articles({{"A", "a1", 1}, {"A", "a2", 2}, {"B", "b1", 3}, {"C", "c1", 4}});
    report.addDataSet(data.get());
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.preparedPageCount(), 3);
    EXPECT_NE(findText(report.preparedPages(), 0, QStringLiteral("Summe A: 3,00")), nullptr);
    EXPECT_NE(findText(report.preparedPages(), 1, QStringLiteral("Gruppe B")), nullptr);
    EXPECT_NE(findText(report.preparedPages(), 2, QStringLiteral("Summe C: 4,00")), nullptr);
    EXPECT_NE(findText(report.preparedPages(), 2, QStringLiteral("Seite 3 von 3")), nullptr);
    EXPECT_NE(findText(report.preparedPages(), 1, QStringLiteral("Seitensumme 3,00")), nullptr);
}

TEST(Preparation, EmptyDataSetPrintsNoGroupsOrRows)
{
    Report report;
    buildList(report);
    auto data = articles({});
    report.addDataSet(data.get());
    ASSERT_TRUE(report.prepare());
    // With no rows, no group header, footer or data band prints, but title, header, summary and
    // page footer still do, with sums of 0 and a count of 0.
    EXPECT_EQ(pageTexts(report.preparedPages(), 0),
              (QStringList{QStringLiteral("Artikelliste"), QStringLiteral("Seite 1 von 1"),
                           QStringLiteral("Total 0,00 Anzahl 0"), QStringLiteral("Seitensumme 0,00")}));
}

TEST(Preparation, MissingDataSetIsAnError)
{
    Report report;
    buildList(report);
    // Without the data set prepare fails, reports the missing name and still leaves one prepared
    // page.
    EXPECT_FALSE(report.prepare());
    ASSERT_FALSE(report.errors().isEmpty());
    EXPECT_TRUE(report.errors().first().contains(QStringLiteral("data set \"Data\" not found")));
    EXPECT_EQ(report.preparedPageCount(), 1);
}
