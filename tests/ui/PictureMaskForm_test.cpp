/*
 * Tests the picture mask chooser. TZebPictureMaskFrame offers one list of examples per category,
 * decimal spin boxes and a symbol combo, and builds a mask from that selection. FitPictureMask
 * then adapts the mask to a field's type and length. Free helpers map field types to categories,
 * preselect an example from a current mask, add decimals to example text and render sample values.
 * TZebPictureMaskForm wraps the frame: Take returns the chosen mask and Close returns the starting
 * one.
 */
#include "ui/Zeb_FieldConfigStyle.h"
#include "ui/Zeb_MaskEdit.h"
#include "ui/Zeb_PictureMaskForm.h"

#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// One row: the field type, the starting mask, the field length, the example text to pick, the
// decimals, the symbol, and the mask expected after fitting.
struct ChooserCase {
    DbFieldType type;
    const char *current;
    int length;
    const char *example;
    int decimals;
    const char *symbol;
    const char *mask;
};

// Returns the index of the example text in the category's example list, or -1 when it is absent.
// The caller uses that index as a list widget row.
int exampleRow(TPictureCategory category, const QString &example)
{
    const std::vector<TPictureExample> &examples = PictureExamples(category);
    for (size_t i = 0; i < examples.size(); ++i) {
        if (examples[i].example == example)
            return int(i);
    }
    return -1;
}

} // namespace

