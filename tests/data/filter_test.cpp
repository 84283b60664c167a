/*
 * Checks that filter texts set on a table pick the expected rows on each engine, and that
 * malformed or unsafe texts are refused with DBERR_BAD_FILTER while the table stays intact. The
 * fixture builds a six-row table in SetUp. The helper filtered opens a filtered cursor and returns
 * the Nr of each row it reaches, which every case compares with its expected list. Further tests
 * change the filter of an open table and call ParseFilterText directly to see the SQL and bound
 * values it produces.
 */
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbFilter.h"
#include "data/engine/Zeb_DbTable.h"
#include "tests/data/support/DbTestEnv.h"

namespace {

// Run once per engine through KALVO_INSTANTIATE_ENGINES below; db is the database the base fixture
// opened.
class FilterTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // Stop when the base setup skipped the test or failed fatally, since db cannot be used
        // then.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Nr is the primary key, so a filtered cursor returns rows in r1..r6 order.
        DbTableDef def(QStringLiteral("LagerLieferschein"));
        def.addField(QStringLiteral("Nr"), DbFieldType::String, 4)
            .addField(QStringLiteral("STATUS"), DbFieldType::String, 2)
            .addField(QStringLiteral("Kontrakt"), DbFieldType::Boolean)
            .addField(QStringLiteral("KundenNummer"), DbFieldType::String, 10)
            .addField(QStringLiteral("ShopTrackingNumber"), DbFieldType::String, 20)
            .addField(QStringLiteral("Name"), DbFieldType::String, 30)
            .addMoney(QStringLiteral("Betrag"))
            .addField(QStringLiteral("Datum"), DbFieldType::Date)
            .addField(QStringLiteral("Menge"), DbFieldType::Integer)
            .setPrimaryKey({QStringLiteral("Nr")});
        ASSERT_TRUE(db->createTable(def));
        // tracking and name are QVariant so a null value (QVariant()) can be told apart from an
        // empty string: r1 and r5 have no tracking number, r3 has an empty one, and the case
        // "ShopTrackingNumber = ''" expects all three.
        struct Row {
            const char *nr, *status;
            bool contract;
            const char *customer;
            QVariant tracking, name;
            const char *amount, *date;
            int quantity;
        };
        // Values sit on edges the cases probe: r5's 10.4999 lies just under 10.5, r6 has a
        // negative amount and a leap day, r3 a negative quantity, r5 a null Name.
        const Row rows[] = {
            {"r1", "B", false, "4711", QVariant(), QStringLiteral("Meier"), "10.50", "2024-02-01", 5},
            {"r2", "B", true, "4711", QStringLiteral("CH123"), QStringLiteral("Müller"), "99.99", "2024-02-02", 0},
            {"r3", "R", false, "4711", QStringLiteral(""), QStringLiteral("meier & Co"), "0.00", "2023-12-31", -3},
            {"r4", "KT", false, "0815", QStringLiteral("DE9"), QStringLiteral("O'Brien"), "1000.00", "2024-02-01", 7},
            {"r5", "B", false, "0815", QVariant(), QVariant(), "10.4999", "2024-03-01", 12},
            {"r6", "R", true, "4712", QStringLiteral("X"), QStringLiteral("100%"), "-5.00", "2024-02-29", 1},
        };
        for (const Row &r : rows) {
            // Betrag is left out of the INSERT and set below through the cursor.
            ASSERT_TRUE(db->execSql(
                QStringLiteral("INSERT INTO LagerLieferschein (Nr, STATUS, Kontrakt, KundenNummer, ShopTrackingNumber, "
                               "Name, Datum, Menge) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromLatin1(r.nr), QString::fromLatin1(r.status), r.contract, QString::fromLatin1(r.customer),
                 r.tracking, r.name, QString::fromLatin1(r.date), r.quantity}))
                << db->lastError().text().toStdString();
            // Money goes through the cursor so that it is stored in the engine's exact form.
            DbTable table(db.get());
            table.setTableName(QStringLiteral("LagerLieferschein"));
            // findKey looks the row up by its primary key Nr.
            ASSERT_TRUE(table.open() && table.findKey({QString::fromLatin1(r.nr)}));
            ASSERT_TRUE(table.edit());
            ASSERT_TRUE(table.fieldByName(QStringLiteral("Betrag"))->setValue(QString::fromLatin1(r.amount)));
            ASSERT_TRUE(table.post());
        }
    }

    // The Nr of the rows the filter lets through, in key order; "ERROR" and
    // the code when the filter is refused.
    QStringList filtered(const QString &filter, bool caseInsensitive = false)
    {
        DbTable table(db.get());
        table.setTableName(QStringLiteral("LagerLieferschein"));
        table.setFilter(filter);
        table.setFilterCaseInsensitive(caseInsensitive);
        table.setFiltered(true);
        // A refused filter makes open fail, so the result is the single item "ERROR <code>" that
        // the refusal test compares against.
        if (!table.open())
            return {QStringLiteral("ERROR %1").arg(table.lastError().code())};
        QStringList result;
        // The cap of 100 rows keeps a cursor that never ends from hanging the test.
        for (bool more = table.first(); more && result.size() < 100; more = table.next())
            result << table.fieldByName(QStringLiteral("Nr"))->asString();
        // recordCount must agree with the rows walked; a mismatch is appended as a marker so the
        // comparison fails visibly.
        if (qint64(result.size()) != table.recordCount())
            result << QStringLiteral("COUNT MISMATCH");
        return result;
    }
};

