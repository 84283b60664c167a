// The trace window under load: four threads send trace lines through the bus
// while a 1 ms timer on the main thread measures how late it fires, with the
// trace window open and, as the plain twin, without any viewer; and one
// refresh of the window at two buffer sizes beside the filter alone.
#include "core/Zeb_MessageController.h"
#include "core/Zeb_TraceFilter.h"
#include "ui/Zeb_TraceForm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kThreads = 4;
constexpr int kLinesPerThread = 100000;
const QString kFilter = QStringLiteral("CMD | INFO, !DEBUG");

// Counts the trace lines the bus delivers (it lets them go on to other handlers).
class LineCounter : public TAbstractHandler {
public:
    LineCounter() { RegisterHandler(QStringLiteral("TRACE")); }
    bool Execute(const QString &, const QString &, QString &) override
    {
        ++count;
        return false;
    }
    long long count = 0;
};

QString sampleLine(int thread, int i)
{
    static const char *const kinds[] = {"[CMD      ]", "[INFO     ]", "[DEBUG    ]", "[**ERROR**]"};
    return QStringLiteral("%1<Worker%2> Auftrag %3 gebucht, Menge %4")
        .arg(QLatin1String(kinds[i % 4]))
        .arg(thread)
        .arg(i)
        .arg(i % 97);
}

// Milliseconds the 1 ms timer fired late, 99th percentile, while the lines go through.
void runLateness(benchmark::State &state, bool withViewer)
{
    TMessageController bus;
    std::unique_ptr<TTraceFrame> frame;
    if (withViewer) {
        frame = std::make_unique<TTraceFrame>(nullptr, QStringLiteral("TRACEFORM"), QString());
        frame->SetMaxTraceItems(500);
        frame->ApplyFilter(kFilter);
        frame->resize(800, 500);
        frame->show();
    }
    LineCounter counter;
    std::vector<double> lateness;
    for (auto _ : state) {
        const long long target = counter.count + kThreads * kLinesPerThread;
        lateness.clear();
        lateness.reserve(200000);
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            lateness.push_back(std::max(0.0, double(now - last) / 1e6 - 1.0));
            last = now;
        });
        tick.start();
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back(QThread::create([t] {
                for (int i = 0; i < kLinesPerThread; ++i)
                    PostLine(QStringLiteral("@TRACE.TRACETIME ") + sampleLine(t, i), true);
            }));
            threads.back()->start();
        }
        QDeadlineTimer deadline(180000);
        while (counter.count < target && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // A timer starved until the end never fired late: count the wait since its last tick.
        lateness.push_back(std::max(0.0, double(clock.nsecsElapsed() - last) / 1e6 - 1.0));
        for (auto &thread : threads)
            thread->wait();
        tick.stop();
        if (counter.count < target) {
            state.SkipWithError("lines were lost");
            break;
        }
    }
    std::sort(lateness.begin(), lateness.end());
    state.counters["p99_late_ms"] = lateness.empty() ? 0.0 : lateness[size_t(double(lateness.size() - 1) * 0.99)];
    state.counters["max_late_ms"] = lateness.empty() ? 0.0 : lateness.back();
    state.counters["ticks"] = double(lateness.size());
    state.SetItemsProcessed(state.iterations() * kThreads * kLinesPerThread);
}

void BM_TraceLinesFrom4ThreadsWithTraceWindowOpen(benchmark::State &state)
{
    runLateness(state, true);
}
BENCHMARK(BM_TraceLinesFrom4ThreadsWithTraceWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_TraceLinesFrom4ThreadsWithoutViewer(benchmark::State &state)
{
    runLateness(state, false);
}
BENCHMARK(BM_TraceLinesFrom4ThreadsWithoutViewer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_TraceRefreshOneTick(benchmark::State &state)
{
    const int items = int(state.range(0));
    TTraceFrame frame(nullptr, QStringLiteral("TRACEFORM"), QString());
    frame.SetMaxTraceItems(items);
    frame.ApplyFilter(kFilter);
    frame.resize(800, 500);
    frame.show();
    for (int i = 0; i < items; ++i)
        frame.AddLine(sampleLine(i % kThreads, i));
    for (auto _ : state) {
        frame.Refresh();
        benchmark::DoNotOptimize(frame.ShownLines().size());
    }
    if (frame.ShownLines().isEmpty())
        state.SkipWithError("nothing shown");
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_TraceRefreshOneTick)->Arg(500)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_TraceFilterAlone(benchmark::State &state)
{
    const int items = int(state.range(0));
    QStringList lines;
    for (int i = 0; i < items; ++i)
        lines << sampleLine(i % kThreads, i);
    const TTraceFilter filter(NormalizeTraceFilter(kFilter));
    for (auto _ : state) {
        QStringList shown;
        for (const QString &line : lines) {
            if (filter.Passes(line))
                shown.append(line);
        }
        benchmark::DoNotOptimize(shown.size());
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_TraceFilterAlone)->Arg(500)->Arg(50000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The bus logs and the frame keeps its histories in the current directory: keep them out of the caller's.
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
