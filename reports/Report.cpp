/*
 * Runs a report: it loads and saves the design, keeps the data sets, script classes and error
 * list, prepares pages in up to two engine passes, and exports them through a filter chosen by
 * format name. Every error goes through addError, which records it, traces it and calls onError.
 * Exports go through exportWith, which prepares on demand, resolves the page list and path, and
 * writes the file. Mail exports write into a private temporary folder before sending.
 */
#include "reports/Report.h"

#include "reports/ExportFilter.h"
#include "reports/PageList.h"
#include "reports/ReportDataSet.h"
#include "reports/ReportEngine.h"
#include "reports/ReportScript.h"
#include "reports/ReportXml.h"

#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "data/Zeb_DB_DataModul.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace {
// The station's folder for scratch files: the database module's, or the one
// it takes from the same settings while it does not run.
QString stationTempFolder()
{
    if (const TDBM *module = DBM())
        return module->TempPath;
    const TDBMSettings settings = ReadDBMSettings(MainIniFile());
    return PrepareTempPath(ComputeTempPath(settings.TempPath, settings.TempFolder, Identity().stationNumber));
}

// `name` below `folder` (a relative name is taken from the folder); empty when
// it leads out of the folder, as an absolute path elsewhere or ".." past it
// does. Only the names count: links inside the folder are the installation's.
QString pathBelow(const QString &folder, const QString &name)
{
    const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(NormalizePath(name)));
    // The appended slash makes the folder itself and siblings sharing its prefix fail. With folder
    // /w/Export, /w/Export/a.pdf passes, but /w/Export2/a.pdf and /w/Export do not.
    return path.startsWith(folder + QLatin1Char('/')) ? path : QString();
}
} // namespace

QString ReportExportFolder()
{
    const QString fallback = QStringLiteral("Export");
    const QString setting =
        MainIniFile() ? MainIniFile()->ReadString(QStringLiteral("REPORTS"), QStringLiteral("ExportFolder"), fallback)
                      : fallback;
    const QString folder = NormalizePath(setting.trimmed());
    // A relative setting is resolved against the work directory and an absolute one is kept; a
    // blank setting falls back to "Export".
    return QDir::cleanPath(QDir(Identity().workDir).absoluteFilePath(folder.isEmpty() ? fallback : folder));
}

Report::Report() = default;
Report::~Report() = default;

bool Report::loadFromFile(const QString &path)
{
    // Templates are named in settings and menus in any letter case.
    const QString found = FindFileNoCase(path);
    QString error;
    if (!loadReportFile(found, &layout, &error)) {
        addError(QStringLiteral("%1: %2").arg(path, error));
        return false;
    }
    file = found;
    return true;
}

bool Report::saveToFile(const QString &path)
{
    QString error;
    if (!saveReportFile(path, layout, &error)) {
        addError(QStringLiteral("%1: %2").arg(path, error));
        return false;
    }
    file = path;
    return true;
}

void Report::addDataSet(ReportDataSet *dataSet)
{
    // Null pointers and data sets already listed are ignored, so each data set is begun and ended
    // once per preparation.
    if (dataSet && !sources.contains(dataSet))
        sources.append(dataSet);
}

void Report::removeDataSet(ReportDataSet *dataSet)
{
    sources.removeAll(dataSet);
}

ReportDataSet *Report::findDataSet(const QString &userName) const
{
    for (ReportDataSet *dataSet : sources) {
        if (dataSet->userName.compare(userName, Qt::CaseInsensitive) == 0)
            return dataSet;
    }
    return nullptr;
}

void Report::addScriptClass(const ScriptClass &scriptClass)
{
    for (ScriptClass &existing : classes) {
        // A class of the same name (compared with letter case) is replaced in place, keeping its
        // position in the list.
        if (existing.name == scriptClass.name) {
            existing = scriptClass;
            return;
        }
    }
    classes.append(scriptClass);
}

