/*
 * Builds the sales-order mask over the Verkauf table. The constructor moves the header page
 * control into a horizontal splitter beside an order-lines frame. Open opens the order and both
 * history tables, builds the mask pages, adds read-only history lists and an article view below,
 * binds the ETVerkauf helper and restores the lines width. While editing, ApplyFieldChange sends
 * each changed field through address lookup, customer-order-number checks, delivery-address rules
 * and order rules; a flag set there makes AfterPostRecord reprice the lines once the record is
 * stored. Execute adds script commands, and hideEvent tells OP-LISTE which invoice to locate.
 */
#include "domain/ui/Kalvo_LAVerkaufFrame.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DataSource.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/Kalvo_OrderHeader.h"
#include "domain/Kalvo_OrderLines.h"
#include "domain/ui/Kalvo_LAAuftragPosFrame.h"
#include "domain/ui/Kalvo_LagerViewFrame.h"
#include "domain/ui/Kalvo_MaskControls.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_DB_MaskInputFormUnit.h"
#include "ui/Zeb_EditTableFrame.h"
#include "ui/Zeb_InputDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The live-frame counter is a function-local static, returned by reference so that InstanceCount
// can add to it in place.
int &orderFrames()
{
    static int count = 0;
    return count;
}

bool isField(const QString &name, const char *field)
{
    // Case-insensitive comparison of a field name with a Latin-1 literal.
    return name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
}

// One label/field pair for addBlock. The field name is Latin-1 and the caption is UTF-8.
struct FieldCaption {
    const char *field;
    const char *caption;
};

// A group box of labelled fields, `columns` pairs per row.
QGroupBox *addBlock(QWidget *parent, const QString &title, TZebDataSource *source,
                    std::initializer_list<FieldCaption> fields, int columns = 1)
{
    // Every entry takes a grid slot, even when the data set lacks the field. Only Boolean fields
    // become check boxes; all others become bound edits.
    auto *box = new QGroupBox(title, parent);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(2);
    int index = 0;
    for (const FieldCaption &entry : fields) {
        // For example, with columns = 4, the sixth entry (index 5) lands in row 1 at grid column
        // 2.
        const int row = index / columns;
        const int column = (index % columns) * 2;
        const QString field = QString::fromLatin1(entry.field);
        const DbField *found = source->DataSet() ? source->DataSet()->findField(field) : nullptr;
        if (found && found->def().type == DbFieldType::Boolean)
            AddBoundCheck(grid, row, column, source, field, QString::fromUtf8(entry.caption));
        else
            AddBoundEdit(grid, row, column, source, field, QString::fromUtf8(entry.caption));
        ++index;
    }
    // Only the control columns, at odd grid indexes, stretch.
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column * 2 + 1, 1);
    return box;
}

// The fields of an address block of the helper's settings.
QString blockFields(int block)
{
    // Without the helper, callers get an empty field list.
    if (!ETVerkauf())
        return {};
    const TETVerkaufSettings &settings = ETVerkauf()->Settings();
    // 0 is the invoice block and 1 the delivery block; any other value is the orderer block. When
    // its setting is empty, the orderer block falls back to a fixed list of eight Auftrag* fields.
    switch (block) {
    case 0:
        return settings.RechnungNameFelder;
    case 1:
        return settings.ETLieferNameFelder;
    default:
        return settings.AuftragNameFelder.isEmpty()
                   ? QStringLiteral("AuftragKundenNr,AuftragName,AuftragName2,AuftragStrasse,AuftragPlz,AuftragOrt,"
                                    "AuftragTelefon,AuftragEMail")
                   : settings.AuftragNameFelder;
    }
}

} // namespace

TKalvo_LAVerkaufFrame::TKalvo_LAVerkaufFrame(QWidget *parent) : TZeb_DB_MaskInputFrame(parent)
{
    setObjectName(QStringLiteral("Kalvo_LAVerkaufFrame"));
    InstanceCount(1);

    // The lines stand beside the header pages, whatever page is shown.
    SplitterPos = new QSplitter(Qt::Horizontal, Panel1);
    SplitterPos->setObjectName(QStringLiteral("SplitterPos"));
    // PageControl_A is taken out of Panel1's layout and put inside the splitter. The header pages
    // and the lines group then share one resizable row, with equal stretch to start with.
    Panel1->layout()->removeWidget(PageControl_A);
    SplitterPos->addWidget(PageControl_A);
    PosGroupBox = new QGroupBox(QStringLiteral("Positionen"), SplitterPos);
    PosGroupBox->setObjectName(QStringLiteral("PosGroupBox"));
    SplitterPos->addWidget(PosGroupBox);
    SplitterPos->setStretchFactor(0, 1);
    SplitterPos->setStretchFactor(1, 1);
    Panel1->layout()->addWidget(SplitterPos);
    // The lines frame is created here, but it gets its tables only in Open.
    ETMaterialFrame1 = new TKalvo_LAAuftragPosFrame(PosGroupBox);
    auto *posLayout = new QVBoxLayout(PosGroupBox);
    posLayout->setContentsMargins(2, 2, 2, 2);
    posLayout->addWidget(ETMaterialFrame1);
    // Until the clerk's own heights are kept, the order's page is shown whole
    // and the list below keeps the rest.
    KeepMaskFittedToPage(this, 80);
}

TKalvo_LAVerkaufFrame::~TKalvo_LAVerkaufFrame()
{
    // Saves the lines width before the counter drops. saveSettings writes only if restoreSettings
    // has run.
    saveSettings();
    InstanceCount(-1);
}

int TKalvo_LAVerkaufFrame::InstanceCount(int delta)
{
    return orderFrames() += delta;
}

