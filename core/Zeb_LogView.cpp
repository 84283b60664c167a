/*
 * Reads the stations' log files for a viewer and removes old lines from a log. For reading, the
 * caller picks paths with LogViewFilesToRead and passes them to ReadLogViewFiles. That function
 * feeds each line to TestLogViewLine, which reads the date word, then the level, station and user
 * fields in brackets, applies the filter and builds the grid cells. The kept rows are then sorted
 * by time. Purging takes an exclusive flock on the log and scans it once to find any line to
 * remove. Only if it finds one does it scan again, copying the kept lines to a temporary file that
 * is renamed over the log.
 */
#include "core/Zeb_LogView.h"

#include "core/Zeb_FileUtils.h"
#include "core/Zeb_TextUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int kProgressLines = 5000;

// Reads `count` decimal digits starting at `from`, returning -1 at the first non-digit, so "0412"
// gives 412 and "04a2" gives -1. The callers check the word's size first, so every index is inside
// the view.
int digitsAt(QByteArrayView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "yyyy.mm.dd", the form the log writer uses; anything else goes through the
// general date reading.
bool logFormDate(QByteArrayView word, QDate *date)
{
    // The size and dot positions are checked before any digit is read, which keeps digitsAt inside
    // the word.
    if (word.size() != 10 || word.at(4) != '.' || word.at(7) != '.')
        return false;
    const int year = digitsAt(word, 0, 4);
    const int month = digitsAt(word, 5, 2);
    const int day = digitsAt(word, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return false;
    *date = QDate(year, month, day);
    return true;
}

bool wordDate(QByteArrayView word, QDate *date)
{
    // A word in log form is decided here alone: an impossible log-form date is not retried by the
    // general reading.
    if (logFormDate(word, date))
        return date->isValid();
    const TDateTime serial = DateFromText(QString::fromUtf8(word));
    // A negative serial is taken as "no date".
    if (serial < 0)
        return false;
    *date = FromDateSerial(serial).date();
    return date->isValid();
}

// Milliseconds since midnight of "hh:mm:ss.zzz", else by the general time reading.
int lineTimeMs(QByteArrayView word)
{
    // Fast path, for example "13:05:07.250" gives ((13*60+5)*60+7)*1000+250 = 47107250.
    if (word.size() == 12 && word.at(2) == ':' && word.at(5) == ':' && word.at(8) == '.') {
        const int h = digitsAt(word, 0, 2);
        const int m = digitsAt(word, 3, 2);
        const int s = digitsAt(word, 6, 2);
        const int z = digitsAt(word, 9, 3);
        if (h >= 0 && m >= 0 && s >= 0 && z >= 0)
            return ((h * 60 + m) * 60 + s) * 1000 + z;
    }
    // The general reading's result is taken as seconds and truncated to whole milliseconds.
    const double seconds = TimeFromText(QString::fromUtf8(word), 0);
    return static_cast<int>(seconds * 1000);
}

// The text of the n-th bracketed field (0-based) after `from`, and where it ends.
bool bracketField(QStringView line, qsizetype &from, QStringView *field)
{
    // Takes the next bracketed field after `from`, not the n-th one, and advances `from` past its
    // ']', so repeated calls walk the fields in order. The field ends at the first ']', so
    // brackets inside a field are not supported.
    const qsizetype open = line.indexOf(QLatin1Char('['), from);
    if (open < 0)
        return false;
    const qsizetype close = line.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0)
        return false;
    *field = line.mid(open + 1, close - open - 1);
    from = close + 1;
    return true;
}

QStringView afterEquals(QStringView field)
{
    // "user=abc" gives "abc"; a field without '=' gives an empty view.
    const qsizetype equals = field.indexOf(QLatin1Char('='));
    return equals < 0 ? QStringView() : field.mid(equals + 1).trimmed();
}

QString levelOf(QStringView field)
{
    // '[', ']', '*' and blank all separate words here, so marks around the level name do not reach
    // the token comparison.
    return ExtractWord(1, field.toString(), QStringLiteral("[]* "));
}

QString messageOf(QStringView rest)
{
    // ';' and ',' become blanks and '^' is dropped, so "a;b^c" becomes "a bc".
    QString message = rest.toString();
    for (QChar &c : message) {
        if (c == QLatin1Char(';') || c == QLatin1Char(','))
            c = QLatin1Char(' ');
    }
    message.remove(QLatin1Char('^'));
    return message;
}

QByteArrayView firstWord(QByteArrayView line)
{
    // Only a blank separates words; a line without a blank is its own first word.
    const qsizetype blank = line.indexOf(' ');
    return blank < 0 ? line : line.first(blank);
}

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    // Chops any run of trailing '\n' and '\r', so both "\n" and "\r\n" endings go.
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}

} // namespace

