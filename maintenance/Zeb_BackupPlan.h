#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class tZeb_IniFile;

// Extension of the per-table SQLite files of the backup folder; the table
// import reads the same files.
inline constexpr const char *kTableFileExtension = ".sqlite";
// The file mask of the table files: "*.sqlite".
QString TableFileMask();
// The subfolder of the backup folder that holds the previous run's table files.
inline constexpr const char *kLastBackupFolder = "LastBackup";

// The settings of [DATABASEBACKUP]. Times are date serials (days since
// 30.12.1899 with the time of day as fraction), as the settings text carries them.
struct TBackupSettings {
    bool OverwriteTable = true;
    bool KeepIndexes = false;
    bool Compress = true;
    bool AutoBackupTimer = false;
    bool AutoBackupExit = false;
    int BackupInterval = 60;  // minutes (interval mode)
    double BackupTime = 0.75; // fraction of a day (time mode), 18:00:00
    double LastBackup = 0;    // date serial of the last successful backup
    QString BackupExclude;    // tables left out of scheduled runs, "|"-separated
    bool HourlyBackupsEnable = false, DailyBackupsEnable = false, WeeklyBackupsEnable = false,
         MonthlyBackupsEnable = false, YearlyBackupsEnable = false;
    int HourlyBackupsCount = 0, DailyBackupsCount = 0, WeeklyBackupsCount = 0, MonthlyBackupsCount = 0,
        YearlyBackupsCount = 0;
    int BackupStation = 1;
    QString BackupDays;          // allowed weekdays 1 (Monday) .. 7, "|"-separated
    int BackupTimerControl = 0;  // 0 interval mode, 1 time mode
    int PendingBackupDelay = 10; // minutes
    bool IntervalBackupsEnable = true;
    int IntervalBackupsCount = 3;
    bool ShowAsUTCTime = false;
    bool SaveDatasettings = true;
    QString AdditionalFiles; // file masks separated by ","

    bool dayAllowed(int weekday) const;
    bool backupDaysBlank() const { return BackupDays.trimmed().isEmpty(); }
};

TBackupSettings ReadBackupSettings(tZeb_IniFile *ini);
void WriteBackupSettings(tZeb_IniFile *ini, const TBackupSettings &settings);

// The 25 values of the settings text, each followed by "," but the last.
QString BackupSettingsText(const TBackupSettings &settings);
// Reads a settings text into `settings`; missing values take their defaults.
// The values the text does not carry (additional files, UTC display) stay.
void ApplyBackupSettingsText(const QString &text, TBackupSettings &settings);

// "yyyy_MM_dd_SSSSS": the date and the seconds since midnight (five digits).
QString BackupName(const QDateTime &time);
// True for exactly "yyyy_MM_dd_SSSSS" or that with ".zip", a valid date and
// at most 86399 seconds.
bool IsBackupName(const QString &name);
// The time a backup name stands for; invalid for a name that is none.
QDateTime BackupNameTime(const QString &name);

// The next time a scheduled backup is due after `lastBackup`.
QDateTime NextBackupTime(const TBackupSettings &settings, const QDateTime &lastBackup);
// Milliseconds until the timer should fire: the pending delay when `next` is
// already reached, else the time left, at most one day (the timer event
// checks again and starts anew).
qint64 BackupTimerInterval(const TBackupSettings &settings, const QDateTime &now, const QDateTime &next);

// Of the backup names given, the ones the keep rules drop, newest first.
// Only names that IsBackupName accepts are considered.
QStringList BackupsToDelete(const QStringList &names, const QDateTime &reference, const TBackupSettings &settings);
