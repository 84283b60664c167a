/*
 * Checks that a DbDatabase keeps a registry of the data sets bound to it. Tables and queries are
 * listed in construction order, and each database lists only its own. A destroyed data set drops
 * out while a later one is added at the end, and a table built with a null database appears in no
 * registry.
 */
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "tests/data/support/DbTestEnv.h"

#include <memory>

namespace {

TEST(DataSetRegistry, ListsTheLivingDataSetsOfItsDatabaseInCreationOrder)
{
    DbDatabase database(DbSession(DbEngine::Sqlite));
    DbDatabase other(DbSession(DbEngine::Sqlite));
    auto first = std::make_unique<DbTable>(&database);
    DbQuery query(&database);
    DbTable elsewhere(&other);
    auto last = std::make_unique<DbTable>(&database);

    EXPECT_EQ(database.dataSets(), (QList<DbDataSet *>{first.get(), &query, last.get()}));
    EXPECT_EQ(other.dataSets(), QList<DbDataSet *>{&elsewhere});

    first.reset();
    EXPECT_EQ(database.dataSets(), (QList<DbDataSet *>{&query, last.get()}));
    auto later = std::make_unique<DbTable>(&database);
    EXPECT_EQ(database.dataSets(), (QList<DbDataSet *>{&query, last.get(), later.get()}));
}

TEST(DataSetRegistry, ADataSetWithoutDatabaseIsNowhere)
{
    DbDatabase database(DbSession(DbEngine::Sqlite));
    DbTable loose(nullptr);
    EXPECT_TRUE(database.dataSets().isEmpty());
}

} // namespace
