/*
 * Tests the search buffer that turns search entries on a mask into per-level criteria and SQL.
 * Bind pairs each entry with the bound control whose field its object name carries. ReadEntries
 * stores what the entries show into one level, and ShowLevel writes a level back into them.
 * BuildStatement or BuildSearchStatement then turn the levels into a WHERE clause. The first
 * fixture binds controls without a table; the second binds them to a real table on each engine and
 * runs the statements.
 */
#include "data/Zeb_SearchBufferStatement.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_SearchBuffer.h"

#include "tests/data/support/DbTestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace {

// A mask with five bound controls and a search entry over each, plus one
// entry whose field the mask does not show.
class SearchEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        addControl(new QLineEdit(&mask), QStringLiteral("Name"));
        addControl(new QCheckBox(&mask), QStringLiteral("Aktiv"));
        addControl(new QComboBox(&mask), QStringLiteral("Anrede"));
        addControl(new QPlainTextEdit(&mask), QStringLiteral("Notiz"));
        addControl(new QLineEdit(&mask), QStringLiteral("Straße"));
        // Entry names carry the field in lower case and a running number. _strasse_5 is expected
        // to find the control of Straße, while _plz_6 has no control on the mask.
        name = addEntry(new QLineEdit(&mask), QStringLiteral("_name_1"));
        active = addEntry(new QCheckBox(&mask), QStringLiteral("_aktiv_2"));
        salutation = addEntry(new QComboBox(&mask), QStringLiteral("_anrede_3"));
        // Made editable so setEditText in the tests has a line to write into.
        salutation->setEditable(true);
        note = addEntry(new QPlainTextEdit(&mask), QStringLiteral("_notiz_4"));
        street = addEntry(new QLineEdit(&mask), QStringLiteral("_strasse_5"));
        stray = addEntry(new QLineEdit(&mask), QStringLiteral("_plz_6"));
        // Bind is called only after every entry and control exists.
        buffer.Bind(entries, controls);
    }

    void addControl(QWidget *control, const QString &field)
    {
        BindControl(control, nullptr, field);
        controls << control;
    }
    template <class T> T *addEntry(T *entry, const QString &name)
    {
        entry->setObjectName(name);
        entries << entry;
        return entry;
    }

    QWidget mask;
    QList<QWidget *> controls, entries;
    QLineEdit *name = nullptr, *street = nullptr, *stray = nullptr;
    QCheckBox *active = nullptr;
    QComboBox *salutation = nullptr;
    QPlainTextEdit *note = nullptr;
    TZebSearchBuffer buffer;
};

TEST_F(SearchEntries, BindFindsTheFieldOfEveryEntry)
{
    // Fields follow entry order, and the Plz entry adds none.
    EXPECT_EQ(buffer.levels().fields(),
              QStringList({QStringLiteral("Name"), QStringLiteral("Aktiv"), QStringLiteral("Anrede"),
                           QStringLiteral("Notiz"), QStringLiteral("Straße")}));
    // Bind makes check box entries tristate, so a grayed box can stand for no condition.
    EXPECT_TRUE(active->isTristate());
    // The controls were bound without a table, so the buffer has no data set.
    EXPECT_EQ(buffer.dataSet(), nullptr);
}

TEST_F(SearchEntries, ReadEntriesStoresWhatTheEntriesShow)
{
    name->setText(QStringLiteral("Mei  "));
    active->setCheckState(Qt::Checked);
    salutation->setEditText(QStringLiteral("Frau "));
    note->setPlainText(QStringLiteral(" Tee;Kaffee"));
    street->setText(QStringLiteral("Weg"));
    stray->setText(QStringLiteral("3000"));
    // Only the SEARCH_FROM level is filled. Trailing blanks of the line edit and combo text are
    // dropped, while the memo is stored as typed, leading blank and ';' included; a checked box is
    // stored as true.
    buffer.ReadEntries(SEARCH_FROM);
    // A reference, so it also sees the later read of SEARCH_NOT.
    const SearchLevels &levels = buffer.levels();
    EXPECT_EQ(levels.value(SEARCH_FROM, QStringLiteral("Name")), QStringLiteral("Mei"));
    EXPECT_EQ(levels.value(SEARCH_FROM, QStringLiteral("Aktiv")), QStringLiteral("true"));
    EXPECT_EQ(levels.value(SEARCH_FROM, QStringLiteral("Anrede")), QStringLiteral("Frau"));
    EXPECT_EQ(levels.value(SEARCH_FROM, QStringLiteral("Notiz")), QStringLiteral(" Tee;Kaffee"));
    EXPECT_EQ(levels.value(SEARCH_FROM, QStringLiteral("Straße")), QStringLiteral("Weg"));
    // Levels that were not read stay empty.
    EXPECT_EQ(levels.value(SEARCH_EQUAL, QStringLiteral("Name")), QString());
    active->setCheckState(Qt::Unchecked);
    buffer.ReadEntries(SEARCH_NOT);
    EXPECT_EQ(levels.value(SEARCH_NOT, QStringLiteral("Aktiv")), QStringLiteral("false"));
}

