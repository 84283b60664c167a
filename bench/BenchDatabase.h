#pragma once

// What the database benchmarks share: the session of each engine, a new
// database of a benchmark's own, and running the benchmarks registered for
// each engine at hand. PostgreSQL takes part when KALVO_PG_HOST and
// KALVO_PG_PORT name a server (scripts/run-benchmarks starts one).

#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbSession.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <memory>

inline DbSession BenchSession(DbEngine engine, int timeoutMs = 60000)
{
    DbSession session(engine);
    session.setTimeoutMs(timeoutMs);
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
    explicit FreshDatabase(DbEngine engine) : session(BenchSession(engine))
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
    FreshDatabase(const FreshDatabase &) = delete;
    FreshDatabase &operator=(const FreshDatabase &) = delete;

    DbSession session;
    QTemporaryDir dir;
    QString target;
    std::unique_ptr<DbDatabase> db;
};

// Registers the benchmarks of SQLite and, when a server is named, of
// PostgreSQL, and runs them. The application object must exist.
inline int RunEngineBenchmarks(int argc, char **argv, void (*registerEngine)(DbEngine))
{
    benchmark::Initialize(&argc, argv);
    registerEngine(DbEngine::Sqlite);
    if (!qEnvironmentVariable("KALVO_PG_HOST").isEmpty() && !qEnvironmentVariable("KALVO_PG_PORT").isEmpty())
        registerEngine(DbEngine::Postgres);
    else
        std::printf("PostgreSQL benchmarks skipped: KALVO_PG_HOST/KALVO_PG_PORT not set\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
