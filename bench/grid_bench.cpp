// The grid frame on the article table of 1,000,000 rows, on SQLite and (when
// KALVO_PG_HOST/KALVO_PG_PORT name a server) PostgreSQL, offscreen. Each
// benchmark has a "Plain" twin: a QSqlQuery reading just the rows shown into
// a QStandardItemModel under a QTableView; "QSqlQueryModel" gives the Qt
// model for scale. A step counts once the screen is painted (the view is
// rendered after the rows it asked for were read).
// KALVO_GRID_BENCH_ROWS sets another row count (the memory figure of a run
// on 10,000 rows is the reference for the one on 1,000,000).
#include "ArticleTable.h"
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_ProcessIdentity.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbTable.h"
#include "ui/Zeb_EditTableFrame.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

// Slot 0 holds SQLite and slot 1 PostgreSQL. Slot 1 stays empty unless both server variables are
// set, and only then are PostgreSQL benchmarks registered, so FixtureOf never dereferences an
// empty slot.
std::unique_ptr<Fixture> g_fixtures[2];
// Each FrameWindow adds its model's row reads here when destroyed. main prints the total after all
// runs.
qint64 g_rowsRead = 0;

Fixture &FixtureOf(DbEngine engine)
{
    return *g_fixtures[engine == DbEngine::Sqlite ? 0 : 1];
}

// Seven columns, matching the seven values PlainWindow::show reads per row. Column index 1
// (artikelnummer) is the key PlainPageDown carries from page to page.
QString Columns()
{
    return QStringLiteral("datasetid, artikelnummer, bezeichnung, preis, bestand, datum, aktiv");
}

// A window with a grid frame bound to the article table.
struct FrameWindow {
    QWidget window;
    std::unique_ptr<DbTable> table;
    // Owned by window through its parent, which deletes it.
    TXDGridEditFrame *frame;

    // The table is bound to index ByNummer, so the frame shows articles in number order.
    explicit FrameWindow(DbDatabase *db)
    {
        table = std::make_unique<DbTable>(db);
        table->setTableName(QStringLiteral("Artikel"));
        table->setIndexName(QStringLiteral("ByNummer"));
        frame = new TXDGridEditFrame(&window);
        (new QVBoxLayout(&window))->addWidget(frame);
        // The 1000×700 size fixes how many rows a screen holds, for both the frame and the twin.
        window.resize(1000, 700);
    }
    // The destructor body runs before members are destroyed, so frame and its model are still
    // alive here.
    ~FrameWindow() { g_rowsRead += frame->GridModel()->RowsRead(); }

    // Shows and paints even when InitFrame failed. The result is returned for the caller to check.
    bool init()
    {
        const bool ok = frame->InitFrame(table.get());
        window.show();
        paint();
        return ok;
    }

    // The screen as the user sees it: the view painted, the rows it asked
    // for read, painted again.
    void paint()
    {
        // DoNotOptimize keeps the grabbed pixmap, so the rendering is not dropped as unused work.
        benchmark::DoNotOptimize(window.grab());
        frame->GridModel()->LoadPending();
        benchmark::DoNotOptimize(window.grab());
    }

    // Maps a field name to the grid column that shows it, compared case-sensitively. An unknown
    // name falls back to column 0.
    int column(const QString &field) const
    {
        const QList<TXDGridColumn> &columns = frame->GridModel()->Columns();
        for (int i = 0; i < columns.size(); ++i) {
            if (table->fieldDefs()[columns[i].field].name == field)
                return i;
        }
        return 0;
    }
};

// The twin: a table view over a standard item model filled with the rows one
// plain statement reads.
struct PlainWindow {
    QWidget window;
    QTableView *view;
    QStandardItemModel model;

    // Shown at once, so visibleRows measures the real viewport size.
    PlainWindow()
    {
        view = new QTableView(&window);
        (new QVBoxLayout(&window))->addWidget(view);
        view->setModel(&model);
        window.resize(1000, 700);
        window.show();
    }

    // Rows that fit the viewport, plus one for a partly visible row. A 660 px viewport with 30 px
    // rows gives 22 + 1 = 23.
    int visibleRows() const { return view->viewport()->height() / view->verticalHeader()->defaultSectionSize() + 1; }

