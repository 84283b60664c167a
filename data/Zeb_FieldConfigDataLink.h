#pragma once

#include <QString>
#include <QStringList>

class DbDataSet;
class tZeb_IniFile;

// Data links: a field of the record being edited fills other fields from the
// current record of another table. Each link is a section of the table
// settings file (SRCTable, SRCFields, DSTFields, Filter, Caption, ShowList,
// NextInputField), listed in section DATALINKS.

// The texts of a link with its placeholders filled, in one pass (a value is
// never read again for placeholders):
//   <FIELDNAME> the field name; <FIELDVALUE*> value + suffix; <FIELDVALUE> the value;
//   %%S1 %%S2 %%S3 the 1st..3rd comma word of the value as an SQL LIKE pattern
//   with a leading "%"; %S1 %S2 %S3 the same words as SQL strings; %%S and %S the
//   whole value likewise; and, when the text holds "$", $0 the value, $1 value +
//   suffix, $2 the field name.
struct DataLinkText {
    QString text;
    QString error; // not empty: the value cannot stand in the text
};

// For field lists and captions: the value as it is.
DataLinkText ExpandDataLinkPlaceholders(const QString &text, const QString &fieldName, const QString &value,
                                        const QString &suffix = QString());

// For the SQL condition of a link (Filter): bare value placeholders get the
// value with its single quotes doubled, to stand inside a quoted literal; a
// value that would change the statement's structure (end a literal, add
// words, operators or comments) is refused. The field name stands quoted by
// QuoteSqlIdentifier, also where the filter wrote "<FIELDNAME>" or "$2" in
// double quotes; a field name it refuses refuses the filter (logged).
DataLinkText ExpandDataLinkFilter(const QString &filter, const QString &fieldName, const QString &value,
                                  const QString &suffix = QString());

// Fills fields of the record being edited in `target` from the current record
// of `source`. `linkText` is the link name, ",", and the field of `target` that
// triggers the link; its text (upper-cased) is the value for the placeholders
// of SRCFields and DSTFields in the link's section of the target's table
// settings, which CopyFields then copies. With `post` the target is posted.
// Nothing happens when the source has no records; false when nothing was copied.
bool RunDataLink(DbDataSet *source, DbDataSet *target, const QString &linkText, bool post);

// ---- editing the links of a table settings file

// One link as the field properties editor shows it.
struct DataLinkSettings {
    QString name;
    QString triggerFields; // the DATALINKS value: the fields that start the link
    QString filter;        // Filter of the section, else the part after ":" of the DATALINKS value
    QString caption;
    QString sourceTable;
    bool showList = false;
    QString nextInputField;
    QStringList sourceFields; // SRCFields, one entry a row of the copy list
    QStringList targetFields; // DSTFields, row by row beside them
};

// The keys of DATALINKS, except those beginning with ";".
QStringList DataLinkNames(tZeb_IniFile *settings);
DataLinkSettings ReadDataLinkSettings(tZeb_IniFile *settings, const QString &name);
// Stores the link: the DATALINKS value holds only the trigger fields, the
// section its other keys (the filter's lines joined with blanks); DATALINKS
// is then rewritten sorted by key. The file is not saved.
void WriteDataLinkSettings(tZeb_IniFile *settings, const DataLinkSettings &link);
// Stores the link under link.name and removes `oldName` (section and key).
void RenameDataLink(tZeb_IniFile *settings, const QString &oldName, const DataLinkSettings &link);
void DeleteDataLink(tZeb_IniFile *settings, const QString &name);
// "DATALINK" + (number of links + 1).
QString NewDataLinkName(tZeb_IniFile *settings);
