/*
 * Checks how a search buffer ties search entries to the controls of a mask, and how it moves
 * values between those entries and its search levels. The fixture binds five controls to fields.
 * It then adds one entry per field, named by the pattern underscore, field key, underscore,
 * number, plus one entry for a field that no control shows, and calls Bind last. The tests either
 * fill entries and call ReadEntries for one level, or store values and call ShowLevel to write a
 * level back. They then check the resulting texts, check states and the padChar property.
 */
#include "data/Zeb_FieldConfigBinding.h"
#include "data/Zeb_SearchBuffer.h"
#include "data/Zeb_SearchBufferStatement.h"

#include "support/DbTestEnv.h"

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
    // Bind is called only after both lists are complete; the fields it reports come from pairing
    // entry names with the fields of these controls.
    void SetUp() override
    {
        addControl(new QLineEdit(&mask), QStringLiteral("Name"));
        addControl(new QCheckBox(&mask), QStringLiteral("Aktiv"));
        addControl(new QComboBox(&mask), QStringLiteral("Anrede"));
        addControl(new QPlainTextEdit(&mask), QStringLiteral("Notiz"));
        // The entry _strasse_5 is expected to pair with this field, so the key for Straße folds ß
        // to ss.
        addControl(new QLineEdit(&mask), QStringLiteral("Straße"));
        name = addEntry(new QLineEdit(&mask), QStringLiteral("_name_1"));
        active = addEntry(new QCheckBox(&mask), QStringLiteral("_aktiv_2"));
        salutation = addEntry(new QComboBox(&mask), QStringLiteral("_anrede_3"));
        // Made editable so the tests can type a free value with setEditText, which ReadEntries
        // then stores.
        salutation->setEditable(true);
        note = addEntry(new QPlainTextEdit(&mask), QStringLiteral("_notiz_4"));
        street = addEntry(new QLineEdit(&mask), QStringLiteral("_strasse_5"));
        // No control shows a Plz field, so this entry gets no field: Bind lists only five fields,
        // and its text never reaches the levels.
        stray = addEntry(new QLineEdit(&mask), QStringLiteral("_plz_6"));
        buffer.Bind(entries, controls);
    }

    // Binds the control to a field with no data source (nullptr) and keeps it for the list handed
    // to Bind.
    void addControl(QWidget *control, const QString &field)
    {
        BindControl(control, nullptr, field);
        controls << control;
    }
    // The object name alone carries the field key and number; the entry is returned with its own
    // type so that tests can drive it.
    template <class T> T *addEntry(T *entry, const QString &name)
    {
        entry->setObjectName(name);
        entries << entry;
        return entry;
    }

    // Parent of every widget. Because it is declared before buffer, the buffer is destroyed first
    // while its entries still exist, and the mask then deletes its children.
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
    // The order follows the controls; the Plz entry adds nothing because no control shows that
    // field.
    EXPECT_EQ(buffer.levels().fields(),
              QStringList({QStringLiteral("Name"), QStringLiteral("Aktiv"), QStringLiteral("Anrede"),
                           QStringLiteral("Notiz"), QStringLiteral("Straße")}));
    // Bind makes the check box tristate so that the grayed state can mean no condition; binding
    // entries attaches no data set.
    EXPECT_TRUE(active->isTristate());
    EXPECT_EQ(buffer.dataSet(), nullptr);
}

