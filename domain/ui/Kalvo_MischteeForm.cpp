/*
 * Edits a blended tea's recipe for an article: the base teas with amounts and prices per kg, one
 * or more pack units each with fixed-cost rows, and the resulting prices per kg and per pack.
 * TKalvo_LAMischteeFrame holds a BlendRecipe in recipe_ and two grids that mirror it. Each edit
 * flows grid to recipe through readTeas and readPack, then UpdateBlendTotals and UpdatePackPrice
 * compute the figures, which Recalculate writes back. The showing_ flag marks the frame's own grid
 * writes so cellChanged does not re-enter Recalculate. TKalvo_MischteeForm wraps the frame in a
 * modal dialog filled from the article's memo field and writes the result back through
 * TakeOverBlend. OpenBlendWindow refreshes the stored prices first.
 */
#include "domain/ui/Kalvo_MischteeForm.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_DBNames.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTypes.h"
#include "domain/Kalvo_Article.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// INI section holding the two take-over check boxes between dialog runs.
const QString kSection = QStringLiteral("Lager");

// Function-local static, so the hook exists on first use; while it is empty, OpenBlendWindow runs
// the dialog itself.
BlendWindowHook &WindowHook()
{
    static BlendWindowHook hook;
    return hook;
}

QString Decimal(double value, int decimals)
{
    // Decimal comma, fixed decimals, no grouping: Decimal(1.5, 3) gives "1,500".
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString Cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    // A missing item reads as empty text, so rows just inserted count as empty.
    return item ? item->text().trimmed() : QString();
}

// Rows added by insertRow have no items, so the item is created on demand. readOnly only ever
// removes editability; it never restores it.
void SetCell(QTableWidget *grid, int row, int column, const QString &text, bool readOnly = false)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(text);
    if (readOnly)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    // Columns from 2 on hold numbers and are right aligned.
    if (column >= 2)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Common setup for both grids: whole-row selection, no row numbers, the last column stretched.
QTableWidget *MakeGrid(QWidget *parent, const QString &name, int columns)
{
    auto *grid = new QTableWidget(0, columns, parent);
    grid->setObjectName(name);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setColumnWidth(0, 110);
    grid->setColumnWidth(1, 200);
    return grid;
}

} // namespace

