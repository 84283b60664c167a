// The open-items mask and the payment import window on the demo data: the
// list colours follow the payment status, showing the mask goes to the
// current order's item, "Bezahlt" settles the selected items and their
// orders, and the demo camt.054 file loads, books and moves the list.
#include "DomainUiTestSupport.h"

#include "core/Zeb_Colours.h"
#include "core/Zeb_IniFiles.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/ui/Kalvo_LAOpListeFrame.h"
#include "domain/ui/Kalvo_OPListeZahlImportForm.h"
#include "ui/Zeb_Colours.h"
#include "ui/Zeb_EditTableFrame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>

namespace {

// A clerk who answers the date question with `date` (or cancels when it is
// invalid) and picks `choice` from a list.
class PayingUser final : public TUserInterface {
public:
    // Date the clerk picks; an invalid date makes PickDate report a cancel.
    QDate date;
    // Index picked from any list; -1 or an index past the list's end cancels the choice.
    int choice = -1;
    // Each message box text shown, in order.
    QStringList boxes;
    // Caption of each list question, so a test can count how often a list was offered.
    QStringList listCaptions;

    bool NeverBlocks() const override { return false; }
    void Beep() override {}
    MsgButton ShowBox(BoxKind, const QString &text, const QList<MsgButton> &buttons, QObject *) override
    {
        boxes << text;
        // Every box is answered with the first button it offers, or with OK when it offers none.
        return buttons.value(0, MsgButton::OK);
    }
    bool AskPassword(QObject *, const QString &, const QString &, const QString &) override { return false; }
    void ShowProgress(const QString &, int, const QString &, int, const QString &, const QString &, bool) override {}
    bool UpdateProgress(int, const QString &, int) override { return true; }
    void CloseProgress() override {}
    bool PickDate(QObject *, QDate &picked, const QString &, const QDate &) override
    {
        if (!date.isValid())
            return false;
        picked = date;
        return true;
    }
    // On a valid choice the picked entry's text is written back through text and its index is
    // returned.
    int ChooseFromList(QObject *, QStringList &items, int, bool, const QString &caption, TColor, QString &text,
                       const QString &) override
    {
        listCaptions << caption;
        if (choice < 0 || choice >= items.size())
            return -1;
        text = items[choice];
        return choice;
    }
};

// Fixture for the open-items mask; the frame and helper are owned here and freed in TearDown.
class OpListeFrameTest : public DemoWindowTest {
protected:
    void TearDown() override
    {
        // The import window goes first, while the frame still exists; deleting a null Instance()
        // does nothing.
        delete TOPListeZahlImportForm::Instance();
        frame.reset();
        helper.reset();
        // Only when payAs replaced the fixture's user interface is it put back, before the base
        // teardown.
        if (payingInstalled_)
            InstallUserInterface(&user);
        DemoWindowTest::TearDown();
    }
    TKalvo_LAOpListeFrame *open()
    {
        // A fresh frame per call, replacing any earlier one; opening the "OP-Liste" mask must
        // succeed.
        frame = std::make_unique<TKalvo_LAOpListeFrame>();
        EXPECT_TRUE(frame->Open(*dbm, QStringLiteral("OP-Liste")));
        // A fixed size gives the grid room to paint the rows and cells the colour checks sample.
        frame->resize(1200, 700);
        return frame.get();
    }
    void payAs(PayingUser &clerk)
    {
        InstallUserInterface(&clerk);
        payingInstalled_ = true;
    }
    QString item(const QString &invoice, const QString &field)
    {
        // Reads one field of an item straight from the table by invoice number, as text.
        return scalar(QStringLiteral("SELECT \"%1\" FROM \"OPListe\" WHERE \"RechnungNr\" = '%2'").arg(field, invoice))
            .toString();
    }
    QString orderStatus(const QString &order)
    {
        return scalar(
                   QStringLiteral("SELECT \"ZahlStatus\" FROM \"Verkauf\" WHERE \"AuftragNummer\" = '%1'").arg(order))
            .toString();
    }
    TXDGridEditFrame *grid() const { return frame->m_XDG_MainGrid; }
    QDate itemDate(const QString &invoice, const QString &field)
    {
        const QVariant value =
            scalar(QStringLiteral("SELECT \"%1\" FROM \"OPListe\" WHERE \"RechnungNr\" = '%2'").arg(field, invoice));
        // The value may come back as a date or as a date-time; the date-time's date is taken when
        // toDate gives nothing valid.
        return value.toDate().isValid() ? value.toDate() : value.toDateTime().date();
    }
    // The grid row of an invoice; -1 when the list does not show it.
    int rowOf(const QString &invoice)
    {
        TXDGridModel *model = grid()->GridModel();
        const QList<DbFieldDef> defs = model->DataSet()->fieldDefs();
        // Position of RechnungNr among the data set's fields, found regardless of case; the last
        // match wins.
        int key = -1;
        for (int i = 0; i < defs.size(); ++i)
            if (defs[i].name.compare(QLatin1String("RechnungNr"), Qt::CaseInsensitive) == 0)
                key = i;
        // Only the first 100 rows are searched; an invoice further down counts as not shown.
        for (int row = 0; row < model->rowCount() && row < 100; ++row)
            if (model->RowValues(row).value(key).toString() == invoice)
                return row;
        return -1;
    }
    // The colour painted at the right edge of the invoice number's cell.
    QColor invoiceCellColour(const QString &invoice)
    {
        // Row and column of the invoice cell are looked up first; both must be found for the
        // sample to mean anything.
        const int row = rowOf(invoice);
        EXPECT_GE(row, 0) << invoice.toStdString();
        TXDGridModel *model = grid()->GridModel();
        int column = -1;
        for (int i = 0; i < model->columnCount(); ++i)
            if (model->FieldDefOf(i).name.compare(QLatin1String("RechnungNr"), Qt::CaseInsensitive) == 0)
                column = i;
        EXPECT_GE(column, 0);
        // A selected row would paint the selection colour instead.
        grid()->XDBGrid->selectionModel()->clearSelection();
        // The cell is scrolled into view so visualRect gives an on-screen rectangle.
        grid()->XDBGrid->scrollTo(model->index(row, column));
        const QRect cell = grid()->XDBGrid->visualRect(model->index(row, column));
        // The viewport is grabbed as an image, and the pixel 3 px inside the cell's right edge, on
        // its middle line, is read.
        const QImage image = grid()->XDBGrid->viewport()->grab().toImage();
        return image.pixelColor(cell.right() - 3, cell.center().y());
    }

