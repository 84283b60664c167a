/*
 * Exercises TBaseForm through GoogleTest cases covering its STATUS, MAINPROGRESS, EXIT, REBOOT and
 * SHUTDOWN commands, its Help text, caption translation, font raising, saving of the main
 * configuration and snapping to the main window. Most tests first build a ProgramEnvironment,
 * whose string list supplies configuration and translation file contents. Each test then creates a
 * form and drives it through SendCommand to a handler name, or through show, close, move and
 * MoveEnded. Results are checked on widgets, the written INI file, the log or recorded trace
 * lines. Tests that call SetMainWindowForm reset it to nullptr at the end, so no later test sees a
 * destroyed main window.
 */
#include "support/FormTestSupport.h"

#include "core/Zeb_Geometry.h"
#include "ui/Zeb_BaseForm.h"
#include "ui/Zeb_StatusBar.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// A form with a status bar of three panels, registered as FORM.
class StatusForm : public TBaseForm {
public:
    StatusForm()
    {
        setObjectName(QStringLiteral("StatusForm"));
        auto *layout = new QVBoxLayout(this);
        bar = new TZebStatusBar(this);
        // Each panel gets a distinct text P0 to P2, so a test can tell exactly which panel a
        // command changed.
        for (int i = 0; i < 3; ++i)
            bar->addPanel(60, 1)->setText(QStringLiteral("P%1").arg(i));
        layout->addWidget(bar);
        // Linking the bar is what lets this form accept STATUS and MAINPROGRESS; PlainForm has no
        // bar, and its test shows both commands are refused.
        SetMainStatusBar(bar);
        RegisterHandler(QStringLiteral("FORM"));
    }
    TZebStatusBar *bar = nullptr;
};

// A bare form with the caller's object name, no status bar and position saving switched off.
class PlainForm : public TBaseForm {
public:
    explicit PlainForm(const QString &name, QWidget *parent = nullptr) : TBaseForm(parent)
    {
        setObjectName(name);
        SetFormSavePosition(false);
    }
};

} // namespace

TEST(FormCommands, StatusClearsAndColoursTheNamedPanel)
{
    ProgramEnvironment program;
    StatusForm form;
    // The argument is text;colour;panel id, and @clear empties the text, so panel 2 ends up blank
    // and red while panel 1 keeps P1.
    EXPECT_TRUE(SendCommand(QStringLiteral("FORM"), QStringLiteral("STATUS"), QStringLiteral("@clear;clRed;2")));
    EXPECT_EQ(form.bar->panel(2)->text(), QString());
    EXPECT_EQ(form.bar->panel(2)->colour(), clRed);
    EXPECT_EQ(form.bar->panel(1)->text(), QStringLiteral("P1"));
    // The command name is matched regardless of case, and text given without a colour or id lands
    // in panel 1 here.
    EXPECT_TRUE(SendCommand(QStringLiteral("FORM"), QStringLiteral("status"), QStringLiteral("Gespeichert")));
    EXPECT_EQ(form.bar->panel(1)->text(), QStringLiteral("Gespeichert"));
}

TEST(FormCommands, StatusForAPanelBeyondTheLastChangesNothing)
{
    ProgramEnvironment program;
    StatusForm form;
    // Panel 9 does not exist among the three panels, yet the command still reports success; every
    // text must stay as it was.
    EXPECT_TRUE(SendCommand(QStringLiteral("FORM"), QStringLiteral("STATUS"), QStringLiteral("Neu;clRed;9")));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form.bar->panel(i)->text(), QStringLiteral("P%1").arg(i));
}

TEST(FormCommands, MainProgressTurnsAPanelIntoProgressAndBack)
{
    ProgramEnvironment program;
    StatusForm form;
    // The argument is panel,position,maximum: panel 1 becomes a progress display at 50 of 200.
    EXPECT_TRUE(SendCommand(QStringLiteral("FORM"), QStringLiteral("MAINPROGRESS"), QStringLiteral("1,50,200")));
    EXPECT_TRUE(form.bar->panel(1)->isProgress());
    EXPECT_EQ(form.bar->panel(1)->position(), 50);
    EXPECT_EQ(form.bar->panel(1)->maximum(), 200);
    // A maximum of 0 turns the panel back into a plain panel.
    EXPECT_TRUE(SendCommand(QStringLiteral("FORM"), QStringLiteral("MAINPROGRESS"), QStringLiteral("1,50,0")));
    EXPECT_FALSE(form.bar->panel(1)->isProgress());
}

