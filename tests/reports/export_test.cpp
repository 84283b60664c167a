/*
 * Tests the report export path end to end: an invoice-like report is built in memory, exported to
 * PDF, CSV, text, HTML, PNG, JPG, ODT or mail, and the written files are checked with external
 * tools such as pdftotext, pdffonts, pdfinfo and unzip. The InvoiceReport fixture owns both the
 * Report and the memory data set it reads, and exported() fills ExportOptions and records a test
 * failure with the report's errors when Report::exportTo fails. Most tests check the visible
 * result, such as the text, its position in points, the page count or the file names. Others check
 * the rules around the export: page lists, dialogs, unknown formats, folder creation and the
 * cleanup of mail attachments.
 */
#include "tests/reports/support/ReportTestSupport.h"

#include "reports/ExportFilter.h"
#include "reports/PageList.h"
#include "reports/PreparedReport.h"
#include "reports/Report.h"
#include "reports/ReportMemoryDataSet.h"
#include "reports/ReportText.h"
#include "reports/ReportUnits.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// PDF coordinates are in points and report coordinates are in pixels at 96 per inch, so one pixel
// is 0.75 pt. For example, a 20 px band is 15 pt tall.
constexpr double pointsPerPixel = 72.0 / 96.0;

// Sets the band's position and height before handing ownership to the page, and returns the page's
// pointer so callers can keep filling the band.
ReportBand *addBand(ReportPage *page, ReportBand::Kind kind, const QString &name, double top, double height)
{
    auto band = std::make_unique<ReportBand>(kind, name);
    band->top = top;
    band->height = height;
    return page->addBand(std::move(band));
}

// An invoice-like list: position, article, amount right-aligned in a
// column that ends at 700 px from the margin, and a page number.
class InvoiceReport {
public:
    // Builds one page with a bold header that carries the page number, and a master data band
    // bound to data set "Pos". The band shows number, article and a right-aligned amount formatted
    // with '.' as decimal and '\'' as thousands separator. Rows cycle through four articles and
    // amounts, so row i uses index i % 4. With rows = 5, for example, the fifth row repeats the
    // first article.
    explicit InvoiceReport(int rows)
        : data(QStringLiteral("Pos"), {QStringLiteral("Nr"), QStringLiteral("Artikel"), QStringLiteral("Betrag")})
    {
        ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
        addText(addBand(page, ReportBand::Kind::PageHeader, QStringLiteral("Header"), 0, 30), QStringLiteral("Head"),
                QStringLiteral("Rechnung Teehaus Zürich, Seite [Page#]"), QRectF(0, 0, 700, 24))
            ->font.bold = true;
        ReportBand *band = addBand(page, ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"), 40, 20);
        band->dataSetName = QStringLiteral("Pos");
        addText(band, QStringLiteral("Nr"), QStringLiteral("[<Pos.\"Nr\">]"), QRectF(0, 0, 40, 20));
        addText(band, QStringLiteral("Artikel"), QStringLiteral("[<Pos.\"Artikel\">]"), QRectF(40, 0, 400, 20));
        ReportText *amount =
            addText(band, QStringLiteral("Betrag"), QStringLiteral("[<Pos.\"Betrag\">]"), QRectF(500, 0, 200, 20));
        amount->hAlign = HAlign::Right;
        amount->displayFormat =
            DisplayFormat{DisplayFormat::Kind::Number, QStringLiteral("%2.2m"), QLatin1Char('.'), QLatin1Char('\'')};
        const QStringList names{QStringLiteral("Grüntee Sencha"), QStringLiteral("Ölmühle Spezial"),
                                QStringLiteral("Früchtetee \"Süß\"; lose"), QStringLiteral("Kräutermischung")};
        const QList<double> amounts{12.5, 1234.5, 7.05, 100000};
        for (int i = 0; i < rows; ++i)
            data.appendRow({i + 1, names.at(i % 4), amounts.at(i % 4)});
        // The data set is a member declared after report and is registered by pointer, so it must
        // live as long as the report is used.
        report.addDataSet(&data);
    }

    Report report;
    ReportMemoryDataSet data;
};

// Returns the path it was given, not a path computed by the export. Callers that rely on an added
// extension or on per-page file names build those paths themselves.
QString exported(Report &report, const QString &format, const QString &path, const QString &pages = QString())
{
    ExportOptions options;
    options.fileName = path;
    options.pageList = pages;
    options.author = QStringLiteral("Kalvorix®");
    options.subject = QStringLiteral("Kalvorix® PDF export");
    options.title = QStringLiteral("Rechnung");
    EXPECT_TRUE(report.exportTo(format, options)) << report.errors().join('\n').toStdString();
    return path;
}
} // namespace

