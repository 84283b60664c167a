/*
 * Tests record search, locate and filter functions from the records module against a five-row
 * address table, once for each database engine. The fixture first fills the table through plain
 * SQL and only then opens it. The helpers current and walk read the customer number of the current
 * record and of every record in order, so each test compares customer numbers only. Several tests
 * also check that a failing operation writes a "Datenbankfehler bei …" line naming the operation
 * and the table.
 */
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBFunctionsRecords.h"
#include "data/Zeb_DBSQLRun.h"
#include "data/engine/Zeb_DbCachedDataSet.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/TestSupport.h"
#include "tests/data/support/AddressTableFixture.h"

#include "core/Zeb_Log.h"

#include <QFile>

namespace {

// The five rows are chosen so that the tests have something to distinguish: Bern holds K1 and K3,
// Chur holds K2 and K5, and Thun holds K4. Müller checks that upper case is matched across an
// umlaut, and O'Neil checks quote doubling in filter texts.
class RecordsTest : public AddressTableTest {
protected:
    void SetUp() override
    {
        AddressTableTest::SetUp();
        // If the base fixture skipped the engine or failed fatally, there is no usable database,
        // so nothing is inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        const char *rows[][3] = {{"K1", "Meier", "Bern"},
                                 {"K2", "Müller", "Chur"},
                                 {"K3", "Meili", "Bern"},
                                 {"K4", "O'Neil", "Thun"},
                                 {"K5", "Abt", "Chur"}};
        // The values are bound to ? placeholders, so the quote in O'Neil needs no escaping here.
        for (const auto &row : rows)
            ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name, Ort) VALUES (?, ?, ?)"),
                                    {QString::fromUtf8(row[0]), QString::fromUtf8(row[1]), QString::fromUtf8(row[2])}));
        addresses = openTable(QStringLiteral("Adressen"));
        ASSERT_TRUE(addresses->isOpen());
    }

    void TearDown() override
    {
        // The table is released before the base fixture's teardown runs.
        addresses.reset();
        AddressTableTest::TearDown();
    }

    // Falls back to the fixture's address table when no data set is given.
    QString current(DbDataSet *dataSet = nullptr)
    {
        return GetFieldText(dataSet ? dataSet : addresses.get(), QStringLiteral("KundenNummer"));
    }

    QStringList walk()
    {
        QStringList numbers;
        // The cap of 100 makes a cursor whose next() never returns false fail the comparison
        // instead of looping forever.
        for (bool more = addresses->first(); more && numbers.size() < 100; more = addresses->next())
            numbers << current();
        return numbers;
    }

    std::unique_ptr<DbTable> addresses;
};

