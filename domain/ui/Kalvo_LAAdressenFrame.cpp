/*
 * Builds the address mask: labelled field pages created from field/caption lists, and beside them
 * a splitter holding tabs for contacts, special prices and bought articles. Open opens the
 * catalogue tables, builds and binds the mask, makes the two detail lists report to this frame as
 * owner, and sets up a read-only clone of the order lines. The clone is linked to the current
 * address only while its tab is shown. The overridden edit, insert, post, update, field-change,
 * key and delete steps call the address rules on the mask's own table. The detail tab index and
 * the detail box's width are restored after Open and saved in the destructor, per object name, in
 * the desktop ini file.
 */
#include "domain/ui/Kalvo_LAAdressenFrame.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_TableSettings.h"
#include "domain/Kalvo_AddressRules.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_Stammdaten.h"
#include "domain/ui/Kalvo_DetailListFrame.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_MaskEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The detail tab that links the order lines to the address.
constexpr int kTabGekaufteArtikel = 2;

// A function-local counter shared by all address frames.
int &addressFrames()
{
    static int count = 0;
    return count;
}

// The field name is read as Latin-1 and the caption as UTF-8, so captions may hold umlauts.
struct FieldCaption {
    const char *field;
    const char *caption;
};

// Lays the fields out in label/control pairs, `columns` pairs per row; fields
// the table lacks are left out.
void addFields(QWidget *page, TZebDataSource *source, std::initializer_list<FieldCaption> fields, int columns = 1)
{
    // The grid becomes the page's layout; the fields fill it from the top left.
    auto *layout = new QGridLayout(page);
    DbDataSet *dataSet = source->DataSet();
    // The mask's captions are the table's mask field names, so that the
    // field properties can change them; these are the first ones.
    tIniVarFile *file = GetTableSettings(dataSet);
    tZeb_IniFile *settings = file ? file->MainFile() : nullptr;
    const QString captions = QStringLiteral("MASKFIELDNAMES");
    int index = 0;
    for (const FieldCaption &entry : fields) {
        const QString name = QString::fromLatin1(entry.field);
        const DbField *field = dataSet ? dataSet->findField(name) : nullptr;
        if (!field)
            continue;
        const QString caption = QString::fromUtf8(entry.caption);
        // A caption is written only when the MASKFIELDNAMES section lacks that field, so changed
        // captions survive.
        if (settings && !settings->ValueExists(captions, name))
            settings->WriteString(captions, name, caption);
        QWidget *control = nullptr;
        // The control follows the field type: booleans get a check box, memos a plain text edit of
        // at most 90 pixels, everything else a mask edit.
        if (field->def().type == DbFieldType::Boolean) {
            auto *box = new QCheckBox(caption, page);
            control = box;
        } else if (field->def().type == DbFieldType::Memo) {
            auto *memo = new QPlainTextEdit(page);
            memo->setMaximumHeight(90);
            memo->setTabChangesFocus(true);
            control = memo;
        } else {
            auto *edit = new TxMaskEdit(page);
            edit->xFieldLabel = caption;
            control = edit;
        }
        control->setObjectName(QStringLiteral("DBEdit_") + name);
        BindControl(control, source, name);
        // Each pair takes two grid columns; with columns 2, index 3 goes to row 1, label column 2,
        // control column 3.
        const int row = index / columns;
        const int column = (index % columns) * 2;
        // A check box shows its own caption, so it gets no label, only the control column.
        if (qobject_cast<QCheckBox *>(control)) {
            layout->addWidget(control, row, column + 1);
        } else {
            auto *label = new QLabel(caption, page);
            label->setBuddy(control);
            layout->addWidget(label, row, column, Qt::AlignRight | Qt::AlignTop);
            layout->addWidget(control, row, column + 1);
        }
        ++index;
    }
    // The row after the last one takes the spare height: 17 placed fields in 2 columns fill rows 0
    // to 8, and row 9 stretches. Skipped fields do not count.
    layout->setRowStretch((index + columns - 1) / columns, 1);
    // Only the control columns stretch; the label columns keep their natural width.
    for (int column = 0; column < columns; ++column)
        layout->setColumnStretch(column * 2 + 1, 1);
}

} // namespace

