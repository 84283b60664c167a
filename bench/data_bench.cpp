// The engine layer against plain QSqlQuery on a table of 1,000,000 rows, on
// SQLite and (when KALVO_PG_HOST/KALVO_PG_PORT name a server) PostgreSQL.
// Each cursor and query benchmark has a "Plain" twin doing the same work with
// QSqlQuery, so the layer's overhead reads as the ratio of the two.
// The rows are built once per run, in one transaction with prepared
// multi-row inserts.
#include "ArticleTable.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

// Slot 0 holds SQLite and slot 1 PostgreSQL. FixtureOf dereferences without a check, so PostgreSQL
// benchmarks are registered only after slot 1 is built.
std::unique_ptr<Fixture> g_fixtures[2];

Fixture &FixtureOf(DbEngine engine)
{
    return *g_fixtures[engine == DbEngine::Sqlite ? 0 : 1];
}

QString SelectColumns()
{
    // The order matches the seven positional reads in ReadRow and ReadTypedRow and the cursor's
    // field indexes 0 to 6.
    return QStringLiteral("datasetid, artikelnummer, bezeichnung, preis, bestand, datum, aktiv");
}

std::unique_ptr<DbTable> OpenArticles(DbDatabase *db, int window = 100)
{
    auto table = std::make_unique<DbTable>(db);
    table->setTableName(QStringLiteral("Artikel"));
    table->setIndexName(QStringLiteral("ByNummer"));
    table->setWindowSize(window);
    // A failed open is only printed; the table is still returned and the benchmark goes on with
    // it.
    if (!table->open())
        std::fprintf(stderr, "open failed: %s\n", table->lastError().text().toUtf8().constData());
    return table;
}

// The values as the engine gives them: on SQLite a date is text and money
// an integer of ten-thousandths.
void ReadRow(QSqlQuery &query, benchmark::State &)
{
    for (int c = 0; c < 7; ++c)
        benchmark::DoNotOptimize(query.value(c));
}

// The values as a program uses them: a date a QDate, money exact, a boolean a
// bool. The cursor hands out values of this kind.
void ReadTypedRow(QSqlQuery &query, benchmark::State &)
{
    benchmark::DoNotOptimize(query.value(0).toLongLong());
    benchmark::DoNotOptimize(query.value(1).toString());
    benchmark::DoNotOptimize(query.value(2).toString());
    const QVariant money = query.value(3);
    // Money arrives as text from PostgreSQL and as an integer from SQLite, matching how the
    // fixture bound it.
    if (money.typeId() == QMetaType::QString) {
        benchmark::DoNotOptimize(money.toString()); // exact numeric text from the server
    } else {
        benchmark::DoNotOptimize(money.toLongLong());
    }
    benchmark::DoNotOptimize(query.value(4).toLongLong());
    const QVariant date = query.value(5);
    // SQLite returns the ISO text the fixture stored, so it is parsed; a driver that already gives
    // a QDate is used as it is.
    benchmark::DoNotOptimize(date.typeId() == QMetaType::QDate ? date.toDate()
                                                               : QDate::fromString(date.toString(), Qt::ISODate));
    benchmark::DoNotOptimize(query.value(6).toBool());
}

using RowReader = void (*)(QSqlQuery &, benchmark::State &);

// A plain statement for a bounded result, read the fastest way each engine
// offers: forward-only on SQLite; on PostgreSQL in one piece, because the
// driver reads a forward-only result row by row, one result object per row.
// The full scan stays forward-only on both: a million rows must stream.
void ReadBoundedResultFast(QSqlQuery &query, DbEngine engine)
{
    // Forward-only is true on SQLite and false on PostgreSQL.
    query.setForwardOnly(engine == DbEngine::Sqlite);
}

// --- open and read the first 100 rows ---
void CursorOpenFirst100(benchmark::State &state, DbEngine engine)
{
    DbDatabase *db = FixtureOf(engine).db.get();
    for (auto _ : state) {
        auto table = OpenArticles(db);
        // 100 rows are 99 moves: a move past the 100th row would read the
        // next window, a row the plain query never reads.
        for (int i = 0; i < 100; ++i) {
            if (i > 0)
                table->next();
            for (int c = 0; c < 7; ++c)
                benchmark::DoNotOptimize(table->field(c)->value());
        }
    }
}

