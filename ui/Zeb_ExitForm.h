#pragma once

#include "ui/Zeb_BaseForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The announced exit: counts down once a second with a beep and then posts EXIT
// to every handler. A countdown started with a negative number of seconds
// cannot be cancelled by the user.
class TZeb_ExitForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TZeb_ExitForm(int seconds, QWidget *owner = nullptr);
    ~TZeb_ExitForm() override;

    // One second of the countdown (the timer's event).
    void Tick();
    // "Beenden abbrechen": traces who cancelled, with the note, and closes.
    void CancelExit();
    // "jetzt beenden": posts EXIT and closes.
    void ExitNow();

    int Seconds = 0;
    bool ResultOk = false;
    QLabel *CountdownLabel = nullptr;
    QLineEdit *ED_Info = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *ExitNowButton = nullptr;
    QTimer *Timer = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool started_ = false;
};

// The countdown window while it exists, else null.
TZeb_ExitForm *Zeb_ExitForm();

// Minutes and seconds as "%02d:%02d".
QString CountdownText(int seconds);