const QString kLogViewColumnSpec =
    QStringLiteral("Datum:70:<:NXDate,Uhrzeit:80,Meldungsart:80,Station:50:|:NXNumber,Benutzer:70:|:,Meldung:1500");

QDate LogViewStartDate(const QDate &today)
{
    return today.addDays(-7);
}

QDate LogViewPurgeDate(const QDate &today)
{
    return today.addDays(-30);
}

const QList<TLogViewBox> &LogViewBoxes()
{
    // Built once on the first call. The box order matters: LogViewStandardTokens takes boxes 0 and
    // 1, and CREATE and DESTROY also show START and STOP lines.
    static const QList<TLogViewBox> boxes = {
        {QStringLiteral("ERROR"), {QStringLiteral("ERROR"), QStringLiteral("EXCEPTION")}},
        {QStringLiteral("WARNING"), {QStringLiteral("WARNING")}},
        {QStringLiteral("EDIT"), {QStringLiteral("EDIT")}},
        {QStringLiteral("CREATE"), {QStringLiteral("START"), QStringLiteral("CREATE")}},
        {QStringLiteral("DESTROY"), {QStringLiteral("DESTROY"), QStringLiteral("STOP")}},
        {QStringLiteral("DELETE"), {QStringLiteral("DELETE")}},
        {QStringLiteral("INFO"), {QStringLiteral("INFO")}},
        {QStringLiteral("DEBUG"), {QStringLiteral("DEBUG")}},
        {QStringLiteral("USER"), {QStringLiteral("USER1"), QStringLiteral("USER2"), QStringLiteral("USER3")}},
    };
    return boxes;
}

QStringList LogViewAllTokens()
{
    QStringList tokens;
    for (const TLogViewBox &box : LogViewBoxes())
        tokens << box.tokens;
    return tokens;
}

QStringList LogViewStandardTokens()
{
    // Relies on ERROR and WARNING being the first two boxes.
    return LogViewBoxes().at(0).tokens + LogViewBoxes().at(1).tokens;
}

QStringList LogViewUsers(const QString &choice)
{
    QStringList users;
    for (const QString &user : choice.split(QLatin1Char(','))) {
        const QString trimmed = user.trimmed();
        if (!trimmed.isEmpty())
            users << trimmed;
    }
    return users;
}

QStringList LogViewTextWords(const QString &filterText)
{
    QString list = filterText;
    // Each line of the filter text becomes one comma item, so line breaks and commas both separate
    // words.
    list.replace(QLatin1String("\r\n"), QLatin1String(",")).replace(QLatin1Char('\n'), QLatin1Char(','));
    // Upper-cased because TestLogViewLine matches against the upper-cased line.
    list = list.toUpper().remove(QLatin1Char('"'));
    QStringList words;
    for (const QString &word : list.split(QLatin1Char(','))) {
        const QString trimmed = word.trimmed();
        if (!trimmed.isEmpty())
            words << trimmed;
    }
    return words;
}

bool LogLineDate(QByteArrayView line, QDate *date)
{
    return wordDate(firstWord(line), date);
}