TEST_F(SearchEntries, ReadEntriesStoresWhatTheEntriesShow)
{
    // Line edit and combo texts are trimmed (Mei followed by two spaces becomes Mei); the plain
    // text note keeps its leading space and semicolon; check states become true or false.
    name->setText(QStringLiteral("Mei  "));
    active->setCheckState(Qt::Checked);
    salutation->setEditText(QStringLiteral("Frau "));
    note->setPlainText(QStringLiteral(" Tee;Kaffee"));
    street->setText(QStringLiteral("Weg"));
    stray->setText(QStringLiteral("3000"));
    buffer.ReadEntries(SEARCH_FROM);
    const SearchLevels &levels = buffer.levels();
    EXPECT_EQ(levels.value(SEARCH_FROM, QStringLiteral("Name")), QStringLiteral("Mei"));
    EXPECT_EQ(levels.value(SEARCH_FROM, QStringLiteral("Aktiv")), QStringLiteral("true"));
    EXPECT_EQ(levels.value(SEARCH_FROM, QStringLiteral("Anrede")), QStringLiteral("Frau"));
    EXPECT_EQ(levels.value(SEARCH_FROM, QStringLiteral("Notiz")), QStringLiteral(" Tee;Kaffee"));
    EXPECT_EQ(levels.value(SEARCH_FROM, QStringLiteral("Straße")), QStringLiteral("Weg"));
    // ReadEntries writes only the level it is given.
    EXPECT_EQ(levels.value(SEARCH_EQUAL, QStringLiteral("Name")), QString());
    active->setCheckState(Qt::Unchecked);
    buffer.ReadEntries(SEARCH_NOT);
    EXPECT_EQ(levels.value(SEARCH_NOT, QStringLiteral("Aktiv")), QStringLiteral("false"));
}

TEST_F(SearchEntries, GrayedCheckBoxAddsNoCondition)
{
    // Partially checked stores an empty value, so with nothing else stored the statement equals
    // the select, with no WHERE.
    active->setCheckState(Qt::PartiallyChecked);
    buffer.ReadEntries(SEARCH_EQUAL);
    EXPECT_EQ(buffer.levels().value(SEARCH_EQUAL, QStringLiteral("Aktiv")), QString());
    const QList<DbFieldDef> fields = {{QStringLiteral("Aktiv"), DbFieldType::Boolean},
                                      {QStringLiteral("Name"), DbFieldType::String, 20}};
    const QString select = QStringLiteral("SELECT * FROM \"Adressen\"");
    EXPECT_EQ(BuildSearchStatement(buffer.levels(), fields, select, {}).sql, select);
    // Once checked, the stored true becomes the single condition, on the lower-cased column.
    active->setCheckState(Qt::Checked);
    buffer.ReadEntries(SEARCH_EQUAL);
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
    // true, 1 and Wahr check the box; false, 0 and FALSCH clear it; an empty or any other value,
    // such as ja, grays it.
    const StateCase states[] = {{"true", Qt::Checked},      {"1", Qt::Checked},          {"Wahr", Qt::Checked},
                                {"false", Qt::Unchecked},   {"0", Qt::Unchecked},        {"FALSCH", Qt::Unchecked},
                                {"", Qt::PartiallyChecked}, {"ja", Qt::PartiallyChecked}};
    for (const StateCase &c : states) {
        levels.storeValue(SEARCH_TO, QStringLiteral("Aktiv"), QString::fromLatin1(c.value));
        buffer.ShowLevel(SEARCH_TO);
        EXPECT_EQ(active->checkState(), c.state) << c.value;
    }
    // ShowLevel writes every entry from the level, so Straße, which has no stored value, is
    // emptied, and padChar is set to the level's pad character.
    EXPECT_EQ(name->text(), QStringLiteral("Zz"));
    EXPECT_EQ(name->property("padChar").toString(), QStringLiteral("<"));
    EXPECT_EQ(salutation->currentText(), QStringLiteral("Herr"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_EQ(street->text(), QString());
    // Showing an empty level clears the entries and grays the check box again.
    buffer.ShowLevel(SEARCH_EQUAL);
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(name->property("padChar").toString(), QStringLiteral("*"));
    EXPECT_EQ(active->checkState(), Qt::PartiallyChecked);
}

TEST_F(SearchEntries, PadCharacters)
{
    // One pad character per level, the same one ShowLevel puts in padChar.
    EXPECT_EQ(TZebSearchBuffer::PadCharacter(SEARCH_EQUAL), QLatin1Char('*'));
    EXPECT_EQ(TZebSearchBuffer::PadCharacter(SEARCH_FROM), QLatin1Char('>'));
    EXPECT_EQ(TZebSearchBuffer::PadCharacter(SEARCH_TO), QLatin1Char('<'));
    EXPECT_EQ(TZebSearchBuffer::PadCharacter(SEARCH_NOT), QLatin1Char('!'));
}

} // namespace

int main(int argc, char **argv)
{
    // Widgets need a platform plugin, so offscreen is used unless one is already set, letting the
    // tests run without a display; the QApplication must exist before any fixture creates widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
