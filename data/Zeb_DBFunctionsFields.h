#pragma once

#include "core/Zeb_TextUtils.h"

#include <QString>
#include <QStringList>

class DbDataSet;
class DbField;
class DbTable;

// Field values read and written as text, the form in which commands and
// settings assign values ("NOW", "$DATE", "NULL", "Feld=Wert|Feld2=Wert").
// Engine errors are shown in the fixed form of ShowDbError and answered with
// a neutral value.

// The field's text, trimmed: dates in the program's date format, booleans
// "TRUE"/"FALSE", numbers with a point. Empty for a null value.
QString FieldText(const DbField *field);

// The field's text; empty when the field is missing (with showMissing error
// 11011 with the table name and the field name).
QString GetFieldText(DbDataSet *dataSet, const QString &field, bool showMissing = false);
QStringList GetFieldLines(DbDataSet *dataSet, const QString &field, bool showMissing = false);
double GetFieldFloat(DbDataSet *dataSet, const QString &field, double def, bool showMissing = false);
qint64 GetFieldInteger(DbDataSet *dataSet, const QString &field, qint64 def = 0, bool showMissing = false);
bool GetFieldBool(DbDataSet *dataSet, const QString &field, bool def = false, bool showMissing = false);
// The date as a date serial, -1 when empty or missing.
TDateTime GetFieldDate(DbDataSet *dataSet, const QString &field, bool showMissing = false);

// Writes a text into a field by its type (the data set must be editing):
// text fields as they are; integers (0 for a non-number), booleans and numbers
// read from the text; date fields "NOW" (any case) for the current date and
// time, "", "0" or an unreadable date clear the field. Other types: error 11015.
// False when nothing was written.
bool SetFieldFromText(DbField *field, const QString &text);

// Puts the data set into edit when needed, writes the text and posts again
// when it was not editing before. False for a missing field (error 11011) or
// a record locked by another session.
bool SetFieldValue(DbDataSet *dataSet, const QString &fieldName, const QString &text);

// Assignments "Feld=Wert" separated by "|" or ";"; a field may be written
// "Tabelle.Feld" for another registered table, a value in double quotes loses
// them and "$DATE" is today's date. Every touched table is posted at the end.
bool SetFieldValues(DbDataSet *dataSet, const QString &assignments);

// Clears every field of the comma list.
void ClearFields(DbDataSet *dataSet, const QString &names);

// While editing: date fields on day 0 are cleared, empty text fields get "",
// empty numeric fields 0 (auto-increment fields keep their automatic value).
void NormalizeEmptyFields(DbDataSet *dataSet);

// The field names in field order, each followed by the separator (the last
// one cut). skipDatasetID leaves DatasetID out; withPrefix writes each name as
// prefix + the name quoted by QuoteSqlIdentifier; withValues adds "=" and the
// value as an SQL literal (dates DATE'yyyy-mm-dd', numbers as they are, texts
// quoted). False (and an empty text) when a value, or with withPrefix a name,
// cannot stand in SQL text.
bool GetFieldList(DbDataSet *dataSet, bool skipDatasetID, bool withPrefix, QString *text,
                  const QString &prefix = QString(), bool withValues = false, QChar separator = QLatin1Char(','));

// Every $Name$ naming a field of the data set is replaced by the field's text;
// other names between dollar signs stay.
QString ExpandFieldPlaceholders(DbDataSet *dataSet, const QString &text);

// Only while editing, for numeric fields: value + step kept within [min, max]
// (zeroFirst starts from 0); written and read back. Answers the new value.
double IncNumField(DbDataSet *dataSet, const QString &field, bool zeroFirst, double max, double min = 0,
                   double step = 1);

// The table's auto-increment counter; with advance the counter is moved on by
// one in one atomic step and the new value answered, so that stations drawing
// at the same time never get the same value. A counter that still reads 0
// after a short wait asks question 2018: Yes reads again, No answers 0.
qint64 GetAutoIncValue(DbTable *table, bool advance);