TKalvo_LAAdressenFrame::TKalvo_LAAdressenFrame(QWidget *parent) : TZeb_DB_MaskInputFrame(parent)
{
    setObjectName(QStringLiteral("Kalvo_LAAdressenFrame"));
    InstanceCount(1);

    // The detail lists stand beside the mask pages, whatever page is shown.
    SplitterDetails = new QSplitter(Qt::Horizontal, Panel1);
    SplitterDetails->setObjectName(QStringLiteral("SplitterDetails"));
    // PageControl_A leaves Panel1's layout and moves into the splitter, which then takes its
    // place, so the pages and the details share the width 5:4.
    Panel1->layout()->removeWidget(PageControl_A);
    SplitterDetails->addWidget(PageControl_A);
    AnsprechGroupBox = new QGroupBox(QStringLiteral("Details"), SplitterDetails);
    AnsprechGroupBox->setObjectName(QStringLiteral("AnsprechGroupBox"));
    SplitterDetails->addWidget(AnsprechGroupBox);
    SplitterDetails->setStretchFactor(0, 5);
    SplitterDetails->setStretchFactor(1, 4);
    Panel1->layout()->addWidget(SplitterDetails);

    PageControl_3 = new QTabWidget(AnsprechGroupBox);
    PageControl_3->setObjectName(QStringLiteral("PageControl_3"));
    (new QVBoxLayout(AnsprechGroupBox))->addWidget(PageControl_3);
    // The page name carries the prefix "TS_", which SelectDetailTab strips with mid(3).
    auto addDetailPage = [this](const QString &name, const QString &caption) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("TS_") + name);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        PageControl_3->addTab(page, caption);
        return page;
    };
    // The order of these three tabs puts the bought articles at index 2, the value of
    // kTabGekaufteArtikel.
    QWidget *contacts = addDetailPage(QStringLiteral("Ansprechpartner"), QStringLiteral("Ansprechpartner"));
    AnsprechpartnerFrame = new TKalvo_AnsprechpartnerFrame(contacts);
    contacts->layout()->addWidget(AnsprechpartnerFrame);
    QWidget *prices = addDetailPage(QStringLiteral("Sonderpreisliste"), QStringLiteral("Sonderpreise"));
    SonderpreislisteFrame = new TKalvo_SonderpreislisteFrame_1(prices);
    prices->layout()->addWidget(SonderpreislisteFrame);
    QWidget *bought = addDetailPage(QStringLiteral("GekaufteArtikel"), QStringLiteral("gekaufte Artikel"));
    GekaufteArtikelGrid = new TXDGridEditFrame(bought);
    GekaufteArtikelGrid->setObjectName(QStringLiteral("XDG_GekaufteArtikel"));
    bought->layout()->addWidget(GekaufteArtikelGrid);
    connect(PageControl_3, &QTabWidget::currentChanged, this, &TKalvo_LAAdressenFrame::detailTabChanged);
}

TKalvo_LAAdressenFrame::~TKalvo_LAAdressenFrame()
{
    // Settings are saved before the counter drops; the QPointer members are null if the module or
    // clone is already gone, so the clone goes back to the module only while both exist.
    saveSettings();
    InstanceCount(-1);
    if (module_ && bought_) {
        TZebDataSource *clone = bought_;
        module_->FreeCloneDataSource(clone);
    }
}

int TKalvo_LAAdressenFrame::InstanceCount(int delta)
{
    return addressFrames() += delta;
}

