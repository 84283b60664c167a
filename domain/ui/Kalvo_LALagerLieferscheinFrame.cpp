/*
 * Builds the detail lists of an article's supplier orders and of its warehouse call-offs that sit
 * under the article mask. The shared base puts a reference-search button, an order-PDF button and
 * a hidden warning above the grid. It keeps order PDFs in a folder read from the ini file. After
 * each scroll of the article source it recomputes the article's contract rest through the
 * supplier-order service, except while a search list is shown. Activating, editing and storing
 * rows send LAGERBESTELLUNG ON/OFF and LOCATEARTIKEL to the owner handler. The order list adds a
 * contract-PDF button and a read-only memo showing the current row's Abrufliste; each list kind
 * counts its live instances separately.
 */
#include "domain/ui/Kalvo_LALagerLieferscheinFrame.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBNames.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_SupplierOrders.h"
#include "domain/Kalvo_Units.h"
#include "reports/Zeb_FR3_DM.h"
#include "reports/ui/ReportModuleUi.h"
#include "ui/Zeb_InputDialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Compares a command with a fixed word ignoring case, so "print" and "PRINT" take the same branch.
bool Is(const QString &text, const char *word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Each list kind has its own function-local static counter, starting at zero on first use. Each
// InstanceCount override adds its delta to its own total only.
int &orderLists()
{
    static int count = 0;
    return count;
}

int &callOffLists()
{
    static int count = 0;
    return count;
}

} // namespace

// The constructor relies on the base frame already having a layout; the button row goes in front
// of the base content and the warning below it.
TKalvo_SupplierOrderListFrame::TKalvo_SupplierOrderListFrame(QWidget *parent) : TKalvo_DetailListFrame(parent)
{
    auto *buttons = new QHBoxLayout;
    SearchButton = new QPushButton(QStringLiteral("BestRef suchen.."), this);
    SearchButton->setObjectName(QStringLiteral("BestRefSuchen"));
    OrderPdfButton = new QPushButton(QStringLiteral("Bestell-PDF"), this);
    OrderPdfButton->setObjectName(QStringLiteral("BestellPDF"));
    OrderPdfButton->setToolTip(QStringLiteral("Bestell-PDF anzeigen"));
    buttons->addWidget(SearchButton);
    buttons->addWidget(OrderPdfButton);
    buttons->addStretch(1);
    SearchWarning = new QLabel(
        QStringLiteral("Achtung: bei Änderungen in der Lieferscheinsuchliste wird das KontraktRestgewicht im "
                       "Lagerdatensatz nicht aktualisiert"),
        this);
    SearchWarning->setObjectName(QStringLiteral("SuchlisteWarnung"));
    SearchWarning->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    SearchWarning->setWordWrap(true);
    SearchWarning->hide();
    // Assumes the base layout is a QVBoxLayout. The button row becomes item 0, which the order
    // list's constructor later reaches by that index to add its contract button.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->insertLayout(0, buttons);
    layout->insertWidget(1, SearchWarning);
    connect(SearchButton, &QPushButton::clicked, this, [this] { askSearch(); });
    // Opens the PDF of the current row's Bestellref; with no row the reference is empty and
    // OpenPdf shows its warning.
    connect(OrderPdfButton, &QPushButton::clicked, this, [this] { OpenPdf(rowText(QStringLiteral("Bestellref"))); });
}

TKalvo_SupplierOrderListFrame::~TKalvo_SupplierOrderListFrame() = default;

void TKalvo_SupplierOrderListFrame::InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid,
                                                  const QString &handlerName)
{
    // The base init runs first so that DataTable is set. The PDF folder is created on every init;
    // mkpath leaves an existing folder as it is.
    TKalvo_DetailListFrame::InitMaskFrame(source, grid, handlerName);
    QDir().mkpath(PdfFolder());
    auto *detail = qobject_cast<DbTable *>(DataTable());
    // Only a detail table bound to a master source that has a Restgewicht field gets the
    // contract-rest hook; other lists leave articleHook_ empty.
    if (!detail || !detail->masterSource() || !detail->findField(QStringLiteral("Restgewicht")))
        return;
    // The contract rest follows the article once its rows are read.
    articleHook_ = detail->masterSource()->events.afterScroll.subscribe([this](DbDataSet &) {
        // Queued, so the service runs from the event loop after the scroll notification has
        // returned rather than inside it.
        QMetaObject::invokeMethod(
            this, [this] { updateContractRest(); }, Qt::QueuedConnection);
    });
}

