/*
 * Tests the typed ini variables (tBoolean, tASCII, tInteger, tdouble) that register with a
 * tIniVarFile and load from, and save to, its main file and optional station file. Judging by the
 * expectations, the variable constructor takes the owning file, then station-specific,
 * load-on-create and auto-save flags, a separator list, default text, key and section, with
 * decimals for tdouble. A variable holds a list of items rather than one value, so Count, indexed
 * Value/SetValue and comma text are tested together with change detection. The order of creation,
 * LoadIniVars and SaveIniVars matters in several tests.
 */
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"

#include "support/PrintQt.h"

#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// All variables share this section. SaveIniVars with "s" shows that section names are compared
// ignoring case.
const QString kSection = QStringLiteral("S");

class IniVarTest : public ::testing::Test {
protected:
    // The directory is built with 3, and the station file and log names expected below carry the
    // suffix _3.
    IniVarTest() : dir(3) { ResetLogging(); }
    ~IniVarTest() override { ResetLogging(); }
    QString mainPath() const { return dir.filePath(QStringLiteral("Vars.INI")); }
    // Station file: holds values that override the main file for station-specific variables.
    QString stationPath() const { return dir.filePath(QStringLiteral("Vars_3.INI")); }
    ScopedWorkDir dir;
};

// A word such as "TRUE" reads as false rather than as the default "1", and any non-zero number
// reads as true. Reading does not mark the variable modified, so a save leaves "two=2" as it is
// until SetValue writes the normalised "1".
TEST_F(IniVarTest, BooleanReadsNumbersNotWords)
{
    WriteUtf8(mainPath(), QStringLiteral("[S]\nword=TRUE\ntwo=2\n"));
    tIniVarFile file(mainPath(), 4, false, true);
    tBoolean word(&file, false, true, true, QString(), QStringLiteral("1"), QStringLiteral("word"), kSection);
    tBoolean two(&file, false, true, true, QString(), QStringLiteral("0"), QStringLiteral("two"), kSection);
    EXPECT_FALSE(word.Value());
    EXPECT_TRUE(two.Value());
    EXPECT_FALSE(two.Modified());
    ASSERT_TRUE(file.SaveIniVars());
    EXPECT_TRUE(ReadUtf8(mainPath()).contains(QStringLiteral("two=2\n"))); // untouched while not set
    two.SetValue(0, true);
    EXPECT_TRUE(two.Modified());
    ASSERT_TRUE(file.SaveIniVars());
    EXPECT_TRUE(ReadUtf8(mainPath()).contains(QStringLiteral("two=1\n")));
}

// The station file overrides the main file only with a non-empty value: an empty or absent station
// key falls back to main. A variable without the station flag ignores the station file, and
// loading leaves the station file's bytes unchanged.
TEST_F(IniVarTest, StationFileOverridesOnlyWithAValue)
{
    WriteUtf8(mainPath(), QStringLiteral("[S]\nempty=main1\nabsent=main2\nset=main3\n"));
    WriteUtf8(stationPath(), QStringLiteral("[S]\nempty=\nset=station\n"));
    const QByteArray stationBefore = ReadBytes(stationPath());
    {
        tIniVarFile file(mainPath(), 4, true, true);
        ASSERT_NE(file.StationFile(), nullptr);
        tASCII empty(&file, true, true, true, QString(), QStringLiteral("d"), QStringLiteral("empty"), kSection);
        tASCII absent(&file, true, true, true, QString(), QStringLiteral("d"), QStringLiteral("absent"), kSection);
        tASCII set(&file, true, true, true, QString(), QStringLiteral("d"), QStringLiteral("set"), kSection);
        tASCII notStation(&file, false, true, true, QString(), QStringLiteral("d"), QStringLiteral("set"), kSection);
        EXPECT_EQ(empty.Value(), QStringLiteral("main1"));
        EXPECT_EQ(absent.Value(), QStringLiteral("main2"));
        EXPECT_EQ(set.Value(), QStringLiteral("station"));
        EXPECT_EQ(notStation.Value(), QStringLiteral("main3"));
        EXPECT_TRUE(set.StationSpecific());
    }
    EXPECT_EQ(ReadBytes(stationPath()), stationBefore);
}