    // All rows are read before the model is touched. reversed flips a DESC result, fetched to get
    // the last rows, back into ascending order as the frame shows them.
    void show(QSqlQuery &query, bool reversed)
    {
        QList<QList<QStandardItem *>> rows;
        while (query.next()) {
            QList<QStandardItem *> items;
            for (int c = 0; c < 7; ++c)
                items << new QStandardItem(query.value(c).toString());
            rows << items;
        }
        if (reversed)
            std::reverse(rows.begin(), rows.end());
        // clear() also drops headers and columns. appendRow then rebuilds the seven columns from
        // each row.
        model.clear();
        for (const auto &row : std::as_const(rows))
            model.appendRow(row);
        benchmark::DoNotOptimize(window.grab());
    }

    // Parameters are bound by position. Forward-only suffices because show walks the result once.
    // Returns false when prepare or exec fails.
    bool run(DbDatabase *db, const QString &sql, const QVariantList &params, bool reversed)
    {
        QSqlQuery query(db->connection());
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            return false;
        for (int i = 0; i < params.size(); ++i)
            query.bindValue(i, params[i]);
        if (!query.exec())
            return false;
        show(query, reversed);
        return true;
    }
};

// Returns void so callers can write "return Fail(...)" to leave the benchmark in one step.
void Fail(benchmark::State &state, const char *what)
{
    state.SkipWithError(what);
}

// --- InitFrame and the first screen painted (the frame starts on the last row) ---
void FrameInit(benchmark::State &state, DbEngine engine)
{
    // A new window and table per iteration, so each InitFrame starts cold. The destruction is
    // inside the timed loop too.
    for (auto _ : state) {
        FrameWindow window(FixtureOf(engine).db.get());
        if (!window.init())
            return Fail(state, "InitFrame failed");
    }
}

// Reads the last screen with DESC and LIMIT, then reverses it, matching a frame that starts on the
// last row.
void PlainInit(benchmark::State &state, DbEngine engine)
{
    for (auto _ : state) {
        PlainWindow window;
        const QString sql = QStringLiteral("SELECT %1 FROM artikel ORDER BY artikelnummer DESC LIMIT %2")
                                .arg(Columns())
                                .arg(window.visibleRows());
        if (!window.run(FixtureOf(engine).db.get(), sql, {}, true))
            return Fail(state, "query failed");
    }
}

// The scale reference: one query over all rows with no LIMIT, then the view scrolls to the bottom.
void QtModelInit(benchmark::State &state, DbEngine engine)
{
    for (auto _ : state) {
        PlainWindow window;
        QSqlQueryModel model;
        model.setQuery(QStringLiteral("SELECT %1 FROM artikel ORDER BY artikelnummer").arg(Columns()),
                       FixtureOf(engine).db->connection());
        window.view->setModel(&model);
        window.view->scrollToBottom();
        benchmark::DoNotOptimize(window.window.grab());
    }
}

// --- jump to the last row, and the scroll bar to the middle ---
void FrameJump(benchmark::State &state, DbEngine engine)
{
    // One window serves all iterations. Untimed, it goes to row 0, paints and reloads, so each
    // timed jump starts from a fresh model. With 1,000,000 rows, Arg 100 targets row 999,999 and
    // Arg 50 targets row 500,000.
    FrameWindow window(FixtureOf(engine).db.get());
    if (!window.init())
        return Fail(state, "InitFrame failed");
    const int rows = window.frame->GridModel()->rowCount();
    const int target = state.range(0) == 100 ? rows - 1 : rows / 2;
    for (auto _ : state) {
        state.PauseTiming();
        window.frame->GotoRow(0);
        window.paint();
        window.frame->GridModel()->Reload();
        state.ResumeTiming();
        window.frame->GotoRow(target);
        window.paint();
    }
}

void PlainJump(benchmark::State &state, DbEngine engine)
{
    PlainWindow window;
    // The fixture's row count gives the middle offset. With 1,000,000 rows the second query skips
    // 500,000.
    const qint64 rows = FixtureOf(engine).rowCount;
    const bool last = state.range(0) == 100;
    for (auto _ : state) {
        const QString sql = last ? QStringLiteral("SELECT %1 FROM artikel ORDER BY artikelnummer DESC LIMIT %2")
                                       .arg(Columns())
                                       .arg(window.visibleRows())
                                 : QStringLiteral("SELECT %1 FROM artikel ORDER BY artikelnummer LIMIT %2 OFFSET %3")
                                       .arg(Columns())
                                       .arg(window.visibleRows())
                                       .arg(rows / 2);
        if (!window.run(FixtureOf(engine).db.get(), sql, {}, last))
            return Fail(state, "query failed");
    }
}

