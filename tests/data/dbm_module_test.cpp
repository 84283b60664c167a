/*
 * Exercises the database module from start-up to destruction: opening only the enabled tables,
 * sending missing tables to table creation, running restructure scripts, cloning and freeing
 * tables and queries, master-detail deletes and key moves, frame notifications, handler lifetime,
 * lock release, server search and the global module reference. ModuleTest and its MasterDetailTest
 * subclass run once per engine. Each test follows the same order: write the ini, construct a
 * CountingModule, register tables with addTable, then call StartUp. MasterDetailTest seeds Kunden
 * and Bestellungen with a key that holds a quote and a backslash, then places the master on that
 * key.
 */
#include "data/engine/Zeb_DbQuery.h"
#include "support/BusTestSupport.h"
#include "tests/data/support/DbmModuleFixture.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

namespace {

TEST_P(ModuleTest, ConnectsAndOpensOnlyTheEnabledTables)
{
    writeIni();
    module = std::make_unique<CountingModule>();
    DbTable *customers = addTable(QStringLiteral("Kunden"));
    // Passing false registers the table as disabled, so StartUp must leave it closed and mark its
    // Tag property with -1.
    DbTable *stock = addTable(QStringLiteral("Lager"), false);
    ASSERT_TRUE(module->StartUp());
    // LocalMode is expected to be set exactly when the engine under test is SQLite.
    EXPECT_EQ(module->LocalMode, engine() == DbEngine::Sqlite);
    EXPECT_EQ(module->DataBase->engine(), engine());
    EXPECT_TRUE(module->TablesOpened);
    EXPECT_TRUE(customers->isOpen());
    EXPECT_FALSE(stock->isOpen());
    EXPECT_EQ(stock->property("Tag").toInt(), -1);
    // created collects the tables handed to table creation, and a table that already exists must
    // never land there.
    EXPECT_TRUE(module->created.isEmpty());
    EXPECT_TRUE(logText().contains(QStringLiteral("found: "))) << logText().toStdString();
    EXPECT_TRUE(logText().contains(module->TransactionFile));
    // The transaction file sits in the default temp folder for station 3, the same folder
    // ComputeTempPath yields in the settings tests.
    EXPECT_TRUE(module->TransactionFile.startsWith(QStringLiteral("./Temp/STATION_3/Kalvorix3_nxTrans_")));
}

TEST_P(ModuleTest, AMissingTableGoesToCreateTable)
{
    writeIni();
    module = std::make_unique<CountingModule>();
    // No table named Fehlt exists in the database, so StartUp hands it to table creation instead
    // of opening it, and the log has to name it.
    DbTable *missing = addTable(QStringLiteral("Fehlt"));
    addTable(QStringLiteral("Kunden"));
    ASSERT_TRUE(module->StartUp());
    EXPECT_EQ(module->created, QStringList{QStringLiteral("Fehlt")});
    EXPECT_FALSE(missing->isOpen());
    EXPECT_TRUE(logText().contains(QStringLiteral("No:11014"))) << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("Fehlt"))) << logText().toStdString();
}

TEST_P(ModuleTest, ARestructureScriptRunsWhenANewFieldIsMissing)
{
    // The restructure ini and its per-table scripts are read from the SQLRestruct folder below the
    // work directory.
    QDir().mkpath(work.filePath(QStringLiteral("SQLRestruct")));
    WriteUtf8(work.filePath(QStringLiteral("SQLRestruct/Restruct_Tables.ini")),
              QStringLiteral("[Kunden]\nNewFields=Name, Ort\nDeleteFields=<none>\n[Lager]\nNewFields=Nr\n"));
    WriteUtf8(work.filePath(QStringLiteral("SQLRestruct/Restruct_Kunden.sql")),
              QStringLiteral("ALTER TABLE \"Kunden\" ADD \"Ort\" VARCHAR(30);\n"));
    writeIni();
    module = std::make_unique<CountingModule>();
    DbTable *customers = addTable(QStringLiteral("Kunden"));
    DbTable *stock = addTable(QStringLiteral("Lager"));
    ASSERT_TRUE(module->StartUp());
    ASSERT_TRUE(customers->isOpen());
    EXPECT_NE(customers->findField(QStringLiteral("Ort")), nullptr);
    // After StartUp neither table may still report a need to restructure, and Kunden meets its
    // NewFields because its script added Ort.
    EXPECT_FALSE(module->NeedsRestructure(customers));
    EXPECT_FALSE(module->NeedsRestructure(stock));
    // The script run is logged in Debug under its own name with the station number 3 appended, as
    // RunQuery does for its other statement logs.
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("Debug/Restruct_Kunden_3.SQL"))));
}

