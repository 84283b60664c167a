/*
 * Connects the report engine to the Qt user interface by installing window callbacks for preview,
 * printing, printer setup and design, plus hooks for grid and mask print commands. A grid or mask
 * print request opens the print menu dialog. There the user picks a job from the section's forms
 * or reports tab and may change its printer and copies, and the dialog returns a job text ending
 * in an action. RunPrintJob parses that text, sends the job's commands, and then prints a report
 * file or falls back to a grid list preview. TGridReportAdapter gives the report code the grid's
 * data set, selection and visible columns, and turns off grid repaints between BeginPrint and
 * EndPrint.
 */
#include "reports/ui/ReportModuleUi.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBNames.h"
#include "reports/Report.h"
#include "reports/Zeb_FR3_DM.h"
#include "reports/ui/PrintMenuEditor.h"
#include "reports/ui/ReportDesigner.h"
#include "reports/ui/ReportPreviewWindow.h"
#include "reports/ui/ReportPrinting.h"
#include "ui/Zeb_DB_MaskEditMainFrame.h"
#include "ui/Zeb_EditTableFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Placeholder row added when no job is visible; it stores no job index, so selectedJob returns
// null and the dialog is accepted with an empty job text, which callers treat as "print the grid
// list".
const QString kListPrintout = QStringLiteral("<Liste drucken>");

