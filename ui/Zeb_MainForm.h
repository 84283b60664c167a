#pragma once

#include "ui/Zeb_BaseForm.h"

#include <QSize>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QScrollArea;
class QTabWidget;
class QTimer;
class TZebStatusBar;

// The program's main window: a menu of actions, a page control with one tab
// per business area, and a status bar with text and progress panels and a
// clock. It is the bus handler MAIN.
class TMainForm : public TBaseForm {
    Q_OBJECT
public:
    // `name` names the window's section in the desktop file.
    explicit TMainForm(const QString &name, QWidget *parent = nullptr);
    ~TMainForm() override;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString Help(int index) const override;
    QString SetMainCaption(const QString &prefix) override;

    virtual void SetPosition(int top, int left);
    // The administrator actions (backup, restore, pack, import, log file) are
    // enabled only on administrator stations or for administrator users.
    virtual void EnableAdminActions();
    // ENABLEACTIONS: switches the actions of the action list by their tags.
    void EnableActions(const QString &params);

    // The caption of the active tab (the handler name of its record frame).
    QString ActiveTabCaption() const;
    // Sends a command to the record frame of the active tab.
    bool SendToActiveTab(const QString &command, const QString &parameters);

    // The size the page area keeps at least (scroll bars appear below it); 0 means none.
    void SetScrollRanges(int horizontal, int vertical);
    QSize ScrollRanges() const { return scrollRanges_; }

    // Every action of the action list "ActionListMainForm".
    QList<QAction *> Actions() const;
    // Whether the action does something when triggered.
    static bool HasExecuteHandler(const QAction *action);
    static int ActionTag(const QAction *action);
    // Gives an action made without a handler its handler, and enables it.
    void SetActionHandler(QAction *action, std::function<void()> handler);

    QMenuBar *MainMenu = nullptr;
    QTabWidget *PageControl = nullptr;
    QScrollArea *ScrollBox = nullptr;
    TZebStatusBar *StatusBar1 = nullptr;
    QObject *ActionListMainForm = nullptr;

    QMenu *MenuFile = nullptr;
    QMenu *MenuView = nullptr;
    QMenu *MenuDatabase = nullptr;
    QMenu *MenuExtras = nullptr;
    QMenu *MenuHelp = nullptr;

    QAction *Action_Setup = nullptr;
    QAction *FilePrintSetup1 = nullptr;
    QAction *FileExit1 = nullptr;
    QAction *Action_ShowDBInfo = nullptr;
    QAction *Action_Backup = nullptr;
    QAction *Action_Restore = nullptr;
    QAction *Action_Pack = nullptr;
    QAction *Action_ShowProgInfo = nullptr;
    QAction *Action_1024x768 = nullptr;
    QAction *Action_1280x1024 = nullptr;
    QAction *Action_Trace = nullptr;
    QAction *Action_ShowlogFile = nullptr;
    QAction *Action_ImportData = nullptr;
    QAction *Action_SetScrollBars = nullptr;
    QAction *Action_ShowHiddenFields = nullptr;
    QAction *Action_Refresh = nullptr;
    QAction *Action_FR3Designer = nullptr;
    QAction *Action_PrintLabel = nullptr;
    QAction *Action_OptimizeView = nullptr;

    // The status bar panels.
    static constexpr int kInfoPanel = 0;
    static constexpr int kStatusPanel = 1;
    static constexpr int kProgressPanel = 2;
    static constexpr int kClockPanel = 3;

signals:
    // The main window has closed; the program ends.
    void Closed();

protected:
    // Creates an action of the action list; without a handler it stays disabled.
    QAction *AddAction(const QString &name, const QString &caption, int tag, std::function<void()> handler = {});
    // "setzte Scrollbalken": ranges from the window size, kept in the desktop file.
    virtual void SetScrollBarsFromWindow();
    void StoreScrollRanges();
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createStatusBar();
    void updateClock();
    void printerSetup();
    void loadScrollRanges();

    QTimer *clock_ = nullptr;
    QSize scrollRanges_;
};