// Builds the base-tea group, the blend summary and the pack's fixed costs, plus the take-over
// boxes, then wires every edit to Recalculate. database_ may be null; the F3 search then does
// nothing.
TKalvo_LAMischteeFrame::TKalvo_LAMischteeFrame(DbDatabase *database, const QString &table, const QString &baseField,
                                               QWidget *parent)
    : QWidget(parent), database_(database), table_(table), baseField_(baseField)
{
    setObjectName(QStringLiteral("LAMischteeFrame"));
    auto *layout = new QVBoxLayout(this);

    auto *teas = new QGroupBox(QStringLiteral("Basistees"), this);
    auto *teaLayout = new QVBoxLayout(teas);
    TeaGrid = MakeGrid(teas, QStringLiteral("TeaGrid"), 5);
    teaLayout->addWidget(TeaGrid, 1);
    auto *teaButtons = new QHBoxLayout;
    auto *add = new QPushButton(QString::fromUtf8("Hinzufügen"), teas);
    auto *remove = new QPushButton(QString::fromUtf8("Löschen"), teas);
    ProzentBox = new QCheckBox(QStringLiteral("Menge in Prozent"), teas);
    ProzentBox->setObjectName(QStringLiteral("ProzentBox"));
    WarningLabel = new QLabel(teas);
    WarningLabel->setObjectName(QStringLiteral("WarningLabel"));
    WarningLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    teaButtons->addWidget(add);
    teaButtons->addWidget(remove);
    teaButtons->addWidget(ProzentBox);
    teaButtons->addWidget(WarningLabel, 1);
    teaLayout->addLayout(teaButtons);
    // Stretch factors 3 and 2 share spare height between the tea grid and the cost grid.
    layout->addWidget(teas, 3);

    auto *blend = new QGroupBox(QStringLiteral("Mischtee"), this);
    auto *blendGrid = new QGridLayout(blend);
    GesamtMengeLabel = new QLabel(blend);
    GesamtMengeLabel->setObjectName(QStringLiteral("GesamtMengeLabel"));
    PreisProKgLabel = new QLabel(blend);
    PreisProKgLabel->setObjectName(QStringLiteral("PreisProKgLabel"));
    PackBox = new QComboBox(blend);
    PackBox->setObjectName(QStringLiteral("PackBox"));
    PackBox->setEditable(true);
    // With NoInsert, typing in the combo does not add an entry; the lineEdit handler below renames
    // the current unit instead.
    PackBox->setInsertPolicy(QComboBox::NoInsert);
    TeeMengeEdit = new QLineEdit(blend);
    TeeMengeEdit->setObjectName(QStringLiteral("TeeMengeEdit"));
    MultiEdit = new QLineEdit(blend);
    MultiEdit->setObjectName(QStringLiteral("MultiEdit"));
    NebenkostenLabel = new QLabel(blend);
    NebenkostenLabel->setObjectName(QStringLiteral("NebenkostenLabel"));
    PreisProVPLabel = new QLabel(blend);
    PreisProVPLabel->setObjectName(QStringLiteral("PreisProVPLabel"));
    QFont bold = PreisProKgLabel->font();
    bold.setBold(true);
    PreisProKgLabel->setFont(bold);
    PreisProVPLabel->setFont(bold);
    blendGrid->addWidget(new QLabel(QStringLiteral("Gesamtmenge"), blend), 0, 0);
    blendGrid->addWidget(GesamtMengeLabel, 0, 1);
    blendGrid->addWidget(new QLabel(QStringLiteral("Preis pro Kg"), blend), 0, 2);
    blendGrid->addWidget(PreisProKgLabel, 0, 3);
    blendGrid->addWidget(new QLabel(QStringLiteral("Verpackungseinheit"), blend), 1, 0);
    blendGrid->addWidget(PackBox, 1, 1);
    blendGrid->addWidget(new QLabel(QStringLiteral("Teemenge"), blend), 1, 2);
    blendGrid->addWidget(TeeMengeEdit, 1, 3);
    blendGrid->addWidget(new QLabel(QStringLiteral("Multiplikator"), blend), 2, 0);
    blendGrid->addWidget(MultiEdit, 2, 1);
    blendGrid->addWidget(new QLabel(QStringLiteral("Nebenkosten"), blend), 2, 2);
    blendGrid->addWidget(NebenkostenLabel, 2, 3);
    blendGrid->addWidget(new QLabel(QStringLiteral("Preis pro VP"), blend), 3, 2);
    blendGrid->addWidget(PreisProVPLabel, 3, 3);
    layout->addWidget(blend);

    auto *costs = new QGroupBox(QStringLiteral("VP Fixkosten"), this);
    auto *costLayout = new QVBoxLayout(costs);
    auto *costInner = new QGroupBox(QStringLiteral("Fixkosten"), costs);
    auto *costInnerLayout = new QVBoxLayout(costInner);
    CostGrid = MakeGrid(costInner, QStringLiteral("CostGrid"), 4);
    costInnerLayout->addWidget(CostGrid);
    auto *costButtons = new QHBoxLayout;
    auto *addCost = new QPushButton(QString::fromUtf8("Hinzufügen"), costInner);
    auto *removeCost = new QPushButton(QString::fromUtf8("Löschen"), costInner);
    costButtons->addWidget(addCost);
    costButtons->addWidget(removeCost);
    costButtons->addStretch(1);
    costInnerLayout->addLayout(costButtons);
    costLayout->addWidget(costInner);
    layout->addWidget(costs, 2);

    auto *takeOver = new QHBoxLayout;
    PreisKgBox = new QCheckBox(QString::fromUtf8("Preis p. kg übernehmen"), this);
    PreisKgBox->setObjectName(QStringLiteral("PreisKgBox"));
    PreisVPBox = new QCheckBox(QString::fromUtf8("Preis p. VP übernehmen"), this);
    PreisVPBox->setObjectName(QStringLiteral("PreisVPBox"));
    takeOver->addWidget(PreisKgBox);
    takeOver->addWidget(PreisVPBox);
    takeOver->addStretch(1);
    layout->addLayout(takeOver);

    headers();
    connect(add, &QPushButton::clicked, this, &TKalvo_LAMischteeFrame::AddTeaRow);
    connect(remove, &QPushButton::clicked, this, &TKalvo_LAMischteeFrame::DeleteTeaRow);
    connect(addCost, &QPushButton::clicked, this, [this] {
        const int row = CostGrid->rowCount();
        // No second blank cost row: a new row is added only when the last row has an article or a
        // name.
        if (row > 0 && Cell(CostGrid, row - 1, 0).isEmpty() && Cell(CostGrid, row - 1, 1).isEmpty())
            return;
        CostGrid->insertRow(row);
        CostGrid->setCurrentCell(row, 0);
    });
    connect(removeCost, &QPushButton::clicked, this, [this] {
        if (CostGrid->currentRow() >= 0)
            CostGrid->removeRow(CostGrid->currentRow());
        Recalculate();
    });
    connect(ProzentBox, &QCheckBox::toggled, this, &TKalvo_LAMischteeFrame::SetPercent);
    // cellChanged also fires for the frame's own SetCell calls; showing_ keeps those from
    // recalculating midway.
    connect(TeaGrid, &QTableWidget::cellChanged, this, [this] {
        if (!showing_)
            Recalculate();
    });
    connect(TeaGrid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // Percentages are whole numbers when a cell is entered.
        if (showing_ || !recipe_.percent || column != 2 || row < 0)
            return;
        // Writing the rounded value fires cellChanged with showing_ false, so the totals follow.
        const QString text = Cell(TeaGrid, row, 2);
        if (!text.isEmpty())
            SetCell(TeaGrid, row, 2, Decimal(std::round(TextToDecimal(text, 0)), 3));
    });
    connect(CostGrid, &QTableWidget::cellChanged, this, [this] {
        if (!showing_)
            Recalculate();
    });
    connect(TeeMengeEdit, &QLineEdit::editingFinished, this, &TKalvo_LAMischteeFrame::Recalculate);
    connect(MultiEdit, &QLineEdit::editingFinished, this, &TKalvo_LAMischteeFrame::Recalculate);
    // activated is emitted only on the clerk's choice, not by setCurrentIndex in showPack, so
    // refilling the box never switches units.
    connect(PackBox, &QComboBox::activated, this, &TKalvo_LAMischteeFrame::ChoosePack);
    connect(PackBox->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Renaming the current pack unit.
        const QString name = PackBox->currentText().trimmed();
        // findText also finds the unchanged current name, so only a new, unused name renames the
        // unit.
        if (name.isEmpty() || pack_ >= recipe_.packs.size() || PackBox->findText(name) >= 0)
            return;
        recipe_.packs[pack_].name = name;
        PackBox->setItemText(pack_, name);
    });
    // The filters catch F3 for the article search.
    TeaGrid->installEventFilter(this);
    CostGrid->installEventFilter(this);
}

