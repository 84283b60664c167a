/*
 * Exercises tZeb_IniFile by writing fixture files into a scratch directory, opening them with
 * different flag combinations, calling the readers and writers, and comparing what UpdateFile or
 * destruction leaves on disk. The three bool constructor arguments matter throughout: the
 * parameterised read cases show that the first one turns comment stripping on, read-only files are
 * opened with the second set, and AutoSave reports the third unless the second overrides it.
 * Parameterised suites cover value parsing, typed conversion and section filtering, while the
 * fixture tests cover saving, merging, file modes and logging.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"

#include "support/PrintQt.h"

#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sys/stat.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Logging is reset on entry and exit so that a log written by one test, such as the open/close
    // entries checked at the end, cannot leak into the next.
    IniFileTest() { ResetLogging(); }
    ~IniFileTest() override { ResetLogging(); }
    // Resolves a name inside the scratch directory; most tests use the default name and only pass
    // another when they need several files.
    QString path(const QString &name = QStringLiteral("test.ini")) const { return dir.filePath(name); }
    ScopedWorkDir dir;
};

// A default for a missing key is put into the image as a real line, so Dirty turns true.
// UpdateFile then appends it after the existing keys and ends the section with an empty line.
TEST_F(IniFileTest, MissingKeyWithDefaultIsStoredAndSaved)
{
    WriteUtf8(path(), QStringLiteral("[A]\nx=1\n"));
    tZeb_IniFile ini(path(), true, false, false);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("count"), 5), 5);
    EXPECT_TRUE(ini.Dirty());
    EXPECT_FALSE(ini.Modified()); // AutoSave off
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadUtf8(path()), QStringLiteral("[A]\nx=1\ncount=5\n\n"));
}

// An empty default is never stored, neither under an existing section A nor under a missing
// section B. With nothing dirty, UpdateFile succeeds without rewriting, so no trailing empty line
// is added.
TEST_F(IniFileTest, MissingKeyWithEmptyDefaultLeavesTheFileAlone)
{
    WriteUtf8(path(), QStringLiteral("[A]\nx=1\n"));
    {
        tZeb_IniFile ini(path(), true, false, true);
        EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("missing"), QString()), QString());
        EXPECT_EQ(ini.ReadString(QStringLiteral("B"), QStringLiteral("missing"), QString()), QString());
        EXPECT_FALSE(ini.Dirty());
        EXPECT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(ReadUtf8(path()), QStringLiteral("[A]\nx=1\n"));
}

// In "KEY= 12 ;..." the ";" sits in column 8, so "KEY=7" (5 chars) is padded with 3 spaces to keep
// it there. "LONG=123456" (11 chars) is longer than the comment column 7, so its ";" follows
// directly with no space. Reading "key" also shows that key lookup ignores letter case.
TEST_F(IniFileTest, CommentStaysInItsColumnWhenAValueIsWritten)
{
    WriteUtf8(path(), QStringLiteral("[S]\nKEY= 12 ;Anzahl der Tage\nLONG=1 ;c\n"));
    tZeb_IniFile ini(path(), true, false, false);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("key"), 0), 12);
    ini.WriteInteger(QStringLiteral("S"), QStringLiteral("KEY"), 7);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("LONG"), QStringLiteral("123456"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("NEW"), QStringLiteral("neu"));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadUtf8(path()), QStringLiteral("[S]\nKEY=7   ;Anzahl der Tage\nLONG=123456;c\nNEW=neu\n\n"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("KEY"), 0), 7);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("LONG"), QString()), QStringLiteral("123456"));
}

// One line placed under "[S]", the first constructor flag, and the text ReadString must return for
// key K with default "def".
struct ReadCase {
    const char *line;
    bool stripComments;
    const char *expected;
};

// gtest uses this overload to show the case in failure messages instead of raw bytes.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << '"' << c.line << '"' << (c.stripComments ? " strip" : " keep");
}

class IniReadStringTest : public ::testing::TestWithParam<ReadCase> {
protected:
    ScopedWorkDir dir;
};

TEST_P(IniReadStringTest, RemovesCommentsAndTrims)
{
    const ReadCase &c = GetParam();
    const QString file = dir.filePath(QStringLiteral("r.ini"));
    WriteUtf8(file, QStringLiteral("[S]\n") + QString::fromUtf8(c.line) + QLatin1Char('\n'));
    // The second flag is set as in the read-only test, so the file is never written back by these
    // cases.
    tZeb_IniFile ini(file, c.stripComments, true, false);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("def")),
              QString::fromUtf8(c.expected));
}

// The "K=a;b" pair shows that ";" only ends a value when stripping is on, and "KX=1" shows that
// the key must match whole, not as a prefix.
INSTANTIATE_TEST_SUITE_P(Cases, IniReadStringTest,
                         ::testing::Values(ReadCase{"K= 12 ;comment", true, "12"},
                                           ReadCase{"K=;nur Kommentar", true, ""}, // value starting with ";"
                                           ReadCase{"K=a;b", true, "a"}, ReadCase{"K=a;b", false, "a;b"},
                                           ReadCase{"K=\t wert \t", true, "wert"},
                                           ReadCase{"  K  =x", true, "x"},     // key part trimmed at load
                                           ReadCase{"k=klein", true, "klein"}, // keys ignore letter case
                                           ReadCase{"K=a=b", true, "a=b"},     // value after the first "="
                                           ReadCase{"K=", true, ""},
                                           ReadCase{";K=x", true, "def"}, // a comment line holds no key
                                           ReadCase{"KX=1", true, "def"}));

// Value text for key K, followed by the results expected from ReadInteger (default -9), ReadBool
// (default true) and ReadFloat (default -9.5).
struct TypedCase {
    const char *value;
    int integer;
    bool boolean;
    double number;
};

void PrintTo(const TypedCase &c, std::ostream *os)
{
    *os << '"' << c.value << '"';
}

class IniTypedReadTest : public ::testing::TestWithParam<TypedCase> {
protected:
    ScopedWorkDir dir;
};

TEST_P(IniTypedReadTest, ConvertsOrGivesTheDefault)
{
    const TypedCase &c = GetParam();
    const QString file = dir.filePath(QStringLiteral("t.ini"));
    WriteUtf8(file, QStringLiteral("[S]\nK=") + QString::fromUtf8(c.value) + QLatin1Char('\n'));
    tZeb_IniFile ini(file, true, true, false);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), -9), c.integer);
    EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("K"), true), c.boolean);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("K"), -9.5), c.number);
}

// Hex is accepted for integers in either case of "x", but ReadFloat gives the default for it.
// ReadBool follows the integer reading: 0 is false, any other number is true, and text that does
// not convert gives the default true. Floats accept a decimal comma and a space as a thousands
// separator ("1 000,25" is 1000.25). An empty value gives the integer default but a float of 0.0.
INSTANTIATE_TEST_SUITE_P(Cases, IniTypedReadTest,
                         ::testing::Values(TypedCase{"0x1F", 31, true, -9.5}, TypedCase{"0X1f", 31, true, -9.5},
                                           TypedCase{"TRUE", -9, true, -9.5}, // words give the default
                                           TypedCase{"0", 0, false, 0.0}, TypedCase{"2", 2, true, 2.0},
                                           TypedCase{"-3", -3, true, -3.0}, TypedCase{"1,5", -9, true, 1.5},
                                           TypedCase{"0x", -9, true, -9.5}, TypedCase{"1 000,25", -9, true, 1000.25},
                                           TypedCase{"", -9, true, 0.0}));

// On a file that does not exist yet, the float default is materialised as "rate=2.25". The writers
// then append in call order, a bool is written as "1" and 0.1 is written without trailing digits.
TEST_F(IniFileTest, TypedWritersAndMissingFloatDefault)
{
    tZeb_IniFile ini(path(), true, false, false);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("N"), QStringLiteral("rate"), 2.25), 2.25);
    ini.WriteFloat(QStringLiteral("N"), QStringLiteral("price"), 0.1);
    ini.WriteBool(QStringLiteral("N"), QStringLiteral("on"), true);
    ini.WriteInteger(QStringLiteral("N"), QStringLiteral("count"), -4);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadUtf8(path()), QStringLiteral("[N]\nrate=2.25\nprice=0.1\non=1\ncount=-4\n\n"));
}

// Loading drops lines before the first section header and empty or blank lines. It keeps comment
// lines, trims only the key part ("value = 2" becomes "value= 2") and keeps spaces inside a
// section name. CRLF input is written back with LF.
TEST_F(IniFileTest, LoadingDropsEmptyLinesAndLinesBeforeTheFirstSection)
{
    WriteUtf8(path(), QStringLiteral("orphan=1\n\n[First]\r\n; comment line\r\n\r\n  a=1\r\nvalue = 2\r\n"
                                     "   \r\n[ Spaced ]\r\nk=v\r\n"));
    tZeb_IniFile ini(path(), true, false, false);
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("First"), QStringLiteral(" Spaced ")}));
    // ReadSectionValues gives the raw stored lines including comments, while ReadSection gives
    // only the keys of the key lines.
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("first")),
              (QStringList{QStringLiteral("; comment line"), QStringLiteral("a=1"), QStringLiteral("value= 2")}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("First")), (QStringList{QStringLiteral("a"), QStringLiteral("value")}));
    ini.WriteString(QStringLiteral("First"), QStringLiteral("a"), QStringLiteral("3"));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadUtf8(path()), QStringLiteral("[First]\n; comment line\na=3\nvalue= 2\n\n[ Spaced ]\nk=v\n\n"));
}

// "[S]" and "[s]" are the same name ignoring case. ReadSections lists it once, reads and the
// materialised default j=0 use only the first section, and the second one is still written back
// unchanged.
TEST_F(IniFileTest, DuplicateSectionsAreKeptAndTheFirstIsUsed)
{
    WriteUtf8(path(), QStringLiteral("[S]\nk=1\n[T]\nx=0\n[s]\nk=2\nj=3\n"));
    tZeb_IniFile ini(path(), true, false, false);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 0), 1);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("j"), 0), 0);
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("S"), QStringLiteral("T")}));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadUtf8(path()), QStringLiteral("[S]\nk=1\nj=0\n\n[T]\nx=0\n\n[s]\nk=2\nj=3\n\n"));
}

// DeleteKey and ValueExists match keys ignoring case. AddLine creates section C when it is missing
// and appends the text as a raw line, after which StoreValue appends its key to the same section.
TEST_F(IniFileTest, SectionAndKeyOperations)
{
    WriteUtf8(path(), QStringLiteral("[A]\nk=1\nl=2\n[B]\nm=3\n[A]\nk=9\n"));
    tZeb_IniFile ini(path(), true, false, false);
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("b")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("L")));
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("L"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("l")));
    ini.EraseSection(QStringLiteral("a")); // both sections of that name
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("A")));
    ini.AddLine(QStringLiteral("C"), QStringLiteral("; neue Zeile"));
    ini.StoreValue(QStringLiteral("C"), QStringLiteral("n"), QStringLiteral("4"));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadUtf8(path()), QStringLiteral("[B]\nm=3\n\n[C]\n; neue Zeile\nn=4\n\n"));
}

// Storing an equal value, deleting a missing key and erasing a missing section leave both flags
// false, so an AutoSave object has nothing to write.
TEST_F(IniFileTest, StoringAnUnchangedValueKeepsTheFileClean)
{
    WriteUtf8(path(), QStringLiteral("[A]\nk=1\n"));
    tZeb_IniFile ini(path(), true, false, true);
    ini.StoreValue(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("none"));
    ini.EraseSection(QStringLiteral("none"));
    EXPECT_FALSE(ini.Dirty());
    EXPECT_FALSE(ini.Modified());
}

// Include and exclude pattern lists for ReadSectionsFiltered, and the sections expected back,
// joined with commas in file order.
struct FilterCase {
    const char *include;
    const char *exclude;
    const char *expected;
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << '"' << c.include << "\" without \"" << c.exclude << '"';
}

class IniFilterTest : public ::testing::TestWithParam<FilterCase> {
protected:
    ScopedWorkDir dir;
};

TEST_P(IniFilterTest, IncludesAndExcludesByPattern)
{
    const QString file = dir.filePath(QStringLiteral("f.ini"));
    WriteUtf8(file, QStringLiteral("[Report1]\na=1\n[Report2]\na=1\n[Label]\na=1\n[REPORTX]\na=1\n"));
    tZeb_IniFile ini(file, true, true, false);
    EXPECT_EQ(ini.ReadSectionsFiltered(QString::fromUtf8(GetParam().include), QString::fromUtf8(GetParam().exclude))
                  .join(QLatin1Char(',')),
              QString::fromUtf8(GetParam().expected));
}

// Patterns are split at "," or ";", trimmed, and compared ignoring case. A trailing "*" matches a
// prefix, a pattern without it must match the whole name ("Report" matches nothing), and an empty
// include list means all sections.
INSTANTIATE_TEST_SUITE_P(Cases, IniFilterTest,
                         ::testing::Values(FilterCase{"", "", "Report1,Report2,Label,REPORTX"},
                                           FilterCase{"*", "report2", "Report1,Label,REPORTX"},
                                           FilterCase{"rep*", "", "Report1,Report2,REPORTX"},
                                           FilterCase{"REP*", "*X; report1",
                                                      "Report2,REPORTX"}, // "*X" is the prefix "X",
                                           FilterCase{"label, report1", "", "Report1,Label"},
                                           FilterCase{"Report", "", ""}, FilterCase{"*", "*", ""}));

// With the second flag set, a write changes only the in-memory image: reads see the new value and
// AutoSave reports false although the third flag asked for it. UpdateFile succeeds, yet the file,
// also after destruction, keeps its original text.
TEST_F(IniFileTest, ReadOnlyFilesAreNeverWritten)
{
    WriteUtf8(path(), QStringLiteral("[A]\nk=1\n"));
    {
        tZeb_IniFile ini(path(), true, true, true);
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"));
        EXPECT_FALSE(ini.AutoSave());
        EXPECT_FALSE(ini.Modified());
        EXPECT_TRUE(ini.UpdateFile());
        EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("2"));
    }
    EXPECT_EQ(ReadUtf8(path()), QStringLiteral("[A]\nk=1\n"));
}

// Only the AutoSave object writes itself out on destruction; the other one never creates its file.
// Modified is the flag that tells the two apart.
TEST_F(IniFileTest, AutoSaveFilesSaveThemselvesWhenFreed)
{
    {
        tZeb_IniFile withAutoSave(path(QStringLiteral("auto.ini")), true, false, true);
        withAutoSave.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
        EXPECT_TRUE(withAutoSave.Modified());
        tZeb_IniFile withoutAutoSave(path(QStringLiteral("manual.ini")), true, false, false);
        withoutAutoSave.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
        EXPECT_FALSE(withoutAutoSave.Modified());
    }
    EXPECT_EQ(ReadUtf8(path(QStringLiteral("auto.ini"))), QStringLiteral("[A]\nk=1\n\n"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("manual.ini"))));
}

// OpenCount counts every live object, including those whose file is missing, and drops again when
// they are destroyed. The bare name "ab" is expected to be missing even though a file of that name
// exists in the scratch directory.
TEST_F(IniFileTest, FileMissingAndOpenCount)
{
    const int before = tZeb_MemIniFile::OpenCount();
    WriteUtf8(path(QStringLiteral("ab")), QStringLiteral("[A]\nk=1\n"));
    {
        tZeb_IniFile shortName(QStringLiteral("ab"), true, true, false);
        tZeb_IniFile missing(path(QStringLiteral("none.ini")), true, true, false);
        tZeb_IniFile present(path(QStringLiteral("ab")), true, true, false);
        EXPECT_TRUE(shortName.FileMissing());
        EXPECT_TRUE(missing.FileMissing());
        EXPECT_FALSE(present.FileMissing());
        EXPECT_EQ(tZeb_MemIniFile::OpenCount(), before + 3);
    }
    EXPECT_EQ(tZeb_MemIniFile::OpenCount(), before);
}

// A bare name is matched against existing files ignoring letter case, and the save goes into the
// file that was found, so no second file with the requested spelling appears.
TEST_F(IniFileTest, FindsTheFileWhateverItsLetterCaseAndSavesIntoIt)
{
    WriteUtf8(path(QStringLiteral("kalvorix.ini")), QStringLiteral("[A]\nk=1\n"));
    tZeb_IniFile ini(QStringLiteral("Kalvorix.INI"), true, false, false);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("k"), 0), 1);
    ini.WriteInteger(QStringLiteral("A"), QStringLiteral("k"), 2);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kalvorix.ini")});
    EXPECT_EQ(ReadUtf8(path(QStringLiteral("kalvorix.ini"))), QStringLiteral("[A]\nk=2\n\n"));
}

// Bytes that are not valid UTF-8 are still loaded and matched by section and key. The first save
// rewrites the whole file as UTF-8.
TEST_F(IniFileTest, ReadsOldWindowsCodePageFilesAndWritesUtf8)
{
    // The literal is split because a hex escape consumes every following hex digit, so an "e"
    // right after the escape would join it.
    WriteBytes(path(), QByteArray("[Stra\xDF"
                                  "e]\nOrt=M\xFCnchen\n"));
    tZeb_IniFile ini(path(), true, false, false);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Straße"), QStringLiteral("Ort"), QString()), QStringLiteral("München"));
    ini.WriteString(QStringLiteral("Straße"), QStringLiteral("Land"), QStringLiteral("Österreich"));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadBytes(path()), QStringLiteral("[Straße]\nOrt=München\nLand=Österreich\n\n").toUtf8());
}

// A save into a missing folder fails with an error text and leaves Dirty set. This is why the
// second UpdateFile, once the folder exists, still writes the change.
TEST_F(IniFileTest, AFailedSaveIsReportedAndKeepsTheChanges)
{
    tZeb_IniFile ini(path(QStringLiteral("nofolder/x.ini")), true, false, false);
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_FALSE(ini.ErrorText().isEmpty());
    EXPECT_TRUE(ini.Dirty());
    QDir().mkpath(path(QStringLiteral("nofolder")));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadUtf8(path(QStringLiteral("nofolder/x.ini"))), QStringLiteral("[A]\nk=1\n\n"));
}

// Rename with false keeps the loaded image and replaces the target file's content with it. Rename
// with true reloads from the new name, which here does not exist, so the image becomes empty.
TEST_F(IniFileTest, RenameWithoutReloadWritesTheWholeImageToTheNewFile)
{
    WriteUtf8(path(QStringLiteral("old.ini")), QStringLiteral("[A]\nk=1\n"));
    WriteUtf8(path(QStringLiteral("new.ini")), QStringLiteral("[Z]\nz=9\n"));
    tZeb_IniFile ini(path(QStringLiteral("old.ini")), true, false, false);
    ini.Rename(path(QStringLiteral("new.ini")), false);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadUtf8(path(QStringLiteral("new.ini"))), QStringLiteral("[A]\nk=1\n\n"));
    ini.Rename(path(QStringLiteral("other.ini")), true);
    EXPECT_TRUE(ini.FileMissing());
    EXPECT_TRUE(ini.ReadSections().isEmpty());
}

// UpdateFile merges this object's own changes (sets, deletes, erased sections, added lines) into
// the file as it is on disk, instead of overwriting it with this object's image. Station 2 saves
// first, and station 1 still keeps A=2 and its deletion of C while B=3, the removal of OLD and the
// new sections from station 2 survive.
TEST_F(IniFileTest, TwoObjectsOnOneFileKeepEachOthersChanges)
{
    WriteUtf8(path(), QStringLiteral("[DEFAULT]\n; gemeinsame Datei\nA=1\nB=1\nC=1\n[OLD]\nx=1\n[KEEP]\ny=1\n"));
    tZeb_IniFile station1(path(), true, false, false);
    tZeb_IniFile station2(path(), true, false, false);
    station1.WriteString(QStringLiteral("DEFAULT"), QStringLiteral("A"), QStringLiteral("2"));
    station1.DeleteKey(QStringLiteral("DEFAULT"), QStringLiteral("C"));
    station2.WriteString(QStringLiteral("DEFAULT"), QStringLiteral("B"), QStringLiteral("3"));
    station2.EraseSection(QStringLiteral("OLD"));
    station2.AddLine(QStringLiteral("NEW"), QStringLiteral("z=1"));
    // A default that station 1 materialises must not undo what station 2 wrote.
    EXPECT_EQ(station1.ReadString(QStringLiteral("KEEP"), QStringLiteral("y2"), QStringLiteral("default")),
              QStringLiteral("default"));
    station2.WriteString(QStringLiteral("KEEP"), QStringLiteral("y2"), QStringLiteral("from2"));
    ASSERT_TRUE(station2.UpdateFile());
    ASSERT_TRUE(station1.UpdateFile());
    const QString expected = QStringLiteral("[DEFAULT]\n; gemeinsame Datei\nA=2\nB=3\n\n[KEEP]\ny=1\ny2=from2\n\n"
                                            "[NEW]\nz=1\n\n");
    EXPECT_EQ(ReadUtf8(path()), expected);
    // The saving object now sees the other's changes too.
    EXPECT_EQ(station1.ReadString(QStringLiteral("DEFAULT"), QStringLiteral("B"), QString()), QStringLiteral("3"));
    EXPECT_FALSE(station1.SectionExists(QStringLiteral("OLD")));
}

// The access bits of a file, 0 when it is missing.
mode_t accessMode(const QString &file)
{
    struct stat info {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits, so results compare directly with 0600 or 0644.
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The file-creation mask for the lifetime of the object, so that "readable by
// all" has one meaning whatever the caller's mask.
class ScopedUmask {
public:
    // umask returns the old mask, which is captured here so that the destructor can restore it.
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    // Copying is blocked so that the old mask is restored exactly once.
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t previous_;
};

// A save makes the file owner-only (0600) when one of the listed section/key pairs holds a
// non-empty value, and otherwise leaves the default mode. Key names are compared ignoring case.
TEST_F(IniFileTest, AFileThatHoldsAPasswordOrKeyIsForItsOwnerOnly)
{
    // Under mask 022 a newly created file gets 0666 & ~022 = 0644, the mode expected for files
    // that hold no secret.
    const ScopedUmask mask(022);
    const QString scrambled = Scramble(QStringLiteral("Geheim"));
    struct Case {
        const char *section;
        const char *key;
        QString value;
        mode_t mode;
    };
    const Case cases[] = {
        {"DATABASEENGINE", "SessionPassword", scrambled, 0600},
        {"SECURITY", "ADMINPW", scrambled, 0600},
        {"SECURITY", "masterpw", scrambled, 0600}, // letter case ignored
        {"UDPRemote", "NetworkKey", scrambled, 0600},
        {"DATABASEENGINE", "TablePassword", scrambled, 0600},
        {"DATABASE", "TPW", scrambled, 0600},
        {"DATABASEENGINE", "SessionPassword", QString(), 0644}, // no password stored
        {"DATABASEENGINE", "SessionUser", scrambled, 0644},     // a name is no secret
        {"DEFAULT", "LANGUAGE", QStringLiteral("1"), 0644},
    };
    int number = 0;
    for (const Case &c : cases) {
        // Each case gets its own file so that the mode of one save cannot carry over to the next.
        const QString file = path(QStringLiteral("case%1.ini").arg(++number));
        tZeb_IniFile ini(file, true, false, false);
        ini.WriteString(QLatin1String(c.section), QLatin1String(c.key), c.value);
        ASSERT_TRUE(ini.UpdateFile()) << c.key;
        EXPECT_EQ(accessMode(file), c.mode) << c.section << " " << c.key;
    }
}

// The mode is decided from the whole image, so a password already in the file makes it private on
// a save that only changed an unrelated key.
TEST_F(IniFileTest, AReadableFileWithAPasswordBecomesPrivateOnTheNextSave)
{
    const ScopedUmask mask(022);
    // Written by hand or by another station's older program: readable by all.
    WriteUtf8(path(), QStringLiteral("[SECURITY]\nADMINPW=%1\n").arg(Scramble(QStringLiteral("x"))));
    ASSERT_EQ(accessMode(path()), 0644u);
    tZeb_IniFile ini(path(), true, false, false);
    ini.WriteString(QStringLiteral("DEFAULT"), QStringLiteral("Currency"), QStringLiteral("EUR"));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(accessMode(path()), 0600u);
    EXPECT_TRUE(ReadUtf8(path()).contains(QStringLiteral("Currency=EUR")));
}

// Opening and closing further ini files is logged only while a main configuration is open, and the
// main configuration's own file gets no such entry. The expected numbers in parentheses are 2 at
// open and 1 at close while the main configuration stays open. Log lines end with CRLF.
TEST_F(IniFileTest, OpenAndCloseAreLoggedOnceAMainConfigurationExists)
{
    // The DEBUG section sets the log level that the main configuration reads, so that the entries
    // below are written at all.
    WriteUtf8(path(QStringLiteral("Kalvorix.INI")), QStringLiteral("[DEBUG]\nLOGLEVEL=ALL\n"));
    OpenMainConfiguration();
    {
        tZeb_IniFile other(path(QStringLiteral("other.ini")), true, true, false);
    }
    CloseMainConfiguration();
    const QString log = ReadUtf8(dir.filePath(QStringLiteral("Debug/Kalvorix_1.LOG")));
    EXPECT_TRUE(log.contains(QStringLiteral("[CREATE ] [Station=  1] [User=tester] Open inifile: ") +
                             path(QStringLiteral("other.ini")) + QStringLiteral(" (2)\r\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[DESTROY] [Station=  1] [User=tester] Close inifile: ") +
                             path(QStringLiteral("other.ini")) + QStringLiteral(" (1)\r\n")));
    EXPECT_FALSE(log.contains(QStringLiteral("Kalvorix.INI (")));
}

} // namespace
