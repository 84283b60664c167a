/*
 * Tests the helpers that list, refresh, close, pack, reopen and empty the tables of a database.
 * For each engine, TablesTest creates Adressen with the 20 rows K0 to K19 and an empty Lager.
 * addTable puts DbTable components under one owner object, with a component name, table name and
 * Tag that the helpers inspect. The log is reset around each test and read back from the default
 * log file. TearDown deletes the owner, and with it every component, before the base class tears
 * the database down.
 */
#include "data/Zeb_DBFunctionsTables.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/Zeb_DataSource.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include "core/Zeb_Log.h"
#include "ui/Zeb_ProgressForm.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>

namespace {

class TablesTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Starts each test with an empty log, so log() sees only this test's entries.
        ResetLogging();
        ASSERT_TRUE(db->createTable(AddressTableDef())) << db->lastError().text().toStdString();
        DbTableDef stock(QStringLiteral("Lager"));
        stock.addField(QStringLiteral("Artikel"), DbFieldType::String, 10);
        stock.setPrimaryKey({QStringLiteral("Artikel")});
        ASSERT_TRUE(db->createTable(stock));
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer) VALUES (?)"),
                                    {QStringLiteral("K%1").arg(i)}));
    }

    void TearDown() override
    {
        owner.reset();
        ResetLogging();
        DbEngineTest::TearDown();
    }

    // Creates a table component owned by owner, and opens it when asked. A Tag of -1 marks a
    // component that the listing skips.
    DbTable *addTable(const QString &component, const QString &tableName, bool open, int tag = 0)
    {
        auto *table = new DbTable(db.get(), owner.get());
        table->setObjectName(component);
        table->setTableName(tableName);
        table->setProperty("Tag", tag);
        if (open)
            EXPECT_TRUE(table->open()) << table->lastError().text().toStdString();
        return table;
    }

    QString log() const { return ReadUtf8(DefaultLogFileName()); }

    ScopedWorkDir dir{1};
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
};

TEST_P(TablesTest, ListDataTablesTakesTheComponentsOrTheEngine)
{
    // No components: the engine's list.
    EXPECT_EQ(ListDataTables(db.get(), false, false),
              (QStringList{QStringLiteral("Adressen"), QStringLiteral("Lager")}));
    addTable(QStringLiteral("TB_Adressen"), QStringLiteral("Adressen"), true);
    addTable(QStringLiteral("TB_Lager"), QStringLiteral("Lager"), false);
    addTable(QStringLiteral("CLONE_Adressen_1"), QStringLiteral("Adressen"), true);
    addTable(QStringLiteral("TB_Aus"), QStringLiteral("Adressen"), true, -1);
    addTable(QStringLiteral("TB_Cache"), QStringLiteral("CachedDataSet_1"), false);
    addTable(QStringLiteral("TB_Leer"), QString(), false);
    // Only TB_Adressen counts here. The closed TB_Lager, the CLONE_ copy, the Tag -1 component,
    // the CachedDataSet_ name and the empty name all drop out.
    EXPECT_EQ(ListDataTables(db.get(), false, false), QStringList{QStringLiteral("Adressen")});
    // With the second argument true, closed components count as well, which adds Lager.
    EXPECT_EQ(ListDataTables(db.get(), true, false),
              (QStringList{QStringLiteral("Adressen"), QStringLiteral("Lager")}));
    EXPECT_EQ(ListDataTables(db.get(), false, true),
              (QStringList{QStringLiteral("Adressen"), QStringLiteral("Lager")}));
}

TEST_P(TablesTest, RefreshTablesRefreshesEveryComponentOfTheTable)
{
    DbTable *first = addTable(QStringLiteral("TB_Adressen"), QStringLiteral("Adressen"), true);
    // The lower-case table name still matches, so this clone is refreshed along with first.
    DbTable *second = addTable(QStringLiteral("CLONE_Adressen_1"), QStringLiteral("adressen"), true);
    DbTable *stock = addTable(QStringLiteral("TB_Lager"), QStringLiteral("Lager"), true);
    ASSERT_EQ(first->findField(QStringLiteral("Name"))->asString(), QString());
    // Another station renames the first customer: the records read before still show the old name.
    ASSERT_TRUE(db->execSql(QStringLiteral("UPDATE Adressen SET Name = 'neu' WHERE KundenNummer = 'K0'")));
    ASSERT_EQ(second->findField(QStringLiteral("Name"))->asString(), QString());
    RefreshTables(db.get(), first);
    EXPECT_EQ(first->findField(QStringLiteral("Name"))->asString(), QStringLiteral("neu"));
    EXPECT_EQ(second->findField(QStringLiteral("Name"))->asString(), QStringLiteral("neu"));
    // A component of another table is left open.
    EXPECT_TRUE(stock->isOpen());
    EXPECT_FALSE(log().contains(QStringLiteral("Datenbankfehler")));
}

