/*
 * Tests how per-field input defaults, tab order and display formats are read from a mask's
 * settings INI and, where a test writes one, from the program INI. The fixture creates a fresh
 * work directory and a settings file inside it for each test. programIni writes the program INI
 * and opens the main configuration, and TearDown closes it again so no test sees another's
 * configuration. Controls are plain widgets tied to a field name by BindControl, with or without a
 * table, and the functions under test find the field through that binding.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "data/Zeb_FieldConfigInput.h"
#include "data/engine/Zeb_DbTable.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_FieldConfigControls.h"

#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include <QApplication>
#include <QWidget>
#include <memory>

namespace {

class FieldInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = std::make_unique<tZeb_IniFile>(work.filePath(QStringLiteral("Adressen.INI")), true, false, false);
    }
    void TearDown() override
    {
        // Only tests that called programIni opened the main configuration; closing it here keeps
        // the next test from falling back to this test's program INI.
        if (MainIniFile())
            CloseMainConfiguration();
    }
    void programIni(const QString &text)
    {
        // Written before OpenMainConfiguration so that the opened configuration sees this text.
        WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), text);
        OpenMainConfiguration();
    }
    void set(const QString &section, const QString &key, const QString &value)
    {
        settings->WriteString(section, key, value);
    }

    // Declared before settings, so it is destroyed after it: the INI object goes away while its
    // directory still exists.
    ScopedWorkDir work;
    std::unique_ptr<tZeb_IniFile> settings;
};

// One row of the pick-list table: the raw INPUTDEFAULTS value, the expected items joined by '|',
// and the expected default.
struct DefaultCase {
    const char *inputDefaults;
    const char *items;
    const char *value;
};

TEST(InputDefaults, PickListAndDefaultValue)
{
    ScopedWorkDir work;
    tZeb_IniFile settings(work.filePath(QStringLiteral("T.INI")), true, false, false);
    // Brackets mark the default and are stripped from the pick list wherever they stand.
    // 'Herr,,Frau' loses its empty item and has no default, so its value is empty, and an empty
    // entry gives neither items nor default. The $CURRENTUSER placeholder stays literal in the
    // list but is expected to come back as TESTER when it is the default.
    const DefaultCase cases[] = {
        {"Herr,Frau,[Firma]", "Herr|Frau|Firma", "Firma"},
        {"[Firma],Herr,Frau", "Firma|Herr|Frau", "Firma"},
        {"Herr,[$CURRENTUSER]", "Herr|$CURRENTUSER", "TESTER"},
        {"Herr,[Frau],Firma", "Herr|Frau|Firma", "Frau"},
        {"Herr,,Frau", "Herr|Frau", ""},
        {"", "", ""},
    };
    for (const DefaultCase &c : cases) {
        // The same key is overwritten for each case, so each lookup sees only this row's value.
        settings.WriteString(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Anrede"),
                             QString::fromLatin1(c.inputDefaults));
        EXPECT_EQ(InputDefaultItems(QStringLiteral("Anrede"), &settings).join(QLatin1Char('|')),
                  QString::fromLatin1(c.items))
            << c.inputDefaults;
        // A fresh control for each case, bound to the field name with no table: GetInputDefault
        // needs only the binding and the settings.
        QWidget control;
        BindControl(&control, nullptr, QStringLiteral("Anrede"));
        EXPECT_EQ(GetInputDefault(&control, &settings), QString::fromLatin1(c.value)) << c.inputDefaults;
    }
}

TEST_F(FieldInput, InputDefaultsFallBackToTheProgramIni)
{
    // Zahlart exists only in the program INI and Anrede in both files. Payment therefore shows the
    // fallback, while salutation shows that the mask's own settings win over the program INI.
    programIni(QStringLiteral("[INPUTDEFAULTS]\nZahlart=Rechnung,[Bar]\nAnrede=Herr\n"));
    set(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Anrede"), QStringLiteral("Frau,[Firma]"));
    QWidget payment, salutation;
    BindControl(&payment, nullptr, QStringLiteral("Zahlart"));
    BindControl(&salutation, nullptr, QStringLiteral("Anrede"));
    EXPECT_EQ(GetInputDefault(&payment, settings.get()), QStringLiteral("Bar"));
    EXPECT_EQ(GetInputDefault(&salutation, settings.get()), QStringLiteral("Firma"));
    // A field in neither file yields a null string.
    EXPECT_EQ(InputDefaultsOf(QStringLiteral("Ort"), settings.get()), QString());
}

TEST_F(FieldInput, TabOrderParentKeyWins)
{
    set(QStringLiteral("FIELD-Name"), QStringLiteral("TabOrder"), QStringLiteral("4"));
    set(QStringLiteral("FIELD-Name"), QStringLiteral("Panel1.TabOrder"), QStringLiteral("7"));
    // The key prefixed with the parent name is preferred, so Panel1 gets 7. Panel2 has no such key
    // and an empty parent skips it, so both fall back to the plain TabOrder of 4; a field with no
    // entry yields -1.
    EXPECT_EQ(GetTabOrder(QStringLiteral("FIELD-Name"), QStringLiteral("Panel1"), settings.get()), 7);
    EXPECT_EQ(GetTabOrder(QStringLiteral("FIELD-Name"), QStringLiteral("Panel2"), settings.get()), 4);
    EXPECT_EQ(GetTabOrder(QStringLiteral("FIELD-Name"), QString(), settings.get()), 4);
    EXPECT_EQ(GetTabOrder(QStringLiteral("FIELD-Ort"), QStringLiteral("Panel1"), settings.get()), -1);
    // Reading the tab order must not write a key into the file.
    EXPECT_FALSE(settings->ValueExists(QStringLiteral("FIELD-Ort"), QStringLiteral("TabOrder")));
}

TEST_F(FieldInput, ApplyInputDefaultToTextAndBooleanFields)
{
    TestDatabaseHandle handle(DbEngine::Sqlite);
    ASSERT_TRUE(handle.ok()) << handle.error().toStdString();
    std::unique_ptr<DbDatabase> db = handle.openDatabase();
    ASSERT_TRUE(db);
    DbTableDef def(QStringLiteral("Adressen"));
    def.addField(QStringLiteral("Nr"), DbFieldType::Integer)
        .addField(QStringLiteral("Anrede"), DbFieldType::String, 10)
        .addField(QStringLiteral("Aktiv"), DbFieldType::Boolean)
        .addField(QStringLiteral("Menge"), DbFieldType::Integer)
        .setPrimaryKey({QStringLiteral("Nr")});
    // A real SQLite table is needed because ApplyInputDefault writes into the record being edited.
    ASSERT_TRUE(db->createTable(def));
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Adressen"));
    ASSERT_TRUE(table.open());
    set(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Anrede"), QStringLiteral("Herr,Frau,[Firma]"));
    set(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Aktiv"), QStringLiteral("Nein,[J]"));
    set(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Menge"), QStringLiteral("1,[5]"));
    QWidget salutation, active, quantity, other;
    BindControl(&salutation, &table, QStringLiteral("Anrede"));
    BindControl(&active, &table, QStringLiteral("Aktiv"));
    BindControl(&quantity, &table, QStringLiteral("Menge"));
    BindControl(&other, nullptr, QStringLiteral("Anrede"));
    EXPECT_FALSE(ApplyInputDefault(&salutation, settings.get(), &table)); // not editing
    // Only after insert is the record in a state where defaults are written.
    ASSERT_TRUE(table.insert());
    EXPECT_TRUE(ApplyInputDefault(&salutation, settings.get(), &table));
    // The boolean field takes the bracketed J and ends up true.
    EXPECT_TRUE(ApplyInputDefault(&active, settings.get(), &table));
    // The integer field Menge has the default 1,[5] yet is expected to stay untouched and null.
    EXPECT_FALSE(ApplyInputDefault(&quantity, settings.get(), &table));
    // A control bound to the same field name but without a table has nothing to write to.
    EXPECT_FALSE(ApplyInputDefault(&other, settings.get(), &table));
    EXPECT_EQ(table.fieldByName(QStringLiteral("Anrede"))->asString(), QStringLiteral("Firma"));
    EXPECT_TRUE(table.fieldByName(QStringLiteral("Aktiv"))->asBoolean());
    EXPECT_TRUE(table.fieldByName(QStringLiteral("Menge"))->isNull());
    // Discards the unposted row.
    table.cancel();
}

// One format case: the field type, the GRIDFIELDFORMAT and FIELDFORMAT values to write (an empty
// one writes nothing), and the expected format and alignment. Values are written as format, tilde,
// alignment character.
struct FormatCase {
    DbFieldType type;
    const char *grid;
    const char *field;
    const char *format;
    Qt::Alignment alignment;
};

TEST_F(FieldInput, FormatsAndAlignment)
{
    // Traces: Money with '_~>' keeps no format and aligns right. A FIELDFORMAT entry is used for
    // the grid when GRIDFIELDFORMAT has none, and for Float the grid entry wins over '0.0'. Date
    // with '_' gets the type's default dd.MM.yyyy, and Boolean stays centred although the grid
    // entry says '<'.
    const FormatCase cases[] = {
        {DbFieldType::Money, "_~>", "", "", Qt::AlignRight},
        {DbFieldType::String, "_~>", "", "", Qt::AlignRight},
        {DbFieldType::String, "", "@@~|", "@@", Qt::AlignHCenter},
        {DbFieldType::Float, "#,##0.00~<", "0.0", "#,##0.00", Qt::AlignLeft},
        {DbFieldType::Float, "", "", "", Qt::AlignRight},
        {DbFieldType::Date, "_~<", "", "dd.MM.yyyy", Qt::AlignLeft},
        {DbFieldType::Time, "", "", "hh:mm", Qt::AlignLeft},
        {DbFieldType::Boolean, "X~<", "", "X", Qt::AlignHCenter},
    };
    for (const FormatCase &c : cases) {
        // Both sections are erased first so a previous row's entries cannot leak into this one.
        settings->EraseSection(QStringLiteral("GRIDFIELDFORMAT"));
        settings->EraseSection(QStringLiteral("FIELDFORMAT"));
        if (*c.grid)
            set(QStringLiteral("GRIDFIELDFORMAT"), QStringLiteral("Feld"), QString::fromLatin1(c.grid));
        if (*c.field)
            set(QStringLiteral("FIELDFORMAT"), QStringLiteral("Feld"), QString::fromLatin1(c.field));
        // With the third argument true the grid section counts; the last call below passes false.
        const FieldFormat format = ReadFieldFormat({QStringLiteral("Feld"), c.type, 10}, settings.get(), true);
        EXPECT_EQ(format.format, QString::fromLatin1(c.format)) << c.grid << " " << c.field;
        EXPECT_EQ(format.alignment, c.alignment) << c.grid << " " << c.field;
    }
    // Masks read FIELDFORMAT only; the picture mask stands in for a missing format.
    set(QStringLiteral("GRIDFIELDFORMAT"), QStringLiteral("Plz"), QStringLiteral("00000~<"));
    set(QStringLiteral("FIELD-Plz"), QStringLiteral("PictureMask"), QStringLiteral("99999"));
    EXPECT_EQ(ReadFieldFormat({QStringLiteral("Plz"), DbFieldType::String, 5}, settings.get(), false).format,
              QStringLiteral("99999"));
}

TEST_F(FieldInput, ProgramIniFormatAndDatePictures)
{
    // Betrag and Lieferdatum exist only in the program INI, Datum only in the mask settings.
    programIni(QStringLiteral("[FIELDFORMAT]\nLieferdatum=dd.mmm.yyyy~<\nBetrag=#0.00~>\n"));
    set(QStringLiteral("FIELDFORMAT"), QStringLiteral("Datum"), QStringLiteral("_~|"));
    const FieldFormat amount = ReadFieldFormat({QStringLiteral("Betrag"), DbFieldType::Money}, settings.get(), true);
    EXPECT_EQ(amount.format, QStringLiteral("#0.00"));
    EXPECT_EQ(amount.alignment, Qt::AlignRight);
    // The program INI's picture comes back with its m letters turned to n.
    EXPECT_EQ(GetDatePicture({QStringLiteral("Lieferdatum"), DbFieldType::Date}, settings.get()),
              QStringLiteral("dd.nnn.yyyy"));
    // '_' gives no format of its own, so the Date default picture is returned.
    EXPECT_EQ(GetDatePicture({QStringLiteral("Datum"), DbFieldType::Date}, settings.get()),
              QStringLiteral("dd.MM.yyyy"));
    // A Time field with no entry anywhere gets hh:mm.
    EXPECT_EQ(GetDatePicture({QStringLiteral("Zeit"), DbFieldType::Time}, settings.get()), QStringLiteral("hh:mm"));
}

} // namespace
