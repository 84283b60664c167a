#pragma once

#include "data/engine/Zeb_DbTableDef.h"

#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>
#include <functional>

class DbDataSet;
class DbDatabase;
class tZeb_IniFile;

// INPUTDEFAULTS of a field, from the table settings file or else the program
// INI: a comma list offered as pick list, where the item in "[" "]" is the
// default value of new records.
QString InputDefaultsOf(const QString &fieldName, tZeb_IniFile *settings);
// The pick list: the items without the brackets.
QStringList InputDefaultItems(const QString &fieldName, tZeb_IniFile *settings);
// The values a column holds, offered as default values of its field.
struct DistinctFieldValues {
    QStringList values;     // non-empty, in the order of the values, at most the cap
    bool capped = false;    // the column holds more than the cap: values is a part
    bool cancelled = false; // `cancelled` answered true before the end
    QString error;          // a name that cannot stand in SQL, or the engine's error
};
// Reads the distinct values of `fieldName` in `tableName` with one statement
// (log name "FILTER.SQL") that asks for no more than cap + 1 rows, so a column
// of a million different values costs no more than one of `cap`. The names are
// quoted; `cancelled` is asked between the rows read.
DistinctFieldValues ReadDistinctFieldValues(DbDatabase *database, const QString &tableName, const QString &fieldName,
                                            int cap, const std::function<bool()> &cancelled = {});

// The position in the tab order: key parent name + ".TabOrder" of the
// section, else TabOrder; -1 when neither is set.
int GetTabOrder(const QString &section, const QString &parentName, tZeb_IniFile *settings);

// Display format and alignment of a field in masks and grids.
struct FieldFormat {
    QString format;
    Qt::Alignment alignment = Qt::AlignLeft;
};
// GRIDFIELDFORMAT (for grids), else FIELDFORMAT of the table settings file,
// else FIELDFORMAT of the program INI, as format "~" alignment: "_" or nothing
// keeps the field type's default format (then the field's PictureMask);
// ">" right, "|" centre, "<" left; boolean fields are centred.
FieldFormat ReadFieldFormat(const DbFieldDef &field, tZeb_IniFile *settings, bool forGrid);

// The picture of a date or time edit: word 1 of FIELDFORMAT without "_",
// else the short date format (time fields: the time format); a format with
// month names ("mmm") writes them with "n".
QString GetDatePicture(const DbFieldDef &field, tZeb_IniFile *settings);