void Report::addError(const QString &message)
{
    problems << message;
    Trace(message, QStringLiteral("Report"), TRACE_ERROR);
    if (onError)
        onError(message);
}

QString Report::templateName() const
{
    return file.isEmpty() ? QStringLiteral("report") : QFileInfo(file).fileName();
}

bool Report::needsScript() const
{
    if (!layout.script.trimmed().isEmpty())
        return true;
    // Any non-blank script on the template, a band or an object means a script engine is created
    // for each pass; without one, prepare runs with no script.
    for (const auto &page : layout.pages()) {
        for (const auto &band : page->bands()) {
            if (!band->beforePrint.trimmed().isEmpty())
                return true;
            for (const auto &object : band->objects()) {
                if (!object->beforePrint.trimmed().isEmpty())
                    return true;
            }
        }
    }
    return false;
}

bool Report::prepare(bool clearPrevious)
{
    problems.clear();
    if (clearPrevious)
        pages.clear();
    if (onBeginDoc)
        onBeginDoc();
    // Pages present before this call. With clearPrevious false these are earlier preparations,
    // which a repeated pass must keep.
    const int before = pages.pageCount();
    const bool scripted = needsScript();
    for (ReportDataSet *dataSet : sources) {
        if (dataSet->enabled)
            dataSet->beginReport();
    }
    int totalPages = 0;
    for (int pass = 1; pass <= 2; ++pass) {
        // Each pass works on a fresh copy, because scripts change the design.
        ReportTemplate working(layout);
        std::unique_ptr<ReportScript> script;
        EngineSetup setup;
        setup.design = &working;
        setup.templateName = templateName();
        setup.dataSets = sources;
        setup.variables = &layout.variables;
        setup.functions = &userFunctions;
        setup.unknownValue = onGetValue;
        setup.error = [this](const QString &message) { addError(message); };
        setup.totalPages = totalPages;
        setup.finalPass = pass == 2 || totalPages == 0;
        if (scripted) {
            script = std::make_unique<ReportScript>(setup.templateName, setup.error);
            script->setTimeLimit(scriptTimeLimitMs);
            script->setFunctions(&userFunctions);
            script->setVariables(&layout.variables);
            script->setClasses(classes);
            script->bindDesign(&working);
            setup.script = script.get();
        }
        // Declared after working and script so that it is destroyed before them, since setup
        // points at both.
        ReportEngine engine(setup, pages);
        // The evaluator is set only once the engine exists, because the lambda holds a reference
        // to it.
        if (script)
            script->setExpressionEvaluator([&engine](const QString &text) { return engine.evaluateText(text); });
        engine.run();
        // A first pass that asks for the total page count is thrown away: its pages are cut back
        // to `before`, and the count it printed is given to the second pass.
        if (pass == 1 && engine.needsSecondPass()) {
            totalPages = engine.pagesPrinted();
            pages.pages.resize(before);
            continue;
        }
        break;
    }
    for (ReportDataSet *dataSet : sources) {
        if (dataSet->enabled)
            dataSet->endReport();
    }
    if (onEndDoc)
        onEndDoc();
    return problems.isEmpty();
}

bool Report::exportTo(const QString &format, const ExportOptions &options)
{
    // MAIL is matched before a filter is looked up, ignoring surrounding blanks and letter case.
    if (format.trimmed().compare(QLatin1String("MAIL"), Qt::CaseInsensitive) == 0)
        return exportByMail(options);
    std::unique_ptr<ExportFilter> filter = createExportFilter(format);
    if (!filter) {
        addError(QStringLiteral("%1 unknown export type").arg(format));
        return false;
    }
    ExportOptions target = options;
    // A registered function runs for a template's script or expression: the
    // template names this file, and templates come from anywhere.
    if (userFunctions.running()) {
        const QString folder = ReportExportFolder();
        // The checked absolute path is placed in the file name, with the folder cleared.
        target.folder.clear();
        target.fileName = pathBelow(folder, options.filePath());
        if (target.fileName.isEmpty()) {
            addError(QStringLiteral("%1: a report script may write only below the export folder %2")
                         .arg(options.filePath(), folder));
            return false;
        }
    }
    QString path;
    if (!exportWith(*filter, target, &path))
        return false;
    if (options.openAfterExport)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return true;
}

