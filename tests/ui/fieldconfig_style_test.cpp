/*
 * Tests how a mask's field style settings are applied to Qt controls: font words, fonts taken from
 * a section or the mask defaults, station and user lists, captions, picture masks, tooltips,
 * colours and check box alignment. The FieldStyles fixture builds an SQLite table with text, memo,
 * boolean and money fields. It also sets up a settings INI in a work directory of station 5 for
 * user anna, and a parent widget. bound() creates controls under that widget and ties each to a
 * table field, after which ApplyFieldStyle reads the control's section and changes the control.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_TextUtils.h"
#include "data/engine/Zeb_DbTable.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_FieldConfigControls.h"
#include "ui/Zeb_FieldConfigStyle.h"

#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

namespace {

struct StyleCase {
    bool bold, italic;
    const char *words;
    bool expectBold, expectItalic;
};

TEST(FontStyle, WordsSetAndClear)
{
    // Words are separated by commas, case does not matter, a leading '-' clears the style and
    // blanks around words are ignored. An unknown word such as UNDERLINE changes nothing, and an
    // empty string leaves the font as it was.
    const StyleCase cases[] = {
        {true, false, "-BOLD", false, false},          {false, false, "ITALIC,BOLD", true, true},
        {true, true, "-italic", true, false},          {false, true, "bold", true, true},
        {true, true, "UNDERLINE, -Bold", false, true}, {false, false, "", false, false},
    };
    for (const StyleCase &c : cases) {
        QFont font;
        font.setBold(c.bold);
        font.setItalic(c.italic);
        // Underline is set in every case to show that the words never clear it.
        font.setUnderline(true);
        ApplyFontStyleWords(font, QString::fromLatin1(c.words));
        EXPECT_EQ(font.bold(), c.expectBold) << c.words;
        EXPECT_EQ(font.italic(), c.expectItalic) << c.words;
        EXPECT_TRUE(font.underline()) << c.words;
    }
}

class FieldStyles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Money picture masks get this currency appended, e.g. ###9.99 becomes ###9.99 CHF;
        // TearDown clears it again.
        MutableSettings().currency = QStringLiteral("CHF");
        ASSERT_TRUE(handle.ok()) << handle.error().toStdString();
        db = handle.openDatabase();
        ASSERT_TRUE(db);
        DbTableDef def(QStringLiteral("Adressen"));
        def.addField(QStringLiteral("Nr"), DbFieldType::Integer)
            .addField(QStringLiteral("Name"), DbFieldType::String, 5)
            .addField(QStringLiteral("Anrede"), DbFieldType::String, 10)
            .addField(QStringLiteral("Notiz"), DbFieldType::Memo)
            .addField(QStringLiteral("Aktiv"), DbFieldType::Boolean)
            .addMoney(QStringLiteral("Betrag"))
            .setPrimaryKey({QStringLiteral("Nr")});
        ASSERT_TRUE(db->createTable(def));
        table = std::make_unique<DbTable>(db.get());
        table->setTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(table->open());
        // Station lists use ";" as a separator: the file keeps it in values.
        settings = std::make_unique<tZeb_IniFile>(work.filePath(QStringLiteral("Adressen.INI")), false, false, false);
        // Family and size used when a section has no entry of its own.
        defaults.fontName = QStringLiteral("Liberation Sans");
        defaults.fontSize = 9;
    }
    void TearDown() override { MutableSettings().currency.clear(); }

    // The control is owned by its parent, which is the fixture's mask unless another parent is
    // given; the ed_ object name is set before binding.
    template <class T> T *bound(const QString &field, QWidget *parent = nullptr)
    {
        auto *control = new T(parent ? parent : &mask);
        control->setObjectName(QStringLiteral("ed_") + field);
        BindControl(control, table.get(), field);
        return control;
    }
    void set(const QString &section, const QString &key, const QString &value)
    {
        settings->WriteString(section, key, value);
    }

    // Station 5 and user anna are what the station lists below are matched against.
    ScopedWorkDir work{5, QStringLiteral("anna")};
    TestDatabaseHandle handle{DbEngine::Sqlite};
    std::unique_ptr<DbDatabase> db;
    std::unique_ptr<DbTable> table;
    std::unique_ptr<tZeb_IniFile> settings;
    MaskDefaults defaults;
    // Declared last, so it is destroyed first and deletes its child controls while the table they
    // are bound to still exists.
    QWidget mask;
};

TEST_F(FieldStyles, FontFromTheSectionAndTheDefaults)
{
    QFont font;
    font.setBold(true);
    QColor colour(Qt::black);
    set(QStringLiteral("FIELD-Name"), QStringLiteral("FontStyle"), QStringLiteral("-BOLD"));
    set(QStringLiteral("FIELD-Name"), QStringLiteral("FontColor"), QStringLiteral("clRed"));
    set(QStringLiteral("FIELD-Name"), QStringLiteral("FontSize"), QStringLiteral("12"));
    // Style -BOLD clears the bold set above, and size and colour come from the section. The family
    // comes from the defaults because the section names none.
    ApplyFont(font, colour, settings.get(), QStringLiteral("FIELD-Name"), defaults);
    EXPECT_FALSE(font.bold());
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_EQ(font.family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(colour, QColor(Qt::red));
    QFont plain;
    QColor kept(Qt::blue);
    // FIELD-Ort has no section: the defaults give style and size, and the colour passed in is
    // kept.
    ApplyFont(plain, kept, settings.get(), QStringLiteral("FIELD-Ort"), defaults);
    EXPECT_TRUE(plain.bold()); // default style "BOLD,-ITALIC"
    EXPECT_FALSE(plain.italic());
    EXPECT_EQ(plain.pointSize(), 9);
    EXPECT_EQ(kept, QColor(Qt::blue));
    // Reading a missing section must not create it.
    EXPECT_FALSE(settings->SectionExists(QStringLiteral("FIELD-Ort")));
}

struct StationCase {
    int station;
    const char *user;
    bool listed;
};

TEST(StationLists, MixedSeparators)
{
    const StationCase cases[] = {
        {5, "bob", true}, {3, "bob", false}, {3, "anna", true}, {2, "x", true}, {25, "x", false}};
    for (const StationCase &c : cases) {
        ScopedWorkDir work(c.station, QString::fromLatin1(c.user));
        EXPECT_EQ(StationInList(QStringLiteral("2; 5 ,anna")), c.listed) << c.station << c.user;
        // An empty list never matches.
        EXPECT_FALSE(StationInList(QString()));
    }
}

TEST_F(FieldStyles, ReadOnlyAndInvisibleStations)
{
    set(QStringLiteral("FIELD-Name"), QStringLiteral("ReadOnlyStations"), QStringLiteral("2 ;5,chef"));
    set(QStringLiteral("FIELD-Anrede"), QStringLiteral("InvisibleStations"), QStringLiteral("3;5"));
    set(QStringLiteral("FIELD-Betrag"), QStringLiteral("ReadOnlyStations"), QStringLiteral("3"));
    // Station 5 is in Name's read-only list and in Anrede's invisible list, but not in Betrag's
    // list '3', so only amount keeps its normal state.
    auto *name = bound<QLineEdit>(QStringLiteral("Name"));
    auto *salutation = bound<QComboBox>(QStringLiteral("Anrede"));
    auto *amount = bound<QLineEdit>(QStringLiteral("Betrag"));
    for (QWidget *control :
         {static_cast<QWidget *>(name), static_cast<QWidget *>(salutation), static_cast<QWidget *>(amount)})
        ApplyFieldStyle(control, settings.get(), defaults);
    // A matching read-only list both disables the control and sets it read-only.
    EXPECT_FALSE(name->isEnabled());
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_TRUE(salutation->isHidden());
    EXPECT_TRUE(amount->isEnabled());
    EXPECT_FALSE(amount->isReadOnly());
    EXPECT_FALSE(amount->isHidden());
}

TEST_F(FieldStyles, LineEditWithLabelMaskHintAndColour)
{
    set(QStringLiteral("FIELD-Name"), QStringLiteral("Caption"), QStringLiteral("Nachname"));
    set(QStringLiteral("FIELD-Name"), QStringLiteral("PictureMask"), QStringLiteral("!X"));
    set(QStringLiteral("FIELD-Name"), QStringLiteral("Hint"), QStringLiteral("Zeile 1\\rZeile 2"));
    set(QStringLiteral("FIELD-Name"), QStringLiteral("COLOR"), QStringLiteral("clRed"));
    set(QStringLiteral("FIELD-Name"), QStringLiteral("Height"), QStringLiteral("31"));
    set(QStringLiteral("FIELD-Name"), QStringLiteral("FirstField"), QStringLiteral("1"));
    set(QStringLiteral("FIELD-Betrag"), QStringLiteral("PictureMask"), QStringLiteral("###9.99"));
    set(QStringLiteral("SETTINGS"), QStringLiteral("FIRSTEDIT"), QStringLiteral("Anrede"));
    auto *name = bound<QLineEdit>(QStringLiteral("Name"));
    auto *label = new QLabel(&mask);
    label->setBuddy(name);
    auto *amount = bound<QLineEdit>(QStringLiteral("Betrag"));
    ApplyFieldStyle(name, settings.get(), defaults);
    ApplyFieldStyle(amount, settings.get(), defaults);
    // The caption goes to the label whose buddy is the control, with a colon appended.
    EXPECT_EQ(label->text(), QStringLiteral("Nachname:"));
    // The mask '!X' is filled to the field's length of 5 by repeating its last character.
    EXPECT_EQ(name->property("pictureMask").toString(), QStringLiteral("!XXXX"));
    EXPECT_EQ(amount->property("pictureMask").toString(), QStringLiteral("###9.99 CHF"));
    // The INI escape \r in the hint becomes a newline in the tooltip.
    EXPECT_EQ(name->toolTip(), QStringLiteral("Zeile 1\nZeile 2"));
    EXPECT_EQ(name->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(name->height(), 31);
    EXPECT_TRUE(name->property("firstField").toBool());
    EXPECT_FALSE(name->hasFrame()); // border style 2: flat
    EXPECT_TRUE(name->font().bold());
    // FirstField also records the field under SETTINGS/FIRSTINSERT, while the FIRSTEDIT value
    // written beforehand is left as it was.
    EXPECT_EQ(settings->ReadString(QStringLiteral("SETTINGS"), QStringLiteral("FIRSTINSERT"), QString()),
              QStringLiteral("Name"));
    EXPECT_EQ(settings->ReadString(QStringLiteral("SETTINGS"), QStringLiteral("FIRSTEDIT"), QString()),
              QStringLiteral("Anrede"));
}

TEST(PictureMasks, FittedToTheField)
{
    const DbFieldDef text{QStringLiteral("Name"), DbFieldType::String, 4};
    const DbFieldDef money{QStringLiteral("Betrag"), DbFieldType::Money};
    // Traces for a 4-character field: seven A's are cut to four, '!a' is padded with its last
    // character to '!aaa', and an empty mask stays empty. A money mask that already ends in the
    // currency does not get it twice, and with no currency the mask is unchanged.
    EXPECT_EQ(FitPictureMask(QStringLiteral("AAAAAAA"), text, QString()), QStringLiteral("AAAA"));
    EXPECT_EQ(FitPictureMask(QStringLiteral("!a"), text, QString()), QStringLiteral("!aaa"));
    EXPECT_EQ(FitPictureMask(QString(), text, QString()), QString());
    EXPECT_EQ(FitPictureMask(QStringLiteral("#9.99 CHF"), money, QStringLiteral("CHF")), QStringLiteral("#9.99 CHF"));
    EXPECT_EQ(FitPictureMask(QStringLiteral("#9.99"), money, QString()), QStringLiteral("#9.99"));
}

TEST_F(FieldStyles, ComboMemoAndCheckBox)
{
    set(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Anrede"), QStringLiteral("Herr,Frau,[Firma]"));
    set(QStringLiteral("FIELD-Notiz"), QStringLiteral("Caption"), QStringLiteral("Bemerkung"));
    set(QStringLiteral("FIELD-Notiz"), QStringLiteral("ReadOnly"), QStringLiteral("1"));
    set(QStringLiteral("FIELD-Aktiv"), QStringLiteral("Alignment"), QStringLiteral("Left"));
    // The combo box is filled from the INPUTDEFAULTS pick list with the brackets stripped.
    auto *salutation = bound<QComboBox>(QStringLiteral("Anrede"));
    auto *group = new QGroupBox(&mask);
    // The memo sits in a group box, so its caption becomes the group's title.
    auto *note = bound<QPlainTextEdit>(QStringLiteral("Notiz"), group);
    auto *active = bound<QCheckBox>(QStringLiteral("Aktiv"));
    // A second check box on the same field is styled after FIELD-Aktiv is erased, to show the
    // alignment without that section.
    auto *plainActive = bound<QCheckBox>(QStringLiteral("Aktiv"));
    for (QWidget *control :
         {static_cast<QWidget *>(salutation), static_cast<QWidget *>(note), static_cast<QWidget *>(active)})
        ApplyFieldStyle(control, settings.get(), defaults);
    settings->EraseSection(QStringLiteral("FIELD-Aktiv"));
    ApplyFieldStyle(plainActive, settings.get(), defaults);
    QStringList items;
    for (int i = 0; i < salutation->count(); ++i)
        items << salutation->itemText(i);
    EXPECT_EQ(items, QStringList({QStringLiteral("Herr"), QStringLiteral("Frau"), QStringLiteral("Firma")}));
    EXPECT_EQ(group->title(), QStringLiteral("Bemerkung"));
    EXPECT_TRUE(note->isReadOnly());
    // ReadOnly in the section also disables the memo.
    EXPECT_FALSE(note->isEnabled());
    EXPECT_EQ(note->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // With no Caption the check box text is the field name plus a colon, and unlike the line edit
    // in the test above it is not bold.
    EXPECT_EQ(active->text(), QStringLiteral("Aktiv:"));
    EXPECT_FALSE(active->font().bold());
    // Alignment Left gives left to right; without that entry the check box is laid out right to
    // left.
    EXPECT_EQ(active->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(plainActive->layoutDirection(), Qt::RightToLeft);
}

TEST_F(FieldStyles, ControlsWithoutFieldAreLeftAlone)
{
    auto *unbound = new QLineEdit(&mask);
    unbound->setObjectName(QStringLiteral("ed_frei"));
    auto *missing = bound<QLineEdit>(QStringLiteral("Unbekannt"));
    set(QStringLiteral("FIELD-Unbekannt"), QStringLiteral("Visible"), QStringLiteral("0"));
    // A control with no binding keeps its frame, and a field missing from the table makes
    // Visible=0 have no effect. A null control is accepted.
    ApplyFieldStyle(unbound, settings.get(), defaults);
    ApplyFieldStyle(missing, settings.get(), defaults);
    ApplyFieldStyle(nullptr, settings.get(), defaults);
    EXPECT_FALSE(missing->isHidden());
    EXPECT_TRUE(unbound->hasFrame());
}

TEST(SectionOfControls, GroupBoxOrField)
{
    QGroupBox group;
    group.setObjectName(QStringLiteral("Kopf"));
    QLineEdit edit;
    BindControl(&edit, nullptr, QStringLiteral("Name"));
    // Group boxes are looked up by object name under GroupBox-, bound controls by field under
    // FIELD-.
    EXPECT_EQ(SectionOf(&group), QStringLiteral("GroupBox-Kopf"));
    EXPECT_EQ(SectionOf(&edit), QStringLiteral("FIELD-Name"));
}

} // namespace
