/*
 * Tests the main window TKalvo_Main against a ProgramEnvironment built before it, because the
 * window reads its settings when it is made. The environment takes a list of texts, the first for
 * the settings file and the second for the desktop file, plus a station number that the tests
 * compare with ADMINSTATION. Most checks drive the window through SendCommand to MAIN, or through
 * its actions, and observe the results. RecordingHandler catches the commands the window sends to
 * a tab's or window's handler.
 */
#include "support/FormTestSupport.h"

#include "app/Kalvo_Main.h"
#include "ui/Zeb_ColumnGrid.h"
#include "ui/Zeb_ExitForm.h"
#include "ui/Zeb_LogViewFrame.h"
#include "ui/Zeb_SetupForm.h"
#include "ui/Zeb_SetupPages.h"
#include "ui/Zeb_StatusBar.h"

#include <QAction>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Caption:value pairs for the tab order. The test below expects the listed order and no tab for
// the pair with 20.
const QString kOrder = QString::fromUtf8("[DEFAULT]\r\nTABSHEETORDER=Lager:40,Adressen:30,Aufträge:20,OP-Liste:80\r\n");

QAction *actionNamed(TKalvo_Main &main, const QString &name)
{
    for (QAction *action : main.Actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

} // namespace

TEST(KalvoMain, TabsFollowTheOrderAndTwentyCreatesNone)
{
    ProgramEnvironment program({kOrder});
    TKalvo_Main main;
    EXPECT_EQ(main.TabCaptions(), (QStringList{"Lager", "Adressen", "OP-Liste"}));
}

TEST(KalvoMain, DefaultTabsWithoutSettings)
{
    ProgramEnvironment program;
    TKalvo_Main main;
    // Without settings the window makes five default tabs in this order.
    EXPECT_EQ(main.TabCaptions(), (QStringList{"Adressen", "Lager", "FestTexte", "Stammdaten", "OP-Liste"}));
}

TEST(KalvoMain, EnableActionsFiveAndSevenFalse)
{
    ProgramEnvironment program;
    TKalvo_Main main;
    // ENABLEACTIONS takes tags, then a state after ';'. SendCommand answers false here even though
    // the switch takes effect.
    EXPECT_FALSE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("ENABLEACTIONS"), QStringLiteral("5,7;FALSE")));
    int switchedOff = 0;
    for (QAction *action : main.Actions()) {
        const int tag = TMainForm::ActionTag(action);
        const bool handler = TMainForm::HasExecuteHandler(action);
        const std::string name = action->objectName().toStdString();
        // Actions without an execute handler are off regardless of tags; tags 5 and 7 are off;
        // every other action is on.
        if (!handler || tag == 5 || tag == 7) {
            EXPECT_FALSE(action->isEnabled()) << name;
            switchedOff += (tag == 5 || tag == 7) ? 1 : 0;
        } else {
            EXPECT_TRUE(action->isEnabled()) << name;
        }
    }
    // Exactly three actions carry tag 5 or 7.
    EXPECT_EQ(switchedOff, 3); // restore and both window sizes
    EXPECT_FALSE(main.Action_Restore->isEnabled());
    EXPECT_FALSE(main.Action_1024x768->isEnabled());
    EXPECT_TRUE(main.Action_Backup->isEnabled());
    EXPECT_TRUE(main.FileExit1->isEnabled()); // tag 0 is never switched

    // The listed tags take the given state and the other tagged actions take the opposite one, so
    // Backup, which was on after the first call, is now off.
    SendCommand(QStringLiteral("MAIN"), QStringLiteral("ENABLEACTIONS"), QStringLiteral("5;TRUE"));
    EXPECT_TRUE(main.Action_Restore->isEnabled());
    EXPECT_FALSE(main.Action_Backup->isEnabled());
}

