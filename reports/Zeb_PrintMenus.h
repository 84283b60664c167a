#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Print menus: every table's list of print jobs in one INI file (the
// print-menu file, [REPORTS] PRINTMENUS, default "DRUCKMENUS.INI"), one
// section per table, one line per job.
//
// A job line holds ten fields separated by "|". Readers take the fields as
// words, so runs of "|" count as one separator and an empty field shifts
// the later ones; the writer therefore puts a blank after every field but
// the last ("field |field |..."), and readers trim each field.

// One job of a print menu.
struct TPrintJob {
    QString caption;    // 1: unique within its kind, without "=" and "|"
    QString reportFile; // 2: ".FR3" added when missing
    QString helpText;   // 3: lines joined with "^"
    bool printerDialog = false;
    QString printer;       // 5: empty: the default printer
    int copies = 1;        // 6
    QString commands;      // 7: command lines joined with "^"
    QString locks;         // 8: station numbers and user names, "0" for all
    QString parameter;     // 9: may hold "$Param1"
    bool isReport = false; // 10: a generated list report instead of a print form

    bool operator==(const TPrintJob &other) const = default;
};

// The printer box's entry for the default printer.
inline const QString kDefaultPrinterCaption = QStringLiteral("<Windows default>");

// A line of the file (an INI key before a first "=" of the first field is
// dropped) and back.
TPrintJob ParsePrintJobLine(const QString &line);
QString FormatPrintJobLine(const TPrintJob &job);

// A "^"-joined list: items holding blanks or quotes are written in double
// quotes (quotes inside doubled); reading undoes it.
QString JoinCaretList(const QStringList &items);
QStringList SplitCaretList(const QString &text);

// A caption reduced for comparing pre-selections: lower case, without the
// characters " -._/%=#*:;!{}()[]".
QString PrintCaptionKey(const QString &caption);

// A pre-selection: a caption, optionally followed by a parameter in
// parentheses or square brackets ("Rechnung(123)", "Rechnung[123]").
struct TPrintPreselection {
    QString caption;
    QString parameter;
};
TPrintPreselection ParsePrintPreselection(const QString &text);

// Field 5 of a job text: the stored commands with "^" turned into ";",
// double quotes removed, "{table}" put before every command that names no
// handler in braces, trailing ";" removed.
QString PrintJobCommands(const QString &storedCommands, const QString &table);

// The job text the print dialog hands on: report file, printer (empty for
// the default printer), copies, "TRUE"/"FALSE" for the print dialog,
// commands, parameter; every field at least one character (a blank). The
// dialog appends "|" and the action word ("ePrint", "ePreview", "ePrepare").
QString BuildPrintJobText(const TPrintJob &job, const QString &table);
// Field 6 replaced by a caller's parameter; the text then ends with "|".
QString ReplacePrintJobParameter(const QString &jobText, const QString &parameter);

// What a job text asks for, as the grid frame runs it.
struct TPrintJobRequest {
    QString reportFile;
    QString printer;
    int copies = 1;
    bool printDialog = true;
    QStringList commands; // non-blank, in order
    QString parameter;    // "$Param1" already replaced
    int mode = 0;         // 0 print, 1 preview, 2 prepare only
    int fieldCount = 0;
};
// `automaticAction`: the menu was opened with an automatic action, so the
// print dialog never shows. "$Param1" becomes `param1` (blank-padded to one
// character), a blank when none is given.
TPrintJobRequest ReadPrintJobText(const QString &jobText, bool automaticAction, const QString &param1);

// The print menu of one table (section) of a print-menu file: print forms
// and reports, each in menu order.
class TPopUpItems {
public:
    // An empty file name takes [REPORTS] PRINTMENUS; relative names resolve
    // against the work directory. With `load` the section is read at once.
    TPopUpItems(const QString &fileName, const QString &section, bool load);

    QString FileName() const { return file; }
    QString Section() const { return sectionName; }
    void Load();
    // Writes the section: print forms first, then reports. False when the
    // file cannot be written.
    bool Save();

    QList<TPrintJob> &Jobs(bool reports) { return reports ? reportJobs : formJobs; }
    const QList<TPrintJob> &Jobs(bool reports) const { return reports ? reportJobs : formJobs; }
    // -1 when no job of that kind has the caption (case-insensitive).
    int IndexOf(bool reports, const QString &caption) const;
    // Field n (1-10) of a job, trimmed; empty when there is no such job.
    QString Field(bool reports, int index, int field) const;
    QString Field(bool reports, const QString &caption, int field) const;
    // Stores the job at the index; appends when the index is out of range.
    void SetJob(int index, const TPrintJob &job);
    void Delete(bool reports, int index);
    // Deletes a job and writes the section; a report job also takes its
    // section (named by its caption) out of the table's reports file.
    bool DeleteAndSave(bool reports, int index);
    // 0 when the caption may be stored for the job at `index` of its list;
    // 2903 when it is blank or holds "=" or "|"; 2902 when another job of
    // the list has it.
    int CheckCaption(bool reports, int index, const QString &caption) const;
    void Swap(bool reports, int a, int b);

private:
    QString file;
    QString sectionName;
    QList<TPrintJob> formJobs;
    QList<TPrintJob> reportJobs;
};

// The print-menu file named by the main configuration.
QString PrintMenuFileName();
// The reports file of a table: [REPORTS] <table>Reports, default
// "<table>Reports.INI", resolved against the work directory.
QString TableReportsFileName(const QString &table);
