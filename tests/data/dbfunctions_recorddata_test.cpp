/*
 * Tests TDBRecordData, which keeps a copy of the current record's field values by name and later
 * writes them into another record. The fixture seeds K1, which fills most fields, and K2, then
 * opens the address table on the ByKunde index, with the log reset around each test. Store takes
 * either "*" or a comma-separated list of names. Restore refuses a table in Edit state. During an
 * insert it writes the values and leaves posting to the caller. On a browsing table it inserts the
 * copy and posts it.
 */
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBRecordData.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include "core/Zeb_Log.h"

namespace {

class RecordDataTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The log is reset on both sides of the test, so the LargeInt message that is checked can
        // only come from this test.
        ResetLogging();
        ASSERT_TRUE(db->createTable(AddressTableDef())) << db->lastError().text().toStdString();
        // K1's empty Ort shows that an empty text is not restored, and its Gross value shows that
        // LargeInt fields are skipped.
        ASSERT_TRUE(db->execSql(
            QStringLiteral("INSERT INTO Adressen (KundenNummer, Name, Ort, Kontrakt, Geburtstag, Gewicht, Anzahl, "
                           "Gross, Bemerkung) VALUES ('K1', 'Meier', '', true, DATE'2024-02-01', 2.5, 7, 99, 'memo')")))
            << db->lastError().text().toStdString();
        ASSERT_TRUE(
            db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name, Ort) VALUES ('K2', 'Alt', 'Chur')")));
        addresses = std::make_unique<DbTable>(db.get());
        addresses->setTableName(QStringLiteral("Adressen"));
        addresses->setIndexName(QStringLiteral("ByKunde"));
        ASSERT_TRUE(addresses->open()) << addresses->lastError().text().toStdString();
    }

    void TearDown() override
    {
        addresses.reset();
        ResetLogging();
        DbEngineTest::TearDown();
    }

    ScopedWorkDir dir{1};
    std::unique_ptr<DbTable> addresses;
};

TEST_P(RecordDataTest, StoreKeepsTypedValuesAndSkipsLargeIntegers)
{
    TDBRecordData data;
    // "*" stores every field it can handle: Gross is skipped with a log line, and Bild is not
    // stored. Names are looked up without regard to case.
    ASSERT_TRUE(data.Store(addresses.get(), QStringLiteral("*")));
    EXPECT_FALSE(data.Contains(QStringLiteral("Gross")));
    EXPECT_FALSE(data.Contains(QStringLiteral("Bild")));
    EXPECT_TRUE(data.Contains(QStringLiteral("kundennummer")));
    EXPECT_TRUE(ReadUtf8(DefaultLogFileName()).contains(QStringLiteral("Fieldtype LargeInt not supported")));
    EXPECT_EQ(data.AsText(QStringLiteral("Name")), QStringLiteral("Meier"));
    // Stored values read back as text show a boolean as TRUE and a date as day.month.year.
    EXPECT_EQ(data.AsText(QStringLiteral("Kontrakt")), QStringLiteral("TRUE"));
    EXPECT_EQ(data.AsText(QStringLiteral("Geburtstag")), QStringLiteral("01.02.2024"));
    EXPECT_TRUE(data.AsBool(QStringLiteral("KONTRAKT")));
    EXPECT_EQ(data.AsInteger(QStringLiteral("Anzahl")), 7);
    EXPECT_DOUBLE_EQ(data.AsFloat(QStringLiteral("Gewicht")), 2.5);
    EXPECT_EQ(data.AsDate(QStringLiteral("Geburtstag")), ToDateSerial(QDate(2024, 2, 1)));
    // A null date comes back as -1, and a name that was never stored comes back as empty text.
    EXPECT_EQ(data.AsDate(QStringLiteral("Angelegt")), -1);
    EXPECT_EQ(data.AsText(QStringLiteral("Fehlt")), QString());

    TDBRecordData some;
    ASSERT_TRUE(some.Store(addresses.get(), QStringLiteral("Name, Ort")));
    // An explicit list stores only the names it gives.
    EXPECT_EQ(some.Count(), 2);
}