// Each case gives the page-list text, the document's page count, the expected pages and whether
// parsing succeeds. The expectations show that results are sorted and free of duplicates
// ("3,1,1,2" gives 1,2,3), that an empty list means all pages, and that an open end runs to the
// last page. Ranges are clipped to the page count ("3-8" on 5 pages gives 3,4,5). A page beyond
// the count gives an empty list that still parses. Reversed ranges, zero, letters, two dashes and
// a leading dash are errors.
TEST(PageLists, ParseTableOfCases)
{
    struct Case {
        const char *text;
        int pageCount;
        QList<int> pages;
        bool ok;
    };
    const Case cases[] = {
        {"1,3,5-12", 20, {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}, true},
        {"", 3, {1, 2, 3}, true},
        {"2-", 4, {2, 3, 4}, true},
        {" 1 , 2 ", 5, {1, 2}, true},
        {"3,1,1,2", 5, {1, 2, 3}, true},
        {"3-8", 5, {3, 4, 5}, true},
        {"9", 5, {}, true},
        {"5-3", 10, {}, false},
        {"0", 10, {}, false},
        {"a", 5, {}, false},
        {"1-2-3", 5, {}, false},
        {"-2", 5, {}, false},
    };
    for (const Case &c : cases) {
        // Starts ok at the opposite of the expected value, so the check only passes if
        // parsePageList writes the flag.
        bool ok = !c.ok;
        EXPECT_EQ(parsePageList(QString::fromLatin1(c.text), c.pageCount, &ok), c.pages) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(PdfExport, TextUmlautsAndRightAlignedAmounts)
{
    QTemporaryDir dir;
    // Four rows cover each article and amount once, including umlauts, quotes, a semicolon and the
    // thousands separator.
    InvoiceReport invoice(4);
    const QString path = exported(invoice.report, QStringLiteral("pdf"), dir.filePath(QStringLiteral("rechnung.pdf")));
    const QString text = pdfToText(path);
    for (const char *expected : {"Rechnung Teehaus Zürich, Seite 1", "Grüntee Sencha", "Ölmühle Spezial",
                                 "Früchtetee \"Süß\"; lose", "12.50", "1'234.50", "7.05", "100'000.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // Every amount ends at the right edge of its column (minus the inner gap).
    const double rightEdge = (10 * ReportUnits::PixelsPerMm + 700 - 2) * pointsPerPixel;
    // Only the amount column holds words that start with a digit and contain '.', so this loop
    // sees exactly the four amounts, from top to bottom.
    int amounts = 0;
    double previousTop = 0;
    for (const PdfWord &word : pdfWords(path)) {
        if (!word.text.contains(QLatin1Char('.')) || !word.text.at(0).isDigit())
            continue;
        ++amounts;
        EXPECT_NEAR(word.box.right(), rightEdge, 0.6) << word.text.toStdString();
        EXPECT_GT(word.box.top(), previousTop);
        previousTop = word.box.top();
    }
    EXPECT_EQ(amounts, 4);
    // Row pitch is the band height: 20 px = 15 pt.
    const QList<PdfWord> words = pdfWords(path);
    QList<double> tops;
    // The number column ends 40 px after the margin, so a word "1" or "2" left of this edge is a
    // row number and not part of an amount or the header.
    const double numberColumnEnd = (10 * ReportUnits::PixelsPerMm + 40) * pointsPerPixel;
    for (const PdfWord &word : words) {
        if (word.box.right() < numberColumnEnd && (word.text == QLatin1String("1") || word.text == QLatin1String("2")))
            tops << word.box.top();
    }
    ASSERT_EQ(tops.size(), 2);
    EXPECT_NEAR(tops[1] - tops[0], 15.0, 0.05);
}

TEST(PdfExport, FontsEmbeddedAndDocumentInformation)
{
    QTemporaryDir dir;
    // The format is passed as "PDF" in upper case, so this also shows that format names are
    // matched without regard to case.
    InvoiceReport invoice(2);
    const QString path = exported(invoice.report, QStringLiteral("PDF"), dir.filePath(QStringLiteral("info.pdf")));
    const QString fonts = runTool(QStringLiteral("pdffonts"), {path});
    // pdffonts prints two heading lines before one line per font, so these are dropped. Every
    // remaining font must be a Liberation font marked as embedded.
    const QStringList fontLines = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fontLines.isEmpty()) << fonts.toStdString();
    for (const QString &line : fontLines) {
        EXPECT_TRUE(line.contains(QStringLiteral("Liberation"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString();
    }
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QStringLiteral("Author:          Kalvorix®"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Subject:         Kalvorix® PDF export"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           Rechnung"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
}

TEST(PdfExport, PageListChoosesPages)
{
    QTemporaryDir dir;
    // 150 rows are enough to fill at least three prepared pages, so the page list "3,1" has two
    // valid pages to choose from.
    InvoiceReport invoice(150);
    ASSERT_TRUE(invoice.report.prepare());
    const int pages = invoice.report.preparedPageCount();
    ASSERT_GE(pages, 3);
    const QString all = exported(invoice.report, QStringLiteral("pdf"), dir.filePath(QStringLiteral("all.pdf")));
    EXPECT_EQ(pdfPageCount(all), pages);
    const QString some = exported(invoice.report, QStringLiteral("pdf"), dir.filePath(QStringLiteral("some.pdf")),
                                  QStringLiteral("3,1"));
    EXPECT_EQ(pdfPageCount(some), 2);
    const QString text = pdfToText(some);
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 3")));
    EXPECT_FALSE(text.contains(QStringLiteral("Seite 2")));
    // The list "3,1" still gives page 1 before page 3, because the parsed list is sorted.
    EXPECT_LT(text.indexOf(QStringLiteral("Seite 1")), text.indexOf(QStringLiteral("Seite 3")));

    ExportOptions none;
    none.fileName = dir.filePath(QStringLiteral("none.pdf"));
    // A single page number past the end parses to an empty list, and the export must then fail
    // without creating the file.
    none.pageList = QStringLiteral("%1").arg(pages + 5);
    EXPECT_FALSE(invoice.report.exportTo(QStringLiteral("PDF"), none));
    EXPECT_FALSE(QFile::exists(none.fileName));
}

TEST(Export, UnknownFormatIsRefused)
{
    QTemporaryDir dir;
    InvoiceReport invoice(1);
    ExportOptions options;
    options.fileName = dir.filePath(QStringLiteral("x.xls"));
    EXPECT_FALSE(invoice.report.exportTo(QStringLiteral("XLS"), options));
    // Format names are echoed in the error as given, here "XLS".
    EXPECT_EQ(invoice.report.errors().last(), QStringLiteral("XLS unknown export type"));
    EXPECT_FALSE(QFile::exists(options.fileName));
}

TEST(Export, MissingFolderIsCreatedAndExtensionAdded)
{
    QTemporaryDir dir;
    InvoiceReport invoice(1);
    ExportOptions options;
    // Neither folder level exists yet, and the file name has no extension, so ".pdf" is appended
    // and the folder path is created.
    options.folder = dir.filePath(QStringLiteral("neu/tiefer"));
    options.fileName = QStringLiteral("Rechnung 17");
    ASSERT_TRUE(invoice.report.exportTo(QStringLiteral("pdf"), options));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("neu/tiefer/Rechnung 17.pdf"))));
}

TEST(Export, CsvRowsWithSemicolons)
{
    QTemporaryDir dir;
    InvoiceReport invoice(3);
    const QString path = exported(invoice.report, QStringLiteral("csv"), dir.filePath(QStringLiteral("liste.csv")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The CSV file starts with a UTF-8 byte order mark and uses CRLF line ends, so the mark is cut
    // off before splitting.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header line contains a comma but stays unquoted, because only semicolons and quotes
    // force quoting. The third article is wrapped in quotes, and its inner quotes are doubled.
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("Rechnung Teehaus Zürich, Seite 1"), QStringLiteral("1;Grüntee Sencha;12.50"),
                           QStringLiteral("2;Ölmühle Spezial;1'234.50"),
                           QStringLiteral("3;\"Früchtetee \"\"Süß\"\"; lose\";7.05")}));
}

TEST(Export, TextKeepsColumns)
{
    QTemporaryDir dir;
    InvoiceReport invoice(2);
    const QString path = exported(invoice.report, QStringLiteral("TXT"), dir.filePath(QStringLiteral("liste.txt")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // Two rows plus the header give three non-empty lines. Equal lengths for the two rows show
    // that the right-aligned amounts end in the same column.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].trimmed().startsWith(QStringLiteral("1 ")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Grüntee Sencha")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("12.50")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("1'234.50")));
    EXPECT_EQ(lines[1].size(), lines[2].size());
}

TEST(Export, HtmlAndImagesPerPage)
{
    QTemporaryDir dir;
    // 70 rows fill exactly two prepared pages. The HTML and image checks below depend on that
    // count.
    InvoiceReport invoice(70);
    ASSERT_TRUE(invoice.report.prepare());
    ASSERT_EQ(invoice.report.preparedPageCount(), 2);
    const QString html = exported(invoice.report, QStringLiteral("html"), dir.filePath(QStringLiteral("r.html")));
    QFile file(html);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    EXPECT_EQ(page.count(QStringLiteral("class=\"page\"")), 2);
    EXPECT_TRUE(page.contains(QStringLiteral("Ölmühle Spezial")));
    // Quotes in the text are written as &quot; entities in HTML.
    EXPECT_TRUE(page.contains(QStringLiteral("Früchtetee &quot;Süß&quot;; lose")));

    // Image exports write one file per page, with _1, _2 and so on placed before the extension. A
    // third file must not appear for a two-page report.
    exported(invoice.report, QStringLiteral("png"), dir.filePath(QStringLiteral("seite.png")));
    const QImage first(dir.filePath(QStringLiteral("seite_1.png")));
    const QImage second(dir.filePath(QStringLiteral("seite_2.png")));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(first.size(), QSize(1241, 1754));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("seite_3.png"))));
    // Something dark was drawn where the first row's text is.
    const int row = qRound((10 * ReportUnits::PixelsPerMm + 30 + 10) * 150 / 96.0);
    bool dark = false;
    for (int x = 0; x < first.width() && !dark; ++x)
        dark = qGray(first.pixel(x, row)) < 128;
    EXPECT_TRUE(dark);

    // With only page 2 chosen, the JPG is checked under the name it was given.
    exported(invoice.report, QStringLiteral("JPG"), dir.filePath(QStringLiteral("eins.jpg")), QStringLiteral("2"));
    EXPECT_FALSE(QImage(dir.filePath(QStringLiteral("eins.jpg"))).isNull());
}

TEST(Export, DialogChoosesTheFileOrCancels)
{
    QTemporaryDir dir;
    InvoiceReport invoice(1);
    QStringList suggested;
    QString answer = dir.filePath(QStringLiteral("gewaehlt.pdf"));
    // The hook gets the suggested path with the extension added and returns the chosen path. An
    // empty answer means the user cancelled.
    invoice.report.onExportDialog = [&](const QString &path) {
        suggested << path;
        return answer;
    };
    ExportOptions options;
    options.fileName = dir.filePath(QStringLiteral("vorschlag"));
    options.showDialog = true;
    ASSERT_TRUE(invoice.report.exportTo(QStringLiteral("PDF"), options));
    EXPECT_EQ(suggested, QStringList{dir.filePath(QStringLiteral("vorschlag.pdf"))});
    EXPECT_TRUE(QFile::exists(answer));
    // The file is written only under the chosen name, never under the suggested one.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("vorschlag.pdf"))));
    answer.clear();
    // An empty answer cancels, so the export fails. The hook is still called, which makes the
    // second entry in suggested.
    EXPECT_FALSE(invoice.report.exportTo(QStringLiteral("PDF"), options));
    options.showDialog = false;
    // Without the dialog, the hook is not called, so suggested stays at two entries.
    EXPECT_TRUE(invoice.report.exportTo(QStringLiteral("PDF"), options));
    EXPECT_EQ(suggested.size(), 2);
}

TEST(Export, OdtHoldsEveryTextRowInOrderWithPageBreaks)
{
    QTemporaryDir dir;
    InvoiceReport invoice(70);
    ASSERT_TRUE(invoice.report.prepare());
    ASSERT_EQ(invoice.report.preparedPageCount(), 2);
    // The extension is added to a name without one.
    exported(invoice.report, QStringLiteral("odt"), dir.filePath(QStringLiteral("rechnung")));
    const QString odt = dir.filePath(QStringLiteral("rechnung.odt"));
    const QString listing = runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), odt});
    EXPECT_TRUE(listing.contains(QStringLiteral("mimetype"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("content.xml"))) << listing.toStdString();
    EXPECT_EQ(runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), odt, QStringLiteral("mimetype")}),
              QStringLiteral("application/vnd.oasis.opendocument.text"));
    const QString content =
        runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), odt, QStringLiteral("content.xml")});
    const qsizetype first = content.indexOf(QStringLiteral("Rechnung Teehaus Zürich, Seite 1"));
    const qsizetype second = content.indexOf(QStringLiteral("Rechnung Teehaus Zürich, Seite 2"));
    EXPECT_GE(first, 0) << content.left(2000).toStdString();
    EXPECT_GT(second, first);
    EXPECT_GT(content.indexOf(QStringLiteral("Ölmühle Spezial")), first);
    // In 70 rows, the fourth article appears for i = 3, 7, ..., 67, that is (67 - 3) / 4 + 1 = 17
    // times.
    EXPECT_EQ(content.count(QStringLiteral("Kräutermischung")), 17);
    // The second page begins with a paragraph that breaks the page.
    EXPECT_TRUE(content.contains(QStringLiteral("fo:break-before=\"page\""))) << content.left(3000).toStdString();
}

