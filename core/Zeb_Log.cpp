/*
 * Writes log lines for the process to one file per program and station, filtered by a level mask,
 * and routes trace messages by category. All settings live in one LogState reached through
 * state(). The first Log call starts logging, which reads the level words, log directory and
 * switches from the main INI file. Each line is then formatted and appended under a process mutex
 * and an advisory file lock that log purging takes too. Trace builds a tagged line and sends it to
 * the log, a forwarder or a message box, depending on open viewers and bound options.
 */
#include "core/Zeb_Log.h"

#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QObject>

#include <array>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Indexed by level minus one. Bit n of a level mask stands for level n.
const std::array<const char *, 20> kLevelNames = {
    "ERROR", "WARNING", "EDIT", "CREATE", "DESTROY", "DELETE", "INFO",    "EXCEPTION", "INVOC", "THREAD",
    "TRACE", "PACKET",  "LOCK", "USER1",  "USER2",   "USER3",  "INIFILE", "START",     "DEBUG", "NONE"};

constexpr quint32 kAllLevels = 0xFFFFE;
constexpr quint32 kStdLevels = 0x40106;
constexpr quint32 kDatabaseLevels = 0x2048;
const QString kDefaultLevelWords = QStringLiteral("STD,DELETE");
const QString kDefaultLogDir = QStringLiteral("Debug");

struct TraceCategory {
    const char *tag;
    const char *name;
    const char *shortWord;
};

// A category's index here is also its bit in the trace set. shortWord is what SetTraceLevels
// matches, and name is what GetTraceLevelText writes.
const std::array<TraceCategory, 9> kTraceCategories = {{
    {"[**ERROR**]", "ERROR", "ERR"},
    {"[*WARNING*]", "WARNING", "WAR"},
    {"[INFO     ]", "INFO", "INF"},
    {"[DEBUG    ]", "DEBUG", "DEB"},
    {"[INVOC    ]", "INVOC", "INV"},
    {"[FR3      ]", "FASTREPORT", "FAS"},
    {"[CMD      ]", "CMD", "CMD"},
    {"[IMPORT   ]", "IMPORT", "IMP"},
    {"[USER     ]", "USER", "USE"},
}};
constexpr eTraceLevel kTraceAll = 0x7F;
constexpr eTraceLevel kTraceStd = 0x03;

struct LogState {
    QMutex writeLock; // around every open-append-close of a log file
    QMutex startLock; // around starting and resetting
    std::atomic<bool> started{false};
    std::atomic<quint32> levels{0};
    std::atomic<bool> programLog{true};
    QString logDir = kDefaultLogDir; // written under startLock before `started`

    QMutex traceLock;
    std::atomic<eTraceLevel> traceSet{kTraceAll};
    int sourceWidth = 0;
    std::atomic<int> viewers{0};
    std::function<void(const QString &)> forwarder;
    std::function<void(int, const QString &)> showBox;
    // These point at variables owned elsewhere, and Trace reads them, so they must outlive their
    // binding.
    const tBoolean *beepOnError = nullptr;
    const tBoolean *showTraceError = nullptr;
};

LogState &state()
{
    // A function-local static, built on first use; its initialisation is thread safe.
    static LogState logState;
    return logState;
}

QString bannerText(const char *what)
{
    const ProcessIdentity &identity = Identity();
    // A process that never read its command line (a test, a tool) still names its program.
    const QString program = identity.exePath.isEmpty() ? identity.programName : identity.exePath;
    return QString::asprintf("***** <PROCESS>: %s  (V%s)   PID=%d   %s", qUtf8Printable(program),
                             qUtf8Printable(identity.versionText), static_cast<int>(QCoreApplication::applicationPid()),
                             what);
}

QString formatLine(int number, const QString &text, int level, bool withTimestamp)
{
    QString line;
    if (withTimestamp)
        line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz "));
    // Level names are padded to 7 characters so the columns line up; 'INFO' becomes 'INFO   '.
    line += QString::asprintf("[%s] [Station=%3d] [User=%s]", qUtf8Printable(LogLevelName(level).leftJustified(7)),
                              Identity().stationNumber, qUtf8Printable(Identity().userName));
    // A number of 0 means none. Otherwise it is right-aligned in 4 places, so 42 gives ' No:  42:
    // '.
    if (number != 0)
        line += QStringLiteral(" No:") + QString::number(number).rightJustified(4) + QStringLiteral(": ") + text;
    else
        line += QLatin1Char(' ') + text;
    line += QStringLiteral("\r\n");
    return line;
}

