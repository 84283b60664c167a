#pragma once

#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"

#include <QTimer>
#include <QWidget>

class TZebStatusBar;

// Base of every window of the program. A form is a bus handler: the names
// given with SetHandlerNames are registered when the form is first shown (and
// any time later through RegisterHandler); they are unregistered when the form
// is destroyed. Subclasses override Execute and pass commands they do not know
// on to TBaseForm::Execute, which handles the commands every form knows
// (STATUS, MAINPROGRESS, FORMSNAPIN, REBOOT, SHUTDOWN, RESTART, EXIT).
//
// A form remembers its position and size per station in the desktop file
// (section = its object name in capitals), translates its captions when shown
// and snaps to the sides of the main window when moved close to them.
class TBaseForm : public QWidget, public IMessageHandler {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~TBaseForm() override;

    // Registers each name (separated by any of ",; ") this form has not registered yet.
    void RegisterHandler(const QString &names);
    // Names registered in the show event.
    void SetHandlerNames(const QString &names);

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString ClassName() const override;
    QString Help(int index) const override;
    void HandlerNameAdded(const QString &name) override;

    // The ";"-terminated list of names this form registered.
    QString RegisteredNames() const { return registeredNames_; }
    QString HandlerName() const { return handlerName_; }
    QString PrimaryHandlerName() const { return primaryHandlerName_; }

    bool FormSavePosition() const { return formSavePosition_; }
    void SetFormSavePosition(bool on) { formSavePosition_ = on; }
    bool GetFormCaptions() const { return getFormCaptions_; }
    void SetGetFormCaptions(bool on) { getFormCaptions_ = on; }
    tTraceLevel TraceLevel() const { return traceLevel_; }
    void SetTraceLevel(tTraceLevel level) { traceLevel_ = level; }
    // The status bar that STATUS and MAINPROGRESS set; none by default.
    TZebStatusBar *MainStatusBar() const { return mainStatusBar_; }
    void SetMainStatusBar(TZebStatusBar *bar) { mainStatusBar_ = bar; }
    // Centre the form on the screen when the desktop file has no position for it.
    void SetCenteredByDefault(bool on) { centeredByDefault_ = on; }

    // Sets and returns the window caption "<prefix> (V<version>)  Station ... User ...".
    virtual QString SetMainCaption(const QString &prefix);
    // Runs when the form closes; the main window saves the main configuration file.
    virtual void CloseAction(QObject *sender);
    // Restarts the program with the command line (the form's close action runs first).
    virtual void Restart(const QString &commandLine);
    // InitFrame for every contained frame that still needs it.
    virtual void InitFrames();
    // LayoutFrame for every contained frame.
    virtual void LayoutFrames();

    // Position memory in the desktop file (nothing happens without one).
    void RestorePosition(const QString &name, bool centreIfNone);
    void SavePosition(const QString &name);
    // A move by the user has ended: snap to the main window, or (for the main
    // window) tell the snapped forms to follow.
    virtual void MoveEnded();
    int SnapSide() const { return snapSide_; }

    // The section of this form in the desktop file.
    QString PositionSection() const;
    bool IsMainWindow() const;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

    // A trace line with the form's name as source.
    void TraceForm(const QString &text, int category) const;
    // Translates the captions of the form and its controls.
    void TranslateCaptions();
    QString FormName() const;

private:
    void snapIn();
    void moveSilently(const QPoint &topLeft);

    QString pendingNames_;
    QString registeredNames_;
    QString handlerName_;
    QString primaryHandlerName_;
    bool formSavePosition_ = true;
    bool getFormCaptions_ = true;
    tTraceLevel traceLevel_ = TRACE_INFO;
    TZebStatusBar *mainStatusBar_ = nullptr;
    bool centeredByDefault_ = false;
    bool placed_ = false;
    bool framesLaidOut_ = false;
    bool captionsTranslated_ = false;
    bool trackingMove_ = false;
    bool movingSilently_ = false;
    int snapSide_ = 0;
    QTimer moveEndTimer_;
};

// The program's font: Liberation Sans (metric-compatible with the fonts the
// masks were laid out with) when installed, at least [STYLE] GlobalFontSize.
void ApplyProgramFont();

// The program's main window (null until it exists); forms snap to it.
TBaseForm *MainWindowForm();
void SetMainWindowForm(TBaseForm *form);
