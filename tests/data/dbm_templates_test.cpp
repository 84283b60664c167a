/*
 * Checks the SQL templates built from a table's field list and table settings. DELETE, UPDATE and
 * INSERT statements use a lower-cased quoted table name, and their WHERE clause comes from the
 * FIND condition in the table's settings file. SelectAll quotes the name, adds an alias when
 * needed and can load the statement into a query. Any template function given a table name that
 * cannot be quoted safely returns an empty string and logs the name. QuerySqlText and QueryOrderBy
 * read back a query's text and its ORDER BY, and they also work through a cached copy.
 */
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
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
        // The hyphen in the name means it only works in SQL when quoted.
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
    // The FIND value under SQLUPDATE becomes the WHERE clause of both the DELETE and the UPDATE.
    tIniVarFile *settings = GetTableSettings(&table);
    ASSERT_NE(settings, nullptr);
    settings->MainFile()->WriteString(QStringLiteral("SQLUPDATE"), QStringLiteral("Find"),
                                      QStringLiteral("\"DatasetID\"=:old$DatasetID"));

    EXPECT_EQ(DeleteTemplate(&table),
              QStringLiteral("DELETE from \"verkauf-artikel\" WHERE (\"DatasetID\"=:old$DatasetID)"));
    // Column names are lower-cased, while the parameter names keep the field names as declared.
    EXPECT_EQ(UpdateTemplate(&table), QStringLiteral("UPDATE \"verkauf-artikel\" SET \"datasetid\"= :DatasetID,"
                                                     "\"name\"= :Name WHERE (\"DatasetID\"=:old$DatasetID)"));
    EXPECT_EQ(InsertTemplate(&table),
              QStringLiteral("INSERT INTO \"verkauf-artikel\" (\"datasetid\",\"name\") VALUES (:DatasetID,:Name)"));
}

TEST_P(TemplatesTest, SelectAllQuotesTheNameAndAddsAnAliasOnlyWhenItDiffers)
{
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Verkauf-Artikel"));
    // SelectAll needs only the table name, so it works before the table is opened.
    EXPECT_EQ(SelectAll(&table), QStringLiteral("SELECT * FROM \"verkauf-artikel\""));
    ASSERT_TRUE(table.open());
    EXPECT_EQ(SelectAll(&table), QStringLiteral("SELECT * FROM \"verkauf-artikel\""));

    DbTable spaced(db.get());
    spaced.setTableName(QStringLiteral("Tee Über Größe"));
    // For the spaced name the alias drops the spaces and spells ü, ö and ß as ue, oe and ss, while
    // the hyphenated name gets no alias.
    EXPECT_EQ(SelectAll(&spaced), QStringLiteral("SELECT * FROM \"tee über größe\" AS \"teeuebergroesse\""));

    DbQuery query(db.get());
    // When a query is passed, SelectAll also loads the statement into it, and the query can then
    // open.
    EXPECT_EQ(SelectAll(&table, QStringLiteral("Verkauf-Artikel"), &query),
              QStringLiteral("SELECT * FROM \"verkauf-artikel\""));
    EXPECT_EQ(query.sql(), QStringLiteral("SELECT * FROM \"verkauf-artikel\""));
    EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
}

TEST_P(TemplatesTest, TableNamesThatCannotStandInSqlGiveNoStatement)
{
    // One row is stored so the end of the test can show that no case removed it.
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Verkauf-Artikel\" (\"Name\") VALUES ('bleibt')")));
    ResetLogging();
    // TableName settings that would each carry SQL of their own.
    const char *const hostile[] = {
        "\"Verkauf-Artikel\" --", "\"Verkauf-Artikel\"; DELETE FROM \"Verkauf-Artikel\"",
        "x\") OR (\"a\"=\"a",     "\"Verkauf-Artikel\"\"\"",
        "Verkauf\"Artikel",       "\"Verkauf-Artikel",
        "Verkauf\nArtikel",
    };
    for (const char *name : hostile) {
        DbTable table(db.get());
        table.setTableName(QString::fromUtf8(name));
        EXPECT_EQ(SelectAll(&table), QString()) << name;
        EXPECT_EQ(DeleteTemplate(&table), QString()) << name;
        EXPECT_EQ(UpdateTemplate(&table), QString()) << name;
        EXPECT_EQ(InsertTemplate(&table), QString()) << name;
        DbQuery query(db.get());
        query.setSql(QStringLiteral("SELECT 1"));
        // The query's earlier SQL is cleared, so it cannot open with a stale statement.
        EXPECT_EQ(SelectAll(&table, QString(), &query), QString()) << name;
        EXPECT_EQ(query.sql(), QString()) << name;
        EXPECT_FALSE(query.open()) << name;
    }
    DbQuery rows(db.get());
    rows.setSql(QStringLiteral("SELECT \"Name\" FROM \"Verkauf-Artikel\""));
    ASSERT_TRUE(rows.open());
    // The single row is still there after every case has been tried.
    EXPECT_EQ(rows.recordCount(), 1);
    const QString log = ReadUtf8(DefaultLogFileName());
    // Each rejection is logged with the name of the function that refused the name.
    EXPECT_TRUE(log.contains(QStringLiteral("SelectAll: <\"Verkauf-Artikel\" --> kann nicht als Name in SQL stehen")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("SQL-Vorlage: <x\") OR (\"a\"=\"a> kann nicht"))) << log.toStdString();
    ResetLogging();
}

TEST_P(TemplatesTest, QueryTextAndOrderOfAQueryAndOfACachedCopy)
{
    DbQuery query(db.get());
    query.setSqlLines({QStringLiteral("SELECT * FROM \"Verkauf-Artikel\""), QStringLiteral("order by \"Name\"")});
    // Each line is followed by the separator, including the last one.
    EXPECT_EQ(QuerySqlText(&query, QChar(1)),
              QStringLiteral("SELECT * FROM \"Verkauf-Artikel\"\001order by \"Name\"\001"));
    // With both flags true the result carries the ORDER BY keyword and the field upper-cased
    // without quotes.
    EXPECT_EQ(QueryOrderBy(&query, true, true), QStringLiteral(" ORDER BY NAME"));
    DbCachedDataSet cached(db.get());
    cached.setSource(&query);
    // Reading through a cached copy with both flags false gives only the quoted, upper-cased
    // field.
    EXPECT_EQ(QueryOrderBy(&cached, false, false), QStringLiteral("\"NAME\""));
    DbTable table(db.get());
    // A table with no SQL text gives an empty string.
    EXPECT_EQ(QuerySqlText(&table, QLatin1Char(';')), QString());
}

KALVO_INSTANTIATE_ENGINES(TemplatesTest);

} // namespace