void TKalvo_LAMischteeFrame::headers()
{
    // The third column's header follows percent mode; showTeas calls this again after a switch.
    TeaGrid->setHorizontalHeaderLabels({QStringLiteral("Artikelnummer"), QStringLiteral("Bezeichnung"),
                                        recipe_.percent ? QStringLiteral("Menge in %") : QStringLiteral("Menge in Kg"),
                                        QStringLiteral("Preis pro Kilo"), QStringLiteral("Gesamtpreis")});
    CostGrid->setHorizontalHeaderLabels({QStringLiteral("Artikelnummer"), QStringLiteral("Bezeichnung"),
                                         QStringLiteral("Menge"), QStringLiteral("Preis")});
}

void TKalvo_LAMischteeFrame::LoadRecipe(const QString &text)
{
    // The parse replaces the whole recipe. A recipe without pack units gets one named VP1, so
    // pack_ 0 always indexes a pack.
    recipe_ = BlendRecipe::Parse(text);
    if (recipe_.packs.isEmpty()) {
        BlendPack first;
        first.name = QStringLiteral("VP1");
        recipe_.packs << first;
    }
    pack_ = 0;
    {
        // Blocked so that setting the box does not fire SetPercent, which would convert the
        // amounts just loaded.
        const QSignalBlocker block(ProzentBox);
        ProzentBox->setChecked(recipe_.percent);
    }
    showTeas();
    PackBox->clear();
    for (const BlendPack &pack : std::as_const(recipe_.packs))
        PackBox->addItem(pack.name);
    showPack();
    Recalculate();
}

void TKalvo_LAMischteeFrame::showTeas()
{
    // Set around every write so the cellChanged handlers ignore them.
    showing_ = true;
    headers();
    // setRowCount drops surplus rows; SetCell reuses the items of rows that remain.
    TeaGrid->setRowCount(int(recipe_.teas.size()));
    for (int row = 0; row < recipe_.teas.size(); ++row) {
        const BlendBaseTea &tea = recipe_.teas[row];
        SetCell(TeaGrid, row, 0, tea.article);
        SetCell(TeaGrid, row, 1, tea.name);
        SetCell(TeaGrid, row, 2, Decimal(tea.amount, 3));
        SetCell(TeaGrid, row, 3, Decimal(tea.pricePerKg, 3));
        // The row total is computed, so its cell is read-only.
        SetCell(TeaGrid, row, 4, Decimal(tea.total, 2), true);
    }
    showing_ = false;
}