TEST(KalvoMain, StatusAndProgressReachTheMainStatusBar)
{
    ProgramEnvironment program;
    TKalvo_Main main;
    TZebStatusBar *bar = main.StatusBar1;
    // Four panels are expected; panel 2 carries status text and panel 1 progress in this test.
    ASSERT_EQ(bar->panelCount(), 4);
    bar->panel(2)->setText(QStringLiteral("vorher"));
    // @clear empties the panel's text but still applies the colour.
    EXPECT_TRUE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("STATUS"), QStringLiteral("@clear;clRed;2")));
    EXPECT_EQ(bar->panel(2)->text(), QString());
    EXPECT_EQ(bar->panel(2)->colour(), clRed);
    // A panel id beyond the four panels is still answered with true.
    EXPECT_TRUE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("STATUS"), QStringLiteral("weit;clRed;9")));
    // MAINPROGRESS takes panel, count and maximum, and turns panel 1 into a progress bar with
    // maximum 200.
    EXPECT_TRUE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("MAINPROGRESS"), QStringLiteral("1,50,200")));
    EXPECT_TRUE(bar->panel(1)->isProgress());
    EXPECT_EQ(bar->panel(1)->maximum(), 200);
}

TEST(KalvoMain, MainCommands)
{
    ProgramEnvironment program({kOrder});
    TKalvo_Main main;
    // HORIZSCROLLBAR sets the horizontal range and the page control's minimum width; a value that
    // is not a number leaves the vertical range at 0. Both commands answer false.
    EXPECT_FALSE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("HORIZSCROLLBAR"), QStringLiteral("1490")));
    EXPECT_FALSE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("VERTSCROLLBAR"), QStringLiteral("viel")));
    EXPECT_EQ(main.ScrollRanges(), QSize(1490, 0));
    EXPECT_EQ(main.PageControl->minimumWidth(), 1490);

    EXPECT_FALSE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("SETMAINCAPTION"), QStringLiteral("Teeladen")));
    // The caption carries the version in parentheses after the given text and ends with station
    // and user.
    EXPECT_TRUE(main.windowTitle().startsWith(QStringLiteral("Teeladen (V") + Identity().versionText + ")"));
    EXPECT_TRUE(main.windowTitle().endsWith(QStringLiteral("Station: 1    User: tester")));

    // The caption is matched without regard to case.
    EXPECT_TRUE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("ACTIVATE_TS"), QStringLiteral("op-liste")));
    EXPECT_EQ(main.ActiveTabCaption(), QStringLiteral("OP-Liste"));
    // An unknown caption answers true but leaves the active tab unchanged.
    EXPECT_TRUE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("ACTIVATE_TS"), QStringLiteral("Gibt es nicht")));
    EXPECT_EQ(main.ActiveTabCaption(), QStringLiteral("OP-Liste"));

    // An unknown command answers false. Help(0) lists MAIN's commands separated by '|'.
    EXPECT_FALSE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("MAINTABODER"), QStringLiteral("Lager:40")));
    EXPECT_EQ(main.Help(0), QStringLiteral("MAINPROGRESS <PanelD>,<Count>,<MaxCount>|STATUS    "
                                           "<PanelText,@Clear>;<PanelColor>;<PanelID>||CLOSEKALVO  - Kalvo mit "
                                           "Nachfrage und Timeout beenden|EXIT   - Kalvo beenden|HORIZSCROLLBAR  "
                                           "<Pixel>|VERTSCROLLBAR   <Pixel>|"));
}

TEST(KalvoMain, CountdownAndExit)
{
    ProgramEnvironment program;
    TKalvo_Main main;
    main.show();
    QSignalSpy closed(&main, &TMainForm::Closed);
    // CLOSEKALVO opens the exit window; EXIT with CANCEL sent to MAIN closes that window and
    // leaves the main window open.
    EXPECT_TRUE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("CLOSEKALVO"), QStringLiteral("-20")));
    ASSERT_NE(Zeb_ExitForm(), nullptr);
    EXPECT_TRUE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("EXIT"), QStringLiteral("CANCEL")));
    EXPECT_EQ(Zeb_ExitForm(), nullptr);
    // Deferred deletions are run, so a close that was pending would show up in the spy.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(main.isVisible());
    // EXIT addressed to "*" with no parameters hides the main window and emits Closed once.
    EXPECT_TRUE(SendCommand(QStringLiteral("*"), QStringLiteral("EXIT"), QString()));
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(closed.count(), 1);
}