bool TestLogViewLine(QByteArrayView line, const TLogViewFilter &filter, TLogViewRow *row, QString *user)
{
    // Cleared first, so a line rejected by date, level or a missing field reports no user.
    user->clear();
    QDate day;
    // Both ends are inclusive: lines dated `from` or `to` pass.
    if (!LogLineDate(line, &day) || day < filter.from || day > filter.to)
        return false;
    const QString text = QString::fromUtf8(line);
    qsizetype pos = 0;
    QStringView levelField;
    QStringView stationField;
    QStringView userField;
    if (!bracketField(text, pos, &levelField))
        return false;
    const QString level = levelOf(levelField);
    // Exact, case-sensitive comparison with the box tokens.
    if (!filter.tokens.contains(level))
        return false;
    if (!bracketField(text, pos, &stationField) || !bracketField(text, pos, &userField))
        return false;
    *user = afterEquals(userField).toString();
    if (!filter.users.isEmpty() && !filter.users.contains(*user))
        return false;
    if (!filter.words.isEmpty()) {
        // The whole line is searched, including date, level and bracketed fields, not only the
        // message.
        const QString upper = text.toUpper();
        if (std::none_of(filter.words.cbegin(), filter.words.cend(),
                         [&upper](const QString &word) { return upper.contains(word); }))
            return false;
    }
    // One blank after the user field is skipped so the message starts at its text.
    if (pos < text.size() && text.at(pos) == QLatin1Char(' '))
        ++pos;

    // The time is the second blank-separated word of the raw line, as in "yyyy.mm.dd hh:mm:ss.zzz
    // [...]".
    const qsizetype firstBlank = line.indexOf(' ');
    const QByteArrayView rest = firstBlank < 0 ? QByteArrayView() : line.sliced(firstBlank + 1);
    const QByteArrayView timeWord = firstWord(rest);
    const QDateTime when(day, QTime::fromMSecsSinceStartOfDay(lineTimeMs(timeWord)));
    // The key combines day and time in local time, which gives the order in which ReadLogViewFiles
    // sorts.
    row->sortKey = when.toMSecsSinceEpoch();
    // The station cell is the number after '=' in the station field, with -1 as the fallback
    // passed to TextToInt.
    row->cells = {when,  QString::fromUtf8(timeWord),
                  level, TextToInt(afterEquals(stationField).toString(), -1),
                  *user, messageOf(QStringView(text).mid(pos))};
    return true;
}

