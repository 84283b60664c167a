// The article mask on the demo data: supplier slots and their colour, field
// changes through the article rules, the detail lists, EAN codes, the delete
// question, the preparation panel, the module actions and the handlers.
#include "LagerMaskFixture.h"

#include "core/Zeb_Ean.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"
#include "domain/Kalvo_Article.h"
#include "domain/ui/Kalvo_LALagerFrame.h"
#include "domain/ui/Kalvo_LALagerLieferscheinFrame.h"
#include "domain/ui/Kalvo_LALagerZubereitungsFrame.h"
#include "domain/ui/Kalvo_LagerViewFrame.h"
#include "domain/ui/Kalvo_LagerzugangForm.h"
#include "domain/ui/Kalvo_QueryList.h"
#include "ui/Zeb_MaskEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

namespace {

// Each test gets a mask built in SetUp on the fixture's article data source; nothing is built
// after a skip or a fatal failure in the base.
class LALagerTest : public LagerMaskTest {
protected:
    void SetUp() override
    {
        LagerMaskTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        frame = std::make_unique<TKalvo_LALagerFrame>();
        frame->InitMaskFrame(source, nullptr, QString());
    }
    // The mask is destroyed before the base TearDown, while the data source and the desktop file
    // it uses are still there.
    void TearDown() override
    {
        frame.reset();
        LagerMaskTest::TearDown();
    }
    // Looks up a child of the given type by object name; a miss is recorded and yields nullptr.
    template <typename T> T *control(const QString &name) const
    {
        T *found = frame->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Types a value into the field's edit and leaves it, as a clerk does.
    void type(const QString &field, const QString &text)
    {
        auto *edit = control<TxMaskEdit>(QStringLiteral("DBEdit_") + field);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        edit->setModified(true);
        frame->CheckFieldChange(edit);
    }

    std::unique_ptr<TKalvo_LALagerFrame> frame;
};

TEST_P(LALagerTest, ActivatingSlotTwoMovesTheCurrentSupplierAndTheColour)
{
    // In the demo, GT-101 has slot 1 active and a different supplier in slot 2.
    moveTo(QStringLiteral("GT-101"));
    EXPECT_EQ(frame->ShownActiveSlot(), 1);
    const QString wien = current(QStringLiteral("Lieferant2"));
    ASSERT_FALSE(wien.isEmpty());
    ASSERT_NE(wien, current(QStringLiteral("Lieferant")));

    ASSERT_TRUE(frame->EditDataSet(lager));
    QCheckBox *active = control<QCheckBox>(QStringLiteral("DBCheck_Liefaktiv2"));
    ASSERT_NE(active, nullptr);
    // The click needs the record in edit, which EditDataSet opened. It copies supplier, supplier
    // article number and order unit from slot 2 into the current fields and switches the active
    // flags.
    active->click();

    EXPECT_EQ(current(QStringLiteral("Lieferant")), wien);
    EXPECT_EQ(current(QStringLiteral("LIArtikelNummer")), QStringLiteral("HT-5521-B"));
    EXPECT_EQ(current(QStringLiteral("BestellEinheit")), QStringLiteral("Sack"));
    EXPECT_FALSE(lager->findField(QStringLiteral("Liefaktiv1"))->asBoolean());
    EXPECT_TRUE(lager->findField(QStringLiteral("Liefaktiv2"))->asBoolean());
    // The price of slot 2 (34.65 + 8 %) is now the purchase price.
    EXPECT_NEAR(lager->findField(QStringLiteral("EinkaufspreisOhne"))->asFloat(), 37.422, 1e-4);
    EXPECT_EQ(frame->ShownActiveSlot(), 2);
    // SlotBoxes counts from 0, so index 1 is slot 2.
    const QColor activeColour = frame->SlotBoxes[1]->palette().color(QPalette::Window);
    EXPECT_NE(activeColour, frame->SlotBoxes[0]->palette().color(QPalette::Window));
    EXPECT_EQ(activeColour, QColor(0xC0, 0xC0, 0xC0)); // ActivPanel 12632256

    // The mask shows the new current supplier, and it is stored.
    EXPECT_EQ(control<TxMaskEdit>(QStringLiteral("DBEdit_Lieferant"))->text().trimmed(), wien);
    // The move must survive a post and reach the stored row.
    ASSERT_TRUE(frame->PostDataSet(lager, false, nullptr, false));
    EXPECT_EQ(stored(QStringLiteral("GT-101"), QStringLiteral("Lieferant")).toString(), wien);
}

TEST_P(LALagerTest, ASlotWithoutSupplierNumberLeavesNoSlotActive)
{
    moveTo(QStringLiteral("GT-102"));
    // Slot 3 has no supplier customer number, so it cannot be the current supplier.
    ASSERT_TRUE(current(QStringLiteral("LieferKundennummer3")).isEmpty());
    frame->ActivateSlot(3);
    // Activating slot 3 does not keep slot 1 either; afterwards no flag is set at all.
    EXPECT_EQ(frame->ShownActiveSlot(), 0);
    for (int i = 1; i <= kSupplierSlots; ++i)
        EXPECT_FALSE(lager->findField(QStringLiteral("Liefaktiv%1").arg(i))->asBoolean()) << i;
}

TEST_P(LALagerTest, DeletingASlotAsksFirstAndClearsIt)
{
    moveTo(QStringLiteral("GT-101"));
    const QString wien = current(QStringLiteral("Lieferant2"));
    MsgButton answer = MsgButton::No;
    QString asked;
    // The hook answers question 20004 and keeps its text; the answer variable lets the same hook
    // say No first and Yes later.
    SetQuestionAnswerHook([&](int number, const QString &text) -> std::optional<MsgButton> {
        EXPECT_EQ(number, 20004);
        asked = text;
        return answer;
    });
    // On No the slot is kept, and no edit is left open. The question names the supplier of the
    // slot.
    EXPECT_FALSE(frame->DeleteSlot(2));
    EXPECT_TRUE(asked.contains(wien)) << asked.toStdString();
    EXPECT_EQ(current(QStringLiteral("Lieferant2")), wien);
    EXPECT_FALSE(lager->isEditing());
    answer = MsgButton::Yes;
    // On Yes the record is left in edit with the slot cleared, so it still has to be posted.
    EXPECT_TRUE(frame->DeleteSlot(2));
    ASSERT_TRUE(frame->PostDataSet(lager, false, nullptr, false));
    for (const char *field : {"Lieferant2", "LieferKundennummer2", "LIArtikelNummer2", "MengenEinheit2"})
        EXPECT_EQ(stored(QStringLiteral("GT-101"), QString::fromLatin1(field)).toString(), QString()) << field;
    // The price of the slot is set to 0, not left empty.
    EXPECT_NEAR(stored(QStringLiteral("GT-101"), QStringLiteral("EinstandspreisOhne2")).toDouble(), 0, 1e-9);
    // Slot 1 stays the current supplier.
    EXPECT_EQ(frame->ShownActiveSlot(), 1);
    EXPECT_FALSE(stored(QStringLiteral("GT-101"), QStringLiteral("Lieferant")).toString().isEmpty());
}

TEST_P(LALagerTest, TypedFieldsRunTheArticleRules)
{
    moveTo(QStringLiteral("GT-101"));
    ASSERT_TRUE(frame->EditDataSet(lager));
    // List price: the net price follows (VAT 2.6 %), and the shop price of
    // the 100 g pack.
    type(QStringLiteral("ListenpreisMitMwst"), QStringLiteral("0,2052"));
    EXPECT_NEAR(lager->findField(QStringLiteral("ListenPreisOhneMwst"))->asFloat(), 0.2, 1e-4);
    EXPECT_NEAR(lager->findField(QStringLiteral("EndpreisShop"))->asFloat(), 20.52, 1e-4);
    // A slot field of the active slot recomputes its purchase price and
    // comes to the current supplier.
    type(QStringLiteral("ZuschlagProzent1"), QStringLiteral("20"));
    EXPECT_NEAR(lager->findField(QStringLiteral("Einkaufspreisohne1"))->asFloat(), 46.2, 1e-4);
    EXPECT_NEAR(lager->findField(QStringLiteral("EinkaufspreisOhne"))->asFloat(), 46.2, 1e-4);
    const QString shown = control<TxMaskEdit>(QStringLiteral("DBEdit_EinkaufspreisOhne"))->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("46,2"))) << shown.toStdString();
    ASSERT_TRUE(frame->PostDataSet(lager, false, nullptr, false));
    // On post the gross purchase price is derived as 46.2 × 1.026 = 47.4012, and the date of the
    // price change is set.
    EXPECT_NEAR(stored(QStringLiteral("GT-101"), QStringLiteral("EinkaufspreisMitMwst")).toDouble(), 47.4012, 1e-4);
    EXPECT_TRUE(stored(QStringLiteral("GT-101"), QStringLiteral("LetztePreisAenderung")).toDateTime().isValid());
}