struct FilterCase {
    const char *filter;
    const char *expected; // Nr joined by blanks
    bool caseInsensitive = false;
};

TEST_P(FilterTest, SelectsTheRowsTheProgramMeans)
{
    // '*' at the end of a literal matches a prefix: 'Mei*' finds r1 only, 'mei*' finds r3 only,
    // and with the case-insensitive flag both. 'Mei*' under <> leaves out r1 and also r5, whose
    // Name is null. '10,50' with a comma matches r1's 10.50, and '01.02.2024' matches the same day
    // as 2024-02-01.
    const FilterCase cases[] = {
        {"(STATUS='B') and (Kontrakt='false') and (KundenNummer='4711')", "r1"},
        {"(STATUS='R' OR STATUS='B')", "r1 r2 r3 r5 r6"},
        {"(Kontrakt='true') and KundenNummer='4711'", "r2"},
        {"Kontrakt = true", "r2 r6"},
        {"Kontrakt <> false", "r2 r6"},
        {"(ShopTrackingNumber>'')", "r2 r4 r6"},
        {"ShopTrackingNumber = ''", "r1 r3 r5"},
        {"ShopTrackingNumber <> ''", "r2 r4 r6"},
        {"Name='Mei*'", "r1"},
        {"Name='mei*'", "r3"},
        {"Name='mei*'", "r1 r3", true},
        {"Name='MÜLLER'", "r2", true},
        {"Name='MÜLLER'", ""},
        {"Name <> 'Mei*'", "r2 r3 r4 r6"},
        {"NOT (Name LIKE 'M%')", "r3 r4 r6"},
        {"Name LIKE '%er%'", "r1 r2 r3"},
        {"Name = '100%'", "r6"},
        {"Name = '100*'", "r6"},
        {"Name IS NULL", "r5"},
        {"Name IS NOT NULL AND Menge > 0", "r1 r4 r6"},
        {"Name = 'O''Brien'", "r4"},
        {"Betrag >= 10.5", "r1 r2 r4"},
        {"Betrag < 10.5 and Betrag > 10.4", "r5"},
        {"Betrag = '10,50'", "r1"},
        {"Betrag < 0", "r6"},
        {"Datum = '01.02.2024'", "r1 r4"},
        {"Datum >= '2024-02-02' AND Datum < '2024-03-01'", "r2 r6"},
        {"Menge = -3", "r3"},
        {"Menge IN (0, 1, 12)", "r2 r5 r6"},
        {"STATUS NOT IN ('B', 'R')", "r4"},
        {"KundenNummer in ('0815')", "r4 r5"},
        {"\"kundennummer\" = 4712", "r6"},
        {"'B' = STATUS and 5 < Menge", "r5"},
        {"NOT NOT (STATUS = 'KT')", "r4"},
        {"((STATUS = 'B')) AND (Menge > 4 OR Kontrakt = true)", "r1 r2 r5"},
    };
    for (const FilterCase &c : cases) {
        const QString expected = QString::fromUtf8(c.expected);
        // An empty expected string means no rows; splitting it would give one empty item instead
        // of an empty list.
        EXPECT_EQ(filtered(QString::fromUtf8(c.filter), c.caseInsensitive),
                  expected.isEmpty() ? QStringList() : expected.split(QLatin1Char(' ')))
            << c.filter;
    }
}

