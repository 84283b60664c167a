/*
 * Implements the window behaviour shared by the program's forms: registering as a message handler,
 * the commands every form answers, remembered position and size, caption translation, and snapping
 * to the main window. The first setVisible(true) of a top-level form restores its geometry from
 * the desktop file. showEvent then registers pending handler names, lays out the frames and
 * translates the captions. Moves by the user are debounced by a single-shot timer. When it fires,
 * MoveEnded snaps this form to the main window, or on the main window broadcasts FORMSNAPIN so
 * snapped forms follow. moveSilently marks the form's own moves so they do not restart that
 * tracking.
 */
#include "ui/Zeb_BaseForm.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_FileUtils.h"
#include "core/Zeb_Geometry.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MainFormRules.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_VersionInfo.h"
#include "ui/Zeb_BaseFrame.h"
#include "ui/Zeb_PasswordReveal.h"
#include "ui/Zeb_StatusBar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>

namespace {

// Guarded pointer to the main window. It turns null by itself when that form is deleted, and the
// destructor also clears it.
QPointer<TBaseForm> &mainWindowStore()
{
    static QPointer<TBaseForm> form;
    return form;
}

// How long the window must rest before a move counts as ended.
constexpr int kMoveSettleMs = 400;

// Available area of the widget's screen. It falls back to the primary screen, and to a fixed
// 1024x768 rectangle when no screen exists.
QRect desktopRect(const QWidget *widget)
{
    QScreen *screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Equal minimum and maximum sizes mean a fixed-size form. RestorePosition then restores only its
// position, not its size or maximised state.
bool isSizeable(const QWidget *widget)
{
    return widget->minimumSize() != widget->maximumSize();
}

} // namespace

// Switches to Liberation Sans only when it is installed. It raises the point size to
// Settings().globalFontSize but never lowers it. Pixel-sized fonts report pointSize() -1 and keep
// their size.
void ApplyProgramFont()
{
    QFont font = QApplication::font();
    if (QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
        font.setFamily(QStringLiteral("Liberation Sans"));
    if (font.pointSize() > 0 && font.pointSize() < Settings().globalFontSize)
        font.setPointSize(Settings().globalFontSize);
    QApplication::setFont(font);
}

TBaseForm *MainWindowForm()
{
    return mainWindowStore().data();
}

void SetMainWindowForm(TBaseForm *form)
{
    mainWindowStore() = form;
}

TBaseForm::TBaseForm(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    // Looks in the current directory for an icon named after the program, matched regardless of
    // case.
    const QString icon =
        FindFileNoCase(QDir::currentPath() + QLatin1Char('/') + Identity().programName + QStringLiteral(".ico"));
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));
    // Each moveEvent restarts this single-shot timer, so MoveEnded runs once the window has rested
    // 400 ms after its last move.
    moveEndTimer_.setSingleShot(true);
    moveEndTimer_.setInterval(kMoveSettleMs);
    connect(&moveEndTimer_, &QTimer::timeout, this, &TBaseForm::MoveEnded);
    // The subclass names the form after this constructor; trace once it has.
    QTimer::singleShot(0, this, [this] { TraceForm(QStringLiteral("created"), TRACE_INFO); });
}

TBaseForm::~TBaseForm()
{
    ::UnregisterHandler(this);
    // The position is saved only after it was placed on first showing. A form never shown
    // therefore does not overwrite its stored geometry with defaults.
    if (formSavePosition_ && placed_)
        SavePosition(PositionSection());
    TraceForm(QStringLiteral("destroyed"), TRACE_INFO);
    if (MainWindowForm() == this)
        SetMainWindowForm(nullptr);
}

// Splits the names on ',', ';' or space. It drops names IsIncluded finds in registeredNames_ and
// repeats within the call (ignoring case), then registers the rest in one call joined by ','. They
// are appended, each ending in ';', only if that call succeeds. Example: "A,B" then "B C"
// registers only C the second time.
void TBaseForm::RegisterHandler(const QString &names)
{
    const QString separator = QStringLiteral(";");
    QStringList fresh;
    for (const QString &name : WordList(names, QStringLiteral(",; "))) {
        if (!IsIncluded(name, registeredNames_, separator, true) && !fresh.contains(name, Qt::CaseInsensitive))
            fresh << name;
    }
    if (fresh.isEmpty() || !::RegisterHandler(this, fresh.join(QLatin1Char(','))))
        return;
    for (const QString &name : std::as_const(fresh))
        registeredNames_ += name + separator;
}

// Only stored here. showEvent registers them on every show, and RegisterHandler skips names that
// are already registered.
void TBaseForm::SetHandlerNames(const QString &names)
{
    pendingNames_ = names;
}