TEST_F(SearchEntries, GrayedCheckBoxAddsNoCondition)
{
    active->setCheckState(Qt::PartiallyChecked);
    buffer.ReadEntries(SEARCH_EQUAL);
    EXPECT_EQ(buffer.levels().value(SEARCH_EQUAL, QStringLiteral("Aktiv")), QString());
    const QList<DbFieldDef> fields = {{QStringLiteral("Aktiv"), DbFieldType::Boolean},
                                      {QStringLiteral("Name"), DbFieldType::String, 20}};
    const QString select = QStringLiteral("SELECT * FROM \"Adressen\"");
    // With no value stored, the statement is the select unchanged, without a WHERE.
    EXPECT_EQ(BuildSearchStatement(buffer.levels(), fields, select, {}).sql, select);
    active->setCheckState(Qt::Checked);
    buffer.ReadEntries(SEARCH_EQUAL);
    // The checked box adds one condition on the field name in lower case.
    EXPECT_EQ(BuildSearchStatement(buffer.levels(), fields, select, {}).sql,
              select + QStringLiteral(" WHERE  (\"aktiv\"=true) "));
}

TEST_F(SearchEntries, ShowLevelPutsValuesBackWithThePadCharacter)
{
    SearchLevels &levels = buffer.levels();
    levels.storeValue(SEARCH_TO, QStringLiteral("Name"), QStringLiteral("Zz"));
    levels.storeValue(SEARCH_TO, QStringLiteral("Anrede"), QStringLiteral("Herr"));
    levels.storeValue(SEARCH_TO, QStringLiteral("Notiz"), QStringLiteral("a\nb"));
    struct StateCase {
        const char *value;
        Qt::CheckState state;
    };
    // true, 1 and Wahr check the box, false, 0 and FALSCH clear it, and an empty or unknown value
    // such as ja leaves it grayed.
    const StateCase states[] = {{"true", Qt::Checked},      {"1", Qt::Checked},          {"Wahr", Qt::Checked},
                                {"false", Qt::Unchecked},   {"0", Qt::Unchecked},        {"FALSCH", Qt::Unchecked},
                                {"", Qt::PartiallyChecked}, {"ja", Qt::PartiallyChecked}};
    for (const StateCase &c : states) {
        levels.storeValue(SEARCH_TO, QStringLiteral("Aktiv"), QString::fromLatin1(c.value));
        buffer.ShowLevel(SEARCH_TO);
        EXPECT_EQ(active->checkState(), c.state) << c.value;
    }
    EXPECT_EQ(name->text(), QStringLiteral("Zz"));
    // ShowLevel also records the level's pad character on line edits.
    EXPECT_EQ(name->property("padChar").toString(), QStringLiteral("<"));
    EXPECT_EQ(salutation->currentText(), QStringLiteral("Herr"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("a\nb"));
    // Street has no value on this level and is shown empty.
    EXPECT_EQ(street->text(), QString());
    // Showing a level without values clears the entries and grays the box.
    buffer.ShowLevel(SEARCH_EQUAL);
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(name->property("padChar").toString(), QStringLiteral("*"));
    EXPECT_EQ(active->checkState(), Qt::PartiallyChecked);
}

TEST_F(SearchEntries, PadCharacters)
{
    EXPECT_EQ(TZebSearchBuffer::PadCharacter(SEARCH_EQUAL), QLatin1Char('*'));
    EXPECT_EQ(TZebSearchBuffer::PadCharacter(SEARCH_FROM), QLatin1Char('>'));
    EXPECT_EQ(TZebSearchBuffer::PadCharacter(SEARCH_TO), QLatin1Char('<'));
    EXPECT_EQ(TZebSearchBuffer::PadCharacter(SEARCH_NOT), QLatin1Char('!'));
}

// The buffer over a mask bound to a real table: what the entries show is
// searched on both engines.
class SearchMaskRun : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // A skipped engine or a failed base setup leaves db unusable, so nothing else is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        DbTableDef def(QStringLiteral("Kunden"));
        def.addField(QStringLiteral("Nr"), DbFieldType::String, 4)
            .addField(QStringLiteral("Name"), DbFieldType::String, 20)
            .addMoney(QStringLiteral("Betrag"))
            .addField(QStringLiteral("Aktiv"), DbFieldType::Boolean)
            .setPrimaryKey({QStringLiteral("Nr")});
        ASSERT_TRUE(db->createTable(def));
        table = std::make_unique<DbTable>(db.get());
        table->setTableName(QStringLiteral("Kunden"));
        ASSERT_TRUE(table->open());
        // Data for the searches below: k2's 10.4999 lies just below 10.5, and its Aktiv is null.
        const QVariantList rows[] = {
            {"k1", "Meier", "10.50", true}, {"k2", "Meister", "10.4999", QVariant()}, {"k3", "Maier", "200", false}};
        for (const QVariantList &row : rows) {
            ASSERT_TRUE(table->insert());
            for (int i = 0; i < row.size(); ++i)
                ASSERT_TRUE(table->field(i)->setValue(row.at(i))) << table->lastError().text().toStdString();
            ASSERT_TRUE(table->post()) << table->lastError().text().toStdString();
        }
        QList<QWidget *> controls;
        for (const char *field : {"Name", "Betrag", "Aktiv"}) {
            auto *control = new QLineEdit(&mask);
            BindControl(control, table.get(), QString::fromLatin1(field));
            controls << control;
        }
        name = new QLineEdit(&mask);
        name->setObjectName(QStringLiteral("_name_1"));
        amount = new QLineEdit(&mask);
        amount->setObjectName(QStringLiteral("_betrag_2"));
        active = new QCheckBox(&mask);
        active->setObjectName(QStringLiteral("_aktiv_3"));
        // The controls are bound to the table, so the buffer's data set is that table.
        buffer.Bind({name, amount, active}, controls);
    }

    QStringList run(const QString &sql)
    {
        DbQuery query(db.get());
        // ORDER BY Nr is added unless the statement sorts itself, so rows come back in key order.
        query.setSql(sql.contains(QLatin1String("ORDER BY")) ? sql : sql + QStringLiteral(" ORDER BY \"Nr\""));
        if (!query.open())
            return {QStringLiteral("ERROR ") + query.lastError().text()};
        QStringList rows;
        // At most 10 keys are collected.
        for (bool more = query.first(); more && rows.size() < 10; more = query.next())
            rows << query.fieldByName(QStringLiteral("Nr"))->asString();
        return rows;
    }

    std::unique_ptr<DbTable> table;
    QWidget mask;
    QLineEdit *name = nullptr, *amount = nullptr;
    QCheckBox *active = nullptr;
    TZebSearchBuffer buffer;
};

