/*
 * A window for booking goods received: a delivery note header, an input line for one article and a
 * list of the lines still to book. The frame keeps a StockReceipt that owns the lines and the
 * current input. Before each receipt call the widgets are copied into it (readNote, readInput);
 * afterwards writeInput copies it back, and showLines redraws the list and enables the booking
 * button only while unbooked lines exist. The form is opened through Open, which keeps at most one
 * window and refills its frame from each request. Closing asks the frame first and saves the
 * list's column layout to the settings file.
 */
#include "domain/ui/Kalvo_LagerzugangForm.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MessageController.h"
#include "data/Zeb_DBNames.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "domain/Kalvo_Units.h"
#include "ui/Zeb_ColumnGrid.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kLager = QStringLiteral("Lager");
const QString kHeaderKey = QStringLiteral("LagerZugangHeader");
// Columns are separated by '|' and give caption and width first: 0 check box, 1 ArtikelNr, 2
// Menge, 3 EK-Preis, 4 Gewicht, 5 Einheit, then Ersatztyp and Bemerkung. These positions must
// match the column constants below.
const QString kDefaultHeader = QStringLiteral(" :20:2:NXCheckBox|ArtikelNr:120|Menge:60:2|EK-Preis:60:>:NXNUMBER:#0.00 "
                                              "€|Gewicht:60:>:NXNUMBER:#0.000|Einheit:60|Ersatztyp:80|Bemerkung:120");
constexpr QChar kSeparator = QLatin1Char('|');
// List columns of the price, weight and unit.
constexpr int kPriceColumn = 3;
constexpr int kWeightColumn = 4;
constexpr int kUnitColumn = 5;

bool HasField(DbDataSet *table, const char *field)
{
    return table && table->findField(QString::fromLatin1(field));
}

// The article's purchase price, -1 when the article is not found or the
// table has no price.
double ArticlePrice(DbDataSet *articles, const QString &article)
{
    // Reads the current record only and moves no cursor. For example, a current record "4711 "
    // trims to "4711" and matches the article "4711", giving its price, while any other current
    // article gives -1.
    if (!articles || article.isEmpty() || !HasField(articles, "EinkaufspreisOhne"))
        return -1;
    DbField *number = articles->findField(QStringLiteral("Artikelnummer"));
    if (!number || articles->isEmpty() || number->asString().trimmed() != article)
        return -1;
    return articles->findField(QStringLiteral("EinkaufspreisOhne"))->asFloat();
}

} // namespace