TEST(KalvoMain, FirstShowActivatesTheTabClosesTheStartWindowAndSetsTheCaption)
{
    ProgramEnvironment program({kOrder});
    RecordingHandler lager(QStringLiteral("Lager"));
    RecordingHandler startup(QStringLiteral("STARTUP"));
    TKalvo_Main main;
    main.show();
    // The first show sends ACTIVATE_TS with its caption to the first tab's handler, Lager under
    // kOrder, and CLOSEFORM to STARTUP.
    ASSERT_EQ(lager.calls.size(), 1u);
    EXPECT_EQ(lager.calls[0].command, QStringLiteral("ACTIVATE_TS"));
    EXPECT_EQ(lager.calls[0].parameters, QStringLiteral("Lager"));
    EXPECT_EQ(startup.commands(), QStringList{"CLOSEFORM"});
    EXPECT_TRUE(main.windowTitle().startsWith(QStringLiteral("Kalvorix (V")));
    EXPECT_EQ(main.MainStatusBar(), main.StatusBar1);
    EXPECT_EQ(MainWindowForm(), &main);
    main.hide();
    main.show();
    EXPECT_EQ(startup.calls.size(), 1u); // only the first show
}

TEST(KalvoMain, AdministratorActionsOnlyForAdministrators)
{
    {
        // Station 1 matches ADMINSTATION and gets backup, restore, pack and the log file; import
        // stays off without an import window.
        ProgramEnvironment program({QStringLiteral("[SECURITY]\r\nADMINSTATION=1\r\n")}, 1);
        TKalvo_Main main;
        main.show();
        EXPECT_TRUE(main.Action_Backup->isEnabled());
        EXPECT_TRUE(main.Action_Restore->isEnabled());
        EXPECT_TRUE(main.Action_Pack->isEnabled());
        EXPECT_FALSE(main.Action_ImportData->isEnabled()); // no import window yet
        EXPECT_TRUE(main.Action_ShowlogFile->isEnabled());
    }
    {
        // Station 2 loses the administrator actions but keeps database info.
        ProgramEnvironment program({QStringLiteral("[SECURITY]\r\nADMINSTATION=1\r\n")}, 2);
        TKalvo_Main main;
        main.show();
        EXPECT_FALSE(main.Action_Backup->isEnabled());
        EXPECT_FALSE(main.Action_Restore->isEnabled());
        EXPECT_FALSE(main.Action_Pack->isEnabled());
        EXPECT_TRUE(main.Action_ShowDBInfo->isEnabled());
        EXPECT_FALSE(main.Action_ShowlogFile->isEnabled());
    }
}

TEST(KalvoMain, ShowLogFileOpensTheLogViewerOnAdministratorStationsOnly)
{
    {
        // SHOWLOGFILE answers false on both stations; on station 2 neither the command nor the
        // action opens a viewer.
        ProgramEnvironment program({QStringLiteral("[SECURITY]\r\nADMINSTATION=1\r\n")}, 2);
        TKalvo_Main main;
        EXPECT_FALSE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("SHOWLOGFILE"), QString()));
        main.Action_ShowlogFile->trigger();
        EXPECT_EQ(LogViewerForm(), nullptr);
    }
    {
        ProgramEnvironment program({QStringLiteral("[SECURITY]\r\nADMINSTATION=1\r\n")}, 1);
        TKalvo_Main main;
        EXPECT_FALSE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("SHOWLOGFILE"), QString()));
        TZebLogViewForm *viewer = LogViewerForm();
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isVisible());
        // On the administrator station, the action brings back the viewer that is already open
        // instead of making a second one.
        main.Action_ShowlogFile->trigger();
        EXPECT_EQ(LogViewerForm(), viewer);
        // The test waits until the viewer's grid has rows and is no longer busy before the viewer
        // is deleted.
        EXPECT_TRUE(WaitUntil([viewer] { return viewer->Frame->Grid->RowCount() > 0 && !viewer->Frame->IsBusy(); }));
        delete viewer;
        // Deleting the viewer clears the pointer that LogViewerForm returns.
        EXPECT_EQ(LogViewerForm(), nullptr);
    }
}