TEST_P(ModuleTest, FreeCloneLeavesRegisteredTablesAlone)
{
    writeIni();
    module = std::make_unique<CountingModule>();
    DbTable *customers = addTable(QStringLiteral("Kunden"));
    ASSERT_TRUE(module->StartUp());
    DbTable *registered = customers;
    // A table registered with the module is not a clone, so FreeClone must keep the pointer and
    // leave the table open.
    module->FreeClone(registered);
    EXPECT_EQ(registered, customers);
    EXPECT_TRUE(customers->isOpen());

    DbTable *clone = module->CloneTable(QStringLiteral("Kunden"), true, customers, false);
    ASSERT_NE(clone, nullptr);
    // Clone names carry the CLONE_ prefix, the table name and a running number that starts at 1.
    EXPECT_EQ(clone->objectName(), QStringLiteral("CLONE_Kunden_1"));
    EXPECT_TRUE(clone->isOpen());
    module->FreeClone(clone);
    // FreeClone takes the pointer by reference and sets it to nullptr once it has freed the clone.
    EXPECT_EQ(clone, nullptr);

    DbQuery *first = module->NewQuery();
    DbQuery *second = module->NewQuery();
    // Queries from NewQuery are named SQLTable followed by a counter that starts at 0.
    EXPECT_EQ(first->objectName(), QStringLiteral("SQLTable0"));
    EXPECT_EQ(second->objectName(), QStringLiteral("SQLTable1"));
    module->FreeQuery(first);
    module->FreeQuery(second);
    EXPECT_EQ(first, nullptr);
}

class MasterDetailTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        // If the base fixture skipped this engine or failed, seeding tables that may not exist
        // would only add noise.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Kunden\" VALUES (?, 'Quote'), ('MEIER', 'Meier')"),
                                {QStringLiteral("O'BRIEN\\")}));
        // Orders 1 and 3 belong to the odd key, once in upper case and once in lower case, and
        // order 2 belongs to MEIER, which gives the tests a case-insensitive match to check.
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Bestellungen\" VALUES (1, ?, 5), (2, 'MEIER', 7), "
                                               "(3, ?, 9)"),
                                {QStringLiteral("O'BRIEN\\"), QStringLiteral("o'brien\\")}));
        writeIni();
        module = std::make_unique<CountingModule>();
        customers = addTable(QStringLiteral("Kunden"));
        orders = addTable(QStringLiteral("Bestellungen"));
        orders->setIndexFieldNames(QStringLiteral("KundenNr"));
        // The detail is linked to its master through KundenNr, both as its index and as its master
        // field.
        orders->setMasterFields(QStringLiteral("KundenNr"));
        ASSERT_TRUE(module->StartUp());
        // Every test in this fixture starts with the master positioned on the quoted key.
        ASSERT_TRUE(customers->locate({QStringLiteral("KundenNr")}, {QStringLiteral("O'BRIEN\\")}, false));
    }

    // Reads the KundenNr of every order in Nr order through a separate query on the raw database,
    // so it sees what is stored rather than what the module's tables show.
    QStringList orderCustomers()
    {
        DbQuery query(db.get());
        query.setSql(QStringLiteral("SELECT \"KundenNr\" FROM \"Bestellungen\" ORDER BY \"Nr\""));
        EXPECT_TRUE(query.open());
        QStringList values;
        // The guard stops after 100 rows, so a query that never reports eof cannot hang the test.
        for (int guard = 0; guard < 100 && !query.eof(); ++guard) {
            values << query.field(0)->asString();
            query.next();
        }
        return values;
    }

    DbTable *customers = nullptr;
    DbTable *orders = nullptr;
};

