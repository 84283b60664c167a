#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class tZeb_MemIniFile;

// Filter texts saved under names per table: the scripts file of a table is
// the settings folder + the data table name with the extension ".SQS", an
// INI file with one section per script name and the keys Script and Remark
// (the lines joined by JoinDelimitedText).

// Lines joined with "^": a line holding a blank, a control character, a
// double quote or "^" is written in double quotes with inner quotes doubled;
// a text of one empty line is written as two double quotes.
QString JoinDelimitedText(const QStringList &lines);
// The lines of such a text: split at "^" outside double quotes (blanks
// outside quotes end an item too), the quoting removed.
QStringList SplitDelimitedText(const QString &text);

struct FilterScript {
    QString name;
    QStringList lines;  // the filter text
    QStringList remark; // the description
};

// The scripts file of a table; empty for a name that holds a folder part.
QString FilterScriptsPath(const QString &tableName);

class FilterScriptFile {
public:
    explicit FilterScriptFile(const QString &tableName);
    ~FilterScriptFile();
    FilterScriptFile(const FilterScriptFile &) = delete;
    FilterScriptFile &operator=(const FilterScriptFile &) = delete;

    bool isValid() const { return file_ != nullptr; }
    QString fileName() const;
    // The script names in file order.
    QStringList names() const;
    bool contains(const QString &name) const;
    // A missing script reads as empty lines.
    FilterScript read(const QString &name) const;
    // Written at once; the file is created when missing.
    bool write(const FilterScript &script);
    // Writes the lines and keeps the description the script has.
    bool writeLines(const QString &name, const QStringList &lines);
    bool erase(const QString &name);
    // The script under a new name (the old section erased).
    bool rename(const QString &from, const QString &to);

private:
    std::unique_ptr<tZeb_MemIniFile> file_;
};

// The export file: "-- Remarks:", "-- " + each description line, "-- Script:",
// then the script lines.
QString ExportScriptText(const FilterScript &script);
bool ExportFilterScript(const QString &path, const FilterScript &script, QString *error = nullptr);
// Reads an export file (or any text file) line by line, each trimmed: empty
// lines and the lines "-- Remarks" and "-- Script" (with or without ":") are
// skipped, a line beginning with the word "--" is a description line (from
// its fourth character on), any other a script line. The name is the file's
// name up to its first ".". Nothing when the file cannot be read.
std::optional<FilterScript> ImportFilterScript(const QString &path);
