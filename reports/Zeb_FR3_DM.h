#pragma once

#include "data/Zeb_BaseDatamodul.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "reports/Report.h"
#include "reports/ReportDbDataSet.h"
#include "reports/ReportLink.h"
#include "reports/ReportResources.h"
#include "reports/ReportUserDataSet.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DbTable;
class tZeb_IniFile;
class IReportGrid;

// The windows of the report module (preview, printing, printer set-up),
// installed by the widget layer. Without them (tests, runs without a
// display) previews and the printer set-up are skipped and printing goes to
// the print-to-file path only.
class IReportWindows {
public:
    virtual ~IReportWindows() = default;
    // Shows the prepared pages modally.
    virtual void Preview(Report &report, const ReportResources &resources) = 0;
    // Prints the prepared pages; false when cancelled or failed (*error).
    virtual bool Print(Report &report, QString *error) = 0;
    // The printer set-up dialog; false when cancelled.
    virtual bool PrinterSetup() = 0;
    // The designer on the report, modally; true when it was saved.
    virtual bool Design(Report &report, const ReportResources &resources) = 0;
    virtual QStringList InstalledPrinters() const = 0;
    virtual int CurrentPrinterIndex() const = 0;
};
void InstallReportWindows(IReportWindows *windows);
IReportWindows *ReportWindows();

// The one owner of the report engine (handler "FASTREPORT"): every printed,
// previewed and exported report runs through it. It binds the engine to the
// database (one report data set per table, the master data set "MasterData"
// that follows the caller's grid and selection), fills the report variables,
// offers scripts the program's functions and runs the batch queue after
// printing. While it lives it is the report link of the business code.
class TFR3_DM : public TZeb_BaseDatamodul, public IReportLink {
    Q_OBJECT
public:
    // Mode of a run: print, preview, prepare only (export, e-mail).
    enum Mode { ModePrint = 0, ModePreview = 1, ModePrepare = 2 };
    // A pass callback: (report, pass from 1, parameter, 2 when previewing
    // else 0); true when another pass follows.
    using PassCallback = std::function<bool(Report &report, int pass, const QString &parameter, int previewing)>;
    // Answers a report name the report does not know.
    using ValueHandler = std::function<QVariant(const QString &name, bool *handled)>;

    explicit TFR3_DM(QObject *parent = nullptr);
    ~TFR3_DM() override;

    QString GetHelpText() const override;
    bool ExecCommand(const QString &command, const QString &parameters, QString &result) override;

    // IReportLink
    bool LivePrint() const override { return livePrint; }
    void SetReportVariable(const QString &name, const QString &value) override;

    // The report data sets per table of the database module, made again.
    void CreateTableDatasets();
    void CreateTableDatasets(const QList<DbTable *> &tables);
    const std::vector<std::unique_ptr<ReportDbDataSet>> &TableDatasets() const { return tableSets; }
    ReportDbDataSet *FindTableDataset(const QString &userName) const;

    void SetReportVariables(ReportDataSet *master, const QString &parameter, bool preview, bool designer);
    void BindMasterData(IReportGrid *grid, bool selection, ReportDataSet *explicitDataSet, bool resetIfNone);

    bool RunReport(IReportGrid *grid, int mode, const QString &parameter, int copies, const QString &printer,
                   int printDialogMode, bool resetRange, const PassCallback &pass = {},
                   const ValueHandler &values = {});
    bool doPrintFR3(IReportGrid *grid, const QString &reportFile, const QString &parameter, int mode, int copies,
                    const QString &printer, bool resetRange, bool printDialog, bool selection,
                    const PassCallback &pass = {}, const ValueHandler &values = {});
    bool doPrintGridFR3(IReportGrid *grid, const QString &reportFile, int mode, bool printDialog, bool selection,
                        bool resetRange, const PassCallback &pass = {}, const ValueHandler &values = {},
                        const QString &parameter = QString());
    // Shows the loaded report over a user data set in the preview (the label
    // window's own preview). A call while one runs is ignored (false). A user
    // data set without value handler answers its fields from the report
    // variables; the pass callback runs once with pass 0.
    bool ShowUserDataReport(ReportUserDataSet *dataSet, int mode, const PassCallback &pass = {},
                            const ValueHandler &values = {});
    // Opens the designer on the report file (from FASTREPORTDIR). A missing
    // file starts from the template, saved under the file's name. With data
    // fields (and the user's yes) the list layout of the grid fills it first.
    bool DesignReport(IReportGrid *grid, const QString &reportFile, const QString &templateFile, bool withDataFields,
                      bool selection, bool resetRange, const QString &parameter);
    // Exports the prepared report. Formats the engine lacks give the trace
    // "FR.doExport: <format> unknown export type" and write nothing.
    bool ExportReport(const QString &format, const QString &fileName, bool openAfter, bool showDialog,
                      const QString &pageList);

    // A report file without folder lies in FASTREPORTDIR (relative to the
    // work directory); `addExtension` adds ".FR3" to a name without one.
    QString ResolveReportFile(const QString &file, bool addExtension) const;
    QString ReportDir() const;

    Report &report() { return frxReport1; }
    ReportResources &resources() { return resourceTexts; }
    ReportDbDataSet &masterDataSet() { return frxDBDataset1; }
    ReportUserDataSet &userDataSet() { return frxUserDataSet1; }
    ReportDataSet *currentMaster() const { return currentMasterData; }
    const QStringList &batchQueue() const { return batch; }
    bool designing() const { return inDesigner; }
    bool previewing() const { return inPreview; }
    // When set, printing goes into this PDF file instead of a printer.
    QString printToFile;

private:
    void registerFunctions();
    // The script class tZeb_IniFile over settings files below the work directory.
    void registerIniClass();
    QVariant callFunction(const QString &upperName, const QVariantList &args);
    void setFieldValues(const QString &assignments);
    QString getField(const QString &tableField, const QString &keyCondition);
    QString festText(const QString &id, const QString &group, const QString &def, bool info);
    // Hands a mail to the e-mail module; an error text, empty when it went.
    QString sendMail(const ReportMail &mail, bool confirmReading, bool highestPriority);
    bool exportAndSendMail(const QVariantList &args);
    void runBatchQueue();
    void resetRange(ReportDataSet *dataSet);
    void refreshMaster();
    QString setting(const QString &section, const QString &key, const QString &def) const;

    Report frxReport1;
    ReportDbDataSet frxDBDataset1;
    ReportUserDataSet frxUserDataSet1;
    ReportResources resourceTexts;
    std::vector<std::unique_ptr<ReportDbDataSet>> tableSets;
    ReportDataSet *currentMasterData = nullptr;
    IReportGrid *currentGrid = nullptr;
    QList<qint64> selectedRows;
    std::optional<qint64> gridRow; // the grid's row when the job began
    bool inDesigner = false;
    bool inPreview = false;
    bool livePrint = true;
    QStringList batch;
    bool draining = false;
    bool showingUserData = false;
    QString mailAttachmentName;
    std::map<int, std::unique_ptr<tZeb_IniFile>> iniFiles; // script instances

    QString lastExportPath;
};

// The module while it lives; null before and after.
TFR3_DM *FR3Module();

// Entry points of the grid and mask frames: each creates the module when it
// does not exist and frees it again only when it created it.
bool PrintGridList(IReportGrid *grid, int mode);
bool DesignReportFile(IReportGrid *grid, const QString &reportFile, const QString &templateFile, bool withDataFields,
                      const QString &parameter);
bool PrintReportFile(IReportGrid *grid, const QString &reportFile, const QString &parameter, int mode, int copies,
                     const QString &printer, bool printDialog);