TEST_P(LALagerTest, ListPriceOfAnArticleWithSpecialPricesShowsThemAndContractRestIsColoured)
{
    moveTo(QStringLiteral("GT-101")); // one special price in the demo
    auto *pages = frame->DetailsBox->findChild<QTabWidget *>();
    ASSERT_NE(pages, nullptr);
    // Another tab is put in front first, so the switch to the special prices can be seen.
    pages->setCurrentWidget(frame->InternalMovements);
    ASSERT_TRUE(frame->EditDataSet(lager));
    type(QStringLiteral("ListenpreisMitMwst"), QStringLiteral("0,13"));
    EXPECT_EQ(pages->currentWidget(), frame->SpecialPrices);

    // The contract number turns KontraktColor while its rest exceeds the
    // threshold (5).
    auto *contract = control<TxMaskEdit>(QStringLiteral("DBEdit_KontraktNr"));
    // The colour is read while the record is in edit, so "editing" holds the edit colour, blue.
    const QColor editing = contract->palette().color(QPalette::Text);
    EXPECT_EQ(editing, QColor(Qt::blue));
    type(QStringLiteral("KontraktNr"), QStringLiteral("K-77"));
    // A rest of 12 is above the threshold, so the number turns red and stays red after the post.
    type(QStringLiteral("KontraktRest"), QStringLiteral("12"));
    EXPECT_EQ(contract->palette().color(QPalette::Text), QColor(Qt::red));
    ASSERT_TRUE(frame->PostDataSet(lager, false, nullptr, false));
    EXPECT_EQ(contract->palette().color(QPalette::Text), QColor(Qt::red)); // also while browsing
    ASSERT_TRUE(frame->EditDataSet(lager));
    // A rest of exactly 5 is not above the threshold, so the edit colour comes back.
    type(QStringLiteral("KontraktRest"), QStringLiteral("5"));
    EXPECT_EQ(contract->palette().color(QPalette::Text), editing);
}

