#pragma once

#include <QDialog>

class DbDataSet;
class QCheckBox;
class QLineEdit;
class tZeb_MemIniFile;

// "Sicherheitseinstellungen für: <table>": the stations or users for which
// adding, editing or deleting records of one table is locked ("0" = all, the
// "für alle sperren" boxes) and the table's action password, kept in section
// SECURITY of the table's own settings file (lists scrambled, the password as
// a scrambled hash). The record operations enforce them (CheckAccess).
class TZeb_ActionLockDialog : public QDialog {
    Q_OBJECT
public:
    // `file` is the table's settings file (not owned).
    TZeb_ActionLockDialog(QWidget *parent, const QString &tableCaption, tZeb_MemIniFile *file);

    // Writes the values into the file and saves it (the file's merging save).
    bool ApplyValues();

    QLineEdit *StationList(int action) const;
    QCheckBox *LockedForAll(int action) const;
    QLineEdit *ActionPassword() const { return password_; }

private:
    tZeb_MemIniFile *file_ = nullptr;
    QList<QLineEdit *> lists_;
    QList<QCheckBox *> all_;
    QLineEdit *password_ = nullptr;
};

// Opens the dialog for the table of a data set. Without administrator rights
// the administrator password is asked first. True when values were applied.
bool EditActionLocks(QWidget *parent, DbDataSet *dataSet);