TKalvo_LagerzugangFrame::TKalvo_LagerzugangFrame(QWidget *parent) : QWidget(parent), receipt_(ReceiptSettings::Read())
{
    setObjectName(QStringLiteral("Kalvo_LagerzugangFrame"));
    auto *layout = new QVBoxLayout(this);

    LieferscheinBox = new QGroupBox(QStringLiteral("Lieferschein"), this);
    auto *note = new QFormLayout(LieferscheinBox);
    LieferscheinNr = new QLineEdit(LieferscheinBox);
    Lieferscheindatum = new QDateEdit(QDate::currentDate(), LieferscheinBox);
    Lieferscheindatum->setCalendarPopup(true);
    Lieferscheindatum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    EigeneBestellNr = new QLineEdit(LieferscheinBox);
    note->addRow(QStringLiteral("LieferscheinNr."), LieferscheinNr);
    note->addRow(QStringLiteral("Lieferscheindatum"), Lieferscheindatum);
    note->addRow(QStringLiteral("Eigene BestellNr."), EigeneBestellNr);

    LieferdatenBox = new QGroupBox(QStringLiteral("Lieferdaten"), this);
    auto *line = new QFormLayout(LieferdatenBox);
    ArtikelNr = new QLineEdit(LieferdatenBox);
    Menge = new QSpinBox(LieferdatenBox);
    // Negative quantities are allowed.
    Menge->setRange(-999999, 999999);
    EKPreis = new QDoubleSpinBox(LieferdatenBox);
    // The range starts at -1 so that the "no price" value of readInput and Fill can be shown.
    EKPreis->setRange(-1, 9999999);
    EKPreis->setDecimals(2);
    Gewicht = new QDoubleSpinBox(LieferdatenBox);
    Gewicht->setRange(0, 9999999);
    Gewicht->setDecimals(3);
    Einheit = new QLineEdit(LieferdatenBox);
    Ersatztyp = new QLineEdit(LieferdatenBox);
    Bemerkung = new QLineEdit(LieferdatenBox);
    line->addRow(QStringLiteral("ArtikelNr"), ArtikelNr);
    line->addRow(QStringLiteral("Menge"), Menge);
    line->addRow(QStringLiteral("EK-Preis"), EKPreis);
    line->addRow(QStringLiteral("Gewicht"), Gewicht);
    line->addRow(QStringLiteral("Einheit"), Einheit);
    ErsatztypLabel = new QLabel(QStringLiteral("Ersatztyp"), LieferdatenBox);
    line->addRow(ErsatztypLabel, Ersatztyp);
    line->addRow(QStringLiteral("Bemerkung"), Bemerkung);

    auto *top = new QHBoxLayout;
    top->addWidget(LieferscheinBox, 1);
    top->addWidget(LieferdatenBox, 1);
    layout->addLayout(top);

    auto *listBox = new QGroupBox(QStringLiteral("Liste der zu buchenden Artikel"), this);
    auto *listLayout = new QVBoxLayout(listBox);
    Liste = new TColumnGrid(listBox);
    Liste->setObjectName(QStringLiteral("ZugangListe"));
    Liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    Liste->setSelectionMode(QAbstractItemView::SingleSelection);
    Liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listLayout->addWidget(Liste);
    layout->addWidget(listBox, 1);

    auto *buttons = new QHBoxLayout;
    auto button = [&](QPushButton *&target, const QString &caption, const QString &name) {
        target = new QPushButton(caption, this);
        target->setObjectName(name);
        buttons->addWidget(target);
    };
    button(Hinzufuegen, QStringLiteral("Hinzufügen"), QStringLiteral("BtnHinzufuegen"));
    button(Aendern, QStringLiteral("Ändern"), QStringLiteral("BtnAendern"));
    button(Loeschen, QStringLiteral("Löschen"), QStringLiteral("BtnLoeschen"));
    button(Uebernehmen, QStringLiteral("Übernehmen"), QStringLiteral("BtnUebernehmen"));
    Uebernehmen->setToolTip(QStringLiteral("Bestellpositionen von Bestelllvorgang übernehmen"));
    buttons->addStretch(1);
    button(Lagerzugang, QStringLiteral("Lagerzugang"), QStringLiteral("BtnLagerzugang"));
    button(NeuerLieferschein, QStringLiteral("neuer Lieferschein"), QStringLiteral("BtnNeuerLieferschein"));
    button(Schliessen, QStringLiteral("Schliessen"), QStringLiteral("BtnSchliessen"));
    layout->addLayout(buttons);
    // Übernehmen waits for an own order number (see the textChanged hook below); Lagerzugang waits
    // for showLines to find unbooked lines.
    Uebernehmen->setEnabled(false);
    Lagerzugang->setEnabled(false);

    tZeb_MemIniFile *ini = MainIniFile();
    QString header = ini ? ini->ReadString(kLager, kHeaderKey, kDefaultHeader) : kDefaultHeader;
    // A blank setting falls back to the default layout.
    if (header.trimmed().isEmpty())
        header = kDefaultHeader;
    // The check box column has a blank caption, which the settings file
    // trims away; without it the width would be read as the caption.
    if (header.startsWith(QLatin1Char(':')))
        header.prepend(QLatin1Char(' '));
    FillGrid(Liste, {}, kSeparator, true, header);

    // Enter moves on to the next input.
    for (QWidget *input :
         std::initializer_list<QWidget *>{LieferscheinNr, Lieferscheindatum, EigeneBestellNr, ArtikelNr, Menge, EKPreis,
                                          Gewicht, Einheit, Ersatztyp, Bemerkung})
        input->installEventFilter(this);

    connect(EigeneBestellNr, &QLineEdit::textChanged, this,
            [this](const QString &text) { Uebernehmen->setEnabled(!text.trimmed().isEmpty()); });
    connect(Hinzufuegen, &QPushButton::clicked, this, &TKalvo_LagerzugangFrame::AddLine);
    connect(Aendern, &QPushButton::clicked, this, &TKalvo_LagerzugangFrame::ChangeLine);
    connect(Loeschen, &QPushButton::clicked, this, &TKalvo_LagerzugangFrame::RemoveLine);
    connect(Uebernehmen, &QPushButton::clicked, this, &TKalvo_LagerzugangFrame::TakeOver);
    connect(Lagerzugang, &QPushButton::clicked, this, &TKalvo_LagerzugangFrame::Book);
    connect(NeuerLieferschein, &QPushButton::clicked, this, &TKalvo_LagerzugangFrame::NewDeliveryNote);
    connect(Schliessen, &QPushButton::clicked, this, &TKalvo_LagerzugangFrame::CloseRequested);
    connect(Liste, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { SelectLine(index.row()); });
}