TEST(Export, OdtKeepsAPageWithoutText)
{
    // Page 2 holds only a line: the document still has three pages, so the
    // third page's text must not move up onto the second.
    PreparedReport report;
    // Prepared items refer to fonts by an index into the report's font table, so the font is
    // registered first.
    const quint16 font = report.fontIndex(ReportFont());
    // A null entry makes a page that holds only a line item and no text.
    const char *const texts[] = {"Seite Eins", nullptr, "Seite Drei"};
    for (const char *text : texts) {
        PreparedPage page;
        // The page size is given in report pixels.
        page.width = 794;
        page.height = 1123;
        PreparedItem item;
        item.rect = QRectF(50, 50, 300, 20);
        item.font = font;
        if (text) {
            item.text = QString::fromUtf8(text);
        } else {
            item.kind = PreparedItem::Kind::Line;
        }
        page.items.append(item);
        report.pages.append(page);
    }
    QTemporaryDir dir;
    const QString odt = dir.filePath(QStringLiteral("leer.odt"));
    QString error;
    // The filter is called directly with zero-based page indexes 0, 1 and 2, bypassing
    // Report::exportTo.
    ASSERT_TRUE(OdtExportFilter().write(report, {0, 1, 2}, odt, ExportOptions(), &error)) << error.toStdString();
    const QString content =
        runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), odt, QStringLiteral("content.xml")});
    // The paragraph style that breaks the page, and the paragraphs using it.
    const QRegularExpression breakStyle(
        QStringLiteral("style:name=\"([^\"]+)\"[^>]*>\\s*<style:paragraph-properties[^>]*fo:break-before=\"page\""));
    const QRegularExpressionMatch match = breakStyle.match(content);
    ASSERT_TRUE(match.hasMatch()) << content.toStdString();
    const QString usage = QStringLiteral("<text:p text:style-name=\"%1\"").arg(match.captured(1));
    // Two uses mean that the empty page 2 still gets its own break, in addition to page 3.
    EXPECT_EQ(content.count(usage), 2) << content.toStdString();
    const qsizetype second = content.indexOf(usage);
    const qsizetype third = content.indexOf(usage, second + 1);
    // Between the break for page 2 and the break for page 3 there is no text, and page 3's text
    // comes after its own break.
    EXPECT_FALSE(content.mid(second, third - second).contains(QStringLiteral("Seite"))) << content.toStdString();
    EXPECT_GT(content.indexOf(QStringLiteral("Seite Drei")), third);
}

