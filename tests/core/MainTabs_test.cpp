/*
 * Checks the rules for the main window's tabs: a tab text of caption:number pairs, the sales tab
 * added when missing, the tabs actually created, and the table each tab number maps to.
 */
#include "core/Zeb_MainTabs.h"

#include <gtest/gtest.h>

namespace {

// Flattens entries to caption:number strings so a whole list compares in one expectation.
QStringList captions(const QList<MainTabEntry> &entries)
{
    QStringList list;
    for (const MainTabEntry &entry : entries)
        list << entry.caption + QLatin1Char(':') + QString::number(entry.number);
    return list;
}

} // namespace

TEST(MainTabs, SalesTabIsAlwaysAvailable)
{
    const QString standard =
        QString::fromUtf8("Aufträge:20,Adressen:30,Lager:40,FestTexte:50,Stammdaten:60,OP-Liste:80");
    // Sales is detected by number 90, not by caption. So Verkauf:90 stays as is, Lager:900 still
    // gets the entry, and empty input yields a leading comma.
    EXPECT_EQ(TabSheetsWithSales(standard), standard + ",ET-VERKAUF:90");
    EXPECT_EQ(TabSheetsWithSales("Verkauf:90,Lager:40"), "Verkauf:90,Lager:40");
    EXPECT_EQ(TabSheetsWithSales(""), ",ET-VERKAUF:90");
    EXPECT_EQ(TabSheetsWithSales("Lager:900"), "Lager:900,ET-VERKAUF:90");
}

TEST(MainTabs, OrderDecidesTheTabsAndTwentyCreatesNone)
{
    const QString order = QString::fromUtf8("Lager:40,Adressen:30,Aufträge:20,OP-Liste:80");
    // Input order is kept, and the entry numbered 20 produces no tab.
    EXPECT_EQ(captions(TabsToCreate(order)), (QStringList{"Lager:40", "Adressen:30", "OP-Liste:80"}));
}

TEST(MainTabs, EveryKnownNumberHasItsTable)
{
    struct Case {
        int number;
        const char *table;
    };
    // Numbers 20 and 70 and unknown numbers map to no table; 90 maps to Verkauf.
    const Case cases[] = {{20, ""}, {30, "Adressen"}, {40, "Lager"},   {50, "FestTexte"}, {60, "Stammdaten"},
                          {70, ""}, {80, "OP-Liste"}, {90, "Verkauf"}, {0, ""},           {-30, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(MainTabTable(c.number), QString::fromLatin1(c.table)) << c.number;
}

TEST(MainTabs, ParsingSkipsGapsAndReadsMissingNumbersAsZero)
{
    // Empty items are skipped, spaces are trimmed, and a missing or non-numeric number reads as 0.
    EXPECT_EQ(captions(ParseMainTabs("Lager:40,,  Memo , OP-Liste:80")),
              (QStringList{"Lager:40", "Memo:0", "OP-Liste:80"}));
    EXPECT_EQ(captions(ParseMainTabs("Name:x")), (QStringList{"Name:0"}));
    EXPECT_TRUE(ParseMainTabs(" , ,").isEmpty());
}