QWidget *TKalvo_LAVerkaufFrame::CreateTabFrame(QWidget *page, const QString &caption, const QString &)
{
    // Needs the TDBM1 behind DBM(). A frame whose Open fails is deleted, so the caller gets
    // nullptr.
    auto *module = qobject_cast<TDBM1 *>(DBM());
    if (!module)
        return nullptr;
    auto *frame = new TKalvo_LAVerkaufFrame(page);
    if (!frame->Open(*module, caption)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

bool TKalvo_LAVerkaufFrame::Open(TDBM1 &module, const QString &handlerName)
{
    DbTable *orders = module.OpenCatalogueTable(QStringLiteral("Verkauf"));
    DbTable *history = module.OpenCatalogueTable(QStringLiteral("VerkaufStatus"));
    DbTable *printHistory = module.OpenCatalogueTable(QStringLiteral("VerkaufDruckStatus"));
    TZebDataSource *source = module.DataSourceOfObject(QStringLiteral("Verkauf"));
    // All three tables, the data source and the lines frame's own Open must succeed before module_
    // is set or the mask is built.
    if (!orders || !history || !printHistory || !source || !ETMaterialFrame1->Open(module))
        return false;
    module_ = &module;
    buildMask(source);
    // DetailTables names the lines table and the two history tables.
    DetailTables = QStringList{module.Table(QStringLiteral("VerkaufMaterial"))->tableName(), history->tableName(),
                               printHistory->tableName()};
    InitMaskFrame(source, nullptr, handlerName);
    // The lines frame is given this frame's handler name, which is read only after InitMaskFrame
    // has received handlerName.
    ETMaterialFrame1->SetOwnerHandler(HandlerName());
    ApplyMaskCaptions(this, TableSettings());
    if (ETVerkauf())
        ETVerkauf()->Bind(orders);

    // Below the list: the histories and the article of the current line.
    // Each list on a page of its own, so that its count goes to its tab's caption.
    auto addListPage = [this](const QString &name, const QString &caption, DbTable *table) {
        // Each history list gets its own page and grid frame, named with TS_ and XDG_ plus the
        // given name. The grid is initialised on the table after its tab is added.
        auto *page = new QWidget(PageControl_B);
        page->setObjectName(QStringLiteral("TS_") + name);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *list = new TXDGridEditFrame(page);
        list->setObjectName(QStringLiteral("XDG_") + name);
        layout->addWidget(list);
        PageControl_B->addTab(page, caption);
        list->InitFrame(table);
        return list;
    };
    StatusGrid = addListPage(QStringLiteral("Status"), QStringLiteral("Statusverlauf"), history);
    DruckStatusGrid = addListPage(QStringLiteral("DruckStatus"), QStringLiteral("Druckverlauf"), printHistory);
    for (TXDGridEditFrame *list : {StatusGrid, DruckStatusGrid}) {
        // The histories are written by the status rules only.
        list->XDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The add, edit and delete actions are hidden rather than removed, so they stay with the
        // grid frame.
        for (QAction *change : {list->Action_Add, list->Action_Edit, list->Action_Delete})
            change->setVisible(false);
    }
    // The article's data scrolls, so that the list part may stay low.
    auto *articlePage = new QScrollArea(PageControl_B);
    articlePage->setObjectName(QStringLiteral("TS_Artikel"));
    articlePage->setWidgetResizable(true);
    articlePage->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget on the scroll area takes ownership of it.
    ArticleView = new TKalvo_LagerViewFrame;
    ArticleView->setObjectName(QStringLiteral("ArticleView"));
    articlePage->setWidget(ArticleView);
    // Captioned with the article table's name: the line mask asks for it so.
    PageControl_B->addTab(articlePage, LagerFileName());
    // The article view is opened only when the module has a database. In either case it is handed
    // to the lines frame.
    if (module.DataBase)
        ArticleView->Open(module.DataBase.get(), LagerFileName());
    ETMaterialFrame1->SetArticleView(ArticleView);
    // The status list and the info label depend on module_ and the bound data. restoreSettings
    // comes last, once all tabs exist.
    fillStatusList();
    showInfoLabel();
    restoreSettings();
    return true;
}

void TKalvo_LAVerkaufFrame::buildMask(TZebDataSource *source)
{
    QWidget *order = AddMaskPage(QStringLiteral("Auftrag"));
    auto *layout = new QVBoxLayout(order);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // Eight fields in two columns take rows 0–3, so the status row below goes into row 4 across
    // the four label/control columns.
    QGroupBox *document = addBlock(order, QStringLiteral("Auftrag"), source,
                                   {{"AuftragNummer", "Auftrag-Nr."},
                                    {"BelegArt", "Belegart"},
                                    {"DatumEingang", "Eingang"},
                                    {"EingangsArt", "Eingangsart"},
                                    {"KundenAuftragNr", "Kd.-Auftrag-Nr."},
                                    {"Preisgruppe", "Preisgruppe"},
                                    {"RepStatus", "Status"},
                                    {"Offerte", "Offerte"}},
                                   2);
    document->setObjectName(QStringLiteral("AuftragGroupBox"));
    auto *documentGrid = static_cast<QGridLayout *>(document->layout());
    // The new status beside the current one and the offer box.
    StatusBox = new QComboBox(document);
    StatusBox->setObjectName(QStringLiteral("StatusBox"));
    // The box is editable so that a code can be typed. NoInsert keeps typed text out of the list.
    StatusBox->setEditable(true);
    StatusBox->setInsertPolicy(QComboBox::NoInsert);
    StatusBox->setToolTip(QStringLiteral("Strg+Enter speichert den Status, Pfeil ab zeigt die Liste"));
    // eventFilter handles Ctrl+Enter and Down for this box.
    StatusBox->installEventFilter(this);
    StatusButton = new QPushButton(QStringLiteral("Status speichern"), document);
    StatusButton->setObjectName(QStringLiteral("StatusButton"));
    connect(StatusButton, &QPushButton::clicked, this, [this] { SaveStatus(); });
    // Picking an entry from the list saves it straight away, just as the button does.
    connect(StatusBox, &QComboBox::activated, this, [this] { SaveStatus(); });
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel(QStringLiteral("neuer Status"), document));
    statusRow->addWidget(StatusBox, 1);
    statusRow->addWidget(StatusButton);
    documentGrid->addLayout(statusRow, 4, 0, 1, 4);
    layout->addWidget(document);

    // The three address blocks on tabs of their own: each gets the page's width.
    auto *addressTabs = new QTabWidget(order);
    addressTabs->setObjectName(QStringLiteral("AdressTabs"));
    QGroupBox *invoice = addBlock(addressTabs, QString(), source,
                                  {{"KundenNummer", "Kunden-Nr."},
                                   {"RechnungName", "Name"},
                                   {"RechnungStrasse", "Straße"},
                                   {"RechnungPlz", "PLZ"},
                                   {"RechnungOrt", "Ort"},
                                   {"RechnungTelefon", "Telefon"},
                                   {"RechnungEmail", "E-Mail"},
                                   {"RechnungSprache", "Sprache"}},
                                  2);
    invoice->setObjectName(QStringLiteral("RechnungGroupBox"));
    QGroupBox *delivery = addBlock(addressTabs, QString(), source,
                                   {{"LieferKundenNr", "Kunden-Nr."},
                                    {"LieferName", "Name"},
                                    {"LieferStrasse", "Straße"},
                                    {"LieferPlz", "PLZ"},
                                    {"LieferOrt", "Ort"},
                                    {"LieferTelefon", "Telefon"},
                                    {"LieferEMail", "E-Mail"}},
                                   2);
    delivery->setObjectName(QStringLiteral("LieferGroupBox"));
    QGroupBox *orderer = addBlock(addressTabs, QString(), source,
                                  {{"AuftragKundenNr", "Kunden-Nr."},
                                   {"AuftragName", "Name"},
                                   {"AuftragStrasse", "Straße"},
                                   {"AuftragPlz", "PLZ"},
                                   {"AuftragOrt", "Ort"},
                                   {"AuftragTelefon", "Telefon"},
                                   {"AuftragEMail", "E-Mail"}},
                                  2);
    orderer->setObjectName(QStringLiteral("AuftraggeberGroupBox"));
    // One row per address block: the box, the tab title, the block index for blockFields, the
    // clear button's text, the optional Name2 button's text, and the name field whose "2" sibling
    // that button edits.
    const struct {
        QGroupBox *box;
        const char *title;
        int block;
        const char *clear;
        const char *second;
        const char *nameField;
    } blocks[] = {
        {invoice, "Rechnungsempfänger", 0, "Rechnungsadresse löschen", "Rechnungempf. Name2 bearbeiten",
         "RechnungName"},
        {delivery, "Lieferadresse", 1, "Lieferadresse löschen", nullptr, "LieferName"},
        {orderer, "Auftraggeber", 2, "Auftragadresse löschen", "Auftraggeber Name2 bearbeiten", "AuftragName"}};
    for (const auto &entry : blocks) {
        entry.box->setFlat(true);
        auto *grid = static_cast<QGridLayout *>(entry.box->layout());
        auto *buttons = new QHBoxLayout;
        auto *clear = new QPushButton(QString::fromUtf8(entry.clear), entry.box);
        // block and nameField are copied into the lambdas because blocks is local to buildMask,
        // while the buttons outlive it.
        const int block = entry.block;
        connect(clear, &QPushButton::clicked, this, [this, block] { ClearAddressBlock(block, true); });
        buttons->addWidget(clear);
        if (entry.second) {
            auto *second = new QPushButton(QString::fromUtf8(entry.second), entry.box);
            const QString nameField = QString::fromLatin1(entry.nameField);
            connect(second, &QPushButton::clicked, this, [this, nameField] { EditSecondName(nameField); });
            buttons->addWidget(second);
        }
        buttons->addStretch(1);
        // The buttons go into the next free row of the block's grid. For example, the eight
        // invoice fields fill rows 0–3, so rowCount 4 puts the buttons in row 4.
        grid->addLayout(buttons, grid->rowCount(), 0, 1, 4);
        addressTabs->addTab(entry.box, QString::fromUtf8(entry.title));
    }
    layout->addWidget(addressTabs);

    // Twelve fields in four columns fill rows 0–2, with totals and VAT rates side by side.
    QGroupBox *totals = addBlock(order, QStringLiteral("Summen"), source,
                                 {{"Material", "Material"},
                                  {"MwstSatz", "MwSt. 1 %"},
                                  {"Material2", "Material 2"},
                                  {"MwstSatz2", "MwSt. 2 %"},
                                  {"Versand", "Versand"},
                                  {"MwstBetrag", "MwSt. 1"},
                                  {"SonstigeKosten", "Sonstige Kosten"},
                                  {"MwstBetrag2", "MwSt. 2"},
                                  {"Netto", "Netto"},
                                  {"SkontoBetrag", "Skontobetrag"},
                                  {"Brutto", "Brutto"},
                                  {"Rohertrag", "Rohertrag"}},
                                 4);
    totals->setObjectName(QStringLiteral("SummenGroupBox"));
    // The customer's note and the print button beside the offer box, where the
    // order's number is.
    InfoKundeLabel = new QLabel(QStringLiteral("Info Kunde"), document);
    InfoKundeLabel->setObjectName(QStringLiteral("InfoKundeLabel"));
    InfoKundeLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    documentGrid->addWidget(InfoKundeLabel, 0, 4);
    PrintButton = new QPushButton(QStringLiteral("Drucken"), document);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    // Printing goes through PrintOrder, which picks the form and calls Execute PRINT.
    connect(PrintButton, &QPushButton::clicked, this, &TKalvo_LAVerkaufFrame::PrintOrder);
    documentGrid->addWidget(PrintButton, 1, 4);
    layout->addWidget(totals);
    layout->addStretch(1);

    // The Sonstiges page holds payment, invoice, shipping and control flags, two pairs per row.
    QWidget *other = AddMaskPage(QStringLiteral("Sonstiges"));
    auto *otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(addBlock(other, QString(), source,
                                    {{"Zahlart", "Zahlart"},
                                     {"Zahlziel", "Zahlziel (Tage)"},
                                     {"Skonto", "Skonto"},
                                     {"SkontoProzent", "Skonto %"},
                                     {"SkontoZahlziel", "Skontofrist (Tage)"},
                                     {"ZahlStatus", "Zahlstatus"},
                                     {"BezahltAm", "Bezahlt am"},
                                     {"BezahlArt", "Bezahlart"},
                                     {"RechnungNr", "Rechnung-Nr."},
                                     {"RechDatum", "Rechnungsdatum"},
                                     {"AusgangsArt", "Ausgangsart"},
                                     {"AusgangDatum", "Ausgang"},
                                     {"VersandMit", "Versand mit"},
                                     {"VersandDatum", "Versanddatum"},
                                     {"Versandbeleg", "Versandbeleg"},
                                     {"LieferscheinNr", "Lieferschein-Nr."},
                                     {"Bearbeiter", "Bearbeiter"},
                                     {"Diktat", "Diktat"},
                                     {"RechnungKeineMwst", "Rechnung ohne MwSt."},
                                     {"Hauptlager", "ab Hauptlager buchen"},
                                     {"Liefersperre", "Liefersperre"},
                                     {"InfoKunde", "Info Kunde zeigen"}},
                                    2));
    otherLayout->addStretch(1);

    // The Web-Shop page uses addBlock's default of one column.
    QWidget *shop = AddMaskPage(QStringLiteral("Web-Shop"));
    auto *shopLayout = new QVBoxLayout(shop);
    shopLayout->addWidget(addBlock(shop, QString(), source,
                                   {{"ShopAuftrag", "Web-Shop-Auftrag"},
                                    {"ShopOrderId", "Shop-Bestellnummer"},
                                    {"ShopImportDatum", "Importiert am"},
                                    {"ShopTrackingNumber", "Sendungsnummer"},
                                    {"ShopUpdate", "an den Shop melden"}}));
    // No web-shop module in this program yet: the import stays off.
    WebShopButton = new QPushButton(QStringLiteral("WebShop"), shop);
    WebShopButton->setObjectName(QStringLiteral("WebShopButton"));
    WebShopButton->setEnabled(false);
    WebShopButton->setToolTip(QStringLiteral("Ohne Web-Shop-Modul nicht verfügbar"));
    shopLayout->addWidget(WebShopButton, 0, Qt::AlignLeft);
    shopLayout->addStretch(1);

    // The Auftrag-Info page holds two bound memos in rows 0 and 1, each with its label aligned to
    // the top.
    QWidget *info = AddMaskPage(QStringLiteral("Auftrag-Info"));
    auto *infoLayout = new QGridLayout(info);
    const struct {
        const char *field;
        const char *caption;
    } memos[] = {{"InfoIntern", "Info intern"}, {"InfoVersand", "Info Versand"}};
    int row = 0;
    for (const auto &memo : memos) {
        auto *edit = new QPlainTextEdit(info);
        edit->setObjectName(QStringLiteral("DBMemo_") + QString::fromLatin1(memo.field));
        // Tab moves focus instead of inserting a tab character.
        edit->setTabChangesFocus(true);
        BindControl(edit, source, QString::fromLatin1(memo.field));
        infoLayout->addWidget(new QLabel(QString::fromUtf8(memo.caption), info), row, 0, Qt::AlignTop);
        infoLayout->addWidget(edit, row++, 1);
    }
}

void TKalvo_LAVerkaufFrame::fillStatusList()
{
    // The box is emptied first, so a failed open leaves it empty and never stale.
    StatusBox->clear();
    if (!module_ || !module_->DataBase)
        return;
    // The status texts are the fixed texts of the group STATUS ("STATUS-" + code).
    DbTable texts(module_->DataBase.get());
    texts.setTableName(QStringLiteral("Festtexte"));
    // A failure to set the filter, turn it on or open the table leaves the list empty.
    if (!texts.setFilter(QStringLiteral("Textgruppe='STATUS'")) || !texts.setFiltered(true) || !texts.open())
        return;
    for (bool more = texts.first(); more && !texts.eof(); more = texts.next()) {
        const QString key = GetFieldText(&texts, QStringLiteral("Schluessel"));
        if (!key.startsWith(QLatin1String("STATUS-"), Qt::CaseInsensitive))
            continue;
        // Only keys with the STATUS- prefix count. mid(7) strips that seven-character prefix: key
        // STATUS-10 with Bezeichnung X shows as "10 - X".
        StatusBox->addItem(key.mid(7) + QStringLiteral(" - ") + GetFieldText(&texts, QStringLiteral("Bezeichnung")));
    }
    // No entry is preselected after filling.
    StatusBox->setCurrentIndex(-1);
}

bool TKalvo_LAVerkaufFrame::SaveStatus()
{
    DbDataSet *order = DataTable();
    TETVerkauf *helper = ETVerkauf();
    const QString text = StatusBox->currentText().trimmed();
    if (!order || order->isEmpty() || !helper || text.isEmpty())
        return false;
    // The status control is looked up by the helper's configured field name, falling back to
    // DBEdit_RepStatus. A disabled control counts as read-only.
    QWidget *statusEdit = findChild<QWidget *>(QStringLiteral("DBEdit_") + helper->Settings().RepStatus);
    if (!statusEdit)
        statusEdit = findChild<QWidget *>(QStringLiteral("DBEdit_RepStatus"));
    const bool readOnly = statusEdit && !statusEdit->isEnabled();
    // A read-only status, or an order already in an end status, refuses the change. The box is
    // cleared and warning 11016 shows the current value, then " -> ", then the new code.
    if (readOnly || helper->IsEndStatus(order)) {
        StatusBox->setCurrentIndex(-1);
        StatusBox->clearEditText();
        ShowWarning(11016, GetFieldText(order, helper->Settings().RepStatus) + QStringLiteral(" -> ") +
                               TETVerkauf::StatusCode(text));
        return false;
    }
    // Only a status that was applied clears the box and refreshes the status history.
    const bool applied = helper->ApplyStatus(order, text);
    if (applied) {
        StatusBox->setCurrentIndex(-1);
        StatusBox->clearEditText();
        if (StatusGrid && StatusGrid->Table())
            StatusGrid->Refresh();
    }
    // The fields are shown and focus returns to the status control whether or not the status was
    // applied.
    ShowFields();
    if (statusEdit)
        statusEdit->setFocus();
    return applied;
}

bool TKalvo_LAVerkaufFrame::FieldKeyDown(QWidget *control, int key, Qt::KeyboardModifiers shift)
{
    // Both Return and keypad Enter count, as long as Ctrl is held.
    const bool ctrlEnter = (key == Qt::Key_Return || key == Qt::Key_Enter) && (shift & Qt::ControlModifier);
    const QString field = GetControlFieldName(control);
    // On the three name fields, Ctrl+Enter opens the Name2 popup, and its result replaces the base
    // handling.
    if (ctrlEnter && (isField(field, "RechnungName") || isField(field, "LieferName") || isField(field, "AuftragName")))
        return EditSecondName(field);
    return TZeb_DB_MaskInputFrame::FieldKeyDown(control, key, shift);
}

bool TKalvo_LAVerkaufFrame::ClearAddressBlock(int block, bool ask)
{
    DbDataSet *order = DataTable();
    // Works only while the order is being edited and the helper exists.
    if (!order || !order->isEditing() || !ETVerkauf())
        return false;
    static const char *const names[] = {"Rechnungsadresse", "Lieferadresse", "Auftragadresse"};
    // The question text clamps the block index into 0–2, and blockFields maps any value other than
    // 0 or 1 to the orderer block. So block 5 asks about Auftragadresse and clears the orderer
    // fields.
    if (ask && AskYesNo(0, QString::fromUtf8(names[std::clamp(block, 0, 2)]) + QStringLiteral(" löschen?"), this) !=
                   MsgButton::Yes)
        return false;
    // The fields are cleared first and then shown, so the mask matches the record.
    ETVerkauf()->ClearBlock(order, blockFields(block));
    ShowFields();
    return true;
}

bool TKalvo_LAVerkaufFrame::EditSecondName(const QString &nameField)
{
    DbDataSet *order = DataTable();
    // Edits the field named nameField plus "2", for example RechnungName2, and only while the
    // order is being edited.
    DbField *second = order ? order->findField(nameField + QLatin1Char('2')) : nullptr;
    if (!second || !order->isEditing())
        return false;
    // A Qt::Popup window closes when the clerk clicks outside it, which exec reports as rejected.
    auto *popup = new QDialog(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("Name2Popup"));
    auto *layout = new QVBoxLayout(popup);
    auto *memo = new QPlainTextEdit(second->asString(), popup);
    memo->setObjectName(QStringLiteral("Name2Memo"));
    layout->addWidget(memo);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, popup);
    connect(buttons, &QDialogButtonBox::accepted, popup, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, popup, &QDialog::reject);
    layout->addWidget(buttons);
    // Below the name field, as wide as it.
    if (QWidget *edit = findChild<QWidget *>(QStringLiteral("DBEdit_") + nameField)) {
        // The popup is at least 260 pixels wide and 140 high, and sits at the bottom-left corner
        // of the name edit.
        popup->resize(std::max(edit->width(), 260), 140);
        popup->move(edit->mapToGlobal(QPoint(0, edit->height())));
    }
    bool taken = false;
    // Only OK writes the text back. The popup is deleted explicitly after exec in both cases.
    if (popup->exec() == QDialog::Accepted) {
        second->setValue(memo->toPlainText());
        taken = true;
        ShowFields();
    }
    delete popup;
    return taken;
}

