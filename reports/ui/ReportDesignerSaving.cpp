/*
 * Saves a designed report to a file. The options can replace the whole save or only the file
 * dialog. saveDesignedReport asks for a path only for "save as" or when the report has no file
 * name yet. The suggested folder is the options' save folder, else the report's own folder, else
 * the current directory.
 */
#include "reports/ui/ReportDesigner.h"

#include "reports/Report.h"
#include "reports/ui/ReportDesignerCaptions.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// Example: with file name "/data/inv.fr3" and no save folder, the result is "/data/inv.fr3". With
// an empty file name and save folder "/out", it is "/out/" plus the Untitled caption plus ".FR3".
QString suggestedPath(const Report &report, const ReportDesignerOptions &options)
{
    const QFileInfo current(report.fileName());
    const QString name = report.fileName().isEmpty()
                             ? designerText(options.resources, "Untitled") + QStringLiteral(".FR3")
                             : current.fileName();
    const QString folder = !options.saveFolder.isEmpty() ? options.saveFolder
                           : report.fileName().isEmpty() ? QDir::currentPath()
                                                         : current.absolutePath();
    return QDir(folder).filePath(name);
}

QString askFileName(const ReportDesignerOptions &options, const QString &suggested)
{
    // A set onSaveDialog replaces the Qt dialog completely; an empty return counts as cancel for
    // the caller.
    if (options.onSaveDialog)
        return options.onSaveDialog(suggested);
    // The filter is given in the program's "caption|pattern" form.
    const QString filter = designerText(options.resources, "SaveFilter");
    // For example, "Reports|*.fr3" becomes "Reports (*.fr3)".
    const QString qtFilter = filter.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" (") +
                             filter.section(QLatin1Char('|'), 1, 1) + QLatin1Char(')');
    return QFileDialog::getSaveFileName(nullptr, designerText(options.resources, "SaveAs"), suggested, qtFilter);
}
} // namespace

bool saveDesignedReport(Report &report, const ReportDesignerOptions &options, bool saveAs, QString *error)
{
    // A custom save hook takes over fully: no path is asked and `error` is left untouched.
    if (options.onSaveReport)
        return options.onSaveReport(report, saveAs);
    QString path = report.fileName();
    if (saveAs || path.isEmpty()) {
        path = askFileName(options, suggestedPath(report, options));
        if (path.isEmpty())
            return false;
        // Only a path with no suffix at all gets ".FR3"; "a.txt" stays as chosen.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".FR3");
    }
    if (!report.saveToFile(path)) {
        // The last entry of the report's error list is passed on. value() gives an empty string
        // for an empty list, so the caller then shows no message.
        if (error)
            *error = report.errors().value(report.errors().size() - 1);
        return false;
    }
    return true;
}