TEST_P(SearchMaskRun, EntriesOnTwoLevels)
{
    EXPECT_EQ(buffer.dataSet(), table.get());
    name->setText(QStringLiteral("Mei"));
    active->setCheckState(Qt::PartiallyChecked);
    buffer.ReadEntries(SEARCH_EQUAL);
    name->clear();
    // The from level takes the amount with a decimal comma, meaning at least 10.5. The name stays
    // on the equal level, where the grayed box adds nothing.
    amount->setText(QStringLiteral("10,5"));
    buffer.ReadEntries(SEARCH_FROM);
    QString sql;
    ASSERT_TRUE(buffer.BuildStatement(true, false, &sql, false)) << buffer.lastError().toStdString();
    // The table name appears in lower case in the statement.
    EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT * FROM \"kunden\" WHERE "))) << sql.toStdString();
    // Meier matches Mei with 10.50, and Meister matches Mei but 10.4999 is below 10.5. Maier does
    // not match Mei, so only k1 remains.
    EXPECT_EQ(run(sql), QStringList({QStringLiteral("k1")}));
    // Level 1 read again: the name entry is empty now, the box unchecked.
    active->setCheckState(Qt::Unchecked);
    buffer.ReadEntries(SEARCH_EQUAL);
    ASSERT_TRUE(buffer.BuildStatement(true, false, &sql, true));
    // The from-level amount still applies, so k2 stays out.
    EXPECT_EQ(run(sql), QStringList({QStringLiteral("k1"), QStringLiteral("k3")}));
}

TEST_P(SearchMaskRun, SimpleFilterSortIsUsedOnce)
{
    // SORT names the order field and all three rows come back, ordered by amount: 10.4999, 10.50,
    // 200.
    ASSERT_TRUE(buffer.ParseSimpleFilter(QStringLiteral("Name=M SORT Betrag")));
    QString sql;
    ASSERT_TRUE(buffer.BuildStatement(true, false, &sql, false));
    EXPECT_EQ(run(sql), QStringList({QStringLiteral("k2"), QStringLiteral("k1"), QStringLiteral("k3")}));
    // The sort is used by the first statement only, so the second has no ORDER BY.
    EXPECT_EQ(buffer.levels().sort(), QString());
    ASSERT_TRUE(buffer.BuildStatement(true, false, &sql, false));
    EXPECT_FALSE(sql.contains(QLatin1String("ORDER BY")));
    // Text not in the simple filter form is refused.
    EXPECT_FALSE(buffer.ParseSimpleFilter(QStringLiteral("DELETE FROM Kunden")));
}

TEST_P(SearchMaskRun, RefusedCriterionGivesNoStatement)
{
    // zehn cannot be read as an amount for the money field.
    amount->setText(QStringLiteral("zehn"));
    buffer.ReadEntries(SEARCH_FROM);
    QString sql = QStringLiteral("old");
    EXPECT_FALSE(buffer.BuildStatement(true, false, &sql, false));
    // On refusal the output string is cleared, not left with its old text.
    EXPECT_EQ(sql, QString());
    // The error names the field whose criterion was refused.
    EXPECT_TRUE(buffer.lastError().contains(QLatin1String("Betrag"))) << buffer.lastError().toStdString();
}

// Registers SearchMaskRun's parameterised tests for the engines; SetUp returns early when the
// fixture reports a skip.
KALVO_INSTANTIATE_ENGINES(SearchMaskRun);

} // namespace