template <RowReader Read> void PlainOpenFirst100(benchmark::State &state, DbEngine engine)
{
    DbDatabase *db = FixtureOf(engine).db.get();
    for (auto _ : state) {
        QSqlQuery query(db->connection());
        ReadBoundedResultFast(query, engine);
        // Prepared inside the loop, so the prepare cost is measured, as the cursor's open is.
        query.prepare(QStringLiteral("SELECT %1 FROM artikel ORDER BY artikelnummer LIMIT ?").arg(SelectColumns()));
        query.bindValue(0, 100);
        query.exec();
        while (query.next())
            Read(query, state);
    }
}

// --- exact key search on an indexed field ---
void CursorKeySearch(benchmark::State &state, DbEngine engine)
{
    auto table = OpenArticles(FixtureOf(engine).db.get());
    // The fixed seed 42 gives both KeySearch twins the same sequence of keys.
    QRandomGenerator random(42);
    for (auto _ : state) {
        // bounded(kRows) yields 0 to 999,999, so every key drawn exists in the built table.
        if (!table->findKey({ArticleNumber(int(random.bounded(kRows)))}))
            state.SkipWithError("key not found");
        for (int c = 0; c < 7; ++c)
            benchmark::DoNotOptimize(table->field(c)->value());
    }
}

void PlainKeySearch(benchmark::State &state, DbEngine engine)
{
    QSqlQuery query(FixtureOf(engine).db->connection());
    ReadBoundedResultFast(query, engine);
    query.prepare(QStringLiteral("SELECT %1 FROM artikel WHERE artikelnummer = ?").arg(SelectColumns()));
    QRandomGenerator random(42);
    for (auto _ : state) {
        query.bindValue(0, ArticleNumber(int(random.bounded(kRows))));
        query.exec();
        while (query.next())
            ReadRow(query, state);
    }
}

// --- move to the last row ---
void CursorLast(benchmark::State &state, DbEngine engine)
{
    auto table = OpenArticles(FixtureOf(engine).db.get());
    for (auto _ : state) {
        // first() comes before last() so every iteration crosses the whole table instead of
        // staying at its end.
        table->first();
        table->last();
        for (int c = 0; c < 7; ++c)
            benchmark::DoNotOptimize(table->field(c)->value());
    }
}

template <RowReader Read> void PlainLast(benchmark::State &state, DbEngine engine)
{
    QSqlQuery first(FixtureOf(engine).db->connection());
    QSqlQuery last(FixtureOf(engine).db->connection());
    for (QSqlQuery *query : {&first, &last})
        ReadBoundedResultFast(*query, engine);
    // The plain twin reads 100 rows at each end, the default window that OpenArticles gives the
    // cursor.
    first.prepare(QStringLiteral("SELECT %1 FROM artikel ORDER BY artikelnummer LIMIT 100").arg(SelectColumns()));
    last.prepare(QStringLiteral("SELECT %1 FROM artikel ORDER BY artikelnummer DESC LIMIT 100").arg(SelectColumns()));
    for (auto _ : state) {
        for (QSqlQuery *query : {&first, &last}) {
            query->exec();
            while (query->next())
                Read(*query, state);
        }
    }
}

// --- edit and post one row ---
void CursorEditPost(benchmark::State &state, DbEngine engine)
{
    auto table = OpenArticles(FixtureOf(engine).db.get());
    // Article number A0004711 is row i = 4711, whose DatasetID is 4712; the plain twins address
    // that same row.
    table->findKey({ArticleNumber(4711)});
    int value = 0;
    for (auto _ : state) {
        table->edit();
        table->fieldByName(QStringLiteral("Bestand"))->setValue(++value);
        if (!table->post())
            state.SkipWithError(table->lastError().text().toUtf8().constData());
    }
}

