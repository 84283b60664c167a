/*
 * Provides the input mask for price scales and the window that lists an article's sale prices.
 * Given a data source, the frame builds its own page of bound controls: a name, a description, and
 * kScaleRows rows of from, to, unit, discount and two check boxes, with field names numbered by
 * row. A static counter tracks how many frames exist. The VK-Preise window computes a table of
 * prices and discounts for one article from the stored scales and shows one of its two line lists;
 * a static guarded pointer finds the open window.
 */
#include "domain/ui/Kalvo_PreisstaffelFrame.h"

#include "core/Zeb_IniFiles.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "domain/Kalvo_Units.h"
#include "domain/ui/Kalvo_MaskControls.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_MaskEdit.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The constructor adds 1 and the destructor subtracts 1, so the value is the number of live
// frames.
int &PreisstaffelFrameCount()
{
    static int count = 0;
    return count;
}

QPointer<TKalvo_VKPreiseForm> &OpenVKPreise()
{
    static QPointer<TKalvo_VKPreiseForm> form;
    return form;
}

} // namespace

TKalvo_PreisstaffelFrame::TKalvo_PreisstaffelFrame(QWidget *parent) : TZeb_DB_MaskInputFrame(parent)
{
    InstanceCount(1);
}

TKalvo_PreisstaffelFrame::~TKalvo_PreisstaffelFrame()
{
    InstanceCount(-1);
}

int TKalvo_PreisstaffelFrame::InstanceCount(int delta)
{
    // This returns the count after the change, so a delta of 0 just reads it.
    return PreisstaffelFrameCount() += delta;
}

void TKalvo_PreisstaffelFrame::InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName)
{
    // The controls are bound to the source before the base class is set up with it; without a
    // source the frame gets no page. An empty handler name becomes "Preisstaffel".
    if (source)
        buildControls(source);
    TZeb_DB_MaskInputFrame::InitMaskFrame(source, grid,
                                          handlerName.isEmpty() ? QStringLiteral("Preisstaffel") : handlerName);
    ApplyMaskCaptions(this, TableSettings());
}

void TKalvo_PreisstaffelFrame::buildControls(TZebDataSource *source)
{
    QWidget *page = AddMaskPage(QStringLiteral("Preisstaffel"));
    auto *grid = new QGridLayout(page);
    AddBoundEdit(grid, 0, 0, source, QStringLiteral("Preisstaffel"), QStringLiteral("Staffel"), 160);
    auto *description = new QGridLayout;
    AddBoundEdit(description, 0, 0, source, QStringLiteral("Beschreibung"), QStringLiteral("Beschreibung"));
    grid->addLayout(description, 0, 2, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Zeile"), page), 1, 0);
    const QStringList heads{QStringLiteral("von"),      QStringLiteral("bis (0 = offen)"), QStringLiteral("Einheit"),
                            QStringLiteral("Rabatt %"), QStringLiteral("Mengenstaffel"),   QStringLiteral("aktiv")};
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(new QLabel(heads[c], page), 1, c + 1);
    // Row i binds the fields numbered i. For example, row 3 binds Gewicht3Von, Gewicht3Bis,
    // Einheit3 and Rabatt3 as edits in columns 1–4, then MengenStaffel3 and Aktiv3 as check boxes
    // in columns 5 and 6. The grid row is i + 1 because row 0 holds the name and row 1 the
    // headings.
    for (int i = 1; i <= kScaleRows; ++i) {
        const QString n = QString::number(i);
        grid->addWidget(new QLabel(n, page), i + 1, 0);
        int column = 1;
        for (const QString &field : {QStringLiteral("Gewicht%1Von"), QStringLiteral("Gewicht%1Bis"),
                                     QStringLiteral("Einheit%1"), QStringLiteral("Rabatt%1")}) {
            auto *edit = new TXDbMaskEdit(page);
            const QString name = field.arg(n);
            edit->setObjectName(QStringLiteral("DBEdit_") + name);
            edit->xFieldLabel = name;
            BindControl(edit, source, name);
            grid->addWidget(edit, i + 1, column++);
        }
        for (const QString &field : {QStringLiteral("MengenStaffel%1"), QStringLiteral("Aktiv%1")})
            AddBoundCheck(grid, i + 1, column++, source, field.arg(n), QString(), 1);
    }
    // The stretch below the last scale row and after column 7 keeps the controls packed at the top
    // left.
    grid->setRowStretch(kScaleRows + 2, 1);
    grid->setColumnStretch(7, 1);
}

void TKalvo_PreisstaffelFrame::showEvent(QShowEvent *event)
{
    TZeb_DB_MaskInputFrame::showEvent(event);
    // sized_ stays false until GiveMaskTheLargerPart succeeds, so it is tried again on later
    // shows.
    if (!sized_)
        sized_ = GiveMaskTheLargerPart(this);
    // Every show makes this frame the active handler and tells the owner handler with ACTIVATE_TS.
    SetActiveHandler(HandlerName());
    SendCommand(OwnerHandler(), QStringLiteral("ACTIVATE_TS"), HandlerName());
}

void TKalvo_PreisstaffelFrame::BeforePostRecord(DbDataSet *table)
{
    const QDateTime now = QDateTime::currentDateTime();
    // AngelegtAm is set only while it is still empty, and GeaendertAm is set on every post; a
    // table without one of these fields skips it.
    if (DbField *created = table->findField(QStringLiteral("AngelegtAm")); created && created->isNull())
        created->setValue(now);
    if (DbField *changed = table->findField(QStringLiteral("GeaendertAm")))
        changed->setValue(now);
}

TKalvo_VKPreiseForm::TKalvo_VKPreiseForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VKPreiseForm"));
    setWindowTitle(QStringLiteral("VK-Preise"));
    // The window is deleted on close; the static pointer then turns null, and Instance returns
    // null.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    TitleLabel = new QLabel(this);
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    layout->addWidget(TitleLabel);
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid, 1);
    auto *buttons = new QHBoxLayout;
    InProzent = new QCheckBox(QStringLiteral("in Prozent"), this);
    CloseButton = new QPushButton(QStringLiteral("Schließen"), this);
    buttons->addWidget(InProzent);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    connect(InProzent, &QCheckBox::toggled, this, &TKalvo_VKPreiseForm::fill);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    // The newest window replaces any older one in the pointer.
    OpenVKPreise() = this;
    resize(640, 260);
}

