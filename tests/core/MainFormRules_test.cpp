/*
 * Checks the pure rules behind the main form. These cover parsing an enable-actions request of
 * tags and a boolean, deciding per action tag whether it is enabled, disabled or left alone, and
 * building the window caption and the version log line.
 */
#include "core/Zeb_MainFormRules.h"

#include <gtest/gtest.h>

TEST(EnableActions, ParsesTagsAndBoolean)
{
    EnableActionsRequest r = ParseEnableActions("5,7;FALSE");
    EXPECT_EQ(r.tags, (QList<int>{5, 7}));
    EXPECT_FALSE(r.enable);
    r = ParseEnableActions("12;wahr");
    EXPECT_EQ(r.tags, (QList<int>{12}));
    EXPECT_TRUE(r.enable);
    // Pieces that are not numbers, empty, negative or as large as 300 are dropped. With no boolean
    // part after a semicolon, the request enables.
    r = ParseEnableActions("3,x,300,-2,,4");
    EXPECT_EQ(r.tags, (QList<int>{3, 4}));
    EXPECT_TRUE(r.enable);
}

TEST(EnableActions, TagsFiveAndSevenFalse)
{
    const EnableActionsRequest request = ParseEnableActions("5,7;FALSE");
    struct Case {
        bool handler;
        int tag;
        ActionSwitch expected;
    };
    // Listed tags are disabled, other tags from 1 to 199 flip the other way, and 0 and 200 stay
    // unchanged. Without a handler every tag is disabled.
    const Case cases[] = {
        {true, 5, ActionSwitch::Disable},     {true, 7, ActionSwitch::Disable},  {true, 1, ActionSwitch::Enable},
        {true, 6, ActionSwitch::Enable},      {true, 199, ActionSwitch::Enable}, {true, 0, ActionSwitch::Unchanged},
        {true, 200, ActionSwitch::Unchanged}, {true, -1, ActionSwitch::Disable}, {false, 6, ActionSwitch::Disable},
        {false, 0, ActionSwitch::Disable},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EnableActionsEffect(c.handler, c.tag, request), c.expected) << c.tag << " " << c.handler;
}

TEST(EnableActions, TrueEnablesOnlyTheListedTags)
{
    // With TRUE the same split is mirrored: listed tags on, other tags in range off.
    const EnableActionsRequest request = ParseEnableActions("5,7;TRUE");
    EXPECT_EQ(EnableActionsEffect(true, 5, request), ActionSwitch::Enable);
    EXPECT_EQ(EnableActionsEffect(true, 6, request), ActionSwitch::Disable);
}

TEST(MainCaption, PrefixVersionStationUserAndServer)
{
    EXPECT_EQ(MainCaptionText("Kalvorix", "Produkt", "0.1.0.0", "3", "anna"),
              "Kalvorix (V0.1.0.0)     Station: 3    User: anna");
    // An empty first argument falls back to the second, and the server part appears only when a
    // sixth argument is given.
    EXPECT_EQ(MainCaptionText("", "Produkt", "1.2", "1", "otto", "db1"),
              "Produkt (V1.2)     Station: 1    User: otto     Server: db1");
}

TEST(MainCaption, VersionLogLineUsesADecimalPoint)
{
    // Free space is printed in millions of bytes with three decimals: 12345678901 / 1000000 =
    // 12345.678901, shown as 12345.679.
    EXPECT_EQ(VersionLogLine("K (V1)", 12345678901LL), "***** <Version>: K (V1)   DiskFree: 12345.679 MByte");
    EXPECT_EQ(VersionLogLine("K", 0), "***** <Version>: K   DiskFree: 0.000 MByte");
}
