#pragma once

#include "ui/Zeb_BaseForm.h"
#include "ui/Zeb_BaseFrame.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TZeb_UDP_DataModul;

// The body of the "Live Backup" window, handler BACKUPGUI: talks to the
// backup module of this station, or through the station network to that of
// the station with the role "BackupServer", only by commands, and shows what
// the module sends back.
class TZeb_DB_BackupFrame : public TZebBaseFrame {
    Q_OBJECT
public:
    TZeb_DB_BackupFrame(bool restoreMode, TZeb_UDP_DataModul *stations, QWidget *parent = nullptr);
    ~TZeb_DB_BackupFrame() override;

    // Finds the module (local, else a server within `searchMs`) and registers.
    void Connect(int searchMs = 1000);
    // Only this table is checked when the table list arrives.
    void SetOnlyTable(const QString &table) { onlyTable_ = table; }
    void SetSilent(bool silent) { silent_ = silent; }

    bool Execute(const QString &command, const QString &parameters, QString &result) override;

    QString StatusText() const;
    QStringList CheckedTables() const;
    QListWidget *Tables() const { return tables_; }
    QTreeWidget *History() const { return history_; }
    QPushButton *StartButton() const { return start_; }
    bool Accepted() const { return accepted_; }
    bool Rejected() const { return rejected_; }
    QString ServerKey() const { return serverKey_; }

    void Start();
    void SelectBackup(QTreeWidgetItem *item);

private:
    void sendToModule(const QString &command, const QString &arguments = QString());
    void setStatus(int number, const QString &arguments = QString());
    void fillTables(const QString &list);
    void fillHistory(const QString &list);
    void updateCount();
    void showProgress(const QString &arguments);
    QString location() const;

    bool restoreMode_;
    QPointer<TZeb_UDP_DataModul> stations_;
    QString serverKey_; // empty: the module of this station
    QString onlyTable_;
    QString exclude_;
    bool silent_ = false;
    bool accepted_ = false;
    bool rejected_ = false;
    bool registered_ = false;
    QLabel *status_ = nullptr;
    QLabel *source_ = nullptr;
    QLabel *target_ = nullptr;
    QTreeWidget *history_ = nullptr;
    QListWidget *tables_ = nullptr;
    QCheckBox *overwrite_ = nullptr;
    QCheckBox *keepIndexes_ = nullptr;
    QCheckBox *compress_ = nullptr;
    QPushButton *start_ = nullptr;
    QLabel *count_ = nullptr;
};

// The window "Live Backup" ("Restore" in restore mode), handler LOCALGUI.
class TZeb_LiveBackupForm : public TBaseForm {
    Q_OBJECT
public:
    // `words`: "AUTOCLOSE" closes the window after the backup, "SILENT" hides
    // progress and summary.
    TZeb_LiveBackupForm(bool restoreMode, const QString &words, TZeb_UDP_DataModul *stations,
                        QWidget *parent = nullptr);

    TZeb_DB_BackupFrame *Frame() const { return frame_; }
    bool Execute(const QString &command, const QString &parameters, QString &result) override;

private:
    TZeb_DB_BackupFrame *frame_;
    bool autoClose_ = false;
};

// Lets the backup module open the window (one at a time).
void InstallBackupWindows(TZeb_UDP_DataModul *stations);
