#pragma once

#include "core/Zeb_ProgressFigures.h"
#include "core/Zeb_UserInterface.h"
#include "ui/Zeb_BaseForm.h"

#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

// The progress window of long operations: one or two bars with their labels,
// elapsed and estimated remaining time, a status line and the buttons
// "Abbrechen" and "schließen". At most one exists (see ProgressForm()).
class TZeb_ProgressForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TZeb_ProgressForm(QWidget *parent = nullptr);
    ~TZeb_ProgressForm() override;

    void Start(const QString &caption, int maximum1, const QString &name1, int maximum2, const QString &name2,
               const QString &info, bool autoClose);
    // Shows the positions; false when the user aborted or the work is complete
    // and the window closes itself (auto-close).
    bool Update(int position1, const QString &status, int position2, double elapsedSeconds);
    double ElapsedSeconds() const;

    bool AbortRequested() const { return abortRequested_; }
    bool AutoClose() const { return autoClose_; }
    int Maximum1() const { return maximum1_; }
    int Maximum2() const { return maximum2_; }

    QLabel *InfoLabel = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar2 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *ElapsedLabel = nullptr;
    QLabel *RemainingLabel = nullptr;
    QStatusBar *StatusBar = nullptr;
    QPushButton *AbortButton = nullptr;
    QPushButton *CloseButton = nullptr;

private:
    void showBar(QProgressBar *bar, QLabel *label, const QString &name, int position, int maximum,
                 double elapsedSeconds, bool showTimes);

    QElapsedTimer started_;
    bool abortRequested_ = false;
    bool autoClose_ = false;
    int maximum1_ = 0;
    int maximum2_ = 0;
    QString name1_;
    QString name2_;
};

// The progress window while it exists, else null.
TZeb_ProgressForm *ProgressForm();

// The window behind ShowProgress, UpdateProgress and CloseProgress of
// core/Zeb_UserInterface.h (which see); `info` is the finished text.
void OpenProgressWindow(const QString &caption, int maximum1, const QString &name1, int maximum2, const QString &name2,
                        const QString &info, bool autoClose);
bool UpdateProgressWindow(int position1, const QString &status, int position2);
void CloseProgressWindow();