void TKalvo_LAMischteeFrame::showPack()
{
    showing_ = true;
    // Needs pack_ in range; LoadRecipe and ChoosePack keep it so.
    const BlendPack &pack = recipe_.packs[pack_];
    PackBox->setCurrentIndex(pack_);
    TeeMengeEdit->setText(pack.teeMenge);
    MultiEdit->setText(Decimal(pack.multi, 2));
    CostGrid->setRowCount(int(pack.costs.size()));
    for (int row = 0; row < pack.costs.size(); ++row) {
        const BlendCostRow &cost = pack.costs[row];
        SetCell(CostGrid, row, 0, cost.article);
        SetCell(CostGrid, row, 1, cost.name);
        SetCell(CostGrid, row, 2, Decimal(cost.amount, 3));
        SetCell(CostGrid, row, 3, Decimal(cost.price, 2));
    }
    showing_ = false;
}

void TKalvo_LAMischteeFrame::readTeas()
{
    // The teas are rebuilt from the grid on each read, so the grid is the only source of the
    // clerk's edits.
    recipe_.teas.clear();
    for (int row = 0; row < TeaGrid->rowCount(); ++row) {
        BlendBaseTea tea;
        tea.article = Cell(TeaGrid, row, 0);
        tea.name = Cell(TeaGrid, row, 1);
        tea.amount = TextToDecimal(Cell(TeaGrid, row, 2), 0);
        tea.pricePerKg = TextToDecimal(Cell(TeaGrid, row, 3), 0);
        // Rows without content are not part of the recipe.
        if (tea.article.isEmpty() && tea.name.isEmpty() && tea.amount == 0)
            continue;
        recipe_.teas << tea;
    }
}

void TKalvo_LAMischteeFrame::readPack()
{
    // Writes into the current unit; ChoosePack calls this before switching so the leaving unit
    // keeps its edits.
    BlendPack &pack = recipe_.packs[pack_];
    pack.teeMenge = TeeMengeEdit->text().trimmed();
    // An empty multiplier falls back to 1, the other numbers to 0.
    pack.multi = TextToDecimal(MultiEdit->text(), 1);
    pack.costs.clear();
    for (int row = 0; row < CostGrid->rowCount(); ++row) {
        BlendCostRow cost;
        cost.article = Cell(CostGrid, row, 0);
        cost.name = Cell(CostGrid, row, 1);
        cost.amount = TextToDecimal(Cell(CostGrid, row, 2), 0);
        cost.price = TextToDecimal(Cell(CostGrid, row, 3), 0);
        // A cost row is dropped only when all four cells are empty or zero.
        if (cost.article.isEmpty() && cost.name.isEmpty() && cost.amount == 0 && cost.price == 0)
            continue;
        pack.costs << cost;
    }
}

void TKalvo_LAMischteeFrame::Recalculate()
{
    // The grids are read first so the totals reflect exactly what the clerk sees.
    readTeas();
    readPack();
    const BlendTotals totals = UpdateBlendTotals(recipe_);
    // Row totals back into the grid (rows without content have none).
    showing_ = true;
    // Recipe teas skip empty grid rows, so the two indices differ. A grid row takes the next tea's
    // total only when its article and name match. Example: rows A, blank, B give teas A, B; row 0
    // gets A's total, row 1 is skipped, row 2 gets B's.
    int tea = 0;
    for (int row = 0; row < TeaGrid->rowCount() && tea < recipe_.teas.size(); ++row) {
        if (Cell(TeaGrid, row, 0) == recipe_.teas[tea].article && Cell(TeaGrid, row, 1) == recipe_.teas[tea].name)
            SetCell(TeaGrid, row, 4, Decimal(recipe_.teas[tea++].total, 2), true);
    }
    showing_ = false;
    // In percent mode the amounts always sum to 100 %, so no weight is shown.
    GesamtMengeLabel->setText(recipe_.percent ? QStringLiteral("100 %")
                                              : Decimal(recipe_.gesamtMenge, 3) + QStringLiteral(" kg"));
    WarningLabel->setText(totals.warning);
    PreisProKgLabel->setText(Decimal(recipe_.mischteePreis, 2));
    // The pack's extra costs and price per pack are derived from the blend's price per kg just
    // computed.
    UpdatePackPrice(recipe_.packs[pack_], recipe_.mischteePreis);
    NebenkostenLabel->setText(Decimal(recipe_.packs[pack_].nebenkosten, 2));
    PreisProVPLabel->setText(Decimal(recipe_.packs[pack_].vpPreis, 2));
}

