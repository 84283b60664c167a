/*
 * Hosts the report engine for the program: one module owns the report, a fixed master data set,
 * one data set per database table and the script library that templates call back into. Entry
 * points load a template, bind the grid's table and selected rows as master data, fill report
 * variables and then preview, print or design. After a printed run, queued batch commands run and
 * the grid's table returns to the user's row. The flags inPreview, inDesigner and livePrint are
 * set for each run and restored afterwards; data-changing script functions check livePrint.
 */
#include "reports/Zeb_FR3_DM.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_Rounding.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBFunctionsRecords.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbTable.h"
#include "reports/QrReference.h"
#include "reports/ReportMailer.h"
#include "reports/Zeb_FR3Rules.h"
#include "reports/Zeb_FR3_DMVars.h"
#include "reports/Zeb_GridListLayout.h"
#include "reports/Zeb_ReportGrid.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <stdexcept>

namespace {

// Set by each constructed module and cleared only by that module's destructor, so FR3Module
// returns null once it is gone.
TFR3_DM *liveModule = nullptr;
// Set through InstallReportWindows; while null, preview and design are skipped, printing to a
// printer fails and no printer setup is shown.
IReportWindows *installedWindows = nullptr;

const QString kSource = QStringLiteral("FR3_DM");

// Passes of one run and commands of one batch: far more than any report needs.
constexpr int kMaxPasses = 100;
// Bounds the pass loop of RunReport and one drain of the batch queue; entries past the cap stay
// queued for the next drain.
constexpr int kMaxBatchCommands = 1000;

void trace(const QString &text, int category)
{
    Trace(text, kSource, category);
}

QString resolveAgainstWork(const QString &name)
{
    // Relative names resolve against the work directory and absolute ones stay; cleanPath folds
    // ".." so "REPORTS/../x.fr3" becomes the work directory's x.fr3.
    return QDir::cleanPath(QDir(Identity().workDir).absoluteFilePath(NormalizePath(name)));
}

// "<Adressen.\"Name\">" -> data set "Adressen", field "Name".
void splitTableField(const QString &text, QString *table, QString *field)
{
    // Quotes and angle brackets go wherever they appear, and only the first dot splits:
    // "<A.\"B.C\">" gives table A and field B.C; text with no dot is all table name and the field
    // is empty.
    const QString bare = RemoveChars(text, QStringLiteral("<>'\"")).trimmed();
    const int dot = bare.indexOf(QLatin1Char('.'));
    *table = dot < 0 ? bare : bare.left(dot).trimmed();
    *field = dot < 0 ? QString() : bare.mid(dot + 1).trimmed();
}

QString trimTrailing(const QString &text)
{
    // Only blanks at the end are removed; tabs and leading blanks stay.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// The script library. Every entry is dispatched by callFunction.
struct FunctionSpec {
    const char *signature;
    const char *category;
    const char *help;
};
// callFunction matches each name in upper case; a name with no branch there falls through to its
// empty result.
const FunctionSpec kFunctions[] = {
    {"Procedure setField     (Table_FieldNameAndValue:String;dummy:String;KeyName:String;KeyValue:String)",
     "NewFunctions", "Set desired field in table: <Adress.Name>='Myname'"},
    {"Procedure setDataField (Table_FieldNameAndValue:String)", "NewFunctions",
     "Set desired field in table: <Adress.Name>='Myname';<Adress.Ort>='Hamburg'"},
    {"Procedure Trace(Info:String)", "Debug", "write infostring to trace window, Level FRX"},
    {"Procedure TraceInfo(Info:String)", "Debug", "write infostring to trace window, Level INFO"},
    {"Function getField (Table_FieldName:String;KeyValue:String):String", "NewFunctions",
     "get fieldvalue from datset matches to key, if key is empty thenuse the current datarecord"},
    {"Function isIncluded(SubString:String;Line:String;Delimiter:String):Boolean", "NewFunctions",
     "check if Line includes then SubString"},
    {"Function ExtractWord(WordPos:Integer;Line:String;Delimiter:String):String", "NewFunctions",
     "Extract the word at Wordpos"},
    {"Function WordCount(Line:String;Delimiter:String):Integer", "NewFunctions", "Counts the word in line"},
    {"Function FRound(Value:Double;Decimals:Integer):Double", "NewFunctions", "Round the value to n decimals"},
    {"Function FRound_05(Value:Double):Double", "NewFunctions", "Round the value to +-0.5 "},
    {"Function GetStammData(DataName:String;AutoInc:Integer):String", "NewFunctions",
     "get value from default database"},
    {"Function CMDExecute(HandlerName:String;CMD_Parameter:String):String", "NewFunctions",
     "Call the MessageController direct"},
    {"function CMDExecuteBatch(HandlerName:String;CMD_Parameter:String):boolean", "NewFunctions",
     "Call the MessageController after printing"},
    {"Function TextNummer(Nr:Integer;Info:String):String", "NewFunctions", "Get Text from messagefile ZEB_INFO.ASC"},
    {"Function FestText(ID:String;TextGroup:String;Default:String;getinfo:Boolean):String", "NewFunctions",
     "Get Text <FestText> Database"},
    {"Function asLong(Pos:integer;Value:String;Delimiter:String):integer", "NewFunctions", "Convert String to Long"},
    {"Function asDouble(Pos:integer;Value:String;Delimiter:String):Double", "NewFunctions", "Convert String to Double"},
    {"Function YesNo(InfoNo:integer; Msg : string): Boolean", "NewFunctions",
     "YesNo Dialog mit Default Vorgabe {J/N,j/n}"},
    {"Function ReplaceString(inString:String; oldString : String; newString:String): String", "NewFunctions",
     "ersetzt oldString durch nuewString im ganzen inString"},
    {"Procedure SetEmailAddress(Address:String)", "Export & E-Mail", "set the E-Mail Address, Clear CC and BCC"},
    {"Procedure SetEmailAddrCcBcc(Address,CC,BCC:String)", "Export & E-Mail", "set the E-Mail Address, CC and BCC"},
    {"Procedure SetEmailCc(CC:String)", "Export & E-Mail", "set the E-Mail Cc-Address"},
    {"Procedure SetEmailBcc(BCC:String)", "Export & E-Mail", "set the E-Mail Bcc-Address"},
    {"Procedure SetEMailSubject(Subject:String)", "Export & E-Mail", "set the EMail Subjetc"},
    {"Procedure SetEmailText(Text:String)", "Export & E-Mail", "set the EMail Text"},
    {"Procedure SetEmailAccount(Text:String)", "Export & E-Mail", "set the E-Mail Account"},
    {"Procedure SetEmailExportFileName(Filename:String;DeleteAfterExport:boolean=true)", "Export & E-Mail",
     "set the name of then E-Mail attachment"},
    {"Procedure SetEmailSignatur(Text:String)", "Export & E-Mail", "set the E-Mail Signatur"},
    {"Procedure EnableButtons(Buttons:String)", "Export & E-Mail", "enable Preview Buttons"},
    {"Procedure DisableButtons(Buttons:String)", "Export & E-Mail", "disable Preview Buttons"},
    {"Procedure ExportAndSendEMail(ToField,SubjectField,TextField,MailCc,MailBcc,CompanyField,ExportFormat,"
     "ExportFileName,AdditionalAttachmentFiles,PageNumbers:String;ShowDialog:Boolean=True;ConfirmReading:Boolean="
     "False)",
     "Export & E-Mail",
     "Export report to: CSV,XLS,PDF,TXT,RTF,MAIL,HTML,PRN,XML,ODT,ODS,JPG,BMP,GIF,TIFF and send it as mail "},
    {"Procedure doExport(ExportFormat:String;ExportFileName:String;PageNumbers:String='';ShowDialog:Boolean=True;"
     "ShowFileAfterExport: Boolean=false)",
     "Export & E-Mail", "Export report to: CSV,XLS,PDF,TXT,RTF,MAIL,HTML,PRN,XML,ODT,ODS,JPG,BMP,GIF,TIFF"},
    {"Procedure ShowInfo(InfoNo:integer; Msg : string)", "NewFunctions", "Info anzeigen, ';' Zeilenvorschub"},
    {"Function iniReadString(Section: string;Key: String;Default: String):String", "NewFunctions",
     "iniParameter aus Konfigdatei lesen"},
    {"Function iniReadInteger(Section: string;Key: String;Default: integer):Integer", "NewFunctions",
     "iniParameter aus Konfigdatei lesen"},
    {"Function iniReadFloat(Section: string;Key: String;Default: double):Double", "NewFunctions",
     "iniParameter aus Konfigdatei lesen"},
    {"Function iniReadBool(Section: string;Key: String;Default: boolean):Boolean", "NewFunctions",
     "iniParameter aus Konfigdatei lesen"},
    {"Function iniDBReadString(TableName:String; Section: string;Key: String;Default: String):String", "NewFunctions",
     "iniParameter aus Table-Konfigdatei lesen"},
    {"Function GetSmartField(Table_FieldName:String): String", "NewFunctions",
     "GetSmartField(Rechnung.\"AuftragNummer\"), Feldinhalt laden, scan nach $Fieldname$ und durch Inhalt ersetzen"},
    // The program's own additions for invoice templates.
    {"Function QRReferenz(RechnungNr:String;Gruppiert:Boolean=False):String", "NewFunctions",
     "QR-Referenz (27 Stellen mit Prüfziffer) zur Rechnungsnummer, gruppiert in Fünferblöcken"},
    {"Function IsLivePrint:Boolean", "NewFunctions",
     "true, wenn der Druck Daten ändern darf (nicht im Designer, nicht im Probedruck)"},
};

// The first line of a text.
QString firstLine(const QString &text)
{
    // Only the trimmed text before the first newline is kept, so a multi-line value gives a single
    // address.
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// One line per ";"-separated word.
QStringList wordLines(const QString &text)
{
    return WordList(text, QStringLiteral(";"));
}

// The engine's export formats by the module's format words.
QString engineFormat(const QString &upper)
{
    // Only these words export; ExportReport refuses any other format word with a warning trace.
    static const QStringList known{QStringLiteral("CSV"),  QStringLiteral("PDF"),  QStringLiteral("TXT"),
                                   QStringLiteral("MAIL"), QStringLiteral("HTML"), QStringLiteral("ODT"),
                                   QStringLiteral("JPG"),  QStringLiteral("BMP"),  QStringLiteral("TIFF"),
                                   QStringLiteral("PNG")};
    return known.contains(upper) ? upper : QString();
}

} // namespace

void InstallReportWindows(IReportWindows *windows)
{
    installedWindows = windows;
}

IReportWindows *ReportWindows()
{
    return installedWindows;
}

TFR3_DM *FR3Module()
{
    return liveModule;
}

TFR3_DM::TFR3_DM(QObject *parent)
    : TZeb_BaseDatamodul(parent), frxDBDataset1(QStringLiteral("MasterData")), frxUserDataSet1(QStringLiteral("Data"))
{
    setObjectName(QStringLiteral("FR3_DM"));
    liveModule = this;
    frxDBDataset1.name = QStringLiteral("frxDBDataset1");
    frxDBDataset1.keepSourceOpen = true;
    frxReport1.addDataSet(&frxDBDataset1);
    // currentGrid is set only during a run or a design session, so the grid hears of document
    // start and end only then.
    frxReport1.onBeginDoc = [this] {
        if (currentGrid)
            currentGrid->BeginPrint();
    };
    // A name set by SetEmailExportFileName renames one mail attachment: "Offer.txt" with inner
    // format PDF becomes "Offer.pdf". Clearing it afterwards leaves later mails with the engine's
    // own name.
    frxReport1.mailExport.onBeginExport = [this](ReportMailExport &mailExport) {
        if (mailAttachmentName.isEmpty())
            return;
        mailExport.innerFileName =
            QFileInfo(mailAttachmentName).completeBaseName() + QLatin1Char('.') + mailExport.innerFormat.toLower();
        mailAttachmentName.clear();
    };
    // The preview's mail goes out with highest priority and no read receipt; clearing the
    // recipient makes RunReport look it up again from the master's row.
    frxReport1.mailExport.onSendMail = [this](const ReportMail &mail) {
        const QString error = sendMail(mail, false, true);
        frxReport1.mailExport.mail.recipient.clear();
        return error;
    };
    // The preview's zoom and window state are kept for the next preview.
    frxReport1.onPreviewClosed = [this] {
        tZeb_IniFile *desktop = DesktopIniFile();
        if (!desktop)
            return;
        const QString section = QStringLiteral("FrxPreview");
        const PreviewOptions &preview = frxReport1.previewOptions;
        desktop->WriteInteger(section, QStringLiteral("Maximized"), preview.maximized ? 1 : 0);
        // Stored as 0 zoom, 1 whole page, 2 page width, the numbers RunReport reads back; the zoom
        // factor is kept in percent, 1.25 as 125.
        desktop->WriteInteger(section, QStringLiteral("ZoomMode"),
                              preview.zoomMode == PreviewOptions::ZoomMode::Zoom        ? 0
                              : preview.zoomMode == PreviewOptions::ZoomMode::PageWidth ? 2
                                                                                        : 1);
        desktop->WriteInteger(section, QStringLiteral("Zoom"), qRound(preview.zoom * 100));
    };
    frxReport1.onEndDoc = [this] {
        if (currentGrid)
            currentGrid->EndPrint();
    };
    // Runs first because the steps below read FR3Vars().
    CreateFR3IniVars();
    try {
        RegisterHandler(QStringLiteral("FASTREPORT"));
        RegisterReportLink(this);
        registerFunctions();
        registerIniClass();
        SendCommand(QStringLiteral("STARTUP"), QStringLiteral("STATUS"),
                    QStringLiteral("Loading report engine resource file..."));
        QString resourceFile = FR3Vars().ResourceFile->Value().trimmed();
        // Only the base name of the configured file is used, always with extension .frc, searched
        // through FindFileNoCase in the report folder; no file there means no resource texts are
        // loaded.
        resourceFile = QFileInfo(resourceFile).completeBaseName() + QStringLiteral(".frc");
        const QString resourcePath = FindFileNoCase(ReportDir() + resourceFile);
        if (QFileInfo::exists(resourcePath))
            resourceTexts.loadFromFile(resourcePath);
        CreateTableDatasets();
    } catch (const std::exception &error) {
        ShowError(0, QString::fromLocal8Bit(error.what()));
    }
    // The unified user data set is named by the UnifiedDataset setting of REPORTS, with Data as
    // fallback when blank.
    frxUserDataSet1.userName =
        setting(QStringLiteral("REPORTS"), QStringLiteral("UnifiedDataset"), QStringLiteral("Data")).trimmed();
    if (frxUserDataSet1.userName.isEmpty())
        frxUserDataSet1.userName = QStringLiteral("Data");
    SendCommand(QStringLiteral("STARTUP"), QStringLiteral("STATUS"),
                QStringLiteral("Init Kalvorix report engine complete..."));
}

// Only registrations that still point at this module are withdrawn, so a newer module keeps its
// own; data sets leave the report before any member is destroyed.
TFR3_DM::~TFR3_DM()
{
    if (ReportLink() == this)
        RegisterReportLink(nullptr);
    ::UnregisterHandler(this);
    for (ReportDataSet *dataSet : frxReport1.dataSets())
        frxReport1.removeDataSet(dataSet);
    if (liveModule == this)
        liveModule = nullptr;
}

QString TFR3_DM::GetHelpText() const
{
    return QStringLiteral("EXPORT Format,Datei|INITFrxDatasets");
}

// Example: "PDF, out/a" exports format PDF to out/a; without a comma the whole text is the format
// and the file name is empty. The result is false on every path.
bool TFR3_DM::ExecCommand(const QString &command, const QString &parameters, QString &)
{
    if (command.compare(QLatin1String("EXPORT"), Qt::CaseInsensitive) == 0) {
        const int comma = parameters.indexOf(QLatin1Char(','));
        ExportReport(parameters.left(comma).trimmed(), comma < 0 ? QString() : parameters.mid(comma + 1).trimmed(),
                     false, true, QString());
    } else if (command.compare(QLatin1String("INITFrxDatasets"), Qt::CaseInsensitive) == 0) {
        CreateTableDatasets();
    }
    return false;
}

void TFR3_DM::SetReportVariable(const QString &name, const QString &value)
{
    frxReport1.variables().set(name, value);
}

// Falls back to def while no main ini file is loaded.
QString TFR3_DM::setting(const QString &section, const QString &key, const QString &def) const
{
    tZeb_IniFile *ini = MainIniFile();
    return ini ? ini->ReadString(section, key, def) : def;
}

QString TFR3_DM::ReportDir() const
{
    // Example: an empty FASTREPORTDIR gives the work directory's REPORTS/; the result always ends
    // in a slash so names can be appended.
    QString folder = NormalizePath(FR3Vars().FASTREPORTDIR->Value().trimmed());
    folder = resolveAgainstWork(folder.isEmpty() ? QStringLiteral("REPORTS") : folder);
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString TFR3_DM::ResolveReportFile(const QString &file, bool addExtension) const
{
    QString name = NormalizePath(file.trimmed());
    // .FR3 is added only to a non-empty name with no suffix, and a name without a slash lives in
    // the report folder: "Rechnung" becomes the report folder's Rechnung.FR3.
    if (addExtension && !name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".FR3");
    if (!name.contains(QLatin1Char('/')))
        name = ReportDir() + name;
    return FindFileNoCase(resolveAgainstWork(name));
}

void TFR3_DM::CreateTableDatasets()
{
    // With no database the list is empty, which still removes the old table data sets.
    QList<DbTable *> tables;
    if (TDBM *database = DBM()) {
        for (const QString &name : database->ListTables(true, 0, false)) {
            if (DbTable *table = database->FindTableByNames(name, false, false, false))
                tables << table;
        }
    }
    CreateTableDatasets(tables);
}

void TFR3_DM::CreateTableDatasets(const QList<DbTable *> &tables)
{
    // Old sets leave the report before they are freed, so the report keeps no pointer to them.
    for (const auto &dataSet : tableSets)
        frxReport1.removeDataSet(dataSet.get());
    tableSets.clear();
    QStringList names;
    int position = 0;
    for (DbTable *table : tables) {
        // Position counts every listed table, skipped ones included: the third table is named
        // frxDB3_… even if the second did not open.
        ++position;
        try {
            if (!table || (!table->isOpen() && !table->open()))
                continue;
            const QString userName = ReportDataSetUserName(GetTableName(table, 0), names, position);
            names << userName;
            // tableSets keeps ownership; the report only gets the pointer.
            auto dataSet = std::make_unique<ReportDbDataSet>(userName, table);
            dataSet->name = ReportDataSetComponentName(userName, position);
            dataSet->keepSourceOpen = true;
            frxReport1.addDataSet(dataSet.get());
            tableSets.push_back(std::move(dataSet));
        } catch (const std::exception &error) {
            ShowError(0, QString::fromLocal8Bit(error.what()));
        }
    }
}

// Case-insensitive match on the trimmed name; the first match wins, and frxDBDataset1 is never
// searched.
ReportDbDataSet *TFR3_DM::FindTableDataset(const QString &userName) const
{
    for (const auto &dataSet : tableSets) {
        if (dataSet->userName.compare(userName.trimmed(), Qt::CaseInsensitive) == 0)
            return dataSet.get();
    }
    return nullptr;
}

void TFR3_DM::SetReportVariables(ReportDataSet *master, const QString &parameter, bool preview, bool designer)
{
    // Only a master with a database source fills variables; a user data set or null leaves them as
    // they are.
    auto *dbMaster = dynamic_cast<ReportDbDataSet *>(master);
    if (!dbMaster || !dbMaster->source())
        return;
    ReportVariables &variables = frxReport1.variables();
    variables.set(QStringLiteral(" Windows Informationen"), QString());
    variables.set(QStringLiteral("BenutzerName"), Identity().userName);
    variables.set(QStringLiteral("StationsNummer"), QString::number(Identity().stationNumber));
    const QString table = GetTableName(dbMaster->source(), 0);
    variables.set(QStringLiteral(" Report Information"), QString());
    variables.set(QStringLiteral("TABLENAME"), table);
    variables.set(QStringLiteral("REPORTTITLE"), MessageText(2010, table));
    variables.set(QStringLiteral("PAGETITLE"), MessageText(2010, table));
    variables.set(QStringLiteral("Preview"), preview);
    variables.set(QStringLiteral("inDesigner"), designer);
    variables.set(QStringLiteral("Parameter"), parameter.trimmed());
    // Business handlers add their own variables through the report link.
    SendCommand(QStringLiteral("*"), QStringLiteral("SETREPORTVAR"), GetDataTableName(dbMaster->source()));
}

// Puts a data set back to walking all its records with no per-record hooks; null is ignored.
void TFR3_DM::resetRange(ReportDataSet *dataSet)
{
    if (!dataSet)
        return;
    dataSet->onFirst = nullptr;
    dataSet->onNext = nullptr;
    dataSet->rangeCount = 0;
    dataSet->rangeEnd = ReportDataSet::RangeEnd::Last;
}

void TFR3_DM::BindMasterData(IReportGrid *grid, bool selection, ReportDataSet *explicitDataSet, bool resetIfNone)
{
    // The fixed MasterData set is active only when no explicit set is given; currentMasterData
    // points at whichever set drives the report.
    frxDBDataset1.enabled = !explicitDataSet;
    currentMasterData = explicitDataSet ? explicitDataSet : &frxDBDataset1;
    DbDataSet *table = grid ? grid->GridDataSet() : nullptr;
    if (table) {
        frxDBDataset1.setSource(table);
        frxDBDataset1.userName = QStringLiteral("MasterData");
        const QString tableName = GetTableName(table, 0);
        ReportDbDataSet *match = nullptr;
        // Every table set is enabled here; only the first whose user name equals the grid table's
        // name becomes the master.
        for (const auto &dataSet : tableSets) {
            dataSet->enabled = true;
            if (!match && dataSet->userName.compare(tableName, Qt::CaseInsensitive) == 0)
                match = dataSet.get();
        }
        if (match) {
            // The template names the table: its data set follows the grid's
            // own table instance, so that the grid's row is the report's.
            match->setSource(table);
            currentMasterData = match;
            frxDBDataset1.enabled = false;
            // The fixed set gives up the name MasterData while the table's own set is master; the
            // next binding with a grid table names it MasterData again.
            frxDBDataset1.userName = QStringLiteral("x") + tableName;
        }
    }
    ReportDataSet *master = currentMasterData;
    // The master walks to its last record unless a selection below limits it.
    master->rangeEnd = ReportDataSet::RangeEnd::Last;
    selectedRows.clear();
    if (grid) {
        selectedRows = grid->SelectedRows();
        // No or one selected row means the current row only: the grid is asked to select it alone,
        // and its selection is read again.
        if (selectedRows.size() <= 1) {
            grid->SelectCurrentRowOnly();
            selectedRows = grid->SelectedRows();
        }
    }
    // The grid has moved its table to its own row by now.
    gridRow = table && table->isOpen() ? table->currentRowNumber() : std::nullopt;
    int count = selectedRows.size();
    // In selection mode one row is no selection, so the master walks all records or is reset;
    // otherwise even one row limits it. Example: three selected rows give rangeCount 3 and the
    // report visits just those rows.
    if (selection && count <= 1)
        count = 0;
    if (count > 0) {
        auto *dbMaster = dynamic_cast<ReportDbDataSet *>(master);
        if (!dbMaster) {
            ShowError(0, master->userName + QStringLiteral(": Dataset invalid"));
            return;
        }
        master->rangeEnd = ReportDataSet::RangeEnd::Count;
        master->rangeCount = count;
        // Used for the first and every next step: record k moves the source to selectedRows[k]; a
        // record number past the list leaves the source where it is.
        const auto moveToSelected = [this, dbMaster](ReportDataSet &dataSet) {
            DbDataSet *source = dbMaster->source();
            const int k = dataSet.recordNo();
            if (!source || k >= selectedRows.size())
                return;
            if (!source->moveToRowNumber(selectedRows.at(k)))
                ShowError(0, GetTableName(source, 0) + QStringLiteral("; ;Bookmark invalid"));
        };
        master->onFirst = moveToSelected;
        master->onNext = moveToSelected;
    } else if (resetIfNone) {
        // Hooks left by an earlier run are removed only when resetIfNone is set.
        resetRange(master);
    }
}

bool TFR3_DM::RunReport(IReportGrid *grid, int mode, const QString &parameter, int copies, const QString &printer,
                        int printDialogMode, bool resetRangeAfter, const PassCallback &pass, const ValueHandler &values)
{
    // livePrint is false in the designer and, with noEditinPreview set, in preview.
    inPreview = mode == ModePreview;
    livePrint = !inDesigner && !(inPreview && FR3Vars().noEditinPreview->Value());
    currentGrid = grid;
    // The master is added again when the report's data set list no longer holds it.
    if (currentMasterData && !frxReport1.dataSets().contains(currentMasterData))
        frxReport1.addDataSet(currentMasterData);
    frxReport1.clearPreparedPages();
    frxReport1.onGetValue = values;

    bool ok = true;
    bool passesRun = false;
    if (pass) {
        // Passes run while the callback returns true, at most kMaxPasses, with the mode 2 for
        // preview and 0 otherwise; prepare gets true only on the first pass. prepare runs before
        // "&& ok", so a failed pass leaves ok false but does not skip later passes.
        for (int i = 1; i <= kMaxPasses && pass(frxReport1, i, parameter, inPreview ? 2 : 0); ++i) {
            ok = frxReport1.prepare(i == 1) && ok;
            passesRun = true;
        }
    }

    IReportWindows *windows = ReportWindows();
    PrintOptions &print = frxReport1.printOptions;
    // Without a windows layer the requested printer is taken as given; otherwise
    // ChooseReportPrinter keeps the template's stored printer when it is installed.
    print.printerName = windows ? ChooseReportPrinter(print.printerName, windows->InstalledPrinters(),
                                                      windows->CurrentPrinterIndex(), printer)
                                : printer.trimmed();
    // At least one copy; printDialogMode 1 forces the dialog, 2 suppresses it, any other value
    // keeps the template's choice.
    print.copies = qMax(1, copies);
    if (printDialogMode == 1)
        print.showDialog = true;
    else if (printDialogMode == 2)
        print.showDialog = false;
    // A non-empty printToFile turns printing into a PDF export to that file below.
    print.outputFileName = printToFile;

    // Reads what onPreviewClosed wrote; the zoom factor is read only in mode 0, 125 becoming 1.25,
    // with the current zoom as default.
    if (tZeb_IniFile *desktop = DesktopIniFile()) {
        const QString section = QStringLiteral("FrxPreview");
        PreviewOptions &preview = frxReport1.previewOptions;
        preview.maximized = desktop->ReadInteger(section, QStringLiteral("Maximized"), 0) == 1;
        const int zoomMode = desktop->ReadInteger(section, QStringLiteral("ZoomMode"), 1);
        preview.zoomMode = zoomMode == 0   ? PreviewOptions::ZoomMode::Zoom
                           : zoomMode == 2 ? PreviewOptions::ZoomMode::PageWidth
                                           : PreviewOptions::ZoomMode::WholePage;
        if (zoomMode == 0)
            preview.zoom = desktop->ReadInteger(section, QStringLiteral("Zoom"), qRound(preview.zoom * 100)) / 100.0;
    }

    auto *dbMaster = dynamic_cast<ReportDbDataSet *>(currentMasterData);
    // Only while no recipient is set: RechnungEMail from the master's current row wins, then
    // EMail; fields the table lacks are skipped.
    if (frxReport1.mailExport.mail.recipient.isEmpty() && dbMaster && dbMaster->source()) {
        DbDataSet *source = dbMaster->source();
        QString address;
        if (source->fieldByName(QStringLiteral("RechnungEMail")))
            address = source->fieldByName(QStringLiteral("RechnungEMail"))->value().toString().trimmed();
        if (address.isEmpty() && source->fieldByName(QStringLiteral("EMail")))
            address = source->fieldByName(QStringLiteral("EMail"))->value().toString().trimmed();
        frxReport1.mailExport.mail.recipient = address;
    }

    // Without passes the report is prepared once here, after printer, preview and mail settings
    // are in place.
    if (!passesRun)
        ok = frxReport1.prepare();
    // Only preview and print show or output anything; any other mode ends with the prepared pages.
    if (mode == ModePreview) {
        if (windows)
            windows->Preview(frxReport1, resourceTexts);
    } else if (mode == ModePrint) {
        QString error;
        if (!printToFile.isEmpty()) {
            ExportOptions options;
            options.fileName = printToFile;
            ok = frxReport1.exportTo(QStringLiteral("PDF"), options) && ok;
        } else if (windows) {
            if (!windows->Print(frxReport1, &error)) {
                ok = false;
                if (!error.isEmpty())
                    trace(QStringLiteral("RunReport: ") + error, TRACE_WARNING);
            }
        } else {
            trace(QStringLiteral("RunReport: kein Drucker ohne Bildschirm"), TRACE_WARNING);
            ok = false;
        }
    }

    // Run state goes back for the next run: the recipient is looked up again, the grid is
    // forgotten and livePrint returns to true.
    frxReport1.mailExport.mail.recipient.clear();
    if (resetRangeAfter)
        resetRange(currentMasterData);
    currentGrid = nullptr;
    inPreview = false;
    livePrint = true;
    return ok;
}

bool TFR3_DM::ShowUserDataReport(ReportUserDataSet *dataSet, int mode, const PassCallback &pass,
                                 const ValueHandler &values)
{
    // A call while one is showing returns false at once; the flag clears only after the preview
    // returns.
    if (showingUserData)
        return false;
    showingUserData = true;
    frxReport1.onGetValue = values;
    if (dataSet && !dataSet->onGetValue) {
        // A user data set with no handler of its own reads each field from the report variable of
        // that name; the record index is ignored.
        dataSet->onGetValue = [this](const QString &field, int) { return frxReport1.variables().value(field); };
    }
    // The callback runs once, before prepare, with pass 0 and the caller's mode.
    if (pass)
        pass(frxReport1, 0, QString(), mode);
    inPreview = true;
    // Output is always the preview here, and livePrint depends only on noEditinPreview.
    livePrint = !(FR3Vars().noEditinPreview->Value());
    frxReport1.clearPreparedPages();
    const bool ok = frxReport1.prepare();
    if (ok) {
        if (IReportWindows *windows = ReportWindows())
            windows->Preview(frxReport1, resourceTexts);
    }
    inPreview = false;
    livePrint = true;
    showingUserData = false;
    return ok;
}

bool TFR3_DM::doPrintFR3(IReportGrid *grid, const QString &reportFile, const QString &parameter, int mode, int copies,
                         const QString &printer, bool resetRangeAfter, bool printDialog, bool selection,
                         const PassCallback &pass, const ValueHandler &values)
{
    // A template that fails to load shows message 1000 with the resolved path, and nothing is
    // bound.
    const QString file = ResolveReportFile(reportFile, true);
    if (!frxReport1.loadFromFile(file)) {
        ShowError(1000, file);
        return false;
    }
    // A locked record in a table-backed grid stops the run with false; query grids skip that
    // check.
    if (grid && grid->GridDataSet() && !grid->GridIsQuery() && RecordIsLocked(grid->GridDataSet(), true))
        return false;
    BindMasterData(grid, selection, nullptr, resetRangeAfter);
    // A callback gets pass 1 and mode 1 here and replaces the standard variables; without one,
    // SetReportVariables fills them.
    if (pass)
        pass(frxReport1, 1, parameter, 1);
    else
        SetReportVariables(currentMasterData, parameter, mode == ModePreview, false);
    const bool ok =
        RunReport(grid, mode, parameter, copies, printer, printDialog ? 1 : 2, resetRangeAfter, pass, values);
    // Commands queued by CMDExecuteBatch run only once the report is done; then the grid's table
    // is refreshed and put back on the user's row.
    runBatchQueue();
    refreshMaster();
    return ok;
}

bool TFR3_DM::doPrintGridFR3(IReportGrid *grid, const QString &reportFile, int mode, bool printDialog, bool selection,
                             bool resetRangeAfter, const PassCallback &pass, const ValueHandler &values,
                             const QString &parameter)
{
    const QString file = ResolveReportFile(reportFile, false);
    if (!grid || !grid->GridDataSet()) {
        ShowError(0, QStringLiteral("doPrintGridFR3();Grid not assigned"));
        return false;
    }
    DbDataSet *table = grid->GridDataSet();
    bool ok = false;
    // Here the master is bound before the template loads, and a locked record ends with false.
    if (grid->GridIsQuery() || !RecordIsLocked(table, true)) {
        BindMasterData(grid, selection, nullptr, resetRangeAfter);
        if (!frxReport1.loadFromFile(file)) {
            ShowError(1000, file);
        } else {
            // The printer setup appears unless the PrinterDialog setting is false, never for
            // ModePrepare or without windows; cancelling it ends with false.
            const bool printerDialog = TextToBool(
                setting(QStringLiteral("FASTREPORT"), QStringLiteral("PrinterDialog"), QStringLiteral("TRUE")), true);
            IReportWindows *windows = ReportWindows();
            const bool cancelled = printerDialog && mode != ModePrepare && windows && !windows->PrinterSetup();
            // The template gets a list layout of the grid's visible columns on the master's user
            // name; a failed layout skips the run, which prints one copy on the chosen printer.
            if (!cancelled && BuildGridListLayout(frxReport1, currentMasterData->userName, table,
                                                  grid->VisibleColumns(), QString())) {
                SetReportVariables(currentMasterData, parameter, false, false);
                ok = RunReport(grid, mode, parameter, 1, QString(), printDialog ? 1 : 2, resetRangeAfter, pass, values);
            }
        }
    }
    refreshMaster();
    // The binding is dropped afterwards, so later mails and runs see no master until the next
    // binding.
    currentMasterData = nullptr;
    return ok;
}

bool TFR3_DM::DesignReport(IReportGrid *grid, const QString &reportFile, const QString &templateFile,
                           bool withDataFields, bool selection, bool resetRangeAfter, const QString &parameter)
{
    IReportWindows *windows = ReportWindows();
    if (!windows)
        return false;
    const QString file = ResolveReportFile(reportFile, true);
    // The report's own file wins, then the template; with neither, the report starts blank with
    // one page.
    if (QFileInfo::exists(file)) {
        if (!frxReport1.loadFromFile(file)) {
            ShowError(1000, file);
            return false;
        }
    } else if (!templateFile.trimmed().isEmpty()) {
        const QString templatePath = ResolveReportFile(templateFile, true);
        if (!frxReport1.loadFromFile(templatePath)) {
            ShowError(1000, templatePath);
            return false;
        }
    } else {
        frxReport1.design().clear();
        frxReport1.design().addPage(QStringLiteral("Page1"));
    }
    // Saving writes the report's own file, also when it began as the template.
    frxReport1.setFileName(file);
    inDesigner = true;
    livePrint = false;
    BindMasterData(grid, selection, nullptr, resetRangeAfter);
    // Cleared first, so only the variables set from here on remain.
    frxReport1.variables().clear();
    // The layout question is asked only when data fields are wanted and a grid exists; answering
    // no keeps the loaded layout.
    if (withDataFields && grid && AskYesNo(0, QStringLiteral("Designer with data fields"), nullptr) == MsgButton::Yes)
        BuildGridListLayout(frxReport1, currentMasterData->userName, grid->GridDataSet(), grid->VisibleColumns(),
                            QString());
    SetReportVariables(currentMasterData, parameter, true, true);
    currentGrid = grid;
    if (grid)
        grid->BeginPrint();
    // The designer's result is returned after the grid, range and flags are restored.
    const bool saved = windows->Design(frxReport1, resourceTexts);
    if (resetRangeAfter)
        resetRange(currentMasterData);
    if (grid)
        grid->EndPrint();
    currentGrid = nullptr;
    inDesigner = false;
    livePrint = true;
    refreshMaster();
    return saved;
}

bool TFR3_DM::ExportReport(const QString &format, const QString &fileName, bool openAfter, bool showDialog,
                           const QString &pageList)
{
    // Example: "pdf" becomes PDF, which also supplies the extension: "out/inv" gives folder out
    // and file inv.pdf.
    const QString upper = format.trimmed().toUpper();
    const QString engine = engineFormat(upper);
    if (engine.isEmpty()) {
        trace(QStringLiteral("FR.doExport: <") + format + QStringLiteral("> unknown export type"), TRACE_WARNING);
        return false;
    }
    const ExportTarget target = SplitExportTarget(fileName, upper);
    // A template's script exports below the export folder; a user's command
    // names its folder from the work directory.
    const QString base = frxReport1.functions().running() ? ReportExportFolder() : Identity().workDir;
    // An empty folder part means the base folder itself; mkpath creates missing parents, and a
    // failure shows message 2071.
    const QString folder = QDir::cleanPath(
        QDir(base).absoluteFilePath(NormalizePath(target.folder.isEmpty() ? QStringLiteral(".") : target.folder)));
    if (!QDir().mkpath(folder)) {
        ShowError(2071, folder);
        return false;
    }
    ExportOptions options;
    options.folder = folder;
    options.fileName = target.fileName;
    options.showDialog = showDialog;
    options.pageList = pageList;
    // Opening after export, author and subject apply to PDF only.
    if (upper == QLatin1String("PDF")) {
        options.openAfterExport = openAfter;
        options.author = QStringLiteral("Kalvorix®");
        options.subject = QStringLiteral("Kalvorix® PDF export");
    }
    const bool ok = frxReport1.exportTo(engine, options);
    // Stored whether or not exportTo succeeded; exportAndSendMail attaches it only after a
    // successful export.
    lastExportPath = options.filePath();
    if (ok)
        trace(QStringLiteral("FR.doExport: <") + format + QStringLiteral("> --> ") + options.filePath(), TRACE_INFO);
    else
        trace(QStringLiteral("FR.doExport: <") + format + QStringLiteral("> export failed"), TRACE_WARNING);
    return ok;
}

void TFR3_DM::runBatchQueue()
{
    // A command run below that drains again returns at once; the outer loop then takes anything
    // queued meanwhile.
    if (draining)
        return;
    draining = true;
    for (int i = 0; i < kMaxBatchCommands && !batch.isEmpty(); ++i) {
        const QString entry = batch.takeFirst();
        // Each entry is handler|parameters: "H|a,b" passes H and a,b to SendCommandLine; without a
        // bar the whole entry is the first argument and the parameters are empty.
        const int bar = entry.indexOf(QLatin1Char('|'));
        SendCommandLine(entry.left(bar).trimmed(), bar < 0 ? QString() : entry.mid(bar + 1));
    }
    draining = false;
}

void TFR3_DM::refreshMaster()
{
    auto *dbMaster = dynamic_cast<ReportDbDataSet *>(currentMasterData);
    if (dbMaster && dbMaster->source() && dbMaster->source()->isOpen()) {
        // The report moved the grid's table through its records; the user's
        // row comes back, so that the next document prints the same record.
        const std::optional<qint64> row = gridRow ? gridRow : dbMaster->source()->currentRowNumber();
        // Without a row kept by BindMasterData, the table's own current row is taken before the
        // refresh.
        dbMaster->source()->refresh();
        if (row)
            dbMaster->source()->moveToRowNumber(*row);
    }
    // Cleared every time, so no row carries over to the next run.
    gridRow.reset();
}

void TFR3_DM::registerIniClass()
{
    ScriptClass iniClass;
    iniClass.name = QStringLiteral("tZeb_IniFile");
    iniClass.parentName = QStringLiteral("tZeb_MemIniFile");
    iniClass.methods = {QStringLiteral("contructor create(Filename:string;ReadOnly:Boolean)"),
                        QStringLiteral("procedure free"),
                        QStringLiteral("function ReadString(Section:String;Key:String;Default:String):String"),
                        QStringLiteral("function ReadInteger(Section:String;Key:String;Default:integer):integer"),
                        QStringLiteral("function ReadBool(Section:String;Key:String;Default:boolean):Boolean"),
                        QStringLiteral("function ReadFloat(Section:String;Key:String;Default:double):Double"),
                        QStringLiteral("procedure WriteString(Section:String;Key:String;Default:String)"),
                        QStringLiteral("procedure WriteInteger(Section:String;Key:String;Default:integer)"),
                        QStringLiteral("procedure WriteBool(Section:String;Key:String;Default:boolean)"),
                        QStringLiteral("procedure WriteFloat(Section:String;Key:String;Default:double)")};
    iniClass.properties = {QStringLiteral("FileName:String")};
    // Scripts address objects by instance number: CREATE replaces any file kept under it, and
    // other members of an unknown instance return an empty value. Only upper-case member names
    // match the comparisons.
    iniClass.handler = [this](int instance, const QString &member, const QVariantList &args) -> QVariant {
        if (member == QLatin1String("CREATE")) {
            // A template opens settings files of this installation only.
            const QString work = QDir::cleanPath(Identity().workDir);
            const QString path = resolveAgainstWork(args.value(0).toString().trimmed());
            // The resolved path must lie below the work directory: "../x.ini" resolves outside it
            // and throws, and so does the work directory itself.
            if (!path.startsWith(work + QLatin1Char('/'))) {
                trace(QStringLiteral("tZeb_IniFile: außerhalb des Arbeitsverzeichnisses <") + path + QLatin1Char('>'),
                      TRACE_WARNING);
                throw std::runtime_error("outside the work directory");
            }
            // The script's second argument is the read-only flag.
            iniFiles[instance] =
                std::make_unique<tZeb_IniFile>(FindFileNoCase(path), false, args.value(1).toBool(), false);
            return {};
        }
        const auto found = iniFiles.find(instance);
        if (found == iniFiles.end())
            return {};
        tZeb_IniFile &ini = *found->second;
        const QString section = args.value(0).toString();
        const QString key = args.value(1).toString();
        // FREE writes changes back unless read-only and drops the object; later calls on that
        // number return empty.
        if (member == QLatin1String("FREE")) {
            if (!ini.ReadOnly())
                ini.UpdateFile();
            iniFiles.erase(found);
            return {};
        }
        if (member == QLatin1String("FILENAME"))
            return ini.FileName();
        if (member == QLatin1String("READSTRING"))
            return ini.ReadString(section, key, args.value(2).toString());
        if (member == QLatin1String("READINTEGER"))
            return ini.ReadInteger(section, key, args.value(2).toInt());
        if (member == QLatin1String("READBOOL"))
            return ini.ReadBool(section, key, args.value(2).toBool());
        if (member == QLatin1String("READFLOAT"))
            return ini.ReadFloat(section, key, args.value(2).toDouble());
        if (member == QLatin1String("WRITESTRING"))
            ini.WriteString(section, key, args.value(2).toString());
        else if (member == QLatin1String("WRITEINTEGER"))
            ini.WriteInteger(section, key, args.value(2).toInt());
        else if (member == QLatin1String("WRITEBOOL"))
            ini.WriteBool(section, key, args.value(2).toBool());
        else if (member == QLatin1String("WRITEFLOAT"))
            ini.WriteFloat(section, key, args.value(2).toDouble());
        return {};
    };
    frxReport1.addScriptClass(iniClass);
}

void TFR3_DM::registerFunctions()
{
    ReportFunctions &functions = frxReport1.functions();
    // Cleared first, so registering again rebuilds the list from kFunctions without duplicates.
    functions.clear();
    for (const FunctionSpec &spec : kFunctions)
        functions.add(QLatin1String(spec.signature), QLatin1String(spec.category), QString::fromUtf8(spec.help));
    functions.handler = [this](const QString &upperName, const QVariantList &args) {
        return callFunction(upperName, args);
    };
}

// The helpers turn missing arguments into empty text, 0.0 or 0, so short argument lists read
// defaults.
QVariant TFR3_DM::callFunction(const QString &name, const QVariantList &args)
{
    const auto text = [&args](int i) { return i < args.size() ? args.at(i).toString() : QString(); };
    const auto number = [&args](int i) { return i < args.size() ? args.at(i).toDouble() : 0.0; };
    const auto whole = [&args](int i) { return i < args.size() ? args.at(i).toInt() : 0; };
    if (name == QLatin1String("SETFIELD")) {
        // Both setters change data only in a live print; a non-empty second argument is joined to
        // the first with "=".
        if (livePrint)
            setFieldValues(text(1).isEmpty() ? text(0) : text(0) + QLatin1Char('=') + text(1));
        return {};
    }
    if (name == QLatin1String("SETDATAFIELD")) {
        if (livePrint)
            setFieldValues(text(0));
        return {};
    }
    if (name == QLatin1String("TRACE") || name == QLatin1String("TRACEINFO")) {
        trace(text(0), name == QLatin1String("TRACE") ? TRACE_FRX : TRACE_INFO);
        return {};
    }
    if (name == QLatin1String("GETFIELD"))
        return getField(text(0), text(1));
    // Trailing blanks come off the searched word only, while the line is trimmed on both sides.
    if (name == QLatin1String("ISINCLUDED"))
        return IsIncluded(trimTrailing(text(0)), text(1).trimmed(), text(2), true);
    if (name == QLatin1String("EXTRACTWORD"))
        return ExtractWord(whole(0), trimTrailing(text(1)), text(2));
    if (name == QLatin1String("WORDCOUNT"))
        return WordCount(trimTrailing(text(0)), text(1));
    if (name == QLatin1String("FROUND"))
        return RoundDec(number(0), whole(1));
    // Cash rounding follows Roundto10 in ET-VERKAUF, true by default and also when no ini file is
    // loaded.
    if (name == QLatin1String("FROUND_05")) {
        tZeb_IniFile *ini = MainIniFile();
        return RoundCash(number(0),
                         !ini || ini->ReadBool(QStringLiteral("ET-VERKAUF"), QStringLiteral("Roundto10"), true));
    }
    if (name == QLatin1String("GETSTAMMDATA")) {
        // The designer and a test print read the value without drawing a number.
        QString result;
        SendCommandFull(QStringLiteral("STAMMDATEN"), QStringLiteral("GETSTAMMDATA"),
                        livePrint ? text(0) + QLatin1Char(',') + text(1) : text(0), result);
        return result;
    }
    if (name == QLatin1String("CMDEXECUTE")) {
        QString result;
        SendCommandLine(text(0), text(1), result);
        return result;
    }
    if (name == QLatin1String("CMDEXECUTEBATCH")) {
        // Queued as handler|parameter and drained after doPrintFR3's run; true means queued, not
        // run.
        batch << text(0) + QLatin1Char('|') + text(1);
        return true;
    }
    if (name == QLatin1String("QRREFERENZ")) {
        const QString reference = QrReferenceOfInvoice(text(0));
        // A true second argument returns the grouped form of the same reference.
        return args.value(1).toBool() ? QrReferenceGrouped(reference) : reference;
    }
    if (name == QLatin1String("ISLIVEPRINT"))
        return livePrint;
    if (name == QLatin1String("TEXTNUMMER"))
        return MessageText(whole(0), text(1));
    if (name == QLatin1String("ASLONG"))
        return IntOfWord(whole(0), text(1), 0, text(2));
    if (name == QLatin1String("ASDOUBLE"))
        return DecimalOfWord(whole(0), text(1), text(2), 0);
    // InfoNo 0 shows Msg as given; any other number shows that message text with Msg as its
    // parameter.
    if (name == QLatin1String("YESNO"))
        return AskYesNo(whole(0), whole(0) == 0 ? text(1) : MessageText(whole(0), text(1))) == MsgButton::Yes;
    if (name == QLatin1String("REPLACESTRING"))
        return ReplaceAll(text(0), text(1), text(2));
    // Arguments are read out of the call's order: PageNumbers is index 2, ShowDialog index 3,
    // ShowFileAfterExport index 4.
    if (name == QLatin1String("DOEXPORT"))
        return ExportReport(text(0), text(1), args.value(4).toBool(), args.value(3).toBool(), text(2));
    if (name == QLatin1String("SHOWINFO")) {
        QString message = whole(0) == 0 ? text(1) : MessageText(whole(0), text(1));
        if (message != QLatin1String("<none>") && message != QLatin1String("<ohne>"))
            ShowInfo(0, message.replace(QLatin1Char(';'), QLatin1Char('\n')));
        return true;
    }
    // The branches up to EXPORTANDSENDEMAIL edit the pending mail held by the report's mail
    // export.
    ReportMail &mail = frxReport1.mailExport.mail;
    if (name == QLatin1String("FESTTEXT"))
        return festText(text(0), text(1), text(2), args.value(3).toBool());
    if (name == QLatin1String("SETEMAILADDRESS")) {
        // A new address also clears CC and BCC, so SETEMAILCC and SETEMAILBCC must follow it.
        mail.recipient = firstLine(text(0));
        mail.cc.clear();
        mail.bcc.clear();
        return {};
    }
    if (name == QLatin1String("SETEMAILADDRCCBCC")) {
        mail.recipient = firstLine(text(0));
        mail.cc = firstLine(text(1));
        mail.bcc = firstLine(text(2));
        return {};
    }
    if (name == QLatin1String("SETEMAILCC") || name == QLatin1String("SETEMAILBCC")) {
        (name == QLatin1String("SETEMAILCC") ? mail.cc : mail.bcc) = firstLine(text(0));
        return {};
    }
    if (name == QLatin1String("SETEMAILSUBJECT")) {
        mail.subject = text(0);
        return {};
    }
    // Body and signature are stored as lines split at ";"; sendMail joins body then signature with
    // newlines.
    if (name == QLatin1String("SETEMAILTEXT") || name == QLatin1String("SETEMAILSIGNATUR")) {
        (name == QLatin1String("SETEMAILTEXT") ? mail.body : mail.signature) = wordLines(text(0));
        return {};
    }
    // Accepted and ignored.
    if (name == QLatin1String("SETEMAILACCOUNT"))
        return {};
    if (name == QLatin1String("SETEMAILEXPORTFILENAME")) {
        mailAttachmentName = text(0);
        // The delete flag is true when the second argument is absent.
        frxReport1.mailExport.deleteExportedFiles = args.value(1, true).toBool();
        return {};
    }
    if (name == QLatin1String("ENABLEBUTTONS") || name == QLatin1String("DISABLEBUTTONS")) {
        const bool on = name == QLatin1String("ENABLEBUTTONS");
        // Print, EMail, Export and All are matched through IsIncluded with the delimiters ",; ";
        // All sets all three buttons, and other names change nothing.
        const QString words = QStringLiteral(",; ");
        const bool all = IsIncluded(QStringLiteral("All"), text(0), words, true);
        PreviewOptions &preview = frxReport1.previewOptions;
        if (all || IsIncluded(QStringLiteral("Print"), text(0), words, true))
            preview.printButton = on;
        if (all || IsIncluded(QStringLiteral("EMail"), text(0), words, true))
            preview.emailButton = on;
        if (all || IsIncluded(QStringLiteral("Export"), text(0), words, true))
            preview.exportButton = on;
        return {};
    }
    if (name == QLatin1String("EXPORTANDSENDEMAIL"))
        return exportAndSendMail(args);
    if (name == QLatin1String("INIDBREADSTRING")) {
        tIniVarFile *settings = GetTableSettingsByFileName(text(0));
        const QString value = settings && settings->MainFile()
                                  ? settings->MainFile()->ReadString(text(1), text(2), QString())
                                  : QString();
        // An empty stored value or no settings file gives the default.
        return value.isEmpty() ? text(3) : value;
    }
    if (name == QLatin1String("GETSMARTFIELD")) {
        QString tableName;
        QString field;
        splitTableField(text(0), &tableName, &field);
        ReportDbDataSet *dataSet = FindTableDataset(tableName);
        if (!dataSet || !dataSet->source()) {
            ShowError(11010, tableName);
            return QString();
        }
        DbField *value = dataSet->source()->fieldByName(field);
        // The field's text goes through ExpandFieldPlaceholders on the same table; an unknown
        // field gives empty text with no message.
        return value ? ExpandFieldPlaceholders(dataSet->source(), value->value().toString()) : QString();
    }
    tZeb_IniFile *ini = MainIniFile();
    // Without a main ini file each read returns its default.
    if (name == QLatin1String("INIREADSTRING"))
        return ini ? ini->ReadString(text(0), text(1), text(2)) : text(2);
    if (name == QLatin1String("INIREADINTEGER"))
        return ini ? ini->ReadInteger(text(0), text(1), whole(2)) : whole(2);
    if (name == QLatin1String("INIREADFLOAT"))
        return ini ? ini->ReadFloat(text(0), text(1), number(2)) : number(2);
    if (name == QLatin1String("INIREADBOOL"))
        return ini ? ini->ReadBool(text(0), text(1), args.value(2).toBool()) : args.value(2).toBool();
    return {};
}

void TFR3_DM::setFieldValues(const QString &assignments)
{
    // Example: "<Adresse.Name>='Meier';<Adresse.Ort>='Bern'" sets two fields of one data set,
    // which goes into edit once and is posted once after the loop.
    ReportDbDataSet *previous = nullptr;
    bool putIntoEdit = false;
    QString tableName;
    // Posts only a data set this function put into edit; one that was already editing stays
    // unposted.
    const auto postPrevious = [&] {
        if (previous && putIntoEdit && previous->source() && !previous->source()->post())
            ShowError(0, tableName + QLatin1Char(';') + previous->source()->lastError().text());
        putIntoEdit = false;
    };
    for (const QString &item : WordList(assignments, QStringLiteral("|;"))) {
        const int equals = item.indexOf(QLatin1Char('='));
        QString field;
        splitTableField(equals < 0 ? item : item.left(equals), &tableName, &field);
        QString value = equals < 0 ? QString() : item.mid(equals + 1).trimmed();
        // One pair of surrounding single quotes is stripped; a lone quote stays.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
            value = value.mid(1, value.size() - 2);
        ReportDbDataSet *dataSet = FindTableDataset(tableName);
        if (!dataSet) {
            ShowError(11010, tableName);
            continue;
        }
        DbDataSet *source = dataSet->source();
        if (!source || !source->isOpen())
            continue;
        // Moving to another data set posts the previous one first, so each edit covers a run of
        // consecutive items on one set.
        if (dataSet != previous) {
            postPrevious();
            previous = dataSet;
            if (!source->isEditing()) {
                if (!source->edit()) {
                    ShowError(0, tableName + QLatin1Char(';') + source->lastError().text());
                    // A failed edit ends the whole list; the previous data set has already been
                    // posted.
                    return;
                }
                putIntoEdit = true;
            }
        }
        DbField *target = source->fieldByName(field);
        // An unknown field or rejected value is reported and the item skipped; the data set stays
        // in edit for later items.
        if (!target || !SetFieldFromText(target, value))
            ShowError(0, QStringLiteral("Function:SetFieldValueFR3();") + tableName + QStringLiteral(";") + field);
    }
    postPrevious();
}

QString TFR3_DM::festText(const QString &id, const QString &group, const QString &def, bool info)
{
    ReportDbDataSet *dataSet = FindTableDataset(QStringLiteral("Festtexte"));
    DbDataSet *source = dataSet ? dataSet->source() : nullptr;
    if (!source) {
        ShowError(11010, QStringLiteral("Festtexte"));
        return def;
    }
    // Matches on Schluessel, and on Textgruppe too when a group is given; the found row's Info or
    // Bezeichnung is returned, else the default.
    QStringList fields{QStringLiteral("Schluessel")};
    QVariantList values{id};
    if (!group.isEmpty()) {
        fields << QStringLiteral("Textgruppe");
        values << group;
    }
    if (!LocateDataSet(source, fields.join(QLatin1Char(';')), values))
        return def;
    DbField *value = source->fieldByName(info ? QStringLiteral("Info") : QStringLiteral("Bezeichnung"));
    return value ? value->value().toString() : def;
}

QString TFR3_DM::sendMail(const ReportMail &mail, bool confirmReading, bool highestPriority)
{
    IReportMailer *mailer = ReportMailer();
    const QString missing = QStringLiteral("E-Mail Datamodu nicht initialisiert");
    if (!mailer) {
        ShowWarning(3011, missing);
        return missing;
    }
    TReportMailRequest request;
    if (TDBM *database = DBM()) {
        const QString historyFile = database->EMailHistoryFile.trimmed();
        const bool configured =
            !historyFile.isEmpty() && historyFile.compare(QLatin1String("<none>"), Qt::CaseInsensitive) != 0;
        if (configured && !database->EMailHistoryTable) {
            ShowWarning(3011, historyFile);
            return historyFile;
        }
        request.historyTable = database->EMailHistoryTable;
    }
    auto *dbMaster = dynamic_cast<ReportDbDataSet *>(currentMasterData);
    if (dbMaster && dbMaster->source()) {
        DbDataSet *source = dbMaster->source();
        const auto fieldText = [source](const QString &field) {
            DbField *value = source->fieldByName(field);
            return value ? value->value().toString() : QString();
        };
        request.masterTable = source;
        // Order number and customer number of the master's current row, such as "4711|1002";
        // absent fields leave empty parts.
        request.historyKey =
            fieldText(QStringLiteral("AuftragNummer")) + QLatin1Char('|') + fieldText(QStringLiteral("KundenNummer"));
    }
    request.recipient = mail.recipient;
    request.cc = mail.cc;
    request.bcc = mail.bcc;
    request.subject = mail.subject;
    // Body lines then signature lines, one per line.
    request.text = (mail.body + mail.signature).join(QLatin1Char('\n'));
    request.attachments = mail.attachments;
    request.company = mail.company;
    request.confirmReading = confirmReading;
    request.highestPriority = highestPriority;
    return mailer->SendMailText(request);
}

bool TFR3_DM::exportAndSendMail(const QVariantList &args)
{
    const auto text = [&args](int i) { return i < args.size() ? args.at(i).toString() : QString(); };
    // Starts from a copy of the pending mail, so a signature set earlier is kept while the
    // arguments replace recipient, subject, body, copies and company.
    ReportMail mail = frxReport1.mailExport.mail;
    mail.recipient = firstLine(text(0));
    mail.subject = text(1);
    mail.body = wordLines(text(2));
    mail.cc = firstLine(text(3));
    mail.bcc = firstLine(text(4));
    mail.company = text(5);
    mail.attachments.clear();
    const QString format = text(6).trimmed().toUpper();
    // Argument order: 6 format, 7 export file, 8 extra attachments, 9 page list, 10 show dialog
    // (true by default), 11 read receipt. With no export file only the extra attachments are sent;
    // a failed export sends nothing.
    if (!text(7).trimmed().isEmpty()) {
        if (!ExportReport(format, text(7), false, args.value(10, true).toBool(), text(9)))
            return false;
        mail.attachments << lastExportPath;
    }
    // Extra attachments, split at ";", resolve against the work directory.
    for (const QString &file : WordList(text(8), QStringLiteral(";")))
        mail.attachments << resolveAgainstWork(file.trimmed());
    const QString error = sendMail(mail, args.value(11).toBool(), false);
    // Only the pending recipient is cleared; the copy's other fields were never stored back.
    frxReport1.mailExport.mail.recipient.clear();
    return error.isEmpty();
}

QString TFR3_DM::getField(const QString &tableField, const QString &keyCondition)
{
    QString tableName;
    QString field;
    splitTableField(tableField, &tableName, &field);
    ReportDbDataSet *dataSet = FindTableDataset(tableName);
    if (!dataSet || !dataSet->source()) {
        ShowError(11010, tableName);
        return QString();
    }
    DbDataSet *source = dataSet->source();
    // An empty key reads the field from the current row; a closed or empty table gives empty text.
    if (keyCondition.trimmed().isEmpty()) {
        DbField *value = source->isOpen() && !source->isEmpty() ? source->fieldByName(field) : nullptr;
        return value ? value->value().toString() : QString();
    }
    // The key is a condition written by the template. It runs as the filter
    // of a table of its own: parsed into a bound WHERE clause, with the
    // field types of the table, and refused when it is not a plain filter.
    auto *table = qobject_cast<DbTable *>(source);
    if (!table || !table->database())
        return QString();
    // A separate local table does the lookup, so the report data set's current row does not move.
    DbTable lookup(table->database());
    lookup.setTableName(table->tableName());
    if (!lookup.setFilter(keyCondition) || !lookup.setFiltered(true) || !lookup.open()) {
        trace(QStringLiteral("getField: Bedingung abgelehnt <") + keyCondition + QLatin1Char('>'), TRACE_WARNING);
        return QString();
    }
    // Only the first matching row counts.
    DbField *value = !lookup.isEmpty() && lookup.first() ? lookup.fieldByName(field) : nullptr;
    return value ? value->value().toString() : QString();
}

namespace {

// Runs an entry point on the live module, or on one made for the call.
template <class Call> bool withModule(Call call)
{
    // A module made here lives only for this call; while it exists it is also the live module that
    // FR3Module returns.
    std::unique_ptr<TFR3_DM> own;
    TFR3_DM *module = FR3Module();
    if (!module) {
        own = std::make_unique<TFR3_DM>();
        module = own.get();
    }
    return call(*module);
}

} // namespace

bool PrintGridList(IReportGrid *grid, int mode)
{
    return withModule([&](TFR3_DM &module) {
        // The template comes from the GRIDREPORT setting, GRIDREPORT.FR3 by default, and
        // doPrintGridFR3 resolves the result again.
        const QString file = module.ResolveReportFile(
            MainIniFile() ? MainIniFile()->ReadString(QStringLiteral("FASTREPORT"), QStringLiteral("GRIDREPORT"),
                                                      QStringLiteral("GRIDREPORT.FR3"))
                          : QStringLiteral("GRIDREPORT.FR3"),
            false);
        // Runs with the print dialog, in selection mode, resetting the range afterwards.
        return module.doPrintGridFR3(grid, file, mode, true, true, true);
    });
}

bool DesignReportFile(IReportGrid *grid, const QString &reportFile, const QString &templateFile, bool withDataFields,
                      const QString &parameter)
{
    return withModule([&](TFR3_DM &module) {
        // Design always uses selection mode and resets the range afterwards.
        return module.DesignReport(grid, reportFile, templateFile, withDataFields, true, true, parameter);
    });
}

bool PrintReportFile(IReportGrid *grid, const QString &reportFile, const QString &parameter, int mode, int copies,
                     const QString &printer, bool printDialog)
{
    return withModule([&](TFR3_DM &module) {
        // Resets the range afterwards but does not use selection mode, so a single selected row
        // still limits the report to that row.
        return module.doPrintFR3(grid, reportFile, parameter, mode, copies, printer, true, printDialog, false);
    });
}
