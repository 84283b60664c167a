// The "VK-Preise" window, the blend window and the scale mask on the demo
// data: what they show is what the discount and blend rules compute, and
// the take-over reaches the article's prices.
#include "LagerMaskFixture.h"

#include "core/Zeb_Rounding.h"
#include "domain/Kalvo_Blend.h"
#include "domain/Kalvo_Discount.h"
#include "domain/Kalvo_Units.h"
#include "domain/ui/Kalvo_LALagerFrame.h"
#include "domain/ui/Kalvo_MischteeForm.h"
#include "domain/ui/Kalvo_PreisstaffelFrame.h"
#include "ui/Zeb_MaskEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// Builds on LagerMaskTest and adds one article mask frame over the fixture's data source. Tests
// pick the article with moveTo and read saved values back with stored(), so what a window writes
// can be checked against the database.
class VKPreiseMischteeTest : public LagerMaskTest {
protected:
    void SetUp() override
    {
        LagerMaskTest::SetUp();
        // When the base fixture skips or fails, no frame is built. TearDown then resets an empty
        // pointer and deletes whatever Instance() returns.
        if (IsSkipped() || HasFatalFailure())
            return;
        frame = std::make_unique<TKalvo_LALagerFrame>();
        frame->InitMaskFrame(source, nullptr, QString());
    }
    void TearDown() override
    {
        // The hook lambdas capture test locals such as `shown` by reference. Clearing the hook
        // here keeps a later window from calling into a finished test's stack.
        SetBlendWindowHook({});
        // The VK-Preise form is one shared instance reached through Instance(). Deleting it
        // between tests makes the first loop pass of the sale-price test open a fresh one through
        // ShowSalePrices. It is deleted before the frame is reset.
        delete TKalvo_VKPreiseForm::Instance();
        frame.reset();
        LagerMaskTest::TearDown();
    }
    // Builds the expected table without the window: a scale repository on the database, a
    // DiscountFinder with the piece unit list, and the stored sale-price settings. The window's
    // rows must match these strings cell for cell.
    SalePriceTable expected(const QString &scale, const QString &unit, double listPrice)
    {
        ScaleRepository scales = ScaleRepository::OnDatabase(*dbm->DataBase);
        DiscountFinder finder(scales, PieceUnitList());
        return BuildSalePriceTable(finder, SalePriceSettings::Read(true), scale, unit, listPrice);
    }
    // Splits one expected line at ';' and trims each part, so "A; 1,20 ;x" becomes ["A", "1,20",
    // "x"]. That is the form ShownLine returns.
    static QStringList cells(const QString &line)
    {
        QStringList parts = line.split(QLatin1Char(';'));
        for (QString &part : parts)
            part = part.trimmed();
        return parts;
    }

    // Created in SetUp. The blend window hooks receive it as the parent frame.
    std::unique_ptr<TKalvo_LALagerFrame> frame;
};

