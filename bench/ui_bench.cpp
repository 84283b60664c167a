// The log viewer and the text-filled grid, each beside a plain twin doing the
// same work:
//   LogView/Apply       "Anwenden" on five stations' files (1,000,000 lines over
//                       60 days, the log writer's format) until the grid is filled;
//   LogView/ApplyPlain  the same files through the same line tests, sorted, into
//                       a plain vector;
//   LogView/Purge       purging the five files (lock, temporary file, rename);
//   LogView/PurgePlain  copying the files through the same date test;
//   Grid/FillGrid       FillGrid of 100,000 row texts of the viewer's columns (a
//                       row's text becomes cells when first needed);
//   Grid/FillGridAndReadAll  the same, then every cell read once;
//   Grid/FillPlain      splitting and converting the same texts into a vector;
//   Grid/FirstScreen/N  FillGrid of N rows and painting the grid's first screen.
// Peak heap (all threads, sampled every millisecond) is reported as peak_heap_MB
// when the environment has UI_BENCH_HEAP=1; time such a run apart.
#include "core/Zeb_ColumnLayout.h"
#include "core/Zeb_LogView.h"
#include "core/Zeb_ProcessIdentity.h"
#include "ui/Zeb_ColumnGrid.h"
#include "ui/Zeb_LogViewFrame.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// Five station files share the million lines, so each file gets 200,000 (perFile in generate),
// spread over kDays. kGridRows caps the row texts that makeRowTexts builds.
constexpr int kStations = 5;
constexpr int kLines = 1000000;
constexpr int kDays = 60;
constexpr int kGridRows = 100000;

// ---- Peak heap -----------------------------------------------------------------