// Handles only the commands shared by all forms and returns false for the rest. STATUS and
// MAINPROGRESS return the status bar's result and fail without a status bar. Every other handled
// command returns false after acting.
bool TBaseForm::Execute(const QString &command, const QString &parameters, QString &)
{
    if (command == QLatin1String("STATUS"))
        return mainStatusBar_ && mainStatusBar_->applyStatus(parameters);
    if (command == QLatin1String("MAINPROGRESS"))
        return mainStatusBar_ && mainStatusBar_->applyProgress(parameters);
    if (command == QLatin1String("FORMSNAPIN")) {
        snapIn();
        return false;
    }
    // Only a reboot gives WindowsExit the form's CloseAction; for a shutdown the function stays
    // empty. An error text from WindowsExit is shown to the user.
    if (command == QLatin1String("REBOOT") || command == QLatin1String("SHUTDOWN")) {
        const bool reboot = command == QLatin1String("REBOOT");
        LogOptions options;
        options.level = LOG_WARNING;
        LogObject(0, this, reboot ? QStringLiteral("Reboot Windows ...") : QStringLiteral("Shutdown Windows ..."),
                  options);
        QString error;
        std::function<void()> action;
        if (reboot)
            action = [this] { CloseAction(this); };
        if (!WindowsExit(reboot, action, &error))
            ShowError(0, error, this, true);
        return false;
    }
    if (command == QLatin1String("RESTART")) {
        Restart(OwnCommandLine());
        return false;
    }
    if (command == QLatin1String("EXIT")) {
        close();
        return false;
    }
    return false;
}

QString TBaseForm::ClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

QString TBaseForm::Help(int) const
{
    return QStringLiteral(
        "MAINPROGRESS <PanelD>,<Count>,<MaxCount>|STATUS    <PanelText,@Clear>;<PanelColor>;<PanelID>|");
}

void TBaseForm::HandlerNameAdded(const QString &name)
{
    handlerName_ = name;
    if (primaryHandlerName_.isEmpty())
        primaryHandlerName_ = name;
}

QString TBaseForm::SetMainCaption(const QString &prefix)
{
    const QString caption =
        MainCaptionText(prefix, ProductName(), Identity().versionText, Identity().stationText, Identity().userName);
    setWindowTitle(caption);
    return caption;
}

// Saves the main ini file only for the main window form and only when that file exists. Other
// forms do nothing here.
void TBaseForm::CloseAction(QObject *sender)
{
    if (sender && sender == MainWindowForm() && MainIniFile())
        MainIniFile()->UpdateFile();
}

void TBaseForm::Restart(const QString &commandLine)
{
    ::Restart(commandLine, [this] { CloseAction(this); });
}

// findChildren also reaches nested frames. Frames whose NeedsInit is already false are skipped, so
// a repeated call does not initialise the base part of a frame twice.
void TBaseForm::InitFrames()
{
    for (TZebBaseFrame *frame : findChildren<TZebBaseFrame *>()) {
        if (frame->NeedsInit())
            frame->InitFrame();
    }
}

// Unlike InitFrames, this lays out every frame on each call. framesLaidOut_ then stops showEvent
// and changeEvent from calling it again.
void TBaseForm::LayoutFrames()
{
    for (TZebBaseFrame *frame : findChildren<TZebBaseFrame *>())
        frame->LayoutFrame();
    framesLaidOut_ = true;
}

// The object name when set, else the class name. It is the trace source and the caption section,
// and in capitals the desktop-file section.
QString TBaseForm::FormName() const
{
    return objectName().isEmpty() ? ClassName() : objectName();
}

QString TBaseForm::PositionSection() const
{
    return FormName().toUpper();
}

bool TBaseForm::IsMainWindow() const
{
    return MainWindowForm() == this;
}