// K3 lies in Bern, outside the Chur filter, so finding it shows that the search ignores the filter
// and leaves filtering switched off. A key that is not found gives false and logs nothing. An
// unknown index gives false and is logged with the suffix <1>.
TEST_P(RecordsTest, FindDataRecordSearchesTheIndexUnfilteredAndWithoutMaster)
{
    ASSERT_TRUE(addresses->setFilter(QStringLiteral("Ort='Chur'")));
    ASSERT_TRUE(addresses->setFiltered(true));
    EXPECT_TRUE(FindDataRecord(addresses.get(), QStringLiteral("ByKunde"), QStringLiteral("K3")));
    EXPECT_EQ(current(), QStringLiteral("K3"));
    EXPECT_FALSE(addresses->filtered());
    EXPECT_FALSE(FindDataRecord(addresses.get(), QStringLiteral("ByKunde"), QStringLiteral("K9")));
    EXPECT_FALSE(log().contains(QStringLiteral("FindDataRecord")));
    // A missing index is an error of the operation.
    EXPECT_FALSE(FindDataRecord(addresses.get(), QStringLiteral("GibtsNicht"), QStringLiteral("K3")));
    EXPECT_TRUE(log().contains(QStringLiteral("Datenbankfehler bei FindDataRecord<1>, Tabelle Adressen")))
        << log().toStdString();

    // A detail table is detached from its master first.
    DbTable detail(db.get());
    // The detail table follows the master's Ort. With the master on K1 in Bern, the refresh leaves
    // K1 and K3, which is the count of 2.
    detail.setTableName(QStringLiteral("Adressen"));
    detail.setMasterSource(addresses.get());
    detail.setMasterFields(QStringLiteral("Ort"));
    ASSERT_TRUE(detail.open());
    ASSERT_TRUE(FindDataRecord(addresses.get(), QStringLiteral("ByKunde"), QStringLiteral("K1")));
    ASSERT_TRUE(detail.refresh());
    EXPECT_EQ(detail.recordCount(), 2);
    // K2 lies in Chur, outside the detail's Bern rows, so finding it shows that the master link
    // was dropped.
    EXPECT_TRUE(FindDataRecord(&detail, QStringLiteral("ByKunde"), QStringLiteral("K2")));
    EXPECT_EQ(current(&detail), QStringLiteral("K2"));
    EXPECT_EQ(detail.masterSource(), nullptr);
    // Cancelling the filter links it to its master again.
    CancelFilter(&detail, QStringLiteral("Ort"));
    EXPECT_EQ(detail.masterSource(), addresses.get());
    EXPECT_EQ(detail.masterFields(), QStringLiteral("Ort"));
    EXPECT_EQ(detail.recordCount(), 2);
    EXPECT_EQ(current(&detail), QStringLiteral("K3"));

    DbCachedDataSet cached(db.get());
    cached.setSource(addresses.get());
    ASSERT_TRUE(cached.open());
    // Here the search goes by the field name Name rather than by an index.
    EXPECT_TRUE(FindDataRecord(&cached, QStringLiteral("Name"), QStringLiteral("Abt")));
    EXPECT_EQ(current(&cached), QStringLiteral("K5"));
    DbTable closed(db.get());
    // A table that was never opened gives false.
    EXPECT_FALSE(FindDataRecord(&closed, QStringLiteral("ByKunde"), QStringLiteral("K1")));
}

TEST_P(RecordsTest, LocateIgnoresLetterCase)
{
    // Matching ignores letter case, including the umlaut: "MÜLLER" finds Müller. For several
    // fields, the names are joined with ';' and the values are given in the same order.
    EXPECT_TRUE(LocateDataSet(addresses.get(), QStringLiteral("Name"), {QStringLiteral("MÜLLER")}));
    EXPECT_EQ(current(), QStringLiteral("K2"));
    EXPECT_TRUE(
        LocateDataSet(addresses.get(), QStringLiteral("Ort;Name"), {QStringLiteral("bern"), QStringLiteral("meili")}));
    EXPECT_EQ(current(), QStringLiteral("K3"));
    EXPECT_FALSE(LocateDataSet(addresses.get(), QStringLiteral("Name"), {QStringLiteral("Niemand")}));
    EXPECT_FALSE(LocateDataSet(addresses.get(), QStringLiteral("Fehlt"), {QStringLiteral("x")}));
    EXPECT_TRUE(log().contains(QStringLiteral("Datenbankfehler bei locatedataSet, Tabelle Adressen")));
}