TKalvo_LagerzugangFrame::~TKalvo_LagerzugangFrame() = default;

void TKalvo_LagerzugangFrame::setInputVisible(QWidget *input, bool visible)
{
    input->setVisible(visible);
    if (auto *form = qobject_cast<QFormLayout *>(LieferdatenBox->layout()))
        if (QWidget *label = form->labelForField(input))
            label->setVisible(visible);
}

void TKalvo_LagerzugangFrame::Fill(const ReceiptOpenRequest &request)
{
    // A refill keeps the delivery note and its lines.
    readNote();
    if (request.articleHandler != articleHandler_) {
        // When the article handler changes, the receipt is rebuilt for the new handler, carrying
        // over its lines, delivery note, date and own reference.
        StockReceipt receipt(ReceiptSettings::Read(), request.articleHandler);
        receipt.SetLines(receipt_.Lines());
        receipt.deliveryNote = receipt_.deliveryNote;
        receipt.date = receipt_.date;
        receipt.ownReference = receipt_.ownReference;
        receipt_ = receipt;
        articleHandler_ = request.articleHandler;
    }
    articles_ = request.articles;
    // Only the first request decides which inputs and columns are shown; later requests with other
    // tables change nothing here.
    if (!filled_) {
        filled_ = true;
        const bool unit = HasField(request.orders, "Bestelleinheit");
        const bool weight = HasField(request.orders, "Bestellgewicht");
        const bool price = HasField(request.articles, "EinkaufspreisOhne");
        priceShown_ = price;
        setInputVisible(Einheit, unit);
        setInputVisible(Gewicht, weight);
        setInputVisible(EKPreis, price);
        ShowGridColumn(Liste, kUnitColumn, unit);
        ShowGridColumn(Liste, kWeightColumn, weight);
        ShowGridColumn(Liste, kPriceColumn, price);
        // Ersatztyp is shown when the subclass sets AlwaysShowSlot or the first request has a slot
        // above 0.
        setInputVisible(Ersatztyp, AlwaysShowSlot || request.slot > 0);
        // Taken after the columns are hidden, so SaveHeader writes the settings only when the
        // clerk has changed this layout.
        shownHeader_ = GetGridColumnSpec(Liste, true, kSeparator, false, true);
    }
    ReceiptLine input;
    input.article = request.article.trimmed();
    // A count of 0 becomes 1 pack.
    input.packs = request.packs == 0 ? 1 : request.packs;
    input.price = priceShown_ ? ArticlePrice(request.articles, input.article) : -1;
    input.weight = request.weight;
    input.unit = request.unit;
    input.slot = request.slot > 0 ? QString::number(request.slot) : QString();
    input.remark = request.remark;
    receipt_.input = input;
    // A blank reference keeps the own order number already in the receipt.
    if (!request.reference.trimmed().isEmpty())
        receipt_.ownReference = request.reference.trimmed();
    // Also overwrites the note widgets from the receipt, which readNote filled above.
    writeInput();
    showLines();
}