TEST_P(TablesTest, CloseDatabasePostsFirstWhenAsked)
{
    DbTable *table = addTable(QStringLiteral("TB_Adressen"), QStringLiteral("Adressen"), true);
    ASSERT_TRUE(table->edit());
    ASSERT_TRUE(table->findField(QStringLiteral("Name"))->setValue(QStringLiteral("gespeichert")));
    // true posts the pending edit before closing, so after reopening exactly one row is named
    // "gespeichert".
    CloseDatabase(db.get(), true);
    EXPECT_FALSE(db->isOpen());
    EXPECT_FALSE(table->isOpen());
    ASSERT_TRUE(db->open());
    const auto rows = db->selectInternal(QStringLiteral("SELECT count(*) FROM adressen WHERE name = 'gespeichert'"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->first().value(0).toInt(), 1);
}

TEST_P(TablesTest, PackDataTableRebuildsAndReopens)
{
    DbTable *table = addTable(QStringLiteral("TB_Adressen"), QStringLiteral("Adressen"), true);
    // The comparison is on strings: K10 to K19 and K2 to K9 all sort above K1, so only K0 and K1
    // remain, and the pack leaves 2 rows.
    ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM Adressen WHERE KundenNummer > 'K1'")));
    StartLogging();
    const quint32 levels = ExchangeLogLevels(GetLogLevels() | (1u << LOG_INFO));
    EXPECT_TRUE(PackDataTable(table, false));
    EXPECT_TRUE(table->isOpen());
    EXPECT_EQ(table->recordCount(), 2);
    EXPECT_TRUE(log().contains(QStringLiteral("PackdataTable: <Adressen>"))) << log().toStdString();
    EXPECT_TRUE(!ProgressForm() || !ProgressForm()->isVisible());

    DbTable *closed = addTable(QStringLiteral("TB_Zu"), QStringLiteral("Adressen"), false);
    // A closed table is packed but stays closed unless the second argument is true.
    EXPECT_TRUE(PackDataTable(closed, false));
    EXPECT_FALSE(closed->isOpen());
    EXPECT_TRUE(PackDataTable(closed, true));
    EXPECT_TRUE(closed->isOpen());

    DbTable *missing = addTable(QStringLiteral("TB_Fehlt"), QStringLiteral("Fehlt"), false);
    // A table that does not exist fails, and its exception text is logged.
    EXPECT_FALSE(PackDataTable(missing, false));
    EXPECT_TRUE(log().contains(QStringLiteral("was triggered during the operation"))) << log().toStdString();
    ExchangeLogLevels(levels);
}

TEST_P(TablesTest, PackDataTableStopsWhenCancelled)
{
    DbTable *table = addTable(QStringLiteral("TB_Adressen"), QStringLiteral("Adressen"), true);
    // Press "Abbrechen" as soon as the window is there.
    int presses = 0;
    QString title;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&presses, &title] {
        if (TZeb_ProgressForm *form = ProgressForm(); form && form->isVisible() && presses == 0) {
            ++presses;
            title = form->windowTitle();
            form->AbortButton->click();
        }
    });
    // A zero-interval timer fires while the pack runs its event loop, so the progress form can be
    // clicked on while it is shown.
    presser.start(0);
    EXPECT_FALSE(PackDataTable(table, false));
    presser.stop();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(title, QStringLiteral("Packing Table: Adressen"));
    // A cancelled pack returns false and leaves the table open with all 20 rows.
    EXPECT_TRUE(table->isOpen());
    EXPECT_EQ(table->recordCount(), 20);
}

TEST_P(TablesTest, ReopenEnabledTablesAndEmptyAndReopen)
{
    TDBM module;
    module.DataBase = handle->openDatabase();
    ASSERT_TRUE(module.DataBase);
    auto registerTable = [&module](const QString &name, bool enabled) {
        auto *table = new DbTable(module.DataBase.get(), &module);
        table->setObjectName(QStringLiteral("TB_") + name);
        table->setTableName(name);
        // Registers the table through a data source. Only the enabled ones are reopened later.
        module.EnableTable(new TZebDataSource(&module, table), enabled, 0);
        return table;
    };
    DbTable *addresses = registerTable(QStringLiteral("Adressen"), true);
    DbTable *stock = registerTable(QStringLiteral("Lager"), true);
    DbTable *off = registerTable(QStringLiteral("Adressen"), false);
    ASSERT_TRUE(stock->open());
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Lager (Artikel) VALUES ('A1')")));
    // Opens the closed Adressen and refreshes the open Lager so its new row shows. The disabled
    // component stays closed.
    ReopenEnabledTables(module.DataBase.get());
    EXPECT_TRUE(addresses->isOpen());
    EXPECT_EQ(addresses->recordCount(), 20);
    EXPECT_FALSE(addresses->isEmpty());
    EXPECT_FALSE(stock->isEmpty()); // refreshed: the new row is there
    EXPECT_FALSE(off->isOpen());

    StartLogging();
    addresses->close();
    stock->close();
    // Empties Adressen and reopens it. With true, the closed Lager is reopened as well, while the
    // disabled component is not.
    EXPECT_TRUE(EmptyAndReopen(addresses, true));
    EXPECT_TRUE(addresses->isOpen());
    EXPECT_TRUE(addresses->isEmpty());
    EXPECT_TRUE(stock->isOpen());
    EXPECT_FALSE(off->isOpen());
    EXPECT_TRUE(log().contains(QStringLiteral("No:2003:"))) << log().toStdString();
    const auto rows = db->selectInternal(QStringLiteral("SELECT count(*) FROM adressen"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->first().value(0).toInt(), 0);
    // Emptying keeps the counter: new numbers go on from the last one.
    EXPECT_EQ(addresses->autoIncValue().value_or(-1), 20);
}

KALVO_INSTANTIATE_ENGINES(TablesTest);

} // namespace
