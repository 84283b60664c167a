/*
 * Tests the helpers that turn tables, queries and cached copies into table names and find a data
 * set by name. The pure string helpers TableOfSql, LookupName and IsCloneName are checked with
 * case tables. DbNamesTest then creates an Adressen table with one row on each engine the fixture
 * is instantiated for, and adds DbTable components whose object names are what the finders and the
 * clone check compare. The logging test resets the log before and after, so its count sees only
 * its own lines.
 */
#include "data/Zeb_DBNames.h"
#include "data/engine/Zeb_DbCachedDataSet.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include "core/Zeb_Log.h"

namespace {

// One TableOfSql case: the SQL text, whether an alias should be preferred, and the expected
// upper-cased name, which is empty when no table is found.
struct SqlTableCase {
    const char *sql;
    bool withAlias;
    const char *table;
};

TEST(TableOfSql, TakesTheWordAfterTheFirstFromOfTheLastStatement)
{
    // The cases cover a quoted name keeping its hyphen, an AS alias, and a bare alias that
    // withAlias ignores ("Lager L" gives LAGER). They also cover the last of several statements,
    // CR/LF and tab as separators, and a parenthesis right after FROM. Three inputs have no table:
    // UPDATE, FROM at the very end, and the empty string.
    const SqlTableCase cases[] = {
        {"SELECT * FROM Adressen", false, "ADRESSEN"},
        {"select * from \"Verkauf-Artikel\" WHERE x=1", false, "VERKAUF-ARTIKEL"},
        {"SELECT * FROM \"Verkauf\" AS v ORDER BY 1", true, "V"},
        {"SELECT * FROM \"Verkauf\" AS v ORDER BY 1", false, "VERKAUF"},
        {"SELECT * FROM Lager L", true, "LAGER"},
        {"SELECT a FROM Alt; SELECT b FROM Neu;", false, "NEU"},
        {"SELECT a\r\nFROM\tLager\nWHERE (a=1)", false, "LAGER"},
        {"SELECT count(*) FROM(Lager)", false, "LAGER"},
        {"UPDATE Lager SET a=1", false, ""},
        {"SELECT * FROM", false, ""},
        {"", false, ""},
    };
    // Streaming c.sql into the failure message names the failing case, since all cases share one
    // EXPECT.
    for (const SqlTableCase &c : cases)
        EXPECT_EQ(TableOfSql(QString::fromUtf8(c.sql), c.withAlias), QString::fromUtf8(c.table)) << c.sql;
}

TEST(LookupName, CutsAtTheFirstMarkAndDropsQuotes)
{
    EXPECT_EQ(LookupName(QStringLiteral("Adressen.KundenNummer")), QStringLiteral("Adressen"));
    EXPECT_EQ(LookupName(QStringLiteral("\"Verkauf-Artikel\">x")), QStringLiteral("Verkauf-Artikel"));
    EXPECT_EQ(LookupName(QStringLiteral("Lager<1>")), QStringLiteral("Lager"));
    EXPECT_EQ(LookupName(QStringLiteral("<none>")), QString());
    EXPECT_EQ(LookupName(QStringLiteral("<NONE>")), QString());
}

TEST(IsCloneName, OnlyTheFirstWordCounts)
{
    // Only a first underscore-separated word equal to CLONE, in any letter case, marks a clone.
    // CLONED_ as a prefix and _CLONE at the end do not.
    EXPECT_TRUE(IsCloneName(QStringLiteral("CLONE_Adressen_1")));
    EXPECT_TRUE(IsCloneName(QStringLiteral("Clone_DS_Lager_2")));
    EXPECT_FALSE(IsCloneName(QStringLiteral("CLONED_Adressen")));
    EXPECT_FALSE(IsCloneName(QStringLiteral("Adressen_CLONE")));
}

class DbNamesTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // Stops when the base skipped this engine or failed fatally, since creating the table
        // below needs a working db.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->createTable(AddressTableDef())) << db->lastError().text().toStdString();
        // The padded name ' Meier ' is read back by GetKeyValue below as 'Meier', so the test
        // expects that value trimmed.
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name) VALUES ('K1', ' Meier ')")));
    }

    // The object name set here is the component name that IsCloneName and FindTableComponent see.
    // A failed open is only an EXPECT, so the test goes on with a closed table.
    DbTable *addTable(const QString &component, const QString &tableName, bool open)
    {
        auto *table = new DbTable(db.get(), &owner);
        table->setObjectName(component);
        table->setTableName(tableName);
        if (open)
            EXPECT_TRUE(table->open()) << table->lastError().text().toStdString();
        return table;
    }

    ScopedWorkDir dir{1};
    QObject owner;
};

