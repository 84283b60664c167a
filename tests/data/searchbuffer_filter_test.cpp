/*
 * Tests the text side of searching: reading simple filter phrases into search levels, expanding
 * placeholder values, and deriving search entry names and field keys. ReadSimpleFilterPhrase
 * splits one phrase into level, field and value. ParseSimpleFilter clears the levels, splits a
 * filter into such phrases and stores those whose field the levels know, plus an optional sort.
 * ExpandSearchValue replaces date, time, user and station placeholders, and SearchLevels::SetValue
 * applies it while storing.
 */
#include "data/Zeb_SearchBufferFilter.h"
#include "data/Zeb_SearchBufferLevels.h"

#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include <QDate>
#include <QTime>

namespace {

// Today shifted by shift days, in the day.month.year form that expanded $DATE values take.
QString Today(int shift = 0)
{
    return QDate::currentDate().addDays(shift).toString(QStringLiteral("dd.MM.yyyy"));
}

// Four fields; Straße Nr. contains a space, a dot and ß, so a filter reaches it only through its
// folded key strassenr.
SearchLevels AddressLevels()
{
    SearchLevels levels;
    levels.setFields(
        {QStringLiteral("Name"), QStringLiteral("Ort"), QStringLiteral("Datum"), QStringLiteral("Straße Nr.")});
    return levels;
}

struct PhraseCase {
    const char *phrase;
    int level;
    const char *field;
    const char *value;
};

TEST(SimpleFilterPhrase, LevelFieldAndValue)
{
    // Ort>=Bern gives EQUAL because the last operator character wins, while Ort=>Bern gives FROM.
    // not(...) in either case gives NOT. Enclosing parentheses and a trailing * are dropped. A
    // space alone separates field and value. Quotes and backslashes pass through unchanged. An
    // empty phrase yields level 0 and empty texts.
    const PhraseCase cases[] = {
        {"Ort>Bern", SEARCH_FROM, "Ort", "Bern"},
        {"Ort>=Bern", SEARCH_EQUAL, "Ort", "Bern"}, // the last operator character wins
        {"Ort<Bern", SEARCH_TO, "Ort", "Bern"},
        {"Ort<=Bern", SEARCH_EQUAL, "Ort", "Bern"},
        {"Ort!Bern", SEARCH_NOT, "Ort", "Bern"},
        {"Ort=>Bern", SEARCH_FROM, "Ort", "Bern"},
        {"not (Name=Mei)", SEARCH_NOT, "Name", "Mei"},
        {"NOT(Name=Mei)", SEARCH_NOT, "Name", "Mei"},
        {"Notiz=Tee", SEARCH_EQUAL, "Notiz", "Tee"},
        {"(Name=Mei*)", SEARCH_EQUAL, "Name", "Mei"},
        {"Name Mei", SEARCH_EQUAL, "Name", "Mei"},
        {"Name=", SEARCH_EQUAL, "Name", ""},
        {"Name=O'Brien\\x", SEARCH_EQUAL, "Name", "O'Brien\\x"},
        {"", 0, "", ""},
    };
    for (const PhraseCase &c : cases) {
        const SimpleFilterPhrase read = ReadSimpleFilterPhrase(QString::fromUtf8(c.phrase));
        EXPECT_EQ(read.level, c.level) << c.phrase;
        EXPECT_EQ(read.field, QString::fromUtf8(c.field)) << c.phrase;
        EXPECT_EQ(read.value, QString::fromUtf8(c.value)) << c.phrase;
    }
}

TEST(SimpleFilter, ValueAndSort)
{
    SearchLevels levels = AddressLevels();
    // SORT starts the sort; only the EQUAL level receives the value.
    ParseSimpleFilter(QStringLiteral("Name=Mei SORT Name"), levels);
    EXPECT_EQ(levels.value(SEARCH_EQUAL, QStringLiteral("Name")), QStringLiteral("Mei"));
    EXPECT_EQ(levels.sort(), QStringLiteral("Name"));
    for (int level = SEARCH_FROM; level <= SEARCH_NOT; ++level)
        EXPECT_EQ(levels.value(level, QStringLiteral("Name")), QString()) << level;
}

TEST(SimpleFilter, ClearsEveryLevelFirstAndKeepsOnlyKnownFields)
{
    SearchLevels levels = AddressLevels();
    levels.storeValue(SEARCH_TO, QStringLiteral("Ort"), QStringLiteral("Zug"));
    levels.setSort(QStringLiteral("Ort"));
    // The Zug value and Ort sort set above are gone, since parsing first clears every level and
    // the sort; and/OR split phrases in either case.
    ParseSimpleFilter(QStringLiteral("Ort>Bern and Name!Mei OR Unbekannt=5 Ort<Zürich"), levels);
    EXPECT_EQ(levels.value(SEARCH_FROM, QStringLiteral("Ort")), QStringLiteral("Bern"));
    EXPECT_EQ(levels.value(SEARCH_NOT, QStringLiteral("Name")), QStringLiteral("Mei"));
    // "Unbekannt=5 Ort<Zürich" is one phrase: its field has no entry.
    EXPECT_EQ(levels.value(SEARCH_TO, QStringLiteral("Ort")), QString());
    EXPECT_EQ(levels.sort(), QString());
    // A phrase whose field is unknown adds no field to the levels.
    EXPECT_EQ(levels.fieldNamed(QStringLiteral("Unbekannt")), QString());
}

TEST(SimpleFilter, TildeSeparatesAlternatives)
{
    SearchLevels levels = AddressLevels();
    // The field name matches in any case, and ~ becomes ;, the separator of alternatives.
    ParseSimpleFilter(QStringLiteral("name=Mei~Mai"), levels);
    EXPECT_EQ(levels.value(SEARCH_EQUAL, QStringLiteral("Name")), QStringLiteral("Mei;Mai"));
}

TEST(SimpleFilter, DatePlaceholderAndFieldKey)
{
    // The work dir sets the station 3 and the user anna that $STATIONID and $USERID expand to.
    ScopedWorkDir work(3, QStringLiteral("anna"));
    SearchLevels levels = AddressLevels();
    // $DATE-1 is yesterday, and strassenr is the key of Straße Nr.
    ParseSimpleFilter(QStringLiteral("Datum=$DATE-1 AND strassenr=$USERID/$STATIONID"), levels);
    EXPECT_EQ(levels.value(SEARCH_EQUAL, QStringLiteral("Datum")), Today(-1));
    EXPECT_EQ(levels.value(SEARCH_EQUAL, QStringLiteral("Straße Nr.")), QStringLiteral("anna/3"));
}

TEST(SimpleFilter, StatementTextsAreLeftAlone)
{
    SearchLevels levels = AddressLevels();
    levels.storeValue(SEARCH_EQUAL, QStringLiteral("Name"), QStringLiteral("Alt"));
    // A filter that reads as a SELECT statement is refused with false and changes nothing; a value
    // that merely begins with Sel is parsed as usual.
    EXPECT_FALSE(ParseSimpleFilter(QStringLiteral("select * from Adressen where Name='x'"), levels));
    EXPECT_EQ(levels.value(SEARCH_EQUAL, QStringLiteral("Name")), QStringLiteral("Alt"));
    EXPECT_TRUE(ParseSimpleFilter(QStringLiteral("Name=Selecta"), levels));
    EXPECT_EQ(levels.value(SEARCH_EQUAL, QStringLiteral("Name")), QStringLiteral("Selecta"));
}

struct ExpandCase {
    const char *value;
    const char *expected;
};

TEST(SearchValue, Placeholders)
{
    ScopedWorkDir work(5, QStringLiteral("bert"));
    // A fixed leap-year date makes results checkable. $DATE+20 is 10.02 plus 20 days, which is
    // 01.03 because February has 29 days. $MonthDay31 falls back to 29.02. Spaces around the sign
    // and around the value are dropped. Placeholder names match in any case and expand inside
    // other text. $DATEX is no placeholder and stays as written.
    const QDate today(2024, 2, 10);
    const QTime now(9, 8, 7);
    const ExpandCase cases[] = {
        {"$DATE", "10.02.2024"},        {"$date-7", "03.02.2024"},    {"$DATE+20", "01.03.2024"},
        {" $DATE - 10 ", "31.01.2024"}, {"$MONTHDAY1", "01.02.2024"}, {"$MonthDay31", "29.02.2024"},
        {"$YEARDAY1", "01.01.2024"},    {"ab $time", "ab 09:08:07"},  {"$USERID", "bert"},
        {"St$STATIONID", "St5"},        {"$DATEX", "$DATEX"},         {"Meier", "Meier"},
    };
    for (const ExpandCase &c : cases)
        EXPECT_EQ(ExpandSearchValue(QString::fromUtf8(c.value), today, now), QString::fromUtf8(c.expected)) << c.value;
}

TEST(SearchLevels, SetValueIgnoresFieldsWithoutEntry)
{
    SearchLevels levels = AddressLevels();
    // SetValue finds the field in any case and expands placeholders; it returns false for a field
    // without an entry and for levels 0 and 5.
    EXPECT_TRUE(levels.SetValue(SEARCH_FROM, QStringLiteral("datum"), QStringLiteral("$DATE")));
    EXPECT_EQ(levels.value(SEARCH_FROM, QStringLiteral("Datum")), Today());
    EXPECT_FALSE(levels.SetValue(SEARCH_FROM, QStringLiteral("Plz"), QStringLiteral("3000")));
    EXPECT_FALSE(levels.SetValue(5, QStringLiteral("Datum"), QStringLiteral("x")));
    EXPECT_FALSE(levels.SetValue(0, QStringLiteral("Datum"), QStringLiteral("x")));
}

TEST(SearchLevels, ClearLevelKeepsListedFieldsAndLevelOneTheSort)
{
    SearchLevels levels = AddressLevels();
    // Each level gets its own values, so the checks can tell which level ClearLevel touched.
    for (int level = 1; level <= kSearchLevelCount; ++level) {
        levels.storeValue(level, QStringLiteral("Name"), QStringLiteral("N%1").arg(level));
        levels.storeValue(level, QStringLiteral("Ort"), QStringLiteral("O%1").arg(level));
    }
    levels.setSort(QStringLiteral("Name"));
    // The second argument lists the fields to keep, separated by commas and in any case; only the
    // TO level loses Name, and the sort stays.
    levels.ClearLevel(SEARCH_TO, QStringLiteral("ort, Datum"));
    EXPECT_EQ(levels.value(SEARCH_TO, QStringLiteral("Name")), QString());
    EXPECT_EQ(levels.value(SEARCH_TO, QStringLiteral("Ort")), QStringLiteral("O3"));
    EXPECT_EQ(levels.value(SEARCH_FROM, QStringLiteral("Name")), QStringLiteral("N2"));
    EXPECT_EQ(levels.sort(), QStringLiteral("Name"));
    // Clearing EQUAL, the first level, also clears the sort.
    levels.ClearLevel(SEARCH_EQUAL);
    EXPECT_EQ(levels.value(SEARCH_EQUAL, QStringLiteral("Ort")), QString());
    EXPECT_EQ(levels.sort(), QString());
}

TEST(SearchEntries, NamesAndFieldKeys)
{
    // Entry names lower-case the field, drop spaces, dots and hyphens, fold ß to ss, and add _
    // before and _number after. SearchEntryField takes the text between a leading _ and the last
    // _, and gives an empty string when either is missing.
    EXPECT_EQ(SearchEntryName(QStringLiteral("Straße Nr."), 3), QStringLiteral("_strassenr_3"));
    EXPECT_EQ(SearchEntryName(QStringLiteral("Verkauf-Datum"), 12), QStringLiteral("_verkaufdatum_12"));
    EXPECT_EQ(SearchEntryField(QStringLiteral("_kunden_nr_1")), QStringLiteral("kunden_nr"));
    EXPECT_EQ(SearchEntryField(QStringLiteral("_name_")), QStringLiteral("name"));
    EXPECT_EQ(SearchEntryField(QStringLiteral("name_1")), QString());
    EXPECT_EQ(SearchEntryField(QStringLiteral("_name")), QString());
    // ö becomes oe and ß becomes ss; the comma and the space are dropped.
    EXPECT_EQ(SearchFieldKey(QStringLiteral("Größe, Gewicht")), QStringLiteral("groessegewicht"));
}

} // namespace