TEST_P(FilterTest, RefusesWhatItCannotParseAndRunsNothing)
{
    // Every text here must be refused: statement separators and comments, unknown fields,
    // unbalanced parentheses, values that do not fit the column type (an invalid date included),
    // conditions without a field, placeholders, LIKE on an integer or against a field, an
    // unterminated literal, an empty IN list, a comparison with NULL, a whole statement and "==".
    const char *bad[] = {
        "Name = 'x'; DROP TABLE LagerLieferschein",
        "Name = 'x' -- rest",
        "Name = 'x' /* c */",
        "Unbekannt = 1",
        "Name =",
        "(Name = 'x'",
        "Name = 'x')",
        "Kontrakt = 'vielleicht'",
        "Menge = 'viele'",
        "Datum = '31.02.2024'",
        "1 = 1",
        "Name = 'x' OR 1 = 1",
        "Name = ?",
        "Name = :p",
        "Menge LIKE '1%'",
        "Name LIKE Menge",
        "Name = 'offen",
        "Name IN ()",
        "Name > NULL",
        "SELECT * FROM LagerLieferschein",
        "Name == 'x'",
    };
    for (const char *filter : bad)
        EXPECT_EQ(filtered(QString::fromUtf8(filter)), QStringList{QStringLiteral("ERROR %1").arg(DBERR_BAD_FILTER)})
            << filter;
    // The table still exists, so nothing after the ';' of the first text was run.
    EXPECT_TRUE(db->tableExists(QStringLiteral("LagerLieferschein")));
}

TEST_P(FilterTest, ChangingTheFilterOfAnOpenTableRereadsIt)
{
    DbTable table(db.get());
    table.setTableName(QStringLiteral("LagerLieferschein"));
    ASSERT_TRUE(table.open());
    EXPECT_EQ(table.recordCount(), 6);
    ASSERT_TRUE(table.setFilter(QStringLiteral("STATUS = 'R'")));
    // Setting a filter alone does not narrow the rows; only setFiltered(true) rereads the table
    // with it.
    EXPECT_EQ(table.recordCount(), 6);
    ASSERT_TRUE(table.setFiltered(true));
    EXPECT_EQ(table.recordCount(), 2);
    // After the reread the cursor stands on the first matching row in key order, r3 before r6.
    EXPECT_EQ(table.fieldByName(QStringLiteral("Nr"))->asString(), QStringLiteral("r3"));
    // A refused filter returns false and leaves DBERR_BAD_FILTER in lastError.
    EXPECT_FALSE(table.setFilter(QStringLiteral("STATUS = ")));
    EXPECT_EQ(table.lastError().code(), DBERR_BAD_FILTER);
    ASSERT_TRUE(table.setFiltered(false));
    EXPECT_EQ(table.recordCount(), 6);
}

KALVO_INSTANTIATE_ENGINES(FilterTest);

// The condition is parsed against a table definition alone: field names come out lower-cased and
// double-quoted for SQLite, literals become bound parameters, the doubled quote in 'a''b' is bound
// as a'b, and the boolean 'false' is bound as 0.
TEST(ParseFilterText, BindsEveryValue)
{
    DbTableDef def(QStringLiteral("T"));
    def.addField(QStringLiteral("Name"), DbFieldType::String, 20)
        .addField(QStringLiteral("Aktiv"), DbFieldType::Boolean);
    EDatabaseError error;
    const std::optional<SqlCondition> c =
        ParseFilterText(QStringLiteral("(Name='a''b') and (Aktiv='false')"), def, DbEngine::Sqlite, false, &error);
    ASSERT_TRUE(c) << error.text().toStdString();
    EXPECT_EQ(c->sql, QStringLiteral("((\"name\" = ?) AND (\"aktiv\" = ?))"));
    EXPECT_EQ(c->params, (QVariantList{QStringLiteral("a'b"), 0}));
    EXPECT_FALSE(c->sql.contains(QLatin1Char('\'')));
}

} // namespace