TEST_P(MasterDetailTest, DeleteDetailDataRemovesTheRowsOfAKeyWithAQuoteAndABackslash)
{
    module->DeleteDetailData(customers, orders);
    // Orders 1 and 3 both go, even though order 3 stores its key in lower case, and only MEIER's
    // order is left.
    EXPECT_EQ(orderCustomers(), QStringList{QStringLiteral("MEIER")});
    // The logged DELETE compares UPPER of the column with a literal in which the quote is doubled
    // and the backslash is left as it is.
    EXPECT_TRUE(ReadUtf8(work.filePath(QStringLiteral("Debug/DELETE_3.SQL")))
                    .contains(QStringLiteral("UPPER(\"kundennr\")='O''BRIEN\\'")));
}

TEST_P(MasterDetailTest, UpdateSlaveDataSetMovesTheDetailsToTheNewKey)
{
    ASSERT_TRUE(customers->edit());
    customers->fieldByName(QStringLiteral("KundenNr"))->setValue(QStringLiteral("X'2"));
    ASSERT_TRUE(customers->post());
    EXPECT_TRUE(module->UpdateSlaveDataSet(customers, orders, QStringLiteral("o'brien\\")));
    // Orders 1 and 3 move to the new key and MEIER's order stays as it was.
    EXPECT_EQ(orderCustomers(), (QStringList{QStringLiteral("X'2"), QStringLiteral("MEIER"), QStringLiteral("X'2")}));
    // With an empty old key UpdateSlaveDataSet returns false.
    EXPECT_FALSE(module->UpdateSlaveDataSet(customers, orders, QString()));
}

TEST_P(MasterDetailTest, DetailNamesThatCannotStandInSqlRunNoStatement)
{
    ASSERT_TRUE(customers->edit());
    customers->fieldByName(QStringLiteral("KundenNr"))->setValue(QStringLiteral("NEU"));
    ASSERT_TRUE(customers->post());
    // The snapshot is taken after the master key becomes NEU, so any statement that slipped
    // through would show up as a changed row.
    const QStringList before = orderCustomers();
    // TableName and MasterFields settings that would each carry SQL of their own.
    struct NameCase {
        const char *table;
        const char *masterField;
    };
    const NameCase cases[] = {
        {"\"Bestellungen\" --", "KundenNr"},
        {"\"Bestellungen\" SET \"Menge\"=0 --", "KundenNr"},
        {"\"Bestellungen\"; DELETE FROM \"Bestellungen\"", "KundenNr"},
        {"x\") OR (\"a\"=\"a", "KundenNr"},
        {"Bestellungen\"", "KundenNr"},
        {"Bestellungen", "\"KundenNr\"=\"KundenNr\" OR \"KundenNr\""},
        {"Bestellungen", "x\") OR (\"a\"=\"a"},
        {"Bestellungen", "\"KundenNr"},
    };
    for (const NameCase &c : cases) {
        DbTable detail(module->DataBase.get());
        detail.setTableName(QString::fromUtf8(c.table));
        detail.setMasterFields(QString::fromUtf8(c.masterField));
        module->DeleteDetailData(customers, &detail);
        // A master field the master does not have leaves nothing to update.
        const bool masterHasField = customers->findField(detail.masterFields()) != nullptr;
        EXPECT_EQ(module->UpdateSlaveDataSet(customers, &detail, QStringLiteral("o'brien\\")), !masterHasField)
            << c.table;
        // No name case may change a single row.
        EXPECT_EQ(orderCustomers(), before) << c.table << " " << c.masterField;
    }
    // The absence of the statement logs shows that no DELETE or UPDATE was built or run for any
    // case.
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("Debug/DELETE_3.SQL"))));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("Debug/UPDATE_3.SQL"))));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("DeleteDetailData: <\"Bestellungen\" --> kann nicht als Name in SQL")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("UpdateSlaveDataSet: <x\") OR (\"a\"=\"a> kann nicht")))
        << log.toStdString();
}