// --- 1,000 x PageDown from the top ---
void FramePageDown(benchmark::State &state, DbEngine engine)
{
    // Key presses go straight to the grid widget. A paint follows each one, so every page's rows
    // are read before the next key.
    FrameWindow window(FixtureOf(engine).db.get());
    if (!window.init())
        return Fail(state, "InitFrame failed");
    for (auto _ : state) {
        state.PauseTiming();
        window.frame->GridModel()->Reload();
        window.frame->GotoRow(0);
        window.paint();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(window.frame->XDBGrid, &key);
            window.paint();
        }
    }
}

// Pages by key rather than offset. Each query starts after the artikelnummer of the previous
// page's last row, taken from model column 1.
void PlainPageDown(benchmark::State &state, DbEngine engine)
{
    PlainWindow window;
    for (auto _ : state) {
        QString last;
        for (int i = 0; i < 1000; ++i) {
            const QString sql =
                QStringLiteral("SELECT %1 FROM artikel WHERE artikelnummer > ? ORDER BY artikelnummer LIMIT %2")
                    .arg(Columns())
                    .arg(window.visibleRows());
            if (!window.run(FixtureOf(engine).db.get(), sql, {last}, false))
                return Fail(state, "query failed");
            // Past the end the frame stays on the last page; so does the twin.
            if (window.model.rowCount() > 0)
                last = window.model.item(window.model.rowCount() - 1, 1)->text();
        }
    }
}

// --- title click on an indexed column ---
void FrameTitleClick(benchmark::State &state, DbEngine engine)
{
    // Only the click on Bezeichnung is timed. The untimed click back on ArtikelNummer restores
    // number order, so each iteration starts the same way.
    FrameWindow window(FixtureOf(engine).db.get());
    if (!window.init())
        return Fail(state, "InitFrame failed");
    const int byName = window.column(QStringLiteral("Bezeichnung"));
    const int byNumber = window.column(QStringLiteral("ArtikelNummer"));
    for (auto _ : state) {
        window.frame->TitleClick(byName, false);
        window.paint();
        state.PauseTiming();
        window.frame->TitleClick(byNumber, false);
        window.paint();
        state.ResumeTiming();
    }
}

// Descriptions repeat across rows, so datasetid breaks ties and makes the page deterministic. DESC
// fetches the last page, which is reversed like the frame's view of it.
void PlainTitleClick(benchmark::State &state, DbEngine engine)
{
    PlainWindow window;
    for (auto _ : state) {
        const QString sql =
            QStringLiteral("SELECT %1 FROM artikel ORDER BY bezeichnung DESC, datasetid DESC LIMIT %2")
                .arg(Columns())
                .arg(window.visibleRows());
        if (!window.run(FixtureOf(engine).db.get(), sql, {}, true))
            return Fail(state, "query failed");
    }
}

// --- a search of the masks: UPPER(...) LIKE over about half the rows ---
QString SearchCondition()
{
    // The descriptions are "Tee 0" .. "Tee 4999"; every 10th is empty.
    return QStringLiteral("UPPER(bezeichnung) LIKE 'TEE 1%' OR UPPER(bezeichnung) LIKE 'TEE 2%' OR "
                          "UPPER(bezeichnung) LIKE 'TEE 3%'");
}

// The timed part is setting the search and painting the first screen. Untimed, rows_found records
// the model's row count and the empty statement restores the whole table.
void FrameSearch(benchmark::State &state, DbEngine engine)
{
    FrameWindow window(FixtureOf(engine).db.get());
    if (!window.init())
        return Fail(state, "InitFrame failed");
    for (auto _ : state) {
        if (!window.frame->SetSQLString(QStringLiteral("SELECT * FROM Artikel WHERE ") + SearchCondition()))
            return Fail(state, "search failed");
        window.paint();
        state.PauseTiming();
        state.counters["rows_found"] = double(window.frame->GridModel()->rowCount());
        window.frame->SetSQLString(QString());
        state.ResumeTiming();
    }
}

// Both strings go in one arg call, so the % signs in the LIKE patterns are never taken as
// placeholders. The next arg still finds %3, because % followed by a quote is not a placeholder.
void PlainSearch(benchmark::State &state, DbEngine engine)
{
    PlainWindow window;
    for (auto _ : state) {
        const QString sql = QStringLiteral("SELECT %1 FROM artikel WHERE %2 ORDER BY datasetid LIMIT %3")
                                .arg(Columns(), SearchCondition())
                                .arg(window.visibleRows());
        if (!window.run(FixtureOf(engine).db.get(), sql, {}, false))
            return Fail(state, "query failed");
    }
}

