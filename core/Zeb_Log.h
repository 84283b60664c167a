#pragma once

#include <QString>
#include <functional>

class QObject;
class tBoolean;

// Log levels 1..20; the number is also the bit in the level set.
enum LogLevel : int {
    LOG_ERROR = 1,
    LOG_WARNING = 2,
    LOG_EDIT = 3,
    LOG_CREATE = 4,
    LOG_DESTROY = 5,
    LOG_DELETE = 6,
    LOG_INFO = 7,
    LOG_EXCEPTION = 8,
    LOG_INVOC = 9,
    LOG_THREAD = 10,
    LOG_TRACE = 11,
    LOG_PACKET = 12,
    LOG_LOCK = 13,
    LOG_USER1 = 14,
    LOG_USER2 = 15,
    LOG_USER3 = 16,
    LOG_INIFILE = 17,
    LOG_START = 18,
    LOG_DEBUG = 19,
    LOG_NONE = 20,
};

// Trace categories 0..8.
enum tTraceLevel : int {
    TRACE_ERROR = 0,
    TRACE_WARNING = 1,
    TRACE_INFO = 2,
    TRACE_DEBUG = 3,
    TRACE_INVOC = 4,
    TRACE_FRX = 5,
    TRACE_CMD = 6,
    TRACE_IMPORT = 7,
    TRACE_USER = 8,
};
using eTraceLevel = quint16; // bit n = category n

struct LogOptions {
    int level = LOG_INFO;
    bool withTimestamp = true;
    bool force = false;
    QString fileName; // empty: the default log file
};

// Appends one line to the log (starting logging first when needed). Number 0
// means no message number. Never raises; a file that cannot be opened loses the line.
void Log(int number, const QString &text, int level, bool withTimestamp = true, bool force = false,
         const QString &fileName = QString());
// As Log with the text prefixed by the object's class name and "::".
void LogObject(int number, const QObject *object, const QString &text, const LogOptions &options = {});
void LogObject(int number, const QString &className, const QString &text, const LogOptions &options = {});

quint32 SetLogLevels(const QString &words, bool save = false);
quint32 GetLogLevels();
quint32 ExchangeLogLevels(quint32 levels);
bool IsLevelOn(int level);
QString LogLevelName(int level);
void DeleteLogFile(const QString &fileName = QString());
QString DefaultLogFileName();

// Whether the log file is written at all ([DEBUG] ProgramLog, read with the core
// settings); forced lines are written either way.
void SetProgramLogEnabled(bool enabled);

// Starts logging (settings, directory, start banner) unless already started.
void StartLogging();
// Writes the end banner.
void StopLogging();
// Forgets the logging state (tests).
void ResetLogging();

void Trace(const QString &text, const QString &source, int category, int logLevel = LOG_NONE);
void SetTraceLevels(const QString &words);
QString GetTraceLevelText();
eTraceLevel GetTraceSet();
bool IsCategoryOn(int category);
// Applies [DEBUG] TraceLevel of the main configuration file as "-ALL," + value
// (so IMPORT and USER keep their state), and writes the current set back.
void LoadTraceLevelSetting();
void SaveTraceLevelSetting();
// Number of open trace viewers (changed by the bus command TRACEREF).
int TraceViewerCount();
void AddTraceViewers(int delta);

// Where trace lines go while viewers are open (the bus installs a function that
// sends TRACE TRACETIME) and the station's box and beep options.
void SetTraceForwarder(std::function<void(const QString &line)> forwarder);
// The options are read on every trace line: unbind them (nullptr) before they are freed.
void BindTraceOptions(const tBoolean *beepOnError, const tBoolean *showTraceError);
// How trace errors and warnings are shown in a box when the option is on; until a
// box function is installed they are logged as when the option is off. The box
// function beeps and logs the line itself (ERROR or WARNING).
void SetTraceBoxFunction(std::function<void(int category, const QString &line)> showBox);