TEST_P(MasterDetailTest, DeleteSlaveRecordsSendsOneDeletePerDetailOfTheMaster)
{
    RecordingHandler frame(QStringLiteral("Bestellungen"));
    ASSERT_TRUE(customers->locate({QStringLiteral("KundenNr")}, {QStringLiteral("MEIER")}, false));
    // The master now stands on MEIER, which has exactly one order, so the frame registered for
    // Bestellungen must receive a single DELETE without confirmation.
    module->DeleteSlaveRecords(customers, orders);
    ASSERT_EQ(frame.calls.size(), 1u);
    EXPECT_EQ(frame.calls[0].command, QStringLiteral("DELETE"));
    EXPECT_EQ(frame.calls[0].parameters, QStringLiteral("NOCONFIRM"));
    // The detail is left without a master source afterwards.
    EXPECT_EQ(orders->masterSource(), nullptr);
}

TEST_P(MasterDetailTest, APostedDetailAsksItsFrameToUpdateTheMaster)
{
    RecordingHandler frame(QStringLiteral("Bestellungen"));
    orders->setMasterSource(customers);
    // AssignUpdateMasterHandlers hooks the detail's post so that the frame is asked to update the
    // master.
    module->AssignUpdateMasterHandlers(orders);
    ASSERT_TRUE(orders->first());
    ASSERT_TRUE(orders->edit());
    orders->fieldByName(QStringLiteral("Menge"))->setValue(11);
    ASSERT_TRUE(orders->post()) << orders->lastError().text().toStdString();
    ASSERT_EQ(frame.calls.size(), 1u);
    EXPECT_EQ(frame.calls[0].command, QStringLiteral("UPDATEMASTER"));
    // The parameter is the detail's address written as a decimal number, for example the value of
    // quintptr(orders).
    EXPECT_EQ(frame.calls[0].parameters, QString::number(quintptr(orders)));
}

TEST_P(MasterDetailTest, DeletingARecordAsksTheFrameToCleanUpBeforeAndAfter)
{
    RecordingHandler frame(QStringLiteral("Bestellungen"));
    ASSERT_TRUE(orders->first());
    // One remove must produce a cleanup request before the delete and an AFTERDELETE after it, in
    // that order.
    ASSERT_TRUE(orders->remove()) << orders->lastError().text().toStdString();
    EXPECT_EQ(frame.commands(), (QStringList{QStringLiteral("DELETECLEANUP"), QStringLiteral("AFTERDELETE")}));
}

TEST_P(MasterDetailTest, TwoWindowsOnATableFreedInEitherOrderLeaveTheDeleteHandlingWorking)
{
    // Three extra rows give each loop pass and the final reopen check a row to delete.
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Kunden\" VALUES ('A', 'a'), ('B', 'b'), ('C', 'c')")));
    // The module's table only sees the rows inserted directly after a refresh.
    ASSERT_TRUE(customers->refresh());
    RecordingHandler frame(QStringLiteral("Kunden"));
    const QStringList cleanupAndAfter{QStringLiteral("DELETECLEANUP"), QStringLiteral("AFTERDELETE")};
    for (const bool firstDiesFirst : {true, false}) {
        SCOPED_TRACE(firstDiesFirst ? "first window freed first" : "second window freed first");
        QStringList seen;
        DbSubscription first =
            customers->events.afterDelete.subscribe([&seen](DbDataSet &) { seen << QStringLiteral("first"); });
        DbSubscription second =
            customers->events.afterDelete.subscribe([&seen](DbDataSet &) { seen << QStringLiteral("second"); });
        (firstDiesFirst ? first : second).reset();
        frame.calls.clear();
        ASSERT_TRUE(customers->first());
        ASSERT_TRUE(customers->remove()) << customers->lastError().text().toStdString();
        EXPECT_EQ(seen, QStringList{firstDiesFirst ? QStringLiteral("second") : QStringLiteral("first")});
        // The module's own delete handlers must keep working however many outside subscriptions
        // come and go.
        EXPECT_EQ(frame.commands(), cleanupAndAfter);
        (firstDiesFirst ? second : first).reset();
    }
    // Opening the table again keeps one pair of the module's handlers.
    ASSERT_TRUE(module->OpenTable(customers, QStringLiteral("Kunden"), false));
    frame.calls.clear();
    ASSERT_TRUE(customers->first());
    ASSERT_TRUE(customers->remove()) << customers->lastError().text().toStdString();
    // One remove still yields exactly one cleanup and one AFTERDELETE, so the reopen did not
    // register the handlers twice.
    EXPECT_EQ(frame.commands(), cleanupAndAfter);
}

