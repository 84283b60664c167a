#pragma once

#include <QString>

class DbDataSet;
class EDatabaseError;

// How the record operations report a failing engine call: error message 2008
// with the operation's tag (e.g. "DatasetPost;"), the table name, ";" and the
// engine's message. With skipLocked a record lock (8705) is left unreported:
// callers that set fields or probe locks expect it.
void ShowDbError(const QString &tag, const QString &tableName, const EDatabaseError &error, bool skipLocked = false);
void ShowDbError(const QString &tag, const DbDataSet *dataSet, const EDatabaseError &error, bool skipLocked = false);

// The program's short date format ("dd.MM.yyyy" unless configured otherwise).
QString ProgramDateFormat();
