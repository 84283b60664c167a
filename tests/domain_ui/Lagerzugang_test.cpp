// The stock receipt window on the demo data: lines are entered as the clerk
// types them, booked through the article table's handler (the stock and the
// order row change), taken over from an own order, and the window stays one.
#include "DomainUiTestSupport.h"

#include "core/Zeb_IniFiles.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/ui/Kalvo_LagerzugangForm.h"
#include "ui/Zeb_ColumnGrid.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Fixture on the demo window base that also opens the article and order tables; request() hands
// both to every window it opens, so bookings land in tables the test can then query.
class LagerzugangTest : public DemoWindowTest {
protected:
    void SetUp() override
    {
        DemoWindowTest::SetUp();
        // Stops before touching dbm when the base setup was skipped or failed fatally.
        if (IsSkipped() || HasFatalFailure())
            return;
        articles = dbm->OpenCatalogueTable(QStringLiteral("Lager"));
        orders = dbm->OpenCatalogueTable(QStringLiteral("LagerLieferschein"));
        ASSERT_NE(articles, nullptr);
        ASSERT_NE(orders, nullptr);
    }
    void TearDown() override
    {
        // The receipt window exists at most once; when a test left it open, it is closed here so
        // the next test starts without it.
        if (TKALVO_LagerzugangForm *form = TKALVO_LagerzugangForm::Instance()) {
            user.answers.clear(); // Yes: close even with unbooked lines
            form->close();
            // Closing only schedules the deletion; delivering the posted DeferredDelete events
            // destroys the window now, before the base teardown runs.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        DemoWindowTest::TearDown();
    }
    // Builds the open request for one article; packs defaults to 1, and a 0 passed in reaches the
    // window unchanged so the window's own rule for it is exercised.
    ReceiptOpenRequest request(const QString &article, int packs = 1)
    {
        ReceiptOpenRequest r;
        r.article = article;
        r.packs = packs;
        r.articles = articles;
        r.orders = orders;
        return r;
    }
    TKalvo_LagerzugangFrame *open(const ReceiptOpenRequest &r)
    {
        TKALVO_LagerzugangForm *form = TKALVO_LagerzugangForm::Open(r);
        // Null when Open gives no form, which the tests turn into an assertion failure.
        return form ? form->Frame : nullptr;
    }
    QString cell(TKalvo_LagerzugangFrame *frame, int row, int column)
    {
        // The cell text is trimmed so comparisons do not depend on padding in the cell.
        return frame->Liste->GridModel()->CellText(row, column).trimmed();
    }
    // First value of the query as a double, for stock and delivered amounts.
    double number(const QString &sql) { return scalar(sql).toDouble(); }

    DbTable *articles = nullptr;
    DbTable *orders = nullptr;
};

TEST_P(LagerzugangTest, ALineTypedInGramsIsListedInKilogramsAndEnterMovesOn)
{
    TKalvo_LagerzugangFrame *frame = open(request(QStringLiteral("GT-101"), 0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->window()->windowTitle(), QStringLiteral("Lagerzugang"));
    EXPECT_EQ(frame->Menge->value(), 1); // 0 packs count as one
    EXPECT_EQ(frame->Lieferscheindatum->date(), QDate::currentDate());
    EXPECT_FALSE(frame->Lagerzugang->isEnabled());
    EXPECT_FALSE(frame->Ersatztyp->isHidden()); // always shown on the article's receipt

    // Four packs of 250 g: the line shows 4 packs in column 2, 250 / 1000 = 0.250 in column 4 and
    // the unit kg in column 5.
    frame->Menge->setValue(4);
    frame->Gewicht->setValue(250);
    frame->Einheit->setText(QStringLiteral("g"));
    frame->Hinzufuegen->click();
    ASSERT_EQ(frame->Liste->RowCount(), 1);
    // The booked mark is a check box column of its own.
    EXPECT_FALSE(frame->Liste->isColumnHidden(0));
    EXPECT_TRUE(IsCheckBoxColumn(frame->Liste, 0));
    EXPECT_GE(frame->Liste->columnWidth(0), 16);
    EXPECT_EQ(cell(frame, 0, 1), QStringLiteral("GT-101"));
    EXPECT_EQ(cell(frame, 0, 2), QStringLiteral("4"));
    // The decimal separator can be a comma under the locale, so it is swapped for a point before
    // comparing.
    EXPECT_EQ(cell(frame, 0, 4).replace(QLatin1Char(','), QLatin1Char('.')), QStringLiteral("0.250"));
    EXPECT_EQ(cell(frame, 0, 5), QStringLiteral("kg"));
    // Booking only becomes possible once a line is listed.
    EXPECT_TRUE(frame->Lagerzugang->isEnabled());
    EXPECT_EQ(frame->Menge->value(), 0); // cleared after adding

    // Empty article and no packs are refused with the clerk's warning.
    frame->ArtikelNr->clear();
    // Two refused attempts, first with the article number cleared, then with zero packs; the row
    // count stays at one and both warnings reach the clerk.
    frame->Hinzufuegen->click();
    frame->ArtikelNr->setText(QStringLiteral("GT-101"));
    frame->Menge->setValue(0);
    frame->Hinzufuegen->click();
    EXPECT_EQ(frame->Liste->RowCount(), 1);
    EXPECT_TRUE(user.all().contains(QStringLiteral("ArtikelNr ist nicht gesetzt"))) << user.all().toStdString();
    EXPECT_TRUE(user.all().contains(QStringLiteral("Zugangsmenge ist =0")));

    // The window must be active for the focus to land; Return in the delivery note field must then
    // move the focus on.
    frame->window()->activateWindow();
    frame->LieferscheinNr->setFocus();
    QTest::keyClick(frame->LieferscheinNr, Qt::Key_Return);
    EXPECT_TRUE(frame->LieferscheinNr->hasFocus() == false);
}

// Order B-2025/014 starts with 4 delivered; booking one line of 6 packs must raise the stock by 6,
// set delivered to 4 + 6 = 10 and mark the order row OK.
TEST_P(LagerzugangTest, BookingALineRaisesTheStockMarksItAndDeliversTheOrder)
{
    const QString stockSql =
        QStringLiteral("SELECT \"BestandMenge1\" FROM \"Lager\" WHERE \"Artikelnummer\" = 'SW-301'");
    const QString deliveredSql =
        QStringLiteral("SELECT \"Liefermenge\" FROM \"LagerLieferschein\" WHERE \"Bestellref\" = 'B-2025/014'");
    const double stockBefore = number(stockSql);
    ASSERT_EQ(number(deliveredSql), 4);

    ReceiptOpenRequest r = request(QStringLiteral("SW-301"), 6);
    // The slot and the unit come in with the request; after adding, column 6 shows slot 1.
    r.slot = 1;
    r.unit = QStringLiteral("kg");
    r.weight = 1;
    r.reference = QStringLiteral("B-2025/014");
    TKalvo_LagerzugangFrame *frame = open(r);
    ASSERT_NE(frame, nullptr);
    frame->LieferscheinNr->setText(QStringLiteral("LS-HH-2299"));
    frame->Hinzufuegen->click();
    ASSERT_EQ(frame->Liste->RowCount(), 1);
    ASSERT_EQ(cell(frame, 0, 6), QStringLiteral("1"));

    frame->Lagerzugang->click();
    // Column 0 turns to "1" once the line is booked, and the booking button goes off because no
    // unbooked line is left.
    EXPECT_EQ(cell(frame, 0, 0), QStringLiteral("1")) << user.all().toStdString();
    EXPECT_FALSE(frame->Lagerzugang->isEnabled());
    EXPECT_NEAR(number(stockSql), stockBefore + 6, 1e-6);
    EXPECT_EQ(number(deliveredSql), 10);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"Status\" FROM \"LagerLieferschein\" WHERE \"Bestellref\" = 'B-2025/014'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("OK"));
    EXPECT_TRUE(user.all().contains(QStringLiteral("1 von 1 Lieferscheinen aktualisiert")));
    // After booking, the window is not kept on top.
    EXPECT_FALSE(frame->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // A second booking sends nothing again.
    frame->Lagerzugang->click();
    // The line is already booked and is skipped, so the stock is still only six higher.
    EXPECT_NEAR(number(stockSql), stockBefore + 6, 1e-6);
}

// The takeover button stays off until an own order number is typed; the lower-case prefix lists
// every row whose reference starts with it regardless of case, which is why the count uses UPPER
// and LIKE.
TEST_P(LagerzugangTest, TakingOverTheOwnOrderListsItsRowsMarkedWhenDelivered)
{
    TKalvo_LagerzugangFrame *frame = open(request(QString()));
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->Uebernehmen->isEnabled());
    frame->EigeneBestellNr->setText(QStringLiteral("b-2025/0"));
    ASSERT_TRUE(frame->Uebernehmen->isEnabled());
    frame->Uebernehmen->click();
    const qint64 expected =
        scalar(
            QStringLiteral("SELECT COUNT(*) FROM \"LagerLieferschein\" WHERE UPPER(\"Bestellref\") LIKE 'B-2025/0%'"))
            .toLongLong();
    ASSERT_GT(expected, 0);
    ASSERT_EQ(frame->Liste->RowCount(), expected);
    // The last row listing SW-301 wins; the assertion only needs one of them.
    int sw301 = -1;
    for (int row = 0; row < frame->Liste->RowCount(); ++row)
        if (cell(frame, row, 1) == QLatin1String("SW-301"))
            sw301 = row;
    ASSERT_GE(sw301, 0);
    EXPECT_EQ(cell(frame, sw301, 0), QStringLiteral("0")); // ordered, not yet delivered
    // The ordered row lists 10 packs and slot 1.
    EXPECT_EQ(cell(frame, sw301, 2), QStringLiteral("10"));
    EXPECT_EQ(cell(frame, sw301, 6), QStringLiteral("1"));
}

TEST_P(LagerzugangTest, OneWindowIsRefilledAndKeepsItsLinesAndClosingAsksWhileLinesAreUnbooked)
{
    TKalvo_LagerzugangFrame *frame = open(request(QStringLiteral("GT-101"), 2));
    TKALVO_LagerzugangForm *first = TKALVO_LagerzugangForm::Instance();
    frame->Hinzufuegen->click();
    ASSERT_EQ(frame->Liste->RowCount(), 1);

    // Opening again while the window exists refills its inputs with the new article and pack
    // count, keeps the listed line and returns the same form and frame.
    TKalvo_LagerzugangFrame *again = open(request(QStringLiteral("SW-301"), 3));
    EXPECT_EQ(TKALVO_LagerzugangForm::Instance(), first);
    EXPECT_EQ(again, frame);
    EXPECT_EQ(frame->ArtikelNr->text(), QStringLiteral("SW-301"));
    EXPECT_EQ(frame->Menge->value(), 3);
    EXPECT_EQ(frame->Liste->RowCount(), 1);

    // Answering No to the close question leaves the window open and visible.
    user.answers = {MsgButton::No};
    frame->Schliessen->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(TKALVO_LagerzugangForm::Instance(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(user.all().contains(QStringLiteral("Zugangseingabe trotzdem schliessen")));

    // Starting a new delivery note asks the same way: No keeps the line, Yes empties the list.
    user.answers = {MsgButton::No};
    EXPECT_FALSE(frame->NewDeliveryNote());
    EXPECT_EQ(frame->Liste->RowCount(), 1);
    user.answers = {MsgButton::Yes};
    EXPECT_TRUE(frame->NewDeliveryNote());
    EXPECT_EQ(frame->Liste->RowCount(), 0);
}

TEST_P(LagerzugangTest, AChangedListLayoutIsWrittenBackOnClose)
{
    // The column layout is stored under this key in the Lager section of the main ini file.
    const QString key = QStringLiteral("LagerZugangHeader");
    TKalvo_LagerzugangFrame *frame = open(request(QStringLiteral("GT-101")));
    frame->Liste->horizontalHeader()->resizeSection(1, 177);
    // The layout is written when the window closes; the deferred delete is flushed so Instance()
    // is null before the file is read.
    TKALVO_LagerzugangForm::Instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TKALVO_LagerzugangForm::Instance(), nullptr);
    const QString written = MainIniFile()->ReadString(QStringLiteral("Lager"), key, QString());
    EXPECT_TRUE(written.contains(QStringLiteral("ArtikelNr:177"))) << written.toStdString();
    // The next window comes back with the layout, its check box column included.
    frame = open(request(QStringLiteral("GT-101")));
    // The reopened window restores column 1 to 177 and keeps column 0 a check box column 20 wide.
    EXPECT_EQ(frame->Liste->columnWidth(1), 177);
    EXPECT_TRUE(IsCheckBoxColumn(frame->Liste, 0));
    EXPECT_EQ(frame->Liste->columnWidth(0), 20);
}

KALVO_INSTANTIATE_ENGINES(LagerzugangTest);

} // namespace