TKalvo_VKPreiseForm::~TKalvo_VKPreiseForm() = default;

TKalvo_VKPreiseForm *TKalvo_VKPreiseForm::Instance()
{
    return OpenVKPreise();
}

void TKalvo_VKPreiseForm::ShowArticle(DbDatabase *database, const QString &article, const QString &scale,
                                      const QString &unit, double listPrice)
{
    article_ = article;
    TitleLabel->setText(QStringLiteral("VK-Preise für Artikelnummer: ") + article);
    if (database) {
        ScaleRepository scales = ScaleRepository::OnDatabase(*database);
        DiscountFinder finder(scales, PieceUnitList());
        // A blank unit falls back to "g". Without a database the table is empty, so fill clears
        // the grid.
        table_ = BuildSalePriceTable(finder, SalePriceSettings::Read(true), scale,
                                     unit.trimmed().isEmpty() ? QStringLiteral("g") : unit.trimmed(), listPrice);
    } else {
        table_ = SalePriceTable();
    }
    fill();
}

void TKalvo_VKPreiseForm::fill()
{
    // SkipEmptyParts keeps a trailing ';' in the header from adding an empty column.
    const QStringList columns = table_.header.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The box picks the discount lines or the price lines, and toggling it refills the grid.
    const QStringList &lines = InProzent->isChecked() ? table_.discounts : table_.prices;
    Grid->clear();
    Grid->setColumnCount(int(columns.size()));
    Grid->setRowCount(int(lines.size()));
    for (int c = 0; c < columns.size(); ++c) {
        // "title:width"
        const int colon = int(columns[c].lastIndexOf(QLatin1Char(':')));
        // The last colon splits the title from the width, and the width gets 10 added. For
        // example, "Menge:60" gives the header "Menge" and a width of 70. With no colon, or a
        // colon at position 0, the whole text is the title and the width is 80.
        Grid->setHorizontalHeaderItem(c, new QTableWidgetItem(colon > 0 ? columns[c].left(colon) : columns[c]));
        Grid->setColumnWidth(c, colon > 0 ? columns[c].mid(colon + 1).toInt() + 10 : 80);
    }
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells = lines[r].split(QLatin1Char(';'));
        // Cells beyond the header's columns are dropped, and a line with fewer cells leaves the
        // rest empty.
        for (int c = 0; c < cells.size() && c < columns.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c].trimmed());
            item->setTextAlignment(Qt::AlignVCenter | (c == 0 ? Qt::AlignLeft : Qt::AlignRight));
            Grid->setItem(r, c, item);
        }
    }
}

QStringList TKalvo_VKPreiseForm::ShownLine(int row) const
{
    QStringList cells;
    for (int c = 0; c < Grid->columnCount(); ++c)
        cells << (Grid->item(row, c) ? Grid->item(row, c)->text() : QString());
    return cells;
}
