/*
 * Builds the open-items mask over the catalogue table OPListe. Open takes the table and its data
 * source from the domain module, builds three field pages, passes them to the base mask frame and
 * installs a status-colouring delegate in the main grid. Each time the frame is shown,
 * GotoCurrentOrderItem moves the list to the current order's invoice and copies the order's
 * InfoIntern note into a read-only memo. Bezahlt asks for a date and a payment type, then sends
 * ZAHLSTATUS_BE to ET-VERKAUF once for each chosen grid row. Import opens the payment-import
 * window, whose callback either refreshes the grid or locates an invoice.
 */
#include "domain/ui/Kalvo_LAOpListeFrame.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DataSource.h"
#include "data/Zeb_FieldConfigInput.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_OpenItems.h"
#include "domain/ui/Kalvo_MaskControls.h"
#include "domain/ui/Kalvo_OPListeZahlImportForm.h"
#include "ui/Zeb_Colours.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_EditTableFrame.h"
#include "ui/Zeb_GridDelegate.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The counter is a function-local static, so it is created on first use. It is returned by
// reference so that InstanceCount can add to it in place.
int &openItemFrames()
{
    static int count = 0;
    return count;
}

// Searches the data set's field definitions one by one, ignoring case. Returns the position in
// fieldDefs, or -1 when no field has that name; callers treat -1 as a missing field.
int fieldIndex(const DbDataSet *dataSet, const QString &name)
{
    const QList<DbFieldDef> defs = dataSet->fieldDefs();
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

double amountOf(const QVariant &value)
{
    return value.typeId() == qMetaTypeId<Money>() ? value.value<Money>().toDouble() : value.toDouble();
}

// Colours the invoice number of each row by its payment status ("Color-" +
// status, "Color-BEU" for an overpaid item) from the table's settings.
class OpenItemDelegate : public TXDGridDelegate {
public:
    // The grid is not owned by the delegate. Its model and data set are fetched again for every
    // painted cell, so a data set swapped later is still seen.
    OpenItemDelegate(TXDGridEditFrame *grid, QObject *parent) : TXDGridDelegate(parent), grid_(grid) {}

protected:
    // Runs for every painted cell but changes only cells of the column bound to RechnungNr. That
    // row's ZahlStatus and Restbetrag values choose the colour through OpenItemColour and the
    // table's settings file.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        TXDGridDelegate::initStyleOption(option, index);
        TXDGridModel *model = grid_->GridModel();
        DbDataSet *items = model->DataSet();
        // The column's field index is compared with RechnungNr's position in fieldDefs. Any other
        // column, or a model without a data set, keeps the base styling.
        if (!items || model->Columns().value(index.column()).field != fieldIndex(items, QStringLiteral("RechnungNr")))
            return;
        const QVariantList values = model->RowValues(index.row());
        const int status = fieldIndex(items, QStringLiteral("ZahlStatus"));
        const int rest = fieldIndex(items, QStringLiteral("Restbetrag"));
        // An empty row, or a data set that lacks either field, leaves the cell unstyled.
        if (values.isEmpty() || status < 0 || rest < 0)
            return;
        // Without table settings, nullptr goes to OpenItemColour. The rest amount goes through
        // amountOf, so Money columns and plain numeric columns both work.
        tIniVarFile *settings = GetTableSettings(items);
        const TColor colour =
            ColourFromText(OpenItemColour(settings ? settings->MainFile() : nullptr, values.value(status).toString(),
                                          amountOf(values.value(rest))),
                           clWindow);
        // clWindow is both the fallback for colour text that cannot be parsed and the sign that no
        // colour is configured. Such cells keep the normal background.
        if (colour == clWindow)
            return;
        const QColor shown = ToQColor(colour, option->palette);
        if (!shown.isValid())
            return;
        option->backgroundBrush = shown;
        // Text contrast by qGray, which is (11r+16g+5b)/32. Pure red gives 87, below 128, so the
        // text is white. Yellow (255,255,0) gives 215, so the text is black.
        option->palette.setColor(QPalette::Text, qGray(shown.rgb()) < 128 ? Qt::white : Qt::black);
    }

private:
    TXDGridEditFrame *grid_;
};

