// Time from the start of the program to its main window shown and idle: the
// real program runs offscreen in a fresh work directory with EXEC=EXIT, which
// the bus carries out once start-up is complete and the message loop runs, so
// each run covers the whole start, the first show of the main window and the
// end sequence. The second benchmark starts on a work directory that holds
// the demo data, the way a newcomer's first `make run` finds it.
#include "core/Zeb_IniFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString programPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Kalvorix"));
}

// The station network stays on loopback, like in every run the tests start.
void keepStationsOnLoopback(const QString &workPath)
{
    tZeb_IniFile settings(QDir(workPath).filePath(QStringLiteral("Kalvorix.INI")), true, false, false);
    settings.WriteString(QStringLiteral("UDPRemote"), QStringLiteral("BroadcastAddress"),
                         QStringLiteral("127.255.255.255"));
    settings.WriteString(QStringLiteral("UDPRemote"), QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"));
    settings.UpdateFile();
}

// One run of the program in `workPath` with the given commands; false when it
// did not end normally.
bool runProgram(const QString &workPath, const QStringList &commands)
{
    QTemporaryDir temp;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(programPath(),
                  QStringList{QStringLiteral("WORKPATH=") + workPath, QStringLiteral("STATION=7")} + commands);
    if (process.waitForFinished(60000) && process.exitCode() == 0)
        return true;
    process.kill();
    process.waitForFinished(10000);
    return false;
}

void runOnce(benchmark::State &state)
{
    QTemporaryDir work;
    keepStationsOnLoopback(work.path());
    if (!runProgram(work.path(), {QStringLiteral("EXEC=EXIT")}))
        state.SkipWithError("Kalvorix did not end normally");
}

// The files of install/ copied into `workPath`, then the demo loaded by a run
// without a window, as scripts/run-kalvorix prepares a fresh work directory.
bool prepareDemoWorkDir(const QString &workPath)
{
    const QDir install(QStringLiteral(KALVO_SOURCE_DIR "/install"));
    QDirIterator files(install.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = QDir(workPath).filePath(install.relativeFilePath(source));
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    keepStationsOnLoopback(workPath);
    return runProgram(workPath, {QStringLiteral("EXEC=@DBDATAMODUL.LOADDEMO demo"), QStringLiteral("EXEC=EXIT")}) &&
           QFileInfo::exists(QDir(workPath).filePath(QStringLiteral("DataBase")));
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

void BM_StartOnDemoToMainWindowAndExit(benchmark::State &state)
{
    if (!QFile::exists(programPath())) {
        state.SkipWithError("build/bin/Kalvorix is missing");
        return;
    }
    QTemporaryDir work;
    if (!prepareDemoWorkDir(work.path())) {
        state.SkipWithError("the demo data could not be loaded");
        return;
    }
    for (auto _ : state) {
        if (!runProgram(work.path(), {QStringLiteral("EXEC=EXIT")}))
            state.SkipWithError("Kalvorix did not end normally");
    }
}
BENCHMARK(BM_StartOnDemoToMainWindowAndExit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