void TKalvo_LAVerkaufFrame::OnBeginInsert(DbDataSet *table)
{
    // The base runs first. The rest applies only to the order table and needs a database.
    TZeb_DB_MaskInputFrame::OnBeginInsert(table);
    if (table != DataTable() || !module_ || !module_->DataBase)
        return;
    ApplyNewOrder(*table, *module_->DataBase);
    // The snapshots are cleared so that no values from the previously shown order carry into the
    // new one.
    stored_.clear();
    storedTracking_.clear();
    SelectPage(PageControl_A, QStringLiteral("Auftrag"));
    ShowFields();
    // Focus goes to the field that the settings name under FIRSTINSERT.
    FocusSettingsField(QStringLiteral("FIRSTINSERT"));
}

void TKalvo_LAVerkaufFrame::OnBeginEdit(DbDataSet *table)
{
    TZeb_DB_MaskInputFrame::OnBeginEdit(table);
    if (table != DataTable())
        return;
    // Snapshot taken at edit start. ApplyFieldChange passes stored_ to the order rules, and
    // BeforePostRecord gets storedTracking_.
    stored_ = RepricingFieldsOf(*table);
    storedTracking_ = GetFieldText(table, QStringLiteral("ShopTrackingNumber"));
}

void TKalvo_LAVerkaufFrame::OnBrowse(DbDataSet *table)
{
    TZeb_DB_MaskInputFrame::OnBrowse(table);
    // Every browse of the order table updates the customer-info label.
    if (table == DataTable())
        showInfoLabel();
}

