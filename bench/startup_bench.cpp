// Time from the start of the program to its main window shown and idle: the
// real program runs offscreen in a fresh work directory with EXEC=EXIT, which
// the bus carries out once start-up is complete and the message loop runs, so
// each run covers the whole start, the first show of the main window and the
// end sequence.
#include "core/Zeb_IniFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString programPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Kalvorix"));
}

void runOnce(benchmark::State &state)
{
    QTemporaryDir work;
    QTemporaryDir temp;
    // The station network stays on loopback, like in every run the tests start.
    tZeb_IniFile settings(work.filePath(QStringLiteral("Kalvorix.INI")), true, false, false);
    settings.WriteString(QStringLiteral("UDPRemote"), QStringLiteral("BroadcastAddress"),
                         QStringLiteral("127.255.255.255"));
    settings.WriteString(QStringLiteral("UDPRemote"), QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"));
    settings.UpdateFile();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(programPath(), QStringList{QStringLiteral("WORKPATH=") + work.path(), QStringLiteral("STATION=7"),
                                             QStringLiteral("EXEC=EXIT")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(10000);
        state.SkipWithError("Kalvorix did not end normally");
    }
}

void BM_StartToMainWindowAndExit(benchmark::State &state)
{
    if (!QFile::exists(programPath())) {
        state.SkipWithError("build/bin/Kalvorix is missing");
        return;
    }
    for (auto _ : state)
        runOnce(state);
}
BENCHMARK(BM_StartToMainWindowAndExit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