QWidget *TKalvo_LAAdressenFrame::CreateTabFrame(QWidget *page, const QString &caption, const QString &)
{
    auto *module = qobject_cast<TDBM1 *>(DBM());
    // Without a TDBM1 module no address frame is made.
    if (!module)
        return nullptr;
    auto *frame = new TKalvo_LAAdressenFrame(page);
    // A frame whose tables fail to open is deleted at once, and the caller gets nullptr.
    if (!frame->Open(*module, caption)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

bool TKalvo_LAAdressenFrame::Open(TDBM1 &module, const QString &handlerName)
{
    DbTable *addresses = module.OpenCatalogueTable(QStringLiteral("Adressen"));
    DbTable *contacts = module.OpenCatalogueTable(QStringLiteral("Ansprechpartner"));
    DbTable *prices = module.OpenCatalogueTable(QStringLiteral("Sonderpreisliste"));
    TZebDataSource *source = module.DataSourceOfObject(QStringLiteral("Adressen"));
    // Any missing table or source returns before module_ is set and before any mask is built.
    if (!addresses || !contacts || !prices || !source)
        return false;
    module_ = &module;
    // The mask's controls exist and are bound to the source before the frame is initialised.
    buildMask(source);
    DetailTables = QStringList{contacts->tableName(), prices->tableName()};
    InitMaskFrame(source, nullptr, handlerName);
    // HandlerName is set only by InitMaskFrame above, so the lists get their owner afterwards, and
    // before their own initialisation.
    for (TKalvo_DetailListFrame *list : {static_cast<TKalvo_DetailListFrame *>(AnsprechpartnerFrame),
                                         static_cast<TKalvo_DetailListFrame *>(SonderpreislisteFrame)}) {
        list->SetOwnerHandler(HandlerName());
    }
    // An empty handler name lets each list take its table's name.
    AnsprechpartnerFrame->InitMaskFrame(module.DataSourceOfObject(QStringLiteral("Ansprechpartner")), nullptr,
                                        QString());
    SonderpreislisteFrame->InitMaskFrame(module.DataSourceOfObject(QStringLiteral("Sonderpreisliste")), nullptr,
                                         QString());

    // The bought articles: the order lines of the customer, on a copy of the
    // order-line table of its own, so that an order open elsewhere keeps its
    // lines. The copy is read-only: it shows what was sold.
    DbTable *lines = module.Table(QStringLiteral("VerkaufMaterial"));
    if (lines) {
        bought_ = module.CloneDataSource(lines->tableName(), false, nullptr, nullptr, false);
        bought_->setParent(this);
        if (auto *copy = qobject_cast<DbTable *>(bought_->DataSet())) {
            // The copy is indexed and linked by KundenNummer, but its master source is set only in
            // detailTabChanged.
            copy->setIndexFieldNames(QStringLiteral("KundenNummer"));
            copy->setMasterFields(QStringLiteral("KundenNummer"));
            for (DbBeforeHooks *refused :
                 {&copy->events.beforeInsert, &copy->events.beforeEdit, &copy->events.beforeDelete}) {
                // All three hooks refuse every change to the copy, keyed on this frame.
                refused->set(this, [](DbDataSet &) { return false; });
            }
        }
    }
    // Without a clone, the bought-articles tab stays disabled.
    PageControl_3->setTabEnabled(kTabGekaufteArtikel, bought_ != nullptr);
    // Restored last, once the tabs and their enabled state are final.
    restoreSettings();
    return true;
}

void TKalvo_LAAdressenFrame::buildMask(TZebDataSource *source)
{
    // Each addFields call leaves out fields that Adressen lacks, so a smaller table yields a
    // shorter page.
    QWidget *address = AddMaskPage(QStringLiteral("Adresse"));
    auto *columns = new QHBoxLayout(address);
    auto *nameBox = new QGroupBox(QStringLiteral("Anschrift"), address);
    auto *contactBox = new QGroupBox(QStringLiteral("Kommunikation"), address);
    columns->addWidget(nameBox, 3);
    columns->addWidget(contactBox, 2);
    addFields(nameBox, source,
              {{"KundenNummer", "Kunden-Nr."},
               {"Matchcode", "Matchcode"},
               {"Anrede", "Anrede"},
               {"Titel", "Titel"},
               {"Vorname", "Vorname"},
               {"Name", "Name"},
               {"Namezusatz", "Namenszusatz"},
               {"Strasse", "Straße"},
               {"Plz", "PLZ"},
               {"Ort", "Ort"},
               {"LandesCode", "Landescode"},
               {"Land", "Land"},
               {"Name2", "Anschrift (Druck)"}});
    addFields(contactBox, source,
              {{"Telefon", "Telefon"},
               {"Telefon2", "Telefon 2"},
               {"Handy", "Handy"},
               {"Fax", "Fax"},
               {"E_Mail", "E-Mail"},
               {"Internet", "Internet"}});
    addFields(AddMaskPage(QStringLiteral("Sonstiges")), source,
              {{"LiefKundenNummer", "Lieferadresse (Kd.-Nr.)"},
               {"RechAn", "Rechnung an (Kd.-Nr.)"},
               {"Sprache", "Sprache"},
               {"AngelegtAm", "Angelegt am"},
               {"LetzteAenderung", "Letzte Änderung"},
               {"Postfach", "Postfach"},
               {"Postfach_Plz", "Postfach PLZ"},
               {"Postfach_Ort", "Postfach Ort"},
               {"Reserve1", "Reserve 1"},
               {"Reserve2", "Reserve 2"}},
              2);
    addFields(AddMaskPage(QStringLiteral("Konditionen")), source,
              {{"Zahlungsart", "Zahlungsart"},
               {"Zahlziel", "Zahlziel (Tage)"},
               {"SkontoZahlziel", "Skontofrist (Tage)"},
               {"Skonto", "Skonto %"},
               {"Preisgruppe", "Preisgruppe"},
               {"KundenGruppe", "Kundengruppe (Staffel)"},
               {"Waehrung", "Währung"},
               {"Mahnsperre", "Mahnsperre"},
               {"KeineMwst", "keine MwSt."},
               {"Hauptlager", "Hauptlager"},
               {"Postfachaddresse", "Postfachadresse"},
               {"Liefersperre", "Liefersperre"},
               {"Inaktiv", "Inaktiv"},
               {"InfoKunde", "Info beim Auftrag zeigen"},
               {"Auswahl1", "Auswahl 1"},
               {"Auswahl2", "Auswahl 2"},
               {"Auswahl3", "Auswahl 3"}},
              2);
    addFields(AddMaskPage(QStringLiteral("Bankverbindung")), source,
              {{"BuchhaltKonto", "Buchhaltungskonto"},
               {"BuchhaltGegenKonto", "Gegenkonto"},
               {"Bankname", "Bank"},
               {"Bankleitzahl", "Bankleitzahl"},
               {"Kontonummer", "Kontonummer"},
               {"IBAN", "IBAN"},
               {"BIC", "BIC"}});
    addFields(AddMaskPage(QStringLiteral("Webshop")), source,
              {{"ShopKunde", "Webshop-Kunde"},
               {"ShopNeuKunde", "Neukunde aus dem Webshop"},
               {"ShopKundenNr", "Shop-Kundennummer"},
               {"ShopAnmeldung", "Angemeldet am"},
               {"ShopUpdateImport", "Letzter Import"}});
}

bool TKalvo_LAAdressenFrame::Execute(const QString &command, const QString &parameters, QString &result)
{
    // Commands are compared in upper case; parameters keep their case.
    const QString word = command.toUpper();
    // SELECT_TS_D is what the detail lists send from their ActivateFrame.
    if (word == QLatin1String("SELECT_TS_D"))
        return SelectDetailTab(parameters.trimmed());
    // ACTIVATE_TS naming another handler is answered here without the base; an empty name or this
    // frame's own name goes on to the base.
    if (word == QLatin1String("ACTIVATE_TS") && !parameters.trimmed().isEmpty() &&
        parameters.trimmed().compare(HandlerName(), Qt::CaseInsensitive) != 0) {
        // Another handler to be activated: its detail tab comes to the front.
        SelectDetailTab(ExtractWord(1, parameters.trimmed(), QStringLiteral("_")));
        return true;
    }
    if (!IsImportUpdate(command, parameters))
        return TZeb_DB_MaskInputFrame::Execute(command, parameters, result);
    // Only for this command: the commands it sends on the way (CHECKACCESS) come back here.
    importUpdate_ = true;
    const bool handled = TZeb_DB_MaskInputFrame::Execute(command, parameters, result);
    importUpdate_ = false;
    return handled;
}

bool TKalvo_LAAdressenFrame::SelectDetailTab(const QString &prefix)
{
    if (prefix.isEmpty())
        return false;
    for (int i = 0; i < PageControl_3->count(); ++i) {
        // Both the page name without "TS_" and the tab text are compared: "Sonder" matches
        // "Sonderpreisliste" and "Sonderpreise".
        const QString name = PageControl_3->widget(i)->objectName().mid(3);
        if (name.startsWith(prefix, Qt::CaseInsensitive) ||
            PageControl_3->tabText(i).startsWith(prefix, Qt::CaseInsensitive)) {
            // A matching but disabled tab is not shown, yet the call still returns true.
            if (PageControl_3->isTabEnabled(i))
                PageControl_3->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void TKalvo_LAAdressenFrame::OnBeginEdit(DbDataSet *table)
{
    // Before the snapshot, so that a name block filled in now alone is no change to store.
    if (table == DataTable())
        ApplyAddressNameBlock(table);
    TZeb_DB_MaskInputFrame::OnBeginEdit(table);
}

void TKalvo_LAAdressenFrame::OnBeginInsert(DbDataSet *table)
{
    TZeb_DB_MaskInputFrame::OnBeginInsert(table);
    // Runs after the base has begun the insert, so the new-record rules fill the fresh row.
    if (table == DataTable())
        ApplyAddressNewRecord(table);
}

void TKalvo_LAAdressenFrame::BeforePostRecord(DbDataSet *table)
{
    TZeb_DB_MaskInputFrame::BeforePostRecord(table);
    // The store rules run after the base checks, on the mask's own table only.
    if (table == DataTable())
        ApplyAddressBeforeStore(table);
}

void TKalvo_LAAdressenFrame::UpdateDataset(DbDataSet *table, int mode)
{
    TZeb_DB_MaskInputFrame::UpdateDataset(table, mode);
    // Only the mask's own table, while editing and with a database, gets the address rules, in
    // import mode during UPDATEDATASET.
    if (table && table == DataTable() && table->isEditing() && module_ && module_->DataBase)
        ApplyAddressUpdate(table, *module_->DataBase, importUpdate_);
}

void TKalvo_LAAdressenFrame::ApplyFieldChange(QWidget *control, int key)
{
    DbDataSet *table = DataTable();
    if (table && table->isEditing() && GetControlDataSet(control) == table && module_ && module_->DataBase) {
        // The control's value is written to the field first, so the rules see what was typed.
        WriteControlToField(control);
        ApplyAddressFieldChange(table, GetControlFieldName(control), *module_->DataBase);
    }
    TZeb_DB_MaskInputFrame::ApplyFieldChange(control, key);
    // Shows the fields the rules may have derived.
    ShowFields();
}

bool TKalvo_LAAdressenFrame::FieldKeyDown(QWidget *control, int key, Qt::KeyboardModifiers shift)
{
    DbDataSet *table = DataTable();
    // F3 without modifiers in the KundenNummer field, while editing, draws the next number.
    if (key == Qt::Key_F3 && shift == Qt::NoModifier && table && table->isEditing() && module_ && module_->DataBase &&
        GetControlFieldName(control).compare(QLatin1String("KundenNummer"), Qt::CaseInsensitive) == 0) {
        DbField *field = GetControlField(control);
        // Only an empty field whose control holds nothing untyped gets a number; a number already
        // entered is kept.
        if (field && field->asString().trimmed().isEmpty() && !ControlDiffersFromField(control)) {
            field->setValue(GetStammWert(*module_->DataBase, QStringLiteral("KundenNr"), true, true));
            ShowFields();
            return true;
        }
    }
    return TZeb_DB_MaskInputFrame::FieldKeyDown(control, key, shift);
}

bool TKalvo_LAAdressenFrame::DeleteDataSet(DbDataSet *table, bool ask, bool confirm)
{
    // The base refuses what may not be deleted at all before anything is asked.
    if (!table || table != DataTable() || table->isEmpty() || table->isEditing() || NoDelete ||
        RecordLocked(table, false) || !module_ || !module_->DataBase)
        return TZeb_DB_MaskInputFrame::DeleteDataSet(table, ask, confirm);
    DbField *key = table->findField(QStringLiteral("KundenNummer"));
    AddressDependents counts;
    // A refused confirmation cancels the delete without asking again.
    if (!ConfirmAddressDelete(*module_->DataBase, key ? key->asString() : QString(), &counts))
        return false;
    // Question 20001 was the confirmation when something hangs on the address.
    return TZeb_DB_MaskInputFrame::DeleteDataSet(table, ask, confirm && !counts.any());
}

void TKalvo_LAAdressenFrame::Dataset_DeleteCleanup(DbDataSet *table)
{
    // After the base cleanup, the contact and special-price rows of the deleted address are
    // deleted as well.
    TZeb_DB_MaskInputFrame::Dataset_DeleteCleanup(table);
    if (!module_ || table != DataTable())
        return;
    for (const char *detail : {"Ansprechpartner", "Sonderpreisliste"}) {
        if (DbTable *rows = module_->Table(QString::fromLatin1(detail)))
            module_->DeleteDetailData(table, rows);
    }
}

void TKalvo_LAAdressenFrame::detailTabChanged(int index)
{
    auto *copy = bought_ ? qobject_cast<DbTable *>(bought_->DataSet()) : nullptr;
    if (!copy)
        return;
    // Any other tab unlinks and closes the copy.
    if (index != kTabGekaufteArtikel) {
        // Off its tab the copy follows nothing, so moving through addresses reads no order lines.
        copy->setMasterSource(nullptr);
        copy->close();
        return;
    }
    // The copy follows the mask's table again and is opened if closed; a failed open leaves the
    // grid as it was.
    copy->setMasterSource(DataTable());
    if (!copy->isOpen() && !copy->open())
        return;
    // The grid is bound once, read-only with its add, edit and delete actions hidden; later visits
    // only refresh it.
    if (!GekaufteArtikelGrid->Table()) {
        GekaufteArtikelGrid->InitFrame(copy);
        GekaufteArtikelGrid->XDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (QAction *change :
             {GekaufteArtikelGrid->Action_Add, GekaufteArtikelGrid->Action_Edit, GekaufteArtikelGrid->Action_Delete})
            change->setVisible(false);
    } else {
        GekaufteArtikelGrid->Refresh();
    }
}

void TKalvo_LAAdressenFrame::restoreSettings()
{
    tZeb_IniFile *desktop = DesktopIniFile();
    if (!desktop)
        return;
    const QString section = objectName();
    // A stored index out of range or on a disabled tab is ignored, leaving the first tab.
    const int tab = desktop->ReadInteger(section, QStringLiteral("PageControl_3.TabIndex"), 0);
    if (tab >= 0 && tab < PageControl_3->count() && PageControl_3->isTabEnabled(tab))
        PageControl_3->setCurrentIndex(tab);
    // No stored width (-1) or a width of 0 keeps the splitter's stretch split.
    const int width = desktop->ReadInteger(section, QStringLiteral("AnsprechGroupBox_Width"), -1);
    if (width > 0) {
        // Once the frame has its real size, so that the width fits it.
        QMetaObject::invokeMethod(
            this,
            [this, width] {
                // The detail box gets the stored width, capped by the total: total 900 and width
                // 400 give {500, 400}, width 1200 gives {0, 900}.
                const QList<int> sizes = SplitterDetails->sizes();
                const int total = sizes.value(0) + sizes.value(1);
                if (total > 0)
                    SplitterDetails->setSizes({std::max(0, total - width), std::min(width, total)});
            },
            Qt::QueuedConnection);
    }
    // From here on the destructor may save; a frame whose Open failed never restores and so never
    // overwrites the stored values.
    settingsRestored_ = true;
}

void TKalvo_LAAdressenFrame::saveSettings()
{
    tZeb_IniFile *desktop = DesktopIniFile();
    if (!desktop || !settingsRestored_)
        return;
    const QString section = objectName();
    desktop->WriteInteger(section, QStringLiteral("PageControl_3.TabIndex"), PageControl_3->currentIndex());
    // A collapsed detail box (width 0) is not saved, so the last width stays stored.
    if (SplitterDetails->sizes().value(1) > 0)
        desktop->WriteInteger(section, QStringLiteral("AnsprechGroupBox_Width"), SplitterDetails->sizes().value(1));
}
