/*
 * Tests how field captions and titles are looked up, written back and filled into resource
 * strings. The Captions fixture gives each test a work directory and a table settings file
 * Adressen.INI, and switches createRSFieldSection off in both SetUp and TearDown, so a test that
 * turns it on cannot affect the next one. The tests show several sources for GetFieldCaptionOf.
 * DATABASE-FIELDS in ENGLISH.RS overrides the FIELD-<name> Caption key, description words are used
 * when given, and the field name is the last result; the caption used is written into the settings
 * file. SetFieldCaption and the FIELDTITLES lookups use the same two files, and a last test takes
 * captions from a real SQLite field.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_ResourceStrings.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_FieldConfigCaptions.h"
#include "data/engine/Zeb_DbTable.h"

#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include <memory>

namespace {

// A work directory with a table settings file and, when given, a
// resource-string file ENGLISH.RS; the resource strings are closed afterwards.
class Captions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Writing captions back into the resource strings stays off unless a test turns it on.
        MutableSettings().createRSFieldSection = false;
        settings = std::make_unique<tZeb_IniFile>(work.filePath(QStringLiteral("Adressen.INI")), true, false, false);
    }
    void TearDown() override
    {
        // Closing here means no later test sees resource strings loaded from this test's files.
        CloseResourceStrings();
        MutableSettings().createRSFieldSection = false;
    }
    void resources(const QString &text)
    {
        // Closing before writing lets the next lookup read the new ENGLISH.RS content instead of
        // strings already loaded.
        CloseResourceStrings();
        WriteUtf8(work.filePath(QStringLiteral("ENGLISH.RS")), text);
    }
    // Shorthand for GetFieldCaptionOf with no description words and this fixture's settings file;
    // language 1 takes the first comma-separated word.
    QString caption(const QString &field, int language = 1, bool forMask = false, const QString &suffix = QString())
    {
        return GetFieldCaptionOf(field, QString(), language, forMask, suffix, settings.get());
    }

    ScopedWorkDir work;
    std::unique_ptr<tZeb_IniFile> settings;
};

TEST_F(Captions, FieldWithoutSectionGetsItsNameWrittenOnFirstUse)
{
    EXPECT_FALSE(settings->SectionExists(QStringLiteral("FIELD-KundenNummer")));
    // A field with no section gets its own name as caption, and that name is stored as
    // FIELD-KundenNummer/Caption. UpdateFile then puts it into Adressen.INI.
    EXPECT_EQ(caption(QStringLiteral("KundenNummer")), QStringLiteral("KundenNummer"));
    EXPECT_EQ(settings->ReadString(QStringLiteral("FIELD-KundenNummer"), QStringLiteral("Caption"), QString()),
              QStringLiteral("KundenNummer"));
    ASSERT_TRUE(settings->UpdateFile());
    EXPECT_TRUE(ReadUtf8(work.filePath(QStringLiteral("Adressen.INI")))
                    .contains(QStringLiteral("[FIELD-KundenNummer]\nCaption=KundenNummer")));
}

TEST_F(Captions, LanguageWordsOfTheCaption)
{
    settings->WriteString(QStringLiteral("FIELD-Name"), QStringLiteral("Caption"), QStringLiteral("Nachname,Surname"));
    // Language n picks the n-th comma-separated word. "Nachname,Surname" has no third word, so
    // language 3 returns the field name.
    EXPECT_EQ(caption(QStringLiteral("Name"), 1), QStringLiteral("Nachname"));
    EXPECT_EQ(caption(QStringLiteral("Name"), 2), QStringLiteral("Surname"));
    EXPECT_EQ(caption(QStringLiteral("Name"), 3), QStringLiteral("Name"));
    // The missing third word does not cost the other languages their captions.
    EXPECT_EQ(settings->ReadString(QStringLiteral("FIELD-Name"), QStringLiteral("Caption"), QString()),
              QStringLiteral("Nachname,Surname"));
}

TEST_F(Captions, MaskNamesLineBreaksAndSuffix)
{
    settings->WriteString(QStringLiteral("FIELD-Strasse"), QStringLiteral("Caption"), QStringLiteral("Straße~Nr."));
    settings->WriteString(QStringLiteral("MASKFIELDNAMES"), QStringLiteral("Ort"), QStringLiteral("Wohnort"));
    settings->WriteString(QStringLiteral("FIELD-Ort"), QStringLiteral("Caption"), QStringLiteral("Ort"));
    // '~' in a caption becomes a line break and the suffix is appended. With forMask true, the
    // MASKFIELDNAMES entry "Wohnort" replaces the caption; without it, the FIELD-Ort caption is
    // used.
    EXPECT_EQ(caption(QStringLiteral("Strasse"), 1, false, QStringLiteral(":")), QStringLiteral("Straße\nNr.:"));
    EXPECT_EQ(caption(QStringLiteral("Ort"), 1, true, QStringLiteral(":")), QStringLiteral("Wohnort:"));
    EXPECT_EQ(caption(QStringLiteral("Ort"), 1, false, QStringLiteral(":")), QStringLiteral("Ort:"));
    settings->WriteString(QStringLiteral("FIELD-Plz"), QStringLiteral("Caption"), QStringLiteral("PLZ:"));
    // A caption that already ends in the suffix does not get it twice: "PLZ:" stays "PLZ:".
    EXPECT_EQ(caption(QStringLiteral("Plz"), 1, false, QStringLiteral(":")), QStringLiteral("PLZ:"));
    // A null field gives <NONE> plus the suffix.
    EXPECT_EQ(GetFieldCaption(nullptr, 1, true, QStringLiteral(":"), settings.get()), QStringLiteral("<NONE>:"));
}

TEST_F(Captions, DescriptionWordsComeBeforeTheSettings)
{
    // Description words may be split by ';' as well as ','. With no settings file (nullptr),
    // language 2 still gives Surname.
    EXPECT_EQ(
        GetFieldCaptionOf(QStringLiteral("Name"), QStringLiteral("Nachname;Surname"), 2, false, QString(), nullptr),
        QStringLiteral("Surname"));
    // Only the chosen word is written into the settings file as the caption: "Nachname", not the
    // whole "Nachname,Surname".
    EXPECT_EQ(GetFieldCaptionOf(QStringLiteral("Name"), QStringLiteral("Nachname,Surname"), 1, false, QString(),
                                settings.get()),
              QStringLiteral("Nachname"));
    EXPECT_EQ(settings->ReadString(QStringLiteral("FIELD-Name"), QStringLiteral("Caption"), QString()),
              QStringLiteral("Nachname"));
}

TEST_F(Captions, ResourceStringsWinAndCanCollectCaptions)
{
    resources(QStringLiteral("[DATABASE-FIELDS]\nName=Family name\n"));
    settings->WriteString(QStringLiteral("FIELD-Name"), QStringLiteral("Caption"), QStringLiteral("Nachname"));
    // The DATABASE-FIELDS entry overrides the FIELD-Name caption. Ort has no entry, so it falls
    // back to its name, and it is not added to the resource file while createRSFieldSection is
    // off.
    EXPECT_EQ(caption(QStringLiteral("Name")), QStringLiteral("Family name"));
    EXPECT_EQ(caption(QStringLiteral("Ort")), QStringLiteral("Ort"));
    EXPECT_FALSE(ResourceStringFile()->ValueExists(QStringLiteral("DATABASE-FIELDS"), QStringLiteral("Ort")));
    // With createRSFieldSection on, a missing caption is added to DATABASE-FIELDS under the field
    // name, with the name as its value.
    MutableSettings().createRSFieldSection = true;
    EXPECT_EQ(caption(QStringLiteral("Plz")), QStringLiteral("Plz"));
    EXPECT_EQ(ResourceStringFile()->ReadString(QStringLiteral("DATABASE-FIELDS"), QStringLiteral("Plz"), QString()),
              QStringLiteral("Plz"));
}

TEST_F(Captions, TheProgramIniIsNotFilledWithCaptions)
{
    // LANGUAGE=2 in the main configuration is read into Settings().language. Yet a caption lookup
    // against MainIniFile() creates no FIELD- section there, unlike in a table settings file.
    WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), QStringLiteral("[DEFAULT]\nLANGUAGE=2\n"));
    OpenMainConfiguration();
    EXPECT_EQ(GetFieldCaptionOf(QStringLiteral("Name"), QString(), 1, false, QString(), MainIniFile()),
              QStringLiteral("Name"));
    EXPECT_FALSE(MainIniFile()->SectionExists(QStringLiteral("FIELD-Name")));
    EXPECT_EQ(Settings().language, 2);
    CloseMainConfiguration();
}

TEST_F(Captions, SetFieldCaption)
{
    // Without a resource string, the caption goes to FIELD-Name/Caption in the settings file.
    SetFieldCaption(QStringLiteral("Name"), QStringLiteral("Nachname"), settings.get());
    EXPECT_EQ(settings->ReadString(QStringLiteral("FIELD-Name"), QStringLiteral("Caption"), QString()),
              QStringLiteral("Nachname"));
    resources(QStringLiteral("[DATABASE-FIELDS]\nOrt=Town\nPlz=Postcode\n"));
    // Once DATABASE-FIELDS has an entry for a field, SetFieldCaption changes that entry (Town
    // becomes City) and creates no FIELD- section.
    SetFieldCaption(QStringLiteral("Ort"), QStringLiteral("City"), settings.get());
    // Setting Plz to the value it already has also creates no FIELD-Plz section.
    SetFieldCaption(QStringLiteral("Plz"), QStringLiteral("Postcode"), settings.get());
    EXPECT_EQ(ResourceStringFile()->ReadString(QStringLiteral("DATABASE-FIELDS"), QStringLiteral("Ort"), QString()),
              QStringLiteral("City"));
    EXPECT_FALSE(settings->SectionExists(QStringLiteral("FIELD-Ort")));
    EXPECT_FALSE(settings->SectionExists(QStringLiteral("FIELD-Plz")));
    EXPECT_EQ(ResourceStringFile()->ReadString(QStringLiteral("DATABASE-FIELDS"), QStringLiteral("Plz"), QString()),
              QStringLiteral("Postcode"));
}

TEST_F(Captions, FieldTitles)
{
    // Titles come from FIELDTITLES.<table>. The resource entry wins (Person), the settings entry
    // is used otherwise (Anschrift), and a missing title returns empty but leaves a Plz key in the
    // settings file.
    resources(QStringLiteral("[FIELDTITLES.Adressen]\nName=Person\n"));
    settings->WriteString(QStringLiteral("FIELDTITLES.Adressen"), QStringLiteral("Ort"), QStringLiteral("Anschrift"));
    EXPECT_EQ(GetFieldTitleOf(QStringLiteral("Adressen"), QStringLiteral("Name"), settings.get()),
              QStringLiteral("Person"));
    EXPECT_EQ(GetFieldTitleOf(QStringLiteral("Adressen"), QStringLiteral("Ort"), settings.get()),
              QStringLiteral("Anschrift"));
    EXPECT_EQ(GetFieldTitleOf(QStringLiteral("Adressen"), QStringLiteral("Plz"), settings.get()), QString());
    EXPECT_TRUE(settings->ValueExists(QStringLiteral("FIELDTITLES.Adressen"), QStringLiteral("Plz")));
    // While createRSFieldSection is off, the settings title for Ort is not copied into the
    // resource file.
    EXPECT_FALSE(ResourceStringFile()->ValueExists(QStringLiteral("FIELDTITLES.Adressen"), QStringLiteral("Ort")));
    MutableSettings().createRSFieldSection = true;
    // With createRSFieldSection on, looking up Ort copies its settings title into the resource
    // file's FIELDTITLES.Adressen section.
    GetFieldTitleOf(QStringLiteral("Adressen"), QStringLiteral("Ort"), settings.get());
    EXPECT_EQ(
        ResourceStringFile()->ReadString(QStringLiteral("FIELDTITLES.Adressen"), QStringLiteral("Ort"), QString()),
        QStringLiteral("Anschrift"));
}

TEST(FieldCaption, OfATableField)
{
    ScopedWorkDir work;
    // Uses only SQLite, so this test runs once, outside the engine-parameterised fixtures.
    TestDatabaseHandle handle(DbEngine::Sqlite);
    ASSERT_TRUE(handle.ok()) << handle.error().toStdString();
    std::unique_ptr<DbDatabase> db = handle.openDatabase();
    ASSERT_TRUE(db);
    DbTableDef def(QStringLiteral("Adressen"));
    // The fourth argument of the Name field, "Nachname,Surname", is the description
    // GetFieldCaption reads its words from.
    def.addField(QStringLiteral("Nr"), DbFieldType::Integer)
        .addField(QStringLiteral("Name"), DbFieldType::String, 30, QStringLiteral("Nachname,Surname"))
        .setPrimaryKey({QStringLiteral("Nr")});
    ASSERT_TRUE(db->createTable(def));
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Adressen"));
    ASSERT_TRUE(table.open());
    tZeb_IniFile settings(work.filePath(QStringLiteral("Adressen.INI")), true, false, false);
    // findField matches "name" to Name regardless of letter case. Language 2 takes the second
    // description word and appends the suffix, and Nr, with no description, yields its name.
    EXPECT_EQ(GetFieldCaption(table.findField(QStringLiteral("name")), 2, true, QStringLiteral(":"), &settings),
              QStringLiteral("Surname:"));
    EXPECT_EQ(GetFieldCaption(table.findField(QStringLiteral("Nr")), 1, true, QString(), &settings),
              QStringLiteral("Nr"));
    settings.WriteString(QStringLiteral("FIELDTITLES.Adressen"), QStringLiteral("Name"), QStringLiteral("Person"));
    // The title is looked up with the table's name, so the FIELDTITLES.Adressen entry written
    // above is found.
    EXPECT_EQ(GetFieldTitle(&table, QStringLiteral("Name"), &settings), QStringLiteral("Person"));
    // Closed here because this test does not use the Captions fixture, whose TearDown would do it.
    CloseResourceStrings();
}

} // namespace