TEST_P(VKPreiseMischteeTest, SalePricesEqualTheDiscountRulesAndFollowTheArticle)
{
    struct Case {
        const char *article;
        const char *scale;
        const char *unit;
    };
    // Two weight articles with gram scales and one piece article with the accessory scale "ZB" in
    // unit "ST". Each passes its own scale and unit to expected().
    for (const Case &c : {Case{"GT-101", "01", "g"}, Case{"ZB-901", "ZB", "ST"}, Case{"OO-401", "02", "g"}}) {
        moveTo(QString::fromLatin1(c.article));
        // The window is opened only on the first pass. Later passes rely on it following the
        // article after moveTo, which the title check confirms.
        if (!TKalvo_VKPreiseForm::Instance())
            frame->ShowSalePrices();
        TKalvo_VKPreiseForm *form = TKalvo_VKPreiseForm::Instance();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("VK-Preise für Artikelnummer: ") + c.article);
        // The list price comes from the current record, so the window and expected() price from
        // the same input.
        const double listPrice = lager->findField(QStringLiteral("ListenpreisMitMwst"))->asFloat();
        ASSERT_GT(listPrice, 0) << c.article;
        const SalePriceTable want = expected(QString::fromLatin1(c.scale), QString::fromLatin1(c.unit), listPrice);
        ASSERT_EQ(form->Grid->rowCount(), want.prices.size());
        // Five rows per article, one per price group, in the order named.
        ASSERT_EQ(want.prices.size(), 5); // A, B, C, D, A02
        // Unchecked, the grid shows prices; checked, it shows discounts. Both views are compared
        // row by row against the matching list.
        form->InProzent->setChecked(false);
        for (int row = 0; row < want.prices.size(); ++row)
            EXPECT_EQ(form->ShownLine(row), cells(want.prices[row])) << c.article << " " << row;
        form->InProzent->setChecked(true);
        for (int row = 0; row < want.discounts.size(); ++row)
            EXPECT_EQ(form->ShownLine(row), cells(want.discounts[row])) << c.article << " " << row;
        // The header of column 1 depends on the unit: "1 ST" for pieces, "25 g" for any other unit
        // in these cases.
        EXPECT_EQ(form->Grid->horizontalHeaderItem(1)->text(),
                  QString::fromLatin1(c.unit).compare(QLatin1String("ST")) == 0 ? QStringLiteral("1 ST")
                                                                                : QStringLiteral("25 g"));
    }
    // A weight article's scale gives some discount in the demo: the lines
    // are not all the list price.
    moveTo(QStringLiteral("GT-101"));
    // The form is still open from the loop and follows the move back to GT-101.
    TKalvo_VKPreiseForm *form = TKalvo_VKPreiseForm::Instance();
    form->InProzent->setChecked(true);
    bool discounted = false;
    // mid(1) skips column 0, the group label. Only price cells are tested against "0%".
    for (int row = 0; row < form->Grid->rowCount(); ++row)
        for (const QString &cell : form->ShownLine(row).mid(1))
            discounted = discounted || cell != QStringLiteral("0%");
    EXPECT_TRUE(discounted);
}

