#pragma once

#include <QString>

class DbDataSet;
class DbField;
class tZeb_IniFile;

// Captions and column titles of fields. Sources, first found wins: the
// resource-string file (section DATABASE-FIELDS, or "FIELDTITLES." + table),
// then the table settings file ("FIELD-" + field, key Caption: one comma word
// per language; MASKFIELDNAMES for masks). [DEFAULT] CreateRSFieldSection of the
// program INI makes the resource-string file collect what is found.

// The caption of a field in the language `languageIndex` (1 = first word).
// Without a field: "<NONE>" + suffix. A table settings file (not the program
// INI) without a Caption for the field gets the caption written, so that it
// fills itself with the field names on first use. "~" becomes a line break;
// `suffix` (e.g. ":" for labels) is appended unless the caption holds it.
QString GetFieldCaption(const DbField *field, int languageIndex, bool forMask, const QString &suffix,
                        tZeb_IniFile *settings);
// As above for a field known by name and dictionary description only.
QString GetFieldCaptionOf(const QString &fieldName, const QString &description, int languageIndex, bool forMask,
                          const QString &suffix, tZeb_IniFile *settings);

// Stores a caption: into the resource-string file when that has a different
// one for the field, else as Caption of the field's section in `settings`.
void SetFieldCaption(const QString &fieldName, const QString &caption, tZeb_IniFile *settings);

// The column group header of a field of `tableName`: the resource-string file,
// else the table settings file, section "FIELDTITLES." + table, where a missing
// key is created empty.
QString GetFieldTitleOf(const QString &tableName, const QString &fieldName, tZeb_IniFile *settings);
// As above for the data table name of a data set (GetDataTableName).
QString GetFieldTitle(const DbDataSet *dataSet, const QString &fieldName, tZeb_IniFile *settings);