    std::unique_ptr<TKalvo_LAOpListeFrame> frame;
    std::unique_ptr<TETVerkauf> helper;

private:
    // Set by payAs so that TearDown knows to reinstall the fixture's user.
    bool payingInstalled_ = false;
};

TEST_P(OpListeFrameTest, TheInvoiceCellTakesTheColourOfItsStatusAndOverpaidItemsThatOfBEU)
{
    // The colours are written into the OPListe settings before the mask opens, one per status: OP
    // yellow, OPT aqua, BEU red.
    tZeb_IniFile *settings = GetTableSettings(dbm->Table(QStringLiteral("OPListe")))->MainFile();
    settings->WriteString(QStringLiteral("SETTINGS"), QStringLiteral("Color-OP"), QStringLiteral("clYellow"));
    settings->WriteString(QStringLiteral("SETTINGS"), QStringLiteral("Color-OPT"), QStringLiteral("clAqua"));
    settings->WriteString(QStringLiteral("SETTINGS"), QStringLiteral("Color-BEU"), QStringLiteral("clRed"));
    open()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_EQ(invoiceCellColour(QStringLiteral("250001")), QColor(Qt::yellow));
    // clAqua is expected to paint as Qt::cyan.
    EXPECT_EQ(invoiceCellColour(QStringLiteral("250003")), QColor(Qt::cyan));
    // Paid and special items keep the grid's own colour.
    const QColor paid = invoiceCellColour(QStringLiteral("250002"));
    EXPECT_NE(paid, QColor(Qt::yellow));
    EXPECT_NE(paid, QColor(Qt::red));

    // Paid twice over: the rest is negative, and the colour is that of BEU.
    DbTable *items = frame->Items();
    ASSERT_TRUE(items->locate({QStringLiteral("RechnungNr")}, {QStringLiteral("250002")}, false));
    ASSERT_TRUE(items->edit());
    // Zahlbetrag holds one payment per line; two payments of 107.05 give the item status BE, which
    // takes the BEU colour.
    items->findField(QStringLiteral("Zahlbetrag"))->setValue(QStringLiteral("107.05\n107.05"));
    ASSERT_TRUE(items->post()) << items->lastError().text().toStdString();
    // The grid is refreshed so it repaints from the posted values.
    grid()->Refresh();
    EXPECT_EQ(item(QStringLiteral("250002"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(invoiceCellColour(QStringLiteral("250002")), QColor(Qt::red));
}

TEST_P(OpListeFrameTest, ShowingTheMaskGoesToTheCurrentOrdersItemAndShowsItsNoteReadOnly)
{
    DbTable *orders = dbm->OpenCatalogueTable(QStringLiteral("Verkauf"));
    ASSERT_NE(orders, nullptr);
    ASSERT_TRUE(orders->locate({QStringLiteral("AuftragNummer")}, {QStringLiteral("25011")}, false));
    // The order's internal note is set first so the read-only memo has text to show.
    ASSERT_TRUE(orders->edit());
    orders->findField(QStringLiteral("InfoIntern"))->setValue(QStringLiteral("Kunde zahlt immer spät"));
    ASSERT_TRUE(orders->post()) << orders->lastError().text().toStdString();
    open();
    // The item table stands on 250001; showing the frame must move it to 250004, the item of the
    // current order 25011.
    ASSERT_TRUE(frame->Items()->locate({QStringLiteral("RechnungNr")}, {QStringLiteral("250001")}, false));
    frame->show();
    EXPECT_EQ(GetFieldText(frame->Items(), QStringLiteral("RechnungNr")), QStringLiteral("250004"));
    EXPECT_EQ(frame->InfoInternMemo->toPlainText(), QStringLiteral("Kunde zahlt immer spät"));
    EXPECT_TRUE(frame->InfoInternMemo->isReadOnly());

    // An order without an invoice leaves the list where it is.
    ASSERT_TRUE(orders->insert());
    orders->findField(QStringLiteral("AuftragNummer"))->setValue(QStringLiteral("29999"));
    ASSERT_TRUE(orders->post()) << orders->lastError().text().toStdString();
    // The new order 29999 has no item: going to it fails, the item table stays on 250004 and the
    // memo is emptied.
    EXPECT_FALSE(frame->GotoCurrentOrderItem());
    EXPECT_EQ(GetFieldText(frame->Items(), QStringLiteral("RechnungNr")), QStringLiteral("250004"));
    EXPECT_EQ(frame->InfoInternMemo->toPlainText(), QString());
}

TEST_P(OpListeFrameTest, BezahltSettlesTheSelectedItemsWithTheChosenTypeAndMarksTheirOrders)
{
    helper = std::make_unique<TETVerkauf>();
    // Payment types offered in the list; with choice 2 the clerk picks the third entry, "PP
    // PayPal", and the items get type PP.
    GetTableSettings(dbm->Table(QStringLiteral("OPListe")))
        ->MainFile()
        ->WriteString(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Zahlart"),
                      QStringLiteral("[RE] Rechnung,BAR Barzahlung,PP PayPal"));
    open()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    PayingUser clerk;
    payAs(clerk);

    // Cancelling the date changes nothing.
    grid()->GotoRow(rowOf(QStringLiteral("250004")));
    // No date is set yet, so PickDate cancels, Bezahlt returns false and 250004 stays OP.
    EXPECT_FALSE(frame->Bezahlt());
    EXPECT_EQ(item(QStringLiteral("250004"), QStringLiteral("ZahlStatus")), QStringLiteral("OP"));

    clerk.date = QDate(2025, 3, 12);
    clerk.choice = 2;
    QItemSelectionModel *selection = grid()->XDBGrid->selectionModel();
    selection->clearSelection();
    // Two rows are selected, and both items are settled with one date and one list question.
    for (const char *invoice : {"250004", "250001"})
        selection->select(grid()->GridModel()->index(rowOf(QString::fromLatin1(invoice)), 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(frame->Bezahlt());
    EXPECT_EQ(clerk.listCaptions.size(), 1);
    for (const char *invoice : {"250004", "250001"}) {
        const QString number = QString::fromLatin1(invoice);
        EXPECT_EQ(item(number, QStringLiteral("ZahlStatus")), QStringLiteral("BE")) << invoice;
        EXPECT_EQ(item(number, QStringLiteral("Zahlart")), QStringLiteral("PP")) << invoice;
        // Each settled item gets the picked date, status BE, type PP and the manual booking
        // remark.
        EXPECT_TRUE(item(number, QStringLiteral("Bemerkung")).contains(QStringLiteral(" manuelle Buchung"))) << invoice;
        EXPECT_EQ(itemDate(number, QStringLiteral("BezahltDatum")), QDate(2025, 3, 12)) << invoice;
    }
    // Orders 25011 and 25004, those of the two items, take status BE as well.
    EXPECT_EQ(orderStatus(QStringLiteral("25011")), QStringLiteral("BE"));
    EXPECT_EQ(orderStatus(QStringLiteral("25004")), QStringLiteral("BE"));
    // The unselected items stay as they were.
    EXPECT_EQ(item(QStringLiteral("250003"), QStringLiteral("ZahlStatus")), QStringLiteral("OPT"));
    // Order 25009, that of the unselected item, keeps an empty status.
    EXPECT_EQ(orderStatus(QStringLiteral("25009")), QString());
}

TEST_P(OpListeFrameTest, BezahltOnAFilteredListSettlesTheItemTheListShows)
{
    helper = std::make_unique<TETVerkauf>();
    open()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    PayingUser clerk;
    clerk.date = QDate(2025, 3, 20);
    payAs(clerk);
    // The item table stands elsewhere than the one row the copy shows.
    ASSERT_TRUE(frame->Items()->locate({QStringLiteral("RechnungNr")}, {QStringLiteral("250001")}, false));
    // The grid is switched to a query that holds only 250003, which takes it out of table mode.
    ASSERT_TRUE(grid()->SetSQLString(QStringLiteral("SELECT * FROM \"OPListe\" WHERE \"RechnungNr\" = '250003'")));
    ASSERT_NE(grid()->Mode(), TGridMode::Table);
    ASSERT_EQ(grid()->GridModel()->rowCount(), 1);
    grid()->GotoRow(0);
    // Bezahlt must settle the row the grid shows, not the row the item table stands on.
    ASSERT_TRUE(frame->Bezahlt());
    EXPECT_EQ(item(QStringLiteral("250003"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(orderStatus(QStringLiteral("25009")), QStringLiteral("BE"));
    // The item table's own row stays open.
    EXPECT_EQ(item(QStringLiteral("250001"), QStringLiteral("ZahlStatus")), QStringLiteral("OP"));
}

// Each case must sort lower before higher. Columns 0 and 1 compare as right-aligned text, so the
// shorter "250003" sorts before "1250001" and "99.95 CHF" before "100.00 CHF", the reverse of
// plain text order; column 2 compares its day-first text as text, so the lower day sorts first
// whatever the month; columns 3 and 4 ignore case, so "epicerie du Lac" sorts before "Meier".
TEST(PaymentSortKey, ReferenceAndAmountSortAsRightAlignedTextTheOthersIgnoringCase)
{
    struct Case {
        int column;
        const char *lower;
        const char *higher;
    };
    const Case cases[] = {
        {0, "250003", "1250001"},        {1, "99.95 CHF", "100.00 CHF"},  {1, "5.00 CHF", "25.00 CHF"},
        {2, "01.04.2025", "02.03.2025"}, {3, "epicerie du Lac", "Meier"}, {4, "Abo", "rechnung"},
    };
    for (const Case &c : cases) {
        EXPECT_LT(PaymentSortKey(c.column, QString::fromLatin1(c.lower)),
                  PaymentSortKey(c.column, QString::fromLatin1(c.higher)))
            << c.column << " " << c.lower;
    }
}

TEST_P(OpListeFrameTest, TheImportWindowLoadsTheDemoFileBooksItAndMovesTheList)
{
    helper = std::make_unique<TETVerkauf>();
    open()->show();
    // Import() opens the payment import window, and a second call returns the same one.
    auto *form = qobject_cast<TOPListeZahlImportForm *>(frame->Import());
    ASSERT_NE(form, nullptr);
    // One window at a time.
    EXPECT_EQ(frame->Import(), form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Zahlungseingänge importieren"));
    // Booking and saving stay off until a file is loaded.
    EXPECT_FALSE(form->VerbuchenButton->isEnabled());
    EXPECT_FALSE(form->SpeichernButton->isEnabled());

    const QString file = QDir(DemoFolder()).filePath(QStringLiteral("payments/camt054_demo.xml"));
    ASSERT_TRUE(form->LoadFile(file));
    EXPECT_TRUE(form->VerbuchenButton->isEnabled());
    EXPECT_TRUE(form->SpeichernButton->isEnabled());
    // The group title and the status line both carry the count of five payments.
    EXPECT_EQ(form->ListBox->title(), QStringLiteral("Zahlungseingänge: 5"));
    EXPECT_TRUE(form->StatusLabel->text().startsWith(QStringLiteral("Datei: camt054_demo.xml")))
        << form->StatusLabel->text().toStdString();
    EXPECT_TRUE(form->StatusLabel->text().contains(QStringLiteral("Vorgänge: 5")));
    // The list in file order: reference, amount, date, payer, remark; nothing booked yet.
    QTreeWidget *list = form->ListView1;
    ASSERT_EQ(list->topLevelItemCount(), 5);
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list->topLevelItem(i);
        EXPECT_EQ(row->checkState(0), Qt::Unchecked) << i;
        // Each row is summed up as reference|amount|remark, from columns 0, 1 and 4.
        shown << row->text(0) + QLatin1Char('|') + row->text(1) + QLatin1Char('|') + row->text(4);
    }
    EXPECT_EQ(shown[0], QStringLiteral("250004|242.40 CHF|"));
    // The fourth row repeats a payment to 250003 and is flagged as a duplicate in its remark.
    EXPECT_EQ(shown[3], QStringLiteral("250003|344.15 CHF|!! doppelte Belegnummer/Zahlung !!"));
    EXPECT_TRUE(shown[4].startsWith(QStringLiteral("00000|25.00 CHF|Tee-Abo Maerz Kunde 10077")))
        << shown[4].toStdString();
    EXPECT_TRUE(form->Memo1->toPlainText().startsWith(QStringLiteral(" >>> Lädt: ")));
    // While messages are shown, the memo's background is the clInfoBk colour.
    EXPECT_EQ(form->Memo1->palette().color(QPalette::Base),
              ToQColor(ColourFromText(QStringLiteral("clInfoBk"), clWindow), QPalette()));

    // "Zahlzweck anzeigen" loads again with the remittance text as remark.
    form->ZahlzweckBox->setChecked(true);
    EXPECT_EQ(list->topLevelItem(0)->text(4), QStringLiteral("Rechnung 250004 !!!"));
    // Unticking loads again and empties the remark column.
    form->ZahlzweckBox->setChecked(false);
    EXPECT_EQ(list->topLevelItem(0)->text(4), QString());
    // The stay-on-top box sets and clears the window flag directly.
    form->StayOnTopBox->setChecked(true);
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form->StayOnTopBox->setChecked(false);
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // A click on a row moves the open-items list.
    list->sortByColumn(1, Qt::DescendingOrder);
    // Sorted by amount, highest first: 250003 at 344.15 leads and 00000 at 25.00 ends the list.
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("250003"));
    EXPECT_EQ(list->topLevelItem(4)->text(0), QStringLiteral("00000"));
    // The row's UserRole+1 data is the index RowClicked takes, so a sorted view still names the
    // right payment; here it moves the item table to 250004.
    form->RowClicked(list->topLevelItem(2)->data(0, Qt::UserRole + 1).toInt());
    EXPECT_EQ(GetFieldText(frame->Items(), QStringLiteral("RechnungNr")), QStringLiteral("250004"));

    // The clerk's tick keeps 250001 from being booked.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == QLatin1String("250001"))
            list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    // Of the five rows, two update items, among them 250004; the ticked 250001 is left out, and
    // the second payment to 250003 is not booked again.
    const PaymentBookingResult booked = form->Book();
    EXPECT_EQ(booked.rows, 5);
    EXPECT_EQ(booked.updated, 2);
    EXPECT_TRUE(
        form->Memo1->toPlainText().contains(QStringLiteral("5 Datensätze bearbeitet\n 2 Datensätze aktualisiert")))
        << form->Memo1->toPlainText().toStdString();
    EXPECT_EQ(item(QStringLiteral("250004"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(orderStatus(QStringLiteral("25011")), QStringLiteral("BE"));
    // The duplicate payment of 250003 is booked once.
    EXPECT_EQ(item(QStringLiteral("250003"), QStringLiteral("Zahlbetrag"))
                  .split(QLatin1Char('\n'))
                  .count(QStringLiteral("344.15")),
              1);
    EXPECT_EQ(item(QStringLiteral("250001"), QStringLiteral("ZahlStatus")), QStringLiteral("OP"));

    // Loaded again: the booked rows come checked, and booking books nothing more.
    ASSERT_TRUE(form->LoadFile(file));
    // On reload the three rows already booked come checked, and the hand-set tick is gone.
    int checked = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        checked += list->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
    EXPECT_EQ(checked, 3);
    // The tick held for that load only: now 250001 gets its part payment.
    EXPECT_EQ(form->Book().updated, 1);
    // The next booking therefore updates only 250001, with its part payment giving OPT; a third
    // load books nothing.
    EXPECT_EQ(item(QStringLiteral("250001"), QStringLiteral("ZahlStatus")), QStringLiteral("OPT"));
    ASSERT_TRUE(form->LoadFile(file));
    EXPECT_EQ(form->Book().updated, 0);

    // "Speichern unter" writes the list where it is told.
    const QString text = work.filePath(QStringLiteral("zahlungen.txt"));
    // SaveAs writes one line per payment, with semicolon-separated fields beginning with reference
    // and amount.
    ASSERT_TRUE(form->SaveAs(text));
    const QStringList lines = ReadUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("250004;242.40 CHF;"))) << lines[0].toStdString();
}

TEST_P(OpListeFrameTest, AnUnsupportedFileLeavesTheListEmptyAndBookingOffAndTheMessageHeightIsKept)
{
    open();
    // Scripts open the window with a file through the mask.
    QString answer;
    ASSERT_TRUE(send(QStringLiteral("OP-Liste"), QStringLiteral("IMPORT"),
                     QDir(DemoFolder()).filePath(QStringLiteral("payments/camt054_demo.xml")), &answer));
    // The mask answers the IMPORT command with "TRUE", and the window holds the file's five
    // payments.
    EXPECT_EQ(answer, QStringLiteral("TRUE"));
    auto *form = TOPListeZahlImportForm::Instance();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ListView1->topLevelItemCount(), 5);
    const QString other = work.filePath(QStringLiteral("zahlungen.csv"));
    WriteUtf8(other, QStringLiteral("250004;242.40\n"));
    // A CSV file is refused: one message with that number is shown, the list is emptied and
    // booking and saving switch off.
    EXPECT_FALSE(form->LoadFile(other));
    EXPECT_EQ(user.count(20111), 1) << user.all().toStdString();
    EXPECT_EQ(form->ListView1->topLevelItemCount(), 0);
    EXPECT_FALSE(form->VerbuchenButton->isEnabled());
    EXPECT_FALSE(form->SpeichernButton->isEnabled());
    // ClearMessages empties the memo and returns its background to the palette's default.
    form->ClearMessages();
    EXPECT_EQ(form->Memo1->toPlainText(), QString());
    EXPECT_EQ(form->Memo1->palette().color(QPalette::Base), QPalette().color(QPalette::Base));

    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The splitter's total height is kept and the lower pane set to 123 px.
    const int total = form->Splitter1->sizes().value(0) + form->Splitter1->sizes().value(1);
    form->Splitter1->setSizes({total - 123, 123});
    form->close(); // frees the window
    // The deferred delete is flushed so the closed window is gone before Import() opens a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TOPListeZahlImportForm::Instance(), nullptr);
    form = qobject_cast<TOPListeZahlImportForm *>(frame->Import());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QCoreApplication::processEvents();
    // The new window comes back with the lower pane at 123 once processEvents has let its layout
    // settle.
    EXPECT_EQ(form->Splitter1->sizes().value(1), 123);
}

KALVO_INSTANTIATE_ENGINES(OpListeFrameTest);

} // namespace