TEST_P(VKPreiseMischteeTest, BlendTakeOverSetsThePurchasePriceAndThePricesFollow)
{
    moveTo(QStringLiteral("MT-201"));
    const double assam = stored(QStringLiteral("SW-302"), QStringLiteral("EinkaufspreisOhne")).toDouble();
    const double darjeeling = stored(QStringLiteral("SW-301"), QStringLiteral("EinkaufspreisOhne")).toDouble();
    ASSERT_GT(assam, 0);
    ASSERT_GT(darjeeling, 0);
    // Weighted by the recipe's shares: 60 % SW-302 and 40 % SW-301. For example, 20.00 and 30.00
    // give 0.6×20 + 0.4×30 = 24.00 per kg.
    const double perKg = 0.6 * assam + 0.4 * darjeeling;
    bool shown = false;
    // The hook runs while the modal window is open, inside OpenBlendWindow. The test's assertions
    // on the window's state therefore run before the call returns.
    SetBlendWindowHook([&](TKalvo_MischteeForm &form) {
        shown = true;
        TKalvo_LAMischteeFrame *blend = form.Frame;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Basistees"));
        EXPECT_TRUE(form.isModal());
        ASSERT_EQ(blend->TeaGrid->rowCount(), 2);
        EXPECT_EQ(blend->TeaGrid->item(0, 0)->text(), QStringLiteral("SW-302"));
        EXPECT_EQ(blend->TeaGrid->horizontalHeaderItem(2)->text(), QStringLiteral("Menge in Kg"));
        // Labels show two decimals with a German comma. For example, 24.0 is shown as "24,00".
        EXPECT_EQ(blend->PreisProKgLabel->text(), QString::number(perKg, 'f', 2).replace('.', ','));
        EXPECT_EQ(blend->WarningLabel->text(), QString());
        // 100 g at the kilogram price, × 1.2, plus the tin 8.40.
        EXPECT_EQ(blend->PreisProVPLabel->text(), QString::number(perKg * 0.1 * 1.2 + 8.4, 'f', 2).replace('.', ','));
        // These boxes choose what the take-over writes. The kilogram box is kept in the main ini
        // file, which is checked after the window closes.
        blend->PreisKgBox->setChecked(true);
        blend->PreisVPBox->setChecked(false);
        // Renaming the pack unit renames its section.
        blend->PackBox->setEditText(QStringLiteral("Beutel 100 g"));
        // setEditText does not emit editingFinished. It is emitted by hand so the frame renames
        // the pack section as if the clerk had left the field.
        emit blend->PackBox->lineEdit()->editingFinished();
        EXPECT_EQ(blend->PackName(), QStringLiteral("Beutel 100 g"));
        // TakeOver writes the recipe and prices into the record and reports success. The checks
        // after OpenBlendWindow read what it stored.
        EXPECT_TRUE(form.TakeOver());
    });
    ASSERT_TRUE(
        OpenBlendWindow(lager, QStringLiteral("MischteeInfo"), QStringLiteral("EinkaufsPreisOhne"), frame.get()));
    ASSERT_TRUE(shown);
    // The take-over ends with the record posted, not left in edit state.
    EXPECT_FALSE(lager->isEditing());
    // Both cost-price fields, with and without the slot suffix, receive the per-kg blend price.
    EXPECT_NEAR(stored(QStringLiteral("MT-201"), QStringLiteral("EinstandspreisOhne")).toDouble(), perKg, 1e-4);
    EXPECT_NEAR(stored(QStringLiteral("MT-201"), QStringLiteral("EinstandspreisOhne1")).toDouble(), perKg, 1e-4);
    // The prices follow: purchase price of the slot and with VAT (2.6 %).
    EXPECT_NEAR(stored(QStringLiteral("MT-201"), QStringLiteral("EinkaufspreisOhne")).toDouble(), perKg, 1e-4);
    // The VAT price is rounded to four places. For example, 24.00 × 1.026 = 24.624.
    EXPECT_NEAR(stored(QStringLiteral("MT-201"), QStringLiteral("EinkaufspreisMitMwst")).toDouble(),
                RoundDec(perKg * 1.026, 4), 1e-4);
    // The base teas are stored comma-separated in grid order: SW-302 first, as in row 0.
    EXPECT_EQ(stored(QStringLiteral("MT-201"), QStringLiteral("Grundtees")).toString(),
              QStringLiteral("SW-302,SW-301"));
    const BlendRecipe recipe =
        BlendRecipe::Parse(stored(QStringLiteral("MT-201"), QStringLiteral("MischteeInfo")).toString());
    EXPECT_NEAR(recipe.mischteePreis, perKg, 1e-6);
    ASSERT_EQ(recipe.packs.size(), 1);
    EXPECT_EQ(recipe.packs[0].name, QStringLiteral("Beutel 100 g"));
    EXPECT_NEAR(recipe.packs[0].vpPreis, perKg * 0.1 * 1.2 + 8.4, 1e-4);
    ASSERT_EQ(recipe.packs[0].costs.size(), 1);
    // The single extra cost of the pack is the accessory article ZB-904, whose 8.40 is part of
    // vpPreis.
    EXPECT_EQ(recipe.packs[0].costs[0].article, QStringLiteral("ZB-904"));
    // The take-over boxes are kept.
    EXPECT_TRUE(MainIniFile()->ReadBool(QStringLiteral("Lager"), QStringLiteral("MischTeePreisKG"), false));
}