// Not const, because it first pulls the grids' edits into the recipe.
BlendRecipe TKalvo_LAMischteeFrame::CurrentRecipe()
{
    Recalculate();
    return recipe_;
}

QString TKalvo_LAMischteeFrame::PackName() const
{
    // value() gives a default pack when pack_ is out of range, so the name is then empty.
    return recipe_.packs.value(pack_).name;
}

void TKalvo_LAMischteeFrame::ChoosePack(int index)
{
    // Reselecting the current unit would only re-read and re-show it, so it is ignored.
    if (index < 0 || index >= recipe_.packs.size() || index == pack_)
        return;
    readPack();
    pack_ = index;
    showPack();
    Recalculate();
}

void TKalvo_LAMischteeFrame::SetPercent(bool percent)
{
    // The teas are read first so the switch converts the amounts on screen. The box is then reset
    // from recipe_.percent, because SwitchBlendPercent decides the resulting mode.
    readTeas();
    SwitchBlendPercent(recipe_, percent);
    {
        const QSignalBlocker block(ProzentBox);
        ProzentBox->setChecked(recipe_.percent);
    }
    showTeas();
    Recalculate();
}

void TKalvo_LAMischteeFrame::AddTeaRow()
{
    const int row = TeaGrid->rowCount();
    // A new row only after one that names its article.
    if (row > 0 && Cell(TeaGrid, row - 1, 0).isEmpty())
        return;
    TeaGrid->insertRow(row);
    TeaGrid->setCurrentCell(row, 0);
}

void TKalvo_LAMischteeFrame::DeleteTeaRow()
{
    if (TeaGrid->currentRow() < 0)
        return;
    TeaGrid->removeRow(TeaGrid->currentRow());
    Recalculate();
}

// Looks up articles whose number begins with the row's column-0 text. It offers up to 200 of them
// in a choice list when there are several, then fills number, name and price. Returns false on no
// database, a bad row, a query error, no hit or a cancelled choice.
bool TKalvo_LAMischteeFrame::SearchArticle(QTableWidget *grid, int row)
{
    if (!database_ || row < 0 || row >= grid->rowCount())
        return false;
    const BlendQuery search = ArticlesBeginningWith(table_, Cell(grid, row, 0), baseField_);
    DbQuery query(database_);
    query.setSql(search.sql);
    query.setParams(search.params);
    if (!query.open()) {
        ShowError(0, query.lastError().text(), this);
        return false;
    }
    QList<QVariantList> found;
    constexpr int kMostOffered = 200;
    if (query.first()) {
        while (!query.eof() && found.size() < kMostOffered) {
            found << query.values();
            query.next();
        }
    }
    if (found.isEmpty())
        return false;
    int chosen = 0;
    // A single hit is taken without asking.
    if (found.size() > 1) {
        QStringList items;
        for (const QVariantList &values : std::as_const(found))
            items << values.value(0).toString() + QStringLiteral("  ") + values.value(1).toString();
        QString text;
        chosen = ChooseFromList(grid, items, 0, true, QStringLiteral("Artikel"), 0, text);
        if (chosen < 0)
            return false;
    }
    const QVariantList &values = found[chosen];
    showing_ = true;
    SetCell(grid, row, 0, values.value(0).toString());
    SetCell(grid, row, 1, values.value(1).toString());
    const QVariant base = values.value(2);
    // The price column may come as Money or as a plain number.
    const double price = base.typeId() == qMetaTypeId<Money>() ? base.value<Money>().toDouble() : base.toDouble();
    // Tea prices keep three decimals and cost prices two, as showTeas and showPack show them.
    SetCell(grid, row, 3, grid == TeaGrid ? Decimal(price, 3) : Decimal(price, 2));
    // An amount already entered is kept; only an empty one becomes zero.
    if (Cell(grid, row, 2).isEmpty())
        SetCell(grid, row, 2, QStringLiteral("0,000"));
    if (grid == TeaGrid && Cell(grid, row, 4).isEmpty())
        SetCell(grid, row, 4, QStringLiteral("0,00"), true);
    showing_ = false;
    Recalculate();
    return true;
}