void TKalvo_LagerzugangFrame::readNote()
{
    receipt_.deliveryNote = LieferscheinNr->text().trimmed();
    receipt_.date = Lieferscheindatum->date();
    receipt_.ownReference = EigeneBestellNr->text().trimmed();
}

void TKalvo_LagerzugangFrame::readInput()
{
    readNote();
    ReceiptLine &input = receipt_.input;
    input.article = ArtikelNr->text().trimmed();
    input.packs = Menge->value();
    // A hidden price column gives -1, so the hidden spin box value is never passed to the receipt.
    input.price = priceShown_ ? EKPreis->value() : -1;
    input.weight = Gewicht->value();
    input.unit = Einheit->text().trimmed();
    input.slot = Ersatztyp->text().trimmed();
    input.remark = Bemerkung->text().trimmed();
}

void TKalvo_LagerzugangFrame::writeInput()
{
    const ReceiptLine &input = receipt_.input;
    ArtikelNr->setText(input.article);
    Menge->setValue(input.packs);
    EKPreis->setValue(input.price);
    Gewicht->setValue(input.weight);
    Einheit->setText(input.unit);
    Ersatztyp->setText(input.slot);
    Bemerkung->setText(input.remark);
    EigeneBestellNr->setText(receipt_.ownReference);
    LieferscheinNr->setText(receipt_.deliveryNote);
    Lieferscheindatum->setDate(receipt_.date);
}

void TKalvo_LagerzugangFrame::showLines()
{
    Liste->GridModel()->ClearRows();
    // The list is rebuilt in full from the receipt's line texts, each split at '|' into the
    // columns.
    Liste->GridModel()->AppendRowTexts(receipt_.Lines(), kSeparator);
    Lagerzugang->setEnabled(receipt_.UnbookedCount() > 0);
}

void TKalvo_LagerzugangFrame::AddLine()
{
    readInput();
    const QString warning = receipt_.AddLine();
    // On a warning the input is left as typed, so the clerk can correct it; only success writes
    // back the input as the receipt left it.
    if (!warning.isEmpty()) {
        ShowWarning(0, warning, this);
        return;
    }
    writeInput();
    showLines();
    ArtikelNr->setFocus();
}

void TKalvo_LagerzugangFrame::ChangeLine()
{
    const int row = Liste->currentIndex().row();
    // Without a current row there is nothing to change.
    if (row < 0)
        return;
    readInput();
    const QString warning = receipt_.ChangeLine(row);
    if (!warning.isEmpty()) {
        ShowWarning(0, warning, this);
        return;
    }
    writeInput();
    showLines();
}

void TKalvo_LagerzugangFrame::RemoveLine()
{
    // Passes the current row, which is -1 in Qt when no row is current; the list is redrawn either
    // way.
    receipt_.RemoveLine(Liste->currentIndex().row());
    showLines();
}

void TKalvo_LagerzugangFrame::SelectLine(int row)
{
    // Clicks outside the receipt's lines are ignored.
    if (row < 0 || row >= receipt_.Lines().size())
        return;
    readNote();
    // Whether the typed unit is a gram unit is passed along with the row, while the note typed so
    // far is kept.
    receipt_.SelectLine(row, IsGramUnit(Einheit->text().trimmed()));
    writeInput();
    if (!articleHandler_.isEmpty())
        SendCommand(articleHandler_, QStringLiteral("LOCATEARTIKEL"), receipt_.input.article);
}

int TKalvo_LagerzugangFrame::TakeOver()
{
    readInput();
    DbDatabase *database = articles_ ? articles_->database() : nullptr;
    // Needs the database of the article table; without one nothing is taken and 0 is returned.
    if (!database)
        return 0;
    const int taken = receipt_.TakeOverOrder(*database, GetDataTableName(articles_));
    showLines();
    return taken;
}