TEST_P(VKPreiseMischteeTest, BlendTakeOverInASecondMaskStoresItsOwnArticle)
{
    moveTo(QStringLiteral("GT-101"));
    const double sencha = stored(QStringLiteral("GT-101"), QStringLiteral("EinkaufspreisOhne")).toDouble();
    const double assam = stored(QStringLiteral("SW-302"), QStringLiteral("EinkaufspreisOhne")).toDouble();
    const double darjeeling = stored(QStringLiteral("SW-301"), QStringLiteral("EinkaufspreisOhne")).toDouble();
    // A clone is used so a second mask can sit on MT-201 while the main mask stays on GT-101.
    TZebDataSource *clone = dbm->CloneDataSource(QStringLiteral("Lager"), true, nullptr, nullptr, false);
    ASSERT_NE(clone, nullptr);
    {
        // The second frame lives only in this block, so it is destroyed before its clone data
        // source is freed.
        TKalvo_LALagerFrame second;
        second.InitMaskFrame(clone, nullptr, QString());
        ASSERT_TRUE(clone->DataSet()->locate({QStringLiteral("Artikelnummer")}, {QStringLiteral("MT-201")}));
        SetBlendWindowHook([](TKalvo_MischteeForm &form) { EXPECT_TRUE(form.TakeOver()); });
        // OpenBlend works on the frame's own data set, the clone, not on the fixture's lager.
        second.OpenBlend();
        EXPECT_FALSE(clone->DataSet()->isEditing());
    }
    dbm->FreeCloneDataSource(clone);
    const double perKg = 0.6 * assam + 0.4 * darjeeling;
    EXPECT_NEAR(stored(QStringLiteral("MT-201"), QStringLiteral("EinstandspreisOhne")).toDouble(), perKg, 1e-4);
    EXPECT_NEAR(stored(QStringLiteral("MT-201"), QStringLiteral("EinkaufspreisOhne")).toDouble(), perKg, 1e-4);
    // The main mask has not moved, and GT-101's own purchase price is unchanged. The take-over
    // reached only the clone's record.
    EXPECT_EQ(current(QStringLiteral("Artikelnummer")), QStringLiteral("GT-101"));
    EXPECT_NEAR(stored(QStringLiteral("GT-101"), QStringLiteral("EinkaufspreisOhne")).toDouble(), sencha, 1e-6);
}

TEST_P(VKPreiseMischteeTest, BlendWindowTotalsPercentAndSearch)
{
    moveTo(QStringLiteral("MT-202")); // 70 % Sencha, 30 % Bai Mu Dan
    bool shown = false;
    SetBlendWindowHook([&](TKalvo_MischteeForm &form) {
        shown = true;
        TKalvo_LAMischteeFrame *blend = form.Frame;
        // MT-202 is stored in percent, so the window opens in percent mode with a "%" column
        // header.
        EXPECT_TRUE(blend->ProzentBox->isChecked());
        EXPECT_EQ(blend->TeaGrid->horizontalHeaderItem(2)->text(), QStringLiteral("Menge in %"));
        EXPECT_EQ(blend->WarningLabel->text(), QString());
        // With 20 in place of 30 the shares sum to 90. That is not 100, so the warning shows;
        // putting back 30 clears it.
        blend->TeaGrid->item(1, 2)->setText(QStringLiteral("20"));
        EXPECT_EQ(blend->WarningLabel->text(), QString::fromUtf8(kBlendPercentWarning));
        blend->TeaGrid->item(1, 2)->setText(QStringLiteral("30"));
        EXPECT_EQ(blend->WarningLabel->text(), QString());
        // A new row found by F3: the number's beginning, its name and price.
        blend->AddTeaRow();
        ASSERT_EQ(blend->TeaGrid->rowCount(), 3);
        blend->AddTeaRow(); // not while the new row names no article
        EXPECT_EQ(blend->TeaGrid->rowCount(), 3);
        // The text is entered in lower case; the search finds the article and writes the number
        // back in upper case.
        blend->TeaGrid->setItem(2, 0, new QTableWidgetItem(QStringLiteral("kt-80")));
        SetQuestionAnswerHook({});
        // Two articles begin with "KT-80": without a display the choice is
        // refused, with one exact beginning it is taken.
        EXPECT_FALSE(blend->SearchArticle(blend->TeaGrid, 2));
        blend->TeaGrid->item(2, 0)->setText(QStringLiteral("kt-802"));
        ASSERT_TRUE(blend->SearchArticle(blend->TeaGrid, 2));
        EXPECT_EQ(blend->TeaGrid->item(2, 0)->text(), QStringLiteral("KT-802"));
        EXPECT_EQ(blend->TeaGrid->item(2, 1)->text(), QStringLiteral("Pfefferminze Bio"));
        // A found row starts with quantity 0, formatted to three decimals with a comma.
        EXPECT_EQ(blend->TeaGrid->item(2, 2)->text(), QStringLiteral("0,000"));
        // Switching to kilograms: 70 % of 100 becomes 70 (GesamtMenge 100).
        blend->ProzentBox->setChecked(false);
        EXPECT_EQ(blend->TeaGrid->horizontalHeaderItem(2)->text(), QStringLiteral("Menge in Kg"));
        EXPECT_EQ(blend->TeaGrid->item(0, 2)->text(), QStringLiteral("70,000"));
    });
    ASSERT_TRUE(
        OpenBlendWindow(lager, QStringLiteral("MischteeInfo"), QStringLiteral("EinkaufsPreisOhne"), frame.get()));
    EXPECT_TRUE(shown);
    // A field that is no memo closes the window at once.
    shown = false;
    // The call returns false and the hook never runs, so `shown` stays false.
    EXPECT_FALSE(OpenBlendWindow(lager, QStringLiteral("Grundtees"), QStringLiteral("EinkaufsPreisOhne"), frame.get()));
    EXPECT_FALSE(shown);
}

