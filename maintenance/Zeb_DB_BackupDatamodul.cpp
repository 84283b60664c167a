/*
 * Handles backup commands that arrive as text from local windows and other stations, and runs
 * scheduled or requested backups, restores and backup loads against one backup folder. ExecCommand
 * dispatches to Backup, Restore, LoadBackup and the list queries, and answers windows through
 * sendToInterfaces; interfaces_ holds one "name=location|true/false" entry per window and records
 * which windows were accepted. A backup writes table files into the folder, packs them with any
 * additional files into a zip or a folder named by BackupName, thins old backups and then moves
 * the loose table files to LastBackup. A restore reads the loose table files that LoadBackup
 * placed there. lock_ and busy_ keep backups and restores from overlapping, and a single-shot
 * timer, re-armed by RestartTimer after every change, drives the schedule on the main thread or in
 * a background thread.
 */
#include "maintenance/Zeb_DB_BackupDatamodul.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UDP_DataModul.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "maintenance/Zeb_BackupArchive.h"
#include "maintenance/Zeb_BackupRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <stdexcept>

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that module;
// BackupModule returns it, so it is null before construction and after destruction.
TZeb_DB_BackupDatamodul *g_module = nullptr;

const QString kLocalGui = QStringLiteral("LOCALGUI");
const QString kBackupGui = QStringLiteral("BACKUPGUI");
const QString kAll = QStringLiteral("<ALL>");
const QString kServerRole = QStringLiteral("BackupServer");
// Owner-only read, write and traverse rights, given to the backup folder, to LastBackup and to
// uncompressed backup folders.
constexpr QFileDevice::Permissions kOwnerDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool commandIs(const QString &command, const char *word)
{
    return command.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

void trace(const QString &text, int category = TRACE_INFO)
{
    Trace(text, QStringLiteral("DBBACKUPDATAMODUL"), category, category == TRACE_ERROR ? LOG_ERROR : LOG_NONE);
}

QStringList splitList(const QString &text, QChar separator)
{
    QStringList items;
    for (const QString &item : text.split(separator, Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// Lists only regular files that match the "*.sqlite" mask, skips links, and sorts the names.
QStringList tableFilesIn(const QString &folder)
{
    return QDir(folder).entryList({TableFileMask()}, QDir::Files | QDir::NoSymLinks, QDir::Name);
}

// A table name from its file name: the file name without the extension.
QString tableOfFile(const QString &file)
{
    // For example, "orders.sqlite" loses its seven-character extension and gives "orders"; callers
    // pass only names that matched the mask.
    return file.left(file.size() - int(qstrlen(kTableFileExtension)));
}

// True when every word is AUTOCLOSE, SILENT or RESTARTBKTIMER in any case, with commas counting as
// spaces. For example, "Silent,AutoClose" gives true and "orders" gives false. An empty text has
// no words and also gives true, so a bare BACKUPDATABASE opens the window.
bool isOnlyDialogWords(const QString &parameters)
{
    for (const QString &word :
         splitList(QString(parameters).replace(QLatin1Char(','), QLatin1Char(' ')), QLatin1Char(' ')))
        if (word.compare(QLatin1String("AUTOCLOSE"), Qt::CaseInsensitive) != 0 &&
            word.compare(QLatin1String("SILENT"), Qt::CaseInsensitive) != 0 &&
            word.compare(QLatin1String("RESTARTBKTIMER"), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

TBackupDialogOpener &dialogOpener()
{
    // A function-local static, so it exists before any SetBackupDialogOpener call; an empty opener
    // makes the dialog commands only log a warning.
    static TBackupDialogOpener opener;
    return opener;
}

} // namespace

void SetBackupDialogOpener(TBackupDialogOpener opener)
{
    dialogOpener() = std::move(opener);
}

TZeb_DB_BackupDatamodul *BackupModule()
{
    return g_module;
}

TZeb_DB_BackupDatamodul::TZeb_DB_BackupDatamodul(TDBM *database, TZeb_UDP_DataModul *stations, QObject *parent,
                                                 int serverSearchMs)
    : TZeb_BaseDatamodul(parent), database_(database), stations_(stations)
{
    // A missing data module or station module logs and then throws, ending construction, so later
    // code dereferences database_ without checking it.
    const auto stop = [](const char *text) {
        Log(0, QLatin1String(text), LOG_ERROR);
        throw std::runtime_error(text);
    };
    if (!database_)
        stop("TZeb_DB_BackupDatamodul.OnCreate(), DBM not initialized, program stopped");
    if (!stations_)
        stop("TZeb_DB_BackupDatamodul.OnCreate(), Zeb_UDPDM not initialized, program stopped");
    // Settings are read from the main ini file only here; later changes come through SetSettings
    // or the SETBACKUPSETTINGS and AUTOBACKUP commands.
    settings_ = ReadBackupSettings(MainIniFile());
    // Single-shot: after each firing or change, RestartTimer computes a fresh interval and re-arms
    // it.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TZeb_DB_BackupDatamodul::TimerEvent);
    RegisterHandler(QStringLiteral("DBBACKUPDATAMODUL"));
    g_module = this;

    // A station with the server role never gives way. Any other station stops its timer once a
    // server station connects, and with serverElsewhere_ set, runBackup, Restore and RestartTimer
    // all refuse to act.
    const bool ownServer = stations_->Ident().appType.compare(kServerRole, Qt::CaseInsensitive) == 0;
    stations_->RegisterOnConnect(
        QStringLiteral("DBBACKUPDATAMODUL"), [this, ownServer](TZeb_UDP_DataModul *, TConnectionInfo *connection) {
            if (!ownServer && connection->AppType.compare(kServerRole, Qt::CaseInsensitive) == 0) {
                serverElsewhere_ = true;
                timer_.stop();
            }
        });
    stations_->RegisterOnDisconnect(
        QStringLiteral("DBBACKUPDATAMODUL"), [this](TZeb_UDP_DataModul *, TConnectionInfo *connection) {
            // When a station disconnects, every interface entry that contains "=key|" for that
            // station's key, in any case, is dropped, which removes the windows located there.
            const QString suffix = QLatin1Char('=') + connection->AppIdentKey + QLatin1Char('|');
            interfaces_.erase(
                std::remove_if(interfaces_.begin(), interfaces_.end(),
                               [&](const QString &entry) { return entry.contains(suffix, Qt::CaseInsensitive); }),
                interfaces_.end());
        });
    if (settings_.AutoBackupTimer && settings_.backupDaysBlank())
        Log(0,
            QStringLiteral("Scheduled backups are on, but [DATABASEBACKUP] BackupDays names no weekday: no backup "
                           "will run"),
            LOG_WARNING);
    // Without a search time, or on the server itself, the schedule starts at once.
    if (serverSearchMs <= 0 || ownServer) {
        RestartTimer();
        return;
    }
    // The search waits for answers while events run; it starts with the
    // program's event loop, so that start-up (signal handling included) is
    // complete before anything else can run in it. The schedule starts after it.
    QTimer::singleShot(0, this, [this, serverSearchMs] {
        // A successful Connect to a server-role station marks the server as elsewhere, so the
        // RestartTimer that follows leaves the timer stopped.
        if (stations_ && stations_->Connect(QStringLiteral("<ALL>"), kServerRole, serverSearchMs))
            serverElsewhere_ = true;
        RestartTimer();
    });
}

TZeb_DB_BackupDatamodul::~TZeb_DB_BackupDatamodul()
{
    timer_.stop();
    // The background backup is waited for before its thread object is deleted, since the thread's
    // function uses this module.
    if (thread_) {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
    if (stations_)
        stations_->Unregister(QStringLiteral("DBBACKUPDATAMODUL"));
    if (g_module == this)
        g_module = nullptr;
}

QDateTime TZeb_DB_BackupDatamodul::now() const
{
    // When clock_ is set it replaces the system time, so schedules are computed against the time
    // it gives.
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

void TZeb_DB_BackupDatamodul::SetSettings(const TBackupSettings &settings)
{
    // The settings are kept in memory and written to the ini file, and then the timer is re-armed
    // for the new schedule.
    settings_ = settings;
    WriteBackupSettings(MainIniFile(), settings_);
    RestartTimer();
}

// ------------------------------------------------------------------ commands

bool TZeb_DB_BackupDatamodul::ExecCommand(const QString &command, const QString &parameters, QString &result)
{
    const QString args = parameters.trimmed();
    if (commandIs(command, "REGISTERGUI")) {
        registerInterface(args);
    } else if (commandIs(command, "UNREGISTERGUI")) {
        unregisterInterface(args);
    } else if (commandIs(command, "GETBACKUPLIST")) {
        // Sends the backups as absolute paths joined by commas, and also pushes the list to every
        // accepted BACKUPGUI window.
        result = BackupList().join(QLatin1Char(','));
        sendToInterfaces(kBackupGui, QStringLiteral("SETBACKUPLIST"), result);
    } else if (commandIs(command, "GETBACKUPSETTINGS")) {
        result = BackupSettingsText(settings_);
        // A non-empty argument names the window that gets the answer, instead of BACKUPGUI.
        sendToInterfaces(args.isEmpty() ? kBackupGui : args, QStringLiteral("SETBACKUPSETTINGS"), result);
    } else if (commandIs(command, "SETBACKUPSETTINGS")) {
        // Starts from the current settings, so values the text does not carry, such as additional
        // files and UTC display, survive.
        TBackupSettings settings = settings_;
        ApplyBackupSettingsText(args, settings);
        SetSettings(settings);
    } else if (commandIs(command, "GETDATABASETABLELIST")) {
        result = liveTableNames().join(QLatin1Char(','));
        sendToInterfaces(args.isEmpty() ? kBackupGui : args, QStringLiteral("SETDATABASETABLELIST"), result);
    } else if (commandIs(command, "GETDATABASEBKTABLELIST")) {
        result = folderTableNames().join(QLatin1Char(','));
        sendToInterfaces(args.isEmpty() ? kBackupGui : args, QStringLiteral("SETDATABASEBKTABLELIST"), result);
    } else if (commandIs(command, "BACKUPDATABASE")) {
        if (isOnlyDialogWords(args)) {
            if (dialogOpener())
                dialogOpener()(false, args);
            else
                Log(0, QStringLiteral("BACKUPDATABASE: no backup window in this program"), LOG_WARNING);
            return true;
        }
        // The argument is "tables;overwrite;keepIndexes;compress", with tables separated by
        // commas, and missing flags count as true. For example, "A,B;false" backs up A and B
        // without overwrite, keeping indexes and compressing.
        const QStringList parts = args.split(QLatin1Char(';'));
        const auto flag = [&](int index) { return index < parts.size() ? TextToBool(parts.at(index), true) : true; };
        // Checked after the dialog case, so the backup window still opens during a run, while a
        // command-driven backup answers BUSY.
        if (busy_) {
            result = QStringLiteral("BUSY");
            return true;
        }
        result = boolText(Backup(splitList(parts.value(0), QLatin1Char(',')), flag(1), false, flag(2), flag(3)));
    } else if (commandIs(command, "RESTOREDATABASE")) {
        if (args.isEmpty()) {
            if (dialogOpener())
                dialogOpener()(true, QString());
            else
                Log(0, QStringLiteral("RESTOREDATABASE: no backup window in this program"), LOG_WARNING);
            return true;
        }
        if (busy_) {
            result = QStringLiteral("BUSY");
            return true;
        }
        // The argument is "tables;overwrite"; when the overwrite part is missing it counts as
        // true.
        const QStringList parts = args.split(QLatin1Char(';'));
        const bool overwrite = parts.size() < 2 || TextToBool(parts.at(1), true);
        result = boolText(Restore(splitList(parts.value(0), QLatin1Char(',')), overwrite));
    } else if (commandIs(command, "GETGUIINFOS")) {
        result = guiInfos();
        sendToInterfaces(kBackupGui, QStringLiteral("SETGUIINFOS"), result);
    } else if (commandIs(command, "LOADBACKUP")) {
        // Only a backup the folder lists may be loaded: the path comes from
        // outside (possibly another station) and must not name any file.
        const QString path = QDir::cleanPath(args);
        // Only the exact path string that BackupList reports is accepted; a relative or
        // differently spelled form of a listed backup is refused.
        const bool listed = BackupList().contains(path);
        if (!listed)
            trace(QStringLiteral("LOADBACKUP refused, not a listed backup: ") + args, TRACE_ERROR);
        // Because of the short-circuit order, an unlisted path or a running operation never
        // reaches LoadBackup.
        result = boolText(listed && !busy_ && LoadBackup(path));
    } else if (commandIs(command, "CLEANUPBACKUPFOLDER")) {
        if (busy_) {
            result = QStringLiteral("BUSY");
            return true;
        }
        // With the default false the loose table files move to LastBackup; a true argument deletes
        // them.
        CleanupBackupFolder(TextToBool(args, false));
    } else if (commandIs(command, "GETMILLISECTILLBACKUP")) {
        result = QString::number(MillisecondsTillBackup());
        sendToInterfaces(args.isEmpty() ? kBackupGui : args, QStringLiteral("SETMILLISECTILLBACKUP"), result);
    } else if (commandIs(command, "REINIT") || commandIs(command, "RESUME")) {
        RestartTimer();
    } else if (commandIs(command, "SUSPEND")) {
        timer_.stop();
    } else if (commandIs(command, "AUTOBACKUP")) {
        // Answers FALSE while busy, so the schedule cannot change during a run.
        if (busy_) {
            result = boolText(false);
            return true;
        }
        // OFF holds the schedule while another window works on the tables;
        // the ON that follows gives back what was set before, so a schedule
        // that was off stays off.
        if (TextToBool(args, false)) {
            settings_.AutoBackupTimer = autoBackupHeld_ ? *autoBackupHeld_ : true;
            autoBackupHeld_.reset();
        } else {
            // Only the first OFF stores the previous state; a second OFF keeps it, so the next ON
            // still restores the state from before both.
            if (!autoBackupHeld_)
                autoBackupHeld_ = settings_.AutoBackupTimer;
            settings_.AutoBackupTimer = false;
        }
        RestartTimer();
        result = boolText(true);
    } else if (commandIs(command, "BACKUPSTATUS")) {
        // Seconds are truncated, and an overdue timer shows 0 rather than a negative wait.
        result = QStringLiteral("BackupTimer.Enabled=%1,   Interval=%2 s,   Next Backup in %3 s")
                     .arg(boolText(timer_.isActive()))
                     .arg(timer_.interval() / 1000)
                     .arg(std::max<qint64>(MillisecondsTillBackup() / 1000, 0));
        trace(result);
    } else {
        // Returns false for any command not listed here and leaves result untouched.
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- interfaces

void TZeb_DB_BackupDatamodul::registerInterface(const QString &entry)
{
    // The entry is "name=location", and everything after the first "=" is the location. An entry
    // that lacks either part is ignored with no reply.
    const QString name = entry.section(QLatin1Char('='), 0, 0).trimmed();
    const QString location = entry.section(QLatin1Char('='), 1).trimmed();
    if (name.isEmpty() || location.isEmpty())
        return;
    const QString key = name + QLatin1Char('=') + location;
    // A window already known under the same name and location gets neither a second entry nor a
    // reply.
    for (const QString &known : interfaces_)
        if (known.section(QLatin1Char('|'), 0, 0).compare(key, Qt::CaseInsensitive) == 0)
            return;
    bool taken = false;
    // A name counts as taken only when an accepted window of that name sits at a location other
    // than LOCALGUI. For example, with BACKUPGUI=LOCALGUI accepted, BACKUPGUI=st3 is still
    // accepted; with BACKUPGUI=st2 accepted, it is rejected.
    for (const QString &known : interfaces_) {
        const QString knownName = known.section(QLatin1Char('='), 0, 0);
        const QString knownLocation = known.section(QLatin1Char('='), 1).section(QLatin1Char('|'), 0, 0);
        if (knownName.compare(name, Qt::CaseInsensitive) == 0 &&
            knownLocation.compare(kLocalGui, Qt::CaseInsensitive) != 0 && known.endsWith(QLatin1String("|true")))
            taken = true;
    }
    // Rejected windows are stored too, marked false, so sendToInterfaces skips them and they can
    // still unregister with the same entry.
    interfaces_ << key + (taken ? QStringLiteral("|false") : QStringLiteral("|true"));
    const auto reply = [&](const QString &command) {
        if (location.compare(kLocalGui, Qt::CaseInsensitive) == 0)
            SendCommand(name, command, QString());
        else if (stations_)
            stations_->SendCommand(location, name, command);
    };
    if (taken) {
        reply(QStringLiteral("REJECTGUI"));
        return;
    }
    reply(QStringLiteral("ACCEPTGUI"));
    // A window that registers during a run causes every accepted window, itself included, to be
    // disabled.
    if (busy_)
        sendToInterfaces(kAll, QStringLiteral("DISABLEBACKUPGUI"));
}

void TZeb_DB_BackupDatamodul::unregisterInterface(const QString &entry)
{
    // Matches "name=location|" at the start of an entry, in any case, and removes only the first
    // match; registerInterface keeps each key unique.
    const QString key = entry.trimmed() + QLatin1Char('|');
    for (int i = 0; i < interfaces_.size(); ++i)
        if (interfaces_.at(i).startsWith(key, Qt::CaseInsensitive)) {
            interfaces_.removeAt(i);
            return;
        }
}

void TZeb_DB_BackupDatamodul::sendToInterfaces(const QString &target, const QString &command, const QString &arguments)
{
    // Loops over a copy, so changes to interfaces_ during the sends do not disturb the loop. Only
    // accepted entries are reached, and kAll matches every name.
    for (const QString &entry : QStringList(interfaces_)) {
        if (!entry.endsWith(QLatin1String("|true")))
            continue;
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString location = entry.section(QLatin1Char('='), 1).section(QLatin1Char('|'), 0, 0);
        if (target != kAll && name.compare(target, Qt::CaseInsensitive) != 0)
            continue;
        // Local windows get the command and its arguments separately through SendCommand; remote
        // windows get one text with the command and arguments joined by a space.
        if (location.compare(kLocalGui, Qt::CaseInsensitive) == 0)
            SendCommand(name, command, arguments);
        else if (stations_)
            stations_->SendCommand(location, name,
                                   arguments.isEmpty() ? command : command + QLatin1Char(' ') + arguments);
    }
}

// ------------------------------------------------------------ folder, lists

QString TZeb_DB_BackupDatamodul::BackupFolder(FolderState *state) const
{
    // An empty BackupPath gives an empty folder and FolderError. Otherwise the path is made
    // absolute against the working directory, then created, narrowed to owner access and tested
    // for writing on every call, so each query may create the folder.
    const QString configured = database_->BackupPath;
    const QString folder = configured.isEmpty() ? QString() : QDir(configured).absolutePath();
    bool usable = !folder.isEmpty() && QDir().mkpath(folder);
    if (usable)
        usable = QFile::setPermissions(folder, kOwnerDir) && QFileInfo(folder).isWritable();
    if (state)
        *state = usable ? FolderUsable : FolderError;
    trace(QStringLiteral("Backuppath: %1").arg(folder), TRACE_DEBUG);
    return folder;
}

QStringList TZeb_DB_BackupDatamodul::BackupList() const
{
    FolderState state;
    const QString folder = BackupFolder(&state);
    if (state != FolderUsable)
        return {};
    const QDir dir(folder);
    QStringList list;
    // Sorting by name puts "yyyy_MM_dd_SSSSS" backups oldest first.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.isSymLink() || !IsBackupName(info.fileName()))
            continue;
        // A folder backup counts as one only without the ".zip" ending, an
        // archive only with it.
        if (info.isDir() == info.fileName().endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            continue;
        list << info.absoluteFilePath();
    }
    // LastBackup is appended last when it exists, even though it is not a backup name; thinOut
    // passes it on, and BackupsToDelete ignores names that IsBackupName rejects.
    if (QFileInfo(dir.filePath(QLatin1String(kLastBackupFolder))).isDir())
        list << dir.filePath(QLatin1String(kLastBackupFolder));
    return list;
}

QStringList TZeb_DB_BackupDatamodul::liveTableNames() const
{
    // A closed live database gives an empty list rather than an error.
    return database_->DataBase->isOpen() ? database_->DataBase->tableNames() : QStringList();
}

QStringList TZeb_DB_BackupDatamodul::folderTableNames() const
{
    QStringList tables;
    for (const QString &file : tableFilesIn(BackupFolder()))
        tables << tableOfFile(file);
    return tables;
}

QStringList TZeb_DB_BackupDatamodul::backupTables(const QString &exclude) const
{
    // Exclusion compares names in any case; for example, "log|Temp" leaves out LOG and temp.
    const QStringList excluded = splitList(exclude, QLatin1Char('|'));
    QStringList tables;
    for (const QString &table : liveTableNames())
        if (!excluded.contains(table, Qt::CaseInsensitive))
            tables << table;
    return tables;
}

QString TZeb_DB_BackupDatamodul::guiInfos() const
{
    // Adds the alias in brackets only when it is set and differs from the folder. The result reads
    // "live;engine;backup folder;SQLite".
    const auto place = [](const QString &folder, const QString &alias) {
        return alias.isEmpty() || alias == folder ? folder : folder + QStringLiteral(" [") + alias + QLatin1Char(']');
    };
    const DbDatabase &live = *database_->DataBase;
    return place(live.target(), live.aliasName()) + QLatin1Char(';') + EngineName(live.engine()) + QLatin1Char(';') +
           place(BackupFolder(), database_->AliasBackupName) + QLatin1Char(';') + EngineName(DbEngine::Sqlite);
}

QString TZeb_DB_BackupDatamodul::archiveComment(const QDateTime &time) const
{
    const DbDatabase &live = *database_->DataBase;
    const QString where = live.target().isEmpty() ? live.aliasName() : live.target();
    // Builds "Database Backup for: ", then the target (or the alias when the target is empty),
    // then " dd.MM.yyyy", "/" and "hh:mm:ss".
    return QStringLiteral("Database Backup for: ") + where + time.toString(QStringLiteral(" dd.MM.yyyy")) +
           QLatin1Char('/') + time.toString(QStringLiteral("hh:mm:ss"));
}

// An empty text clears the status bar through "@CLEAR".
void TZeb_DB_BackupDatamodul::statusBar(const QString &text) const
{
    // Posted: the background backup reaches the main window from its thread.
    PostLine(QStringLiteral("@MAIN.STATUS ") + (text.isEmpty() ? QStringLiteral("@CLEAR") : text), true);
}

void TZeb_DB_BackupDatamodul::CleanupBackupFolder(bool deleteFiles)
{
    FolderState state;
    const QString folder = BackupFolder(&state);
    if (state != FolderUsable)
        return;
    const QDir dir(folder);
    const QString last = dir.filePath(QLatin1String(kLastBackupFolder));
    // LastBackup is created even when there is nothing to move.
    QDir().mkpath(last);
    QFile::setPermissions(last, kOwnerDir);
    const QStringList files = tableFilesIn(folder);
    // With no loose table files, LastBackup keeps the previous run's files.
    if (files.isEmpty())
        return;
    // LastBackup is emptied first, so it holds one run's table files at most; with deleteFiles,
    // both the loose files and LastBackup's files are gone afterwards.
    for (const QString &file : tableFilesIn(last))
        QFile::remove(QDir(last).filePath(file));
    for (const QString &file : files) {
        if (deleteFiles)
            QFile::remove(dir.filePath(file));
        else
            QFile::rename(dir.filePath(file), QDir(last).filePath(file));
    }
}

QStringList TZeb_DB_BackupDatamodul::additionalFiles(QList<TArchiveEntry> *entries) const
{
    QStringList found;
    for (QString mask : splitList(settings_.AdditionalFiles, QLatin1Char(','))) {
        mask.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Masks name files below the work folder only.
        if (QDir::isAbsolutePath(mask) || mask.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
            Log(0, QStringLiteral("AdditionalFiles: mask outside the work folder left out: ") + mask, LOG_WARNING);
            continue;
        }
        const int slash = mask.lastIndexOf(QLatin1Char('/'));
        const QString prefix = slash < 0 ? QString() : mask.left(slash + 1);
        const QDir dir(prefix.isEmpty() ? QStringLiteral(".") : prefix);
        for (const QString &file : dir.entryList({mask.mid(slash + 1)}, QDir::Files | QDir::NoSymLinks, QDir::Name)) {
            entries->append(TArchiveEntry{dir.absoluteFilePath(file), prefix + file});
            found << prefix + file;
        }
    }
    return found;
}

// -------------------------------------------------------------------- backup

bool TZeb_DB_BackupDatamodul::Backup(const QStringList &tables, bool overwrite, bool silent, bool keepIndexes,
                                     bool compress)
{
    const bool ok = runBackup(tables, overwrite, silent, keepIndexes, compress);
    // Only a packed backup writes LastBackup to the ini file and reschedules; after a failed one
    // the timer stays as it was.
    if (ok) {
        storeLastBackup();
        RestartTimer();
    }
    return ok;
}

bool TZeb_DB_BackupDatamodul::BackupOnExit()
{
    // Runs only on station 1 with AutoBackupExit set, silently, using the scheduled tables and
    // options.
    if (!settings_.AutoBackupExit || Identity().stationNumber != 1)
        return false;
    return Backup(backupTables(settings_.BackupExclude), settings_.OverwriteTable, true, settings_.KeepIndexes,
                  settings_.Compress);
}

bool TZeb_DB_BackupDatamodul::runBackup(const QStringList &tables, bool overwrite, bool silent, bool keepIndexes,
                                        bool compress)
{
    trace(QStringLiteral("--> Backupmethod: Start Backup"));
    // Uses tryLock rather than lock, so a second run, from the thread or from a command, returns
    // false at once instead of waiting.
    if (!lock_.tryLock()) {
        trace(QStringLiteral("Backupmethod: busy"), TRACE_WARNING);
        return false;
    }
    const QString time = now().toString(QStringLiteral("hh:mm"));
    FolderState state;
    const QString folder = BackupFolder(&state);
    Log(0, QStringLiteral("GetBackupPath: ") + folder, LOG_INFO);
    // With a server elsewhere the backup is refused without a status message; a folder error is
    // shown only when the run is not silent.
    if (serverElsewhere_ || state == FolderError) {
        trace(QStringLiteral("Backupmethod: Backup failed"), TRACE_ERROR);
        if (state == FolderError && !silent)
            statusBar(MessageText(4000, time));
        lock_.unlock();
        return false;
    }
    busy_ = true;
    silent_ = silent;
    if (!silent)
        statusBar(MessageText(4001, time));
    statusText_ = QStringLiteral("%1 Tables selected for this operation.").arg(tables.size());
    int processed = 0;
    bool packed = false;
    try {
        // Moves the previous run's loose table files into LastBackup, so the folder root holds
        // only this run's table files when they are packed.
        CleanupBackupFolder(false);
        trace(QStringLiteral("Backup startet for %1 Tables").arg(tables.size()));
        QList<TArchiveEntry> entries;
        // Additional files come first in the entry list, and table files are added after them.
        if (settings_.SaveDatasettings)
            additionalFiles(&entries);
        if (!silent) {
            sendToInterfaces(kAll, QStringLiteral("DISABLEBACKUPGUI"));
            sendToInterfaces(kBackupGui, QStringLiteral("SHOWPROGRESS"),
                             QStringLiteral("Backup;%1;100").arg(tables.size() + entries.size()));
        }
        QString error;
        const TTableProgress progress = [&](int table, int percent, const QString &name) {
            if (percent == 0)
                trace(QStringLiteral("Backup Table: ") + name);
            if (!silent)
                sendToInterfaces(kBackupGui, QStringLiteral("UPDATEPROGRESS"),
                                 QStringLiteral("%1;%2;%3").arg(table).arg(percent == 0 ? 100 : percent).arg(name));
        };
        // The copy runs on a connection of its own, opened from the live database's place.
        const QList<DbBackupTableResult> results = BackupTablesToFolder(PlaceOf(*database_->DataBase), folder, tables,
                                                                        overwrite, keepIndexes, progress, &error);
        if (!error.isEmpty())
            statusText_ += QStringLiteral("\n") + error;
        for (const DbBackupTableResult &result : results) {
            if (result.error.isError())
                statusText_ += QStringLiteral("\nTable %1 triggered an exception during operation: %2")
                                   .arg(result.table, result.error.message());
            else if (!result.skipped)
                ++processed;
        }
        for (const QString &file : tableFilesIn(folder))
            entries << TArchiveEntry{QDir(folder).filePath(file), file};
        // Packing needs every table copied and none skipped. For example, 10 tables with one
        // skipped give processed 9 and no backup, even though no error was reported.
        const bool complete = error.isEmpty() && processed == tables.size();
        packed = complete && pack(folder, entries, compress, silent);
        // LastBackup changes in memory only here; Backup, or the end of the thread, writes it to
        // the ini file.
        if (packed)
            settings_.LastBackup = ToDateSerial(now());
        statusText_ += QStringLiteral("\n%1 Tables successfully processed.").arg(processed);
    } catch (const std::exception &error) {
        statusText_ += QStringLiteral("\n") + QString::fromUtf8(error.what());
    }
    // Reached on every path after busy_ was set, so busy_ is cleared and the lock released either
    // way.
    endOfBackup(silent);
    return packed;
}

void TZeb_DB_BackupDatamodul::storeLastBackup() const
{
    if (tZeb_IniFile *ini = MainIniFile())
        ini->WriteString(QStringLiteral("DATABASEBACKUP"), QStringLiteral("LastBackup"),
                         QString::number(settings_.LastBackup, 'g', 15));
}

void TZeb_DB_BackupDatamodul::endOfBackup(bool silent)
{
    trace(QStringLiteral("Backup completed"));
    statusBar(QString());
    if (!silent) {
        SendCommand(kLocalGui, QStringLiteral("CLOSEBACKUPFORM"), QString());
        sendToInterfaces(kBackupGui, QStringLiteral("SHOWSTATUS"), statusText_);
        sendToInterfaces(kAll, QStringLiteral("SETBACKUPSETTINGS"), BackupSettingsText(settings_));
        sendToInterfaces(kAll, QStringLiteral("ENABLEBACKUPGUI"));
    }
    busy_ = false;
    // Runs after packing, so this run's loose table files end up in LastBackup. busy_ is cleared
    // before the move and the lock is released last.
    CleanupBackupFolder(false);
    lock_.unlock();
}

bool TZeb_DB_BackupDatamodul::pack(const QString &folder, const QList<TArchiveEntry> &entries, bool compress,
                                   bool silent)
{
    const QDir dir(folder);
    // Two runs within one second would share a name: the later one takes the
    // next free second.
    QDateTime time = now();
    // Tries at most 60 later seconds; for example, with yyyy_MM_dd_00100 taken, the name ends in
    // 00101. The chosen time also names the archive comment and serves as the reference for
    // thinning.
    for (int tries = 0;
         tries < 60 && (dir.exists(BackupName(time)) || dir.exists(BackupName(time) + QStringLiteral(".zip"))); ++tries)
        time = time.addSecs(1);
    const QString name = BackupName(time);
    if (!silent)
        sendToInterfaces(kBackupGui, QStringLiteral("SHOWPROGRESS"), QStringLiteral("Save;%1;0").arg(entries.size()));
    bool ok = true;
    if (compress) {
        for (const TArchiveEntry &entry : entries)
            trace(QStringLiteral("Compress Backup File: ") + entry.name);
        TArchiveCallbacks callbacks;
        if (!silent)
            callbacks.progress = [this](int number, int percent, const QString &file) {
                sendToInterfaces(kBackupGui, QStringLiteral("UPDATEPROGRESS"),
                                 QStringLiteral("%1;%2;%3").arg(number).arg(percent).arg(file));
            };
        QString error;
        ok = WriteZipArchive(dir.filePath(name + QStringLiteral(".zip")), archiveComment(time), entries, callbacks,
                             &error);
        if (!ok)
            statusText_ += QStringLiteral("\n") + error;
    } else {
        // Filled under a name that is no backup name and renamed when
        // complete, so an interrupted run leaves nothing a restore offers.
        const QString partial = dir.filePath(name + QStringLiteral(".part"));
        ok = QDir().mkpath(partial) && QFile::setPermissions(partial, kOwnerDir);
        for (int i = 0; ok && i < entries.size(); ++i) {
            const TArchiveEntry &entry = entries.at(i);
            trace(QStringLiteral("Copy Backup File: ") + entry.file);
            if (!silent)
                sendToInterfaces(kBackupGui, QStringLiteral("UPDATEPROGRESS"),
                                 QStringLiteral("%1;0;%2").arg(i + 1).arg(entry.file));
            const QString target = QDir(partial).filePath(entry.name);
            // Entry names may contain folders, as additional files do, and these folders are
            // created below the partial folder before copying.
            ok = QDir().mkpath(QFileInfo(target).path()) && QFile::copy(entry.file, target);
        }
        // The rename happens only after every copy succeeded; on any failure the partial folder is
        // removed.
        ok = ok && QDir().rename(partial, dir.filePath(name));
        if (!ok)
            QDir(partial).removeRecursively();
    }
    if (!silent)
        sendToInterfaces(kBackupGui, QStringLiteral("UPDATEPROGRESS"), QStringLiteral("%1;100;").arg(entries.size()));
    // Old backups are thinned only after a successful pack, counted from this backup's time.
    if (ok)
        thinOut(folder, time);
    return ok;
}

void TZeb_DB_BackupDatamodul::thinOut(const QString &folder, const QDateTime &reference)
{
    QStringList names;
    // Only file names go to BackupsToDelete; each name is joined to the folder again before it is
    // removed.
    for (const QString &path : BackupList())
        names << QFileInfo(path).fileName();
    for (const QString &name : BackupsToDelete(names, reference, settings_)) {
        const QFileInfo info(QDir(folder).filePath(name));
        // A link is never followed: at most the link itself goes.
        if (info.isSymLink() || info.isFile())
            QFile::remove(info.filePath());
        else if (info.isDir())
            QDir(info.filePath()).removeRecursively();
        trace(QStringLiteral("Delete old backup: ") + name);
    }
}

// --------------------------------------------------------------- load, restore

bool TZeb_DB_BackupDatamodul::LoadBackup(const QString &path)
{
    FolderState state;
    const QString folder = BackupFolder(&state);
    if (state != FolderUsable)
        return false;
    const QFileInfo info(path);
    // For an archive, the loose table files and those in LastBackup are deleted, then only entries
    // that match the table mask are extracted, and refused entries are logged.
    if (info.isFile()) {
        sendToInterfaces(kBackupGui, QStringLiteral("SHOWPROGRESS"), QStringLiteral("Load;100;100"));
        CleanupBackupFolder(true);
        const TExtractResult extract = ExtractTableFiles(path, folder, TableFileMask());
        if (!extract.error.isEmpty())
            trace(QStringLiteral("Fehler beim entpacken des Backups. File: ") + path + QStringLiteral(" (") +
                      extract.error + QLatin1Char(')'),
                  TRACE_ERROR);
        for (const QString &name : extract.refused)
            trace(QStringLiteral("Fehler beim entpacken des Backups. File: ") + name, TRACE_ERROR);
        return extract.ok;
    }
    // A path that is neither a file nor a folder loads nothing.
    if (!info.isDir())
        return false;
    // The folder's own table files go; those of "LastBackup" stay until they
    // are copied, since it may be the very backup being loaded.
    for (const QString &file : tableFilesIn(folder))
        QFile::remove(QDir(folder).filePath(file));
    const QStringList files = tableFilesIn(path);
    sendToInterfaces(kBackupGui, QStringLiteral("SHOWPROGRESS"), QStringLiteral("Load;%1;0").arg(files.size()));
    // A backup folder without table files loads nothing and returns false.
    bool ok = !files.isEmpty();
    for (int i = 0; i < files.size(); ++i) {
        sendToInterfaces(kBackupGui, QStringLiteral("UPDATEPROGRESS"),
                         QStringLiteral("%1;0;%2").arg(i + 1).arg(files.at(i)));
        ok = QFile::copy(QDir(path).filePath(files.at(i)), QDir(folder).filePath(files.at(i)));
    }
    return ok;
}

bool TZeb_DB_BackupDatamodul::Restore(const QStringList &tables, bool overwrite)
{
    // Shares lock_ with runBackup, so a restore never overlaps a backup.
    if (!lock_.tryLock())
        return false;
    FolderState state;
    const QString folder = BackupFolder(&state);
    if (serverElsewhere_ || state == FolderError) {
        trace(QStringLiteral("Restore failed"), TRACE_ERROR);
        lock_.unlock();
        return false;
    }
    busy_ = true;
    statusText_ = QStringLiteral("%1 Tables selected for this operation.").arg(tables.size());
    sendToInterfaces(kAll, QStringLiteral("DISABLEBACKUPGUI"));
    sendToInterfaces(kBackupGui, QStringLiteral("SHOWPROGRESS"), QStringLiteral("Restore;%1;100").arg(tables.size()));
    // Every handler ("*") is told to SUSPEND before the tables change and to RESUME once the
    // restore is over.
    SendCommand(QStringLiteral("*"), QStringLiteral("SUSPEND"), QString());
    // The module's own tables are closed while their rows are replaced.
    QList<DbDataSet *> reopen;
    for (DbDataSet *dataSet : database_->DataBase->dataSets())
        if (dataSet->isOpen()) {
            dataSet->close();
            reopen << dataSet;
        }
    QString error;
    // The restore writes on its own connection in one transaction; the module's closed data sets
    // are reopened afterwards.
    const QList<DbBackupTableResult> results = RestoreTablesFromFolder(
        PlaceOf(*database_->DataBase), folder, tables, overwrite,
        [this](int table, int percent, const QString &name) {
            sendToInterfaces(kBackupGui, QStringLiteral("UPDATEPROGRESS"),
                             QStringLiteral("%1;%2;%3").arg(table).arg(percent == 0 ? 100 : percent).arg(name));
        },
        &error);
    for (DbDataSet *dataSet : reopen)
        dataSet->open();
    SendCommand(QStringLiteral("*"), QStringLiteral("RESUME"), QString());
    int processed = 0;
    for (const DbBackupTableResult &result : results) {
        if (result.error.isError())
            statusText_ += QStringLiteral("\nTable %1 triggered an exception during operation: %2")
                               .arg(result.table, result.error.message());
        else if (!result.skipped)
            ++processed;
    }
    // An error from the run means the transaction did not commit, so no table counts as restored.
    if (!error.isEmpty()) {
        statusText_ += QStringLiteral("\n") + error;
        processed = 0;
    }
    statusText_ += QStringLiteral("\n%1 Tables successfully processed.").arg(processed);
    sendToInterfaces(kBackupGui, QStringLiteral("SHOWSTATUS"), statusText_);
    sendToInterfaces(kAll, QStringLiteral("ENABLEBACKUPGUI"));
    trace(QStringLiteral("Restore complete"));
    // The loaded table files and those of LastBackup are deleted, so the next restore needs a new
    // LoadBackup.
    CleanupBackupFolder(true);
    busy_ = false;
    lock_.unlock();
    // True only when there was no run error and every requested table was restored.
    return error.isEmpty() && processed == tables.size();
}

// --------------------------------------------------------------------- timer

void TZeb_DB_BackupDatamodul::RestartTimer()
{
    timer_.stop();
    if (serverElsewhere_)
        return;
    const QDateTime current = now();
    // The due time is computed from the stored LastBackup each time, so a missed backup is already
    // due and BackupTimerInterval returns the pending delay.
    nextBackup_ = NextBackupTime(settings_, FromDateSerial(settings_.LastBackup));
    const qint64 interval = BackupTimerInterval(settings_, current, nextBackup_);
    // Interval and start time are recorded even when the timer stays off, so
    // MillisecondsTillBackup still reports the computed wait.
    const bool enabled = settings_.AutoBackupTimer && !settings_.backupDaysBlank() &&
                         Identity().stationNumber == settings_.BackupStation;
    timerStart_ = current;
    // BackupTimerInterval caps the wait at one day, 86,400,000 ms, which fits an int.
    timer_.setInterval(int(interval));
    if (enabled)
        timer_.start();
    trace(QStringLiteral("ReInitBackupTimer: Enabled: %1 Interval: %2").arg(boolText(enabled)).arg(interval));
}

qint64 TZeb_DB_BackupDatamodul::MillisecondsTillBackup() const
{
    // Counts from the last RestartTimer and turns negative once the interval has passed without a
    // restart.
    return now().msecsTo(timerStart_.addMSecs(timer_.interval()));
}

void TZeb_DB_BackupDatamodul::TimerEvent()
{
    timer_.stop();
    if (Identity().stationNumber != settings_.BackupStation)
        return;
    // A timer that fires before the due time only starts anew.
    if (now() < nextBackup_) {
        RestartTimer();
        return;
    }
    const QStringList tables = backupTables(settings_.BackupExclude);
    // With registered windows the backup runs on the main thread and visibly, sending progress to
    // them; otherwise it runs silently in a background thread.
    if (!interfaces_.isEmpty()) {
        Backup(tables, settings_.OverwriteTable, false, settings_.KeepIndexes, settings_.Compress);
        RestartTimer();
        return;
    }
    // While a background backup is still running, this firing is dropped.
    if (thread_)
        return;
    FolderState state;
    BackupFolder(&state);
    if (state == FolderError) {
        statusBar(MessageText(4000, now().toString(QStringLiteral("hh:mm"))));
        RestartTimer();
        trace(QStringLiteral("BackupTimerEvent: failed"), TRACE_ERROR);
        return;
    }
    startBackupThread(tables);
}

void TZeb_DB_BackupDatamodul::startBackupThread(const QStringList &tables)
{
    // The thread works on a copy of the settings taken now, so later changes do not alter the
    // running backup's options.
    const TBackupSettings settings = settings_;
    const QString started = now().toString(QStringLiteral("hh:mm"));
    auto ok = std::make_shared<std::atomic<bool>>(false);
    thread_ = QThread::create([this, tables, settings, started, ok] {
        statusBar(MessageText(4001, started));
        *ok = runBackup(tables, settings.OverwriteTable, true, settings.KeepIndexes, settings.Compress);
    });
    // Connected with this module as context, so the handler runs in the module's thread after the
    // worker ends. It stores LastBackup only on success, frees the thread object and reschedules.
    connect(thread_, &QThread::finished, this, [this, ok] {
        trace(QStringLiteral("OnBackupEnd: Thread beendet"));
        if (*ok)
            storeLastBackup();
        statusBar(QString());
        thread_->deleteLater();
        thread_ = nullptr;
        RestartTimer();
        emit BackupThreadEnded();
    });
    thread_->start();
}