bool TKalvo_LAMischteeFrame::eventFilter(QObject *watched, QEvent *event)
{
    auto *grid = qobject_cast<QTableWidget *>(watched);
    // F3 in column 0 of either grid is consumed even when the search finds nothing, so the grid
    // never sees it.
    if (grid && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3 &&
        grid->currentColumn() == 0) {
        SearchArticle(grid, grid->currentRow());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A null article gives the frame no database and no recipe to load, and TakeOver then returns
// false.
TKalvo_MischteeForm::TKalvo_MischteeForm(DbDataSet *article, const QString &memoField, const QString &baseField,
                                         QWidget *parent)
    : QDialog(parent), article_(article), memoField_(memoField)
{
    setObjectName(QStringLiteral("MischteeForm"));
    setWindowTitle(QStringLiteral("Basistees"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    Frame =
        new TKalvo_LAMischteeFrame(article ? article->database() : nullptr, GetDataTableName(article), baseField, this);
    layout->addWidget(Frame, 1);
    auto *buttons = new QHBoxLayout;
    TakeOverButton = new QPushButton(QString::fromUtf8("Übernehmen"), this);
    CloseButton = new QPushButton(QString::fromUtf8("Schließen"), this);
    buttons->addStretch(1);
    buttons->addWidget(TakeOverButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    connect(TakeOverButton, &QPushButton::clicked, this, [this] {
        if (TakeOver())
            accept();
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    tZeb_IniFile *ini = MainIniFile();
    // Defaults when no INI exists: take over the price per kg, not the price per pack.
    Frame->PreisKgBox->setChecked(ini ? ini->ReadBool(kSection, QStringLiteral("MischTeePreisKG"), true) : true);
    Frame->PreisVPBox->setChecked(ini ? ini->ReadBool(kSection, QStringLiteral("MischTeePreisVP"), false) : false);
    if (article && article->findField(memoField))
        Frame->LoadRecipe(article->findField(memoField)->asString());
    resize(760, 640);
}

TKalvo_MischteeForm::~TKalvo_MischteeForm() = default;

bool TKalvo_MischteeForm::TakeOver()
{
    if (!article_)
        return false;
    const BlendRecipe recipe = Frame->CurrentRecipe();
    // On failure the error is shown and the dialog stays open, because accept is only called on
    // success.
    if (!TakeOverBlend(*article_, recipe, memoField_, Frame->PreisKgBox->isChecked(), Frame->PreisVPBox->isChecked(),
                       Frame->PackName())) {
        ShowError(0, article_->lastError().text(), this);
        return false;
    }
    return true;
}

// Both accept and reject end here, so the check boxes are saved however the dialog closes.
void TKalvo_MischteeForm::done(int result)
{
    if (tZeb_IniFile *ini = MainIniFile()) {
        ini->WriteBool(kSection, QStringLiteral("MischTeePreisKG"), Frame->PreisKgBox->isChecked());
        ini->WriteBool(kSection, QStringLiteral("MischTeePreisVP"), Frame->PreisVPBox->isChecked());
    }
    QDialog::done(result);
}

void SetBlendWindowHook(BlendWindowHook hook)
{
    WindowHook() = std::move(hook);
}

// Returns false only when the field is missing or not a memo field; otherwise true, even when no
// dialog is shown.
bool OpenBlendWindow(DbDataSet *article, const QString &memoField, const QString &baseField, QWidget *parent)
{
    DbField *memo = article ? article->findField(memoField) : nullptr;
    if (!memo || memo->type() != DbFieldType::Memo)
        return false;
    // The stored recipe takes the base teas' current prices first.
    if (!BlendRecipe::Parse(memo->asString()).teas.isEmpty() && article->database()) {
        // An article not yet in edit mode is edited, recalculated and posted, and cancelled if the
        // post fails. One already being edited is left for its caller to post.
        const bool wasEditing = article->isEditing();
        if (wasEditing || article->edit()) {
            DataSetArticle record(*article);
            RecalculateBlendPrice(*article->database(), GetDataTableName(article), record, memoField, baseField);
            if (!wasEditing && !article->post())
                article->cancel();
        }
    }
    // The form lives on the stack and is destroyed on return, so a hook must finish with it before
    // returning.
    TKalvo_MischteeForm form(article, memoField, baseField, parent);
    if (WindowHook()) {
        WindowHook()(form);
        return true;
    }
    // When dialogs must not block, the form is built but never run.
    if (DialogsNeverBlock())
        return true;
    form.exec();
    return true;
}