void TKalvo_LAVerkaufFrame::showInfoLabel()
{
    DbDataSet *order = DataTable();
    // The label shows only for a non-empty order whose InfoKunde flag is set.
    if (InfoKundeLabel)
        InfoKundeLabel->setVisible(order && !order->isEmpty() && GetFieldBool(order, QStringLiteral("InfoKunde")));
}

void TKalvo_LAVerkaufFrame::checkCustomerOrderNumber(DbDataSet &order, const QString &field)
{
    TETVerkauf *helper = ETVerkauf();
    tZeb_IniFile *ini = MainIniFile();
    // The section name comes from the helper, or ET-VERKAUF without it. The InternetKey setting
    // defaults to Internet.
    const QString section = helper ? helper->SectionName() : QStringLiteral("ET-VERKAUF");
    const QString internetKey =
        ini ? ini->ReadString(section, QStringLiteral("InternetKey"), QStringLiteral("Internet"))
            : QStringLiteral("Internet");
    DbField *number = order.findField(QStringLiteral("KundenAuftragNr"));
    if (!number)
        return;
    // An internet order needs the customer's number; the clerk is asked until
    // one is given (a bounded number of times: Cancel leaves it empty).
    for (int attempt = 0;
         attempt < 5 &&
         NeedsCustomerOrderNumber(number->asString(), GetFieldText(&order, QStringLiteral("EingangsArt")), internetKey);
         ++attempt) {
        // Each answer replaces the number with the trimmed input, and the loop condition asks
        // NeedsCustomerOrderNumber again.
        QString text;
        if (AskInput(this, text, TInputType::Text, 20110, QString()) != QMessageBox::Ok)
            break;
        number->setValue(text.trimmed());
    }
    // CleanCustomerOrderNumber runs on every call, whichever of the two fields changed.
    number->setValue(CleanCustomerOrderNumber(number->asString()));
    // The duplicate check runs only when KundenAuftragNr itself changed. The insert flag tells
    // DuplicateCustomerOrderWarning whether the order is new.
    if (!isField(field, "KundenAuftragNr") || !module_ || !module_->DataBase)
        return;
    const QString warning =
        DuplicateCustomerOrderWarning(*module_->DataBase, number->asString(), order.state() == DbDataSetState::Insert);
    // An empty warning means nothing is shown.
    if (!warning.isEmpty())
        ShowWarning(0, warning);
}