QString TKalvo_SupplierOrderListFrame::PdfFolder()
{
    // Without an ini file, or with a blank entry, the folder is BestellPDF. The normalized value
    // is resolved against the work directory: with work directory /w, BestellPDF gives
    // /w/BestellPDF, while an absolute path stays as it is.
    tZeb_MemIniFile *ini = MainIniFile();
    QString folder =
        ini ? ini->ReadString(QStringLiteral("Lager"), QStringLiteral("PDFExportFolder"), QStringLiteral("BestellPDF"))
            : QStringLiteral("BestellPDF");
    if (folder.trimmed().isEmpty())
        folder = QStringLiteral("BestellPDF");
    return QDir::cleanPath(QDir(Identity().workDir).absoluteFilePath(NormalizePath(folder.trimmed())));
}

QString TKalvo_SupplierOrderListFrame::PdfFileOf(const QString &reference)
{
    return OrderPdfPath(PdfFolder(), reference);
}

bool TKalvo_SupplierOrderListFrame::OpenPdf(const QString &reference)
{
    // The warning names the missing file's path; when no file name could be made from the
    // reference, it names the reference instead.
    const QString file = PdfFileOf(reference);
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        ShowWarning(20036, file.isEmpty() ? reference : file, this);
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

QString TKalvo_SupplierOrderListFrame::rowText(const QString &field) const
{
    // Reads from the grid's data set when there is a grid, otherwise from the frame's own table;
    // an empty set or an unknown field gives an empty string.
    DbDataSet *table = GridFrame() ? GridFrame()->DataSet() : DataTable();
    if (!table || table->isEmpty())
        return QString();
    DbField *value = table->findField(field);
    return value ? value->asString().trimmed() : QString();
}

QString TKalvo_SupplierOrderListFrame::articleOfOwner() const
{
    auto *detail = qobject_cast<DbTable *>(DataTable());
    DbDataSet *article = detail ? detail->masterSource() : nullptr;
    // The article number is taken from the master source's current record. An empty master gives
    // an empty number, which stops the contract-rest update.
    DbField *number = article && !article->isEmpty() ? article->findField(QStringLiteral("Artikelnummer")) : nullptr;
    return number ? number->asString().trimmed() : QString();
}

bool TKalvo_SupplierOrderListFrame::PrintOrder()
{
    DbDataSet *table = DataTable();
    if (!table || !GridFrame())
        return false;
    // The print menu is built for the table's name; the index of the form Bestellung selects the
    // matching print job.
    const QString section = GetDataTableName(table);
    const TPopUpItems menu(QString(), section, true);
    const int index = menu.IndexOf(false, QStringLiteral("Bestellung"));
    if (index < 0) {
        ShowWarning(0, QStringLiteral("Kein Druckformular \"Bestellung\" im Druckmenü ") + section, this);
        return false;
    }
    const TPrintJob job = menu.Jobs(false).at(index);
    const QString pdf = PdfFileOf(rowText(QStringLiteral("Bestellref")));
    // Without a Bestellref no PDF file name is made, so this step is skipped and only the print
    // menu runs.
    if (!pdf.isEmpty()) {
        // The order's PDF is written first, so that it exists whatever the
        // clerk does with the paper printout.
        std::unique_ptr<TFR3_DM> own;
        // Uses the shared report module when one exists, else a temporary one held by own and
        // freed on return.
        TFR3_DM *module = FR3Module();
        if (!module) {
            own = std::make_unique<TFR3_DM>();
            module = own.get();
        }
        TGridReportAdapter grid(GridFrame());
        QDir().mkpath(QFileInfo(pdf).absolutePath());
        // Prepares the report over the grid's rows, then exports it as PDF into the folder created
        // just before. If either step fails, the print menu is not opened and the result is false.
        if (!module->doPrintFR3(&grid, job.reportFile, job.parameter, TFR3_DM::ModePrepare, 1, QString(), true, false,
                                false) ||
            !module->ExportReport(QStringLiteral("PDF"), pdf, false, false, QString())) {
            ShowWarning(0, QStringLiteral("Bestell-PDF konnte nicht geschrieben werden;") + pdf, this);
            return false;
        }
    }
    // The paper goes through the print menu with the form chosen; whether the
    // clerk prints or cancels there, the order's PDF stands.
    if (!DialogsNeverBlock()) {
        QString ignored;
        // The base Execute receives the menu and form as its parameters, for example
        // "LagerLieferschein Bestellung" for that table; its result text is discarded.
        TKalvo_DetailListFrame::Execute(QStringLiteral("PRINT"), section + QStringLiteral(" Bestellung"), ignored);
    }
    return true;
}

int TKalvo_SupplierOrderListFrame::ShowSearchList(const QString &reference)
{
    DbDataSet *table = DataTable();
    auto *db = qobject_cast<TDBM1 *>(DBM());
    // Needs the database module to provide a supplier-order handler for this table. Without it,
    // without a grid or table, or with a blank reference, the article's rows come back and 0 is
    // returned.
    TKalvo_SupplierOrderHandler *handler = db ? db->SupplierOrderHandler(GetDataTableName(table)) : nullptr;
    if (!table || !GridFrame() || !handler || reference.trimmed().isEmpty()) {
        ShowArticleRows();
        return 0;
    }
    // The reference is passed trimmed and upper-cased, so " ab12 " and "AB12" give the same
    // search.
    const QList<qint64> ids = handler->SearchReference(reference.trimmed().toUpper());
    if (ids.isEmpty()) {
        ShowArticleRows();
        return 0;
    }
    // The list shows the rows the search found by their numbers alone.
    QStringList numbers;
    for (qint64 id : ids)
        numbers << QString::number(id);
    // Ids 7 and 12 give SELECT * FROM <table> WHERE <DatasetID> IN (7,12) ORDER BY <DatasetID>,
    // with both names quoted as identifiers.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3) ORDER BY %2")
                            .arg(QuoteSqlIdentifier(GetDataTableName(table)),
                                 QuoteSqlIdentifier(QStringLiteral("DatasetID")), numbers.join(QLatin1Char(',')));
    // If the grid rejects the SQL, the flag and the warning stay as they were and 0 is returned.
    if (!GridFrame()->SetSQLString(sql))
        return 0;
    // While searchShown_ is set, updateContractRest does nothing, because the shown rows are not
    // the article's; the warning tells the clerk so.
    searchShown_ = true;
    SearchWarning->show();
    return int(ids.size());
}

void TKalvo_SupplierOrderListFrame::ShowArticleRows()
{
    // The filter is cancelled only when a search had replaced the rows; otherwise the grid keeps
    // its rows.
    if (searchShown_ && GridFrame())
        GridFrame()->CancelFilter();
    searchShown_ = false;
    SearchWarning->hide();
}

void TKalvo_SupplierOrderListFrame::askSearch()
{
    QString reference = rowText(QStringLiteral("Bestellref"));
    // The input starts with the current row's Bestellref, and only OK runs the search. An emptied
    // input therefore brings back the article's rows.
    if (AskInput(this, reference, TInputType::Text, 20115, QString()) == QMessageBox::Ok)
        ShowSearchList(reference);
}

void TKalvo_SupplierOrderListFrame::updateContractRest()
{
    const QString article = articleOfOwner();
    DbDataSet *table = DataTable();
    // Does nothing without an article number, without a table with a database, or while the search
    // list is shown.
    if (article.isEmpty() || !table || !table->database() || searchShown_)
        return;
    // A new service is made on each call, with the Lager settings read afresh; it recomputes the
    // contract rest of this one article.
    SupplierOrderService service(*table->database(), GetDataTableName(table), LagerFileName(), LagerSettings::Read());
    service.UpdateArticleContractRest(article);
}

bool TKalvo_SupplierOrderListFrame::Execute(const QString &command, const QString &parameters, QString &result)
{
    // LAGERBESTELLDRUCK always counts as handled; success is reported as the text TRUE or FALSE in
    // result.
    if (Is(command, "LAGERBESTELLDRUCK")) {
        result = PrintOrder() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return true;
    }
    if (Is(command, "PRINT")) {
        // The base handles PRINT first. The grid is then refreshed when it has a table, and the
        // base's handled flag is returned unchanged.
        const bool handled = TKalvo_DetailListFrame::Execute(command, parameters, result);
        if (GridFrame() && GridFrame()->Table())
            GridFrame()->Refresh();
        return handled;
    }
    return TKalvo_DetailListFrame::Execute(command, parameters, result);
}

QString TKalvo_SupplierOrderListFrame::Help(int index) const
{
    // Only index 0 has a help line; every other index gives an empty string.
    return index == 0 ? QStringLiteral("LAGERBESTELLDRUCK|PRINT [Menü [Formular]]") : QString();
}

void TKalvo_SupplierOrderListFrame::ActivateFrame(const QString &handler)
{
    TKalvo_DetailListFrame::ActivateFrame(handler);
    // Activating the list tells the owning mask LAGERBESTELLUNG ON; a list without an owner sends
    // nothing.
    if (!OwnerHandler().isEmpty())
        SendCommand(OwnerHandler(), QStringLiteral("LAGERBESTELLUNG"), QStringLiteral("ON"));
}

void TKalvo_SupplierOrderListFrame::OnBeginEdit(DbDataSet *table)
{
    TKalvo_DetailListFrame::OnBeginEdit(table);
    if (OwnerHandler().isEmpty())
        return;
    // While a row is edited, the mask gets LAGERBESTELLUNG OFF and is then moved to the row's
    // article, if the row names one. AfterPostRecord turns it back ON.
    SendCommand(OwnerHandler(), QStringLiteral("LAGERBESTELLUNG"), QStringLiteral("OFF"));
    DbField *article = table ? table->findField(QStringLiteral("ArtikelNummer")) : nullptr;
    if (article && !article->asString().trimmed().isEmpty())
        SendCommand(OwnerHandler(), QStringLiteral("LOCATEARTIKEL"), article->asString().trimmed());
}

void TKalvo_SupplierOrderListFrame::AfterPostRecord(DbDataSet *table, DbDataSetState previousState)
{
    TKalvo_DetailListFrame::AfterPostRecord(table, previousState);
    if (!OwnerHandler().isEmpty())
        SendCommand(OwnerHandler(), QStringLiteral("LAGERBESTELLUNG"), QStringLiteral("ON"));
}

bool TKalvo_SupplierOrderListFrame::TableBeforePost(DbDataSet *table)
{
    if (!TKalvo_DetailListFrame::TableBeforePost(table))
        return false;
    // A row the base check rejects is left untouched. Otherwise the store rules fill the row's
    // status and derived values using the piece-unit list, and the post goes on.
    ApplySupplierOrderBeforeStore(*table, PieceUnitList());
    return true;
}

TKalvo_LALagerLieferscheinFrame::TKalvo_LALagerLieferscheinFrame(QWidget *parent)
    : TKalvo_SupplierOrderListFrame(parent)
{
    setObjectName(QStringLiteral("Kalvo_LALagerLieferscheinFrame"));
    // Default grid columns given as name:width pairs.
    DefaultColumns = QStringLiteral("Status:40,Bestellref:110,Bestelldatum:80,KundenNummer:70,Li_Name:130,"
                                    "Li_BestellNr:90,Bestellmenge:60,Bestellgewicht:60,Bestelleinheit:50,"
                                    "EKPreisOhne:70,Liefermenge:60,Liefergewicht:60,LieferscheinNr:90,"
                                    "Lieferscheindatum:80,Kontrakt:50,KontraktNr:90,Restmenge:60,Restgewicht:70,"
                                    "AuftragRef:100,Bemerkung:150");
    ContractPdfButton = new QPushButton(QStringLiteral("Kontrakt-PDF"), this);
    ContractPdfButton->setObjectName(QStringLiteral("KontraktPDF"));
    ContractPdfButton->setToolTip(QStringLiteral("Kontrakt-PDF anzeigen"));
    // Reaches the button row that the base constructor inserted as layout item 0 and puts the
    // contract button third, after search and order PDF.
    auto *buttons = static_cast<QHBoxLayout *>(static_cast<QVBoxLayout *>(layout())->itemAt(0)->layout());
    buttons->insertWidget(2, ContractPdfButton);
    connect(ContractPdfButton, &QPushButton::clicked, this, [this] { OpenPdf(rowText(QStringLiteral("KontraktNr"))); });
    Abrufliste = new QPlainTextEdit(this);
    Abrufliste->setObjectName(QStringLiteral("Abrufliste"));
    Abrufliste->setReadOnly(true);
    Abrufliste->setMaximumHeight(90);
    Abrufliste->setPlaceholderText(QStringLiteral("Bestell- und Kontrakt-Abrufliste"));
    Abrufliste->setToolTip(
        QStringLiteral("Bestell- und Kontrakt-Abrufliste: Klick wählt die Referenz, Taste S zeigt ihr PDF"));
    Abrufliste->installEventFilter(this);
    // The viewport is filtered for mouse releases, and the memo itself for key presses.
    Abrufliste->viewport()->installEventFilter(this);
    layout()->addWidget(Abrufliste);
    // A click in the grid reloads the memo too, in addition to the scroll hook set in
    // InitMaskFrame.
    connect(Grid->XDBGrid, &QAbstractItemView::clicked, this, [this] { showCallOffList(); });
    // Inside the constructor this virtual call resolves to this class's own InstanceCount, so the
    // order-list counter is raised; the destructor lowers it again.
    InstanceCount(1);
}

TKalvo_LALagerLieferscheinFrame::~TKalvo_LALagerLieferscheinFrame()
{
    InstanceCount(-1);
}

void TKalvo_LALagerLieferscheinFrame::InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid,
                                                    const QString &handlerName)
{
    TKalvo_SupplierOrderListFrame::InitMaskFrame(source, grid, handlerName);
    if (DataTable())
        rowHook_ = DataTable()->events.afterScroll.subscribe([this](DbDataSet &) { showCallOffList(); });
    showCallOffList();
}