// How long a line follows files that are replaced between opening and locking
// them. Each round waits for a purge of the log to end, so it never spins;
// only purges back to back for this long lose the line.
constexpr int kReopenLimitMs = 30000;

bool lockExclusive(int fd)
{
    // Retries only when a signal interrupts the wait; any other error gives up.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Whether `path` still names the file open as `fd`.
bool pathNamesFile(const QByteArray &path, int fd)
{
    struct stat opened {};
    struct stat named {};
    // Comparing device and inode tells a file renamed over the path apart from the one that was
    // opened.
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Opens the file for appending under the advisory lock that purging the log
// takes too. A purge renames a new file over the path while the writer may
// wait for the lock on the old one: after locking, the writer checks that the
// path still names its file and otherwise opens the new one.
int openLockedForAppend(const QByteArray &path)
{
    const QDeadlineTimer deadline(kReopenLimitMs);
    do {
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        if (!lockExclusive(fd)) {
            ::close(fd);
            return -1;
        }
        if (pathNamesFile(path, fd))
            return fd;
        ::close(fd);
    } while (!deadline.hasExpired());
    return -1;
}

void appendToFile(const QString &fileName, const QString &line)
{
    // DeleteLogFile takes the same mutex, so this process never removes the file in the middle of
    // writing a line.
    QMutexLocker lock(&state().writeLock);
    const int fd = openLockedForAppend(QFile::encodeName(fileName));
    if (fd < 0)
        return;
    const QByteArray bytes = line.toUtf8();
    qsizetype written = 0;
    // Loops over short writes and EINTR. On any other failure the rest of the line is dropped
    // without notice.
    while (written < bytes.size()) {
        const ssize_t done = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            break;
        written += done;
    }
    ::close(fd); // releases the lock
}

quint32 levelBitsOfWord(const QString &word)
{
    // Words match on their first five letters against the first five of each name. 'EXCEPT'
    // matches EXCEPTION but 'WARN' does not match WARNING, and unknown words give 0 and change
    // nothing.
    const QString head = word.left(5);
    if (head == QLatin1String("ALL"))
        return kAllLevels;
    if (head == QLatin1String("STD"))
        return kStdLevels;
    if (head == QLatin1String("DATAB"))
        return kDatabaseLevels;
    // The loop stops before LOG_NONE, so NONE has no bit.
    for (int level = LOG_ERROR; level < LOG_NONE; ++level) {
        if (head == QLatin1String(kLevelNames[level - 1]).left(5))
            return 1u << level;
    }
    return 0;
}

eTraceLevel traceBitsOfWord(const QString &word)
{
    // Three letters decide, so 'WARNINGS' and 'WAR' both select the same bit.
    const QString head = word.left(3);
    if (head == QLatin1String("ALL"))
        return kTraceAll;
    if (head == QLatin1String("STD"))
        return kTraceStd;
    for (int category = 0; category < static_cast<int>(kTraceCategories.size()); ++category) {
        if (head == QLatin1String(kTraceCategories[category].shortWord))
            return static_cast<eTraceLevel>(1u << category);
    }
    return 0;
}

bool optionItemOn(const tBoolean *option, int index)
{
    return option && option->Value(index);
}

} // namespace

QString LogLevelName(int level)
{
    if (level < LOG_ERROR || level > LOG_NONE)
        return QString();
    return QLatin1String(kLevelNames[level - 1]);
}

bool IsLevelOn(int level)
{
    // Levels outside 0 to 31 have no bit in the 32-bit mask and count as off.
    if (level < 0 || level > 31)
        return false;
    return (state().levels.load() & (1u << level)) != 0;
}

quint32 GetLogLevels()
{
    return state().levels.load();
}

quint32 ExchangeLogLevels(quint32 levels)
{
    return state().levels.exchange(levels);
}

quint32 SetLogLevels(const QString &words, bool save)
{
    // Words are upper-cased, split on blanks and commas, and applied in order to the current mask.
    // A leading '-' clears their bits; '+' or no prefix sets them. 'ALL,-DEBUG' turns everything
    // on, then DEBUG off.
    const QStringList list = WordList(words.toUpper(), QStringLiteral(" ,"));
    quint32 levels = state().levels.load();
    for (QString word : list) {
        bool remove = false;
        if (word.startsWith(QLatin1Char('-'))) {
            remove = true;
            word.remove(0, 1);
        } else if (word.startsWith(QLatin1Char('+'))) {
            word.remove(0, 1);
        }
        const quint32 bits = levelBitsOfWord(word);
        levels = remove ? (levels & ~bits) : (levels | bits);
    }
    state().levels.store(levels);
    // The upper-cased words are saved, not the resulting mask.
    if (save && MainIniFile())
        MainIniFile()->WriteString(QStringLiteral("DEBUG"), QStringLiteral("LOGLEVEL"), words.toUpper());
    return levels;
}

void SetProgramLogEnabled(bool enabled)
{
    state().programLog.store(enabled);
}

QString DefaultLogFileName()
{
    QString dir;
    {
        QMutexLocker lock(&state().startLock);
        dir = state().logDir;
    }
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // Program 'App' at station 3 with directory 'Debug' gives 'Debug/App_3.LOG'.
    return dir + Identity().programName + QLatin1Char('_') + QString::number(Identity().stationNumber) +
           QStringLiteral(".LOG");
}

void DeleteLogFile(const QString &fileName)
{
    const QString target = fileName.isEmpty() ? DefaultLogFileName() : NormalizePath(fileName);
    QMutexLocker lock(&state().writeLock);
    QFile::remove(target);
}

void StartLogging()
{
    LogState &s = state();
    {
        QMutexLocker lock(&s.startLock);
        if (s.started.load())
            return;
        QString words = kDefaultLevelWords;
        QString dir = kDefaultLogDir;
        bool deleteAtStart = false;
        if (tZeb_IniFile *main = MainIniFile()) {
            words = main->ReadString(QStringLiteral("DEBUG"), QStringLiteral("LOGLEVEL"), kDefaultLevelWords);
            dir = main->ReadString(QStringLiteral("DEFAULT"), QStringLiteral("LOGPATHNAME"), kDefaultLogDir);
            // Only the value 1 deletes the log at start.
            deleteAtStart = main->ReadInteger(QStringLiteral("DEFAULT"), QStringLiteral("LOGDELETE"), 0) == 1;
            // Read here as well, so that a switched-off log does not get a start banner.
            s.programLog.store(main->ReadBool(QStringLiteral("DEBUG"), QStringLiteral("ProgramLog"), true));
        }
        dir = NormalizePath(dir);
        if (dir.isEmpty())
            dir = QStringLiteral(".");
        s.logDir = dir;
        // The lock is released before DeleteLogFile, which with no name calls DefaultLogFileName.
        // That takes startLock again, and the non-recursive QMutex would deadlock.
        lock.unlock();
        SetLogLevels(words);
        QDir().mkpath(dir);
        if (deleteAtStart)
            DeleteLogFile();
        // started is set before the banner, so the Log calls below do not call StartLogging again.
        s.started.store(true);
    }
    if (Identity().programName.isEmpty())
        Log(0, QStringLiteral("sProgramName not initialized"), LOG_ERROR, true, true);
    Log(0, bannerText("started       >>>>>>"), LOG_START);
}

void StopLogging()
{
    Log(0, bannerText("terminated    <<<<<<"), LOG_START);
}

void ResetLogging()
{
    LogState &s = state();
    {
        QMutexLocker lock(&s.startLock);
        // Returns logging to its unstarted state; the next Log starts it again and rereads the INI
        // settings.
        s.started.store(false);
        s.levels.store(0);
        s.programLog.store(true);
        s.logDir = kDefaultLogDir;
    }
    QMutexLocker lock(&s.traceLock);
    s.traceSet.store(kTraceAll);
    s.sourceWidth = 0;
    s.viewers.store(0);
    s.forwarder = nullptr;
    s.showBox = nullptr;
    s.beepOnError = nullptr;
    s.showTraceError = nullptr;
}

void Log(int number, const QString &text, int level, bool withTimestamp, bool force, const QString &fileName)
{
    LogState &s = state();
    if (!s.started.load())
        StartLogging();
    if (level == LOG_NONE || level < 0 || level > 31)
        return;
    // force bypasses both the level mask and a switched-off program log.
    if (!(IsLevelOn(level) || force))
        return;
    if (!(s.programLog.load() || force))
        return;
    const QString target = fileName.isEmpty() ? DefaultLogFileName() : NormalizePath(fileName);
    appendToFile(target, formatLine(number, text, level, withTimestamp));
}

void LogObject(int number, const QString &className, const QString &text, const LogOptions &options)
{
    Log(number, className + QStringLiteral("::") + text, options.level, options.withTimestamp, options.force,
        options.fileName);
}

void LogObject(int number, const QObject *object, const QString &text, const LogOptions &options)
{
    // A null object gives an empty class name, so the logged text starts with '::'.
    const QString className = object ? QString::fromLatin1(object->metaObject()->className()) : QString();
    LogObject(number, className, text, options);
}

void SetTraceLevels(const QString &words)
{
    // Unlike SetLogLevels, only '-' is recognised. A '+' prefix makes the word unknown, so it
    // changes nothing.
    const QStringList list = WordList(RemoveChars(words, QStringLiteral("&")).toUpper(), QStringLiteral(", "));
    eTraceLevel set = state().traceSet.load();
    for (QString word : list) {
        bool remove = false;
        if (word.startsWith(QLatin1Char('-'))) {
            remove = true;
            word.remove(0, 1);
        }
        const eTraceLevel bits = traceBitsOfWord(word);
        set = remove ? static_cast<eTraceLevel>(set & ~bits) : static_cast<eTraceLevel>(set | bits);
    }
    state().traceSet.store(set);
}

QString GetTraceLevelText()
{
    QString text;
    const eTraceLevel set = state().traceSet.load();
    for (int category = 0; category < static_cast<int>(kTraceCategories.size()); ++category) {
        if (set & (1u << category))
            text += QLatin1String(kTraceCategories[category].name) + QLatin1Char(',');
    }
    return text;
}

eTraceLevel GetTraceSet()
{
    return state().traceSet.load();
}

bool IsCategoryOn(int category)
{
    if (category < 0 || category > 15)
        return false;
    return (state().traceSet.load() & (1u << category)) != 0;
}

void LoadTraceLevelSetting()
{
    const QString configured =
        MainIniFile()
            ? MainIniFile()->ReadString(QStringLiteral("DEBUG"), QStringLiteral("TraceLevel"), QStringLiteral("ALL"))
            : QStringLiteral("ALL");
    // '-ALL' clears the set first, so the configured words replace it rather than add to it.
    // Without a main file every category is on.
    SetTraceLevels(QStringLiteral("-ALL,") + configured);
}

void SaveTraceLevelSetting()
{
    // Writes names followed by commas, such as 'ERROR,WARNING,'. Their first three letters are the
    // short words SetTraceLevels matches, so loading restores the same set.
    if (MainIniFile())
        MainIniFile()->WriteString(QStringLiteral("DEBUG"), QStringLiteral("TraceLevel"), GetTraceLevelText());
}

int TraceViewerCount()
{
    return state().viewers.load();
}

void AddTraceViewers(int delta)
{
    state().viewers.fetch_add(delta);
}

void SetTraceForwarder(std::function<void(const QString &line)> forwarder)
{
    QMutexLocker lock(&state().traceLock);
    state().forwarder = std::move(forwarder);
}

void BindTraceOptions(const tBoolean *beepOnError, const tBoolean *showTraceError)
{
    QMutexLocker lock(&state().traceLock);
    state().beepOnError = beepOnError;
    state().showTraceError = showTraceError;
}

void SetTraceBoxFunction(std::function<void(int category, const QString &line)> showBox)
{
    QMutexLocker lock(&state().traceLock);
    state().showBox = std::move(showBox);
}

void Trace(const QString &text, const QString &source, int category, int logLevel)
{
    // A category with no table entry is dropped even when its bit is on.
    if (!IsCategoryOn(category) || category >= static_cast<int>(kTraceCategories.size()))
        return;
    LogState &s = state();
    QMutexLocker lock(&s.traceLock);
    // The source column only widens: each line pads its source to the longest seen so far.
    s.sourceWidth = std::max(s.sourceWidth, static_cast<int>(source.size()));
    const QString line = QLatin1String(kTraceCategories[category].tag) + QLatin1Char('<') +
                         source.leftJustified(s.sourceWidth) + QStringLiteral("> ") + text;
    const bool beepOn = optionItemOn(s.beepOnError, 0);
    const bool boxOn = category <= TRACE_WARNING && optionItemOn(s.showTraceError, category) && s.showBox;
    // The callbacks are copied and the lock released before they are called. A callback that calls
    // a setter, which takes traceLock, therefore does not deadlock.
    const auto forwarder = s.forwarder;
    const auto showBox = s.showBox;
    lock.unlock();

    // Beeps only for categories up to TRACE_WARNING, going by item 0 of the beep option.
    if (beepOn && category <= TRACE_WARNING)
        Beep();
    // With a viewer open, the line goes to the log and the forwarder, and no box is shown.
    if (s.viewers.load() > 0) {
        Log(0, line, logLevel);
        if (forwarder)
            forwarder(line);
        return;
    }
    // A shown box replaces the log entry. The option's item at the category's index decides per
    // category.
    if (boxOn) {
        showBox(category, line);
        return;
    }
    if (category == TRACE_ERROR)
        Log(0, line, LOG_ERROR);
    else if (category == TRACE_WARNING)
        Log(0, line, LOG_WARNING);
    else
        Log(0, line, logLevel);
}