// Changes to a station-specific variable go into the station file, which is created here, while
// the main file keeps its old value.
TEST_F(IniVarTest, StationSpecificChangesGoToTheStationFile)
{
    WriteUtf8(mainPath(), QStringLiteral("[S]\nk=1\n"));
    {
        tIniVarFile file(mainPath(), 4, true, true);
        tInteger value(&file, true, true, true, QString(), QStringLiteral("0"), QStringLiteral("k"), kSection);
        value.SetValue(0, 5);
        ASSERT_TRUE(file.SaveIniVars());
    }
    EXPECT_EQ(ReadUtf8(stationPath()), QStringLiteral("[S]\nk=5\n\n"));
    EXPECT_EQ(ReadUtf8(mainPath()), QStringLiteral("[S]\nk=1\n"));
}

// A missing key gets its default written into the main file when the file object is destroyed,
// although the variable itself does not count as modified.
TEST_F(IniVarTest, MissingKeysAreMaterialisedInTheMainFile)
{
    {
        tIniVarFile file(mainPath(), 4, false, true);
        tdouble rate(&file, false, true, true, QString(), QStringLiteral("2.5"), QStringLiteral("rate"), kSection, 2);
        EXPECT_DOUBLE_EQ(rate.Value(), 2.5);
        EXPECT_FALSE(rate.Modified());
    }
    EXPECT_EQ(ReadUtf8(mainPath()), QStringLiteral("[S]\nrate=2.5\n\n"));
}

// Setting item 1 of an empty list grows it to two items with an empty first one. It is written in
// the form shown so that it comes back on reload as a single space rather than being lost.
TEST_F(IniVarTest, TextListWithAnEmptyFirstItemSurvivesARoundTrip)
{
    {
        tIniVarFile file(mainPath(), 4, false, true);
        tASCII list(&file, false, false, true, QString(), QString(), QStringLiteral("list"), kSection);
        list.SetValue(1, QStringLiteral("zwei"));
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(list.GetCommaText(), QStringLiteral("| |zwei"));
        ASSERT_TRUE(file.SaveIniVars());
    }
    tIniVarFile file(mainPath(), 4, false, true);
    tASCII list(&file, false, true, true, QString(), QString(), QStringLiteral("list"), kSection);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Value(0), QStringLiteral(" "));
    EXPECT_EQ(list.Value(1), QStringLiteral("zwei"));
}

// Input text, separator list (empty uses the default), decimals, and the expected item count and
// joined text.
struct CommaTextCase {
    const char *text;
    const char *separators;
    int decimals;
    int count;
    const char *commaText;
};

void PrintTo(const CommaTextCase &c, std::ostream *os)
{
    *os << '"' << c.text << "\" sep \"" << c.separators << '"';
}

class NumberCommaTextTest : public ::testing::TestWithParam<CommaTextCase> {
protected:
    ScopedWorkDir dir;
};

// Joining uses the first character of the separator list, and each number is formatted with the
// variable's decimals.
TEST_P(NumberCommaTextTest, SplitsAndJoinsWithTheFirstSeparator)
{
    const CommaTextCase &c = GetParam();
    tIniVarFile file(dir.filePath(QStringLiteral("n.ini")), 1, false, false);
    tdouble number(&file, false, false, false, QString::fromUtf8(c.separators), QString(), QStringLiteral("n"),
                   kSection, c.decimals);
    number.SetCommaText(QString::fromUtf8(c.text));
    EXPECT_EQ(number.Count(), c.count);
    EXPECT_EQ(number.GetCommaText(), QString::fromUtf8(c.commaText));
}

// Empty items and surrounding spaces are dropped. With ";" as the separator, "2,5" is the single
// number 2.5 and "x" becomes 0.0, and an empty text gives no items at all.
INSTANTIATE_TEST_SUITE_P(Cases, NumberCommaTextTest,
                         ::testing::Values(CommaTextCase{"1, 2.5, 3", "", 2, 3, "1.00,2.50,3.00"},
                                           CommaTextCase{" 1,,2,, ", "", 0, 2, "1,2"},
                                           CommaTextCase{"1;2,5;x", ";", 1, 3, "1.0;2.5;0.0"},
                                           CommaTextCase{"", "", 2, 0, ""},
                                           CommaTextCase{"7", "", 12, 1, "7.000000000"})); // at most 9 decimals