TEST_P(RecordDataTest, RestoreInsertsACopyWithItsOwnNumber)
{
    TDBRecordData data;
    ASSERT_TRUE(data.Store(addresses.get(), QStringLiteral("*")));
    ASSERT_TRUE(addresses->edit());
    EXPECT_FALSE(data.Restore(addresses.get(), QStringLiteral("*"), true)); // neither browsing nor inserting
    ASSERT_TRUE(addresses->cancel());

    ASSERT_TRUE(addresses->insert());
    ASSERT_TRUE(addresses->findField(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("K9")));
    ASSERT_TRUE(addresses->findField(QStringLiteral("Name"))->setValue(QStringLiteral("Eigener")));
    // Without overwrite, the values already set in the new record win: KundenNummer K9 and Name
    // Eigener stay. The auto number DatasetID becomes 3, not the stored 1.
    EXPECT_TRUE(data.Restore(addresses.get(), QStringLiteral("*"), false));
    EXPECT_EQ(addresses->state(), DbDataSetState::Insert); // the caller posts what it inserted
    ASSERT_TRUE(addresses->post()) << addresses->lastError().text().toStdString();
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("KundenNummer")), QStringLiteral("K9"));
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("Name")), QStringLiteral("Eigener"));
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("Geburtstag")), QStringLiteral("01.02.2024"));
    EXPECT_EQ(GetFieldInteger(addresses.get(), QStringLiteral("Anzahl")), 7);
    EXPECT_EQ(GetFieldInteger(addresses.get(), QStringLiteral("DatasetID")), 3);

    // With overwrite the texts of the new record give way.
    ASSERT_TRUE(addresses->insert());
    ASSERT_TRUE(addresses->findField(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("K8")));
    ASSERT_TRUE(addresses->findField(QStringLiteral("Name"))->setValue(QStringLiteral("Eigener")));
    ASSERT_TRUE(addresses->findField(QStringLiteral("Ort"))->setValue(QStringLiteral("Thun")));
    EXPECT_TRUE(data.Restore(addresses.get(), QStringLiteral("Name,Ort"), true));
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("Name")), QStringLiteral("Meier"));
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("Ort")),
              QStringLiteral("Thun"));                                     // an empty text is not written
    EXPECT_TRUE(addresses->findField(QStringLiteral("Anzahl"))->isNull()); // not in the list
    ASSERT_TRUE(addresses->cancel());
}

TEST_P(RecordDataTest, RestoreOnABrowsingTableInsertsAndPosts)
{
    // K2 is copied and then deleted. Restoring the copy inserts it and posts it, and it gets the
    // new number 3.
    ASSERT_TRUE(addresses->locate({QStringLiteral("KundenNummer")}, {QStringLiteral("K2")}));
    TDBRecordData data;
    ASSERT_TRUE(data.Store(addresses.get(), QStringLiteral("*")));
    ASSERT_TRUE(addresses->remove());
    ASSERT_EQ(addresses->recordCount(), 1);
    EXPECT_TRUE(data.Restore(addresses.get(), QStringLiteral("*"), false));
    EXPECT_EQ(addresses->state(), DbDataSetState::Browse);
    EXPECT_EQ(addresses->recordCount(), 2);
    ASSERT_TRUE(addresses->locate({QStringLiteral("KundenNummer")}, {QStringLiteral("K2")}));
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("Name")), QStringLiteral("Alt"));
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("Ort")), QStringLiteral("Chur"));
    EXPECT_EQ(GetFieldInteger(addresses.get(), QStringLiteral("DatasetID")), 3);

    // A copy that cannot be posted (the customer number exists) is refused.
    EXPECT_FALSE(data.Restore(addresses.get(), QStringLiteral("*"), false));
    // The cancel drops whatever the refused copy left pending. The count confirms that no record
    // was added.
    ASSERT_TRUE(addresses->cancel());
    EXPECT_EQ(addresses->recordCount(), 2);
}

KALVO_INSTANTIATE_ENGINES(RecordDataTest);

} // namespace
