/*
 * Checks the browse logic at two levels. The pure rule functions are driven by tables of cases.
 * BrowseTable itself runs against each engine through the DbEngineTest fixture. The fixture fills
 * Kunden with three rows and leaves one Auftrag row in insert state as the copy target. It also
 * replaces the browse window with a lambda that counts its calls, notes how many rows it was
 * given, and either moves to the last row and accepts or cancels. Each call passes a filter whose
 * $ placeholders name the order's fields, then checks the result, the window count and what
 * reached the order.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "data/Zeb_BrowseTable.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbField.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

namespace {

// Zero rows are refused unless BROWSE_SHOW_NONE is set, in which case they are shown. One row is
// taken straight away unless BROWSE_SHOW_ONE asks to show it. Two rows without flags are shown.
// The second case shows that BROWSE_SHOW_ONE with an extra low bit does not rescue an empty
// result; the fifth shows that BROWSE_SHOW_NONE has no say once a row exists.
TEST(BrowseRules, DecisionByRowCountAndFlags)
{
    struct Case {
        qint64 rows;
        int flags;
        BrowseDecision decision;
    };
    const Case cases[] = {
        {0, 0, BrowseDecision::Refuse},
        {0, BROWSE_SHOW_ONE | 1, BrowseDecision::Refuse},
        {0, BROWSE_SHOW_NONE, BrowseDecision::Show},
        {1, 0, BrowseDecision::TakeRow},
        {1, BROWSE_SHOW_NONE | BROWSE_POSITION, BrowseDecision::TakeRow},
        {1, BROWSE_SHOW_ONE, BrowseDecision::Show},
        {2, 0, BrowseDecision::Show},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecideBrowse(c.rows, c.flags), c.decision) << c.rows << " rows, flags " << c.flags;
}

// The end of a search range is the typed prefix padded to the widest value of its kind. A String
// of size 6 fills with Z, so "Me" ends at "MeZZZZ". Integer kinds fill with 9 up to 5, 10 and 19
// characters, so "12" gives "12999". Memo, Boolean, Float, Money and Date come back as typed, and
// so does a string already longer than its size ("Meier" in 3).
TEST(BrowseRules, SearchRangeEndPadsByFieldKind)
{
    struct Case {
        DbFieldType type;
        int size;
        const char *typed;
        const char *end;
    };
    const Case cases[] = {
        {DbFieldType::String, 6, "Me", "MeZZZZ"},
        {DbFieldType::Memo, 0, "Me", "Me"},
        {DbFieldType::SmallInt, 0, "12", "12999"},
        {DbFieldType::Integer, 0, "4", "4999999999"},
        {DbFieldType::LargeInt, 0, "1", "1999999999999999999"},
        {DbFieldType::Boolean, 0, "t", "t"},
        {DbFieldType::Float, 0, "1.5", "1.5"},
        {DbFieldType::Money, 0, "2", "2"},
        {DbFieldType::Date, 0, "01.02.", "01.02."},
        {DbFieldType::String, 3, "Meier", "Meier"},
    };
    for (const Case &c : cases) {
        DbFieldDef field;
        field.type = c.type;
        field.size = c.size;
        EXPECT_EQ(SearchRangeEnd(QString::fromUtf8(c.typed), field), QString::fromUtf8(c.end)) << c.typed;
    }
    // Of five index names only Name and Datumsfeld are offered, but a list holding only Sequential
    // comes back unchanged.
    EXPECT_EQ(BrowseIndexChoices({QStringLiteral("Sequential"), QStringLiteral("Name"), QStringLiteral("Datum_Ein"),
                                  QStringLiteral("Datumsfeld"), QStringLiteral("Letztes Datum")}),
              (QStringList{QStringLiteral("Name"), QStringLiteral("Datumsfeld")}));
    EXPECT_EQ(BrowseIndexChoices({QStringLiteral("Sequential")}), QStringList{QStringLiteral("Sequential")});
    EXPECT_EQ(BrowseErrorText(QStringLiteral("Kunden"), QStringLiteral("kaputt")),
              QStringLiteral("Tabelle:<Kunden>;kaputt"));
}

// Kunden (three rows) to pick from, and an order being edited whose fields
// stand in the filter as $KundenNr, $Name, $Ort.
class BrowseTableTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // A skipped engine or a failed base setup returns before any table exists, which is why
        // TearDown closes the main configuration only when one is open.
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetLogging();
        WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), QStringLiteral("[DATABASE]\nDATASETTINGSDIR=Einst\n"));
        OpenMainConfiguration();
        DbTableDef customers(QStringLiteral("Kunden"));
        customers.addField(QStringLiteral("KundenNr"), DbFieldType::String, 10);
        customers.addField(QStringLiteral("Name"), DbFieldType::String, 20);
        customers.addField(QStringLiteral("Ort"), DbFieldType::String, 20);
        customers.setPrimaryKey({QStringLiteral("KundenNr")});
        ASSERT_TRUE(db->createTable(customers));
        // The doubled quote is SQL escaping, so the stored name is O'Brien with a single quote.
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Kunden\" VALUES ('K1', 'Meier', 'Bern'), "
                                               "('K2', 'Müller', 'Bern'), ('K3', 'O''Brien', 'Zürich')")));
        DbTableDef orders(QStringLiteral("Auftrag"));
        orders.addField(QStringLiteral("Nr"), DbFieldType::Integer);
        orders.addField(QStringLiteral("KundenNr"), DbFieldType::String, 10);
        orders.addField(QStringLiteral("Name"), DbFieldType::String, 20);
        orders.addField(QStringLiteral("Ort"), DbFieldType::String, 20);
        orders.setPrimaryKey({QStringLiteral("Nr")});
        ASSERT_TRUE(db->createTable(orders));
        WriteUtf8(TableSettingsDir() + QStringLiteral("Kunden.INI"),
                  QStringLiteral("[SQLUPDATE]\nFind=\"KundenNr\"=:old$KundenNr\n"));
        source = std::make_unique<DbTable>(db.get());
        source->setTableName(QStringLiteral("Kunden"));
        ASSERT_TRUE(source->open());
        target = std::make_unique<DbTable>(db.get());
        target->setTableName(QStringLiteral("Auftrag"));
        ASSERT_TRUE(target->open());
        // The target row stays in insert state with Nr = 1 and is never posted; every case writes
        // into this one unsaved row.
        ASSERT_TRUE(target->insert());
        target->fieldByName(QStringLiteral("Nr"))->setValue(1);
        // When windowAnswer is true the lambda moves to the last row before accepting, so with
        // Bern's two rows the order receives Müller.
        SetBrowseWindow([this](BrowseView &view) {
            ++windows;
            shownRows = view.rows->recordCount();
            if (windowAnswer)
                view.rows->last();
            return windowAnswer;
        });
    }
    void TearDown() override
    {
        // The window hook is cleared first because its lambda captures this; the tables are
        // released before the base TearDown because they were built on db.
        SetBrowseWindow({});
        target.reset();
        source.reset();
        FreeTableSettings();
        if (MainIniFile())
            CloseMainConfiguration();
        ResetLogging();
        DbEngineTest::TearDown();
    }
    QString targetText(const char *field) { return target->fieldByName(QString::fromUtf8(field))->asString(); }

    ScopedWorkDir work;
    std::unique_ptr<DbTable> source;
    std::unique_ptr<DbTable> target;
    int windows = 0;
    qint64 shownRows = -1;
    bool windowAnswer = true;
};

struct BrowseCase {
    const char *ort;    // the order's Ort before browsing
    const char *filter; // with the order's fields as placeholders
    int flags;
    bool windowAnswer;
    bool result;
    int windows;
    const char *copiedName; // the order's Name afterwards
};

TEST_P(BrowseTableTest, RowCountAndFlagsDecideAndTheChosenRowIsCopied)
{
    // Zürich matches only K3, so one row is taken and Name brings O'Brien; Genf matches none. In
    // the last two cases x' OR '1'='1 is bound as one value that matches no Ort, in both filter
    // forms.
    const BrowseCase cases[] = {
        // One row without flag 8: taken without a window.
        {"Zürich", "Ort = $Ort", 0, true, true, 0, "O'Brien"},
        {"Zürich", "SELECT * FROM \"Kunden\" WHERE \"Ort\" = $Ort", 0, true, true, 0, "O'Brien"},
        // Flag 8 shows it; cancelling the window takes nothing.
        {"Zürich", "Ort = $Ort", BROWSE_SHOW_ONE, true, true, 1, "O'Brien"},
        {"Zürich", "Ort = $Ort", BROWSE_SHOW_ONE, false, false, 1, ""},
        // No rows: false, a window only with flag 16, and nothing to take from it.
        {"Genf", "Ort = $Ort", 0, true, false, 0, ""},
        {"Genf", "Ort = $Ort", BROWSE_SHOW_NONE, true, false, 1, ""},
        // Several rows: shown; the window's row is taken.
        {"Bern", "Ort = $Ort", 0, true, true, 1, "Müller"},
        // A value that tries to widen the filter stays one literal.
        {"x' OR '1'='1", "SELECT * FROM \"Kunden\" WHERE \"Ort\" = $Ort", 0, true, false, 0, ""},
        {"x' OR '1'='1", "Ort = $Ort", 0, true, false, 0, ""},
    };
    for (const BrowseCase &c : cases) {
        target->fieldByName(QStringLiteral("Ort"))->setValue(QString::fromUtf8(c.ort));
        // Name is cleared each time, so an empty copiedName shows that this case copied nothing,
        // rather than a value left over from the case before.
        target->fieldByName(QStringLiteral("Name"))->clear();
        windows = 0;
        windowAnswer = c.windowAnswer;
        EXPECT_EQ(BrowseTable(db.get(), source.get(), false, c.flags, QString(), nullptr,
                              QStringLiteral("KundenNr,Name"), QStringLiteral("KundenNr,Name"),
                              QString::fromUtf8(c.filter), target.get()),
                  c.result)
            << c.filter << " / " << c.ort << " flags " << c.flags;
        EXPECT_EQ(windows, c.windows) << c.filter << " / " << c.ort << " flags " << c.flags;
        EXPECT_EQ(targetText("Name"), QString::fromUtf8(c.copiedName)) << c.filter << " / " << c.ort;
    }
}

// The filter yields only K3. BROWSE_POSITION moves the source onto that row, and the fields of the
// eighth argument, Name,Ort, come back joined by a semicolon.
TEST_P(BrowseTableTest, ValuesOfTheSourceFieldsAndPositioningTheSource)
{
    ASSERT_TRUE(source->first());
    target->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("O'Brien"));
    QString values;
    EXPECT_TRUE(BrowseTable(db.get(), source.get(), false, BROWSE_POSITION, QString(), &values, QString(),
                            QStringLiteral("Name,Ort"),
                            QStringLiteral("SELECT * FROM \"Kunden\" WHERE \"Name\" = $Name"), target.get()));
    EXPECT_EQ(values, QStringLiteral("O'Brien;Zürich"));
    EXPECT_EQ(source->fieldByName(QStringLiteral("KundenNr"))->asString(), QStringLiteral("K3"));
    // Without flag 32 the source stays where it is.
    ASSERT_TRUE(source->first());
    EXPECT_TRUE(BrowseTable(db.get(), source.get(), false, 0, QString(), &values, QString(), QStringLiteral("Name"),
                            QStringLiteral("Name = $Name"), target.get()));
    EXPECT_EQ(source->fieldByName(QStringLiteral("KundenNr"))->asString(), QStringLiteral("K1"));
    EXPECT_EQ(BrowseKeyField(source.get()), QStringLiteral("KundenNr"));
}

// A DELETE given as the filter makes BrowseTable return false, and Kunden still has its three
// rows.
TEST_P(BrowseTableTest, AWritingFilterChangesNothing)
{
    EXPECT_FALSE(BrowseTable(db.get(), source.get(), false, 0, QString(), nullptr, QStringLiteral("Name"),
                             QStringLiteral("Name"), QStringLiteral("DELETE FROM \"Kunden\" WHERE \"Ort\" <> $Ort"),
                             target.get()));
    EXPECT_EQ(source->recordCount(), 3);
}

KALVO_INSTANTIATE_ENGINES(BrowseTableTest);

} // namespace
