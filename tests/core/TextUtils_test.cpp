/*
 * Table-driven tests of the text helpers. They cover word splitting at any of a set of delimiter
 * characters, word lookup and removal, conversion of text to integers, decimals and booleans with
 * a default for unreadable input, trimming, character replacement, key forms, token consumption
 * and placeholder filling. The parameterized suites take plain structs, whose PrintTo overloads
 * show only the input text in gtest's output.
 */
#include "core/Zeb_TextUtils.h"

#include "support/PrintQt.h"

#include <gtest/gtest.h>

#include <ostream>

#include <limits>

namespace {

// n is the 1-based word asked for. word and position are the expected word and its 1-based start,
// with position 0 when there is no such word.
struct WordCase {
    const char *text;
    const char *delims;
    int count;
    int n;
    const char *word;
    int position;
};

// gtest finds this overload by argument-dependent lookup and uses it to name a failing parameter.
void PrintTo(const WordCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class WordListTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordListTest, CountsExtractsAndLocatesWords)
{
    const WordCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const QString delims = QString::fromUtf8(c.delims);
    EXPECT_EQ(WordCount(text, delims), c.count);
    EXPECT_EQ(ExtractWord(c.n, text, delims), QString::fromUtf8(c.word));
    bool found = false;
    EXPECT_EQ(WordPosition(c.n, text, delims, &found), c.position);
    // found must be true exactly when the expected position is positive.
    EXPECT_EQ(found, c.position > 0);
    EXPECT_EQ(WordList(text, delims).size(), c.count);
}

// For example, in "a,,b" word 2 is b, which starts at character 4 counting from 1.
INSTANTIATE_TEST_SUITE_P(Cases, WordListTest,
                         ::testing::Values(WordCase{"a,,b", ",", 2, 2, "b", 4}, // a gap of two commas is no empty word
                                           WordCase{",,a,b,", ",", 2, 1, "a", 3}, // leading delimiters are skipped
                                           WordCase{"a,b", ",", 2, 3, "", 0},     // fewer words than asked for
                                           WordCase{"", ",", 0, 1, "", 0},        // empty text
                                           WordCase{",;,", ",;", 0, 1, "", 0},    // only delimiters
                                           WordCase{"x y;z", " ;", 3, 3, "z", 5}, // several delimiter characters
                                           WordCase{"Tee Grün", ",", 1, 1, "Tee Grün", 1},
                                           WordCase{"a,b", ",", 2, 0, "", 0}, // words are counted from 1
                                           WordCase{"a,b", ",", 2, -1, "", 0}));

// exact true needs a whole list word equal to word. false also accepts a list word that begins
// with word.
struct IncludedCase {
    const char *word;
    const char *list;
    bool exact;
    bool expected;
};

void PrintTo(const IncludedCase &c, std::ostream *os)
{
    *os << '"' << c.word << '"';
}

class IsIncludedTest : public ::testing::TestWithParam<IncludedCase> {};

TEST_P(IsIncludedTest, MatchesWholeWordsOrBeginnings)
{
    const IncludedCase &c = GetParam();
    EXPECT_EQ(IsIncluded(QString::fromUtf8(c.word), QString::fromUtf8(c.list), QStringLiteral(","), c.exact),
              c.expected)
        << c.word << " in " << c.list;
}

// Case is ignored either way, and a word longer than the list word never matches. An empty gap in
// the list does not stop the search.
INSTANTIATE_TEST_SUITE_P(Cases, IsIncludedTest,
                         ::testing::Values(IncludedCase{"Auf", "Aufträge,Adressen", false, true},
                                           IncludedCase{"Auf", "Aufträge,Adressen", true, false},
                                           IncludedCase{"adressen", "Aufträge,ADRESSEN", true, true},
                                           IncludedCase{"ADR", "Aufträge,adressen", false, true},
                                           IncludedCase{"Lager", "Aufträge,Adressen", false, false},
                                           IncludedCase{"Adressen2", "Adressen", false, false},
                                           IncludedCase{"3", "1,2,,3", true, true}));

// Matching is case-sensitive, so "B" leaves "b" in place. Every equal word is dropped, and the
// delimiter string is appended whole after each remaining word, so "a b" with " ;" gives "a ;b ;".
// Removing the only word gives empty text.
TEST(RemoveWord, DropsEqualWordsAndFollowsEachRemainingWithTheDelimiters)
{
    EXPECT_EQ(RemoveWord(QStringLiteral("b"), QStringLiteral("a,b,,c,b"), QStringLiteral(",")), QStringLiteral("a,c,"));
    EXPECT_EQ(RemoveWord(QStringLiteral("B"), QStringLiteral("a,b"), QStringLiteral(",")), QStringLiteral("a,b,"));
    EXPECT_EQ(RemoveWord(QStringLiteral("x"), QStringLiteral("a b"), QStringLiteral(" ;")), QStringLiteral("a ;b ;"));
    EXPECT_EQ(RemoveWord(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral(",")), QString());
}

struct IntCase {
    const char *text;
    qint64 expected;
};

void PrintTo(const IntCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class TextToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(TextToIntTest, ReadsDecimalAndHexadecimalForms)
{
    const IntCase &c = GetParam();
    // -777 is the default returned for unreadable text.
    EXPECT_EQ(TextToInt64(QString::fromUtf8(c.text), -777), c.expected) << c.text;
}

// Accepted forms are an optional sign with surrounding blanks, a trailing H in either case, a 0x
// prefix and a $ prefix. Trailing junk, inner blanks, a bare prefix or suffix, fractions and
// values past the 64-bit maximum give the default.
INSTANTIATE_TEST_SUITE_P(Cases, TextToIntTest,
                         ::testing::Values(IntCase{"42", 42}, IntCase{"  -17 ", -17}, IntCase{"+8", 8},
                                           IntCase{"1FH", 31}, IntCase{"1fh", 31}, IntCase{"0x1F", 31},
                                           IntCase{"0X1f", 31}, IntCase{"$FF", 255}, IntCase{"12a", -777},
                                           IntCase{"", -777}, IntCase{"H", -777}, IntCase{"0x", -777},
                                           IntCase{"1 2", -777}, IntCase{"1.5", -777}, IntCase{"ZZH", -777},
                                           IntCase{"99999999999999999999", -777}));

// Both bounds of int are accepted exactly. 2147483648, one past the maximum, gives the default,
// and so do 300 digits.
TEST(TextToInt, GivesTheDefaultOutsideTheIntegerRange)
{
    EXPECT_EQ(TextToInt(QStringLiteral("2147483647"), 5), std::numeric_limits<int>::max());
    EXPECT_EQ(TextToInt(QStringLiteral("2147483648"), 5), 5);
    EXPECT_EQ(TextToInt(QStringLiteral("-2147483648"), 5), std::numeric_limits<int>::min());
    EXPECT_EQ(TextToInt(QString(300, QLatin1Char('1')), 5), 5);
}

struct DecimalCase {
    const char *text;
    double expected;
};

void PrintTo(const DecimalCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class TextToDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(TextToDecimalTest, ReadsCommaOrPointAndIgnoresBlanks)
{
    const DecimalCase &c = GetParam();
    EXPECT_DOUBLE_EQ(TextToDecimal(QString::fromUtf8(c.text), -1.5), c.expected) << c.text;
}

// Comma or point is taken as the decimal mark, blanks are removed first, and an exponent is read.
// Empty or blank text gives 0, not the default. Two commas, point and comma together, inf, nan and
// trailing words give the default -1.5.
INSTANTIATE_TEST_SUITE_P(Cases, TextToDecimalTest,
                         ::testing::Values(DecimalCase{"1 234,56", 1234.56}, // blank as thousands mark
                                           DecimalCase{"12,", 12.0},         // lone trailing comma
                                           DecimalCase{"", 0.0}, DecimalCase{"   ", 0.0}, DecimalCase{"3.25", 3.25},
                                           DecimalCase{"-0,5", -0.5}, DecimalCase{",5", 0.5},
                                           DecimalCase{"1e3", 1000.0}, DecimalCase{"1,2,3", -1.5},
                                           DecimalCase{"1.234,5", -1.5}, DecimalCase{"abc", -1.5},
                                           DecimalCase{"inf", -1.5}, DecimalCase{"nan", -1.5},
                                           DecimalCase{"12 kg", -1.5}));

struct BoolCase {
    const char *text;
    bool def;
    bool expected;
};

void PrintTo(const BoolCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class TextToBoolTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(TextToBoolTest, ReadsTheBooleanWords)
{
    const BoolCase &c = GetParam();
    EXPECT_EQ(TextToBool(QString::fromUtf8(c.text), c.def), c.expected) << c.text;
}

// After trimming and ignoring case, j, wahr, ON and 1 read as true, and falsch, n and 0 read as
// false. "ja", "2", "vielleicht" and empty text are not recognized, so the default is returned.
INSTANTIATE_TEST_SUITE_P(Cases, TextToBoolTest,
                         ::testing::Values(BoolCase{" j ", false, true}, BoolCase{"wahr", false, true},
                                           BoolCase{"ON", false, true}, BoolCase{"1", false, true},
                                           BoolCase{"falsch", true, false}, BoolCase{"n", true, false},
                                           BoolCase{"0", true, false}, BoolCase{"vielleicht", true, true},
                                           BoolCase{"vielleicht", false, false}, BoolCase{"", true, true},
                                           BoolCase{"ja", false, false}, BoolCase{"2", true, true}));

// Split at ';', the words are 7, "2,5", J and x. Word 4 is unreadable and word 9 does not exist,
// so both give the default. IntOfWord takes the default before the delimiters, DecimalOfWord after
// them.
TEST(WordConversions, ConvertTheNthWordOrGiveTheDefault)
{
    const QString text = QStringLiteral("7;2,5;J;x");
    const QString delims = QStringLiteral(";");
    EXPECT_EQ(IntOfWord(1, text, -1, delims), 7);
    EXPECT_EQ(IntOfWord(4, text, -1, delims), -1);
    EXPECT_EQ(IntOfWord(9, text, -1, delims), -1);
    EXPECT_DOUBLE_EQ(DecimalOfWord(2, text, delims, -1), 2.5);
    EXPECT_DOUBLE_EQ(DecimalOfWord(4, text, delims, -1), -1);
    EXPECT_TRUE(BoolOfWord(3, text, false, delims));
    EXPECT_FALSE(BoolOfWord(4, text, false, delims));
}

TEST(Trimming, ControlFormRemovesCodesUpTo32AndBlankFormOnlyBlanks)
{
    const QString text = QStringLiteral("\t\r\n  Tee \x01\n");
    // Codes up to 32 go at both ends, so the \x01 after Tee goes too.
    EXPECT_EQ(TrimControl(text), QStringLiteral("Tee"));
    // Only spaces are removed, and the tabs stay.
    EXPECT_EQ(TrimBlanks(QStringLiteral("  \tTee\t  ")), QStringLiteral("\tTee\t"));
    EXPECT_EQ(TrimControl(QStringLiteral(" \t ")), QString());
}

TEST(CharacterHelpers, RemoveTranslateReplace)
{
    EXPECT_EQ(RemoveChars(QStringLiteral("a-b_c d"), QStringLiteral("-_ ")), QStringLiteral("abcd"));
    // Each character of the first set becomes the character at the same place in the second.
    EXPECT_EQ(TranslateChars(QStringLiteral("1-2/3"), QStringLiteral("-/"), QStringLiteral("..")),
              QStringLiteral("1.2.3"));
    // Matching ignores case, so all three spellings are replaced.
    EXPECT_EQ(ReplaceAll(QStringLiteral("Tee und TEE und tee"), QStringLiteral("tee"), QStringLiteral("Kaffee")),
              QStringLiteral("Kaffee und Kaffee und Kaffee"));
    // An empty search text returns the input unchanged.
    EXPECT_EQ(ReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
}

TEST(KeyForm, RemovesBlanksAndSpellsOutLowerCaseUmlauts)
{
    // Lower-case umlauts and ß are spelled out, and blanks are removed.
    EXPECT_EQ(KeyForm(QStringLiteral("Größe der Tüte ä")), QStringLiteral("GroessederTueteae"));
    // Capital umlauts are kept as they are.
    EXPECT_EQ(KeyForm(QStringLiteral("Ärger Öl Über")), QStringLiteral("ÄrgerÖlÜber"));
}

TEST(NextToken, SkipsLeadingDelimitersAndConsumesTheToken)
{
    QString text = QStringLiteral(";;eins;zwei;;drei");
    EXPECT_EQ(NextToken(text, QStringLiteral(";")), QStringLiteral("eins"));
    // Leading delimiters are skipped, and the token and the one delimiter after it are removed
    // from text.
    EXPECT_EQ(text, QStringLiteral("zwei;;drei"));
    EXPECT_EQ(NextToken(text, QStringLiteral(";")), QStringLiteral("zwei"));
    EXPECT_EQ(NextToken(text, QStringLiteral(";")), QStringLiteral("drei"));
    EXPECT_EQ(text, QString());
    // Once the text is used up, the result is empty.
    EXPECT_EQ(NextToken(text, QStringLiteral(";")), QString());
}

struct FillCase {
    const char *templ;
    const char *args;
    const char *expected;
};

void PrintTo(const FillCase &c, std::ostream *os)
{
    *os << '"' << c.templ << '"';
}

class FillPlaceholdersTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillPlaceholdersTest, FillsLeftToRight)
{
    const FillCase &c = GetParam();
    EXPECT_EQ(
        FillPlaceholders(QString::fromUtf8(c.templ), QLatin1Char('#'), QString::fromUtf8(c.args), QStringLiteral(";")),
        QString::fromUtf8(c.expected));
}

// Placeholders are filled left to right, and missing arguments leave them empty. Inserted text is
// not scanned for placeholders again, and extra arguments are ignored.
INSTANTIATE_TEST_SUITE_P(Cases, FillPlaceholdersTest,
                         ::testing::Values(FillCase{"Datei # in #", "a.ini;/tmp", "Datei a.ini in /tmp"},
                                           FillCase{"# und # und #", "eins", "eins und  und "},
                                           FillCase{"Nr. #", "#", "Nr. #"}, // lone placeholder argument
                                           FillCase{"# #", "a#;b", "a# b"}, // no refilling of inserted text
                                           FillCase{"ohne", "x;y", "ohne"}));

} // namespace