ReceiptSummary TKalvo_LagerzugangFrame::Book()
{
    // Emitted before the booking runs; the form listening to it drops its stay-on-top flag.
    emit BookingStarted();
    readInput();
    const ReceiptSummary summary = receipt_.Book();
    showLines();
    return summary;
}

bool TKalvo_LagerzugangFrame::NewDeliveryNote()
{
    readInput();
    // When the receipt refuses, the inputs stay as they are and false is returned.
    if (!receipt_.NewDeliveryNote())
        return false;
    writeInput();
    showLines();
    LieferscheinNr->setFocus();
    return true;
}

void TKalvo_LagerzugangFrame::SaveHeader()
{
    // The widths the clerk dragged.
    for (int column = 0; column < Liste->ColumnCount(); ++column) {
        TGridColumn layout = Liste->GridModel()->Column(column);
        // Hidden and auto-sized columns keep their stored width; only the widths the clerk dragged
        // are copied into the model.
        if (layout.hidden || layout.autoSize || layout.width == Liste->columnWidth(column))
            continue;
        layout.width = Liste->columnWidth(column);
        Liste->GridModel()->SetColumn(column, layout);
    }
    const QString layout = GetGridColumnSpec(Liste, true, kSeparator, false, true);
    // An unchanged layout is not written again.
    if (layout == shownHeader_)
        return;
    if (tZeb_MemIniFile *ini = MainIniFile())
        ini->WriteString(kLager, kHeaderKey, layout);
    shownHeader_ = layout;
}

bool TKalvo_LagerzugangFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return and Enter are consumed and only move the focus; all other keys take the
            // default path.
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TKalvo_LagerzugangFrameLA::TKalvo_LagerzugangFrameLA(QWidget *parent) : TKalvo_LagerzugangFrame(parent)
{
    setObjectName(QStringLiteral("Kalvo_LagerzugangFrameLA"));
    // Set after the base constructor, which is early enough because Fill reads this flag only when
    // the first request arrives.
    AlwaysShowSlot = true;
}

QPointer<TKALVO_LagerzugangForm> TKALVO_LagerzugangForm::instance_;

TKALVO_LagerzugangForm::TKALVO_LagerzugangForm(QWidget *parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("KALVO_LagerzugangForm"));
    setWindowTitle(QStringLiteral("Lagerzugang"));
    // Deleted on close; the QPointer then turns null, so the next Open builds a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Frame = new TKalvo_LagerzugangFrameLA(this);
    layout->addWidget(Frame);
    resize(820, 560);
    tZeb_MemIniFile *ini = MainIniFile();
    // The window stays on top unless the setting turns it off.
    setStayOnTop(ini ? ini->ReadBool(kLager, QStringLiteral("ZugangStayonTop"), true) : true);
    connect(Frame, &TKalvo_LagerzugangFrame::CloseRequested, this, &QWidget::close);
    connect(Frame, &TKalvo_LagerzugangFrame::BookingStarted, this, [this] { setStayOnTop(false); });
}

TKALVO_LagerzugangForm::~TKALVO_LagerzugangForm() = default;

TKALVO_LagerzugangForm *TKALVO_LagerzugangForm::Open(const ReceiptOpenRequest &request)
{
    // At most one window: a later request refills the open one and brings it to the front.
    if (!instance_)
        instance_ = new TKALVO_LagerzugangForm;
    instance_->Frame->Fill(request);
    instance_->show();
    instance_->raise();
    instance_->activateWindow();
    return instance_;
}

TKALVO_LagerzugangForm *TKALVO_LagerzugangForm::Instance()
{
    // Null when no window is open.
    return instance_;
}

void TKALVO_LagerzugangForm::setStayOnTop(bool on)
{
    // Returns early when nothing changes, which avoids the hide and show below.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing the window flags hides a visible window in Qt, so it is shown again.
    if (shown)
        show();
}

void TKALVO_LagerzugangForm::closeEvent(QCloseEvent *event)
{
    // The frame may refuse; the window then stays open and the layout is not saved.
    if (!Frame->MayClose()) {
        event->ignore();
        return;
    }
    Frame->SaveHeader();
    TBaseForm::closeEvent(event);
}