QString TKalvo_LAVerkaufFrame::addressLinkOf(const QString &field) const
{
    tZeb_IniFile *settings = TableSettings();
    if (!settings || !ETVerkauf())
        return {};
    // [DATALINKS] names each link's field in the order: "DATALINK1=KundenNummer:".
    for (const QString &link :
         ETVerkauf()->Settings().UpdateAdressDataLink.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString target = settings->ReadString(QStringLiteral("DATALINKS"), link.trimmed(), QString())
                                   .section(QLatin1Char(':'), 0, 0);
        if (!target.trimmed().isEmpty() && isField(field, target.trimmed().toLatin1().constData()))
            return link.trimmed();
    }
    return {};
}

void TKalvo_LAVerkaufFrame::searchAddress(DbDataSet &order, const QString &field)
{
    TETVerkauf *helper = ETVerkauf();
    const QString link = addressLinkOf(field);
    const QString number = GetFieldText(&order, field).trimmed();
    // Runs only when field is the target of an address link and holds a non-empty number.
    if (link.isEmpty() || number.isEmpty() || !module_)
        return;
    // A number of the address table is taken as it stands; for another one
    // the address mask opens (after question 10150) to create the address,
    // which the link then copies into the order.
    TZebDataSource *addresses = module_->DataSourceOfObject(QStringLiteral("Adressen"));
    // A separate DbTable on the order's database checks whether the number exists, rather than
    // moving the Adressen data source.
    DbTable known(order.database());
    known.setTableName(QStringLiteral("Adressen"));
    const bool exists = known.open() && known.locate({QStringLiteral("KundenNummer")}, {number}, false);
    if (!exists) {
        const TMaskFrameFactory addressMask = [](QWidget *parent) -> TZeb_DB_MaskInputFrame * {
            return new TZeb_DB_GenericMaskFrame(parent);
        };
        // If the data source is missing or ShowMaskWindow returns false, nothing further happens.
        // link, then ',', then field is passed as the mask window's link text.
        if (!addresses || !ShowMaskWindow(addressMask, link + QLatin1Char(',') + field, 10150, MASKWINDOW_LINKNEW,
                                          MASKWINDOW_MODAL | MASKWINDOW_LINKBACK, &order, addresses))
            return;
    }
    // SetInvoiceRecipient runs when KundenNummer itself changed, or after a new address was
    // created through the mask.
    if (isField(field, "KundenNummer") || !exists)
        helper->SetInvoiceRecipient(&order);
}