TEST_P(LALagerTest, MovementFilterAndAllArticles)
{
    moveTo(QStringLiteral("GT-101"));
    // Each case gives an entry of the statistics box, whether all articles are shown, and the rows
    // expected.
    struct Case {
        int item;
        bool all;
        int rows;
    };
    // GT-101 has a receipt ".../Zugang" and a correction "/A"; all articles
    // have five movements: two receipts, one correction "/Z" and two "/A".
    for (const Case &c : {Case{0, false, 2}, Case{1, false, 2}, Case{2, false, 1}, Case{3, false, 1}, Case{4, false, 0},
                          Case{0, true, 5}, Case{1, true, 5}, Case{2, true, 3}, Case{3, true, 2}}) {
        // Setting the two controls alone is not relied on; RefreshMovements is called for each
        // case.
        frame->AlleArtikel->setChecked(c.all);
        frame->StatistikBox->setCurrentIndex(c.item);
        frame->RefreshMovements();
        EXPECT_EQ(frame->Movements->RowCount(), c.rows) << c.item << " " << c.all;
    }
    frame->AlleArtikel->setChecked(false);
    frame->StatistikBox->setCurrentIndex(0);
    EXPECT_EQ(frame->Movements->CellText(0, QStringLiteral("AuftragNummer")), QStringLiteral("INV-2503/A"));

    // Moving to another article follows it; leaving the mask resets the filter.
    frame->StatistikBox->setCurrentIndex(2);
    moveTo(QStringLiteral("SW-302"));
    EXPECT_EQ(frame->Movements->RowCount(), 2);
    EXPECT_EQ(frame->Movements->CellText(0, QStringLiteral("AuftragNummer")), QStringLiteral("INV-2503/Z"));
    // Showing and hiding the mask puts the box back to entry 0.
    frame->show();
    frame->hide();
    EXPECT_EQ(frame->StatistikBox->currentIndex(), 0);
    EXPECT_EQ(frame->Movements->RowCount(), 2);
}

