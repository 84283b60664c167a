// A list report over a user data set to PDF, beside drawing the same texts
// at the same places straight into a QPdfWriter, and the same list read
// from an SQLite table through the database data set.
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbSession.h"
#include "data/engine/Zeb_DbTable.h"
#include "reports/DisplayFormat.h"
#include "reports/Report.h"
#include "reports/ReportDbDataSet.h"
#include "reports/ReportText.h"
#include "reports/ReportUnits.h"
#include "reports/ReportUserDataSet.h"
#include "reports/TextLayout.h"
#include "reports/Zeb_FR3_DM.h"
#include "reports/Zeb_ReportGrid.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {
// Heights in report units shared by buildList and BM_DirectPdf; BM_DirectPdf divides the page
// height left after margins, header and footer by rowHeight to get its rows per page.
constexpr double rowHeight = 24;
constexpr double headerHeight = 24;
constexpr double footerHeight = 20;

// Name for a zero-based row: the four base names repeat every four rows and the row number is
// appended, so row 5 gives names.at(1) plus " 5", that is "Ölmühle Früchtetee 5". The static list
// is built once, on the first call.
QString articleName(int row)
{
    static const QStringList names{QStringLiteral("Grüntee Sencha"), QStringLiteral("Ölmühle Früchtetee"),
                                   QStringLiteral("Darjeeling First Flush"), QStringLiteral("Kräutermischung Süß")};
    return names.at(row % 4) + QStringLiteral(" %1").arg(row);
}

// Price that repeats every 97 rows: row 100 gives 100 % 97 = 3, so 3 * 1.25 + 0.05 = 3.80, and the
// highest price is 96 * 1.25 + 0.05 = 120.05.
double articlePrice(int row)
{
    return (row % 97) * 1.25 + 0.05;
}

// Uses the same pattern and separators as the display format of the Preis text in buildList, so
// the direct drawing prints the same price strings as the report.
QString money(double value)
{
    return formatValue(QStringLiteral("%2.2m"), value, QLatin1Char('.'), QLatin1Char('\''));
}

// Builds one text object and moves the unique_ptr into addObject, so the band holds the object
// from then on.
void addText(ReportBand *band, const QString &name, const QString &text, const QRectF &bounds, HAlign align)
{
    auto object = std::make_unique<ReportText>();
    object->name = name;
    object->text = text;
    object->setBounds(bounds);
    object->hAlign = align;
    band->addObject(std::move(object));
}