// With the default separators the comma splits, so the default "2,5" is two items, 2.0 and 5.0,
// not 2.5.
TEST_F(IniVarTest, ADecimalCommaInANumberListSeparatesItems)
{
    tIniVarFile file(mainPath(), 4, false, false);
    tdouble number(&file, false, false, false, QString(), QStringLiteral("2,5"), QStringLiteral("n"), kSection, 1);
    EXPECT_EQ(number.Count(), 2);
    EXPECT_EQ(number.GetCommaText(), QStringLiteral("2.0,5.0"));
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, while 2.6 gives 3.
TEST_F(IniVarTest, IntegersRoundHalfToEven)
{
    tIniVarFile file(mainPath(), 4, false, false);
    tInteger integer(&file, false, false, false, QString(), QStringLiteral("2.5, 3.5, -2.5, 2.6"), QStringLiteral("i"),
                     kSection);
    EXPECT_EQ(integer.Value(0), 2);
    EXPECT_EQ(integer.Value(1), 4);
    EXPECT_EQ(integer.Value(2), -2);
    EXPECT_EQ(integer.Value(3), 3);
    EXPECT_EQ(integer.GetCommaText(), QStringLiteral("2,4,-2,3"));
}

// Numbers are compared after rounding to their decimals (1.2349 and 1.234 are both 1.23, while
// 1.236 gives 1.24). Text comparison respects letter case, and SetCount marks the variable
// modified only when the count changes.
TEST_F(IniVarTest, ChangeDetectionFollowsTheKindOfItem)
{
    tIniVarFile file(mainPath(), 4, false, false);
    tdouble price(&file, false, false, false, QString(), QStringLiteral("1.234"), QStringLiteral("p"), kSection, 2);
    price.SetValue(0, 1.2349);
    EXPECT_FALSE(price.Modified()); // the same after rounding to two places
    price.SetValue(0, 1.236);
    EXPECT_TRUE(price.Modified());

    tASCII text(&file, false, false, false, QString(), QStringLiteral("Tee"), QStringLiteral("t"), kSection);
    text.SetValue(0, QStringLiteral("Tee"));
    EXPECT_FALSE(text.Modified());
    text.SetValue(0, QStringLiteral("TEE"));
    EXPECT_TRUE(text.Modified());

    tInteger count(&file, false, false, false, QString(), QStringLiteral("1"), QStringLiteral("c"), kSection);
    count.SetCount(1);
    EXPECT_FALSE(count.Modified());
    count.SetCount(2);
    EXPECT_TRUE(count.Modified());
}

// Reads outside the items give 0 or an empty string. SetValue past the end fills the gap with
// zeros (index 3 on one item gives "1,0,0,9"), and a negative index changes nothing.
TEST_F(IniVarTest, IndexAccessOutsideTheItems)
{
    tIniVarFile file(mainPath(), 4, false, false);
    tInteger integer(&file, false, false, false, QString(), QStringLiteral("1"), QStringLiteral("i"), kSection);
    EXPECT_EQ(integer.Value(5), 0);
    EXPECT_EQ(integer.Value(-1), 0);
    integer.SetValue(3, 9);
    EXPECT_EQ(integer.Count(), 4);
    EXPECT_EQ(integer.GetCommaText(), QStringLiteral("1,0,0,9"));
    integer.SetValue(-1, 9);
    EXPECT_EQ(integer.Count(), 4);
    tASCII text(&file, false, false, false, QString(), QStringLiteral("a"), QStringLiteral("t"), kSection);
    EXPECT_EQ(text.Value(3), QString());
    EXPECT_EQ(text.AsStringList(), QStringList{QStringLiteral("a")});
}

// A variable without a key throws std::out_of_range naming the section, and it is not left
// registered with the file.
TEST_F(IniVarTest, VariableWithoutKeyIsRefused)
{
    tIniVarFile file(mainPath(), 4, false, false);
    try {
        tInteger noKey(&file, false, true, true, QString(), QStringLiteral("1"), QString(), kSection);
        FAIL() << "a variable without key was created";
    } catch (const std::out_of_range &error) {
        EXPECT_STREQ(error.what(), "Section=S, der Name der INI-Variablen ist nicht gesetzt");
    }
    EXPECT_TRUE(file.Variables().isEmpty());
}

// LoadIniVars fails while no variables exist. A variable created later without loading keeps its
// default 3 over the file's 7, counts as modified, is logged, and its save overwrites late=7.
TEST_F(IniVarTest, CreatingWithoutAutoLoadAfterLoadingIsLoggedAndTheVariableStaysUsable)
{
    WriteUtf8(mainPath(), QStringLiteral("[S]\nlate=7\n"));
    tIniVarFile file(mainPath(), 4, false, true);
    EXPECT_FALSE(file.LoadIniVars()); // no variables yet
    tInteger late(&file, false, false, true, QString(), QStringLiteral("3"), QStringLiteral("late"), kSection);
    EXPECT_EQ(late.Value(), 3);
    EXPECT_TRUE(late.Modified());
    EXPECT_EQ(file.Variables().size(), 1);
    EXPECT_TRUE(ReadUtf8(dir.filePath(QStringLiteral("Debug/Kalvorix_3.LOG")))
                    .contains(QStringLiteral("ITEM= late Create ohne Autoload, nach LoadIniVars")));
    EXPECT_TRUE(file.SaveIniVars());
    EXPECT_EQ(ReadUtf8(mainPath()), QStringLiteral("[S]\nlate=3\n\n"));
}

// SaveIniVars without a section writes only modified auto-save variables (a, not m or the
// unchanged u). Naming the section also writes modified manual ones. Saving does not clear
// Modified, and SetSaveEnabled(false) makes saving fail without writing.
TEST_F(IniVarTest, SaveWritesModifiedAutoSaveVariablesOrThoseOfTheNamedSection)
{
    tIniVarFile file(mainPath(), 4, false, true);
    tInteger autoSaved(&file, false, false, true, QString(), QStringLiteral("1"), QStringLiteral("a"), kSection);
    tInteger manual(&file, false, false, false, QString(), QStringLiteral("1"), QStringLiteral("m"), kSection);
    tInteger unchanged(&file, false, false, true, QString(), QStringLiteral("1"), QStringLiteral("u"), kSection);
    autoSaved.SetValue(0, 2);
    manual.SetValue(0, 2);
    ASSERT_TRUE(file.SaveIniVars());
    EXPECT_EQ(ReadUtf8(mainPath()), QStringLiteral("[S]\na=2\n\n"));
    ASSERT_TRUE(file.SaveIniVars(QStringLiteral("s")));
    EXPECT_EQ(ReadUtf8(mainPath()), QStringLiteral("[S]\na=2\nm=2\n\n"));
    EXPECT_TRUE(autoSaved.Modified()); // a save does not clear it
    file.SetSaveEnabled(false);
    autoSaved.SetValue(0, 3);
    EXPECT_FALSE(file.SaveIniVars());
    EXPECT_EQ(ReadUtf8(mainPath()), QStringLiteral("[S]\na=2\nm=2\n\n"));
}

// Both keys are changed in the main file's image only, so loading shows which sections are read
// again. Only A is in "c,a" (the missing c is ignored), so y stays 1 until a full LoadIniVars.
TEST_F(IniVarTest, LoadIniVarsReadsTheNamedSectionsOnly)
{
    WriteUtf8(mainPath(), QStringLiteral("[A]\nx=1\n[B]\ny=1\n"));
    tIniVarFile file(mainPath(), 4, false, false);
    tInteger x(&file, false, true, true, QString(), QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("A"));
    tInteger y(&file, false, true, true, QString(), QStringLiteral("0"), QStringLiteral("y"), QStringLiteral("B"));
    file.MainFile()->WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("5"));
    file.MainFile()->WriteString(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("6"));
    EXPECT_TRUE(file.LoadIniVars(QStringLiteral("c,a")));
    EXPECT_TRUE(file.Loaded());
    EXPECT_EQ(x.Value(), 5);
    EXPECT_EQ(y.Value(), 1);
    file.LoadIniVars();
    EXPECT_EQ(y.Value(), 6);
}

