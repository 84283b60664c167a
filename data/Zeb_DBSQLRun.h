#pragma once

#include "data/engine/Zeb_DbError.h"

#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

class DbQuery;

// The lock around opening queries, shared by every part of the program that
// opens one.
QRecursiveMutex &QueryOpenLock();

// The folder of statement log and failure files (the log folder), ending with "/".
QString StatementLogFolder();

// The file a statement with log name `logName` is written to: its folder (the
// log folder when it names none) + its base name + "_" + station + ".SQL".
// "UPDATE.SQL" on station 1 -> "<log folder>/UPDATE_1.SQL".
QString StatementLogPath(const QString &logName);

// The failure file of this station: "<log folder>/SQLFailure_<station>.SQL".
QString StatementFailurePath();

// Runs one statement (or a script of statements separated by ";"): the text
// comes from `fileName` when that file exists, else from `sqlText` (lines with
// trailing blanks and control characters cut); "$TABLENAME" (any case) becomes
// `tableName`. With a log name the text is written to StatementLogPath first.
// With `open` a SELECT is opened (under QueryOpenLock) and other statements
// are executed. Answers the record count of an opened query, else 0; -1 when
// the statement failed: the query is then closed, the text with a date and a
// query comment line on top is written to StatementFailurePath and the error
// is shown.
int RunQuery(DbQuery *query, const QString &sqlText, const QString &fileName, const QString &tableName, bool open,
             const QString &logName);
// RunQuery without showing the error: it is left in *error.
int RunQueryQuietly(DbQuery *query, const QString &sqlText, const QString &fileName, const QString &tableName,
                    bool open, const QString &logName, EDatabaseError *error);

// The statements of a script: split at ";" outside literals, quoted names and
// comments; empty statements left out.
QStringList SplitSqlScript(const QString &script);