// Lays out one page with three bands: a page header with the title, a master data band bound to
// the data set named "Data" with one text per field, and a page footer with the page number. The
// field texts use the [<Data."Field">] form, so their names must match the fields that both data
// sets provide.
void buildList(Report &report)
{
    ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
    auto header = std::make_unique<ReportBand>(ReportBand::Kind::PageHeader, QStringLiteral("PageHeader1"));
    header->height = headerHeight;
    addText(header.get(), QStringLiteral("Head"), QStringLiteral("Artikelliste"), QRectF(0, 0, 400, 20), HAlign::Left);
    page->addBand(std::move(header));
    auto data = std::make_unique<ReportBand>(ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"));
    data->top = 50;
    data->height = rowHeight;
    data->dataSetName = QStringLiteral("Data");
    addText(data.get(), QStringLiteral("Nr"), QStringLiteral("[<Data.\"Nr\">]"), QRectF(0, 0, 60, rowHeight),
            HAlign::Left);
    addText(data.get(), QStringLiteral("Name"), QStringLiteral("[<Data.\"Name\">]"), QRectF(60, 0, 440, rowHeight),
            HAlign::Left);
    // Preis is built by hand rather than through addText because it also needs a display format,
    // which renders the number as money, right-aligned in the 500 to 700 cell.
    auto price = std::make_unique<ReportText>();
    price->name = QStringLiteral("Preis");
    price->text = QStringLiteral("[<Data.\"Preis\">]");
    price->setBounds(QRectF(500, 0, 200, rowHeight));
    price->hAlign = HAlign::Right;
    price->displayFormat =
        DisplayFormat{DisplayFormat::Kind::Number, QStringLiteral("%2.2m"), QLatin1Char('.'), QLatin1Char('\'')};
    data->addObject(std::move(price));
    page->addBand(std::move(data));
    auto footer = std::make_unique<ReportBand>(ReportBand::Kind::PageFooter, QStringLiteral("PageFooter1"));
    footer->top = 200;
    footer->height = footerHeight;
    addText(footer.get(), QStringLiteral("PageNo"), QStringLiteral("Seite [Page#]"), QRectF(500, 0, 200, 18),
            HAlign::Right);
    page->addBand(std::move(footer));
}

// On Linux ru_maxrss is the process's high-water mark in kilobytes, so it never falls: a benchmark
// that runs after a larger one reports at least that one's peak.
long peakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Estimates the memory held by the prepared pages. Each page counts its struct plus the reserved
// room of its item list, and each item adds its text capacity at two bytes per UTF-16 character
// plus the capacity of its data. Using capacities rather than sizes counts unused reserved room
// too. For example, one page with room for 3 items, holding one item with a 10-character text
// capacity and data capacity 0, adds sizeof(PreparedPage) + 3 * sizeof(PreparedItem) + 20.
qint64 preparedBytes(const PreparedReport &prepared)
{
    qint64 bytes = 0;
    for (const PreparedPage &page : prepared.pages) {
        bytes += sizeof(PreparedPage) + page.items.capacity() * sizeof(PreparedItem);
        for (const PreparedItem &item : page.items)
            bytes += item.text.capacity() * 2 + item.data.capacity();
    }
    return bytes;
}

void BM_ReportListToPdf(benchmark::State &state)
{
    // The row count is the Arg registered below, either 2500 or 10000.
    const int rows = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    // The data set lives outside the loop, so the address handed to each fresh Report stays valid
    // in every iteration; onGetValue produces its rows on demand.
    ReportUserDataSet data(QStringLiteral("Data"));
    data.fields = {QStringLiteral("Nr"), QStringLiteral("Name"), QStringLiteral("Preis")};
    data.rangeCount = rows;
    // record is zero-based, hence Nr = record + 1. Any field other than Nr and Name yields the
    // price, which matches the values fillArticleTable inserts.
    data.onGetValue = [](const QString &field, int record) -> QVariant {
        if (field == QLatin1String("Nr"))
            return record + 1;
        if (field == QLatin1String("Name"))
            return articleName(record);
        return articlePrice(record);
    };
    int pages = 0;
    qint64 bytes = 0;
    // Each iteration builds, prepares and exports a new report into the same file, overwriting it.
    // pages and bytes keep only the last iteration's values for the counters.
    for (auto _ : state) {
        Report report;
        buildList(report);
        report.addDataSet(&data);
        ExportOptions options;
        options.fileName = dir.filePath(QStringLiteral("liste.pdf"));
        // The || short-circuits, so a failed prepare skips the export.
        if (!report.prepare() || !report.exportTo(QStringLiteral("PDF"), options))
            state.SkipWithError("report failed");
        pages = report.preparedPageCount();
        bytes = preparedBytes(report.preparedPages());
    }
    state.counters["pages"] = pages;
    state.counters["prepared_KiB"] = static_cast<double>(bytes) / 1024.0;
    state.counters["peak_rss_MiB"] = static_cast<double>(peakMemoryKb()) / 1024.0;
}

// "Data" (Nr, Name, Preis) with the rows of the user data set above.
bool fillArticleTable(DbDatabase &db, int rows)
{
    // Creates the table, then inserts all rows inside one transaction that is committed at the
    // end. Any failing step returns false without reaching commit.
    DbTableDef def(QStringLiteral("Data"));
    def.addField(QStringLiteral("Nr"), DbFieldType::Integer);
    def.addField(QStringLiteral("Name"), DbFieldType::String, 60);
    def.addField(QStringLiteral("Preis"), DbFieldType::Float);
    def.setPrimaryKey({QStringLiteral("Nr")});
    if (!db.createTable(def) || !db.beginTransaction())
        return false;
    for (int row = 0; row < rows; ++row) {
        // The three ? placeholders are bound in order from the list. The values come from the same
        // generators as the user data set, so both report benchmarks print identical rows.
        if (!db.execSql(QStringLiteral("INSERT INTO Data (Nr, Name, Preis) VALUES (?, ?, ?)"),
                        {row + 1, articleName(row), articlePrice(row)}))
            return false;
    }
    return db.commit();
}

void BM_ReportTableToPdf(benchmark::State &state)
{
    // The database is created and filled once, before the timing loop, in a folder of the
    // temporary directory. Only report preparation and export are timed.
    const int rows = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const DbSession session(DbEngine::Sqlite);
    const QString folder = dir.filePath(QStringLiteral("data"));
    DbDatabase db(session);
    db.setPath(folder);
    if (session.createDatabase(folder) || !db.open() || !fillArticleTable(db, rows)) {
        state.SkipWithError("database failed");
        return;
    }
    // The table and its data set outlive the loop; each new Report receives the data set's address
    // again.
    DbTable table(&db);
    table.setTableName(QStringLiteral("Data"));
    ReportDbDataSet data(QStringLiteral("Data"), &table);
    int pages = 0;
    for (auto _ : state) {
        Report report;
        buildList(report);
        report.addDataSet(&data);
        ExportOptions options;
        options.fileName = dir.filePath(QStringLiteral("tabelle.pdf"));
        if (!report.prepare() || !report.exportTo(QStringLiteral("PDF"), options))
            state.SkipWithError("report failed");
        pages = report.preparedPageCount();
    }
    state.counters["pages"] = pages;
    state.counters["peak_rss_MiB"] = static_cast<double>(peakMemoryKb()) / 1024.0;
}

// The same texts at the same places, drawn straight into a QPdfWriter.
void BM_DirectPdf(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    // Works in report units for an A4 height of 297 mm with 10 mm margins. rowsPerPage truncates
    // to the whole rows that fit between the header and the footer; positions are scaled to device
    // units by scale below.
    const double margin = 10 * ReportUnits::PixelsPerMm;
    const double pageHeight = 297 * ReportUnits::PixelsPerMm;
    const int rowsPerPage = static_cast<int>((pageHeight - 2 * margin - headerHeight - footerHeight) / rowHeight);
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath(QStringLiteral("direkt.pdf")));
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Zero writer margins put the painter origin at the paper corner, so the code adds margin
        // to every position itself.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // Converts report units to the writer's resolution.
        const double scale = writer.resolution() / ReportUnits::PixelsPerInch;
        // The font comes from a default ReportFont through TextLayout, so its metrics match those
        // the report engine uses for its texts.
        const QFont font = TextLayout::fontFor(ReportFont(), &writer, scale);
        painter.setFont(font);
        const QFontMetricsF metrics(font, &writer);
        pages = 0;
        for (int row = 0; row < rows; ++row) {
            // A row with onPage 0 opens a page. For every row but the first, the previous page
            // first gets its footer number and newPage is called. With rowsPerPage R, row R draws
            // "Seite 1", starts page 2 and then draws its header.
            const int onPage = row % rowsPerPage;
            if (onPage == 0) {
                if (row > 0) {
                    const QString number = QStringLiteral("Seite %1").arg(pages);
                    // Right alignment by hand: the text's advance is subtracted from margin + 698,
                    // two units inside the 500 to 700 cell that buildList gives the page number
                    // and the price. Adding the ascent turns the top position into the baseline
                    // that drawText expects.
                    painter.drawText(QPointF((margin + 698) * scale - metrics.horizontalAdvance(number),
                                             (pageHeight - margin - footerHeight + 1) * scale + metrics.ascent()),
                                     number);
                    writer.newPage();
                }
                ++pages;
                painter.drawText(QPointF((margin + 2) * scale, (margin + 1) * scale + metrics.ascent()),
                                 QStringLiteral("Artikelliste"));
            }
            // The row top is below the margin and the page header, one unit lower, and the ascent
            // gives the baseline. Nr and Name start two units inside their cells, which begin at 0
            // and 60.
            const double y = (margin + headerHeight + onPage * rowHeight + 1) * scale + metrics.ascent();
            painter.drawText(QPointF((margin + 2) * scale, y), QString::number(row + 1));
            painter.drawText(QPointF((margin + 62) * scale, y), articleName(row));
            const QString price = money(articlePrice(row));
            painter.drawText(QPointF((margin + 698) * scale - metrics.horizontalAdvance(price), y), price);
        }
        // The loop writes a footer only when it starts the next page, so the last page's number is
        // drawn here. With no rows, pages stays 0 and the single page shows "Seite 0".
        const QString number = QStringLiteral("Seite %1").arg(pages);
        painter.drawText(QPointF((margin + 698) * scale - metrics.horizontalAdvance(number),
                                 (pageHeight - margin - footerHeight + 1) * scale + metrics.ascent()),
                         number);
        // Ends painting inside the timed region, which finishes this iteration's PDF file.
        painter.end();
    }
    state.counters["pages"] = pages;
    state.counters["peak_rss_MiB"] = static_cast<double>(peakMemoryKb()) / 1024.0;
}
// A grid over "Data" with its three columns visible and nothing marked.
class ArticleGrid : public IReportGrid {
public:
    // Keeps the table pointer without owning it; the table must outlive the grid, as it does in
    // BM_PrintList.
    explicit ArticleGrid(DbTable *table) : table(table) {}
    DbDataSet *GridDataSet() override { return table; }
    bool GridIsQuery() const override { return false; }
    QList<qint64> SelectedRows() override { return {}; }
    void SelectCurrentRowOnly() override {}
    // Three column entries for Nr, Name and Preis, in the table's field order.
    QList<TReportGridColumn> VisibleColumns() override
    {
        return {{QStringLiteral("Nr"), QStringLiteral("Nr"), 60, 10, 1},
                {QStringLiteral("Name"), QStringLiteral("Name"), 400, 10, 0},
                {QStringLiteral("Preis"), QStringLiteral("Preis"), 100, 10, 1}};
    }
    void BeginPrint() override {}
    void EndPrint() override {}

private:
    DbTable *table;
};