// Rebind first writes the pending value to the old key (old=2) and then reads the new one (8).
// DeleteKey on another key only removes it, while deleting the variable's own key, matched
// ignoring case, clears its key and items. Changing the station flag marks it modified again.
TEST_F(IniVarTest, RebindDeleteKeyWriteRawAndStationFlag)
{
    WriteUtf8(mainPath(), QStringLiteral("[S]\nold=1\nnew=8\n"));
    tIniVarFile file(mainPath(), 4, true, true);
    tInteger value(&file, false, true, true, QString(), QStringLiteral("0"), QStringLiteral("old"), kSection);
    value.SetValue(0, 2);
    value.Rebind(QStringLiteral("new"), kSection);
    EXPECT_EQ(value.Value(), 8);
    EXPECT_EQ(file.MainFile()->ReadString(kSection, QStringLiteral("old"), QString()), QStringLiteral("2"));
    value.WriteRaw(QStringLiteral("extra"), QStringLiteral("x"));
    EXPECT_EQ(file.MainFile()->ReadString(kSection, QStringLiteral("extra"), QString()), QStringLiteral("x"));
    value.DeleteKey(QStringLiteral("old"));
    EXPECT_FALSE(file.MainFile()->ValueExists(kSection, QStringLiteral("old")));
    EXPECT_EQ(value.Key(), QStringLiteral("new"));
    value.DeleteKey(QStringLiteral("NEW"));
    EXPECT_EQ(value.Key(), QString());
    EXPECT_EQ(value.Count(), 0);
    value.SetModified(false);
    value.SetStationSpecific(true);
    EXPECT_TRUE(value.Modified());
    EXPECT_TRUE(value.StationSpecific());
}

