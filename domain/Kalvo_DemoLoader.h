#pragma once

#include <QList>
#include <QString>

class DbDatabase;
class tZeb_MemIniFile;

// Loads the demo data of a folder into the tables of a database. The folder
// holds one UTF-8 text file per table, "<nn>-<table>.txt", loaded in the
// order of their names; the file "<nn>-Einstellungen.txt" holds settings of
// the program INI instead of rows (docs/demo-data.md describes the format).
// Rows are stored through the engine's table cursor with the rules the
// masks apply at store (numbers from the counters, name blocks, fixed-text
// defaults), so no derived value is typed into the files. A table that holds
// rows already is left alone.

struct DemoTableResult {
    QString table;
    int rows = 0;         // rows stored
    bool refused = false; // the table held rows already
    QStringList errors;   // records that could not be stored, with the reason
};

struct DemoLoadResult {
    QList<DemoTableResult> tables;
    int settings = 0; // settings written
    QString error;    // the folder could not be read

    // "Stammdaten:14,Festtexte:30,Adressen:abgelehnt,..." in load order.
    QString Summary() const;
    const DemoTableResult *Table(const QString &name) const;
};

// Every step is logged: rows per table, refusals, records in error.
// `programIni` receives the settings (and is saved); may be null.
DemoLoadResult LoadDemoData(DbDatabase &database, const QString &folder, tZeb_MemIniFile *programIni);

// One record of a demo file: its label (from a "[label]" line, may be empty)
// and its fields as written, in order.
struct DemoRecord {
    QString label;
    QList<QPair<QString, QString>> fields;
    int line = 0; // line of the record's first field
};

// The records of a demo file's text. Values: "\n" stands for a line feed,
// "\\" for a backslash; anything else as written. *error gets the first line
// that is neither a comment, a label, "Feld = Wert" nor empty.
QList<DemoRecord> ParseDemoText(const QString &text, QString *error);