// The list template: the page header and footer of the baseline and the
// sample cells the list layout clones per column.
QString writeListTemplate(const QString &path)
{
    // Starts from the baseline list, then adds a column header band at top 25, between the page
    // header (height 24) and the master data band (top 50). The band holds one sample header text.
    Report report;
    buildList(report);
    ReportPage *page = report.design().findPage(QStringLiteral("Page1"));
    auto columnHeader = std::make_unique<ReportBand>(ReportBand::Kind::ColumnHeader, QStringLiteral("ColumnHeader1"));
    columnHeader->top = 25;
    columnHeader->height = rowHeight;
    ReportBand *headerBand = page->addBand(std::move(columnHeader));
    addText(headerBand, QStringLiteral("MemoHeader"), QStringLiteral("Spalte"), QRectF(0, 0, 100, 20), HAlign::Left);
    ReportBand *data = page->findBand(QStringLiteral("Masterdata1"));
    // Empties Masterdata1 by taking its front object until none remain, then leaves a single empty
    // MemoData sample cell.
    while (!data->objects().empty())
        data->takeObject(data->objects().front().get());
    addText(data, QStringLiteral("MemoData"), QString(), QRectF(0, 0, 100, 20), HAlign::Left);
    // BM_PrintList hands the saved file to doPrintGridFR3 as the template path.
    report.saveToFile(path);
    return path;
}