void TKalvo_LAVerkaufFrame::ApplyFieldChange(QWidget *control, int key)
{
    DbDataSet *order = DataTable();
    // Outside edit state, for a control of another data set, or without a database, only the base
    // handling runs.
    if (!order || !order->isEditing() || GetControlDataSet(control) != order || !module_ || !module_->DataBase) {
        TZeb_DB_MaskInputFrame::ApplyFieldChange(control, key);
        return;
    }
    // The control's value is written to the field first, so that every rule below reads the new
    // value.
    WriteControlToField(control);
    const QString field = GetControlFieldName(control);
    TETVerkauf *helper = ETVerkauf();
    // The steps run in this order: address lookup, customer-order-number check, delivery address,
    // order rules. Each later step sees what the earlier ones wrote.
    if (helper)
        searchAddress(*order, field);
    if (isField(field, "KundenAuftragNr") || isField(field, "EingangsArt"))
        checkCustomerOrderNumber(*order, field);
    if (helper)
        helper->SetDeliveryAddress(order, field, false);
    // A true result only sets repriceAfterStore_. The lines are repriced after the record is
    // stored, not during editing.
    if (ApplyOrderFieldChange(*order, *module_->DataBase, field, stored_))
        repriceAfterStore_ = true;
    // The controls first show what the rules wrote, so the base writes back no stale text.
    ShowFields();
    TZeb_DB_MaskInputFrame::ApplyFieldChange(control, key);
    // Shown again after the base handling, so that anything the base changed reaches the controls
    // as well.
    ShowFields();
    showInfoLabel();
}