TEST_P(DbNamesTest, NamesOfTablesQueriesAndCachedCopies)
{
    DbTable *table = addTable(QStringLiteral("TB_Adressen"), QStringLiteral("Adressen"), false);
    // Before open, both calls already answer from the set table name, and after open the same name
    // comes back with second argument 1.
    EXPECT_EQ(GetTableName(table, 0), QStringLiteral("Adressen"));
    EXPECT_EQ(GetDataTableName(table), QStringLiteral("Adressen"));
    ASSERT_TRUE(table->open());
    EXPECT_EQ(GetTableName(table, 1), QStringLiteral("Adressen"));

    DbTable *blank = addTable(QStringLiteral("TB_Blank"), QStringLiteral("Verkauf Artikel"), false);
    EXPECT_EQ(GetTableName(blank, 0), QStringLiteral("Verkauf Artikel"));
    // GetDataTableName drops the blank ("Verkauf Artikel" becomes "VerkaufArtikel"), while
    // GetTableName keeps it.
    EXPECT_EQ(GetDataTableName(blank), QStringLiteral("VerkaufArtikel"));

    DbTable *unnamed = addTable(QStringLiteral("TB_Ohne"), QString(), false);
    EXPECT_EQ(GetDataTableName(unnamed), QString());

    DbQuery query(db.get());
    query.setSql(QStringLiteral("SELECT * FROM \"Adressen\" AS a WHERE KundenNummer = 'K1'"));
    // For a query the name comes from its SQL as with TableOfSql: 0 gives the table ADRESSEN, 1
    // the alias A, and GetDataTableName uses the alias.
    EXPECT_EQ(GetTableName(&query, 0), QStringLiteral("ADRESSEN"));
    EXPECT_EQ(GetTableName(&query, 1), QStringLiteral("A"));
    EXPECT_EQ(GetDataTableName(&query), QStringLiteral("A"));

    DbCachedDataSet cached(db.get());
    cached.setObjectName(QStringLiteral("CachedDataSet1"));
    // Without a source, the cached set yields an error text built from its object name. Once the
    // table is its source, both calls give the table's name.
    EXPECT_EQ(GetTableName(&cached, 0), QStringLiteral("GetTableName() unknown table: CachedDataSet1>"));
    cached.setSource(table);
    EXPECT_EQ(GetTableName(&cached, 0), QStringLiteral("Adressen"));
    EXPECT_EQ(GetDataTableName(&cached), QStringLiteral("Adressen"));

    EXPECT_EQ(GetKeyValue(table, 3), QStringLiteral("Meier"));
    EXPECT_EQ(GetKeyValue(table, 2), QStringLiteral("K1"));
    // An index of 99 or 0 gives an empty string, and a null field is not numeric.
    EXPECT_EQ(GetKeyValue(table, 99), QString());
    EXPECT_EQ(GetKeyValue(table, 0), QString());
    EXPECT_TRUE(IsNumericField(table->findField(QStringLiteral("DatasetID"))));
    EXPECT_TRUE(IsNumericField(table->findField(QStringLiteral("Rabatt"))));
    EXPECT_FALSE(IsNumericField(table->findField(QStringLiteral("Geburtstag"))));
    EXPECT_FALSE(IsNumericField(nullptr));
}

TEST_P(DbNamesTest, FindDataSetIgnoresClonesOfTheSameTableName)
{
    // The clone is added first, so the component search below meets it before the registered
    // table, while FindDataSet passes over it. FindDataSet matches the name in any letter case and
    // also through the quoted "Table".Field form.
    DbTable *clone = addTable(QStringLiteral("CLONE_Adressen_1"), QStringLiteral("Adressen"), true);
    DbTable *registered = addTable(QStringLiteral("TB_Adressen"), QStringLiteral("Adressen"), true);
    DbTable *found = nullptr;
    EXPECT_TRUE(FindDataSet(db.get(), QStringLiteral("adressen"), &found, false, true, false, 0));
    EXPECT_EQ(found, registered);
    EXPECT_TRUE(FindDataSet(db.get(), QStringLiteral("\"Adressen\".KundenNummer"), &found, false, true, false, 0));
    EXPECT_EQ(found, registered);
    // The component search takes the first one, clones included.
    EXPECT_TRUE(FindTableComponent(db.get(), QStringLiteral("ADRESSEN"), &found, false, 0));
    EXPECT_EQ(found, clone);
}

TEST_P(DbNamesTest, FindDataSetAnswersFoundOnlyWhenOpenIfAsked)
{
    DbTable *closed = addTable(QStringLiteral("TB_Adressen"), QStringLiteral("Adressen"), false);
    DbTable *found = nullptr;
    // With the fifth argument true, a closed table is reported as not found, yet it is still
    // handed back through found. With false, the same table is a success.
    EXPECT_FALSE(FindDataSet(db.get(), QStringLiteral("Adressen"), &found, false, true, false, 0));
    EXPECT_EQ(found, closed);
    EXPECT_TRUE(FindDataSet(db.get(), QStringLiteral("Adressen"), &found, false, false, false, 0));
    EXPECT_EQ(found, closed);
}

TEST_P(DbNamesTest, MissingNamesFindNothingAndAreLogged)
{
    addTable(QStringLiteral("CLONE_Adressen_1"), QStringLiteral("Adressen"), true);
    ResetLogging();
    // Writing ZEB_INFO.ASC into the work directory gives the message its text, and the '#' becomes
    // the table name in the expected log line.
    WriteUtf8(dir.filePath(QStringLiteral("ZEB_INFO.ASC")), QStringLiteral("11010 Die Tabelle # fehlt.\n"));
    DbTable *found = nullptr;
    EXPECT_FALSE(FindDataSet(db.get(), QStringLiteral("Adressen"), &found, true, false, false, 0));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(FindDataSet(db.get(), QStringLiteral("<none>"), &found, true, false, false, 0));
    EXPECT_FALSE(FindDataSet(db.get(), QString(), &found, true, false, false, 0));
    EXPECT_FALSE(FindTableComponent(db.get(), QStringLiteral("Lager"), &found, false, 0));
    const QString log = ReadUtf8(DefaultLogFileName());
    EXPECT_EQ(log.count(QStringLiteral("FindDataSet::Die Tabelle Adressen fehlt.")), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("<none>"))) << log.toStdString();
    ResetLogging();
}

// Runs each TEST_P of the fixture once per database engine the macro instantiates.
KALVO_INSTANTIATE_ENGINES(DbNamesTest);

} // namespace