std::size_t heapInUse()
{
    // These are glibc's counters: uordblks is the bytes allocated from the arenas and hblkhd the
    // bytes in mmap'd blocks. Their sum is the heap in use across all threads.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap sampling takes the allocator's locks and slows the work it measures:
// the figures come from a separate run with UI_BENCH_HEAP=1.
const bool g_sampleHeap = qEnvironmentVariableIntValue("UI_BENCH_HEAP") == 1;

// Samples the heap in use every millisecond while it lives.
class HeapPeak {
public:
    // The base is read even without sampling; in that case peak_ stays at base_ and stop returns
    // 0.
    HeapPeak() : base_(heapInUse()), peak_(base_)
    {
        if (!g_sampleHeap)
            return;
        // The sampler thread captures this and records every millisecond until stop_ is set. The
        // destructor calls stop, so the thread never outlives the object.
        sampler_ = std::thread([this] {
            while (!stop_.load()) {
                record();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~HeapPeak() { stop(); }
    // Peak growth over the start, in MB.
    double stop()
    {
        // joinable is true only while a started sampler has not been joined. A second call, such
        // as the destructor after an explicit stop, therefore just returns the same figure. The
        // final record after the join catches the heap as the work ends.
        if (sampler_.joinable()) {
            stop_ = true;
            sampler_.join();
            record();
        }
        // Growth over the base in MB: a base of 50 MiB and a peak of 80 MiB give 30.0. The min
        // keeps the unsigned subtraction from wrapping if peak were below base.
        return double(peak_.load() - std::min(base_, peak_.load())) / (1024.0 * 1024.0);
    }

private:
    void record()
    {
        const std::size_t now = heapInUse();
        std::size_t peak = peak_.load();
        // Lock-free maximum: on failure compare_exchange_weak reloads peak with the stored value.
        // The loop ends once the stored peak is at least now or the swap succeeds.
        while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
        }
    }
    std::size_t base_;
    std::atomic<std::size_t> peak_;
    std::atomic<bool> stop_{false};
    std::thread sampler_;
};

// ---- Data -----------------------------------------------------------------------

struct Fixture {
    // The temporary directory and everything under it are removed when the fixture in main goes
    // out of scope.
    QTemporaryDir dir;
    QString pristine; // the generated files
    QString work;     // the work directory with Debug/
    // Up to kGridRows row texts made from station 1's file, shared read-only by the grid
    // benchmarks.
    QStringList rowTexts;
};
// Set in main before any benchmark runs; every helper below dereferences it.
Fixture *g_fixture = nullptr;

const char *const kLevels[] = {"ERROR", "WARNING",   "EDIT",  "CREATE", "DESTROY", "DELETE",
                               "INFO",  "EXCEPTION", "START", "DEBUG",  "USER1",   "LOCK"};
const char *const kUsers[] = {"anna", "bernd", "clara", "dieter", "eva", "franz"};
const char *const kTexts[] = {"TZeb_DBMaskEditFrame::Datensatz gespeichert: Verkauf AuftragNummer=%d, KundenNummer=%d",
                              "Open inifile: DATASETTINGS/Lager.INI (%d) Eintraege %d",
                              "No:2005: CopyFields Adressen;KundenNummer;Verkauf;Kunde %d/%d nicht gefunden",
                              "SQL: SELECT * FROM \"Lager\" WHERE \"ArtikelNummer\" = 'A%07d' AND \"Menge\" > %d",
                              "TMessageController::Handler DBDATAMODUL BULKUPDATE TRUE, Zeilen %d, Dauer %d ms"};

bool generate(const QString &folder)
{
    QDir().mkpath(folder);
    const QDateTime end = QDateTime::currentDateTime();
    const qint64 spanMs = qint64(kDays) * 86400 * 1000;
    const int perFile = kLines / kStations;
    QRandomGenerator random(4711);
    char line[512];
    for (int station = 1; station <= kStations; ++station) {
        QFile file(folder + QStringLiteral("/Kalvorix_%1.LOG").arg(station));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QByteArray buffer;
        buffer.reserve(1 << 20);
        for (int i = 0; i < perFile; ++i) {
            const QDateTime when = end.addMSecs(-spanMs + spanMs * i / perFile);
            const QByteArray stamp = when.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz")).toLatin1();
            char text[200];
            // Each text pattern holds exactly two %d, filled with a number below 100,000 and one
            // below 1000.
            std::snprintf(text, sizeof text, kTexts[random.bounded(5)], int(random.bounded(100000)),
                          int(random.bounded(1000)));
            // The log line format is the stamp, the level left-aligned in seven characters, the
            // station in three, the user and the text, ended by CR LF. snprintf truncates anything
            // past 511 characters.
            std::snprintf(line, sizeof line, "%s [%-7s] [Station=%3d] [User=%s] %s\r\n", stamp.constData(),
                          kLevels[random.bounded(12)], station, kUsers[random.bounded(6)], text);
            buffer.append(line);
            // Flushing once the buffer passes 1 MiB minus 512 keeps it inside its reserved
            // megabyte, since a single line is shorter than 512 bytes.
            if (buffer.size() > (1 << 20) - 512) {
                file.write(buffer);
                buffer.clear();
            }
        }
        // Writes the remainder that never reached the flush threshold.
        file.write(buffer);
    }
    return true;
}

// Resets work/Debug to the generated files. QFile::copy does not overwrite an existing file, so
// each target is removed first.
void restoreWorkFiles()
{
    const QString debug = g_fixture->work + QStringLiteral("/Debug");
    for (const QString &name : QDir(g_fixture->pristine).entryList(QDir::Files)) {
        QFile::remove(debug + QLatin1Char('/') + name);
        QFile::copy(g_fixture->pristine + QLatin1Char('/') + name, debug + QLatin1Char('/') + name);
    }
}

QStringList workFiles()
{
    return LogViewFilesToRead(g_fixture->work + QStringLiteral("/Debug"), QStringLiteral("Kalvorix"), QString(), true);
}

// Covers all tokens from the viewer's start date for today up to today, with the last two filter
// members left empty.
TLogViewFilter defaultFilter()
{
    const QDate today = QDate::currentDate();
    return TLogViewFilter{LogViewStartDate(today), today, LogViewAllTokens(), {}, {}};
}

// ---- Log viewer -----------------------------------------------------------------

void LogViewApply(benchmark::State &state)
{
    // The files are restored once, because Apply only reads them.
    restoreWorkFiles();
    TZebLogViewFrame frame;
    frame.resize(1100, 650);
    frame.show();
    double peak = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing the grid with an empty list stays out of the timing, so each iteration fills an
        // empty grid.
        FillGrid(frame.Grid, {}, QLatin1Char(','), true, kLogViewColumnSpec);
        HeapPeak heap;
        QEventLoop loop;
        // Finished ends the local event loop. The timing covers Apply and all the work the frame
        // does on the event loop until it signals Finished.
        QObject::connect(&frame, &TZebLogViewFrame::Finished, &loop, &QEventLoop::quit);
        state.ResumeTiming();
        frame.Apply();
        loop.exec();
        state.PauseTiming();
        // peak keeps the largest value over the iterations and rows the last count; both are read
        // with the timer paused.
        peak = std::max(peak, heap.stop());
        rows = frame.Grid->RowCount();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["peak_heap_MB"] = peak;
}

struct PlainRow {
    qint64 key;
    QList<QVariant> cells;
};

void LogViewApplyPlain(benchmark::State &state)
{
    restoreWorkFiles();
    const TLogViewFilter filter = defaultFilter();
    double peak = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        HeapPeak heap;
        // Uses the same files and TestLogViewLine as the frame, but the rows go straight into a
        // vector and are sorted, with no grid involved.
        std::vector<PlainRow> list;
        QString user;
        TLogViewRow row;
        for (const QString &path : workFiles()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            while (!file.atEnd()) {
                QByteArray line = file.readLine();
                // Strips the CR LF ending before the line test.
                while (line.endsWith('\n') || line.endsWith('\r'))
                    line.chop(1);
                if (TestLogViewLine(line, filter, &row, &user))
                    list.push_back({row.sortKey, std::move(row.cells)});
            }
        }
        // stable_sort keeps the file and line order for equal keys.
        std::stable_sort(list.begin(), list.end(), [](const PlainRow &a, const PlainRow &b) { return a.key < b.key; });
        // DoNotOptimize stops the compiler from dropping the list as unused.
        benchmark::DoNotOptimize(list.data());
        rows = list.size();
        state.PauseTiming();
        peak = std::max(peak, heap.stop());
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["peak_heap_MB"] = peak;
}

void LogViewPurge(benchmark::State &state)
{
    // Lines dated before this day are purged; the date is computed once, outside the loop.
    const QDate before = LogViewPurgeDate(QDate::currentDate());
    qint64 removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Purging rewrites the files, so each iteration first restores them with the timer paused.
        restoreWorkFiles();
        state.ResumeTiming();
        removed = 0;
        // removed sums over the files of one pass; the counter shows the last pass.
        for (const QString &path : workFiles())
            removed += PurgeLogFile(path, before).removed;
    }
    state.counters["removed"] = double(removed);
}

void LogViewPurgePlain(benchmark::State &state)
{
    const QDate before = LogViewPurgeDate(QDate::currentDate());
    qint64 removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restoreWorkFiles();
        state.ResumeTiming();
        removed = 0;
        for (const QString &path : workFiles()) {
            QFile source(path);
            // Writes to a .copy file beside each log file; opening it WriteOnly truncates any copy
            // that an earlier iteration left.
            QFile target(path + QStringLiteral(".copy"));
            if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
                continue;
            while (!source.atEnd()) {
                const QByteArray line = source.readLine();
                QDate day;
                // The first ten bytes hold the date part of the yyyy.MM.dd stamp that generate
                // writes. A line that is too short, or whose date cannot be read, is kept.
                if (line.size() >= 10 && LogLineDate(QByteArrayView(line).first(10), &day) && day < before)
                    ++removed;
                else
                    target.write(line);
            }
        }
    }
    state.counters["removed"] = double(removed);
}

// ---- Grid ---------------------------------------------------------------------------

void GridFill(benchmark::State &state)
{
    // The grid lives across iterations and is cleared untimed before each fill, so the timing
    // covers FillGrid of all row texts into an empty grid.
    TColumnGrid grid;
    grid.resize(1000, 600);
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillGrid(&grid, {}, QLatin1Char(','), true, kLogViewColumnSpec);
        HeapPeak heap;
        state.ResumeTiming();
        FillGrid(&grid, g_fixture->rowTexts, QLatin1Char(','), false, kLogViewColumnSpec);
        state.PauseTiming();
        peak = std::max(peak, heap.stop());
        state.ResumeTiming();
    }
    state.counters["rows"] = grid.RowCount();
    state.counters["peak_heap_MB"] = peak;
}

// FillGrid and then every cell read once, so that every row text is converted.
void GridFillAndReadAll(benchmark::State &state)
{
    TColumnGrid grid;
    grid.resize(1000, 600);
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillGrid(&grid, {}, QLatin1Char(','), true, kLogViewColumnSpec);
        HeapPeak heap;
        state.ResumeTiming();
        FillGrid(&grid, g_fixture->rowTexts, QLatin1Char(','), false, kLogViewColumnSpec);
        // rowCount and columnCount are read from the model on each pass. Each Cell result goes
        // through DoNotOptimize, so the reads are not optimised away.
        const TColumnGridModel *model = grid.GridModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column)
                benchmark::DoNotOptimize(model->Cell(row, column));
        }
        state.PauseTiming();
        peak = std::max(peak, heap.stop());
        state.ResumeTiming();
    }
    state.counters["peak_heap_MB"] = peak;
}

