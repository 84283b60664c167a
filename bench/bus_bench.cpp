// Speed of the command bus: a synchronous command to the last of 200 handlers,
// and lines posted from four threads and worked off on the main thread.
#include "core/Zeb_MessageController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kHandlers = 200;

// Counts every call to Execute and answers with takes_.
class CountingHandler : public TAbstractHandler {
public:
    explicit CountingHandler(const QString &name, bool takes) : takes_(takes) { RegisterHandler(name); }
    bool Execute(const QString &, const QString &, QString &) override
    {
        ++count;
        return takes_;
    }
    long long count = 0;

private:
    bool takes_;
};

struct Handlers {
    Handlers()
    {
        // Only HANDLER199, the last of the 200, answers true.
        for (int i = 0; i < kHandlers; ++i)
            list.push_back(std::make_unique<CountingHandler>(QStringLiteral("HANDLER%1").arg(i), i == kHandlers - 1));
    }
    std::vector<std::unique_ptr<CountingHandler>> list;
};

void BM_CommandToLastOf200Handlers(benchmark::State &state)
{
    TMessageController bus;
    Handlers handlers;
    const QString name = QStringLiteral("HANDLER%1").arg(kHandlers - 1);
    const QString command = QStringLiteral("STATUS");
    const QString parameters = QStringLiteral("Auftrag 4711 gespeichert");
    for (auto _ : state)
        benchmark::DoNotOptimize(SendCommand(name, command, parameters));
    // After the loop HANDLER199's count must equal the iteration count, which proves that every
    // command reached it.
    if (handlers.list.back()->count != static_cast<long long>(state.iterations()))
        state.SkipWithError("the last handler did not get every command");
}
BENCHMARK(BM_CommandToLastOf200Handlers);

void BM_BroadcastAskingAll200Handlers(benchmark::State &state)
{
    TMessageController bus;
    Handlers handlers;
    const QString command = QStringLiteral("REFRESH");
    for (auto _ : state)
        benchmark::DoNotOptimize(SendCommand(QStringLiteral("*"), command, QString()));
}
BENCHMARK(BM_BroadcastAskingAll200Handlers);

void BM_Post100000LinesFrom4ThreadsAndDrain(benchmark::State &state)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 100000;
    TMessageController bus;
    CountingHandler sink(QStringLiteral("SINK"), true);
    for (auto _ : state) {
        // The sink's count keeps growing across iterations, so each pass waits for 100,000 more
        // than it found.
        const long long target = sink.count + kLines;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back(QThread::create([t] {
                // 4 threads of 25,000 lines each give exactly kLines.
                for (int i = 0; i < kLines / kThreads; ++i)
                    PostLine(QStringLiteral("@SINK.ADD %1 %2").arg(t).arg(i), true);
            }));
            threads.back()->start();
        }
        QDeadlineTimer deadline(60000);
        // Posted lines are worked off only while the main thread processes events, so it pumps
        // events in 5 ms slices until the target is reached or 60 s have passed.
        while (sink.count < target && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Each thread is joined before its QThread object is destroyed with the vector.
        for (auto &thread : threads)
            thread->wait();
        // A shortfall after the deadline counts as lost lines and ends the measurement.
        if (sink.count < target) {
            state.SkipWithError("lines were lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
// Five fixed iterations timed in wall-clock time, because the work runs on other threads and in
// the event loop.
BENCHMARK(BM_Post100000LinesFrom4ThreadsAndDrain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // The application object must exist before the bus can work off posted lines through the event
    // loop.
    QCoreApplication application(argc, argv);
    // The bus logs and deletes its control file in the current directory: keep that out of the caller's.
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
