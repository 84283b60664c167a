/*
 * Checks the colour names and their TColor values. A value holds red in its low byte, then green,
 * then blue, so clRed is 0x0000FF; values with the high byte 0xFF take their colour from the
 * palette, and clNone and clDefault give an invalid QColor. ColourFromText reads names regardless
 * of letter case and surrounding blanks, as well as decimal numbers, "$", "0x" and trailing-"H"
 * hex, and returns the default for anything else. ColourToText writes the first name that has the
 * value, or "$" and eight hex digits.
 */
#include "ui/Zeb_Colours.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(Colours, ListHasFiftyEightDistinctNamesInItsOrder)
{
    const QStringList names = ColourNames();
    ASSERT_EQ(names.size(), 58);
    EXPECT_EQ(names.mid(0, 3), (QStringList{"clSystemColor", "clScrollBar", "clBackground"}));
    EXPECT_EQ(names.mid(53), (QStringList{"clNone", "clDefault", "clCyan", "clLightCyan", "clLightRed"}));
    QSet<QString> lower;
    for (const QString &name : names)
        lower.insert(name.toLower());
    // No two names differ only in letter case, so reading names regardless of case finds a single
    // value.
    EXPECT_EQ(lower.size(), 58);
}

TEST(Colours, NamesHaveTheirValues)
{
    struct Case {
        const char *name;
        TColor value;
    };
    const Case cases[] = {
        {"clRed", 0x0000FF},          {"clBlue", 0xFF0000},          {"clLime", 0x00FF00},
        {"clMaroon", 0x000080},       {"clNavy", 0x800000},          {"clYellow", 0x00FFFF},
        {"clAqua", 0xFFFF00},         {"clFuchsia", 0xFF00FF},       {"clWhite", 0xFFFFFF},
        {"clBlack", 0x000000},        {"clMoneyGreen", 0xC0DCC0},    {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF},        {"clMedGray", 0xA4A0A0},       {"clNone", 0x1FFFFFFF},
        {"clDefault", 0x20000000},    {"clCyan", 0xFFE6CC},          {"clLightCyan", 0xFFFF80},
        {"clLightRed", 0xFF4040},     {"clBtnFace", 0xFF00000F},     {"clWindow", 0xFF000005},
        {"clWindowText", 0xFF000008}, {"clInfoBk", 0xFF000018},      {"clHotLight", 0xFF00001A},
        {"clMenuBar", 0xFF00001E},    {"clSystemColor", 0xFF000000}, {"clScrollBar", 0xFF000000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColourFromText(QString::fromLatin1(c.name), 0x123456), c.value) << c.name;
}

TEST(Colours, TextFormsOfNumbersAndNames)
{
    struct Case {
        const char *text;
        TColor expected;
    };
    const TColor def = 0x00ABCDEF;
    const Case cases[] = {
        {"CLRED", 0x0000FF},      {"  clred  ", 0x0000FF},
        {"255", 0x0000FF},        {"$FF", 0x0000FF},
        {"0xFF0000", 0xFF0000},   {"FF0000H", 0xFF0000},
        {"$FF00000F", clBtnFace}, {"-16777201", clBtnFace},
        {"clPink", def},          {"", def},
        {"12abc", def},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColourFromText(QString::fromLatin1(c.text), def), c.expected) << c.text;
}

TEST(Colours, EveryNameRoundTripsToItsValue)
{
    // Values are compared rather than names, because names that share a value come back as the
    // first of them.
    for (const QString &name : ColourNames()) {
        const TColor value = ColourFromText(name, 0x00ABCDEF);
        const QString back = ColourToText(value);
        EXPECT_EQ(ColourFromText(back, 0x00ABCDEF), value) << name.toStdString();
    }
}

TEST(Colours, ValuesShareTheFirstName)
{
    EXPECT_EQ(ColourToText(0xC0C0C0), "clSilver");
    EXPECT_EQ(ColourToText(ColourFromText("clLtGray", 0)), "clSilver");
    EXPECT_EQ(ColourToText(ColourFromText("clDkGray", 0)), "clGray");
    // clScrollBar has the same value as clSystemColor, which comes first in the list.
    EXPECT_EQ(ColourToText(ColourFromText("clScrollBar", 0)), "clSystemColor");
    EXPECT_EQ(ColourToText(0xFF4040), "clLightRed");
}

TEST(Colours, UnnamedValuesBecomeHexText)
{
    EXPECT_EQ(ColourToText(0x00123456), "$00123456");
    EXPECT_EQ(ColourToText(0xABCDEF01), "$ABCDEF01");
    EXPECT_EQ(ColourFromText(ColourToText(0x00123456), 0), 0x00123456u);
    EXPECT_EQ(ColourFromText(ColourToText(0xABCDEF01), 0), 0xABCDEF01u);
}

TEST(Colours, ScreenColoursSwapTheByteOrder)
{
    const QPalette palette;
    // clRed is 0x0000FF, so its low byte becomes the red part; 0xFF0000 gives blue.
    EXPECT_EQ(ToQColor(clRed, palette), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0xFF0000, palette), QColor(0, 0, 255));
    // clLightCyan 0xFFFF80 has 0x80 in its low byte, so red is 0x80 and green and blue are 0xFF.
    EXPECT_EQ(ToQColor(clLightCyan, palette), QColor(0x80, 0xFF, 0xFF));
    EXPECT_EQ(ToQColor(clCyan, palette), QColor(0xCC, 0xE6, 0xFF));
    EXPECT_FALSE(ToQColor(clNone, palette).isValid());
    EXPECT_FALSE(ToQColor(clDefault, palette).isValid());
}

TEST(Colours, SystemColoursComeFromThePalette)
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Base, QColor(4, 5, 6));
    palette.setColor(QPalette::WindowText, QColor(7, 8, 9));
    EXPECT_EQ(ToQColor(clBtnFace, palette), QColor(1, 2, 3));
    EXPECT_EQ(ToQColor(clWindow, palette), QColor(4, 5, 6));
    EXPECT_EQ(ToQColor(clWindowText, palette), QColor(7, 8, 9));
}
