/*
 * Checks how status bar commands are read and applied. The free functions turn a panel number into
 * an index among `count` panels, split "text;colour;panel" and progress parameters into requests,
 * and pick a panel's enabled state and background. The fixture builds a bar with three labelled
 * panels and checks that applyStatus and applyProgress change only the panel addressed. A bar with
 * no panels handles neither command.
 */
#include "ui/Zeb_StatusBar.h"

#include "support/BusTestSupport.h"

#include <gtest/gtest.h>

TEST(StatusParams, PanelNumbers)
{
    struct Case {
        int number;
        int count;
        int expected;
    };
    // An index below count is kept and one at or above it gives -1; a negative one counts from the
    // end (-1 of 3 is 2) and is clamped at 0 (-7 gives 0); with no panels the answer is always -1.
    const Case cases[] = {
        {0, 3, 0}, {1, 3, 1}, {2, 3, 2}, {3, 3, -1}, {9, 3, -1}, {-1, 3, 2}, {-3, 3, 0}, {-7, 3, 0}, {1, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResolveStatusPanel(c.number, c.count), c.expected) << c.number << " of " << c.count;
}

TEST(StatusParams, TextColourAndPanel)
{
    struct Case {
        const char *params;
        const char *text;
        TColor colour;
        int panel;
    };
    // "@clear" in any letter case, or "_", empties the text; '&' is removed; a colour is a name or
    // a '$' number, and anything else falls back to clBtnFace; a missing panel means 1, and panels
    // resolve as in PanelNumbers.
    const Case cases[] = {
        {"@clear;clRed;2", "", clRed, 2},
        {"@CLEAR", "", clBtnFace, 1},
        {"_;clLime;0", "", 0x00FF00, 0},
        {"&Speichern fertig", "Speichern fertig", clBtnFace, 1},
        {"Suche...;$00FFFF;-1", "Suche...", 0x00FFFF, 2},
        {"Text;clRed;9", "Text", clRed, -1},
        {"Text;keine Farbe;1", "Text", clBtnFace, 1},
        {"", "", clBtnFace, 1},
    };
    for (const Case &c : cases) {
        const StatusRequest request = ParseStatusParams(QString::fromLatin1(c.params), 3);
        EXPECT_EQ(request.text, QString::fromLatin1(c.text)) << c.params;
        EXPECT_EQ(request.colour, c.colour) << c.params;
        EXPECT_EQ(request.panel, c.panel) << c.params;
    }
}

TEST(StatusParams, MainProgressFields)
{
    struct Case {
        const char *params;
        int panel;
        int position;
        int maximum;
    };
    // ',', '=', '/', '|' and a space all separate the fields; an empty string gives panel 1 and
    // zeros; unlike status panels, 8 is clamped to the last panel and -4 to 0, a non-number panel
    // means 1, and with no panels it gives -1.
    const Case cases[] = {
        {"1,50,0", 1, 50, 0}, {"1,50,200", 1, 50, 200}, {"2=7/9", 2, 7, 9},  {"0|3 4", 0, 3, 4},
        {"", 1, 0, 0},        {"8,1,2", 2, 1, 2},       {"-4,1,2", 0, 1, 2}, {"x,1,2", 1, 1, 2},
    };
    for (const Case &c : cases) {
        const ProgressRequest request = ParseMainProgress(QString::fromLatin1(c.params), 3);
        EXPECT_EQ(request.panel, c.panel) << c.params;
        EXPECT_EQ(request.position, c.position) << c.params;
        EXPECT_EQ(request.maximum, c.maximum) << c.params;
    }
    EXPECT_EQ(ParseMainProgress("1,2,3", 0).panel, -1);
}

TEST(StatusParams, PanelLook)
{
    // A panel whose colour equals the text colour is disabled and drawn in clBtnFace; any other
    // colour is enabled and used as its background.
    EXPECT_TRUE(PanelLookFor(clRed, clWindowText).enabled);
    EXPECT_EQ(PanelLookFor(clRed, clWindowText).background, clRed);
    EXPECT_FALSE(PanelLookFor(clWindowText, clWindowText).enabled);
    EXPECT_EQ(PanelLookFor(clWindowText, clWindowText).background, clBtnFace);
}

class StatusBarWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar = std::make_unique<TZebStatusBar>();
        for (int i = 0; i < 3; ++i)
            bar->addPanel(80, 1)->setText(QStringLiteral("Panel %1").arg(i));
        bar->show();
    }
    std::unique_ptr<TZebStatusBar> bar;
};

TEST_F(StatusBarWidget, StatusClearsAndColoursPanelTwo)
{
    ASSERT_TRUE(bar->applyStatus("@clear;clRed;2"));
    EXPECT_EQ(bar->panel(2)->text(), "");
    EXPECT_EQ(bar->panel(2)->colour(), clRed);
    EXPECT_TRUE(bar->panel(2)->isEnabled());
    // The named colour also reaches the panel's palette as its window colour.
    EXPECT_EQ(bar->panel(2)->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(bar->panel(0)->text(), "Panel 0");
    EXPECT_EQ(bar->panel(1)->text(), "Panel 1");
}

TEST_F(StatusBarWidget, StatusBeyondTheLastPanelChangesNothing)
{
    EXPECT_TRUE(bar->applyStatus("Neu;clRed;9"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar->panel(i)->text(), QStringLiteral("Panel %1").arg(i));
        EXPECT_EQ(bar->panel(i)->colour(), clBtnFace);
    }
}

TEST_F(StatusBarWidget, StatusSetsTextAndHintOfTheDefaultPanel)
{
    ASSERT_TRUE(bar->applyStatus("Daten &geladen"));
    EXPECT_EQ(bar->panel(1)->text(), "Daten geladen");
    EXPECT_EQ(bar->panel(1)->toolTip(), "Daten geladen");
}

TEST_F(StatusBarWidget, PanelInTheFontColourIsDisabled)
{
    ASSERT_TRUE(bar->applyStatus("grau;clWindowText;0"));
    EXPECT_FALSE(bar->panel(0)->isEnabled());
    ASSERT_TRUE(bar->applyStatus("wieder;clYellow;0"));
    EXPECT_TRUE(bar->panel(0)->isEnabled());
}

TEST_F(StatusBarWidget, MainProgressSwitchesBetweenTextAndProgress)
{
    ASSERT_TRUE(bar->applyProgress("1,50,200"));
    EXPECT_TRUE(bar->panel(1)->isProgress());
    EXPECT_EQ(bar->panel(1)->position(), 50);
    EXPECT_EQ(bar->panel(1)->maximum(), 200);
    // A maximum of 0 turns the panel back into text and shows the text it had before.
    ASSERT_TRUE(bar->applyProgress("1,50,0"));
    EXPECT_FALSE(bar->panel(1)->isProgress());
    EXPECT_EQ(bar->panel(1)->text(), "Panel 1");
}

TEST(StatusBarWithoutPanels, CommandsAreNotHandled)
{
    TZebStatusBar bar;
    EXPECT_FALSE(bar.applyStatus("Text"));
    EXPECT_FALSE(bar.applyProgress("1,2,3"));
}