TEST(Export, MailExportHandsTheExportedFileAndTheFieldsToTheSender)
{
    InvoiceReport invoice(3);
    ReportMailExport &mail = invoice.report.mailExport;
    mail.mail.recipient = QStringLiteral("kunde@example.org");
    mail.mail.subject = QStringLiteral("Rechnung 17");
    mail.mail.body = {QStringLiteral("Guten Tag"), QStringLiteral("anbei die Rechnung")};
    mail.showDialog = false;
    // The hook sets the attachment's base name before the export. The checks below show that
    // ".pdf" is added to it.
    mail.onBeginExport = [](ReportMailExport &m) { m.innerFileName = QStringLiteral("Rechnung_17"); };
    ReportMail sent;
    QString textAtSending;
    mail.onSendMail = [&](const ReportMail &m) {
        sent = m;
        // The attachment is read inside the hook, because it is deleted once sending returns.
        textAtSending = pdfToText(m.attachments.value(0));
        // An empty return means the mail was sent. Any other text is the sender's error.
        return QString();
    };
    ASSERT_TRUE(invoice.report.exportTo(QStringLiteral("mail"), ExportOptions()))
        << invoice.report.errors().join('\n').toStdString();
    ASSERT_EQ(sent.attachments.size(), 1);
    const QString exportedFile = sent.attachments.first();
    EXPECT_EQ(QFileInfo(exportedFile).fileName(), QStringLiteral("Rechnung_17.pdf"));
    EXPECT_EQ(sent.recipient, QStringLiteral("kunde@example.org"));
    EXPECT_EQ(sent.subject, QStringLiteral("Rechnung 17"));
    EXPECT_EQ(sent.body, mail.mail.body);
    EXPECT_TRUE(textAtSending.contains(QStringLiteral("Grüntee Sencha"))) << textAtSending.toStdString();
    EXPECT_FALSE(QFile::exists(exportedFile)); // deleted after sending

    // A refused mail fails the export with the sender's text; the file stays when asked to.
    mail.deleteExportedFiles = false;
    QString keptFile;
    mail.onSendMail = [&keptFile](const ReportMail &m) {
        keptFile = m.attachments.value(0);
        return QStringLiteral("550 mailbox unavailable");
    };
    EXPECT_FALSE(invoice.report.exportTo(QStringLiteral("MAIL"), ExportOptions()));
    // The sender's text is reported with the format name in front, as it was given.
    EXPECT_EQ(invoice.report.errors().last(), QStringLiteral("MAIL: 550 mailbox unavailable"));
    EXPECT_TRUE(QFile::exists(keptFile)) << keptFile.toStdString();

    // The dialog may change the fields or cancel.
    int sendings = 0;
    mail.showDialog = true;
    mail.onSendMail = [&](const ReportMail &m) {
        ++sendings;
        sent = m;
        return QString();
    };
    // The dialog may edit the mail before sending. Returning false cancels the export, and no mail
    // is sent.
    mail.onDialog = [](ReportMail &m, bool) {
        m.cc = QStringLiteral("buchhaltung@example.org");
        return true;
    };
    EXPECT_TRUE(invoice.report.exportTo(QStringLiteral("MAIL"), ExportOptions()));
    EXPECT_EQ(sent.cc, QStringLiteral("buchhaltung@example.org"));
    mail.onDialog = [](ReportMail &, bool) { return false; };
    EXPECT_FALSE(invoice.report.exportTo(QStringLiteral("MAIL"), ExportOptions()));
    // Only the first dialog run sends a mail. The cancelled one does not reach onSendMail.
    EXPECT_EQ(sendings, 1);
}