// Without a display no window may wait for a user.
bool headless()
{
    // Only the "offscreen" platform counts as headless; every other platform name allows dialogs.
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// Window callbacks for the report engine; chosenPrinter lives as long as the single static
// instance made in InstallReportUi.
class TReportWindows : public IReportWindows {
public:
    void Preview(Report &report, const ReportResources &resources) override
    {
        // Headless preview does nothing and reports nothing back.
        if (headless())
            return;
        // Modal on the stack; exec blocks until the preview closes, so the captured report
        // reference stays valid for the e-mail lambda.
        ReportPreviewWindow window(report, resources, QApplication::activeWindow());
        // The e-mail button mails the document through the e-mail module.
        window.onEmail = [&report] { report.exportTo(QStringLiteral("MAIL"), ExportOptions()); };
        window.exec();
    }
    bool Print(Report &report, QString *error) override
    {
        return printPreparedReport(report.preparedPages(), report.printOptions, QString(), error,
                                   QApplication::activeWindow());
    }
    bool PrinterSetup() override
    {
        // Headless setup counts as success, so callers go on with the current printer.
        if (headless())
            return true;
        QPrinter printer;
        // Opens the dialog on the printer chosen last time, if any.
        if (!chosenPrinter.isEmpty())
            printer.setPrinterName(chosenPrinter);
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Only an accepted dialog changes the remembered printer; cancelling keeps the previous
        // choice.
        chosenPrinter = printer.printerName();
        return true;
    }
    bool Design(Report &report, const ReportResources &resources) override
    {
        // Headless design reports "not designed".
        if (headless())
            return false;
        ReportDesignerOptions options;
        options.resources = &resources;
        return designReport(report, options, QApplication::activeWindow());
    }
    QStringList InstalledPrinters() const override { return QPrinterInfo::availablePrinterNames(); }
    int CurrentPrinterIndex() const override
    {
        // Gives -1 when the remembered or default printer name is not among the installed
        // printers.
        const QString name = chosenPrinter.isEmpty() ? QPrinterInfo::defaultPrinterName() : chosenPrinter;
        return InstalledPrinters().indexOf(name);
    }

private:
    QString chosenPrinter;
};

QString settingText(const QString &section, const QString &key, const QString &def)
{
    // Falls back to the default when no main ini file is available.
    tZeb_IniFile *ini = MainIniFile();
    return ini ? ini->ReadString(section, key, def) : def;
}

QString gridSection(TXDGridEditFrame *frame)
{
    // Empty section when there is no frame or the frame has no table.
    return frame && frame->Table() ? GetDataTableName(frame->Table()) : QString();
}

void printMenuOfGrid(TXDGridEditFrame &frame)
{
    QString job;
    // A cancelled menu prints nothing; an accepted menu with empty job text previews the plain
    // grid list.
    if (!ShowPrintMenu(gridSection(&frame), &job, QString(), 0, QString(), &frame))
        return;
    if (job.trimmed().isEmpty()) {
        TGridReportAdapter grid(&frame);
        PrintGridList(&grid, TFR3_DM::ModePreview);
    } else {
        RunPrintJob(&frame, QString(), job, false, QString());
    }
}

void onGridPrint(TXDGridEditFrame &frame, TGridPrintAction action)
{
    TGridReportAdapter grid(&frame);
    switch (action) {
    case TGridPrintAction::PrintList:
        PrintGridList(&grid, TFR3_DM::ModePreview);
        break;
    case TGridPrintAction::PrintMenu:
        printMenuOfGrid(frame);
        break;
    case TGridPrintAction::DesignList:
        // The list layout file comes from setting FASTREPORT/GRIDREPORT (default GRIDREPORT.FR3),
        // and DesignWithDataFields (default false) is converted to a bool.
        DesignReportFile(
            &grid,
            settingText(QStringLiteral("FASTREPORT"), QStringLiteral("GRIDREPORT"), QStringLiteral("GRIDREPORT.FR3")),
            QString(),
            TextToBool(settingText(QStringLiteral("FASTREPORT"), QStringLiteral("DesignWithDataFields"),
                                   QStringLiteral("FALSE")),
                       false),
            QString());
        break;
    }
}

// Returns true when the command was handled here, false to leave it to other handlers. For PRINT
// the parameters are blank-separated words: section (default handler), preselection, automatic
// action, parameter; e.g. "KUNDEN Rechnung 1 X" opens section KUNDEN on "Rechnung" and prints it
// at once.
bool onMaskPrint(TMaskEditMainFrame &frame, const QString &command, const QString &parameters)
{
    const QString handler = frame.HandlerName();
    if (command == QLatin1String("PRINT")) {
        const QString blank = QStringLiteral(" ");
        const QString section =
            ExtractWord(1, parameters, blank).isEmpty() ? handler : ExtractWord(1, parameters, blank);
        const int automatic = IntOfWord(3, parameters, 0, blank);
        QString job;
        // A cancelled menu still counts as handled.
        if (!ShowPrintMenu(section, &job, QString(), automatic, ExtractWord(2, parameters, blank), &frame))
            return true;
        if (job.trimmed().isEmpty()) {
            TGridReportAdapter grid(frame.GridFrame());
            // The comma operator runs the preview and then yields true.
            return PrintGridList(&grid, TFR3_DM::ModePreview), true;
        }
        return RunPrintJob(frame.GridFrame(), handler, job, automatic != 0, ExtractWord(4, parameters, blank)), true;
    }
    if (command == QLatin1String("PRINTMENUEDIT"))
        return EditPrintMenus(frame.DataTable() ? GetDataTableName(frame.DataTable()) : handler, &frame), true;
    if (command == QLatin1String("DOPREVIEW"))
        return RunPrintJob(frame.GridFrame(), handler, parameters, false, QString()), true;
    if (command == QLatin1String("FR3EDIT") || command == QLatin1String("DESIGNFORM")) {
        SendCommand(handler, QStringLiteral("CANCELSUBFILTER"), QString());
        // Parameters are "file, parameter"; "A.FR3, X, Y" gives file "A.FR3" and parameter "X, Y",
        // since everything after the first comma is kept.
        QString file = parameters.section(QLatin1Char(','), 0, 0).trimmed();
        const QString parameter = parameters.section(QLatin1Char(','), 1).trimmed();
        if (command == QLatin1String("DESIGNFORM")) {
            // "Design Formular": the first print form of the mask's menu.
            const TPopUpItems items(QString(), handler, true);
            // Uses the first form job's file, or "<handler>_Formular.FR3" when the menu has no
            // forms.
            file = items.Jobs(false).isEmpty() ? handler + QStringLiteral("_Formular.FR3")
                                               : items.Jobs(false).first().reportFile;
        }
        TGridReportAdapter grid(frame.GridFrame());
        return DesignReportFile(&grid, file, QStringLiteral("NEWFORM.FR3"), false, parameter), true;
    }
    return false;
}

} // namespace