// The checked setter rejects the whole text when an item is not a number and keeps the old items,
// with the key in the error text. The comma in "3,5" separates items, and the unchecked setter
// turns a word into 0.00.
TEST_F(IniVarTest, CheckedCommaTextRefusesWordsThatAreNoNumbers)
{
    tIniVarFile file(mainPath(), 4, false, false);
    tdouble number(&file, false, false, false, QString(), QStringLiteral("1"), QStringLiteral("Rabatt"), kSection, 2);
    QString error;
    EXPECT_FALSE(number.SetCommaTextChecked(QStringLiteral("2, zwei"), &error));
    EXPECT_EQ(error, QStringLiteral("IniVar:Rabatt, SetCommaText() invalid parameter"));
    EXPECT_EQ(number.GetCommaText(), QStringLiteral("1.00"));
    EXPECT_TRUE(number.SetCommaTextChecked(QStringLiteral("2, 3,5"), &error));
    EXPECT_EQ(number.GetCommaText(), QStringLiteral("2.00,3.00,5.00"));
    number.SetCommaText(QStringLiteral("zwei"));
    EXPECT_EQ(number.GetCommaText(), QStringLiteral("0.00"));
}

// LiveCount counts tIniVarFile objects. Destroying one saves its modified auto-save variables
// (k=4) and detaches them, so a later SetValue and Save leave the file as it is.
TEST_F(IniVarTest, FreeingTheFileSavesAndDetachesItsVariables)
{
    const int before = tIniVarFile::LiveCount();
    auto file = std::make_unique<tIniVarFile>(mainPath(), 4, false, true);
    EXPECT_EQ(tIniVarFile::LiveCount(), before + 1);
    tInteger value(file.get(), false, true, true, QString(), QStringLiteral("1"), QStringLiteral("k"), kSection);
    value.SetValue(0, 4);
    file.reset();
    EXPECT_EQ(tIniVarFile::LiveCount(), before);
    EXPECT_EQ(value.Owner(), nullptr);
    value.SetValue(0, 5);
    value.Save(); // nothing to write to any more
    EXPECT_EQ(ReadUtf8(mainPath()), QStringLiteral("[S]\nk=4\n\n"));
}

} // namespace