void GridFillPlain(benchmark::State &state)
{
    // The columns are parsed once, untimed, from the same spec the grid uses.
    const QList<TGridColumnEntry> columns = ParseGridColumnSpec(kLogViewColumnSpec, QLatin1Char(','));
    double peak = 0;
    for (auto _ : state) {
        HeapPeak heap;
        std::vector<QList<QVariant>> rows;
        rows.reserve(g_fixture->rowTexts.size());
        for (const QString &text : g_fixture->rowTexts) {
            // Each text is split into values. A column past the end of the values gets an empty
            // string, and a column counts as formatted when its spec entry has a format.
            const QStringList values = RowTextValues(text, QLatin1Char(','));
            QList<QVariant> cells;
            cells.reserve(columns.size());
            for (qsizetype c = 0; c < columns.size(); ++c)
                cells << GridCellFromText(columns.at(c).kind, !columns.at(c).format.isEmpty(),
                                          c < values.size() ? values.at(c) : QString());
            rows.push_back(std::move(cells));
        }
        benchmark::DoNotOptimize(rows.data());
        state.PauseTiming();
        peak = std::max(peak, heap.stop());
        state.ResumeTiming();
    }
    state.counters["peak_heap_MB"] = peak;
}

void GridFirstScreen(benchmark::State &state)
{
    // Takes the first N texts, where N is 100 or kGridRows from the registration in main.
    const QStringList rows = g_fixture->rowTexts.mid(0, state.range(0));
    TColumnGrid grid;
    grid.resize(1000, 600);
    grid.show();
    for (auto _ : state) {
        state.PauseTiming();
        FillGrid(&grid, {}, QLatin1Char(','), true, kLogViewColumnSpec);
        // Pending events are processed while the timer is paused, so paint work left over from the
        // clearing fill is not timed.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        FillGrid(&grid, rows, QLatin1Char(','), false, kLogViewColumnSpec);
        // grab renders the widget at once, so the timed part includes painting the first screen of
        // the filled grid.
        benchmark::DoNotOptimize(grid.grab());
    }
    state.counters["rows"] = grid.RowCount();
}