TEST(FormCommands, FormsWithoutStatusBarDoNotTakeStatusCommands)
{
    ProgramEnvironment program;
    PlainForm form(QStringLiteral("Ohne"));
    form.RegisterHandler(QStringLiteral("OHNE"));
    // Without a main status bar the form does not claim either command, so SendCommand returns
    // false.
    EXPECT_FALSE(SendCommand(QStringLiteral("OHNE"), QStringLiteral("STATUS"), QStringLiteral("x")));
    EXPECT_FALSE(SendCommand(QStringLiteral("OHNE"), QStringLiteral("MAINPROGRESS"), QStringLiteral("1,2,3")));
}

TEST(FormCommands, ExitClosesEveryFormAndLetsOthersHaveItToo)
{
    ProgramEnvironment program;
    PlainForm first(QStringLiteral("Erste"));
    PlainForm second(QStringLiteral("Zweite"));
    first.SetHandlerNames(QStringLiteral("ERSTE"));
    second.SetHandlerNames(QStringLiteral("ZWEITE"));
    first.show();
    second.show();
    // The * target reaches every form. EXIT returns false, which leaves the command unclaimed so
    // that other handlers receive it as well; both forms must end up hidden.
    EXPECT_FALSE(SendCommand(QStringLiteral("*"), QStringLiteral("EXIT"), QString()));
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
}

TEST(FormCommands, HelpNamesTheStatusCommands)
{
    // Help needs no ProgramEnvironment; the expected text is compared exactly, including the
    // padding spaces after STATUS.
    PlainForm form(QStringLiteral("Hilfe"));
    EXPECT_EQ(form.Help(0), QStringLiteral("MAINPROGRESS <PanelD>,<Count>,<MaxCount>|STATUS    "
                                           "<PanelText,@Clear>;<PanelColor>;<PanelID>|"));
}

TEST(FormCommands, CaptionsAreTranslatedWhenShown)
{
    // The third entry is a translation file whose section name matches the form's object name,
    // Uebersetzt.
    ProgramEnvironment program({QString(), QString(),
                                QStringLiteral("[Uebersetzt]\r\nSpeichern=Save\r\nKundenliste=Customer list\r\n"
                                               "Artikel=Articles\r\nDrucken=Print\r\n")});
    PlainForm form(QStringLiteral("Uebersetzt"));
    // The & mnemonic is removed before lookup, so &Kundenliste matches the Kundenliste entry and
    // becomes Customer list.
    form.setWindowTitle(QStringLiteral("&Kundenliste"));
    auto *button = new QPushButton(QStringLiteral("&Speichern"), &form);
    auto *label = new QLabel(QStringLiteral("Artikel"), &form);
    // Bleibt has no entry, so its text must stay unchanged.
    auto *untouched = new QLabel(QStringLiteral("Bleibt"), &form);
    auto *action = new QAction(QStringLiteral("Drucken"), &form);
    form.addAction(action);
    // Translation happens on show, and it covers the window title, buttons, labels and actions
    // added to the form.
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Customer list"));
    EXPECT_EQ(button->text(), QStringLiteral("Save"));
    EXPECT_EQ(label->text(), QStringLiteral("Articles"));
    EXPECT_EQ(untouched->text(), QStringLiteral("Bleibt"));
    EXPECT_EQ(action->text(), QStringLiteral("Print"));
}

TEST(FormCommands, NoTranslationWhenTheFormAsksForNone)
{
    ProgramEnvironment program({QString(), QString(), QStringLiteral("[Roh]\r\nSpeichern=Save\r\n")});
    PlainForm form(QStringLiteral("Roh"));
    // With caption fetching turned off, Speichern stays untranslated despite having an entry.
    form.SetGetFormCaptions(false);
    auto *button = new QPushButton(QStringLiteral("Speichern"), &form);
    form.show();
    EXPECT_EQ(button->text(), QStringLiteral("Speichern"));
}