void TKalvo_LAVerkaufFrame::BeforePostRecord(DbDataSet *table)
{
    // The base runs first. The insert flag and the tracking-number snapshot then go to
    // ApplyOrderBeforeStore.
    TZeb_DB_MaskInputFrame::BeforePostRecord(table);
    if (table == DataTable() && ETVerkauf())
        ApplyOrderBeforeStore(*table, *ETVerkauf(), table->state() == DbDataSetState::Insert, storedTracking_);
}

void TKalvo_LAVerkaufFrame::AfterPostRecord(DbDataSet *table, DbDataSetState previousState)
{
    TZeb_DB_MaskInputFrame::AfterPostRecord(table, previousState);
    if (table != DataTable() || !module_)
        return;
    // A changed price group, customer, language or VAT prices the lines anew.
    if (std::exchange(repriceAfterStore_, false)) {
        if (DbTable *lines = module_->Table(QStringLiteral("VerkaufMaterial")); lines && module_->OrderLines())
            module_->OrderLines()->RepriceOrder(*lines);
        ShowFields();
    }
    // A new snapshot after every store of the order, so that later changes compare against the
    // stored values.
    stored_ = RepricingFieldsOf(*table);
}

bool TKalvo_LAVerkaufFrame::HidePaidOrders(bool hide)
{
    auto *orders = qobject_cast<DbTable *>(DataTable());
    if (!orders)
        return false;
    // Asking for the state already in force returns true without touching the filter.
    if (hide == hidingPaid_)
        return true;
    if (hide) {
        // The current filter and its on/off flag are saved, so that showing paid orders again
        // restores exactly them.
        filterBefore_ = orders->filter();
        filteredBefore_ = orders->filtered();
        const QString paid = ETVerkauf() ? ETVerkauf()->Settings().ZahlStatus : QStringLiteral("BE");
        const QString field = ETVerkauf() ? ETVerkauf()->Settings().ZahlStatusFeld : QStringLiteral("ZahlStatus");
        // The code is bound by the filter parser; its quotes are doubled all the same.
        QString condition = QStringLiteral("(\"%1\" IS NULL OR \"%1\"<>'%2')")
                                .arg(field, QString(paid).replace(QLatin1Char('\''), QStringLiteral("''")));
        // With the defaults, the condition is ("ZahlStatus" IS NULL OR "ZahlStatus"<>'BE'). An
        // active filter F becomes (F) AND that condition.
        if (filteredBefore_ && !filterBefore_.trimmed().isEmpty())
            condition = QStringLiteral("(") + filterBefore_ + QStringLiteral(") AND ") + condition;
        if (!orders->setFilter(condition) || !orders->setFiltered(true))
            return false;
    } else if (!orders->setFilter(filterBefore_) || !orders->setFiltered(filteredBefore_)) {
        return false;
    }
    // The state changes only after the filter calls succeed.
    hidingPaid_ = hide;
    if (GridFrame())
        GridFrame()->Refresh();
    ShowFields();
    return true;
}

void TKalvo_LAVerkaufFrame::PrintOrder()
{
    DbDataSet *order = DataTable();
    if (!order || order->isEmpty())
        return;
    // The print form depends on the no-VAT flag and the order's EingangsArt.
    const QString form = DefaultPrintForm(GetFieldBool(order, QStringLiteral("RechnungKeineMwst")),
                                          GetFieldText(order, QStringLiteral("EingangsArt")));
    QString ignored;
    // Sends "table-name form" to the base frame's PRINT command; the result is ignored.
    Execute(QStringLiteral("PRINT"), GetDataTableName(order) + QLatin1Char(' ') + form, ignored);
}

