// Master-data counters drawn by two stations at once, and a fresh database
// with the business tables and the demo data, on SQLite and (when
// KALVO_PG_HOST/KALVO_PG_PORT name a server) PostgreSQL.
//
// Counter/TwoStations: this process and the helper (tests/kalvo_domain_helper,
// a second process) each draw 1,000 numbers from one master-data counter
// through GetStammWert; the counters give the draws per second and the
// duplicates found (must be 0). Its plain twin Counter/TwoStationsPlain has
// both processes raise a number column with one plain UPDATE ... RETURNING
// each: the same contention without the record lock and the text counter.
// FreshDatabase/TablesAndDemo creates every business table and loads the
// demo; its twin FreshDatabase/PlainCreate runs the same CREATE statements
// through plain QSqlQuery.
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbDdl.h"
#include "data/engine/Zeb_DbSession.h"
#include "domain/Kalvo_Catalogue.h"
#include "domain/Kalvo_DemoLoader.h"
#include "domain/Kalvo_Stammdaten.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kDraws = 1000;

DbSession Session(DbEngine engine)
{
    DbSession session(engine);
    session.setTimeoutMs(60000);
    if (engine == DbEngine::Postgres) {
        session.setHostName(qEnvironmentVariable("KALVO_PG_HOST"));
        session.setPort(qEnvironmentVariable("KALVO_PG_PORT").toInt());
        session.setUserName(qEnvironmentVariable("KALVO_PG_USER", QStringLiteral("postgres")));
        session.setPassword(qEnvironmentVariable("KALVO_PG_PASSWORD"));
    }
    return session;
}

// A new, empty database of its own, removed afterwards.
struct FreshDatabase {
    explicit FreshDatabase(DbEngine engine) : session(Session(engine))
    {
        target = engine == DbEngine::Sqlite
                     ? dir.filePath(QStringLiteral("data"))
                     : QStringLiteral("kb_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        if (!session.createDatabase(target)) {
            db = std::make_unique<DbDatabase>(session);
            db->setPath(target);
            if (!db->open())
                db.reset();
        }
    }
    ~FreshDatabase()
    {
        db.reset();
        if (session.engine() == DbEngine::Postgres)
            session.dropDatabase(target);
    }
    DbSession session;
    QTemporaryDir dir;
    QString target;
    std::unique_ptr<DbDatabase> db;
};

QString HelperPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tests/kalvo_domain_helper"));
}

QString DemoFolder()
{
    const QString configured = qEnvironmentVariable("KALVO_DEMO_DIR");
    return configured.isEmpty()
               ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../install/demo"))
               : configured;
}

// Starts the helper; it draws after a line on its standard input.
std::unique_ptr<QProcess> StartHelper(DbEngine engine, const QString &target, const QString &mode)
{
    auto process = std::make_unique<QProcess>();
    process->start(HelperPath(), {engine == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"),
                                  target, mode, QStringLiteral("BenchNr"), QString::number(kDraws)});
    if (!process->waitForStarted(10000) || !process->waitForReadyRead(30000) ||
        !process->readLine().startsWith("READY"))
        return nullptr;
    return process;
}