TEST(KalvoMain, ChangingTheTabActivatesItsFrameAndHighlightsIt)
{
    // HighLightActiveTabsheet=1 gives the active tab's text the palette's highlight colour.
    ProgramEnvironment program({kOrder + QStringLiteral("[STYLE]\r\nHighLightActiveTabsheet=1\r\n")});
    RecordingHandler adressen(QStringLiteral("Adressen"));
    TKalvo_Main main;
    main.show();
    const QColor highlight = main.palette().color(QPalette::Highlight);
    EXPECT_EQ(main.PageControl->tabBar()->tabTextColor(0), highlight);
    // Index 1 is Adressen under kOrder. Changing the tab sends ACTIVATE_TS with the caption to
    // that tab's handler and moves the highlight.
    main.PageControl->setCurrentIndex(1);
    ASSERT_EQ(adressen.calls.size(), 1u);
    EXPECT_EQ(adressen.calls[0].command, QStringLiteral("ACTIVATE_TS"));
    EXPECT_EQ(adressen.calls[0].parameters, QStringLiteral("Adressen"));
    EXPECT_EQ(main.PageControl->tabBar()->tabTextColor(1), highlight);
    EXPECT_NE(main.PageControl->tabBar()->tabTextColor(0), highlight);
}

TEST(KalvoMain, ActionsSendTheirCommandsToTheActiveTab)
{
    ProgramEnvironment program({kOrder});
    RecordingHandler lager(QStringLiteral("Lager"));
    TKalvo_Main main;
    // The commands go to the handler of the active tab, Lager here, without the window being
    // shown. SHOWHIDDENFIELDS sends TRUE, then FALSE, on successive triggers.
    main.Action_ShowHiddenFields->trigger();
    main.Action_ShowHiddenFields->trigger();
    main.Action_FilterBezahlt->trigger();
    main.Action_Refresh->trigger();
    main.Action_FR3Designer->trigger();
    main.Action_PrintLabel->trigger();
    main.Action_OptimizeView->trigger();
    ASSERT_EQ(lager.calls.size(), 7u);
    EXPECT_EQ(lager.commands(), (QStringList{"SHOWHIDDENFIELDS", "SHOWHIDDENFIELDS", "HIDEAUFTRAGDATA", "REFRESH",
                                             "PRINTMENUEDIT", "PRINTLABELEDIT", "OPTIMIZEFRAME"}));
    EXPECT_EQ(lager.calls[0].parameters, QStringLiteral("TRUE"));
    EXPECT_EQ(lager.calls[1].parameters, QStringLiteral("FALSE"));
    EXPECT_EQ(lager.calls[2].parameters, QStringLiteral("TRUE"));
    // After the filter action sends HIDEAUFTRAGDATA with TRUE, its caption is the one checked
    // here.
    EXPECT_EQ(main.Action_FilterBezahlt->text(), QStringLiteral("Bezahlte Aufträge ausblenden"));
}

