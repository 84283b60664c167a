#pragma once

#include "ui/Zeb_DB_MaskEditMainFrame.h"

class QSplitter;
class QTabWidget;
class QToolBar;
class QWidget;

// The memo strip below a mask: one page per memo field whose MemoVisible is
// set, each with a memo bound to the field. It answers only NEXTTAB and
// PREVTAB under its own instance name, so that a command sent to every
// handler still reaches those after it.
class TMaskDBMemoFrame : public TZebBaseFrame {
    Q_OBJECT
public:
    explicit TMaskDBMemoFrame(QWidget *parent = nullptr);
    ~TMaskDBMemoFrame() override;
    // Makes one page per visible memo field of the source's data set (once);
    // answers the page count.
    int CreatePages(QObject *source, tZeb_IniFile *settings);
    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    int InstanceCount(int delta) override;
    QTabWidget *Pages = nullptr;
};

// The standard screen of a business table: mask pages above (PageControl_A),
// the list below (PageControl_B with the main grid), the memo strip and a
// tool bar with the record actions. The heights are kept in the desktop file.
class TZeb_DB_MaskInputFrame : public TMaskEditMainFrame {
    Q_OBJECT
public:
    explicit TZeb_DB_MaskInputFrame(QWidget *parent = nullptr);
    ~TZeb_DB_MaskInputFrame() override;

    void InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName) override;
    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QWidget *GetMaskFrame() override;
    bool SearchDataSet(DbDataSet *table, const QString &text, bool modal) override;

    // A mask page of page control A for the handler, captioned.
    QWidget *AddMaskPage(const QString &caption);
    // Selects the page of `pages` that the name finds (the first one otherwise).
    static QWidget *SelectPage(QTabWidget *pages, const QString &name);
    // OPTIMIZEFRAME: the mask panel takes two thirds of what the tool bar leaves.
    void OptimizeFrame();
    // Saves and restores the heights and the grid width in the desktop file.
    void SaveLayout();
    void RestoreLayout();

    QToolBar *ToolBar1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    QSplitter *Splitter0 = nullptr;
    QWidget *Panel1 = nullptr;
    QTabWidget *PageControl_A = nullptr;
    QTabWidget *PageControl_B = nullptr;
    QWidget *TabSheet1 = nullptr;
    TXDGridEditFrame *m_XDG_MainGrid = nullptr;
    TMaskDBMemoFrame *MaskDBMemoFrame1 = nullptr;
    QAction *Action_SQLSort = nullptr;
    QAction *Action_ShowDBList = nullptr;
    QAction *Action_ShowDBMemos = nullptr;
    QAction *Action_CloseForm = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    bool layoutRestored_ = false;
};

// A mask for any table, as a test and demo aid and for the main tabs until
// the business frames come: one labelled control per field in the order of
// the field configuration (masked edit, check box for booleans, memo for memo
// fields).
class TZeb_DB_GenericMaskFrame : public TZeb_DB_MaskInputFrame {
    Q_OBJECT
public:
    explicit TZeb_DB_GenericMaskFrame(QWidget *parent = nullptr);
    ~TZeb_DB_GenericMaskFrame() override;
    // Builds the controls for the source's data set, then initialises the frame.
    void InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName) override;
    int InstanceCount(int delta) override;

private:
    void buildControls(TZebDataSource *source);
    void addLateControls(TZebDataSource &source);
    // A table the module opens later has no fields yet: the controls follow when it opens.
    DbSubscription openedHook_;
};
