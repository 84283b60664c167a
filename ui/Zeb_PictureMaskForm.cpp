/*
 * Lets the user compose a picture mask from per-category examples, with decimal places and a
 * currency symbol for number categories. The free functions map field types to categories, list
 * the example masks, and append decimals and a symbol. In the frame, choosing an example, the
 * decimals or the symbol sets baseMask_ or the settings, and composeMask then rebuilds MaskEdit
 * and the sample and emits MaskChanged. Typing in MaskEdit replaces baseMask_ directly. The form
 * wraps the frame in a modal popup, and ChoosePictureMask runs it and fits the chosen mask to the
 * field.
 */
#include "ui/Zeb_PictureMaskForm.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_PictureMask.h"
#include "ui/Zeb_FieldConfigStyle.h"
#include "ui/Zeb_MaskEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A stored mask matches an example by its first 10 characters, so a text mask of 15 X still
// preselects the 10-X example.
constexpr int kExampleMaskLength = 10;

// Numbers and currency are sampled as Double; Text and any other value fall through to String.
TPictureKind sampleKind(TPictureCategory category)
{
    switch (category) {
    case TPictureCategory::Numbers:
    case TPictureCategory::Currency:
        return TPictureKind::Double;
    case TPictureCategory::Date:
        return TPictureKind::Date;
    case TPictureCategory::Time:
        return TPictureKind::Time;
    case TPictureCategory::Text:
        break;
    }
    return TPictureKind::String;
}

// Only these two categories get a decimals spin box and examples shown with decimals.
bool hasDecimals(TPictureCategory category)
{
    return category == TPictureCategory::Numbers || category == TPictureCategory::Currency;
}

} // namespace

// The order must follow the enum, because list rows and page indices are cast straight to
// TPictureCategory.
QStringList PictureCategoryNames()
{
    return {QStringLiteral("Text"), QStringLiteral("Zahlen"), QStringLiteral("Währung"), QStringLiteral("Datum"),
            QStringLiteral("Uhrzeit")};
}

// The static vectors are built on the first call, so the returned references stay valid for the
// rest of the program.
const std::vector<TPictureExample> &PictureExamples(TPictureCategory category)
{
    static const std::vector<TPictureExample> text = {
        {QStringLiteral("Beliebiger Text"), QStringLiteral("XXXXXXXXXX")},
        {QStringLiteral("Erster Buchstabe groß"), QStringLiteral("!XXXXXXXXX")},
        {QStringLiteral("Erster Buchstabe klein"), QStringLiteral("LXXXXXXXXX")},
        {QStringLiteral("Alle Buchstaben groß"), QStringLiteral("!!!!!!!!!!")},
        {QStringLiteral("Alle Buchstaben klein"), QStringLiteral("LLLLLLLLLL")},
        {QStringLiteral("Nur Zahlen"), QStringLiteral("iiiiiiiiii")},
    };
    static const std::vector<TPictureExample> numbers = {
        {QStringLiteral("-1234"), QStringLiteral("##########")},
        {QStringLiteral("-1.234"), QStringLiteral("##,###,###")},
    };
    static const std::vector<TPictureExample> dates = {
        {QStringLiteral("14.04"), QStringLiteral("dd,mm")},
        {QStringLiteral("14.04.1998"), QStringLiteral("dd,mm,yyyy")},
        {QStringLiteral("14.4.1998"), QStringLiteral("dd,MM,yyyy")},
        {QStringLiteral("14. Apr. 98"), QStringLiteral("dd,nnn,yy")},
        {QStringLiteral("1998.04.14"), QStringLiteral("yyyy,mm,dd")},
        {QStringLiteral("1998.Apr.14"), QStringLiteral("yyyy,nnn,dd")},
    };
    static const std::vector<TPictureExample> times = {
        {QStringLiteral("13:30"), QStringLiteral("hh:mm")},
        {QStringLiteral("1:30 PM"), QStringLiteral("HH:MM tt")},
        {QStringLiteral("13:30:55"), QStringLiteral("hh:mm:ss")},
    };
    switch (category) {
    case TPictureCategory::Numbers:
    case TPictureCategory::Currency:
        return numbers;
    case TPictureCategory::Date:
        return dates;
    case TPictureCategory::Time:
        return times;
    case TPictureCategory::Text:
        break;
    }
    return text;
}