// Lays fields out in a grid with `columns` label/control pairs per row. A field the data set lacks
// is skipped without taking a slot, so the fields after it move up.
void addFields(QWidget *page, TZebDataSource *source,
               std::initializer_list<std::pair<const char *, const char *>> fields, int columns)
{
    auto *grid = new QGridLayout(page);
    DbDataSet *items = source->DataSet();
    int index = 0;
    for (const auto &[field, caption] : fields) {
        const QString name = QString::fromLatin1(field);
        const DbField *found = items ? items->findField(name) : nullptr;
        if (!found)
            continue;
        // With columns = 2, the fifth placed field (index 4) lands in row 2 at grid column 0, and
        // index 5 at grid column 2. The odd grid columns hold the controls.
        const int row = index / columns;
        const int column = (index % columns) * 2;
        // Boolean fields become bound check boxes and memo fields a labelled plain-text edit.
        // Every other type becomes a bound edit.
        if (found->def().type == DbFieldType::Boolean) {
            AddBoundCheck(grid, row, column, source, name, QString::fromUtf8(caption));
        } else if (found->def().type == DbFieldType::Memo) {
            auto *label = new QLabel(QString::fromUtf8(caption), page);
            auto *memo = new QPlainTextEdit(page);
            // The DBMemo_ prefix plus the field name gives each memo an object name that findChild
            // can look up.
            memo->setObjectName(QStringLiteral("DBMemo_") + name);
            // Tab moves focus instead of inserting a tab character, so keyboard travel through the
            // mask continues past the memo.
            memo->setTabChangesFocus(true);
            // The height is capped at 80 pixels so that a memo does not take over its page.
            memo->setMaximumHeight(80);
            label->setBuddy(memo);
            BindControl(memo, source, name);
            grid->addWidget(label, row, column, Qt::AlignRight | Qt::AlignTop);
            grid->addWidget(memo, row, column + 1);
        } else {
            AddBoundEdit(grid, row, column, source, name, QString::fromUtf8(caption));
        }
        ++index;
    }
    // The first row below the placed fields stretches, so the fields stay packed at the top. For
    // example, 11 placed fields in 2 columns fill rows 0–5, and row (11+1)/2 = 6 stretches.
    grid->setRowStretch((index + columns - 1) / columns, 1);
    // Only the control columns (odd grid indexes) stretch. Label columns keep their natural width.
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column * 2 + 1, 1);
}

} // namespace

TKalvo_LAOpListeFrame::TKalvo_LAOpListeFrame(QWidget *parent) : TZeb_DB_MaskInputFrame(parent)
{
    setObjectName(QStringLiteral("Kalvo_LAOpListeFrame"));
    // Registers the frame in the file-wide counter; the destructor takes it off again.
    InstanceCount(1);
}

TKalvo_LAOpListeFrame::~TKalvo_LAOpListeFrame()
{
    InstanceCount(-1);
}

int TKalvo_LAOpListeFrame::InstanceCount(int delta)
{
    // Returns the count after adding delta, so a delta of 0 just reads the current count.
    return openItemFrames() += delta;
}

bool TKalvo_LAOpListeFrame::Execute(const QString &command, const QString &parameters, QString &result)
{
    // Only IMPORT is handled here, compared without regard to case. Every other command goes to
    // the base mask frame.
    if (command.compare(QLatin1String("IMPORT"), Qt::CaseInsensitive) != 0)
        return TZeb_DB_MaskInputFrame::Execute(command, parameters, result);
    // form is nullptr when Import() returns nullptr, or when it returns a widget that is not a
    // TOPListeZahlImportForm.
    auto *form = qobject_cast<TOPListeZahlImportForm *>(Import());
    // An empty or blank parameter counts as success once the window exists. Otherwise the result
    // depends on LoadFile with the trimmed path.
    const bool loaded = form && (parameters.trimmed().isEmpty() || form->LoadFile(parameters.trimmed()));
    result = loaded ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // The return value tells whether the command was handled, that is, whether a window exists.
    // result tells whether the file loaded.
    return form != nullptr;
}

