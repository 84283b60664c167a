#pragma once

#include "ui/Zeb_BaseForm.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class TDBM;

// The window "Database maintenance Pack and Rebuild": packs the checked
// tables one after the other; "Stop" ends the run after the current table.
class TZeb_PackForm : public QDialog {
    Q_OBJECT
public:
    TZeb_PackForm(TDBM *database, QWidget *parent = nullptr);

    void Start();
    void Stop() { stopRequested_ = true; }
    QStringList CheckedTables() const;
    QListWidget *Tables() const { return tables_; }
    QString StatusText() const;
    // Checks every table, starts and closes (a run without a user).
    void RunAll();

private:
    TDBM *database_;
    QListWidget *tables_;
    QPushButton *start_;
    QLabel *status_;
    bool stopRequested_ = false;
};

// Opens the pack window modally: refused with warning 4020 while a backup
// runs; keeps the automatic backup off while open. With `autoRun` every
// table is packed and the window closes by itself. False when refused.
bool OpenPackWindow(TDBM *database, bool autoRun, int helpContext = 12540);

// The window "Database Information".
class TZeb_DatabaseInfoForm : public TBaseForm {
    Q_OBJECT
public:
    TZeb_DatabaseInfoForm(TDBM *database, const QString &serverVersion, QWidget *parent = nullptr);
    QString LineText(int index) const;
    int LineCount() const;

private:
    QList<QLabel *> lines_;
};

// Handler DBMAINTENANCE: PACKDATABASE (the pack window) and DBSHOWINFO (the
// information window), which the database module passes on when it exists.
void InstallMaintenanceWindows(QObject *owner);
