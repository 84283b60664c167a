/*
 * Tests the value-list helpers: picking the default item by its marker characters, expanding $
 * variables for user, date and time, cutting a chosen item down to its value, and pushing input
 * onto a history stack. The user name given to ScopedWorkDir is what $CURRENTUSER expands to,
 * upper-cased with blanks removed.
 */
#include "core/Zeb_ValueLists.h"

#include "core/Zeb_Config.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>

TEST(ValueLists, DefaultEntryIsTheFirstMarkedItem)
{
    ScopedWorkDir work(1, QStringLiteral("Anna Maier"));
    struct Case {
        QStringList items;
        const char *markers;
        const char *expected;
    };
    // The first item that opens with the marker wins, and only its marked part is returned. A
    // missing closing marker is tolerated and a single marker serves at both ends; empty markers
    // or no marked item give an empty result.
    const Case cases[] = {
        {{"Bar", "[Rechnung]", "[Nachnahme]"}, "[]", "Rechnung"},
        {{"Bar", "[Rechnung", "Nachnahme"}, "[]", "Rechnung"},
        {{"Bar", "Rechnung"}, "[]", ""},
        {{"Bar", "*Vorkasse*", "[Rechnung]"}, "*", "Vorkasse"},
        {{"[ab]cd"}, "[]", "ab"},
        {{"[Bar]"}, "", ""},
        {{"[$CURRENTUSER]"}, "[]", "ANNAMAIER"},
        {{}, "[]", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DefaultEntry(c.items, QString::fromLatin1(c.markers)), QString::fromLatin1(c.expected))
            << c.items.join(',').toStdString();
}

TEST(ValueLists, ExpandValueKnowsUserDateAndTime)
{
    ScopedWorkDir work(2, QStringLiteral("ot to"));
    // Names match in any letter case, but only whole and only with the '$'.
    EXPECT_EQ(ExpandValue("$CURRENTUSER"), "OTTO");
    EXPECT_EQ(ExpandValue("$currentuser"), "OTTO");
    EXPECT_EQ(ExpandValue("CURRENTUSER"), "CURRENTUSER");
    EXPECT_EQ(ExpandValue("$DATEX"), "$DATEX");
    EXPECT_EQ(ExpandValue(""), "");

    const QString format =
        Settings().shortDateFormat.isEmpty() ? QStringLiteral("dd.MM.yyyy") : Settings().shortDateFormat;
    // The date is read before and after the call, so a change of day during the call cannot fail
    // the test.
    const QDate before = QDate::currentDate();
    const QString date = ExpandValue("$Date");
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(date == before.toString(format) || date == after.toString(format)) << date.toStdString();

    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(ExpandValue("$time")).hasMatch());
}

TEST(ValueLists, ChosenValueDropsMarkersCommentsAndTrailingBlanks)
{
    ScopedWorkDir work(1, QStringLiteral("kasse"));
    struct Case {
        const char *item;
        const char *expected;
    };
    // An item is cut at its first '~' or '=' and its marker characters are removed. Trailing
    // blanks go while leading ones stay, and $ variables are expanded.
    const Case cases[] = {
        {"[Rechnung]", "Rechnung"},
        {"Rechnung ~ zahlbar in 30 Tagen", "Rechnung"},
        {"R=Rechnung", "R"},
        {"@Bar&*", "Bar"},
        {"  Vorkasse \t", "  Vorkasse"},
        {"a~b=c", "a"},
        {"[$CURRENTUSER]", "KASSE"},
        {"$CURRENTUSER ~ ich", "KASSE"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChosenValue(QString::fromLatin1(c.item)), QString::fromLatin1(c.expected)) << c.item;
}

TEST(ValueLists, HistoryStackDropsTheOldestForSpaceThenMovesRepeatsToTheTop)
{
    QStringList stack = {"A", "B", "C"};
    // The oldest entry is dropped for space before the repeat is looked for, so B moves up and the
    // full stack ends one entry short.
    stack = PushInputHistory(stack, "B", 3);
    EXPECT_EQ(stack, (QStringList{"B", "A"}));
    stack = PushInputHistory(stack, "D", 3);
    EXPECT_EQ(stack, (QStringList{"D", "B", "A"}));
    // Trailing blanks and control characters cut, repeats found in any letter case.
    EXPECT_EQ(PushInputHistory({"tee", "x"}, "TEE \t\r", 5), (QStringList{"TEE", "x"}));
    EXPECT_EQ(PushInputHistory({"a"}, "  ", 5), (QStringList{"a"}));
    EXPECT_EQ(PushInputHistory({"a"}, "b", 0), (QStringList{"a"}));
    // A stack loaded larger than its size is brought down to it.
    EXPECT_EQ(PushInputHistory({"a", "b", "c", "d"}, "e", 2), (QStringList{"e", "a"}));
}
