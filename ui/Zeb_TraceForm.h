#pragma once

#include "core/Zeb_TraceFilter.h"
#include "ui/Zeb_BaseForm.h"
#include "ui/Zeb_BaseFrame.h"

#include <QAbstractListModel>
#include <QMutex>
#include <QStringList>
#include <atomic>

class QCheckBox;
class QGroupBox;
class QListView;
class QMenu;
class QPushButton;
class QTimer;
class TxMaskEdit;

// The lines a trace view shows: one model for the whole list, replaced on
// every refresh.
class TTraceLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void SetLines(QStringList lines);
    const QStringList &Lines() const { return lines_; }

private:
    QStringList lines_;
};

// The trace panel: live trace lines with a filter, a category menu and a
// command line. Lines arrive on any thread that dispatches bus commands; they
// wait in a buffer under its own lock, and only the refresh timer on the main
// thread touches the view.
class TTraceFrame : public TZebBaseFrame {
    Q_OBJECT
public:
    // `section`: "TRACEFORM" on its own window, "TRACEMAIN" as a tab of the
    // main window; `traceFile` may be "<app>" (the program's name with ".TRC"
    // in the log folder).
    TTraceFrame(QWidget *parent, const QString &section, const QString &traceFile,
                const QString &handlerName = QStringLiteral("TRACE"));
    ~TTraceFrame() override;

    // TRACE, TRACETIME, CLEAR, CLOSEBTN; all answer false so that every
    // trace handler gets them.
    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    void InitFrame() override;

    // Appends a line (any thread): the escape character becomes "<ESC>",
    // line breaks are removed, the oldest lines beyond MaxTraceItems drop.
    void AddLine(const QString &text);
    // The timer's work: the buffer, filtered, into the view.
    void Refresh();
    // Enter in the filter edit: the typed filter normalised and applied.
    void ApplyFilter(const QString &typed);
    QString Filter() const { return filter_; }
    // Enter in the command edit or "Execute": the text split at "|" posted
    // as command lines, for administrators only.
    bool ExecuteCommandLine(const QString &text);
    // Saves the shown lines.
    bool SaveLines(const QString &fileName) const;

    // [DEBUG] MaxTraceItems of the main configuration, read at start.
    int MaxTraceItems() const { return maxItems_; }
    void SetMaxTraceItems(int count);
    QStringList BufferedLines() const;
    QStringList ShownLines() const { return model_->Lines(); }
    QString TraceFileName() const;
    QString Section() const { return section_; }

    QListView *LineList = nullptr;
    QGroupBox *LogGroup = nullptr;
    TxMaskEdit *CommandEdit = nullptr;
    QPushButton *ExecuteButton = nullptr;
    QPushButton *StopButton = nullptr;
    TxMaskEdit *FilterEdit = nullptr;
    QPushButton *ClearFilterButton = nullptr;
    QCheckBox *SaveTraceBox = nullptr;
    QCheckBox *CommandLineBox = nullptr;
    QCheckBox *StayOnTopBox = nullptr;
    QPushButton *CloseButton = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *ClearButton = nullptr;
    QTimer *RefreshTimer = nullptr;
    QMenu *CategoryMenu = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void requestRefresh();
    void updateCategoryMenu();
    void stepHistory(TxMaskEdit *edit, int step);
    bool mayExecute();
    void storeSettings();

    mutable QMutex bufferLock_;
    QStringList buffer_;
    std::atomic<bool> refreshPending_{false};
    TTraceLineModel *model_ = nullptr;
    int maxItems_ = 500;
    QString filter_;
    TTraceFilter compiledFilter_;
    QString section_;
    QString traceFile_;
    QString handlerName_;
    QString historyFile_;
    QString filterHistoryFile_;
    bool adminUnlocked_ = false;
    int historyStep_ = -1;
};

// The trace window (handler TRACEFORM): one trace frame. CAPTION appends to
// the caption, ONTOP 1/0 keeps it on top or not, CLOSE closes it.
class TTraceForm : public TBaseForm {
    Q_OBJECT
public:
    TTraceForm(const QString &handlerName, const QString &traceFile, QWidget *parent = nullptr);

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    TTraceFrame *Frame = nullptr;
};

// Creates the trace window once (later calls bring it to the front).
TTraceForm *OpenTraceWindow(const QString &caption, const QString &handlerName, int helpContext, bool stayOnTop,
                            const QString &traceFile);
// The open trace window, or null.
TTraceForm *TraceWindow();