int TKalvo_LALagerLieferscheinFrame::InstanceCount(int delta)
{
    // Adds delta and returns the new total; with two open lists, a delta of -1 gives 1.
    return orderLists() += delta;
}

QString TKalvo_LALagerLieferscheinFrame::CallOffReference(const QString &line)
{
    // A line "Abruf 3: -K-0042" gives "K-0042"; a line without ": -" is returned whole, trimmed.
    const qsizetype mark = line.indexOf(QLatin1String(": -"));
    return (mark < 0 ? line : line.mid(mark + 3)).trimmed();
}

void TKalvo_LALagerLieferscheinFrame::SelectCallOffLine(int line)
{
    const QTextBlock block = Abrufliste->document()->findBlockByNumber(line);
    // A line number past the end gives an invalid block, which clears the selection.
    selectedReference_ = block.isValid() ? CallOffReference(block.text()) : QString();
}

void TKalvo_LALagerLieferscheinFrame::showCallOffList()
{
    const QString list = rowText(QStringLiteral("Abrufliste"));
    // Only a changed text resets the memo and the selection, so a selection survives repeated
    // refreshes of the same row.
    if (Abrufliste->toPlainText() != list) {
        Abrufliste->setPlainText(list);
        selectedReference_.clear();
    }
}

bool TKalvo_LALagerLieferscheinFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (Abrufliste && watched == Abrufliste->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // On a mouse release, the line under the pointer becomes the selected reference.
        SelectCallOffLine(Abrufliste->cursorForPosition(static_cast<QMouseEvent *>(event)->pos()).blockNumber());
    } else if (Abrufliste && watched == Abrufliste && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // When nothing was clicked yet, the line at the text cursor is taken. The key is consumed
        // so the memo does not also receive it.
        if (key == Qt::Key_S) {
            if (selectedReference_.isEmpty())
                SelectCallOffLine(Abrufliste->textCursor().blockNumber());
            OpenPdf(selectedReference_);
            return true;
        }
    } else if (Grid && watched == Grid->XDBGrid && event->type() == QEvent::FocusIn) {
        showCallOffList();
    }
    // Every event not consumed above still reaches the base filter.
    return TKalvo_SupplierOrderListFrame::eventFilter(watched, event);
}

TKalvo_LALagerAbrufFrame::TKalvo_LALagerAbrufFrame(QWidget *parent) : TKalvo_SupplierOrderListFrame(parent)
{
    setObjectName(QStringLiteral("Kalvo_LALagerAbrufFrame"));
    // Like the order list's columns, but with LagerPack and without the contract and rest columns.
    DefaultColumns = QStringLiteral("Status:40,Bestellref:110,Bestelldatum:80,KundenNummer:70,Li_Name:130,"
                                    "Li_BestellNr:90,LagerPack:90,Bestellmenge:60,Bestellgewicht:60,"
                                    "Bestelleinheit:50,EKPreisOhne:70,Liefermenge:60,Liefergewicht:60,"
                                    "LieferscheinNr:90,Lieferscheindatum:80,AuftragRef:100,Bemerkung:150");
    // Counted in its own counter, separate from the order lists.
    InstanceCount(1);
}

TKalvo_LALagerAbrufFrame::~TKalvo_LALagerAbrufFrame()
{
    InstanceCount(-1);
}

int TKalvo_LALagerAbrufFrame::InstanceCount(int delta)
{
    return callOffLists() += delta;
}