// The frame pointer may be null; every method checks it and returns an empty or null result.
TGridReportAdapter::TGridReportAdapter(TXDGridEditFrame *frame) : frame(frame)
{
}

DbDataSet *TGridReportAdapter::GridDataSet()
{
    return frame ? frame->DataSet() : nullptr;
}

bool TGridReportAdapter::GridIsQuery() const
{
    return frame && frame->Mode() != TGridMode::Table;
}

QList<qint64> TGridReportAdapter::SelectedRows()
{
    QList<qint64> rows;
    if (!frame)
        return rows;
    // Syncs the data set with the grid before reading the selection.
    frame->SyncDataSet();
    for (const QModelIndex &index : frame->XDBGrid->selectionModel()->selectedRows()) {
        // Row numbers are view rows; repeated rows are dropped.
        if (!rows.contains(index.row()))
            rows << index.row();
    }
    return rows;
}

void TGridReportAdapter::SelectCurrentRowOnly()
{
    if (!frame)
        return;
    // Moving to the current row and syncing leaves the data set on that single row.
    frame->GotoRow(frame->CurrentRow());
    frame->SyncDataSet();
}

QList<TReportGridColumn> TGridReportAdapter::VisibleColumns()
{
    QList<TReportGridColumn> columns;
    DbDataSet *dataSet = frame ? frame->DataSet() : nullptr;
    if (!dataSet)
        return columns;
    const QList<DbFieldDef> fields = dataSet->fieldDefs();
    const QList<TXDGridColumn> &gridColumns = frame->GridModel()->Columns();
    const QHeaderView *header = frame->XDBGrid->horizontalHeader();
    // Walks sections in visual order so the report keeps the user's column order; hidden sections,
    // out-of-range logical indexes and columns without a valid field are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= gridColumns.size() || header->isSectionHidden(logical))
            continue;
        const TXDGridColumn &column = gridColumns.at(logical);
        if (column.field < 0 || column.field >= fields.size())
            continue;
        TReportGridColumn out;
        out.fieldName = fields.at(column.field).name;
        // Multi-line captions become a single line.
        out.caption = QString(column.caption).replace(QLatin1Char('\n'), QLatin1Char(' '));
        out.width = header->sectionSize(logical);
        out.fontSize = frame->XDBGrid->font().pointSizeF();
        // Right alignment is checked first: right gives 1, horizontally centred 2, anything else
        // 0.
        out.alignment = column.alignment & Qt::AlignRight ? 1 : column.alignment & Qt::AlignHCenter ? 2 : 0;
        columns << out;
    }
    return columns;
}

void TGridReportAdapter::BeginPrint()
{
    // Repaints stay off until EndPrint, so each BeginPrint must be paired with EndPrint.
    if (frame)
        frame->XDBGrid->setUpdatesEnabled(false);
}

void TGridReportAdapter::EndPrint()
{
    if (frame)
        frame->XDBGrid->setUpdatesEnabled(true);
}