TEST_P(RecordsTest, RangeAndFilterTexts)
{
    QString text;
    // The text keeps only the start value with a trailing *. With the flag true, the walk covers
    // K2 through the end value K4.
    ASSERT_TRUE(SetRangeFilter(addresses.get(), QStringLiteral("ByKunde"), QStringLiteral("K2"), &text, true,
                               QStringLiteral("K4")));
    EXPECT_EQ(text, QStringLiteral("ByKunde='K2*'"));
    EXPECT_EQ(walk(), (QStringList{QStringLiteral("K2"), QStringLiteral("K3"), QStringLiteral("K4")}));
    // The quote in O'N is doubled in the text. With the flag false, the walk still sees all five
    // rows.
    ASSERT_TRUE(SetRangeFilter(addresses.get(), QStringLiteral("Name"), QStringLiteral("O'N"), &text, false));
    EXPECT_EQ(text, QStringLiteral("Name='O''N*'"));
    EXPECT_EQ(walk().size(), 5);

    // The range's text filters when no filter is given.
    EXPECT_TRUE(
        ApplyFilter(addresses.get(), QString(), QStringLiteral("Name"), false, true, false, QStringLiteral("me")));
    EXPECT_EQ(walk(), (QStringList{QStringLiteral("K1"), QStringLiteral("K3")}));
    EXPECT_TRUE(
        ApplyFilter(addresses.get(), QStringLiteral("  Ort='Chur' "), QStringLiteral("Name"), false, true, true));
    EXPECT_EQ(addresses->filter(), QStringLiteral("Ort='Chur'"));
    EXPECT_EQ(current(), QStringLiteral("K2")); // the last in name order
    EXPECT_EQ(walk(), (QStringList{QStringLiteral("K5"), QStringLiteral("K2")}));
    // No filter and no range text gives false.
    EXPECT_FALSE(ApplyFilter(addresses.get(), QString(), QStringLiteral("Name"), false, true, false));

    // A filter that cannot be read switches filtering off.
    EXPECT_FALSE(ApplyFilter(addresses.get(), QStringLiteral("Ort=='x"), QString(), false, true, false));
    EXPECT_FALSE(addresses->filtered());
    EXPECT_TRUE(log().contains(QStringLiteral("Datenbankfehler bei ApplyFilter, Tabelle Adressen")));

    // The return value is the number of matching rows: 2 in Bern, walked in ByName order Meier
    // then Meili. An unknown index still yields the count of the two Chur rows.
    EXPECT_EQ(ApplyFilterText(addresses.get(), QStringLiteral("Ort='Bern'"), QStringLiteral("ByName")), 2);
    EXPECT_EQ(walk(), (QStringList{QStringLiteral("K1"), QStringLiteral("K3")}));
    EXPECT_EQ(ApplyFilterText(addresses.get(), QStringLiteral("Ort='Chur'"), QStringLiteral("GibtsNicht")), 2);

    CancelFilter(addresses.get(), QString(), QStringLiteral("ByKunde"));
    EXPECT_FALSE(addresses->filtered());
    EXPECT_TRUE(addresses->filter().isEmpty());
    EXPECT_EQ(current(), QStringLiteral("K5"));
    EXPECT_EQ(walk().size(), 5);
}

// CancelFilter on a query runs the given SQL text in its place. An empty text runs the query's own
// statement again.
TEST_P(RecordsTest, CancelFilterRunsAQueryAgain)
{
    DbQuery query(db.get());
    query.setSql(QStringLiteral("SELECT * FROM Adressen WHERE Ort = 'Bern'"));
    ASSERT_TRUE(query.open());
    EXPECT_EQ(query.recordCount(), 2);
    CancelFilter(&query, QStringLiteral("SELECT * FROM Adressen"));
    EXPECT_TRUE(query.isOpen());
    EXPECT_EQ(query.recordCount(), 5);
    // Without a text the query's own statement runs again.
    ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM Adressen WHERE KundenNummer = 'K5'")));
    CancelFilter(&query, QString());
    EXPECT_EQ(query.recordCount(), 4);
    // A failing statement closes the query and leaves the failure file.
    CancelFilter(&query, QStringLiteral("SELECT * FROM Fehlt"));
    EXPECT_FALSE(query.isOpen());
    // The failing statement text is written to the statement failure file.
    EXPECT_TRUE(ReadUtf8(StatementFailurePath()).contains(QStringLiteral("SELECT * FROM Fehlt")));
}

// Instantiates the parameterized suite through the project's engine macro.
KALVO_INSTANTIATE_ENGINES(RecordsTest);

} // namespace
