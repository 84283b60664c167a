/*
 * Checks the geometry helpers for windows: snapping side forms to the main window and moving them
 * with it, fitting stored form rectangles into the desktop, scroll ranges from the window size,
 * placing a drop-down list, and laying out message box texts with their alignment, default-button
 * letter and options. Each helper gets rectangles and numbers, so each test compares its result
 * with numbers worked out by hand.
 */
#include "core/Zeb_Geometry.h"

#include <gtest/gtest.h>

namespace {

// Its bottom edge is at 700.
const QRect kMain(400, 100, 800, 600); // left 400, right edge 1200, top 100

} // namespace

TEST(Snapping, FormsNearTheMainWindowSnapToItsSides)
{
    struct Case {
        const char *what;
        QRect form;
        int side;
        QPoint topLeft;
    };
    // Left snapping puts the form at (400 - 300, 100) = (100, 100). A right edge 60 px from the
    // main window's left edge, outside or inside, snaps, but 70 px does not; the top may be 70 px
    // higher but not 71 px lower. On the right side the form moves to (1200, 100); a left edge 69
    // px inside still snaps, but 70 px outside does not.
    const Case cases[] = {
        {"right edge 60 px left of main, top 50 px lower", QRect(40, 150, 300, 200), SnapLeft, QPoint(100, 100)},
        {"right edge 60 px inside main", QRect(160, 150, 300, 200), SnapLeft, QPoint(100, 100)},
        {"right edge 70 px away", QRect(30, 150, 300, 200), SnapNone, QPoint(30, 150)},
        {"top 70 px higher still counts", QRect(40, 30, 300, 200), SnapLeft, QPoint(100, 100)},
        {"top 71 px lower is too far", QRect(40, 171, 300, 200), SnapNone, QPoint(40, 171)},
        {"left edge 60 px right of main", QRect(1260, 80, 300, 200), SnapRight, QPoint(1200, 100)},
        {"left edge 69 px inside main", QRect(1131, 80, 300, 200), SnapRight, QPoint(1200, 100)},
        {"left edge 70 px right of main", QRect(1270, 80, 300, 200), SnapNone, QPoint(1270, 80)},
        {"far away", QRect(0, 700, 300, 200), SnapNone, QPoint(0, 700)},
    };
    for (const Case &c : cases) {
        const SnapResult result = SnapToMainWindow(c.form, kMain);
        EXPECT_EQ(result.side, c.side) << c.what;
        EXPECT_EQ(result.topLeft, c.topLeft) << c.what;
    }
}

TEST(Snapping, SnappedFormsFollowTheMainWindow)
{
    const QRect form(0, 0, 250, 300);
    const QRect moved(600, 40, 800, 600);
    // Left: 600 - 250 = 350 at the main top 40. Right: the main right edge 600 + 800 = 1400.
    EXPECT_EQ(SnappedPosition(form, moved, SnapLeft), QPoint(350, 40));
    EXPECT_EQ(SnappedPosition(form, moved, SnapRight), QPoint(1400, 40));
    // With no side, the form keeps its own position.
    EXPECT_EQ(SnappedPosition(form, moved, SnapNone), QPoint(0, 0));
}