QStringList LogViewFileNames(const QString &dir, const QString &program)
{
    const QString prefix = program + QLatin1Char('_');
    QStringList names;
    // Sorted by name; the prefix and ".log" are matched regardless of letter case.
    const QStringList entries = QDir(dir).entryList(QDir::Files, QDir::Name);
    for (const QString &name : entries) {
        if (name.startsWith(prefix, Qt::CaseInsensitive) && name.endsWith(QLatin1String(".log"), Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

QString LogViewStationOf(const QString &fileName)
{
    // The station is the text between the first '_' and the next '.', so "PROG_12.LOG" gives "12";
    // an empty string comes back when either is missing.
    const qsizetype underscore = fileName.indexOf(QLatin1Char('_'));
    const qsizetype point = fileName.indexOf(QLatin1Char('.'), underscore + 1);
    if (underscore < 0 || point < 0)
        return QString();
    return fileName.mid(underscore + 1, point - underscore - 1);
}

QStringList LogViewFilesToRead(const QString &dir, const QString &program, const QString &stations, bool allStations)
{
    QStringList files;
    const QDir folder(dir);
    if (allStations) {
        for (const QString &name : LogViewFileNames(dir, program))
            files << folder.filePath(name);
        return files;
    }
    // A station named twice, or two spellings that resolve to one path, is read only once.
    for (const QString &station : WordList(stations, QStringLiteral(" ,;"))) {
        const QString path =
            FindFileNoCase(folder.filePath(program + QLatin1Char('_') + station + QStringLiteral(".LOG")));
        if (QFileInfo::exists(path) && !files.contains(path))
            files << path;
    }
    return files;
}

TLogViewResult ReadLogViewFiles(const QStringList &files, const TLogViewFilter &filter,
                                const TLogViewCallbacks &callbacks)
{
    TLogViewResult result;
    // The set gives quick membership tests while `result.users` keeps the order of first
    // appearance.
    QSet<QString> seenUsers;
    QString user;
    // One row is reused; TestLogViewLine reassigns both fields before each move into the result.
    TLogViewRow row;
    for (const QString &path : files) {
        if (callbacks.fileStarted)
            callbacks.fileStarted(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // A file that cannot be opened is reported and skipped, and reading goes on with the
            // next file.
            result.errors << path + QStringLiteral(": ") + file.errorString();
            continue;
        }
        // At least 1, so an empty file never divides by zero in the percent.
        const qint64 size = std::max<qint64>(1, file.size());
        qint64 lines = 0;
        QByteArray buffer;
        while (!file.atEnd()) {
            buffer = file.readLine();
            // readLine also returns empty at a read error, which ends this file with an error
            // entry.
            if (buffer.isEmpty() && file.error() != QFileDevice::NoError) {
                result.errors << path + QStringLiteral(": ") + file.errorString();
                break;
            }
            ++lines;
            // Cancel and progress are handled only every 5000 lines, so up to 4999 more lines may
            // be read after a cancel. The percent is the position within the current file.
            if (lines % kProgressLines == 0) {
                if (callbacks.cancel && callbacks.cancel->load()) {
                    result.cancelled = true;
                    break;
                }
                if (callbacks.progress)
                    callbacks.progress(static_cast<int>(file.pos() * 100 / size));
            }
            if (TestLogViewLine(withoutLineEnd(buffer), filter, &row, &user))
                result.rows.push_back(std::move(row));
            // Runs for rejected lines too, because TestLogViewLine leaves the user set when only
            // the user or word filter dropped the line.
            if (!user.isEmpty() && !seenUsers.contains(user)) {
                seenUsers.insert(user);
                result.users << user;
            }
        }
        result.linesRead += lines;
        if (result.cancelled)
            break;
    }
    if (callbacks.sorting)
        callbacks.sorting(static_cast<qsizetype>(result.rows.size()));
    // A stable sort keeps lines of one millisecond in file order, and in the order of `files`.
    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [](const TLogViewRow &a, const TLogViewRow &b) { return a.sortKey < b.sortKey; });
    return result;
}

namespace {

// The day of a line for purging: its first 10 characters read as a date.
bool purgeLineDate(QByteArrayView line, QDate *date)
{
    // Purging uses the first 10 characters, not the first word; shorter or undated lines are kept.
    return line.size() >= 10 && wordDate(line.first(10), date);
}

QString systemError()
{
    // Must be called right after the failing call, before errno changes.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Bytes read and scanned at a time: small enough to stay in the processor's
// cache while its lines are tested and the kept ones written out.
constexpr qsizetype kPurgeChunk = 256 * 1024;

// Up to `size` bytes at `offset`; -1 on an error.
qsizetype readAt(int fd, char *data, qsizetype size, qint64 offset)
{
    // pread takes an explicit offset, so the two scans share the descriptor without seeking, and
    // an interrupted read is retried.
    for (;;) {
        const ssize_t got = ::pread(fd, data, static_cast<size_t>(size), static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR)
            return static_cast<qsizetype>(got);
    }
}

// Goes through the lines of the locked log from its start, a chunk at a time.
// Without a target it stops at the first line to purge (`found`); with one it
// writes every kept line there. Counts the lines it passed in `result`.
bool scanForPurge(int fd, const QDate &before, QFileDevice *target, TLogPurgeResult *result, bool *found)
{
    // The buffer also carries a partial last line over to the next read.
    QByteArray buffer(kPurgeChunk, Qt::Uninitialized);
    qsizetype filled = 0;
    qint64 offset = 0;
    bool atEnd = false;
    while (!atEnd) {
        // A full buffer without a newline holds one line longer than the buffer; doubling it lets
        // the next read make progress.
        if (filled == buffer.size())
            buffer.resize(buffer.size() * 2); // one line longer than the buffer
        const qsizetype got = readAt(fd, buffer.data() + filled, buffer.size() - filled, offset);
        if (got < 0)
            return false;
        offset += got;
        filled += got;
        // A read of 0 bytes marks the end, after which a last line without '\n' is handled whole.
        atEnd = got == 0;
        const QByteArrayView data(buffer.constData(), filled);
        qsizetype start = 0;
        // Consecutive kept lines are written in one call rather than line by line.
        qsizetype runStart = 0; // where the current run of kept lines began
        while (start < filled) {
            qsizetype end = data.indexOf('\n', start);
            if (end < 0 && !atEnd)
                break; // the rest of the line comes with the next read
            end = end < 0 ? filled : end + 1;
            QDate day;
            if (purgeLineDate(data.sliced(start, end - start), &day) && day < before) {
                ++result->removed;
                *found = true;
                // Detection mode stops at the first old line, so its counts are partial and the
                // caller resets them.
                if (!target)
                    return true;
                // Writes the kept lines before this one; moving runStart past the old line leaves
                // that line out. With kept A, old B, kept C and partial D, A is written here and C
                // after the chunk.
                const QByteArrayView run = data.sliced(runStart, start - runStart);
                if (!run.isEmpty() && target->write(run.data(), run.size()) != run.size())
                    return false;
                runStart = end;
            } else {
                ++result->kept;
            }
            start = end;
        }
        const QByteArrayView run = data.sliced(runStart, start - runStart);
        if (target && !run.isEmpty() && target->write(run.data(), run.size()) != run.size())
            return false;
        // The unfinished line is moved to the front so the next read appends the rest of it.
        std::memmove(buffer.data(), buffer.constData() + start, static_cast<size_t>(filled - start));
        filled -= start;
    }
    return true;
}

} // namespace

TLogPurgeResult PurgeLogFile(const QString &path, const QDate &before)
{
    TLogPurgeResult result;
    const QByteArray nativePath = QFile::encodeName(path);
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = systemError();
        return result;
    }
    // The log writer takes the same lock for every line, and after taking it
    // checks that the path still names the file it opened: lines written
    // while the kept lines are copied wait, then go to the new file.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            result.error = systemError();
            ::close(fd);
            return result;
        }
    }
    // The old lines are usually the first ones: finding one costs a line or two,
    // and a log without any is left as it is.
    bool found = false;
    // First pass, without a target: it only finds out whether any line is old enough to remove.
    if (!scanForPurge(fd, before, nullptr, &result, &found)) {
        result.error = systemError();
        ::close(fd);
        return result;
    }
    if (found) {
        // The first pass stopped early, so the counts start again for the full copy.
        result.removed = 0;
        result.kept = 0;
        // A temporary file beside the log, renamed over it: a crash leaves the
        // old file or the new one, never a half-written log.
        const QFileInfo info(path);
        // QTemporaryFile replaces XXXXXX with a unique name. The file lies in the log's own
        // directory, so the rename stays within one file system.
        QTemporaryFile target(info.absolutePath() + QLatin1Char('/') + info.fileName() + QStringLiteral(".XXXXXX"));
        if (!target.open()) {
            result.error = target.errorString();
            ::close(fd);
            return result;
        }
        // The second pass starts again at offset 0, because readAt uses explicit offsets.
        bool written = scanForPurge(fd, before, &target, &result, &found);
        // The log's permissions are copied, and the flush moves buffered bytes into the file
        // before the rename.
        written = written && target.setPermissions(QFile::permissions(path)) && target.flush();
        // The rename replaces the log while the lock on the old file is still held. The error text
        // comes from the temporary file when it recorded one, otherwise from errno.
        if (!written || ::rename(QFile::encodeName(target.fileName()).constData(), nativePath.constData()) != 0) {
            result.error = target.error() != QFileDevice::NoError ? target.errorString() : systemError();
            ::close(fd);
            return result;
        }
        // After the rename the temporary name no longer exists; auto-remove is switched off so the
        // destructor does not try to remove it.
        target.setAutoRemove(false);
    }
    ::close(fd);
    // Closing the descriptor releases the lock, and waiting writers then find the new file at the
    // path.
    result.ok = true;
    return result;
}