TEST_P(VKPreiseMischteeTest, ANewBlendIsMarkedAsBlendUnderTheOpenMask)
{
    // YT-701 starts as a plain article with no recipe.
    moveTo(QStringLiteral("YT-701"));
    ASSERT_FALSE(lager->findField(QStringLiteral("Teemischung"))->asBoolean());
    const double sencha = stored(QStringLiteral("GT-101"), QStringLiteral("EinkaufspreisOhne")).toDouble();
    SetBlendWindowHook([&](TKalvo_MischteeForm &form) {
        TKalvo_LAMischteeFrame *blend = form.Frame;
        // A new recipe offers the default pack name VP1.
        EXPECT_EQ(blend->PackBox->currentText(), QStringLiteral("VP1"));
        blend->AddTeaRow();
        // The new recipe has no rows, so AddTeaRow creates row 0, which receives the number.
        blend->TeaGrid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("GT-101")));
        ASSERT_TRUE(blend->SearchArticle(blend->TeaGrid, 0));
        blend->TeaGrid->item(0, 2)->setText(QStringLiteral("2"));
        // Not in percent mode, the quantity 2 is read as kilograms and summed into the total
        // label.
        EXPECT_EQ(blend->GesamtMengeLabel->text(), QStringLiteral("2,000 kg"));
        EXPECT_TRUE(form.TakeOver());
    });
    ASSERT_TRUE(
        OpenBlendWindow(lager, QStringLiteral("MischteeInfo"), QStringLiteral("EinkaufsPreisOhne"), frame.get()));
    EXPECT_EQ(stored(QStringLiteral("YT-701"), QStringLiteral("Grundtees")).toString(), QStringLiteral("GT-101"));
    EXPECT_TRUE(stored(QStringLiteral("YT-701"), QStringLiteral("Teemischung")).toBool());
    // With Sencha as the only component, the per-kg price equals its purchase price.
    EXPECT_NEAR(stored(QStringLiteral("YT-701"), QStringLiteral("EinstandspreisOhne")).toDouble(), sencha, 1e-3);
    // The mask's check box shows the stored flag, so the open mask was refreshed after the
    // take-over.
    auto *box = frame->findChild<QCheckBox *>(QStringLiteral("DBCheck_Teemischung"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
}

TEST_P(VKPreiseMischteeTest, BlendWithoutActiveSlotKeepsItsPurchasePrice)
{
    moveTo(QStringLiteral("MT-203"));
    ASSERT_TRUE(lager->edit());
    // All five supplier slots are switched off, so no slot supplies a purchase price.
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(lager->findField(QStringLiteral("Liefaktiv%1").arg(i))->setValue(false));
    // A known cost price is set so the test can see that the take-over leaves it alone.
    ASSERT_TRUE(lager->findField(QStringLiteral("EinstandspreisOhne"))->setValue(12.5));
    ASSERT_TRUE(lager->post());
    SetBlendWindowHook([&](TKalvo_MischteeForm &form) { EXPECT_TRUE(form.TakeOver()); });
    ASSERT_TRUE(
        OpenBlendWindow(lager, QStringLiteral("MischteeInfo"), QStringLiteral("EinkaufsPreisOhne"), frame.get()));
    EXPECT_NEAR(stored(QStringLiteral("MT-203"), QStringLiteral("EinstandspreisOhne")).toDouble(), 12.5, 1e-6);
    // The recipe fields are still written; only the price stays.
    EXPECT_FALSE(stored(QStringLiteral("MT-203"), QStringLiteral("Grundtees")).toString().isEmpty());
}

TEST_P(VKPreiseMischteeTest, ScaleMaskEditsSevenRowsAndThePriceCommandStaysWithTheService)
{
    DbTable *scales = dbm->OpenCatalogueTable(QStringLiteral("Preisstaffel"));
    ASSERT_NE(scales, nullptr);
    // Each open scale mask registers the name once more. The count is compared after opening and
    // after destruction.
    const int before = namesRegistered(QStringLiteral("Preisstaffel"));
    auto mask = std::make_unique<TKalvo_PreisstaffelFrame>();
    mask->InitMaskFrame(dbm->DataSourceOfObject(QStringLiteral("Preisstaffel")), nullptr, QString());
    EXPECT_EQ(mask->HandlerName(), QStringLiteral("Preisstaffel"));
    EXPECT_EQ(namesRegistered(QStringLiteral("Preisstaffel")), before + 1);
    // Seven scale rows. Each has four edits and one quantity-scale check box, found by their
    // DBEdit_/DBCheck_ names.
    for (int i = 1; i <= 7; ++i) {
        for (const QString &field : {QStringLiteral("Gewicht%1Von"), QStringLiteral("Gewicht%1Bis"),
                                     QStringLiteral("Einheit%1"), QStringLiteral("Rabatt%1")})
            EXPECT_NE(mask->findChild<TxMaskEdit *>(QStringLiteral("DBEdit_") + field.arg(i)), nullptr) << i;
        EXPECT_NE(mask->findChild<QCheckBox *>(QStringLiteral("DBCheck_MengenStaffel%1").arg(i)), nullptr);
    }
    // Eight pieces of ZB-901 for a reseller (group B, 10 % on pieces): the
    // accessory scale's 5 % is the smaller discount. Raised to 8 % in the
    // mask, the command's price falls from 8 × 4.30 to 8 × 4.10.
    QString price;
    // The same command line is sent before and after the edit, so only the scale's discount
    // changes the answer.
    const QString line = QStringLiteral("ZB-901 B ZB ST 8 1 4.5");
    ASSERT_TRUE(SendCommandFull(QStringLiteral("Preisstaffel"), QStringLiteral("Staffelpreis"), line, price));
    ASSERT_TRUE(scales->locate({QStringLiteral("Preisstaffel")}, {QStringLiteral("ZB")}));
    ASSERT_TRUE(mask->EditDataSet(scales));
    auto *discount = mask->findChild<TxMaskEdit *>(QStringLiteral("DBEdit_Rabatt1"));
    ASSERT_NE(discount, nullptr);
    // setText, setModified and CheckFieldChange together stand for a clerk's edit, so the value
    // reaches the field before posting.
    discount->setText(QStringLiteral("8"));
    discount->setModified(true);
    mask->CheckFieldChange(discount);
    ASSERT_TRUE(mask->PostDataSet(scales, false, nullptr, false));
    // Posting stamps the change time on the scale record.
    EXPECT_TRUE(scales->findField(QStringLiteral("GeaendertAm"))->asDateTime().isValid());
    QString after;
    ASSERT_TRUE(SendCommandFull(QStringLiteral("Preisstaffel"), QStringLiteral("Staffelpreis"), line, after));
    // 8 × 4.30 = 34.40 before the edit and 8 × 4.10 = 32.80 after it.
    EXPECT_EQ(price, QStringLiteral("34.40"));
    EXPECT_EQ(after, QStringLiteral("32.80"));
    // Destroying the mask removes its registration, so the count returns to the earlier value.
    mask.reset();
    EXPECT_EQ(namesRegistered(QStringLiteral("Preisstaffel")), before);
}

KALVO_INSTANTIATE_ENGINES(VKPreiseMischteeTest);

} // namespace