// "Print List" of a table: the module binds the grid's table, builds the
// layout from the grid's columns and prints it to a PDF file.
void BM_PrintList(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const DbSession session(DbEngine::Sqlite);
    const QString folder = dir.filePath(QStringLiteral("data"));
    DbDatabase db(session);
    db.setPath(folder);
    if (session.createDatabase(folder) || !db.open() || !fillArticleTable(db, rows)) {
        state.SkipWithError("database failed");
        return;
    }
    DbTable table(&db);
    table.setTableName(QStringLiteral("Data"));
    // Unlike in BM_ReportTableToPdf, the table is opened here, before the module binds it.
    if (!table.open()) {
        state.SkipWithError("table failed");
        return;
    }
    // The template, the data sets and the output file are set up once; each iteration only runs
    // the print.
    const QString templatePath = writeListTemplate(dir.filePath(QStringLiteral("GRIDREPORT.FR3")));
    TFR3_DM module;
    module.CreateTableDatasets({&table});
    module.printToFile = dir.filePath(QStringLiteral("liste.pdf"));
    ArticleGrid grid(&table);
    int pages = 0;
    for (auto _ : state) {
        // Every iteration prints the same grid and template again into the same PDF file. The page
        // count is read from the module's report after each print.
        if (!module.doPrintGridFR3(&grid, templatePath, TFR3_DM::ModePrint, false, true, true))
            state.SkipWithError("print failed");
        pages = module.report().preparedPageCount();
    }
    state.counters["pages"] = pages;
    state.counters["peak_rss_MiB"] = static_cast<double>(peakMemoryKb()) / 1024.0;
}
} // namespace

// Each benchmark runs once with 2500 rows and once with 10000 rows, reported in milliseconds.
BENCHMARK(BM_DirectPdf)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportListToPdf)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportTableToPdf)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintList)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The GUI application must exist before any QPdfWriter, font or metrics is used. It takes Qt's
    // arguments out of argv first, and benchmark::Initialize then parses the rest.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