bool TKalvo_LAVerkaufFrame::SelectLowerTab(const QString &caption)
{
    // Matches tab captions by prefix, ignoring case; the first match wins. For example, "status"
    // selects "Statusverlauf".
    const QString wanted = caption.trimmed();
    if (wanted.isEmpty())
        return false;
    for (int i = 0; i < PageControl_B->count(); ++i) {
        if (PageControl_B->tabText(i).startsWith(wanted, Qt::CaseInsensitive)) {
            PageControl_B->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

bool TKalvo_LAVerkaufFrame::Execute(const QString &command, const QString &parameters, QString &result)
{
    // Commands are trimmed and matched without regard to case.
    const QString word = command.trimmed().toUpper();
    if (word == QLatin1String("SELECT_TS_C"))
        return SelectLowerTab(parameters);
    if (word == QLatin1String("HIDEAUFTRAGDATA")) {
        // result reports whether the filter change succeeded, and the command always counts as
        // handled.
        result =
            HidePaidOrders(TextToBool(parameters.trimmed(), true)) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return true;
    }
    if (word == QLatin1String("SENDEMAIL")) {
        // No e-mail module in this program yet: the caller learns it failed.
        Log(0, QStringLiteral("SENDEMAIL: kein E-Mail-Modul vorhanden; ") + parameters, LOG_WARNING);
        result = QStringLiteral("FALSE");
        return true;
    }
    // BEZAHLT with SAMMELRECH anywhere in its parameters goes to the base frame. Otherwise the
    // order number is the part before the first '|': "4711|x" locates order 4711.
    if (word == QLatin1String("BEZAHLT") && !parameters.toUpper().contains(QLatin1String("SAMMELRECH"))) {
        DbDataSet *order = DataTable();
        const QString number = parameters.section(QLatin1Char('|'), 0, 0).trimmed();
        if (!order || !order->locate({QStringLiteral("AuftragNummer")}, {number}, false)) {
            // An order that cannot be found shows error 2309 with the number. The command still
            // counts as handled, with result FALSE.
            ShowError(2309, number);
            result = QStringLiteral("FALSE");
            return true;
        }
        ShowFields();
        // MarkPaid gets the order with three empty strings; result reports its success, or FALSE
        // without the helper.
        result = (ETVerkauf() && ETVerkauf()->MarkPaid(order, QString(), QString(), QString()))
                     ? QStringLiteral("TRUE")
                     : QStringLiteral("FALSE");
        return true;
    }
    return TZeb_DB_MaskInputFrame::Execute(command, parameters, result);
}

QString TKalvo_LAVerkaufFrame::Help(int index) const
{
    // Index 0 puts this frame's commands, separated by '|', in front of the base frame's list.
    if (index == 0)
        return QStringLiteral("SELECT_TS_C Reiter|SENDEMAIL Empfänger,Kunde,Referenz,AUTOSEND|BEZAHLT Auftrag|"
                              "HideAuftragData TRUE/FALSE|") +
               TZeb_DB_MaskInputFrame::Help(0);
    return TZeb_DB_MaskInputFrame::Help(index);
}

void TKalvo_LAVerkaufFrame::showEvent(QShowEvent *event)
{
    TZeb_DB_MaskInputFrame::showEvent(event);
    // Only the first showing queues the splitter sizing.
    if (std::exchange(sized_, true))
        return;
    // Queued so that it runs after layout has given the splitter its real sizes.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Without a width of the clerk's, the lines get a little less than half.
            tZeb_IniFile *desktop = DesktopIniFile();
            const QList<int> widths = SplitterPos->sizes();
            const int total = widths.value(0) + widths.value(1);
            if (total > 0 &&
                (!desktop || desktop->ReadInteger(objectName(), QStringLiteral("PosGroupBox_Width"), -1) <= 0))
                SplitterPos->setSizes({total * 56 / 100, total - total * 56 / 100});
        },
        Qt::QueuedConnection);
}

void TKalvo_LAVerkaufFrame::hideEvent(QHideEvent *event)
{
    // The open-items list goes to the invoice of the order the clerk leaves.
    DbDataSet *order = DataTable();
    // Read before the base hideEvent runs, and only from a non-empty order.
    const QString invoice =
        order && !order->isEmpty() ? GetFieldText(order, QStringLiteral("RechnungNr")).trimmed() : QString();
    if (!invoice.isEmpty())
        SendCommand(QStringLiteral("OP-LISTE"), QStringLiteral("OPLOCATE"), invoice);
    TZeb_DB_MaskInputFrame::hideEvent(event);
}

bool TKalvo_LAVerkaufFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StatusBox && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl with Return or keypad Enter saves the status, and the key does not reach the combo
        // box.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            SaveStatus();
            return true;
        }
        // A plain Down key opens the list. Down with modifiers is left to the base and the combo
        // box.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            StatusBox->showPopup();
            return true;
        }
    }
    return TZeb_DB_MaskInputFrame::eventFilter(watched, event);
}

void TKalvo_LAVerkaufFrame::restoreSettings()
{
    tZeb_IniFile *desktop = DesktopIniFile();
    if (!desktop)
        return;
    // The stored width is that of the lines side, splitter index 1.
    const int width = desktop->ReadInteger(objectName(), QStringLiteral("PosGroupBox_Width"), -1);
    if (width > 0) {
        // Once the frame has its real size, so that the width fits it.
        QMetaObject::invokeMethod(
            this,
            [this, width] {
                const QList<int> sizes = SplitterPos->sizes();
                const int total = sizes.value(0) + sizes.value(1);
                if (total > 0)
                    SplitterPos->setSizes({std::max(0, total - width), std::min(width, total)});
            },
            Qt::QueuedConnection);
    }
    // Set even when no width is stored, so that saveSettings may write from now on.
    settingsRestored_ = true;
}

void TKalvo_LAVerkaufFrame::saveSettings()
{
    tZeb_IniFile *desktop = DesktopIniFile();
    // Writes nothing if Open failed before restoreSettings ran.
    if (!desktop || !settingsRestored_)
        return;
    // Only a positive lines width is saved, so a collapsed lines pane keeps the earlier value.
    if (SplitterPos->sizes().value(1) > 0)
        desktop->WriteInteger(objectName(), QStringLiteral("PosGroupBox_Width"), SplitterPos->sizes().value(1));
}