// Without a desktop file or section, the form is only centred when asked, keeping its size.
// Example: a 400x300 form on a 1920x1040 area at (0,0) has centre (959,519) and moves to
// (759,369).
void TBaseForm::RestorePosition(const QString &name, bool centreIfNone)
{
    tZeb_IniFile *desktop = DesktopIniFile();
    const QString section = name.toUpper();
    if (!desktop || !desktop->SectionExists(section)) {
        if (centreIfNone) {
            const QRect screen = desktopRect(this);
            moveSilently(screen.center() - QPoint(width() / 2, height() / 2));
        }
        return;
    }
    QRect rect = geometry();
    bool maximised = false;
    if (isSizeable(this)) {
        // Stored sizes below the minimum are raised to it. Missing keys fall back to the current
        // geometry.
        rect.setWidth(std::max(minimumWidth(), desktop->ReadInteger(section, QStringLiteral("WIDTH"), width())));
        rect.setHeight(std::max(minimumHeight(), desktop->ReadInteger(section, QStringLiteral("HEIGHT"), height())));
        maximised = desktop->ReadString(section, QStringLiteral("WindowState"), QString())
                        .compare(QLatin1String("Maximized"), Qt::CaseInsensitive) == 0;
    }
    rect.moveTo(desktop->ReadInteger(section, QStringLiteral("Left"), x()),
                desktop->ReadInteger(section, QStringLiteral("Top"), y()));
    rect = FitToDesktop(rect, desktopRect(this));
    resize(rect.size());
    // Moved silently, so restoring is not taken for a user move that would start snap tracking.
    moveSilently(rect.topLeft());
    // Maximising comes after the resize and move, so the restored normal geometry is the one the
    // window returns to when un-maximised.
    if (maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TBaseForm::SavePosition(const QString &name)
{
    tZeb_IniFile *desktop = DesktopIniFile();
    if (!desktop)
        return;
    const QString section = name.toUpper();
    // A maximised form writes only WindowState and leaves the size and position keys alone, so the
    // last normal geometry survives for the next restore.
    if (isMaximized()) {
        desktop->WriteString(section, QStringLiteral("WindowState"), QStringLiteral("Maximized"));
        return;
    }
    desktop->DeleteKey(section, QStringLiteral("WindowState"));
    const QRect rect = FitToDesktop(QRect(pos(), size()), desktopRect(this));
    desktop->WriteInteger(section, QStringLiteral("WIDTH"), rect.width());
    desktop->WriteInteger(section, QStringLiteral("HEIGHT"), rect.height());
    desktop->WriteInteger(section, QStringLiteral("Top"), rect.y());
    desktop->WriteInteger(section, QStringLiteral("Left"), rect.x());
}

void TBaseForm::setVisible(bool visible)
{
    // Runs only on the first time a top-level form becomes visible. It runs before
    // QWidget::setVisible shows the window, so the restored geometry is already applied.
    if (visible && !placed_ && isWindow()) {
        placed_ = true;
        if (formSavePosition_)
            RestorePosition(PositionSection(), centeredByDefault_);
        else if (centeredByDefault_)
            RestorePosition(QString(), true);
    }
    QWidget::setVisible(visible);
}

void TBaseForm::showEvent(QShowEvent *event)
{
    if (!pendingNames_.isEmpty())
        RegisterHandler(pendingNames_);
    // A form shown maximised gets its frames laid out in changeEvent instead, once the maximised
    // state arrives.
    if (!isMaximized() && !framesLaidOut_)
        LayoutFrames();
    if (getFormCaptions_)
        TranslateCaptions();
    TPasswordReveal::Install(this);
    QWidget::showEvent(event);
}

void TBaseForm::closeEvent(QCloseEvent *event)
{
    // The close action and position save run on every close event. A form that is only hidden by
    // close() therefore keeps its geometry too.
    CloseAction(this);
    if (formSavePosition_ && placed_)
        SavePosition(PositionSection());
    QWidget::closeEvent(event);
}

void TBaseForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && isMaximized() && !framesLaidOut_)
        LayoutFrames();
    QWidget::changeEvent(event);
}

void TBaseForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Ignores moves made by moveSilently, moves while hidden, and moves of embedded widgets. The
    // first remaining move traces the start, and each one restarts the settle timer.
    if (movingSilently_ || !isVisible() || !isWindow())
        return;
    if (!trackingMove_) {
        trackingMove_ = true;
        TraceForm(QString::asprintf("Form moving starts: Top=%d   Left=%d", y(), x()), TRACE_INVOC);
    }
    moveEndTimer_.start();
}

// The main window does not snap itself. It sends FORMSNAPIN to "*", so each form's Execute calls
// snapIn and re-attaches on its remembered side. Other forms recompute their side from the new
// geometry, clearing it first so a form moved away stops following.
void TBaseForm::MoveEnded()
{
    moveEndTimer_.stop();
    trackingMove_ = false;
    TraceForm(QString::asprintf("Form moving ends:   Top=%d   Left=%d", y(), x()), TRACE_INVOC);
    if (IsMainWindow()) {
        SendCommand(QStringLiteral("*"), QStringLiteral("FORMSNAPIN"), QString());
        return;
    }
    snapSide_ = SnapNone;
    TBaseForm *main = MainWindowForm();
    if (!main)
        return;
    const SnapResult snap = SnapToMainWindow(frameGeometry(), main->frameGeometry());
    snapSide_ = snap.side;
    if (snap.side != SnapNone)
        moveSilently(snap.topLeft);
}

