#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <vector>

// What the log viewer does with the stations' log files, without a window:
// which files there are, which lines pass its filter, and purging old lines.

// A level box of the viewer and the level names it stands for.
struct TLogViewBox {
    QString caption;
    QStringList tokens;
};
// ERROR, WARNING, EDIT, CREATE, DESTROY, DELETE, INFO, DEBUG, USER.
const QList<TLogViewBox> &LogViewBoxes();
// Every token of every box, in box order.
QStringList LogViewAllTokens();
// The tokens of "Standard": the boxes ERROR and WARNING.
QStringList LogViewStandardTokens();

// The viewer's default window: the last 7 days up to today; purging removes
// what is older than 30 days.
QDate LogViewStartDate(const QDate &today);
QDate LogViewPurgeDate(const QDate &today);

// The columns of the viewer's grid.
extern const QString kLogViewColumnSpec;

struct TLogViewFilter {
    QDate from;         // lines of earlier days are skipped
    QDate to;           // lines of later days are skipped
    QStringList tokens; // levels shown
    QStringList users;  // empty: every user
    QStringList words;  // capitalised; empty: no text filter; a line passes with any of them
};

// The users of a user choice (comma list), trimmed and without empty ones.
QStringList LogViewUsers(const QString &choice);
// The words of the text filter: its lines as a comma list, capitalised,
// double quotes removed, trimmed, empty ones dropped.
QStringList LogViewTextWords(const QString &filterText);

// The day of a log line: its first blank-separated word read as a date.
// False when that word is no date.
bool LogLineDate(QByteArrayView line, QDate *date);

// One line in the viewer's grid: date and time, time, level, station, user
// and message, as the cells of the grid's columns.
struct TLogViewRow {
    qint64 sortKey = 0; // milliseconds of the date and time
    QList<QVariant> cells;
};

// Tests one line (without its line end) against the filter. `user` receives
// the user of a line that passed the date and level tests (empty otherwise);
// `row` is filled when the line passes every test.
bool TestLogViewLine(QByteArrayView line, const TLogViewFilter &filter, TLogViewRow *row, QString *user);

// The log files of a program in a directory: names matching
// "<program>_*.log" regardless of letter case, sorted.
QStringList LogViewFileNames(const QString &dir, const QString &program);
// The station of a log file name: the text between "_" and ".".
QString LogViewStationOf(const QString &fileName);
// The files to read: every log file for `allStations`, else for each station
// of `stations` (separated by blank, comma or ";") the file
// "<program>_<station>.LOG" when it exists. Full paths.
QStringList LogViewFilesToRead(const QString &dir, const QString &program, const QString &stations, bool allStations);

struct TLogViewCallbacks {
    std::function<void(const QString &fileName)> fileStarted;
    std::function<void(int percent)> progress;   // every 5000 lines of a file
    std::function<void(qsizetype rows)> sorting; // before the rows are sorted
    const std::atomic<bool> *cancel = nullptr;
};

struct TLogViewResult {
    std::vector<TLogViewRow> rows; // sorted by date and time, lines of one time in file order
    QStringList users;             // every user seen, in order of appearance
    QStringList errors;            // "<file>: <error>" of files that could not be read to the end
    qint64 linesRead = 0;
    bool cancelled = false;
};

// Reads the files line by line through TestLogViewLine. Runs on any thread;
// the callbacks are called on it.
TLogViewResult ReadLogViewFiles(const QStringList &files, const TLogViewFilter &filter,
                                const TLogViewCallbacks &callbacks = {});

struct TLogPurgeResult {
    bool ok = false;
    qint64 removed = 0;
    qint64 kept = 0;
    QString error;
};

// Removes the lines whose first 10 characters read as a date before `before`.
// The file is locked against the log writer (which appends under the same
// lock) while it is read and replaced: the kept lines go to a temporary file
// that is renamed over it, so no line appended meanwhile is lost.
TLogPurgeResult PurgeLogFile(const QString &path, const QDate &before);