TEST_P(LALagerTest, SpecialPricesOfTheArticle)
{
    // The demo has one special price each for GT-101 and SW-301.
    moveTo(QStringLiteral("GT-101"));
    // An empty ErrorText shows that the query behind the list ran.
    EXPECT_EQ(frame->SpecialPrices->RowCount(), 1);
    EXPECT_EQ(frame->SpecialPrices->ErrorText(), QString());
    EXPECT_EQ(frame->SpecialPrices->CellText(0, QStringLiteral("KundenArtikelNummer")), QStringLiteral("TA-SENCHA"));
    moveTo(QStringLiteral("SW-301"));
    EXPECT_EQ(frame->SpecialPrices->CellText(0, QStringLiteral("KundenArtikelNummer")), QStringLiteral("EF-3011"));
    // ZB-905 has no special price, so the list must come back empty rather than keep SW-301's row.
    moveTo(QStringLiteral("ZB-905"));
    EXPECT_EQ(frame->SpecialPrices->RowCount(), 0);
}

TEST_P(LALagerTest, EanScanTakesThirteenDigitsOnly)
{
    moveTo(QStringLiteral("ZB-901"));
    const QString before = current(QStringLiteral("EANCode"));
    QString answer = QStringLiteral("40063813");
    int asked = 0;
    // The prompt is message 20022 followed by a mask of 13 digits. The hook counts the calls and
    // gives whatever "answer" holds.
    SetInputAnswerHook([&](int, const QString &prompt, const QString &) -> std::optional<QString> {
        // Message 20022 with the mask of 13 digits.
        EXPECT_EQ(prompt, MessageText(20022, QString()) + QStringLiteral("{#############}"));
        ++asked;
        return answer;
    });
    // Eight digits are refused: the code stays and no edit is left open.
    EXPECT_FALSE(frame->ScanEanCode());
    EXPECT_EQ(current(QStringLiteral("EANCode")), before);
    EXPECT_FALSE(lager->isEditing());
    answer = QStringLiteral("4006381333931");
    EXPECT_TRUE(frame->ScanEanCode());
    // Each scan asks once; the accepted code leaves the record in edit, and it is then posted.
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(frame->PostDataSet(lager, false, nullptr, false));
    EXPECT_EQ(stored(QStringLiteral("ZB-901"), QStringLiteral("EANCode")).toString(), answer);
}

TEST_P(LALagerTest, EanGenKeepsTheFirstTwelveAndAddsTheCheckDigit)
{
    moveTo(QStringLiteral("ZB-902"));
    ASSERT_TRUE(frame->EditDataSet(lager));
    // A wrong check digit is put in on purpose: 4006381333935 keeps 400638133393 and gets 1,
    // giving 4006381333931.
    ASSERT_TRUE(lager->findField(QStringLiteral("EANCode"))->setValue(QStringLiteral("4006381333935")));
    ASSERT_TRUE(frame->GenerateEanCode());
    EXPECT_EQ(current(QStringLiteral("EANCode")), QStringLiteral("4006381333931"));
    // Without a code the master data's prefix and counter make one.
    ASSERT_TRUE(lager->findField(QStringLiteral("EANCode"))->clear());
    ASSERT_TRUE(frame->GenerateEanCode());
    const QString made = current(QStringLiteral("EANCode"));
    // Whatever code is made, it is 13 characters long, and its last digit is the check digit of
    // the first twelve.
    EXPECT_EQ(made.size(), 13);
    EXPECT_EQ(Ean13(made.left(12)), made);
}

