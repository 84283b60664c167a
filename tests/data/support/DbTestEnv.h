#pragma once

#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbSession.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Connection settings of the test PostgreSQL cluster from the environment
// (KALVO_PG_HOST, KALVO_PG_PORT, KALVO_PG_USER, KALVO_PG_PASSWORD); false when
// they are missing.
bool PostgresConfigured();
// True when the test run promises a cluster (KALVO_PG_REQUIRED=1): a missing
// cluster is then a failure, not a skip.
bool PostgresRequired();

// A session for the engine, with the test cluster's settings for PostgreSQL.
DbSession TestSession(DbEngine engine);

// A fresh, empty database of its own for one test: a temporary data folder
// (SQLite) or a new database on the cluster (PostgreSQL), removed afterwards.
class TestDatabaseHandle {
public:
    explicit TestDatabaseHandle(DbEngine engine);
    ~TestDatabaseHandle();
    TestDatabaseHandle(const TestDatabaseHandle &) = delete;
    TestDatabaseHandle &operator=(const TestDatabaseHandle &) = delete;

    bool ok() const { return error_.isEmpty(); }
    const QString &error() const { return error_; }
    const DbSession &session() const { return session_; }
    // SQLite: the data folder; PostgreSQL: the database name.
    const QString &target() const { return target_; }
    // A new, opened DbDatabase on it (nullptr on failure, with a test failure).
    std::unique_ptr<DbDatabase> openDatabase() const;

private:
    DbSession session_;
    QTemporaryDir dir_;
    QString target_;
    QString error_;
};

// Fixture for tests that run once per engine.
class DbEngineTest : public ::testing::TestWithParam<DbEngine> {
protected:
    void SetUp() override;
    void TearDown() override;

    DbEngine engine() const { return GetParam(); }
    std::unique_ptr<TestDatabaseHandle> handle;
    std::unique_ptr<DbDatabase> db;
};

std::string EngineParamName(const ::testing::TestParamInfo<DbEngine> &info);

#define KALVO_INSTANTIATE_ENGINES(Fixture)                                                                             \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture, ::testing::Values(DbEngine::Sqlite, DbEngine::Postgres), EngineParamName)

// A QCoreApplication for tests that start processes or need Qt's event
// machinery; created once.
void EnsureCoreApplication();

// "Adressen": every field type, primary key DatasetID (auto-increment), a
// unique index on KundenNummer and a non-unique one on Name (nullable).
DbTableDef AddressTableDef();

// The helper program built beside the tests.
QString DbHelperPath();