TEST(KalvoMain, WindowSizeAndScrollBarActions)
{
    ProgramEnvironment program;
    TKalvo_Main main;
    main.show();
    main.Action_1024x768->trigger();
    EXPECT_EQ(main.size(), QSize(1024, 768));
    // SetScrollBars sets the ranges in use to 1490 by 800, while the desktop file records the
    // values checked below.
    main.Action_SetScrollBars->trigger();
    EXPECT_EQ(main.ScrollRanges(), QSize(1490, 800));
    const QString saved = program.SavedDesktop();
    EXPECT_TRUE(saved.contains(QStringLiteral("HorizScrollRange=995"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("VertScrollRange=731")));
}

TEST(KalvoMain, ScrollRangesComeBackFromTheDesktopFile)
{
    // The second text is the desktop file; its KALVO_MAIN ranges are read when the window is made.
    ProgramEnvironment program(
        {QString(), QStringLiteral("[KALVO_MAIN]\r\nHorizScrollRange=900\r\nVertScrollRange=650\r\n")});
    TKalvo_Main main;
    EXPECT_EQ(main.ScrollRanges(), QSize(900, 650));
}

TEST(KalvoMain, TheWindowComesBackAtTheSamePlaceAndSize)
{
    ProgramEnvironment program;
    {
        TKalvo_Main main;
        main.show();
        main.move(30, 20);
        main.resize(640, 480);
        // Closing writes the position and size under [KALVO_MAIN], and the next window in the same
        // environment restores them when shown.
        main.close();
    }
    const QString saved = program.SavedDesktop();
    EXPECT_TRUE(saved.contains(QStringLiteral("[KALVO_MAIN]"))) << saved.toStdString();
    TKalvo_Main again;
    again.show();
    EXPECT_EQ(again.pos(), QPoint(30, 20));
    EXPECT_EQ(again.size(), QSize(640, 480));
}

TEST(KalvoMain, TheAboutActionOpensTheInformationWindow)
{
    ProgramEnvironment program;
    TKalvo_Main main;
    main.show();
    main.Action_ShowProgInfo->trigger();
    // The info window is a child of the main window, found by its object name.
    QWidget *info = main.findChild<QWidget *>(QStringLiteral("InfoForm"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Info über ..."));
}

TEST(KalvoMain, TheClockPanelShowsDateAndTimeWhenEnabled)
{
    {
        ProgramEnvironment program;
        TKalvo_Main main;
        // The clock shows the date as dd.mm.yyyy, two spaces, then hh:mm:ss.
        const QString clock = main.StatusBar1->panel(TMainForm::kClockPanel)->text();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}  \\d\\d:\\d\\d:\\d\\d$"))
                        .match(clock)
                        .hasMatch())
            << clock.toStdString();
    }
    {
        // EnableClock=0 leaves the clock panel empty.
        ProgramEnvironment program({QStringLiteral("[DEFAULT]\r\nEnableClock=0\r\n")});
        TKalvo_Main main;
        EXPECT_EQ(main.StatusBar1->panel(TMainForm::kClockPanel)->text(), QString());
    }
}

TEST(KalvoMain, SettingsStayReachableInBrowseModeAndOpenOnGeneral)
{
    ProgramEnvironment program({QStringLiteral("[SECURITY]\r\nADMINSTATION=1\r\n")});
    RegisterCoreSetupPages();
    TKalvo_Main main;
    // What a mask in browse mode sends.
    SendCommand(QStringLiteral("MAIN"), QStringLiteral("EnableActions"), QStringLiteral("80;true"));
    ASSERT_TRUE(main.Action_Setup->isEnabled());
    main.Action_Setup->trigger();
    TSetupForm *form = OpenSettingsForm();
    ASSERT_NE(form, nullptr);
    EXPECT_NE(dynamic_cast<TKalvo_SetupForm *>(form), nullptr);
    ASSERT_NE(form->CurrentPage(), nullptr);
    // The settings window opens on the page tagged 100.
    EXPECT_EQ(form->CurrentPage()->Tag(), 100);
    // A second trigger brings the same window to the front.
    main.Action_Setup->trigger();
    EXPECT_EQ(OpenSettingsForm(), form);
    delete form;
    // The setup pages are registered globally, so they are cleared for the tests that follow.
    ClearSetupPages();
}