TEST_P(LALagerTest, DeleteAsksWithTheCountsAndNoKeepsTheArticle)
{
    moveTo(QStringLiteral("GT-101"));
    QString question;
    SetQuestionAnswerHook([&](int, const QString &text) -> std::optional<MsgButton> {
        question = text;
        return MsgButton::No;
    });
    // The question names the article and, for each dependent table, its count right-aligned in
    // brackets: "(  2)-LagerBewegung" for GT-101's two movements. No keeps the row.
    EXPECT_FALSE(frame->DeleteDataSet(lager, true, true));
    EXPECT_TRUE(question.contains(QStringLiteral("GT-101"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("(  2)-LagerBewegung"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("(  0)-LagerBewegungIntern"))) << question.toStdString();
    EXPECT_EQ(stored(QStringLiteral("GT-101"), QStringLiteral("Artikelnummer")).toString(), QStringLiteral("GT-101"));

    // ANBEI is deleted on Yes; its stored row no longer exists, so the read returns no value.
    moveTo(QStringLiteral("ANBEI"));
    SetQuestionAnswerHook([&](int, const QString &) -> std::optional<MsgButton> { return MsgButton::Yes; });
    EXPECT_TRUE(frame->DeleteDataSet(lager, true, true));
    EXPECT_FALSE(stored(QStringLiteral("ANBEI"), QStringLiteral("Artikelnummer")).isValid());
}

TEST_P(LALagerTest, PreparationRanksAreUniqueAndOnlyWhileEditing)
{
    // Zubereitung holds the preparations in rank order, joined by "~".
    moveTo(QStringLiteral("GT-101")); // Sencha-Do~Europäisch
    TKalvo_LALagerZubereitungsFrame *panel = frame->Zubereitung;
    EXPECT_EQ(panel->Rank(QStringLiteral("Sencha-Do")), 1);
    EXPECT_EQ(panel->Rank(QString::fromUtf8("Europäisch")), 2);
    for (QComboBox *box : std::as_const(panel->Boxes))
        EXPECT_FALSE(box->isEnabled());
    // While browsing the boxes are disabled, and SetRank changes nothing.
    panel->SetRank(QStringLiteral("Maccha"), 1); // refused while browsing
    EXPECT_EQ(panel->Rank(QStringLiteral("Maccha")), 0);

    ASSERT_TRUE(frame->EditDataSet(lager));
    EXPECT_TRUE(panel->Boxes.first()->isEnabled());
    // Giving Maccha rank 1 takes the rank from Sencha-Do, which drops to 0. Europäisch keeps rank
    // 2.
    panel->SetRank(QStringLiteral("Maccha"), 1);
    EXPECT_EQ(panel->Rank(QStringLiteral("Sencha-Do")), 0);
    EXPECT_EQ(current(QStringLiteral("Zubereitung")), QString::fromUtf8("Maccha~Europäisch"));
    // Rank 3 appends Mate as the third entry.
    panel->SetRank(QStringLiteral("Mate"), 3);
    ASSERT_TRUE(frame->PostDataSet(lager, false, nullptr, false));
    EXPECT_EQ(stored(QStringLiteral("GT-101"), QStringLiteral("Zubereitung")).toString(),
              QString::fromUtf8("Maccha~Europäisch~Mate"));
    // Posting ends the edit, so the boxes are disabled again.
    EXPECT_FALSE(panel->Boxes.first()->isEnabled());
}

// Answers under a name, counting the commands.
class CountingHandler : public TAbstractHandler {
public:
    // Takes every command it is sent and keeps "command parameters", so a test can see which
    // commands reached this registration.
    bool Execute(const QString &command, const QString &parameters, QString &) override
    {
        received << command + QLatin1Char(' ') + parameters;
        return true;
    }
    QStringList received;
};

TEST_P(LALagerTest, OrderActionsAskSupplierAndPacksAndPlaceTheOrder)
{
    moveTo(QStringLiteral("GT-101"));
    const QList<QAction *> orderActions{frame->Action_Bestellen,  frame->Action_Kontrakt, frame->Action_Kontraktabruf,
                                        frame->Action_Lagerabruf, frame->Action_Zugang,   frame->Action_AbrufListe};
    // The supplier-order services answer under "LagerLieferschein" from the start.
    frame->UpdateModuleActions();
    for (QAction *action : orderActions) {
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        EXPECT_FALSE(action->toolTip().contains(QStringLiteral("nicht vorhanden")));
    }
    EXPECT_FALSE(frame->Action_Statistik->isEnabled());
    EXPECT_FALSE(frame->Action_Webexport->isEnabled());
    EXPECT_TRUE(frame->Action_VKPreise->isEnabled());
    ASSERT_NE(frame->OrderList, nullptr);
    ASSERT_NE(frame->CallOffList, nullptr);

    // The order action stays disabled until the "Lager" handler gets LAGERBESTELLUNG ON.
    EXPECT_FALSE(frame->Action_Bestellung->isEnabled()); // until LAGERBESTELLUNG
    EXPECT_TRUE(SendCommand(QStringLiteral("Lager"), QStringLiteral("LAGERBESTELLUNG"), QStringLiteral("ON")));
    EXPECT_TRUE(frame->Action_Bestellung->isEnabled());

    const QString openOrder = QStringLiteral("SELECT \"Bestellmenge\" FROM \"LagerLieferschein\" WHERE "
                                             "\"ArtikelNummer\" = 'GT-101' AND \"Status\" = 'B' AND \"Li_Index\" = 1");
    // Returns the packs on GT-101's open order line (status 'B', slot index 1), or -1 when there
    // is no such line.
    auto packsOrdered = [&] {
        DbQuery query(dbm->DataBase.get());
        query.setSql(openOrder);
        EXPECT_TRUE(query.open());
        return query.isEmpty() ? -1 : query.values().value(0).toInt();
    };
    const int before = packsOrdered();
    ASSERT_GT(before, 0);

    // The clerk chooses the first supplier of the two and orders 3 packs.
    QStringList offered;
    // The list hook picks entry 0; the entries are numbered from "1: ", and the demo offers two
    // suppliers.
    SetListChoiceHook([&](QStringList &items, const QString &) -> std::optional<int> {
        offered = items;
        return 0;
    });
    QString asked;
    SetInputAnswerHook([&](int, const QString &prompt, const QString &) -> std::optional<QString> {
        asked = prompt;
        return QStringLiteral("3");
    });
    frame->Action_Bestellen->trigger();
    // The list hook is cleared before the second order; that supplier choice is then cancelled, as
    // the check at the end expects.
    SetListChoiceHook({});
    ASSERT_EQ(offered.size(), 2);
    EXPECT_TRUE(offered.first().startsWith(QStringLiteral("1: ")));
    EXPECT_TRUE(asked.contains(QStringLiteral("GT-101")));
    // Three packs are added to the existing open order line, not placed as a new line.
    EXPECT_EQ(packsOrdered(), before + 3);

    // A cancelled supplier choice orders nothing.
    frame->Action_Bestellen->trigger();
    EXPECT_EQ(packsOrdered(), before + 3);
}

TEST_P(LALagerTest, ZugangOpensTheReceiptForTheCurrentOrderAndItsBookingDeliversIt)
{
    moveTo(QStringLiteral("SW-301"));
    DbDataSet *orders = frame->OrderList->DataTable();
    // The receipt is opened for the order under the cursor of the order list, so the order is
    // located first.
    ASSERT_TRUE(orders->locate({QStringLiteral("Bestellref")}, {QStringLiteral("B-2025/014")}, false));
    frame->Action_Zugang->trigger();
    TKALVO_LagerzugangForm *form = TKALVO_LagerzugangForm::Instance();
    ASSERT_NE(form, nullptr);
    TKalvo_LagerzugangFrame *receipt = form->Frame;
    EXPECT_EQ(receipt->ArtikelNr->text(), QStringLiteral("SW-301"));
    EXPECT_EQ(receipt->EigeneBestellNr->text(), QStringLiteral("B-2025/014"));
    // The receipt's replacement type is the number of the active supplier slot.
    EXPECT_EQ(receipt->Ersatztyp->text(), QString::number(frame->ShownActiveSlot()));
    receipt->Menge->setValue(6);
    receipt->Einheit->setText(QStringLiteral("kg"));
    receipt->Gewicht->setValue(1);
    // Adding the line and then booking it leaves no unbooked line behind. The order line must then
    // read 10 delivered, with status OK.
    receipt->Hinzufuegen->click();
    receipt->Lagerzugang->click();
    EXPECT_EQ(receipt->Receipt().UnbookedCount(), 0);
    DbQuery query(dbm->DataBase.get());
    query.setSql(QStringLiteral("SELECT \"Liefermenge\", \"Status\" FROM \"LagerLieferschein\" WHERE \"Bestellref\" = "
                                "'B-2025/014'"));
    ASSERT_TRUE(query.open());
    EXPECT_EQ(query.values().value(0).toInt(), 10);
    EXPECT_EQ(query.values().value(1).toString().trimmed(), QStringLiteral("OK"));
    form->close();
    // Deleting on close is deferred, so the posted deletes are run before checking that the single
    // form instance is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TKALVO_LagerzugangForm::Instance(), nullptr);
}

TEST_P(LALagerTest, TheWidthsOfTheDetailBoxesComeBack)
{
    ASSERT_NE(DesktopIniFile(), nullptr);
    frame->resize(1400, 900);
    frame->show();
    // The window must be exposed before the splitter has real sizes to split.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    auto *split = qobject_cast<QSplitter *>(frame->DetailsBox->parentWidget());
    ASSERT_NE(split, nullptr);
    const int total = split->sizes().value(0) + split->sizes().value(1);
    // The first pane is set to 180 pixels with the total kept, so the widths read next differ from
    // the start.
    split->setSizes({180, total - 180});
    QApplication::processEvents();
    const int details = frame->DetailsBox->width();
    const int movements = frame->LagerbewegungBox->width();
    // Hiding the mask writes both widths; -1 marks a key that was never written.
    frame->hide();
    const QString section = QStringLiteral("LALagerFrame");
    EXPECT_EQ(DesktopIniFile()->ReadInteger(section, QStringLiteral("DetailsBox_Width"), -1), details);
    EXPECT_EQ(DesktopIniFile()->ReadInteger(section, QStringLiteral("LagerbewegungBox"), -1), movements);
    frame.reset();

    // A new mask on the same source must give back both panes' widths.
    TKalvo_LALagerFrame again;
    again.InitMaskFrame(source, nullptr, QString());
    again.resize(1400, 900);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    QApplication::processEvents();
    auto *restored = qobject_cast<QSplitter *>(again.DetailsBox->parentWidget());
    EXPECT_EQ(restored->sizes().value(0), details);
    EXPECT_EQ(restored->sizes().value(1), movements);
}

TEST_P(LALagerTest, LocateArtikelThroughTheBus)
{
    moveTo(QStringLiteral("GT-101"));
    // The article is found through the bus, and the mask's number edit shows it.
    EXPECT_TRUE(SendCommand(QStringLiteral("Lager"), QStringLiteral("LOCATEARTIKEL"), QStringLiteral("ZB-903")));
    EXPECT_EQ(current(QStringLiteral("Artikelnummer")), QStringLiteral("ZB-903"));
    EXPECT_EQ(control<TxMaskEdit>(QStringLiteral("DBEdit_Artikelnummer"))->text().trimmed(), QStringLiteral("ZB-903"));
    // An unknown number leaves the article where it was.
    EXPECT_TRUE(SendCommand(QStringLiteral("Lager"), QStringLiteral("LOCATEARTIKEL"), QStringLiteral("XX-000")));
    EXPECT_EQ(current(QStringLiteral("Artikelnummer")), QStringLiteral("ZB-903"));
}

TEST_P(LALagerTest, OpeningAndClosingMasksRegistersEachNameOnce)
{
    const int lagerBefore = namesRegistered(QStringLiteral("Lager"));
    EXPECT_EQ(lagerBefore, 2); // the article handler and this frame
    for (int round = 0; round < 2; ++round) {
        auto second = std::make_unique<TKalvo_LALagerFrame>();
        second->InitMaskFrame(source, nullptr, QString());
        // "Lager" is already taken, so a second mask registers as "Lager_2"; closing it frees that
        // name again.
        EXPECT_EQ(second->HandlerName(), QStringLiteral("Lager_2"));
        EXPECT_EQ(namesRegistered(QStringLiteral("Lager")), lagerBefore);
        EXPECT_EQ(namesRegistered(QStringLiteral("Lager_2")), 1);
        second.reset();
        EXPECT_EQ(namesRegistered(QStringLiteral("Lager_2")), 0);
    }
    // Each command reaches each registration once: the frame answers
    // LOCATEARTIKEL, the handler still answers its stock commands.
    CountingHandler witness;
    // The witness registers under "Lager" while the mask is still open.
    witness.RegisterHandler(QStringLiteral("Lager"));
    EXPECT_TRUE(SendCommand(QStringLiteral("Lager"), QStringLiteral("LOCATEARTIKEL"), QStringLiteral("GT-102")));
    // The mask takes LOCATEARTIKEL, so the witness gets nothing.
    EXPECT_TRUE(witness.received.isEmpty());
    EXPECT_EQ(current(QStringLiteral("Artikelnummer")), QStringLiteral("GT-102"));
    frame.reset();
    // After the mask closes, "Lager" counts the article handler and the witness, again the same as
    // before, and the next LOCATEARTIKEL reaches the witness.
    EXPECT_EQ(namesRegistered(QStringLiteral("Lager")), lagerBefore); // handler + witness
    EXPECT_TRUE(SendCommand(QStringLiteral("Lager"), QStringLiteral("LOCATEARTIKEL"), QStringLiteral("GT-103")));
    EXPECT_EQ(witness.received, QStringList{QStringLiteral("LOCATEARTIKEL GT-103")});
}

TEST_P(LALagerTest, ASecondMaskOnACloneKeepsItsOwnArticleAndLists)
{
    // A second data source on the article table, with its own cursor, for a second mask.
    TZebDataSource *clone = dbm->CloneDataSource(QStringLiteral("Lager"), true, nullptr, nullptr, false);
    ASSERT_NE(clone, nullptr);
    {
        TKalvo_LALagerFrame second;
        second.InitMaskFrame(clone, nullptr, QString());
        auto *cloneTable = clone->DataSet();
        ASSERT_TRUE(cloneTable->locate({QStringLiteral("Artikelnummer")}, {QStringLiteral("SW-302")}));
        // The clone stands at SW-302 and the fixture source at GT-101, so the second rows of their
        // movement lists differ.
        moveTo(QStringLiteral("GT-101"));
        EXPECT_EQ(frame->Movements->CellText(1, QStringLiteral("AuftragNummer")), QStringLiteral("B-2502/Zugang"));
        EXPECT_EQ(second.Movements->CellText(1, QStringLiteral("AuftragNummer")), QStringLiteral("B-2503/Zugang"));
        // Filtering one mask's movements leaves the other's alone.
        second.StatistikBox->setCurrentIndex(3);
        EXPECT_EQ(second.Movements->RowCount(), 0);
        EXPECT_EQ(frame->Movements->RowCount(), 2);
        EXPECT_EQ(current(QStringLiteral("Artikelnummer")), QStringLiteral("GT-101"));
    }
    // The mask on the clone goes out of scope above, before the clone it uses is freed.
    dbm->FreeCloneDataSource(clone);
}

TEST_P(LALagerTest, ArticleViewsAreReadOnlyAndFollowTheirSource)
{
    TKalvo_LagerViewBaseFrame base;
    // The base view reads from the fixture's source and so follows moveTo.
    base.SetDataSource(source);
    moveTo(QStringLiteral("SW-302"));
    EXPECT_EQ(base.ShownText(QStringLiteral("Artikelnummer")), QStringLiteral("SW-302"));
    EXPECT_EQ(base.ShownText(QStringLiteral("Bezeichnung_D")), QStringLiteral("Assam Halmari"));

    TKalvo_LagerViewFrame view;
    // This view opens its own table, so showing an article there leaves the mask's cursor alone.
    ASSERT_TRUE(view.Open(dbm->DataBase.get(), QStringLiteral("Lager")));
    EXPECT_TRUE(view.ShowArticle(QStringLiteral("GT-101")));
    EXPECT_EQ(view.ShownText(QStringLiteral("Bezeichnung_D")), QStringLiteral("Sencha Fukuyu"));
    EXPECT_TRUE(view.TeeInfo->isReadOnly());
    EXPECT_TRUE(view.TeeInfo->toPlainText().startsWith(QStringLiteral("Gedämpfter")));
    // Its own cursor: the mask's article did not move.
    EXPECT_EQ(current(QStringLiteral("Artikelnummer")), QStringLiteral("SW-302"));
    // An unknown article is not shown, and the number field comes back empty.
    EXPECT_FALSE(view.ShowArticle(QStringLiteral("XX-000")));
    EXPECT_EQ(view.ShownText(QStringLiteral("Artikelnummer")), QString());
}

// Every TEST_P above runs once for each database engine.
KALVO_INSTANTIATE_ENGINES(LALagerTest);

} // namespace
