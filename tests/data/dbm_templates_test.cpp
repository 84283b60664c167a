#include "core/Zeb_IniFiles.h"
#include "data/Zeb_DBSQLTemplates.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbCachedDataSet.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

namespace {

class TemplatesTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DbTableDef def(QStringLiteral("Verkauf-Artikel"), QString());
        def.addField(QStringLiteral("DatasetID"), DbFieldType::AutoInc, 0);
        def.addField(QStringLiteral("Name"), DbFieldType::String, 20);
        def.setPrimaryKey({QStringLiteral("DatasetID")});
        ASSERT_TRUE(db->createTable(def)) << db->lastError().text().toStdString();
    }
    void TearDown() override
    {
        FreeTableSettings();
        DbEngineTest::TearDown();
    }
    ScopedWorkDir work;
};

TEST_P(TemplatesTest, StatementsOfATableUseItsFieldsAndTheFindConditionOfItsSettings)
{
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Verkauf-Artikel"));
    ASSERT_TRUE(table.open()) << table.lastError().text().toStdString();
    tIniVarFile *settings = GetTableSettings(&table);
    ASSERT_NE(settings, nullptr);
    settings->MainFile()->WriteString(QStringLiteral("SQLUPDATE"), QStringLiteral("Find"),
                                      QStringLiteral("\"DatasetID\"=:old$DatasetID"));

    EXPECT_EQ(DeleteTemplate(&table),
              QStringLiteral("DELETE from \"Verkauf-Artikel\" WHERE (\"DatasetID\"=:old$DatasetID)"));
    EXPECT_EQ(UpdateTemplate(&table), QStringLiteral("UPDATE \"Verkauf-Artikel\" SET \"DatasetID\"= :DatasetID,"
                                                     "\"Name\"= :Name WHERE (\"DatasetID\"=:old$DatasetID)"));
    EXPECT_EQ(InsertTemplate(&table),
              QStringLiteral("INSERT INTO \"Verkauf-Artikel\" (\"DatasetID\",\"Name\") VALUES (:DatasetID,:Name)"));
}

TEST_P(TemplatesTest, SelectAllQuotesTheNameAndAddsAnAliasOnlyWhenItDiffers)
{
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Verkauf-Artikel"));
    EXPECT_EQ(SelectAll(&table), QStringLiteral("SELECT * FROM \"Verkauf-Artikel\""));
    ASSERT_TRUE(table.open());
    EXPECT_EQ(SelectAll(&table), QStringLiteral("SELECT * FROM \"Verkauf-Artikel\""));

    DbTable spaced(db.get());
    spaced.setTableName(QStringLiteral("Tee Über Größe"));
    EXPECT_EQ(SelectAll(&spaced), QStringLiteral("SELECT * FROM \"Tee Über Größe\" AS \"TeeueberGroesse\""));

    DbQuery query(db.get());
    EXPECT_EQ(SelectAll(&table, QStringLiteral("Verkauf-Artikel"), &query),
              QStringLiteral("SELECT * FROM \"Verkauf-Artikel\""));
    EXPECT_EQ(query.sql(), QStringLiteral("SELECT * FROM \"Verkauf-Artikel\""));
    EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
}

TEST_P(TemplatesTest, QueryTextAndOrderOfAQueryAndOfACachedCopy)
{
    DbQuery query(db.get());
    query.setSqlLines({QStringLiteral("SELECT * FROM \"Verkauf-Artikel\""), QStringLiteral("order by \"Name\"")});
    EXPECT_EQ(QuerySqlText(&query, QChar(1)),
              QStringLiteral("SELECT * FROM \"Verkauf-Artikel\"\001order by \"Name\"\001"));
    EXPECT_EQ(QueryOrderBy(&query, true, true), QStringLiteral(" ORDER BY NAME"));
    DbCachedDataSet cached(db.get());
    cached.setSource(&query);
    EXPECT_EQ(QueryOrderBy(&cached, false, false), QStringLiteral("\"NAME\""));
    DbTable table(db.get());
    EXPECT_EQ(QuerySqlText(&table, QLatin1Char(';')), QString());
}

KALVO_INSTANTIATE_ENGINES(TemplatesTest);

} // namespace
