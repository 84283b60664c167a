// Costs of the helpers that run on every setting, command and log line.
#include "core/Zeb_IniFilesSections.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Splits a text of six caption:number pairs, with both ',' and ':' given as separators.
void BM_WordList(benchmark::State &state)
{
    const QString text = QStringLiteral("Aufträge:20,Adressen:30,Lager:40,FestTexte:50,Stammdaten:60,OP-Liste:80");
    for (auto _ : state)
        benchmark::DoNotOptimize(WordList(text, QStringLiteral(",:")));
}
BENCHMARK(BM_WordList);

void BM_DateFromText(benchmark::State &state)
{
    const QStringList inputs = {QStringLiteral("15.03.2024"), QStringLiteral("1.Dez.2024 12:30"),
                                QStringLiteral("20240315"), QStringLiteral("nonsense")};
    // i cycles through the four inputs in turn, including one that is no date, so the time mixes
    // every parse outcome.
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(DateFromText(inputs.at(i++ % inputs.size())));
}
BENCHMARK(BM_DateFromText);

void BM_ParseIniText(benchmark::State &state)
{
    // 20 sections of 15 keys give 300 lines, each with a trailing ';' comment, and the same text
    // is parsed on every pass.
    QString text;
    for (int section = 0; section < 20; ++section) {
        text += QStringLiteral("[FIELD-Feld%1]\n").arg(section);
        for (int key = 0; key < 15; ++key)
            text += QStringLiteral("Key%1 = Wert %1 ;Kommentar\n").arg(key);
    }
    for (auto _ : state) {
        // A new IniSections on each pass, so no pass parses into sections left by an earlier one.
        IniSections sections(QStringLiteral(";"));
        sections.parse(text);
        benchmark::DoNotOptimize(sections.names());
    }
}
BENCHMARK(BM_ParseIniText);

// Each line opens, appends and closes the station's log file.
void BM_LogLine(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The log file lands in the temporary directory instead of the caller's. Logging is reset
    // before and after the loop, and the old directory is restored.
    QDir::setCurrent(dir.path());
    ResetLogging();
    StartLogging();
    for (auto _ : state)
        Log(5, QStringLiteral("Benchmark-Zeile"), LOG_ERROR);
    ResetLogging();
    QDir::setCurrent(previous);
}
BENCHMARK(BM_LogLine);

} // namespace

BENCHMARK_MAIN();