TPrintMenuDialog::TPrintMenuDialog(const QString &section, const QString &hide, int automaticAction,
                                   const QString &preselection, QWidget *parent)
    : QDialog(parent), section(section), items(QString(), section, true),
      preselected(ParsePrintPreselection(preselection)), automatic(automaticAction)
{
    setObjectName(QStringLiteral("PrintMenuDialog"));
    setWindowTitle(QStringLiteral("Drucken... ") + section);
    // Each lock flag comes from a secret setting checked against StationListed; they decide
    // whether the Edit button is enabled.
    printMenuLocked = StationListed(ReadSecret(QStringLiteral("REPORTS"), QStringLiteral("DisablePrintMenuEdit")));
    reportsLocked = StationListed(ReadSecret(QStringLiteral("REPORTS"), QStringLiteral("DisableReportsEdit")));

    tabs = new QTabWidget(this);
    forms = new QTreeWidget(tabs);
    forms->setObjectName(QStringLiteral("Druckauftraege"));
    reports = new QTreeWidget(tabs);
    reports->setObjectName(QStringLiteral("Reports"));
    tabs->addTab(forms, QStringLiteral("Druckaufträge"));
    tabs->addTab(reports, QStringLiteral("Reports"));
    // Hidden captions are ';'-separated and apply only to the forms tab.
    const QStringList hidden = WordList(hide, QStringLiteral(";"));
    fill(forms, items.Jobs(false), hidden);
    fill(reports, items.Jobs(true), QStringList());

    printerBox = new QComboBox(this);
    // The first entry stands for an empty printer name; rebuildJobText maps it back to empty.
    printerBox->addItem(kDefaultPrinterCaption);
    printerBox->addItems(QPrinterInfo::availablePrinterNames());
    // Editable, so a printer name not in the list can be typed.
    printerBox->setEditable(true);
    copiesBox = new QComboBox(this);
    for (int i = 1; i <= 10; ++i)
        copiesBox->addItem(QString::number(i));
    auto *settings = new QHBoxLayout;
    settings->addWidget(new QLabel(QStringLiteral("Drucker:"), this));
    settings->addWidget(printerBox, 1);
    settings->addWidget(new QLabel(QStringLiteral("Kopien:"), this));
    settings->addWidget(copiesBox);

    printButton = new QPushButton(QStringLiteral("&Drucken"), this);
    printButton->setDefault(true);
    previewButton = new QPushButton(QStringLiteral("&Vorschau"), this);
    editButton = new QPushButton(QStringLiteral("&Bearbeiten"), this);
    auto *closeButton = new QPushButton(QStringLiteral("Schliessen"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(printButton);
    buttons->addWidget(previewButton);
    buttons->addWidget(editButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    statusLine = new QLabel(this);
    statusLine->setObjectName(QStringLiteral("StatusBar"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(settings);
    layout->addLayout(buttons);
    layout->addWidget(statusLine);
    resize(520, 360);

    connect(printButton, &QPushButton::clicked, this, &TPrintMenuDialog::PrintJob);
    connect(previewButton, &QPushButton::clicked, this, &TPrintMenuDialog::PreviewJob);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *printKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(printKey, &QShortcut::activated, this, &TPrintMenuDialog::PrintJob);
    // Reports are edited by caption; forms send "file,parameter ," so the receiver can split file
    // and parameter at the first comma.
    connect(editButton, &QPushButton::clicked, this, [this] {
        const TPrintJob *job = selectedJob();
        if (!job)
            return;
        if (job->isReport)
            SendCommand(this->section, QStringLiteral("ReportEdit"), job->caption);
        else
            SendCommand(this->section, QStringLiteral("Fr3Edit"),
                        job->reportFile + QLatin1Char(',') + job->parameter + QStringLiteral(" ,"));
    });
    for (QTreeWidget *list : {forms, reports}) {
        connect(list, &QTreeWidget::currentItemChanged, this, [this] { rowChanged(); });
        // Activating a row (double-click or Enter) prints it at once.
        connect(list, &QTreeWidget::itemActivated, this, [this] { PrintJob(); });
    }
    connect(tabs, &QTabWidget::currentChanged, this, [this] { rowChanged(); });
    // Any change of printer or copies rebuilds the job text so finish uses the current values.
    connect(printerBox, &QComboBox::currentTextChanged, this, [this] { rebuildJobText(); });
    connect(copiesBox, &QComboBox::currentTextChanged, this, [this] { rebuildJobText(); });

    // The pre-selected caption, compared without case and punctuation.
    QTreeWidgetItem *current = forms->topLevelItem(0);
    // Without a matching preselected caption the first forms row stays current.
    if (!preselected.caption.isEmpty()) {
        const QString key = PrintCaptionKey(preselected.caption);
        for (int i = 0; i < forms->topLevelItemCount(); ++i) {
            if (PrintCaptionKey(forms->topLevelItem(i)->text(0)) == key) {
                current = forms->topLevelItem(i);
                break;
            }
        }
    }
    forms->setCurrentItem(current);
    // Called explicitly so the controls and job text match the selection even if no change signal
    // was emitted.
    rowChanged();
    // Automatic actions 1 = print, 2 = preview, 3 = prepare run from a zero timer, so they fire
    // once exec has started its event loop and accept then ends it; other values leave the dialog
    // waiting for the user.
    if (automatic >= 1 && automatic <= 3) {
        QTimer::singleShot(0, this, [this] {
            if (automatic == 1)
                PrintJob();
            else if (automatic == 2)
                PreviewJob();
            else
                PrepareJob();
        });
    }
}

// Column layout "Druckauftrag:160,Drucker:120,Kopien" gives three captions with widths 160, 120
// and 0; zero leaves the default width. Each row stores the job's index in the full job list, not
// its row number, because locked and hidden jobs are skipped.
void TPrintMenuDialog::fill(QTreeWidget *list, const QList<TPrintJob> &jobs, const QStringList &hidden)
{
    // Column captions and widths from message 2151 ("caption:width" pairs).
    QString layout = MessageText(2151, QString());
    // Text without any ':' is not used as a layout.
    if (!layout.contains(QLatin1Char(':')))
        layout = QStringLiteral("Druckauftrag:160,Drucker:120,Kopien");
    QStringList captions;
    QList<int> widths;
    for (const QString &pair : WordList(layout, QStringLiteral(","))) {
        captions << pair.section(QLatin1Char(':'), 0, 0);
        widths << pair.section(QLatin1Char(':'), 1).toInt();
    }
    list->setHeaderLabels(captions);
    for (int i = 0; i < widths.size(); ++i) {
        if (widths.at(i) > 0)
            list->setColumnWidth(i, widths.at(i));
    }
    list->setRootIsDecorated(false);
    for (int index = 0; index < jobs.size(); ++index) {
        const TPrintJob &job = jobs.at(index);
        // Hidden captions must match exactly; station locks are checked per job.
        if (StationListed(job.locks) || hidden.contains(job.caption))
            continue;
        auto *item =
            new QTreeWidgetItem(list, {job.caption, job.printer.isEmpty() ? kDefaultPrinterCaption : job.printer,
                                       QString::number(job.copies)});
        item->setData(0, Qt::UserRole, index);
    }
    if (list->topLevelItemCount() == 0)
        new QTreeWidgetItem(list, {kListPrintout, kDefaultPrinterCaption, QStringLiteral("1")});
}

const TPrintJob *TPrintMenuDialog::selectedJob() const
{
    // The current tab decides both the list read and the job list the stored index refers to.
    const bool onReports = tabs->currentWidget() == reports;
    const QTreeWidgetItem *item = (onReports ? reports : forms)->currentItem();
    if (!item || !item->data(0, Qt::UserRole).isValid())
        return nullptr;
    const QList<TPrintJob> &jobs = items.Jobs(onReports);
    const int index = item->data(0, Qt::UserRole).toInt();
    // Out-of-range indexes give null instead of a job.
    return index >= 0 && index < jobs.size() ? &jobs.at(index) : nullptr;
}

void TPrintMenuDialog::rowChanged()
{
    const TPrintJob *job = selectedJob();
    const bool onReports = tabs->currentWidget() == reports;
    printerBox->setEnabled(job);
    copiesBox->setEnabled(job);
    // Editing is allowed when the print menu is not locked, or on the reports tab when reports are
    // not locked.
    editButton->setEnabled(job && (!printMenuLocked || (onReports && !reportsLocked)));
    if (!job) {
        jobText.clear();
        statusLine->clear();
        return;
    }
    // Blockers stop the combo boxes from rebuilding the job text while they are being set; it is
    // rebuilt once at the end.
    const QSignalBlocker printerBlock(printerBox);
    const QSignalBlocker copiesBlock(copiesBox);
    printerBox->setCurrentText(job->printer.isEmpty() ? kDefaultPrinterCaption : job->printer);
    copiesBox->setCurrentText(QString::number(job->copies));
    // '^' in the help text marks line breaks.
    const QString help = QString(job->helpText).replace(QLatin1Char('^'), QLatin1Char('\n'));
    for (QWidget *widget : {static_cast<QWidget *>(forms), static_cast<QWidget *>(reports),
                            static_cast<QWidget *>(printButton), static_cast<QWidget *>(previewButton)})
        widget->setToolTip(help);
    statusLine->setText(job->reportFile + QStringLiteral("  ") + job->parameter);
    rebuildJobText();
}

void TPrintMenuDialog::rebuildJobText()
{
    const TPrintJob *selected = selectedJob();
    if (!selected)
        return;
    TPrintJob job = *selected;
    // The default-printer caption becomes an empty printer; copies text that is not a number
    // becomes 0.
    job.printer = printerBox->currentText() == kDefaultPrinterCaption ? QString() : printerBox->currentText();
    job.copies = copiesBox->currentText().toInt();
    jobText = BuildPrintJobText(job, section);
}

void TPrintMenuDialog::finish(const QString &action)
{
    // An empty job text (placeholder row) is accepted unchanged, so callers fall back to the grid
    // list.
    if (!jobText.isEmpty()) {
        // e.g. job text "T" with action ePrint becomes "T|ePrint"; a non-blank preselected
        // parameter then replaces the job's parameter.
        jobText += QLatin1Char('|') + action;
        if (!preselected.parameter.trimmed().isEmpty())
            jobText = ReplacePrintJobParameter(jobText, preselected.parameter.trimmed());
    }
    accept();
}

void TPrintMenuDialog::PrintJob()
{
    finish(QStringLiteral("ePrint"));
}

void TPrintMenuDialog::PreviewJob()
{
    const TPrintJob *job = selectedJob();
    // The dialog closes with ePreview when no job is selected, the job has commands, or an
    // automatic action is running.
    if (!job || !job->commands.trimmed().isEmpty() || automatic != 0) {
        finish(QStringLiteral("ePreview"));
        return;
    }
    // Without commands the preview runs while the dialog stays open.
    if (!SendCommand(section, QStringLiteral("DoPreview"), jobText + QStringLiteral("|ePreview")))
        ShowWarning(0, QStringLiteral("Druckdialog; ;Druckauftrag: <") + job->caption +
                           QStringLiteral("> nicht gefunden"));
}

void TPrintMenuDialog::PrepareJob()
{
    finish(QStringLiteral("ePrepare"));
}

bool ShowPrintMenu(const QString &section, QString *jobText, const QString &hide, int automaticAction,
                   const QString &preselection, QWidget *parent)
{
    // The dialog's constructor may schedule an automatic action, which then ends this exec without
    // user input.
    TPrintMenuDialog dialog(section, hide, automaticAction, preselection, parent);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    // jobText may be null; on cancel it is cleared.
    if (jobText)
        *jobText = chosen ? dialog.JobText() : QString();
    return chosen;
}

bool RunPrintJob(TXDGridEditFrame *gridFrame, const QString &handler, const QString &jobText, bool automaticAction,
                 const QString &param1)
{
    // Sub-filters are cancelled only when a handler is given.
    if (!handler.isEmpty())
        SendCommand(handler, QStringLiteral("CANCELSUBFILTER"), QString());
    const TPrintJobRequest request = ReadPrintJobText(jobText, automaticAction, param1);
    // The job's commands are sent in order before anything is printed.
    for (const QString &command : request.commands) {
        const CommandAddress address = ResolveAddress(command);
        SendCommandLine(address.handler, address.line);
    }
    TGridReportAdapter grid(gridFrame);
    // The adapter is passed only when a grid frame exists; otherwise the report gets no grid.
    IReportGrid *target = gridFrame ? &grid : nullptr;
    // A report file is printed only when the job text had more than two fields and named a file;
    // otherwise the grid list is previewed.
    if (request.fieldCount > 2 && !request.reportFile.isEmpty())
        return PrintReportFile(target, request.reportFile, request.parameter, request.mode, request.copies,
                               request.printer, request.printDialog);
    return PrintGridList(target, TFR3_DM::ModePreview);
}

void InstallReportUi()
{
    // Static, so the registered pointer stays valid for the whole program and repeated calls
    // register the same instance.
    static TReportWindows windows;
    InstallReportWindows(&windows);
    SetGridPrintHook(onGridPrint);
    SetMaskPrintHook(onMaskPrint);
}
