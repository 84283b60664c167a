/*
 * Builds the program's main window and dispatches its commands. It creates a flat list of actions,
 * each carrying an int tag and a "has handler" flag as dynamic properties, and hangs them in the
 * menus. The window holds a tab widget inside a scroll area, above a status bar with four panels
 * and an optional clock. ENABLEACTIONS and EnableAdminActions switch actions by reading back those
 * two properties. Scroll ranges are a minimum size of the tab widget, loaded from the desktop ini
 * file at construction and written back by the scroll-bar action. Commands for a tab are addressed
 * by the active tab's caption as the handler name.
 */
#include "ui/Zeb_MainForm.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Geometry.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MainFormRules.h"
#include "core/Zeb_TextUtils.h"
#include "ui/Zeb_InfoForm.h"
#include "ui/Zeb_LogViewFrame.h"
#include "ui/Zeb_Startup.h"
#include "ui/Zeb_StatusBar.h"
#include "ui/Zeb_TraceForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStorageInfo>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Dynamic property names written by AddAction and SetActionHandler and read back by ActionTag and
// HasExecuteHandler; both sides use these constants so the names stay in step.
const char *const kTagProperty = "Tag";
const char *const kHandlerProperty = "HasExecuteHandler";

// Tags group the actions for ENABLEACTIONS; 0 keeps an action out of it.
enum ActionTag : int {
    TagNone = 0,
    TagPrinterSetup = 2,
    TagDatabaseInfo = 3,
    TagBackup = 4,
    TagRestore = 5,
    TagPack = 6,
    TagWindowSize = 7,
    TagTrace = 8,
    TagLogFile = 9,
    TagImport = 10,
    TagScrollBars = 11,
    TagHiddenFields = 12,
    TagRefresh = 13,
    TagPrintMenus = 14,
    TagLabels = 15,
    TagOptimizeView = 16,
};

} // namespace