TEST(PictureMaskChooser, ExampleDecimalsAndSymbolGiveTheMask)
{
    // The String row of length 30 expects "!" plus 29 X's, so the mask is fitted to the field
    // size. In the Float rows the decimals add ".##" or ".###". The Money rows put the chosen
    // symbol after a space.
    const ChooserCase cases[] = {
        {DbFieldType::String, "", 30, "Erster Buchstabe groß", 0, "", "!XXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
        {DbFieldType::String, "", 4, "Alle Buchstaben klein", 0, "", "LLLL"},
        {DbFieldType::String, "", 12, "Nur Zahlen", 0, "", "iiiiiiiiiiii"},
        {DbFieldType::Integer, "", 0, "-1.234", 0, "", "##,###,###"},
        {DbFieldType::Float, "", 0, "-1.234", 2, "", "##,###,###.##"},
        {DbFieldType::Float, "", 0, "-1234", 3, "", "##########.###"},
        {DbFieldType::Money, "", 0, "-1234", 2, "€", "##########.## €"},
        {DbFieldType::Money, "", 0, "-1.234", 0, "%", "##,###,### %"},
        {DbFieldType::Date, "", 0, "14. Apr. 98", 0, "", "dd,nnn,yy"},
        {DbFieldType::DateTime, "", 0, "1:30 PM", 0, "", "HH:MM tt"},
    };
    for (const ChooserCase &c : cases) {
        TZebPictureMaskFrame frame;
        frame.Start(QString::fromUtf8(c.current), c.type);
        const int row = exampleRow(frame.Category(), QString::fromUtf8(c.example));
        ASSERT_GE(row, 0) << c.example;
        // A different row is selected first so that choosing the wanted row is always a real
        // change, even when that row is the preselected one. Row 0 is reached from row 1, and any
        // other row from row 0. Changed() must be true at the end.
        frame.ExampleLists[int(frame.Category())]->setCurrentRow(row == 0 ? 1 : 0);
        frame.ExampleLists[int(frame.Category())]->setCurrentRow(row);
        if (c.decimals > 0)
            frame.Decimals[frame.Category() == TPictureCategory::Currency ? 1 : 0]->setValue(c.decimals);
        if (*c.symbol)
            frame.SymbolCombo->setCurrentText(QString::fromUtf8(c.symbol));
        DbFieldDef field;
        field.type = c.type;
        field.size = c.length;
        EXPECT_EQ(FitPictureMask(frame.Mask(), field, QString()), QString::fromUtf8(c.mask)) << c.example;
        EXPECT_TRUE(frame.Changed());
    }
}

TEST(PictureMaskChooser, StartsOnTheFieldsCategoryWithTheMatchingExample)
{
    TZebPictureMaskFrame frame;
    // "dd,MM,YYYYXX" matches row 1 of the date list despite the different letter case. As long as
    // nothing is picked, Mask() returns the starting mask unchanged and Changed() stays false.
    frame.Start(QStringLiteral("dd,MM,YYYYXX"), DbFieldType::Date);
    EXPECT_EQ(frame.Category(), TPictureCategory::Date);
    EXPECT_EQ(frame.ExampleLists[int(TPictureCategory::Date)]->currentRow(), 1); // letter case ignored
    EXPECT_EQ(frame.Mask(), QStringLiteral("dd,MM,YYYYXX"));
    EXPECT_FALSE(frame.Changed());
    // A mask that matches no example preselects row 0.
    EXPECT_EQ(PreselectedExample(QStringLiteral("unbekannt"), TPictureCategory::Text), 0);
    EXPECT_EQ(CategoryForField(DbFieldType::Time), TPictureCategory::Time);
    EXPECT_EQ(CategoryForField(DbFieldType::SmallInt), TPictureCategory::Numbers);
    EXPECT_EQ(CategoryForField(DbFieldType::Blob), TPictureCategory::Text);
}

TEST(PictureMaskChooser, ExamplesShowTheDecimalsAndTheSampleFollowsTheMask)
{
    // The decimals are appended after a comma: 3 decimals turn "-1.234" into "-1.234,123".
    EXPECT_EQ(ExampleWithDecimals(QStringLiteral("-1.234"), 3), QStringLiteral("-1.234,123"));
    // The sample renders the mask with a dot as the thousands separator.
    EXPECT_EQ(PictureSample(QStringLiteral("##,###,###"), TPictureCategory::Numbers), QStringLiteral("1.234"));
    EXPECT_EQ(PictureSample(QStringLiteral("!XXXXXXXXX"), TPictureCategory::Text), QStringLiteral("Abcdefghij"));
    EXPECT_EQ(PictureSample(QStringLiteral("hh:mm:ss"), TPictureCategory::Time), QStringLiteral("14:13:55"));
    // Only the day part is compared for the mask with a month name.
    EXPECT_EQ(PictureSample(QStringLiteral("dd,nnn,yy"), TPictureCategory::Date).left(3), QStringLiteral("14."));
    EXPECT_EQ(PictureSample(QStringLiteral("dd,mm,yyyy"), TPictureCategory::Date), QStringLiteral("14.03.1999"));
    // With 0 decimals and no symbol, both the decimal part and the " €" suffix are stripped.
    EXPECT_EQ(MaskWithDecimals(QStringLiteral("##,###.## €"), 0, QString()), QStringLiteral("##,###"));

    ScopedWorkDir work;
    TZebPictureMaskForm form(nullptr, QStringLiteral("XXXXXXXXXX"), DbFieldType::Float);
    // Take stays disabled while the selection still gives the starting mask.
    EXPECT_FALSE(form.TakeButton->isEnabled());
    form.Frame->ExampleLists[int(TPictureCategory::Numbers)]->setCurrentRow(1);
    form.Frame->Decimals[0]->setValue(2);
    // After 2 decimals are set, row 1's text in the list shows them, and the sample edit shows the
    // same number of zero decimals.
    EXPECT_EQ(form.Frame->ExampleLists[int(TPictureCategory::Numbers)]->item(1)->text(), QStringLiteral("-1.234,12"));
    EXPECT_EQ(form.Frame->SampleEdit->text(), QStringLiteral("1.234,00"));
    EXPECT_TRUE(form.TakeButton->isEnabled());
    form.TakeButton->click();
    EXPECT_EQ(form.Result(), QStringLiteral("##,###,###.##"));
    TZebPictureMaskForm closed(nullptr, QStringLiteral("XXXXXXXXXX"), DbFieldType::Float);
    closed.Frame->Decimals[0]->setValue(1);
    // Close returns the starting mask even though the decimals were changed.
    closed.CloseButton->click();
    EXPECT_EQ(closed.Result(), QStringLiteral("XXXXXXXXXX"));
}