QStringList makeRowTexts()
{
    // Moves from back to one day before the oldest generated line, so the date test passes every
    // line and the texts come from the first kGridRows lines of station 1.
    TLogViewFilter filter = defaultFilter();
    filter.from = QDate::currentDate().addDays(-kDays - 1);
    QStringList texts;
    QString user;
    TLogViewRow row;
    QFile file(g_fixture->pristine + QStringLiteral("/Kalvorix_1.LOG"));
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    while (!file.atEnd() && texts.size() < kGridRows) {
        QByteArray line = file.readLine();
        // Drops the CR LF that generate puts at the end of every line.
        line.chop(2);
        if (!TestLogViewLine(line, filter, &row, &user))
            continue;
        const QList<QVariant> &c = row.cells;
        // The six cells become one row text, with the first cell written as date text in
        // dd.MM.yyyy hh:mm:ss form.
        texts << MakeRowText({c.at(0).toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), c.at(1).toString(),
                              c.at(2).toString(), c.at(3).toString(), c.at(4).toString(), c.at(5).toString()},
                             QLatin1Char(','));
    }
    return texts;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication exists, so the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    Fixture fixture;
    g_fixture = &fixture;
    fixture.pristine = fixture.dir.filePath(QStringLiteral("pristine"));
    fixture.work = fixture.dir.filePath(QStringLiteral("work"));
    // Debug under the work directory is where restoreWorkFiles copies the files and where
    // workFiles looks for them.
    QDir().mkpath(fixture.work + QStringLiteral("/Debug"));
    QElapsedTimer clock;
    clock.start();
    if (!generate(fixture.pristine))
        return 1;
    std::printf("generated %d lines in %lld ms\n", kLines, static_cast<long long>(clock.elapsed()));
    // Sets the program name to Kalvorix, the same name the generated files carry and that
    // workFiles passes.
    ProcessIdentity identity = Identity();
    identity.programName = QStringLiteral("Kalvorix");
    SetProcessIdentity(identity);
    // The work directory stays the current directory while the benchmarks run.
    QDir::setCurrent(fixture.work);
    // The row texts are made once, after the files exist and g_fixture is set, and are shared by
    // every grid benchmark.
    fixture.rowTexts = makeRowTexts();

    // Iteration counts are fixed: three for the log viewer and five for the grid.
    benchmark::RegisterBenchmark("LogView/Apply", LogViewApply)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("LogView/ApplyPlain", LogViewApplyPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("LogView/Purge", LogViewPurge)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("LogView/PurgePlain", LogViewPurgePlain)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("Grid/FillGrid", GridFill)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("Grid/FillGridAndReadAll", GridFillAndReadAll)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("Grid/FillPlain", GridFillPlain)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("Grid/FirstScreen", GridFirstScreen)
        ->Arg(100)
        ->Arg(kGridRows)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Leaves the work directory before the fixture's temporary directory is removed on return.
    QDir::setCurrent(QDir::tempPath());
    return 0;
}