// The same work in plain statements: the record lock other sessions see,
// the re-read of the locked row, the update, the release.
void PlainEditPost(benchmark::State &state, DbEngine engine)
{
    const bool lite = engine == DbEngine::Sqlite;
    QSqlDatabase connection = FixtureOf(engine).db->connection();
    QSqlQuery lock(connection), reread(connection), update(connection), unlock(connection);
    for (QSqlQuery *query : {&lock, &reread, &update, &unlock})
        ReadBoundedResultFast(*query, engine);
    if (lite) {
        // On SQLite the lock is a row in kalvo_locks. ON CONFLICT DO NOTHING makes a repeated
        // insert of the same key succeed quietly. The eight values are bound once, before the
        // loop.
        lock.prepare(QStringLiteral("INSERT INTO kalvo_locks (table_name, row_key, session, host, pid, started, "
                                    "station, since) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                                    "ON CONFLICT (table_name, row_key) DO NOTHING"));
        const QVariantList values{QStringLiteral("artikel"),
                                  QStringLiteral("4712"),
                                  QStringLiteral("plain"),
                                  QStringLiteral("host"),
                                  1,
                                  0,
                                  1,
                                  QStringLiteral("2026-01-01T00:00:00")};
        for (int i = 0; i < values.size(); ++i)
            lock.bindValue(i, values[i]);
        unlock.prepare(QStringLiteral("DELETE FROM kalvo_locks WHERE table_name = ? AND row_key = ? AND session = ?"));
        unlock.bindValue(0, values[0]);
        unlock.bindValue(1, values[1]);
        unlock.bindValue(2, values[2]);
    } else {
        // On PostgreSQL the lock is a session advisory lock keyed by 4712, released by the
        // matching unlock.
        lock.prepare(QStringLiteral("SELECT pg_try_advisory_lock(?)"));
        unlock.prepare(QStringLiteral("SELECT pg_advisory_unlock(?)"));
        lock.bindValue(0, 4712);
        unlock.bindValue(0, 4712);
    }
    reread.prepare(QStringLiteral("SELECT %1 FROM artikel WHERE datasetid = ?").arg(SelectColumns()));
    reread.bindValue(0, 4712);
    update.prepare(QStringLiteral("UPDATE artikel SET bestand = ? WHERE datasetid = ?"));
    update.bindValue(1, 4712);
    int value = 0;
    for (auto _ : state) {
        update.bindValue(0, ++value);
        if (!lock.exec() || !reread.exec() || !reread.next())
            state.SkipWithError("lock or re-read failed");
        ReadRow(reread, state);
        // Both result sets are finished before the update, so no read statement is still active on
        // the connection while it writes.
        reread.finish();
        lock.finish();
        if (!update.exec() || !unlock.exec())
            state.SkipWithError("update failed");
        unlock.finish();
    }
}

// The bare statement, for scale: no lock, no re-read.
void PlainUpdateOnly(benchmark::State &state, DbEngine engine)
{
    QSqlQuery update(FixtureOf(engine).db->connection());
    update.prepare(QStringLiteral("UPDATE artikel SET bestand = ? WHERE datasetid = ?"));
    int value = 0;
    for (auto _ : state) {
        update.bindValue(0, ++value);
        update.bindValue(1, 4712);
        if (!update.exec())
            state.SkipWithError("update failed");
    }
}

// --- a full scan through the cursor ---
void CursorFullScan(benchmark::State &state, DbEngine engine)
{
    const long rssBefore = MaxRssKb();
    for (auto _ : state) {
        // state.range(0) is the cursor window size, 100 or 1000 from the registration.
        auto table = OpenArticles(FixtureOf(engine).db.get(), int(state.range(0)));
        qint64 rows = 0;
        for (bool more = table->first(); more; more = table->next()) {
            for (int c = 0; c < 7; ++c)
                benchmark::DoNotOptimize(table->field(c)->value());
            ++rows;
        }
        // The fixture is built with the default row count, so a full scan must see exactly kRows.
        if (rows != kRows)
            state.SkipWithError("scan incomplete");
    }
    // Because ru_maxrss only rises, 0 means the scan never went past the process's earlier peak.
    state.counters["rss_growth_kb"] = double(MaxRssKb() - rssBefore);
}

template <RowReader Read> void PlainFullScan(benchmark::State &state, DbEngine engine)
{
    const long rssBefore = MaxRssKb();
    for (auto _ : state) {
        QSqlQuery query(FixtureOf(engine).db->connection());
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT %1 FROM artikel ORDER BY artikelnummer").arg(SelectColumns()));
        qint64 rows = 0;
        while (query.next()) {
            Read(query, state);
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("scan incomplete");
    }
    state.counters["rss_growth_kb"] = double(MaxRssKb() - rssBefore);
}

// --- a full pass over a query: ordered by an indexed field (0) or without ORDER BY (1) ---
QString PassStatement(const QString &columns, int shape)
{
    // Shape 0 adds ORDER BY artikelnummer; shape 1 leaves the order to the engine.
    return QStringLiteral("SELECT %1 FROM artikel").arg(columns) +
           (shape == 0 ? QStringLiteral(" ORDER BY artikelnummer") : QString());
}

void QueryFullPass(benchmark::State &state, DbEngine engine)
{
    const long rssBefore = MaxRssKb();
    for (auto _ : state) {
        DbQuery query(FixtureOf(engine).db.get());
        query.setSql(PassStatement(QStringLiteral("*"), int(state.range(0))));
        if (!query.open())
            state.SkipWithError(query.lastError().text().toUtf8().constData());
        qint64 rows = 0;
        // The loop reads the current row before calling next(), so it relies on open() leaving the
        // query on its first row; an empty result skips the loop.
        for (bool more = !query.isEmpty(); more; more = query.next()) {
            for (int c = 0; c < 7; ++c)
                benchmark::DoNotOptimize(query.field(c)->value());
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("pass incomplete");
    }
    state.counters["rss_growth_kb"] = double(MaxRssKb() - rssBefore);
}

template <RowReader Read> void PlainQueryFullPass(benchmark::State &state, DbEngine engine)
{
    const long rssBefore = MaxRssKb();
    for (auto _ : state) {
        QSqlQuery query(FixtureOf(engine).db->connection());
        query.setForwardOnly(true);
        query.exec(PassStatement(SelectColumns(), int(state.range(0))));
        qint64 rows = 0;
        while (query.next()) {
            Read(query, state);
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("pass incomplete");
    }
    state.counters["rss_growth_kb"] = double(MaxRssKb() - rssBefore);
}

void Register(DbEngine engine)
{
    // Names come out as "Sqlite/KeySearch/Cursor" and so on.
    const std::string e = engine == DbEngine::Sqlite ? "Sqlite" : "Postgres";
    using Fn = void (*)(benchmark::State &, DbEngine);
    const std::pair<const char *, Fn> quick[] = {
        {"OpenFirst100/Cursor", CursorOpenFirst100},
        {"OpenFirst100/Plain", PlainOpenFirst100<ReadRow>},
        {"OpenFirst100/PlainTyped", PlainOpenFirst100<ReadTypedRow>},
        {"KeySearch/Cursor", CursorKeySearch},
        {"KeySearch/Plain", PlainKeySearch},
        {"MoveLast/Cursor", CursorLast},
        {"MoveLast/Plain", PlainLast<ReadRow>},
        {"MoveLast/PlainTyped", PlainLast<ReadTypedRow>},
        {"EditPost/Cursor", CursorEditPost},
        {"EditPost/Plain", PlainEditPost},
        {"EditPost/PlainUpdateOnly", PlainUpdateOnly},
    };
    // The quick benchmarks report in microseconds and let the library choose the iteration count.
    for (const auto &[name, fn] : quick)
        benchmark::RegisterBenchmark((e + "/" + name).c_str(), fn, engine)->Unit(benchmark::kMicrosecond);
    // Args 100 and 1000 reach the scan as state.range(0), the window size; one iteration each,
    // since every pass reads a million rows.
    benchmark::RegisterBenchmark((e + "/FullScan/Cursor").c_str(), CursorFullScan, engine)
        ->Arg(100)
        ->Arg(1000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    for (const auto &[name, fn] : {std::pair<const char *, Fn>{"FullScan/Plain", PlainFullScan<ReadRow>},
                                   std::pair<const char *, Fn>{"FullScan/PlainTyped", PlainFullScan<ReadTypedRow>}})
        benchmark::RegisterBenchmark((e + "/" + name).c_str(), fn, engine)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    // Args 0 and 1 reach PassStatement as the statement shape.
    for (const auto &[name, fn] :
         {std::pair<const char *, Fn>{"QueryPass/Query", QueryFullPass},
          std::pair<const char *, Fn>{"QueryPass/Plain", PlainQueryFullPass<ReadRow>},
          std::pair<const char *, Fn>{"QueryPass/PlainTyped", PlainQueryFullPass<ReadTypedRow>}})
        benchmark::RegisterBenchmark((e + "/" + name).c_str(), fn, engine)
            ->Arg(0)
            ->Arg(1)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // SQLite is always built; a failed build ends the program with status 1 before any benchmark
    // runs.
    g_fixtures[0] = std::make_unique<Fixture>(DbEngine::Sqlite);
    if (!g_fixtures[0]->build())
        return 1;
    Register(DbEngine::Sqlite);
    if (!qEnvironmentVariable("KALVO_PG_HOST").isEmpty() && !qEnvironmentVariable("KALVO_PG_PORT").isEmpty()) {
        g_fixtures[1] = std::make_unique<Fixture>(DbEngine::Postgres);
        if (!g_fixtures[1]->build())
            return 1;
        Register(DbEngine::Postgres);
    } else {
        std::printf("PostgreSQL benchmarks skipped: KALVO_PG_HOST/KALVO_PG_PORT not set\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The fixtures are freed while the application object still exists, PostgreSQL first, so its
    // database is dropped before main returns.
    g_fixtures[1].reset();
    g_fixtures[0].reset();
    return 0;
}
