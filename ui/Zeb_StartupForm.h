#pragma once

#include "ui/Zeb_BaseForm.h"

class QLabel;

// The window that shows the progress of the start. Handler STARTUP:
// "STATUS <text>" shows (and logs) a step, "CLOSEFORM" closes and frees it.
class TZeb_StartupForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TZeb_StartupForm(int viewDelay, QWidget *parent = nullptr);
    ~TZeb_StartupForm() override;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;

    int ViewDelay = 0; // milliseconds each status text stays before the start goes on
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *StaticText1 = nullptr;
};

// The start-up window while it exists, else null.
TZeb_StartupForm *Zeb_StartupForm();

// Creates and shows the start-up window when [STARTUPLOGO] ENABLED is on
// (with VIEWDELAY from the core settings); returns it or null.
TZeb_StartupForm *ShowStartupForm();

// "Version <file version>  /  <file date and time>" of the running program.
QString StartupVersionText();
