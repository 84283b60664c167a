#pragma once

#include "core/Zeb_LogView.h"
#include "ui/Zeb_BaseForm.h"
#include "ui/Zeb_BaseFrame.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <atomic>
#include <functional>

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QThread;
class TColumnGrid;
class TxMaskEdit;
class TZebStatusBar;

// The log viewer: reads the stations' log files from the log directory off
// the window's thread, filters them by date, level, station, user and text,
// shows them in a grid and purges old lines (administrators only).
class TZebLogViewFrame : public TZebBaseFrame {
    Q_OBJECT
public:
    explicit TZebLogViewFrame(QWidget *parent = nullptr);
    ~TZebLogViewFrame() override;

    // "Anwenden": reads the files again with the current filter.
    void Apply();
    // "Löschen": removes the lines older than the purge date, then reads again.
    void Purge();
    // "Abbrechen": stops the reading at the next 5000 lines.
    void CancelReading();
    // "Standard": no text filter, only ERROR and WARNING.
    void SetStandard();
    // "Alle": every level box checked.
    void CheckAllLevels();
    bool IsBusy() const { return worker_ != nullptr; }

    // The level tokens selected now.
    QStringList Tokens() const { return tokens_; }
    QString LogDirectory() const { return logDir_; }
    QString AllEntry() const { return allEntry_; }

    // Station and user offer the stations' files and the users read so far
    // as their pick list (Shift+Down); they and the text filter keep a history.
    TxMaskEdit *StationChoice = nullptr;
    TxMaskEdit *UserChoice = nullptr;
    // Dates under a date mask; F9 or a double click opens the calendar.
    TxMaskEdit *DateFrom = nullptr;
    TxMaskEdit *DateTo = nullptr;
    QList<QCheckBox *> LevelBoxes;
    QPushButton *BtnAll = nullptr;
    QPushButton *BtnStandard = nullptr;
    QPushButton *BtnApply = nullptr;
    QPushButton *BtnCancel = nullptr;
    // Words separated by commas; a line passes with any of them.
    TxMaskEdit *TextFilter = nullptr;
    QGroupBox *PurgeGroup = nullptr;
    TxMaskEdit *PurgeDate = nullptr;
    QPushButton *BtnPurge = nullptr;
    QPushButton *BtnClose = nullptr;
    TColumnGrid *Grid = nullptr;
    QPlainTextEdit *Info = nullptr;
    TZebStatusBar *StatusBar = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // Reading or purging has ended and the grid shows the result.
    void Finished();
    void CloseRequested();

private:
    void buildControls();
    void start();
    void levelToggled(int box, bool checked);
    void storeTokens();
    void runInWorker(std::function<void()> work, std::function<void()> done);
    void setBusy(bool busy);
    void setStatus(const QString &text);
    void showResult(TLogViewResult &result);
    void showSelection();
    void showRowCount();
    QStringList filesToRead() const;
    // The date of a date field; shows the invalid-date warning when it holds none.
    bool readDate(TxMaskEdit *edit, QDate *date);
    void pickDate(TxMaskEdit *edit);
    QString caption(const QString &text) const;

    QString logDir_;
    QString allEntry_;
    QStringList tokens_;
    QThread *worker_ = nullptr;
    std::atomic<bool> cancel_{false};
    QElapsedTimer clock_;
    bool settingBoxes_ = false;
};

// The window of the log viewer (at most one; closing frees it).
class TZebLogViewForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TZebLogViewForm(QWidget *parent = nullptr);
    ~TZebLogViewForm() override;

    TZebLogViewFrame *Frame = nullptr;
};

// Brings the log viewer to the front or creates it. Administrators only: the
// log shows every station's users and actions. Returns the window, or null.
TZebLogViewForm *OpenLogViewer();
// The open log viewer, or null.
TZebLogViewForm *LogViewerForm();