// Runs one round: the helper and this process draw at the same time.
template <typename Draw>
void TwoStations(benchmark::State &state, DbEngine engine, const QString &mode, const Draw &draw,
                 const std::function<bool(DbDatabase &)> &prepare)
{
    double perSecond = 0;
    qint64 duplicates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase fresh(engine);
        if (!fresh.db || !prepare(*fresh.db)) {
            state.SkipWithError("database not ready");
            return;
        }
        std::unique_ptr<QProcess> helper = StartHelper(engine, fresh.target, mode);
        if (!helper) {
            state.SkipWithError("helper not ready");
            return;
        }
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        helper->write("go\n");
        QStringList drawn;
        for (int i = 0; i < kDraws; ++i)
            drawn << draw(*fresh.db);
        helper->waitForFinished(120000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.PauseTiming();
        drawn += QString::fromUtf8(helper->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QSet<QString> distinct;
        for (const QString &number : drawn)
            if (!number.isEmpty() && !number.startsWith(QLatin1String("ERROR")))
                distinct.insert(number.trimmed());
        duplicates += drawn.size() - distinct.size();
        if (distinct.size() != 2 * kDraws)
            state.SkipWithError("numbers missing or drawn twice");
        perSecond = 2 * kDraws / seconds;
        state.ResumeTiming();
    }
    state.counters["draws_per_s"] = perSecond;
    state.counters["duplicates"] = double(duplicates);
}

void CounterTwoStations(benchmark::State &state, DbEngine engine)
{
    TwoStations(
        state, engine, QStringLiteral("stamm"),
        [](DbDatabase &db) { return GetStammWert(db, QStringLiteral("BenchNr"), true); },
        [](DbDatabase &db) {
            return db.createTable(CatalogueEntryOfTable(QStringLiteral("Stammdaten"))->def) &&
                   db.execSql(QStringLiteral("INSERT INTO \"Stammdaten\" (\"Schluessel\", \"Wert\") "
                                             "VALUES ('BenchNr', 'A000001')"));
        });
}

void CounterTwoStationsPlain(benchmark::State &state, DbEngine engine)
{
    TwoStations(
        state, engine, QStringLiteral("plain"),
        [](DbDatabase &db) {
            QSqlQuery query(db.connection());
            query.exec(QStringLiteral("UPDATE bench_counter SET value = value + 1 RETURNING value"));
            return query.next() ? query.value(0).toString() : QString();
        },
        [](DbDatabase &db) {
            return db.execInternal(QStringLiteral("CREATE TABLE bench_counter (value INTEGER NOT NULL)")) &&
                   db.execInternal(QStringLiteral("INSERT INTO bench_counter (value) VALUES (0)"));
        });
}

void TablesAndDemo(benchmark::State &state, DbEngine engine)
{
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase fresh(engine);
        if (!fresh.db) {
            state.SkipWithError("database not ready");
            return;
        }
        state.ResumeTiming();
        for (const KalvoTableEntry &entry : KalvoCatalogue())
            fresh.db->createTable(entry.def);
        const DemoLoadResult loaded = LoadDemoData(*fresh.db, DemoFolder(), nullptr);
        if (!loaded.error.isEmpty() || !loaded.Table(QStringLiteral("Adressen")) ||
            loaded.Table(QStringLiteral("Adressen"))->rows == 0)
            state.SkipWithError("demo not loaded");
        state.PauseTiming();
        fresh.db.reset();
        state.ResumeTiming();
    }
}

void PlainCreate(benchmark::State &state, DbEngine engine)
{
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase fresh(engine);
        if (!fresh.db) {
            state.SkipWithError("database not ready");
            return;
        }
        state.ResumeTiming();
        for (const KalvoTableEntry &entry : KalvoCatalogue()) {
            QSqlQuery query(fresh.db->connection());
            query.exec(QStringLiteral("BEGIN"));
            for (const QString &sql : CreateTableStatements(engine, entry.def))
                if (!query.exec(sql))
                    state.SkipWithError(query.lastError().text().toUtf8().constData());
            query.exec(QStringLiteral("COMMIT"));
        }
        state.PauseTiming();
        fresh.db.reset();
        state.ResumeTiming();
    }
}

void Register(DbEngine engine)
{
    const std::string e = engine == DbEngine::Sqlite ? "Sqlite" : "Postgres";
    benchmark::RegisterBenchmark((e + "/Counter/TwoStations").c_str(), CounterTwoStations, engine)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((e + "/Counter/TwoStationsPlain").c_str(), CounterTwoStationsPlain, engine)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((e + "/FreshDatabase/TablesAndDemo").c_str(), TablesAndDemo, engine)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((e + "/FreshDatabase/PlainCreate").c_str(), PlainCreate, engine)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Register(DbEngine::Sqlite);
    if (!qEnvironmentVariable("KALVO_PG_HOST").isEmpty() && !qEnvironmentVariable("KALVO_PG_PORT").isEmpty())
        Register(DbEngine::Postgres);
    else
        std::printf("PostgreSQL benchmarks skipped: KALVO_PG_HOST/KALVO_PG_PORT not set\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
