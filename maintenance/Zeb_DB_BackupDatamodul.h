#pragma once

#include "data/Zeb_BaseDatamodul.h"
#include "maintenance/Zeb_BackupPlan.h"

#include <QDateTime>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>

class QThread;
class TDBM;
class TZeb_UDP_DataModul;

// Opens the "Live Backup" window: in restore mode or not, with the words of
// the command ("AUTOCLOSE", "SILENT"). The windows' library installs it.
using TBackupDialogOpener = std::function<void(bool restoreMode, const QString &words)>;
void SetBackupDialogOpener(TBackupDialogOpener opener);

// The backup module, handler DBBACKUPDATAMODUL: copies chosen tables of the
// live database into one SQLite file each in the backup folder, packs them
// with the settings files into a dated zip archive (or folder), thins out old
// backups by the keep rules, loads a saved backup back into the folder and
// restores chosen tables from it. Runs on demand (the "Live Backup" dialog,
// registered as an interface), on a schedule on one station, and on exit.
//
// The backup folder is [DATABASE] BackupPath. Table files are read and
// written over the database connection, so the folder is never remote: its
// state is 0 (usable) or 2 (it cannot be created or written).
class TZeb_DB_BackupDatamodul : public TZeb_BaseDatamodul {
    Q_OBJECT
public:
    // Without the database module or the station network the program cannot
    // go on: the constructor logs the error and throws. `serverSearchMs`: how
    // long to wait for a station with the role "BackupServer".
    TZeb_DB_BackupDatamodul(TDBM *database, TZeb_UDP_DataModul *stations, QObject *parent = nullptr,
                            int serverSearchMs = 1000);
    ~TZeb_DB_BackupDatamodul() override;

    bool ExecCommand(const QString &command, const QString &parameters, QString &result) override;

    enum FolderState { FolderUsable = 0, FolderRemote = 1, FolderError = 2 };
    // The backup folder, absolute, with its state; creates it owner-only.
    QString BackupFolder(FolderState *state = nullptr) const;

    bool Backup(const QStringList &tables, bool overwrite, bool silent, bool keepIndexes, bool compress);
    bool Restore(const QStringList &tables, bool overwrite);
    // On program exit: with AutoBackupExit, station 1 backs up every table
    // but the excluded ones, without windows. True when a backup was written.
    bool BackupOnExit();
    bool LoadBackup(const QString &path);
    void CleanupBackupFolder(bool deleteFiles);
    // Full paths of the backups in the folder, oldest first, and "LastBackup".
    QStringList BackupList() const;

    const TBackupSettings &Settings() const { return settings_; }
    void SetSettings(const TBackupSettings &settings);
    bool Busy() const { return busy_; }
    QString StatusText() const { return statusText_; }
    QStringList Interfaces() const { return interfaces_; }
    bool ServerElsewhere() const { return serverElsewhere_; }

    void RestartTimer();
    // The scheduled run; public for the tests, which cannot wait for the clock.
    void TimerEvent();
    qint64 MillisecondsTillBackup() const;
    const QTimer &Timer() const { return timer_; }
    bool BackupThreadRunning() const { return thread_ != nullptr; }
    // The time the module takes for "now" (tests set a fixed clock).
    void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

signals:
    void BackupThreadEnded();

private:
    void registerInterface(const QString &entry);
    void unregisterInterface(const QString &entry);
    void sendToInterfaces(const QString &target, const QString &command, const QString &arguments = QString());
    QStringList backupTables(const QString &exclude) const;
    QStringList liveTableNames() const;
    QStringList folderTableNames() const;
    QStringList additionalFiles(QList<struct TArchiveEntry> *entries) const;
    bool pack(const QString &folder, const QList<struct TArchiveEntry> &entries, bool compress, bool silent);
    void thinOut(const QString &folder, const QDateTime &reference);
    void endOfBackup(bool silent);
    QString guiInfos() const;
    QString archiveComment(const QDateTime &time) const;
    void statusBar(const QString &text) const;
    void startBackupThread(const QStringList &tables);
    void onBackupThreadEnd();
    bool runBackup(const QStringList &tables, bool overwrite, bool silent, bool keepIndexes, bool compress);
    QDateTime now() const;
    void storeLastBackup() const;

    TDBM *database_;
    QPointer<TZeb_UDP_DataModul> stations_;
    TBackupSettings settings_;
    QMutex lock_;
    std::atomic<bool> busy_{false};
    bool serverElsewhere_ = false;
    bool silent_ = false;
    std::optional<bool> autoBackupHeld_; // AutoBackupTimer before AUTOBACKUP OFF
    QString statusText_;
    QStringList interfaces_;
    QTimer timer_;
    QDateTime timerStart_;
    QDateTime nextBackup_;
    QThread *thread_ = nullptr;
    std::function<QDateTime()> clock_;
};

// The backup module while it lives; null before and after.
TZeb_DB_BackupDatamodul *BackupModule();