TEST(PositionMemory, FormsAreFittedToTheDesktop)
{
    const QRect desktop(0, 0, 1280, 1024);
    struct Case {
        const char *what;
        QRect form;
        QRect fitted;
    };
    // Only forms wider or taller than the desktop shrink, to 1279 or 1023; a form exactly 1280
    // wide keeps its size. Overhangs move back: 1100 + 300 = 1400 moves left to 980, 900 + 200 =
    // 1100 moves up to 824, and 1600 - 1279 leaves x at 1.
    const Case cases[] = {
        {"inside stays", QRect(10, 20, 300, 200), QRect(10, 20, 300, 200)},
        {"wider than the desktop", QRect(0, 0, 1500, 200), QRect(0, 0, 1279, 200)},
        {"taller than the desktop", QRect(5, 0, 300, 2000), QRect(5, 0, 300, 1023)},
        {"too wide and too far right", QRect(600, 0, 1500, 200), QRect(1, 0, 1279, 200)},
        {"past the right edge", QRect(1100, 20, 300, 200), QRect(980, 20, 300, 200)},
        {"past the bottom edge", QRect(10, 900, 300, 200), QRect(10, 824, 300, 200)},
        {"negative position", QRect(-50, -10, 300, 200), QRect(0, 0, 300, 200)},
        {"exactly the desktop width", QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitToDesktop(c.form, desktop), c.fitted) << c.what;
}

TEST(PositionMemory, FittingRespectsADesktopNotAtTheOrigin)
{
    const QRect desktop(1920, 0, 1280, 1024);
    // 3100 + 300 = 3400 passes the right edge 3200, so x becomes 2900; x 1800 lies left of the
    // desktop and moves to 1920.
    EXPECT_EQ(FitToDesktop(QRect(3100, 10, 300, 200), desktop), QRect(2900, 10, 300, 200));
    EXPECT_EQ(FitToDesktop(QRect(1800, 10, 300, 200), desktop), QRect(1920, 10, 300, 200));
}

TEST(MainWindow, ScrollRangesFollowTheWindowSize)
{
    // Both sizes lose 29 in width and 37 in height: 1024 - 29 = 995 and 768 - 37 = 731.
    EXPECT_EQ(ScrollRangesFor(QSize(1024, 768)), QSize(995, 731));
    EXPECT_EQ(ScrollRangesFor(QSize(1280, 1024)), QSize(1251, 987));
}

namespace {

// A 1280 by 1024 screen, a main window ending at 900 and 15-pixel lines serve as the base of every
// ListChoice test.
ListPlacement placement(QRect control, int items, int longest = 5)
{
    ListPlacement p;
    p.control = control;
    p.fontSize = 8;
    p.longestItem = longest;
    p.lineHeight = 15;
    p.itemCount = items;
    p.screen = QRect(0, 0, 1280, 1024);
    p.mainWindowBottom = 900;
    return p;
}

} // namespace

TEST(ListChoice, WindowOpensBelowTheControl)
{
    // 4 items: height 15 * 5 + 3 = 78; width max(40, 100, 8 * 5).
    EXPECT_EQ(ListWindowRect(placement(QRect(200, 300, 100, 22), 4)), QRect(199, 322, 100, 78));
}

TEST(ListChoice, WidthIsTheLargestOfMinimumControlAndItems)
{
    // 2 * 8 = 16 gives way to the minimum 40, 30 * 8 = 240 beats the control, and 3 * 8 = 24 gives
    // way to the control's 120.
    EXPECT_EQ(ListWindowRect(placement(QRect(200, 300, 20, 22), 1, 2)).width(), 40);
    EXPECT_EQ(ListWindowRect(placement(QRect(200, 300, 20, 22), 1, 30)).width(), 240);
    EXPECT_EQ(ListWindowRect(placement(QRect(200, 300, 120, 22), 1, 3)).width(), 120);
}

TEST(ListChoice, WindowOpensAboveWhenItWouldPassTheMainWindowBottom)
{
    // Below the control (bottom 850) it would end at 928, past the main window bottom 900.
    const QRect rect = ListWindowRect(placement(QRect(200, 828, 100, 22), 4));
    // top = 850 - 78 - 22 - 2
    EXPECT_EQ(rect, QRect(199, 748, 100, 78));
}

TEST(ListChoice, LongListsEndTwoLinesAboveTheScreenBottom)
{
    ListPlacement p = placement(QRect(200, 100, 100, 22), 100);
    p.mainWindowBottom = 1024;
    const QRect rect = ListWindowRect(p);
    // The top is just below the control (100 + 22), and the bottom stops two lines of 15 above the
    // screen bottom.
    EXPECT_EQ(rect.width(), 120);
    EXPECT_EQ(rect.top(), 122);
    EXPECT_EQ(rect.top() + rect.height(), 1024 - 30);
}

TEST(ListChoice, ShortenedListBelowTheMainWindowGoesAboveButStaysOnScreen)
{
    ListPlacement p = placement(QRect(200, 100, 100, 22), 100);
    p.mainWindowBottom = 600;
    const QRect rect = ListWindowRect(p);
    EXPECT_GE(rect.top(), 0);
    // The height is the same 872 as below the control, but the window is put above and must not
    // start above the screen.
    EXPECT_EQ(rect.height(), 1024 - 30 - 122);
}

TEST(MessageLayout, LinesAlignmentAndPadding)
{
    struct Case {
        const char *text;
        QStringList lines;
        Qt::Alignment alignment;
    };
    // The first character sets the alignment: "<" left, ">" right, "|" centred, anything else
    // centred. ";", "^" and a line end break the line, and a run of them makes one break. Shorter
    // lines are padded to the longest, and the text in braces is not shown.
    const Case cases[] = {
        {"<Erste Zeile;zwei", {"Erste Zeile", "zwei       "}, Qt::AlignLeft},
        {">abc^a", {"abc", "  a"}, Qt::AlignRight},
        {"|abcde;a", {"abcde", "  a  "}, Qt::AlignHCenter},
        {" abc;;;^a", {"abc", " a "}, Qt::AlignHCenter},
        {"Text ohne Zeichen", {"Text ohne Zeichen"}, Qt::AlignHCenter},
        {"<eins\r\nzwei", {"eins", "zwei"}, Qt::AlignLeft},
        {"<Frage?{j}", {"Frage?"}, Qt::AlignLeft},
    };
    for (const Case &c : cases) {
        const MessageLayout layout = LayoutMessageText(QString::fromLatin1(c.text));
        EXPECT_EQ(layout.lines, c.lines) << c.text;
        EXPECT_EQ(layout.alignment, c.alignment) << c.text;
    }
}

TEST(MessageLayout, DefaultButtonLettersAndOptions)
{
    struct Case {
        const char *text;
        bool hasLetter;
        MsgButton button;
        bool refuseEnter;
        const char *colour;
    };
    // A capital letter sets the default button; a lower-case letter sets it too but also refuses
    // an immediate Enter. An unknown letter such as X gives No. Colour comes after a comma or in a
    // second pair of braces, and empty braces set no letter.
    const Case cases[] = {
        {"Löschen?{J}", true, MsgButton::Yes, false, ""},
        {"Löschen?{j}", true, MsgButton::Yes, true, ""},
        {"Löschen?{y}", true, MsgButton::Yes, true, ""},
        {"Löschen?{N}", true, MsgButton::No, false, ""},
        {"Weiter?{C}", true, MsgButton::Cancel, false, ""},
        {"Weiter?{o}", true, MsgButton::OK, true, ""},
        {"Weiter?{A}", true, MsgButton::All, false, ""},
        {"Weiter?{B}", true, MsgButton::Abort, false, ""},
        {"Weiter?{I}", true, MsgButton::Ignore, false, ""},
        {"Weiter?{R}", true, MsgButton::Retry, false, ""},
        {"Weiter?{X}", true, MsgButton::No, false, ""},
        {"Weiter?{J,Color=clYellow}", true, MsgButton::Yes, false, "clYellow"},
        {"Achtung{}{Color=$00FF00}", false, MsgButton::No, false, "$00FF00"},
        {"Ohne Optionen", false, MsgButton::No, false, ""},
    };
    for (const Case &c : cases) {
        const MessageLayout layout = LayoutMessageText(QString::fromUtf8(c.text));
        EXPECT_EQ(layout.hasButtonLetter, c.hasLetter) << c.text;
        EXPECT_EQ(layout.defaultButton, c.button) << c.text;
        EXPECT_EQ(layout.refuseImmediateEnter, c.refuseEnter) << c.text;
        EXPECT_EQ(layout.colourText, QString::fromLatin1(c.colour)) << c.text;
    }
}

TEST(MessageLayout, BoxHeightGrowsWithTheLines)
{
    EXPECT_EQ(MessageBoxHeight(13, 1), 13 * 11);
    EXPECT_EQ(MessageBoxHeight(13, 9), 13 * 19);
    EXPECT_EQ(MessageBoxHeight(13, 10), 13 * 21);
}