// Uses the side remembered from this form's last move. Forms that did not snap stay where they
// are, and so does the main window.
void TBaseForm::snapIn()
{
    TBaseForm *main = MainWindowForm();
    if (!main || main == this || snapSide_ == SnapNone)
        return;
    moveSilently(SnappedPosition(frameGeometry(), main->frameGeometry(), snapSide_));
}

void TBaseForm::moveSilently(const QPoint &topLeft)
{
    // Brackets the move with movingSilently_, so a moveEvent raised during move() does not start
    // snap tracking or the settle timer.
    movingSilently_ = true;
    move(topLeft);
    movingSilently_ = false;
}

void TBaseForm::TraceForm(const QString &text, int category) const
{
    Trace(text, FormName(), category);
}

namespace {

// Controls whose texts are data, not captions.
bool keepsItsTexts(const QWidget *widget)
{
    // CaptionWalk neither translates these nor descends into their children, but their actions and
    // font are still handled.
    return qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QCalendarWidget *>(widget) || qobject_cast<const QAbstractItemView *>(widget) ||
           qobject_cast<const QComboBox *>(widget) || qobject_cast<const QSplitter *>(widget);
}

// Translates the texts of one form using the form's name as the section: the widget tree through
// walk and every menu through walkMenus. done_ stops an action reachable from both a widget and a
// menu from being translated twice, which would feed an already translated text back in.
class CaptionWalk {
public:
    CaptionWalk(const QString &section, int minimumPointSize) : section_(section), minimumPointSize_(minimumPointSize)
    {
    }

    void walk(QWidget *widget)
    {
        for (QAction *action : widget->actions())
            translateAction(action);
        // Table views keep their own font. Every other visited widget is raised to the minimum
        // point size, including those whose texts are kept.
        if (!qobject_cast<QTableView *>(widget))
            raiseFont(widget);
        if (keepsItsTexts(widget))
            return;
        translateText(widget);
        for (QObject *child : widget->children()) {
            auto *childWidget = qobject_cast<QWidget *>(child);
            // Child windows are skipped. A frame is entered only while its flag is set, and the
            // flag is cleared on that first visit, so later walks pass over it.
            if (!childWidget || childWidget->isWindow())
                continue;
            if (auto *frame = qobject_cast<TZebBaseFrame *>(childWidget)) {
                if (!frame->NeedsCaptionTranslation())
                    continue;
                frame->SetNeedsCaptionTranslation(false);
            }
            walk(childWidget);
        }
    }

    void walkMenus(QWidget *root)
    {
        for (QMenu *menu : root->findChildren<QMenu *>()) {
            translateAction(menu->menuAction());
            for (QAction *action : menu->actions())
                translateAction(action);
        }
    }

private:
    // The text itself is the default, so a caption without a translation stays as it is.
    QString translated(const QString &text) const { return TranslateCaption(section_, text, text); }

    void translateAction(QAction *action)
    {
        if (!action || action->isSeparator() || action->text().isEmpty() || done_.contains(action))
            return;
        done_.insert(action);
        action->setText(translated(action->text()));
    }

    void translateText(QWidget *widget)
    {
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (!button->text().isEmpty())
                button->setText(translated(button->text()));
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            // Rich-text labels are left untouched, markup included; only other formats are
            // translated.
            if (!label->text().isEmpty() && label->textFormat() != Qt::RichText)
                label->setText(translated(label->text()));
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            if (!group->title().isEmpty())
                group->setTitle(translated(group->title()));
        }
    }

    void raiseFont(QWidget *widget)
    {
        QFont font = widget->font();
        // Pixel-sized fonts report -1 and are left alone; only point sizes below the minimum are
        // raised.
        if (font.pointSize() > 0 && font.pointSize() < minimumPointSize_) {
            font.setPointSize(minimumPointSize_);
            widget->setFont(font);
        }
    }

    QString section_;
    int minimumPointSize_;
    QSet<QAction *> done_;
};

} // namespace

void TBaseForm::TranslateCaptions()
{
    // showEvent calls this on every show, but the walk runs only once per form.
    if (captionsTranslated_)
        return;
    captionsTranslated_ = true;
    const QString section = FormName();
    CaptionWalk walk(section, Settings().globalFontSize);
    walk.walk(this);
    walk.walkMenus(this);
    // The window title goes through TranslateCaptionPlain rather than TranslateCaption.
    if (!windowTitle().isEmpty())
        setWindowTitle(TranslateCaptionPlain(section, windowTitle(), windowTitle()));
}