QWidget *TKalvo_LAOpListeFrame::CreateTabFrame(QWidget *page, const QString &caption, const QString &)
{
    // The tab frame needs the TDBM1 behind DBM(). A frame whose Open fails is deleted, so the
    // caller gets nullptr and never a half-built frame.
    auto *module = qobject_cast<TDBM1 *>(DBM());
    if (!module)
        return nullptr;
    auto *frame = new TKalvo_LAOpListeFrame(page);
    if (!frame->Open(*module, caption)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

bool TKalvo_LAOpListeFrame::Open(TDBM1 &module, const QString &handlerName)
{
    DbTable *items = module.OpenCatalogueTable(QStringLiteral("OPListe"));
    TZebDataSource *source = module.DataSourceOfObject(QStringLiteral("OPListe"));
    // The table and the data source must both exist before any member is set. On failure the
    // frame's state is left as it was.
    if (!items || !source)
        return false;
    module_ = &module;
    items_ = items;
    // The pages are built before InitMaskFrame runs, and the captions from TableSettings are
    // applied after it. This way the captions reach the controls that buildMask created.
    buildMask(source);
    InitMaskFrame(source, nullptr, handlerName);
    ApplyMaskCaptions(this, TableSettings());
    if (m_XDG_MainGrid) {
        // The status colours come with the grid's own editors: the editing
        // colour still follows the closing of an editor.
        QAbstractItemDelegate *own = m_XDG_MainGrid->XDBGrid->itemDelegate();
        // The delegate is parented to the grid frame, which therefore deletes it.
        auto *coloured = new OpenItemDelegate(m_XDG_MainGrid, m_XDG_MainGrid);
        connect(coloured, &QAbstractItemDelegate::closeEditor, own, &QAbstractItemDelegate::closeEditor);
        m_XDG_MainGrid->XDBGrid->setItemDelegate(coloured);
    }

    // Both actions are children of this frame, and so are their lambdas' connections. A triggered
    // action can therefore never call into a destroyed frame.
    Action_Bezahlt = new QAction(QStringLiteral("Bezahlt"), this);
    Action_Bezahlt->setObjectName(QStringLiteral("Action_Bezahlt"));
    Action_Bezahlt->setToolTip(QStringLiteral("markierte Posten als bezahlt verbuchen"));
    connect(Action_Bezahlt, &QAction::triggered, this, [this] { Bezahlt(); });
    Action_Import = new QAction(QStringLiteral("Import"), this);
    Action_Import->setObjectName(QStringLiteral("Action_Import"));
    Action_Import->setToolTip(QStringLiteral("Zahlungseingänge importieren"));
    connect(Action_Import, &QAction::triggered, this, [this] { Import(); });
    // A separator, then the two actions, are added after whatever the base frame's tool bar
    // already holds.
    ToolBar1->addSeparator();
    ToolBar1->addAction(Action_Bezahlt);
    ToolBar1->addAction(Action_Import);
    return true;
}

void TKalvo_LAOpListeFrame::buildMask(TZebDataSource *source)
{
    // The Rechnung page puts the invoice fields and the order's note side by side with stretch 3
    // to 2, roughly 60/40 of the width.
    QWidget *invoice = AddMaskPage(QStringLiteral("Rechnung"));
    auto *columns = new QHBoxLayout(invoice);
    auto *addressBox = new QGroupBox(QStringLiteral("Rechnung"), invoice);
    auto *infoBox = new QGroupBox(QStringLiteral("Info intern (Auftrag)"), invoice);
    infoBox->setObjectName(QStringLiteral("InfoInternBox"));
    columns->addWidget(addressBox, 3);
    columns->addWidget(infoBox, 2);
    addFields(addressBox, source,
              {{"RechnungNr", "Rechnung-Nr."},
               {"RechnungDatum", "Rechnungsdatum"},
               {"AuftragNummer", "Auftrag-Nr."},
               {"BelegArt", "Belegart"},
               {"RechnungKundenNr", "Kunden-Nr."},
               {"RechnungName", "Name"},
               {"RechnungName2", "Name 2"},
               {"RechnungStrasse", "Straße"},
               {"RechnungOrt", "Ort"},
               {"Sprache", "Sprache"},
               {"Preisgruppe", "Preisgruppe"}},
              2);
    // The order's own note: read here, changed only in the order.
    InfoInternMemo = new QPlainTextEdit(infoBox);
    // This memo is not bound to any field. GotoCurrentOrderItem fills it from the Verkauf table,
    // or clears it when there is no order.
    InfoInternMemo->setObjectName(QStringLiteral("InfoInternMemo"));
    InfoInternMemo->setReadOnly(true);
    (new QVBoxLayout(infoBox))->addWidget(InfoInternMemo);

    // The Zahlung page holds amounts, terms and payment state in two label/control pairs per row.
    // Fields the data set lacks are skipped by addFields.
    addFields(AddMaskPage(QStringLiteral("Zahlung")), source,
              {{"Netto", "Netto"},
               {"MwstSatz", "MwSt.-Satz %"},
               {"Mwstbetrag", "MwSt.-Betrag"},
               {"Brutto", "Brutto"},
               {"SkontoProzent", "Skonto %"},
               {"SkontoBetrag", "Betrag mit Skonto"},
               {"Zahlziel", "Zahlziel"},
               {"SkontoZahlziel", "Skonto-Zahlziel"},
               {"Restbetrag", "Restbetrag"},
               {"ZahlStatus", "Zahlstatus"},
               {"BezahltDatum", "Bezahlt am"},
               {"Zahlart", "Zahlart"},
               {"Zahlbetrag", "Zahlbeträge"},
               {"Bemerkung", "Bemerkung"}},
              2);
    // The dunning and import fields go on a third page, using the same two-column layout.
    addFields(AddMaskPage(QStringLiteral("Mahnung / Import")), source,
              {{"Konto", "Konto"},
               {"GegenKonto", "Gegenkonto"},
               {"Mahnstufe", "Mahnstufe"},
               {"Mahnsperre", "Mahnsperre"},
               {"Mahndatum1", "1. Mahnung"},
               {"Mahndatum2", "2. Mahnung"},
               {"Mahndatum3", "3. Mahnung"},
               {"ImportDatum", "Importiert am"},
               {"ImportDatei", "Importdatei"},
               {"Importverbucht", "Import verbucht"}},
              2);
}

void TKalvo_LAOpListeFrame::showEvent(QShowEvent *event)
{
    // The base showEvent runs first. After that, every showing looks up the current order's item
    // again.
    TZeb_DB_MaskInputFrame::showEvent(event);
    GotoCurrentOrderItem();
    // GiveMaskTheLargerPart is retried on each showing until it reports success. After that the
    // clerk's sizing is left alone.
    if (!sized_)
        sized_ = GiveMaskTheLargerPart(this);
}

bool TKalvo_LAOpListeFrame::LocateItem(const QString &invoice)
{
    // Refuses while the item table is editing, so a locate never moves away from an unsaved
    // record. A blank invoice number also returns false without searching.
    if (!items_ || invoice.trimmed().isEmpty() || items_->isEditing())
        return false;
    if (!items_->locate({QStringLiteral("RechnungNr")}, {invoice.trimmed()}, false))
        return false;
    // Shows the located record's values in the mask controls.
    ShowFields();
    return true;
}

bool TKalvo_LAOpListeFrame::GotoCurrentOrderItem()
{
    // module_ is a QPointer, so a module that has been destroyed yields nullptr here, and the code
    // takes the empty path.
    DbTable *orders = module_ ? module_->Table(QStringLiteral("Verkauf")) : nullptr;
    if (!orders || !orders->isOpen() || orders->isEmpty()) {
        // Cleared so that no note from an earlier order stays visible.
        InfoInternMemo->clear();
        return false;
    }
    // The note is set even when no open item matches the order's invoice number. Only the return
    // value then reports the failed locate.
    InfoInternMemo->setPlainText(GetFieldText(orders, QStringLiteral("InfoIntern")));
    return LocateItem(GetFieldText(orders, QStringLiteral("RechnungNr")));
}

QList<int> TKalvo_LAOpListeFrame::selectedRows() const
{
    QList<int> rows;
    if (!m_XDG_MainGrid)
        return rows;
    // selectedRows() of the selection model counts only rows selected in every column. Partly
    // selected rows are not included.
    for (const QModelIndex &index : m_XDG_MainGrid->XDBGrid->selectionModel()->selectedRows())
        rows << index.row();
    // Sorted ascending, so rows are booked from top to bottom whatever order the clerk selected
    // them in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TKalvo_LAOpListeFrame::Bezahlt()
{
    // Nothing is booked on a closed or empty table, or while a record is being edited.
    if (!items_ || !items_->isOpen() || items_->isEmpty() || items_->isEditing())
        return false;
    // The date dialog opens on today's date.
    QDate date = QDate::currentDate();
    // Where nobody can answer, today stands.
    if (!PickDate(this, date, MessageText(2301, QString()), date) && !DialogsNeverBlock())
        return false;
    tIniVarFile *settings = GetTableSettings(items_);
    // A payment-type choice is offered only when at least two types are configured and the table
    // has a Zahlart field. Otherwise type stays empty.
    QStringList types = InputDefaultItems(QStringLiteral("Zahlart"), settings ? settings->MainFile() : nullptr);
    QString type;
    if (types.size() > 1 && items_->findField(QStringLiteral("Zahlart"))) {
        QString chosen;
        if (ChooseFromList(this, types, 0, false, MessageText(2308, QString()), TColor(), chosen) >= 0)
            type = ExtractWord(1, chosen, QStringLiteral(" "));
        else if (!DialogsNeverBlock())
            return false;
    }
    // The parameters are table name, date as dd.MM.yyyy and type, joined by semicolons. An empty
    // type leaves a trailing semicolon.
    const QString parameters = GetTableName(items_, 0) + QLatin1Char(';') +
                               date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(';') + type;
    QList<int> rows = selectedRows();
    // Without a full-row selection, the grid's current row is used instead.
    if (rows.isEmpty() && m_XDG_MainGrid)
        rows << m_XDG_MainGrid->CurrentRow();
    bool booked = false;
    for (const int row : std::as_const(rows)) {
        // A negative row skips positioning, but the command is still sent for the data set's
        // current record.
        if (m_XDG_MainGrid && row >= 0) {
            // The parameters name only table, date and type. So the row has to be made current and
            // the data set synchronised before the command is sent.
            m_XDG_MainGrid->GotoRow(row);
            m_XDG_MainGrid->SyncDataSet();
            // A filtered list shows a copy: the item table goes to its row.
            if (m_XDG_MainGrid->Mode() != TGridMode::Table && !m_XDG_MainGrid->GetBaseTable())
                continue;
        }
        // booked becomes true if the command succeeds for any one row. Failures on other rows are
        // not reported separately.
        if (SendCommand(QStringLiteral("ET-VERKAUF"), QStringLiteral("ZAHLSTATUS_BE"), parameters))
            booked = true;
    }
    // The grid is refreshed and the fields shown once, after all rows, so that status and rest
    // amounts written by the booking appear.
    if (m_XDG_MainGrid)
        m_XDG_MainGrid->Refresh();
    ShowFields();
    return booked;
}

QWidget *TKalvo_LAOpListeFrame::Import()
{
    if (!items_)
        return nullptr;
    // The frame is held in a QPointer, so a callback that arrives after the frame is destroyed
    // does nothing.
    QPointer<TKalvo_LAOpListeFrame> self(this);
    // ShowFor gets the item table and a callback that takes an invoice number.
    return TOPListeZahlImportForm::ShowFor(*items_, [self](const QString &invoice) {
        if (!self)
            return;
        // An empty invoice: the window booked, the list reads the items again.
        if (invoice.isEmpty() && self->m_XDG_MainGrid)
            self->m_XDG_MainGrid->Refresh();
        else
            self->LocateItem(invoice);
    });
}