bool Report::exportWith(ExportFilter &filter, const ExportOptions &options, QString *writtenPath)
{
    if (pages.pageCount() == 0)
        prepare(true);
    bool listOk = true;
    const QList<int> chosen = parsePageList(options.pageList, pages.pageCount(), &listOk);
    if (!listOk || chosen.isEmpty()) {
        addError(QStringLiteral("page list \"%1\" names no page").arg(options.pageList));
        return false;
    }
    QList<int> indexes;
    for (const int page : chosen)
        indexes << page - 1;
    QString path = options.filePath();
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + filter.defaultExtension();
    if (options.showDialog && onExportDialog) {
        path = onExportDialog(path);
        if (path.isEmpty())
            return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    // Creates the target folder with any missing parents; the dialog may have chosen a folder that
    // does not exist yet.
    if (!QDir().mkpath(folder)) {
        addError(QStringLiteral("folder %1 cannot be created").arg(folder));
        return false;
    }
    QString error;
    if (!filter.write(pages, indexes, path, options, &error)) {
        addError(error);
        return false;
    }
    *writtenPath = path;
    return true;
}

bool Report::exportByMail(const ExportOptions &options)
{
    ReportMailExport &mail = mailExport;
    if (!mail.onSendMail) {
        addError(QStringLiteral("MAIL: no mail sender"));
        return false;
    }
    // The begin handler gets the mail export by reference before the inner format and file name
    // are read, so it can still change them.
    if (mail.onBeginExport)
        mail.onBeginExport(mail);
    std::unique_ptr<ExportFilter> filter = createExportFilter(mail.innerFormat);
    if (!filter) {
        addError(QStringLiteral("MAIL: %1 unknown export type").arg(mail.innerFormat));
        return false;
    }
    // Every mail gets a folder of its own that only this user may read, so that
    // stations mailing at the same moment never send or delete each other's
    // document; it goes with the file.
    QTemporaryDir folder(QDir(stationTempFolder()).absoluteFilePath(QStringLiteral("Mail-XXXXXX")));
    if (!folder.isValid()) {
        addError(QStringLiteral("MAIL: %1").arg(folder.errorString()));
        return false;
    }
    // Whether the folder is removed is decided here, but the removal happens only when it goes out
    // of scope at return, after the mail was handed on.
    folder.setAutoRemove(mail.deleteExportedFiles);
    ExportOptions inner = options;
    inner.showDialog = false;
    inner.openAfterExport = false;
    inner.folder = folder.path();
    // Only the last path component of the inner name is kept, so the file stays inside the
    // temporary folder.
    const QString name = QFileInfo(NormalizePath(mail.innerFileName)).fileName();
    inner.fileName = name.isEmpty() ? QStringLiteral("Report") : name;
    // A leading dot is dropped because one is added below: ".pdf" and "pdf" both give
    // "Report.pdf".
    QString extension = mail.innerDefaultExtension;
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    if (QFileInfo(inner.fileName).suffix().isEmpty() && !extension.isEmpty())
        inner.fileName += QLatin1Char('.') + extension;
    QString path;
    if (!exportWith(*filter, inner, &path))
        return false;
    ReportMail message = mail.mail;
    message.attachments.prepend(path);
    bool sent = false;
    QString failure;
    // Without the dialog flag or handler the mail is sent directly. Otherwise a false answer from
    // the dialog cancels it, and the export returns false with no error.
    if (!mail.showDialog || !mail.onDialog || mail.onDialog(message, mail.showSender)) {
        failure = mail.onSendMail(message);
        sent = failure.isEmpty();
        if (!sent)
            addError(QStringLiteral("MAIL: %1").arg(failure));
    }
    return sent;
}