TPictureCategory CategoryForField(DbFieldType type)
{
    switch (type) {
    case DbFieldType::String:
    case DbFieldType::Memo:
        return TPictureCategory::Text;
    case DbFieldType::SmallInt:
    case DbFieldType::Integer:
    case DbFieldType::LargeInt:
    case DbFieldType::AutoInc:
    case DbFieldType::Float:
        return TPictureCategory::Numbers;
    case DbFieldType::Money:
        return TPictureCategory::Currency;
    case DbFieldType::Date:
        return TPictureCategory::Date;
    case DbFieldType::Time:
    case DbFieldType::DateTime:
        return TPictureCategory::Time;
    default:
        return TPictureCategory::Text;
    }
}

// An empty mask never matches and yields row 0; for "dd,mm,yyyy" under Date the head matches the
// second example and 1 is returned.
int PreselectedExample(const QString &mask, TPictureCategory category)
{
    const QString head = mask.left(kExampleMaskLength);
    const std::vector<TPictureExample> &examples = PictureExamples(category);
    for (size_t i = 0; i < examples.size(); ++i) {
        if (!head.isEmpty() && examples[i].mask.compare(head, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return 0;
}

QString MaskWithDecimals(const QString &mask, int decimals, const QString &symbol)
{
    // Cuts at the earlier of the first "." and the first blank. Example: "##,###.## €" with 3
    // decimals and "$" cuts at index 6 to "##,###", becomes "##,###.###", then "##,###.### $".
    qsizetype cut = mask.size();
    for (const QChar stop : {QLatin1Char('.'), QLatin1Char(' ')}) {
        const qsizetype at = mask.indexOf(stop);
        if (at >= 0 && at < cut)
            cut = at;
    }
    QString result = mask.left(cut);
    if (decimals > 0)
        result += QLatin1Char('.') + QString(decimals, QLatin1Char('#'));
    // After the cut there is no blank left, so the section keeps the whole result; with an empty
    // symbol, any old symbol is simply dropped.
    if (!symbol.isEmpty())
        result = result.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + symbol;
    return result;
}

QString ExampleWithDecimals(const QString &example, int decimals)
{
    QString digits;
    // Digits run 1 to 9 and then 0, so 3 decimals turn "-1.234" into "-1.234,123".
    for (int i = 1; i <= decimals; ++i)
        digits += QString::number(i % 10);
    return decimals > 0 ? example + QLatin1Char(',') + digits : example;
}

QString PictureSample(const QString &mask, TPictureCategory category)
{
    // The characters typed depend on the category; text uses letters, numbers use "1234".
    QString typed = QStringLiteral("abcdefghijklmnop");
    if (hasDecimals(category))
        typed = QStringLiteral("1234");
    else if (category == TPictureCategory::Time)
        typed = QStringLiteral("141355");
    else if (category == TPictureCategory::Date)
        typed = QStringLiteral("14031999");
    const TPictureMask picture(mask, sampleKind(category));
    const QString empty = FormatPicture(picture, QVariant());
    // The typed characters are pasted from position 0 into the display of an empty value, as if
    // the user had typed them.
    return PastePictureText(picture, empty, 0, typed, true).text;
}

// ---------------------------------------------------------------- frame

TZebPictureMaskFrame::TZebPictureMaskFrame(QWidget *parent) : TZebBaseFrame(parent)
{
    setObjectName(QStringLiteral("ZebPictureMaskFrame"));
    CategoryList = new QListWidget(this);
    CategoryList->setObjectName(QStringLiteral("LB_Kategorie"));
    CategoryList->addItems(PictureCategoryNames());
    Pages = new QStackedWidget(this);
    // Pages are added in enum order, so a page's index equals its category; makePage also fills
    // ExampleLists and Decimals.
    for (int i = 0; i < 5; ++i)
        Pages->addWidget(makePage(TPictureCategory(i)));
    MaskEdit = new QLineEdit(this);
    MaskEdit->setObjectName(QStringLiteral("ED_Eingabemaske"));
    SampleEdit = new TxMaskEdit(this);
    SampleEdit->setObjectName(QStringLiteral("ED_Beispiel"));
    SampleEdit->setReadOnly(true);

    auto *categories = new QVBoxLayout;
    categories->addWidget(new QLabel(QStringLiteral("Kategorie"), this));
    categories->addWidget(CategoryList);
    auto *top = new QHBoxLayout;
    top->addLayout(categories);
    top->addWidget(Pages, 1);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Eingabemaske"), MaskEdit);
    fields->addRow(QStringLiteral("Beispiel"), SampleEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(fields);

    // Row -1, which comes while the list is cleared, is ignored.
    connect(CategoryList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            SetCategory(TPictureCategory(row));
    });
    // textEdited fires only on user typing, not on setText from composeMask, so this cannot loop;
    // the typed mask becomes the base, and decimals and symbol are applied again only at the next
    // composeMask.
    connect(MaskEdit, &QLineEdit::textEdited, this, [this] {
        baseMask_ = MaskEdit->text();
        changed_ = true;
        SampleEdit->SetPicture(MaskEdit->text(), sampleKind(Category()));
        SampleEdit->SetText(PictureSample(MaskEdit->text(), Category()));
        emit MaskChanged();
    });
}

QWidget *TZebPictureMaskFrame::makePage(TPictureCategory category)
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *list = new QListWidget(page);
    list->setObjectName(QStringLiteral("LB_Beispiele%1").arg(int(category)));
    ExampleLists[int(category)] = list;
    layout->addWidget(list);
    connect(list, &QListWidget::currentRowChanged, this, [this, category](int row) {
        // Only the list of the visible category reacts, so a hidden page cannot overwrite the base
        // mask.
        if (row >= 0 && Category() == category)
            ChooseExample(row);
    });
    if (hasDecimals(category)) {
        auto *row = new QHBoxLayout;
        auto *spin = new QSpinBox(page);
        spin->setRange(0, 8);
        // Index 0 is the Numbers spin box and index 1 the Currency one; SetDecimals keeps the two
        // equal.
        Decimals[category == TPictureCategory::Numbers ? 0 : 1] = spin;
        row->addWidget(new QLabel(QStringLiteral("Dezimalstellen"), page));
        row->addWidget(spin);
        connect(spin, &QSpinBox::valueChanged, this, [this](int value) { SetDecimals(value); });
        if (category == TPictureCategory::Currency) {
            SymbolCombo = new QComboBox(page);
            // The empty first entry means no symbol.
            SymbolCombo->addItems({QString(), QStringLiteral("€"), QStringLiteral("$"), QStringLiteral("%")});
            row->addWidget(SymbolCombo);
            connect(SymbolCombo, &QComboBox::currentTextChanged, this, [this](const QString &s) { SetSymbol(s); });
        }
        row->addStretch();
        layout->addLayout(row);
    }
    return page;
}

void TZebPictureMaskFrame::Start(const QString &currentMask, DbFieldType fieldType)
{
    const TPictureCategory category = CategoryForField(fieldType);
    // SetCategory comes first so the list is filled; the preselection is then made with signals
    // blocked, so ChooseExample does not replace the current mask. decimals_ is not read from the
    // mask and stays where it was.
    SetCategory(category);
    const QSignalBlocker block(ExampleLists[int(category)]);
    ExampleLists[int(category)]->setCurrentRow(PreselectedExample(currentMask, category));
    MaskEdit->setText(currentMask);
    baseMask_ = currentMask;
    SampleEdit->SetPicture(currentMask, sampleKind(category));
    SampleEdit->SetText(PictureSample(currentMask, category));
    // Reset last, so that setting up the current mask does not count as a change.
    changed_ = false;
}

TPictureCategory TZebPictureMaskFrame::Category() const
{
    // currentIndex is -1 without pages; clamping maps that to Text.
    return TPictureCategory(std::max(0, Pages->currentIndex()));
}

void TZebPictureMaskFrame::SetCategory(TPictureCategory category)
{
    {
        // Blocked so that setting the row does not re-enter SetCategory through currentRowChanged.
        const QSignalBlocker block(CategoryList);
        CategoryList->setCurrentRow(int(category));
    }
    Pages->setCurrentIndex(int(category));
    refreshExamples();
}

void TZebPictureMaskFrame::refreshExamples()
{
    const TPictureCategory category = Category();
    QListWidget *list = ExampleLists[int(category)];
    const QSignalBlocker block(list);
    // The selected row survives the rebuild; clear leaves -1, so an empty list selection falls
    // back to row 0.
    const int row = list->currentRow();
    list->clear();
    for (const TPictureExample &example : PictureExamples(category))
        list->addItem(hasDecimals(category) ? ExampleWithDecimals(example.example, decimals_) : example.example);
    list->setCurrentRow(std::max(row, 0));
}

void TZebPictureMaskFrame::ChooseExample(int row)
{
    const std::vector<TPictureExample> &examples = PictureExamples(Category());
    if (row < 0 || row >= int(examples.size()))
        return;
    // The example's mask becomes the base; decimals and symbol are added on top in composeMask.
    baseMask_ = examples[size_t(row)].mask;
    changed_ = true;
    composeMask();
}

void TZebPictureMaskFrame::SetDecimals(int decimals)
{
    decimals_ = std::max(0, decimals);
    // Both spin boxes are set with signals blocked, so they do not call SetDecimals again.
    for (QSpinBox *spin : Decimals) {
        const QSignalBlocker block(spin);
        spin->setValue(decimals_);
    }
    refreshExamples();
    changed_ = true;
    composeMask();
}

void TZebPictureMaskFrame::SetSymbol(const QString &symbol)
{
    symbol_ = symbol;
    {
        // Blocked because setCurrentText would otherwise emit currentTextChanged and call
        // SetSymbol again.
        const QSignalBlocker block(SymbolCombo);
        SymbolCombo->setCurrentText(symbol);
    }
    changed_ = true;
    composeMask();
}

void TZebPictureMaskFrame::composeMask()
{
    const TPictureCategory category = Category();
    QString mask = baseMask_;
    if (hasDecimals(category))
        mask = MaskWithDecimals(mask, decimals_, category == TPictureCategory::Currency ? symbol_ : QString());
    // setText does not emit textEdited, so baseMask_ keeps the bare base; each change of decimals
    // rebuilds from that base instead of adding to the last result.
    MaskEdit->setText(mask);
    SampleEdit->SetPicture(mask, sampleKind(category));
    SampleEdit->SetText(PictureSample(mask, category));
    emit MaskChanged();
}

QString TZebPictureMaskFrame::Mask() const
{
    return MaskEdit->text();
}

// ---------------------------------------------------------------- window

TZebPictureMaskForm::TZebPictureMaskForm(QWidget *owner, const QString &currentMask, DbFieldType fieldType)
    : TPopupForm(owner ? owner->window() : nullptr, Qt::Dialog), result_(currentMask)
{
    setObjectName(QStringLiteral("ZebPictureMaskForm"));
    setWindowTitle(QStringLiteral("Picturemask"));
    SetCenteredByDefault(true);
    setWindowModality(Qt::ApplicationModal);
    Frame = new TZebPictureMaskFrame(this);
    TakeButton = new QPushButton(QStringLiteral("Übernehmen"), this);
    CloseButton = new QPushButton(QStringLiteral("Schließen"), this);
    // Take stays disabled until the first MaskChanged; the connection is made after Start, so
    // filling the initial state cannot enable it.
    TakeButton->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(TakeButton);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame);
    layout->addLayout(buttons);
    Frame->Start(currentMask, fieldType);
    connect(Frame, &TZebPictureMaskFrame::MaskChanged, this, [this] { TakeButton->setEnabled(true); });
    connect(TakeButton, &QPushButton::clicked, this, &TZebPictureMaskForm::Take);
    connect(CloseButton, &QPushButton::clicked, this, &TZebPictureMaskForm::CloseUnchanged);
}

void TZebPictureMaskForm::Take()
{
    // Stores the frame's mask, then Finish closes the window and ends RunModal's loop.
    result_ = Frame->Mask();
    Finish();
}

void TZebPictureMaskForm::CloseUnchanged()
{
    Finish();
}

QString TZebPictureMaskForm::ExecModal()
{
    // Blocks in a local event loop until the form finishes, with focus on the category list.
    RunModal(Frame->CategoryList);
    return result_;
}

bool ChoosePictureMask(const QString &currentMask, int length, DbFieldType fieldType, QString &mask)
{
    // When DialogsNeverBlock is true, no window is shown and false is returned.
    if (DialogsNeverBlock())
        return false;
    TZebPictureMaskForm form(nullptr, currentMask, fieldType);
    const QString chosen = form.ExecModal();
    // A result equal to the current mask counts as no choice, even when Take was pressed.
    if (chosen == currentMask)
        return false;
    // A field definition built from the type and length lets FitPictureMask shape the mask
    // together with the configured currency.
    DbFieldDef field;
    field.type = fieldType;
    field.size = length;
    mask = FitPictureMask(chosen, field, Settings().currency);
    return true;
}
