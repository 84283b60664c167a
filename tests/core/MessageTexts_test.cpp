/*
 * Checks how numbered message texts are loaded and filled in, and how captions are translated
 * through a resource-string file. The tests expect MessageText to load its files from the work
 * directory on first lookup: first the program's own text file, then the core file, then up to two
 * extra files named through LoadMessageFiles. For any number, the first entry found wins.
 * Arguments are one semicolon-separated string whose items replace each '#' in turn.
 * TranslateCaption looks a normalized key up in a section of the resource file and can write
 * missing keys back, depending on a global setting.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"

#include "support/PrintQt.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class MessageTextTest : public ::testing::Test {
protected:
    // The message table and logging are shared by all tests, so both are reset first. Otherwise
    // texts loaded from an earlier test's directory would answer the lookups here.
    void SetUp() override
    {
        ResetLogging();
        ResetMessageTexts();
    }
    // Resetting again afterwards keeps this test's texts from reaching tests in other fixtures.
    void TearDown() override { ResetMessageTexts(); }
    // Each test gets its own directory, which is where the message files are looked for and where
    // the log is written.
    ScopedWorkDir dir;
};

TEST_F(MessageTextTest, MergesTheProgramFileBeforeTheCoreFile)
{
    // These file names differ in case from the name in the log (ZEB_INFO.ASC), so the lookup is
    // expected to find files regardless of case. Lines starting with ';' and blank lines are
    // skipped.
    WriteUtf8(dir.filePath(QStringLiteral("kalvorix.asc")),
              QStringLiteral("; Kommentar\n\n20001 Auftrag # wurde gebucht\n1002 Programmtext gewinnt\n"));
    // The core file uses CRLF endings and covers blanks before the number, the '<empty>' marker, a
    // number with no text, and a tab before the text.
    WriteUtf8(dir.filePath(QStringLiteral("Zeb_Info.ASC")),
              QStringLiteral("1002 Die Konfigurationsdatei # fehlt\r\n1003   <empty>\r\n  1004 Datei # in #\r\n"
                             "1005\r\n1006 \t  Text nach Steuerzeichen\r\n"));
    // Each '#' takes the next argument, so '4711' fills the single mark.
    EXPECT_EQ(MessageText(20001, QStringLiteral("4711")), QStringLiteral("Auftrag 4711 wurde gebucht"));
    // Number 1002 exists in both files, and the program file's entry is kept.
    EXPECT_EQ(MessageText(1002, QStringLiteral("x.INI")), QStringLiteral("Programmtext gewinnt"));
    // The '<empty>' marker yields an empty text, not the not-found text.
    EXPECT_EQ(MessageText(1003, QString()), QString());
    // Two arguments split at ';' fill the two marks in order.
    EXPECT_EQ(MessageText(1004, QStringLiteral("a.txt;/tmp")), QStringLiteral("Datei a.txt in /tmp"));
    // With too few arguments the unused mark disappears and the trailing blank is trimmed, giving
    // 'Datei a.txt in'.
    EXPECT_EQ(MessageText(1004, QStringLiteral("a.txt")), QStringLiteral("Datei a.txt in"));
    // Spaces and tabs between the number and the text are dropped.
    EXPECT_EQ(MessageText(1006, QString()), QStringLiteral("Text nach Steuerzeichen"));
    // A number without text and a number without line both count as missing.
    EXPECT_EQ(MessageText(1005, QStringLiteral("a")), QStringLiteral("Messagenumber ;<1005>;not found; ;a"));
}

TEST_F(MessageTextTest, MissingNumberGivesTheNotFoundTextWithTheArguments)
{
    WriteUtf8(dir.filePath(QStringLiteral("ZEB_INFO.ASC")), QStringLiteral("1 eins\n"));
    // An unknown number gives a fixed pattern followed by the raw argument string, with its
    // semicolons kept.
    EXPECT_EQ(MessageText(4242, QStringLiteral("x;y")), QStringLiteral("Messagenumber ;<4242>;not found; ;x;y"));
    // Number -1 bypasses the table and returns the arguments as they are, '#' included.
    EXPECT_EQ(MessageText(-1, QStringLiteral("unverändert;#")), QStringLiteral("unverändert;#"));
}

TEST_F(MessageTextTest, MissingCoreFileIsLoggedAsWarningButMissingProgramFileIsNot)
{
    // Even with no files at all, the lookup still returns the not-found text, and it is this call
    // that triggers loading.
    EXPECT_TRUE(MessageText(1, QString()).startsWith(QStringLiteral("Messagenumber ;<1>")));
    // The loader writes its log into a Debug folder under the work directory.
    const QString log = ReadUtf8(dir.filePath(QStringLiteral("Debug/Kalvorix_1.LOG")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("LoadTextFile: ") + dir.path() + QStringLiteral("/ZEB_INFO.ASC not found!")))
        << log.toStdString();
    // A missing program file is expected to leave no trace in the log.
    EXPECT_FALSE(log.contains(QStringLiteral("Kalvorix.ASC"))) << log.toStdString();
}

TEST_F(MessageTextTest, ExtraFilesAreAppendedAtMostTwo)
{
    WriteUtf8(dir.filePath(QStringLiteral("ZEB_INFO.ASC")), QStringLiteral("1 Kern\n"));
    WriteUtf8(dir.filePath(QStringLiteral("extra1.asc")), QStringLiteral("1 überdeckt\n2 zwei\n"));
    WriteUtf8(dir.filePath(QStringLiteral("extra2.asc")), QStringLiteral("3 drei\n"));
    WriteUtf8(dir.filePath(QStringLiteral("extra3.asc")), QStringLiteral("4 vier\n"));
    // Names are separated by commas with optional blanks. Only the first two files are loaded, so
    // number 4 from extra3 stays unknown.
    LoadMessageFiles(QStringLiteral("extra1.asc, extra2.asc,extra3.asc"));
    // The core file's entry for 1 wins over extra1's, because extra files are appended after the
    // core file.
    EXPECT_EQ(MessageText(1, QString()), QStringLiteral("Kern"));
    EXPECT_EQ(MessageText(2, QString()), QStringLiteral("zwei"));
    EXPECT_EQ(MessageText(3, QString()), QStringLiteral("drei"));
    EXPECT_TRUE(MessageText(4, QString()).startsWith(QStringLiteral("Messagenumber")));
}

TEST_F(MessageTextTest, OldFilesInTheWindowsCodePageAreRead)
{
    // The file is written as raw bytes that are not valid UTF-8. The expected text shows they are
    // read through a single-byte code page instead.
    WriteBytes(dir.filePath(QStringLiteral("ZEB_INFO.ASC")), QByteArray("10010 Falsches Passwort f\xFCr #\r\n"));
    EXPECT_EQ(MessageText(10010, QStringLiteral("tester")), QStringLiteral("Falsches Passwort für tester"));
}

class CaptionTest : public ::testing::Test {
protected:
    // Open resource strings and the write-back switch are shared state, so both are reset first.
    // english.rs is then written as the file used when no main configuration names another one.
    void SetUp() override
    {
        ResetLogging();
        CloseResourceStrings();
        MutableSettings().createDefaultFieldSection = false;
        WriteUtf8(dir.filePath(QStringLiteral("english.rs")),
                  QStringLiteral("[MAIN]\nAnlegen=Create\nSpeichern=&Save\nLeer=\n\n[Adressen.FIELDTITLES]\n"
                                 "KundenNummer=Customer no.\n"));
    }
    // Restores the global switch so later tests do not write into resource files.
    void TearDown() override
    {
        CloseResourceStrings();
        MutableSettings().createDefaultFieldSection = false;
    }
    ScopedWorkDir dir;
};

TEST_F(CaptionTest, TranslatesThroughTheResourceStringFile)
{
    // The second argument is the key built from the caption. The third is the default, returned
    // when no entry fits.
    EXPECT_EQ(TranslateCaption(QStringLiteral("MAIN"), QStringLiteral("Anlegen"), QStringLiteral("Anlegen")),
              QStringLiteral("Create"));
    // Accelerator marks and punctuation do not belong to the key.
    EXPECT_EQ(TranslateCaption(QStringLiteral("main"), QStringLiteral("&Anlegen..."), QStringLiteral("&Anlegen...")),
              QStringLiteral("Create"));
    // TranslateCaption keeps the '&' found in the stored value.
    EXPECT_EQ(TranslateCaption(QStringLiteral("MAIN"), QStringLiteral("Speichern"), QStringLiteral("Speichern")),
              QStringLiteral("&Save"));
    // TranslateCaptionPlain returns the same value without the accelerator mark.
    EXPECT_EQ(TranslateCaptionPlain(QStringLiteral("MAIN"), QStringLiteral("Speichern"), QStringLiteral("Speichern")),
              QStringLiteral("Save"));
}

TEST_F(CaptionTest, KeepsTheDefaultWhenNothingFits)
{
    const QString main = QStringLiteral("MAIN");
    EXPECT_EQ(TranslateCaption(main, QStringLiteral("Löschen"), QStringLiteral("Löschen")), QStringLiteral("Löschen"));
    // An entry with an empty value counts as missing.
    EXPECT_EQ(TranslateCaption(main, QStringLiteral("Leer"), QStringLiteral("Leer")), QStringLiteral("Leer"));
    // An empty default returns empty even though 'Anlegen' has an entry in MAIN; compare the
    // field-title case below.
    EXPECT_EQ(TranslateCaption(main, QStringLiteral("Anlegen"), QString()), QString()); // empty default
    // A purely numeric key and a key made only of marks both give back the default.
    EXPECT_EQ(TranslateCaption(main, QStringLiteral("1234"), QStringLiteral("1234")), QStringLiteral("1234"));
    EXPECT_EQ(TranslateCaption(main, QStringLiteral("-&."), QStringLiteral("x")), QStringLiteral("x"));
}

TEST_F(CaptionTest, FieldTitleSectionsAreReadEvenWithAnEmptyDefault)
{
    // A field-title section is read although the default is empty, unlike MAIN in the test above.
    EXPECT_EQ(TranslateCaption(QStringLiteral("Adressen.FIELDTITLES"), QStringLiteral("KundenNummer"), QString()),
              QStringLiteral("Customer no."));
}

TEST_F(CaptionTest, AddsMissingCaptionsOnlyWhenSwitchedOn)
{
    const QString path = dir.filePath(QStringLiteral("english.rs"));
    const QByteArray before = ReadBytes(path);
    // With the switch off, a missing caption must leave the file unchanged byte for byte, even
    // after closing.
    TranslateCaption(QStringLiteral("MAIN"), QStringLiteral("Drucken"), QStringLiteral("Drucken"));
    CloseResourceStrings();
    EXPECT_EQ(ReadBytes(path), before);

    MutableSettings().createDefaultFieldSection = true;
    // Blanks and '!' are dropped from the key, so the missing entry is stored as Drucken with the
    // default as its value. It is on disk once CloseResourceStrings returns.
    EXPECT_EQ(TranslateCaption(QStringLiteral("MAIN"), QStringLiteral("Dru cken!"), QStringLiteral("Drucken")),
              QStringLiteral("Drucken"));
    CloseResourceStrings();
    // Rereading through a separate ini file checks both the new key and that existing entries
    // survived the write.
    tZeb_IniFile reread(path, true, true, false);
    EXPECT_EQ(reread.ReadString(QStringLiteral("MAIN"), QStringLiteral("Drucken"), QString()),
              QStringLiteral("Drucken"));
    EXPECT_EQ(reread.ReadString(QStringLiteral("MAIN"), QStringLiteral("Anlegen"), QString()),
              QStringLiteral("Create"));
}

TEST_F(CaptionTest, TheResourceFileIsNamedInTheMainConfiguration)
{
    // The DEFAULT section of the main configuration names the resource file to use instead of the
    // default one.
    WriteUtf8(dir.filePath(QStringLiteral("Kalvorix.INI")), QStringLiteral("[DEFAULT]\nRESOURESTRINGS=FRENCH.RS\n"));
    WriteUtf8(dir.filePath(QStringLiteral("FRENCH.RS")), QStringLiteral("[MAIN]\nAnlegen=Créer\n"));
    OpenMainConfiguration();
    EXPECT_EQ(TranslateCaption(QStringLiteral("MAIN"), QStringLiteral("Anlegen"), QStringLiteral("Anlegen")),
              QStringLiteral("Créer"));
    // The configuration is closed again so it cannot affect later tests.
    CloseMainConfiguration();
}

} // namespace