// Two stations on one host mail at the same moment: the second sends while
// the first one's document is still waiting for its sending.
TEST(Export, MailExportsAtTheSameTimeKeepTheirDocumentsApart)
{
    // Temporary mail folders are expected under Temp/STATION_1 inside this work folder.
    ScopedWorkDir work;
    const QString stationTemp = work.filePath(QStringLiteral("Temp/STATION_1"));
    InvoiceReport first(3);
    InvoiceReport second(5);
    struct Sending {
        QString file;
        QString text;
        QFileDevice::Permissions folderMode;
    };
    Sending firstSending;
    Sending secondSending;
    bool firstPresentDuringSecond = false;
    // Reads the attachment's text and folder permissions while the file still exists, that is,
    // inside the send hook.
    auto record = [](const ReportMail &m, Sending *sending) {
        sending->file = m.attachments.value(0);
        sending->text = pdfToText(sending->file);
        sending->folderMode = QFile::permissions(QFileInfo(sending->file).absolutePath());
    };
    for (InvoiceReport *invoice : {&first, &second})
        invoice->report.mailExport.showDialog = false;
    second.report.mailExport.onSendMail = [&](const ReportMail &m) {
        record(m, &secondSending);
        firstPresentDuringSecond = QFile::exists(firstSending.file);
        return QString();
    };
    // The second export runs inside the first one's send hook, while the first attachment still
    // waits. The first file name is stored before that call, so the second hook can check that it
    // exists. It is read again after the call, so the text proves the nested export left it alone.
    first.report.mailExport.onSendMail = [&](const ReportMail &m) {
        firstSending.file = m.attachments.value(0);
        EXPECT_TRUE(second.report.exportTo(QStringLiteral("MAIL"), ExportOptions()))
            << second.report.errors().join('\n').toStdString();
        record(m, &firstSending);
        return QString();
    };
    ASSERT_TRUE(first.report.exportTo(QStringLiteral("MAIL"), ExportOptions()))
        << first.report.errors().join('\n').toStdString();

    EXPECT_NE(firstSending.file, secondSending.file);
    EXPECT_TRUE(firstPresentDuringSecond);
    // Each mail carries its own document: only the longer invoice lists the fourth article.
    EXPECT_TRUE(firstSending.text.contains(QStringLiteral("Grüntee Sencha"))) << firstSending.text.toStdString();
    // The first invoice has three rows, i = 0..2, so it never reaches the fourth article. The
    // second, with five rows, does.
    EXPECT_FALSE(firstSending.text.contains(QStringLiteral("Kräutermischung"))) << firstSending.text.toStdString();
    EXPECT_TRUE(secondSending.text.contains(QStringLiteral("Kräutermischung"))) << secondSending.text.toStdString();
    // Each export gets its own folder, open only to its owner, under the station folder. Both the
    // file and its folder are removed after sending.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser |
                                               QFileDevice::ExeUser;
    for (const Sending *sending : {&firstSending, &secondSending}) {
        const QString folder = QFileInfo(sending->file).absolutePath();
        EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(stationTemp).absoluteFilePath())
            << sending->file.toStdString();
        EXPECT_EQ(sending->folderMode, ownerOnly) << folder.toStdString();
        EXPECT_FALSE(QFile::exists(sending->file)) << sending->file.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    }
}