TEST_P(MasterDetailTest, FreeingTheModuleReleasesTheLocksOfItsTables)
{
    // Editing the master holds a record lock on the row with the quoted key.
    ASSERT_TRUE(customers->edit()) << customers->lastError().text().toStdString();
    DbTable other(db.get());
    other.setTableName(QStringLiteral("Kunden"));
    ASSERT_TRUE(other.open());
    ASSERT_TRUE(other.locate({QStringLiteral("KundenNr")}, {QStringLiteral("O'BRIEN\\")}, false));
    // A second table on the same row cannot edit while the module holds the lock.
    EXPECT_FALSE(other.edit());
    EXPECT_EQ(other.lastError().code(), DBERR_RECORD_LOCKED);
    // Destroying the module must release the locks of its tables.
    module.reset();
    EXPECT_TRUE(other.edit()) << other.lastError().text().toStdString();
    other.cancel();
}

TEST(ModuleServerSearch, ANameWithAnAtSignIsUsedWithoutSearch)
{
    ScopedWorkDir work;
    TDBM module;
    QStringList list{QStringLiteral("untouched")};
    // A name that holds an @ is returned as it is, with no search, and the list passed in stays
    // unchanged.
    EXPECT_EQ(module.FindServer(list, QStringLiteral("PostgreSQL@127.0.0.1:1"), true),
              QStringLiteral("PostgreSQL@127.0.0.1:1"));
    EXPECT_EQ(list, QStringList{QStringLiteral("untouched")});
}

TEST(ModuleServerSearch, TheSearchListsReachableServersAndPicksByPrefix)
{
    ScopedWorkDir work;
    QTcpServer server;
    // A listener on a free loopback port stands in for a reachable server, and the ini below
    // points the search at its host and port.
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")),
              QStringLiteral("[DATABASEENGINE]\nServerHosts=127.0.0.1\nPort=%1\nServerSeekTimeout=2000\n")
                  .arg(server.serverPort()));
    OpenMainConfiguration();
    OpenIniVariables();
    {
        TDBM module;
        const QString expected = QStringLiteral("PostgreSQL@127.0.0.1:%1").arg(server.serverPort());
        // The lower-case prefix postgres matches the found entry, and the search fills ServerList
        // with that single entry.
        EXPECT_EQ(module.FindServer(module.ServerList, QStringLiteral("postgres"), true), expected);
        EXPECT_EQ(module.ServerList, QStringList{expected});
        // A name that no listed server starts with gives an empty result.
        EXPECT_EQ(module.FindServer(module.ServerList, QStringLiteral("Informix"), true), QString());
    }
    CloseIniVariables();
    CloseMainConfiguration();
}

TEST(ModuleLifetime, TheGlobalReferenceAndTheTransactionFiles)
{
    ScopedWorkDir work;
    QString transactionFile;
    {
        TDBM module;
        // DBM() returns the living module and goes back to nullptr once it is destroyed.
        EXPECT_EQ(DBM(), &module);
        transactionFile = module.TransactionFile;
        // Constructing the module creates the SQLRestruct folder in the work directory.
        EXPECT_TRUE(QDir(work.filePath(QStringLiteral("SQLRestruct"))).exists());
        WriteUtf8(transactionFile, QStringLiteral("x"));
    }
    EXPECT_EQ(DBM(), nullptr);
    // The module removes its transaction file when it is destroyed.
    EXPECT_FALSE(QFile::exists(transactionFile));
}

// Both fixtures run once for each engine the macro instantiates.
KALVO_INSTANTIATE_ENGINES(ModuleTest);
KALVO_INSTANTIATE_ENGINES(MasterDetailTest);

} // namespace
