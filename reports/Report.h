#pragma once

#include "reports/PreparedReport.h"
#include "reports/ReportFunctions.h"
#include "reports/ReportMailExport.h"
#include "reports/ReportOptions.h"
#include "reports/ReportTemplate.h"
#include "reports/ScriptClass.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class ExportFilter;
class ReportDataSet;

// The folder that exports a template asks for must stay in: [REPORTS]
// ExportFolder (default "Export"), relative to the work directory.
QString ReportExportFolder();

// The report object: a design, the data sets and variables it reads, the
// functions and classes offered to its expressions and scripts, and the
// pages it prepared. Preview, printing and export work on the prepared pages.
class Report {
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // The design. Loading replaces it; false (design unchanged) when the file
    // cannot be read or is not a report template.
    ReportTemplate &design() { return layout; }
    const ReportTemplate &design() const { return layout; }
    bool loadFromFile(const QString &path);
    bool saveToFile(const QString &path);
    QString fileName() const { return file; }
    void setFileName(const QString &path) { file = path; }

    // Data sets are not owned; they must outlive their use.
    void addDataSet(ReportDataSet *dataSet);
    void removeDataSet(ReportDataSet *dataSet);
    QList<ReportDataSet *> dataSets() const { return sources; }
    ReportDataSet *findDataSet(const QString &userName) const; // case-insensitive

    ReportVariables &variables() { return layout.variables; }
    ReportFunctions &functions() { return userFunctions; }
    void addScriptClass(const ScriptClass &scriptClass);
    const QList<ScriptClass> &scriptClasses() const { return classes; }

    // Prepares the pages. With clearPrevious false the new pages follow the
    // pages prepared before. False when errors were reported.
    bool prepare(bool clearPrevious = true);
    int preparedPageCount() const { return pages.pageCount(); }
    void clearPreparedPages() { pages.clear(); }
    const PreparedReport &preparedPages() const { return pages; }

    // Exports the prepared pages (prepares first when there are none).
    // Unknown formats are refused with the error "<format> unknown export type".
    // An export that a registered function starts (for a template's script or
    // expression) writes only below the export folder ([REPORTS] ExportFolder,
    // default "Export" in the work directory): a relative name is taken from
    // there, a name leading out of it is refused with an error.
    // "MAIL" exports through the mail export's inner filter into a new folder
    // of the station's temporary folder that only this user may read (the
    // inner file name without folders), hands the file on to its send event
    // and removes the folder afterwards unless told to keep the file.
    // With showDialog the export dialog handler chooses the file (an empty
    // answer cancels the export); the user may choose any folder there.
    bool exportTo(const QString &format, const ExportOptions &options);
    std::function<QString(const QString &suggestedPath)> onExportDialog;
    ReportMailExport mailExport;

    // Errors of the last preparation or export: "template: object: message".
    QStringList errors() const { return problems; }
    std::function<void(const QString &message)> onError;

    // Events.
    std::function<QVariant(const QString &name, bool *handled)> onGetValue;
    std::function<void()> onBeginDoc;
    std::function<void()> onEndDoc;
    std::function<void()> onPreviewOpened;
    std::function<void()> onPreviewClosed;

    PrintOptions printOptions;
    PreviewOptions previewOptions;
    // The longest a script may run at once before it is stopped (0: no limit).
    int scriptTimeLimitMs = 5000;

private:
    void addError(const QString &message);
    // The written file in *writtenPath.
    bool exportWith(ExportFilter &filter, const ExportOptions &options, QString *writtenPath);
    bool exportByMail(const ExportOptions &options);
    bool needsScript() const;
    QString templateName() const;

    ReportTemplate layout;
    QString file;
    QList<ReportDataSet *> sources;
    ReportFunctions userFunctions;
    QList<ScriptClass> classes;
    PreparedReport pages;
    QStringList problems;
};