// Order matters here: actions must exist before createMenus adds their pointers, StatusBar1 must
// exist before the layout adds it, and loadScrollRanges runs last because SetScrollRanges writes
// the minimum size of PageControl.
TMainForm::TMainForm(const QString &name, QWidget *parent) : TBaseForm(parent, Qt::Window)
{
    setObjectName(name);
    // Registers this form as the main window; the destructor clears the registration only while it
    // still points here.
    SetMainWindowForm(this);
    SetCenteredByDefault(true);
    resize(1024, 740);

    // A plain QObject used as the action container: Actions() finds its direct QAction children,
    // so every action must be parented to it, as AddAction does.
    ActionListMainForm = new QObject(this);
    ActionListMainForm->setObjectName(QStringLiteral("ActionListMainForm"));

    MainMenu = new QMenuBar(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setDocumentMode(true);
    // With widgetResizable the tab widget follows the viewport size but never shrinks below its
    // minimum size, which SetScrollRanges sets; below that size the scroll area shows scroll bars.
    ScrollBox = new QScrollArea(this);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setWidget(PageControl);

    createActions();
    createMenus();
    createStatusBar();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    // Stretch 1 gives all spare height to the scroll area; the status bar keeps its own height.
    layout->addWidget(ScrollBox, 1);
    layout->addWidget(StatusBar1);

    SetMainStatusBar(StatusBar1);
    loadScrollRanges();
}

TMainForm::~TMainForm()
{
    // Clears the registration only if no other form has replaced this one as main window
    // meanwhile.
    if (MainWindowForm() == this)
        SetMainWindowForm(nullptr);
}

// The handler flag and the enabled state both come from whether a handler was given. An action
// made without one stays disabled and is treated as handler-less by EnableActions and
// EnableAdminActions until SetActionHandler supplies one.
QAction *TMainForm::AddAction(const QString &name, const QString &caption, int tag, std::function<void()> handler)
{
    auto *action = new QAction(caption, ActionListMainForm);
    action->setObjectName(name);
    action->setProperty(kTagProperty, tag);
    action->setProperty(kHandlerProperty, bool(handler));
    action->setEnabled(bool(handler));
    // The lambda holds its own copy of the handler; the form is the connection's context, so the
    // connection ends when the form is destroyed.
    if (handler)
        connect(action, &QAction::triggered, this, [handler] { handler(); });
    // Adding the action to the form itself keeps its shortcut (Alt+F4, F5) active in this window
    // even while no menu is open.
    addAction(action);
    return action;
}

// A null action or an empty handler is ignored. Each call adds another connection, so a second
// call makes both handlers run on trigger.
void TMainForm::SetActionHandler(QAction *action, std::function<void()> handler)
{
    if (!action || !handler)
        return;
    // Sets the flag so that ENABLEACTIONS and EnableAdminActions treat the action like one created
    // with a handler.
    action->setProperty(kHandlerProperty, true);
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
}

void TMainForm::createActions()
{
    // The settings dialog and the table import are separate windows; the
    // program gives their actions a handler (SetActionHandler).
    // Kept out of the tag switching: a mask in browse mode enables only tag
    // 80 of the main actions, and the settings must stay reachable then.
    Action_Setup = AddAction(QStringLiteral("Action_Setup"), QStringLiteral("Einstellungen..."), TagNone);
    FilePrintSetup1 = AddAction(QStringLiteral("FilePrintSetup1"), QStringLiteral("&Druckereinstellungen..."),
                                TagPrinterSetup, [this] { printerSetup(); });
    // Tag 0 keeps Exit out of the ENABLEACTIONS switching, and EnableAdminActions does not touch
    // it.
    FileExit1 = AddAction(QStringLiteral("FileExit1"), QStringLiteral("&Beenden"), TagNone, [this] { close(); });
    FileExit1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    // The database actions only send a command to the handler named DBDATAMODUL; what happens next
    // is up to that handler.
    Action_ShowDBInfo =
        AddAction(QStringLiteral("Action_ShowDBInfo"), QStringLiteral("Info zur Datenbank"), TagDatabaseInfo,
                  [] { SendCommand(QStringLiteral("DBDATAMODUL"), QStringLiteral("DBSHOWINFO"), QString()); });
    // Backup, Restore and Pack are also switched by EnableAdminActions, which disables them on
    // non-administrator stations whatever their tag allows.
    Action_Backup = AddAction(QStringLiteral("Action_Backup"), QStringLiteral("Datenbank sichern"), TagBackup, [] {
        SendCommand(QStringLiteral("DBDATAMODUL"), QStringLiteral("BACKUPDATABASE"), QString());
    });
    Action_Restore = AddAction(
        QStringLiteral("Action_Restore"), QStringLiteral("Datenbank aus Sicherung wiederherstellen"), TagRestore,
        [] { SendCommand(QStringLiteral("DBDATAMODUL"), QStringLiteral("RESTOREDATABASE"), QString()); });
    Action_Pack = AddAction(QStringLiteral("Action_Pack"), QStringLiteral("Datenbank packen"), TagPack, [] {
        SendCommand(QStringLiteral("DBDATAMODUL"), QStringLiteral("PACKDATABASE"), QString());
    });
    Action_ShowProgInfo = AddAction(QStringLiteral("Action_ShowProgInfo"), QStringLiteral("Über Kalvorix..."), TagNone,
                                    [this] { ShowProgramInfo(this); });
    // These only resize the window; the scroll ranges stay as they are until Action_SetScrollBars
    // recomputes them from the new size.
    Action_1024x768 = AddAction(QStringLiteral("Action_1024x768"), QStringLiteral("1024 * 768"), TagWindowSize,
                                [this] { resize(1024, 768); });
    Action_1280x1024 = AddAction(QStringLiteral("Action_1280x1024"), QStringLiteral("1280 * 1024"), TagWindowSize,
                                 [this] { resize(1280, 1024); });
    Action_Trace = AddAction(QStringLiteral("Action_Trace"), QStringLiteral("Trace"), TagTrace, [] {
        OpenTraceWindow(QStringLiteral("Kalvorix Tracer"), QStringLiteral("TRACE"), 0, false, QStringLiteral("<app>"));
    });
    Action_ShowlogFile = AddAction(QStringLiteral("Action_ShowlogFile"), QStringLiteral("Programm-Logdatei"),
                                   TagLogFile, [] { OpenLogViewer(); });
    // Import is created without a handler, so it stays disabled until SetActionHandler gives it
    // one, even for administrators.
    Action_ImportData = AddAction(QStringLiteral("Action_ImportData"), QStringLiteral("Import"), TagImport);
    Action_SetScrollBars = AddAction(QStringLiteral("Action_SetScrollBars"), QStringLiteral("setzte Scrollbalken"),
                                     TagScrollBars, [this] { SetScrollBarsFromWindow(); });
    Action_ShowHiddenFields = AddAction(
        QStringLiteral("Action_ShowHiddenFields"), QStringLiteral("ausgeblendete Felder anzeigen"), TagHiddenFields,
        [this] {
            // The check mark has already toggled: checked now means show.
            SendToActiveTab(QStringLiteral("ShowHiddenFields"),
                            Action_ShowHiddenFields->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        });
    // Made checkable after creation; Qt flips the check state before triggered fires, which the
    // handler above relies on.
    Action_ShowHiddenFields->setCheckable(true);
    // The tab commands go to the active tab's handler; with no tab open SendToActiveTab returns
    // false and nothing happens.
    Action_Refresh = AddAction(QStringLiteral("Action_Refresh"), QStringLiteral("Aktualisieren"), TagRefresh,
                               [this] { SendToActiveTab(QStringLiteral("REFRESH"), QString()); });
    Action_Refresh->setShortcut(QKeySequence(Qt::Key_F5));
    Action_FR3Designer =
        AddAction(QStringLiteral("Action_FR3Designer"), QStringLiteral("Druckformate bearbeiten..."), TagPrintMenus,
                  [this] { SendToActiveTab(QStringLiteral("PrintMenuEdit"), QString()); });
    Action_PrintLabel = AddAction(QStringLiteral("Action_PrintLabel"), QStringLiteral("Etiketten drucken..."),
                                  TagLabels, [this] { SendToActiveTab(QStringLiteral("PrintLabelEdit"), QString()); });
    Action_OptimizeView =
        AddAction(QStringLiteral("Action_OptimizeView"), QStringLiteral("Anzeige automatisch anpassen"),
                  TagOptimizeView, [this] { SendToActiveTab(QStringLiteral("OPTIMIZEFRAME"), QString()); });
}

// The menus share the same QAction objects, so enabling or disabling an action also greys or
// ungreys its menu entry.
void TMainForm::createMenus()
{
    MenuFile = MainMenu->addMenu(QStringLiteral("&Datei"));
    MenuFile->addAction(Action_FR3Designer);
    MenuFile->addAction(Action_PrintLabel);
    MenuFile->addSeparator();
    MenuFile->addAction(FilePrintSetup1);
    MenuFile->addSeparator();
    MenuFile->addAction(FileExit1);

    MenuView = MainMenu->addMenu(QStringLiteral("&Ansicht"));
    MenuView->addAction(Action_Refresh);
    MenuView->addAction(Action_ShowHiddenFields);
    MenuView->addAction(Action_OptimizeView);
    MenuView->addSeparator();
    QMenu *size = MenuView->addMenu(QStringLiteral("Fenstergröße"));
    size->addAction(Action_1024x768);
    size->addAction(Action_1280x1024);
    MenuView->addAction(Action_SetScrollBars);

    MenuDatabase = MainMenu->addMenu(QStringLiteral("Daten&bank"));
    MenuDatabase->addAction(Action_ShowDBInfo);
    MenuDatabase->addSeparator();
    MenuDatabase->addAction(Action_Backup);
    MenuDatabase->addAction(Action_Restore);
    MenuDatabase->addAction(Action_Pack);
    MenuDatabase->addSeparator();
    MenuDatabase->addAction(Action_ImportData);

    MenuExtras = MainMenu->addMenu(QStringLiteral("E&xtras"));
    MenuExtras->addAction(Action_Setup);
    MenuExtras->addSeparator();
    MenuExtras->addAction(Action_Trace);
    MenuExtras->addAction(Action_ShowlogFile);

    MenuHelp = MainMenu->addMenu(QStringLiteral("&Hilfe"));
    MenuHelp->addAction(Action_ShowProgInfo);
}

// The order of the addPanel calls fixes the panel indices used by kInfoPanel through kClockPanel
// (0 to 3). The clock writes the fourth panel added, which is 140 wide.
void TMainForm::createStatusBar()
{
    StatusBar1 = new TZebStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->addPanel(100, 2)->setText(QStringLiteral("Bereit"));
    StatusBar1->addPanel(100, 3);
    StatusBar1->addPanel(80, 1);
    StatusBar1->addPanel(140, 0);
    // The clock runs only if the config variable exists and is true; otherwise clock_ stays null
    // and the clock panel stays empty.
    if (CoreVars().enableClock && CoreVars().enableClock->Value()) {
        clock_ = new QTimer(this);
        clock_->setInterval(1000);
        connect(clock_, &QTimer::timeout, this, &TMainForm::updateClock);
        clock_->start();
        // Called once at start so the time shows at once instead of after the first one-second
        // tick.
        updateClock();
    }
}

void TMainForm::updateClock()
{
    // Day, month and four-digit year, two spaces, then 24-hour time with seconds.
    StatusBar1->panel(kClockPanel)
        ->setText(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy  hh:mm:ss")));
}

void TMainForm::printerSetup()
{
    // Returns without showing anything when dialogs must not block.
    if (DialogsNeverBlock())
        return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Druckereinstellungen"));
    dialog.exec();
}

QList<QAction *> TMainForm::Actions() const
{
    // Only direct children are listed, so an action parented anywhere other than
    // ActionListMainForm is never switched by EnableActions.
    return ActionListMainForm->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
}

bool TMainForm::HasExecuteHandler(const QAction *action)
{
    // False for null and for an action that never got the property, since an invalid QVariant
    // converts to false.
    return action && action->property(kHandlerProperty).toBool();
}

int TMainForm::ActionTag(const QAction *action)
{
    // Null or an action without the property gives 0, the same as TagNone.
    return action ? action->property(kTagProperty).toInt() : 0;
}

void TMainForm::EnableActions(const QString &params)
{
    // The parameters are parsed once. Each action's effect then depends only on its handler flag,
    // its tag and the request. Unchanged keeps the current state, including any state set earlier
    // by EnableAdminActions.
    const EnableActionsRequest request = ParseEnableActions(params);
    for (QAction *action : Actions()) {
        switch (EnableActionsEffect(HasExecuteHandler(action), ActionTag(action), request)) {
        case ActionSwitch::Enable:
            action->setEnabled(true);
            break;
        case ActionSwitch::Disable:
            action->setEnabled(false);
            break;
        case ActionSwitch::Unchanged:
            break;
        }
    }
}

void TMainForm::EnableAdminActions()
{
    // Runs over five fixed actions regardless of their tags. An action needs both an administrator
    // and a handler, so Import without a handler stays disabled even for administrators.
    const bool admin = IsAdmin();
    for (QAction *action : {Action_Backup, Action_Restore, Action_Pack, Action_ImportData, Action_ShowlogFile})
        action->setEnabled(admin && HasExecuteHandler(action));
}

QString TMainForm::ActiveTabCaption() const
{
    const int index = PageControl->currentIndex();
    // currentIndex is -1 when there are no tabs, which yields an empty caption.
    return index < 0 ? QString() : PageControl->tabText(index);
}

bool TMainForm::SendToActiveTab(const QString &command, const QString &parameters)
{
    const QString caption = ActiveTabCaption();
    // An empty caption short-circuits to false; otherwise the result is SendCommand's own.
    return !caption.isEmpty() && SendCommand(caption, command, parameters);
}

void TMainForm::SetPosition(int top, int left)
{
    // The argument order is top then left, but move takes x then y, hence the swap.
    move(left, top);
}

void TMainForm::SetScrollRanges(int horizontal, int vertical)
{
    // Negative values are clamped to 0, and a 0 dimension sets no minimum in that direction.
    // Example: (1600, -5) becomes 1600 by 0, so only a horizontal bar appears, once the viewport
    // is narrower than 1600.
    scrollRanges_ = QSize(std::max(0, horizontal), std::max(0, vertical));
    PageControl->setMinimumSize(scrollRanges_);
}

void TMainForm::StoreScrollRanges()
{
    // Nothing is written without a desktop file; the keys are the ones loadScrollRanges reads
    // back.
    if (tZeb_IniFile *desktop = DesktopIniFile()) {
        desktop->WriteInteger(PositionSection(), QStringLiteral("HorizScrollRange"), scrollRanges_.width());
        desktop->WriteInteger(PositionSection(), QStringLiteral("VertScrollRange"), scrollRanges_.height());
    }
}

void TMainForm::SetScrollBarsFromWindow()
{
    // Computes the ranges from the current window size, then applies and stores them so they
    // survive a restart.
    const QSize ranges = ScrollRangesFor(size());
    SetScrollRanges(ranges.width(), ranges.height());
    StoreScrollRanges();
}

void TMainForm::loadScrollRanges()
{
    tZeb_IniFile *desktop = DesktopIniFile();
    const QString section = PositionSection();
    // Keeps the default of no minimum size unless a horizontal range was stored; a missing
    // vertical value reads as 0.
    if (!desktop || !desktop->ValueExists(section, QStringLiteral("HorizScrollRange")))
        return;
    SetScrollRanges(desktop->ReadInteger(section, QStringLiteral("HorizScrollRange"), 0),
                    desktop->ReadInteger(section, QStringLiteral("VertScrollRange"), 0));
}

QString TMainForm::SetMainCaption(const QString &prefix)
{
    const QString caption = TBaseForm::SetMainCaption(prefix);
    // Logs the version line together with the free bytes of the drive holding the current
    // directory, or 0 when that drive cannot be read.
    const QStorageInfo drive(QDir::currentPath());
    Log(0, VersionLogLine(caption, drive.isValid() ? drive.bytesAvailable() : 0), LOG_START);
    return caption;
}

bool TMainForm::Execute(const QString &command, const QString &parameters, QString &result)
{
    // The close commands return true; the other commands handled here return false. Anything not
    // matched falls through to the base form.
    if (command == QLatin1String("CLOSEKALVO")) {
        ExitWithCountdown(parameters, this);
        return true;
    }
    if (command == QLatin1String("EXIT")) {
        // EXIT with empty or whitespace-only parameters closes at once; with parameters it runs
        // the countdown exit instead.
        if (parameters.trimmed().isEmpty())
            close();
        else
            ExitWithCountdown(parameters, this);
        return true;
    }
    if (command == QLatin1String("HORIZSCROLLBAR")) {
        // Changes one dimension and keeps the other. Example: "1400" sets the width to 1400 and
        // leaves the height. Non-numeric text gives 0, which removes the minimum. Nothing is
        // written to the desktop file.
        SetScrollRanges(TextToInt(parameters, 0), scrollRanges_.height());
        return false;
    }
    if (command == QLatin1String("VERTSCROLLBAR")) {
        SetScrollRanges(scrollRanges_.width(), TextToInt(parameters, 0));
        return false;
    }
    if (command == QLatin1String("SHOWLOGFILE")) {
        // Any station may send it; the viewer opens for administrators only.
        OpenLogViewer();
        return false;
    }
    if (command == QLatin1String("MAINTABODER"))
        return false; // sent by older stations; the tab order is a setting now
    if (command == QLatin1String("SETMAINCAPTION")) {
        SetMainCaption(parameters);
        return false;
    }
    if (command == QLatin1String("ENABLEACTIONS")) {
        EnableActions(parameters);
        return false;
    }
    return TBaseForm::Execute(command, parameters, result);
}

QString TMainForm::Help(int index) const
{
    // Appends this form's commands to the base help as '|'-separated entries.
    return TBaseForm::Help(index) +
           QStringLiteral("|CLOSEKALVO  - Kalvo mit Nachfrage und Timeout beenden|EXIT   - Kalvo beenden|"
                          "HORIZSCROLLBAR  <Pixel>|VERTSCROLLBAR   <Pixel>|");
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Closed is emitted only if the event is still accepted after the base handler, so a refused
    // close does not signal the end of the program.
    TBaseForm::closeEvent(event);
    if (event->isAccepted())
        emit Closed();
}