TEST(FormCommands, SmallFontsAreRaisedToTheGlobalFontSize)
{
    // The first entry is the main configuration; its STYLE section sets the global font size to
    // 14.
    ProgramEnvironment program({QStringLiteral("[STYLE]\r\nGlobalFontSize=14\r\n")});
    PlainForm form(QStringLiteral("Schrift"));
    auto *label = new QLabel(QStringLiteral("Text"), &form);
    QFont small = label->font();
    small.setPointSize(7);
    label->setFont(small);
    form.show();
    // The label was set to 7 points before show, and showing the form raises it to 14.
    EXPECT_EQ(label->font().pointSize(), 14);
}

TEST(FormCommands, ClosingTheMainWindowSavesTheMainConfiguration)
{
    ProgramEnvironment program;
    PlainForm main(QStringLiteral("Haupt"));
    SetMainWindowForm(&main);
    // The value is only buffered; the file is checked to see when it gets written.
    MainIniFile()->WriteString(QStringLiteral("TEST"), QStringLiteral("Wert"), QStringLiteral("42"));
    PlainForm other(QStringLiteral("Neben"));
    other.show();
    // Closing a form that is not the main window must not write Kalvorix.INI, so Wert=42 is still
    // missing.
    other.close();
    EXPECT_FALSE(ReadUtf8(program.dir.filePath(QStringLiteral("Kalvorix.INI"))).contains(QStringLiteral("Wert=42")));
    main.show();
    // Closing the form registered as main window writes the main configuration to disk.
    main.close();
    EXPECT_TRUE(ReadUtf8(program.dir.filePath(QStringLiteral("Kalvorix.INI"))).contains(QStringLiteral("Wert=42")));
    SetMainWindowForm(nullptr);
}

TEST(FormCommands, RebootSavesTheConfigurationFirstAndRunsTheRebootCommand)
{
    QTemporaryDir markers;
    // Both commands touch a marker file in a separate temporary directory, so the test can see
    // that each one ran.
    ProgramEnvironment program({QStringLiteral("[DEFAULT]\r\nREBOOTCOMMAND=touch \"%1/neustart\"\r\n"
                                               "SHUTDOWNCOMMAND=touch \"%1/aus\"\r\n")
                                    .arg(markers.path())});
    PlainForm main(QStringLiteral("Haupt"));
    main.RegisterHandler(QStringLiteral("HAUPT"));
    SetMainWindowForm(&main);
    MainIniFile()->WriteString(QStringLiteral("TEST"), QStringLiteral("Vorher"), QStringLiteral("gesichert"));
    // REBOOT returns false yet runs REBOOTCOMMAND, and the INI must already contain the value
    // written before, because the configuration is saved first.
    EXPECT_FALSE(SendCommand(QStringLiteral("HAUPT"), QStringLiteral("REBOOT"), QString()));
    EXPECT_TRUE(QFile::exists(markers.filePath(QStringLiteral("neustart"))));
    EXPECT_TRUE(
        ReadUtf8(program.dir.filePath(QStringLiteral("Kalvorix.INI"))).contains(QStringLiteral("Vorher=gesichert")));
    EXPECT_TRUE(ReadUtf8(DefaultLogFileName()).contains(QStringLiteral("Reboot Windows ...")));

    MainIniFile()->WriteString(QStringLiteral("TEST"), QStringLiteral("Danach"), QStringLiteral("offen"));
    // SHUTDOWN does not save: Danach, written after the reboot, must still be absent from the
    // file.
    EXPECT_FALSE(SendCommand(QStringLiteral("HAUPT"), QStringLiteral("SHUTDOWN"), QString()));
    EXPECT_TRUE(QFile::exists(markers.filePath(QStringLiteral("aus"))));
    EXPECT_FALSE(ReadUtf8(program.dir.filePath(QStringLiteral("Kalvorix.INI"))).contains(QStringLiteral("Danach")));
    EXPECT_TRUE(ReadUtf8(DefaultLogFileName()).contains(QStringLiteral("Shutdown Windows ...")));
    SetMainWindowForm(nullptr);
}