// Names come out as, for example, "Sqlite/Jump/Frame/100", with the Arg value as range(0).
// PageDown runs three fixed iterations, since each does 1,000 pages. The others let the library
// choose the iteration count.
void Register(DbEngine engine)
{
    const std::string e = engine == DbEngine::Sqlite ? "Sqlite" : "Postgres";
    using Fn = void (*)(benchmark::State &, DbEngine);
    const std::pair<const char *, Fn> steps[] = {
        {"InitFirstScreen/Frame", FrameInit},       {"InitFirstScreen/Plain", PlainInit},
        {"InitFirstScreen/QSqlQueryModel", QtModelInit},
        {"TitleClick/Frame", FrameTitleClick},       {"TitleClick/Plain", PlainTitleClick},
        {"Search/Frame", FrameSearch},               {"Search/Plain", PlainSearch},
    };
    for (const auto &[name, fn] : steps)
        benchmark::RegisterBenchmark((e + "/" + name).c_str(), fn, engine)->Unit(benchmark::kMillisecond);
    for (const auto &[name, fn] : {std::pair<const char *, Fn>{"Jump/Frame", FrameJump},
                                   std::pair<const char *, Fn>{"Jump/Plain", PlainJump}})
        benchmark::RegisterBenchmark((e + "/" + name).c_str(), fn, engine)
            ->Arg(100)
            ->Arg(50)
            ->Unit(benchmark::kMillisecond);
    for (const auto &[name, fn] : {std::pair<const char *, Fn>{"PageDown1000/Frame", FramePageDown},
                                   std::pair<const char *, Fn>{"PageDown1000/Plain", PlainPageDown}})
        benchmark::RegisterBenchmark((e + "/" + name).c_str(), fn, engine)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, so widgets render without a display. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Benchmark flags are taken from the command line before any benchmark is registered.
    benchmark::Initialize(&argc, argv);
    // A positive KALVO_GRID_BENCH_ROWS overrides kRows. Zero, negative or unset keeps kRows.
    const int rows = qEnvironmentVariableIntValue("KALVO_GRID_BENCH_ROWS") > 0
                         ? qEnvironmentVariableIntValue("KALVO_GRID_BENCH_ROWS")
                         : kRows;
    // The frame keeps its settings in a work directory of its own.
    QTemporaryDir work;
    // WORKPATH points at the temporary directory, whose lifetime covers the whole run.
    InitProcessIdentity({app.arguments().first(), QStringLiteral("WORKPATH=") + work.path()});
    OpenMainConfiguration();
    OpenIniVariables();
    // The bus is created before the fixtures and released after the benchmarks shut down.
    auto bus = std::make_unique<TMessageController>();
    // SQLite is always built. A failed build ends the program with status 1 before anything runs.
    g_fixtures[0] = std::make_unique<Fixture>(DbEngine::Sqlite, rows);
    if (!g_fixtures[0]->build())
        return 1;
    Register(DbEngine::Sqlite);
    // PostgreSQL runs only when both variables are non-empty. Otherwise the skip is printed.
    if (!qEnvironmentVariable("KALVO_PG_HOST").isEmpty() && !qEnvironmentVariable("KALVO_PG_PORT").isEmpty()) {
        g_fixtures[1] = std::make_unique<Fixture>(DbEngine::Postgres, rows);
        if (!g_fixtures[1]->build())
            return 1;
        Register(DbEngine::Postgres);
    } else {
        std::printf("PostgreSQL benchmarks skipped: KALVO_PG_HOST/KALVO_PG_PORT not set\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    // The peak memory is printed after all runs, beside the total rows the grid models read.
    std::printf("rows: %d  max RSS: %ld kB  rows read by the grid model: %lld\n", rows, MaxRssKb(),
                static_cast<long long>(g_rowsRead));
    // Teardown runs roughly in reverse of setup: table settings and the bus first, then PostgreSQL
    // before SQLite, then the ini variables and configuration closed in reverse of opening.
    benchmark::Shutdown();
    FreeTableSettings();
    bus.reset();
    g_fixtures[1].reset();
    g_fixtures[0].reset();
    CloseIniVariables();
    CloseMainConfiguration();
    return 0;
}
