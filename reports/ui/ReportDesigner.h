#pragma once

#include <QString>
#include <functional>

class QWidget;
class Report;
class ReportResources;

// How a caller opens the designer.
struct ReportDesignerOptions {
    // The save event. When set, it saves instead of the designer: saveAs is
    // true for "Speichern unter..."; the answer tells whether the report was
    // saved.
    std::function<bool(Report &report, bool saveAs)> onSaveReport;
    // False hides saving altogether.
    bool saveEnabled = true;
    // Restrictions: no page set-up, no loading of another template, no saving.
    bool restrictPageOptions = false;
    bool restrictLoad = false;
    bool restrictSave = false;
    // Where "Speichern unter..." starts; empty: the folder of the report's file.
    QString saveFolder;
    // Captions; the built-in German ones when none are given.
    const ReportResources *resources = nullptr;
    // Asks for the file of "Speichern unter..." (an empty answer cancels);
    // a file dialog when not set.
    std::function<QString(const QString &suggestedPath)> onSaveDialog;

    bool savingAllowed() const { return saveEnabled && !restrictSave; }
};

// Opens the designer on the report's design, modally. Edits change the
// report's design in place. True when the template was saved during the
// session; *modified tells whether it holds changes that were not saved.
bool designReport(Report &report, const ReportDesignerOptions &options = {}, QWidget *parent = nullptr,
                  bool *modified = nullptr);

// One save from the designer: the save event when the caller gave one;
// otherwise a plain save writes the template to its file, and "save as" (or
// a report without a file yet) asks for a file in the save folder first
// (".FR3" is added when the name has no extension). False when cancelled or
// when writing failed (*error then says why).
bool saveDesignedReport(Report &report, const ReportDesignerOptions &options, bool saveAs, QString *error = nullptr);