TEST(FormCommands, AFailedRebootIsReportedAsAnError)
{
    // false exits with a nonzero status, so the reboot command fails.
    ProgramEnvironment program({QStringLiteral("[DEFAULT]\r\nREBOOTCOMMAND=false\r\n")});
    PlainForm form(QStringLiteral("Form"));
    form.RegisterHandler(QStringLiteral("FORM"));
    EXPECT_FALSE(SendCommand(QStringLiteral("FORM"), QStringLiteral("REBOOT"), QString()));
    // The failure shows up only as an error entry in the default log; SendCommand still returns
    // false.
    EXPECT_TRUE(ReadUtf8(DefaultLogFileName()).contains(QStringLiteral("[ERROR  ]")));
}

TEST(Snapping, AFormNearTheMainWindowSnapsToItsSideAndFollowsIt)
{
    ProgramEnvironment program;
    // All trace levels are enabled so that the move-end trace line is recorded.
    SetTraceLevels(QStringLiteral("ALL"));
    TraceRecorder trace;
    PlainForm main(QStringLiteral("Haupt"));
    main.setGeometry(400, 100, 300, 300);
    SetMainWindowForm(&main);
    main.show();
    PlainForm tool(QStringLiteral("Werkzeug"));
    tool.SetHandlerNames(QStringLiteral("WERKZEUG"));
    tool.resize(200, 150);
    tool.show();
    // Positions count with the window frames, as the window system reports them.
    const QRect mainFrame = main.frameGeometry();
    const int toolWidth = tool.frameGeometry().width();
    // right edge 60 px left of the main window, top 50 px lower
    tool.move(mainFrame.x() - 60 - toolWidth, mainFrame.y() + 50);
    tool.MoveEnded();
    EXPECT_EQ(tool.SnapSide(), SnapLeft);
    // After snapping the tool's right edge meets the main frame's left edge, x = mainFrame.x() -
    // toolWidth, and its top is aligned to mainFrame.y().
    EXPECT_EQ(tool.pos(), QPoint(mainFrame.x() - toolWidth, mainFrame.y()));
    // The trace records the position from before the snap, with the 50 and 60 px offsets still
    // applied.
    EXPECT_TRUE(trace.has(QStringLiteral("Form moving ends:   Top=%1   Left=%2")
                              .arg(mainFrame.y() + 50)
                              .arg(mainFrame.x() - 60 - toolWidth)));

    main.move(500, 60);
    // The main window tells its snapped forms to follow it, so the tool keeps its left-side offset
    // at the new position (500 - toolWidth, 60).
    main.MoveEnded(); // the main window tells the snapped forms to follow
    EXPECT_EQ(tool.pos(), QPoint(500 - toolWidth, 60));

    tool.move(0, 600);
    // At (0, 600) the tool is far from the main window, so it unsnaps and stays exactly where it
    // was moved.
    tool.MoveEnded();
    EXPECT_EQ(tool.SnapSide(), SnapNone);
    EXPECT_EQ(tool.pos(), QPoint(0, 600));
    SetMainWindowForm(nullptr);
}

TEST(Snapping, AFormOnTheRightSideSnapsAgainstTheRightEdge)
{
    ProgramEnvironment program;
    PlainForm main(QStringLiteral("Haupt"));
    main.setGeometry(100, 100, 300, 300);
    SetMainWindowForm(&main);
    main.show();
    PlainForm tool(QStringLiteral("Werkzeug"));
    tool.resize(150, 150);
    tool.show();
    const QRect mainFrame = main.frameGeometry();
    // The tool starts 40 px right of the main frame and 20 px above it.
    tool.move(mainFrame.x() + mainFrame.width() + 40, mainFrame.y() - 20);
    tool.MoveEnded();
    EXPECT_EQ(tool.SnapSide(), SnapRight);
    // The tool's left edge moves to the main frame's right edge, and its top is aligned to
    // mainFrame.y().
    EXPECT_EQ(tool.pos(), QPoint(mainFrame.x() + mainFrame.width(), mainFrame.y()));
    SetMainWindowForm(nullptr);
}
