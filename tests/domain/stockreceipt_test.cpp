// The stock receipt of a delivery note without its window: the line list,
// the take-over of an own order and the booking through the article
// table's LAGERZUGANG on both engines.
#include "DomainTestSupport.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_StockBooking.h"
#include "domain/Kalvo_StockReceipt.h"
#include "domain/Kalvo_SupplierOrders.h"

namespace {

double AsNumber(const QVariant &value)
{
    return value.typeId() == qMetaTypeId<Money>() ? value.value<Money>().toDouble() : value.toDouble();
}

// Reads ReceiptSettings from an in-memory ini given no file name. The line checks treat the result
// as the defaults, for instance that AddLine keeps the remark but clears packs and slot.
ReceiptSettings DefaultReceiptSettings()
{
    tZeb_MemIniFile ini(QString(), false, false, false);
    return ReceiptSettings::Read(&ini);
}

// Checks what AddLine refuses, the '|' line text and its gram handling. A line that fails a check
// is refused with a message and never added, as the empty list after the first two calls shows.
TEST(StockReceiptLines, CodecAndGramUnits)
{
    StockReceipt receipt(DefaultReceiptSettings());
    receipt.input.article = QStringLiteral("T-1");
    // With an article but zero packs the quantity message comes back. With packs but an article of
    // one space the article message does, so a blank article counts as none.
    EXPECT_EQ(receipt.AddLine(), QStringLiteral("Zugangsmenge ist =0"));
    receipt.input.article = QStringLiteral(" ");
    receipt.input.packs = 3;
    EXPECT_EQ(receipt.AddLine(), QStringLiteral("ArtikelNr ist nicht gesetzt"));
    EXPECT_TRUE(receipt.Lines().isEmpty());

    // Field order as in the encoded text: booked flag, article, packs, price, weight, unit, slot,
    // remark. Weight 250 with unit "g" is stored as 250 / 1000 = 0.250, with the unit rewritten to
    // "kg".
    receipt.input = {
        false, QStringLiteral("T-1"), 3, -1, 250, QStringLiteral("g"), QStringLiteral("2"), QStringLiteral("K-7")};
    EXPECT_EQ(receipt.AddLine(), QString());
    // Eight fields joined by '|': booked as 0 or 1, price with two decimals (-1.00), weight with
    // three (0.250).
    ASSERT_EQ(receipt.Lines(), QStringList{QStringLiteral("0|T-1|3|-1.00|0.250|kg|2|K-7")});
    // Packs and slot are cleared, the remark stays (the default settings).
    EXPECT_EQ(receipt.input.packs, 0);
    EXPECT_EQ(receipt.input.slot, QString());
    EXPECT_EQ(receipt.input.remark, QStringLiteral("K-7"));

    // Empty fields keep their place; every field round-trips.
    receipt.input = {false, QStringLiteral("T-2"), 12, 4.5, 1.25, QString(), QString(), QString()};
    receipt.AddLine();
    // The empty unit, slot and remark are each written as a single space, so the line still splits
    // into eight fields.
    EXPECT_EQ(receipt.Lines().value(1), QStringLiteral("0|T-2|12|4.50|1.250| | | "));
    for (const QString &text : receipt.Lines())
        EXPECT_EQ(ReceiptLine::Decode(text).Encode(), text);
    // A leading 1 decodes as booked. The other fields come back as numbers and texts, with the
    // weight in kg.
    const ReceiptLine decoded = ReceiptLine::Decode(QStringLiteral("1|T-1|3|-1.00|0.250|kg|2|K-7"));
    EXPECT_TRUE(decoded.booked);
    EXPECT_EQ(decoded.packs, 3);
    EXPECT_DOUBLE_EQ(decoded.price, -1);
    EXPECT_DOUBLE_EQ(decoded.weight, 0.25);
    EXPECT_EQ(decoded.slot, QStringLiteral("2"));
    EXPECT_EQ(decoded.remark, QStringLiteral("K-7"));

    // A clicked line comes back in grams when the unit field shows grams;
    // changing it moves it to the end, deleting removes it.
    receipt.SelectLine(0, true);
    EXPECT_DOUBLE_EQ(receipt.input.weight, 250);
    // With "GRAMM" in the unit field, ChangeLine turns the 250 back into 0.250 kg, as the expected
    // list shows. The changed line, now with 4 packs, leaves index 0 and is appended.
    receipt.input.unit = QStringLiteral("GRAMM");
    receipt.input.packs = 4;
    EXPECT_EQ(receipt.ChangeLine(0), QString());
    EXPECT_EQ(receipt.Lines(), (QStringList{QStringLiteral("0|T-2|12|4.50|1.250| | | "),
                                            QStringLiteral("0|T-1|4|-1.00|0.250|kg|2|K-7")}));
    // Removing index 0 drops the T-2 line. The T-1 line left still carries booked flag 0, so one
    // line is unbooked.
    receipt.RemoveLine(0);
    EXPECT_EQ(receipt.Lines().size(), 1);
    EXPECT_EQ(receipt.UnbookedCount(), 1);

    // The text joins its parts with ';'. The first number is the total each count is shown
    // against; the second appears as updated delivery notes and the third as updated stock
    // articles.
    EXPECT_EQ((ReceiptSummary{3, 1, 2}.Text()),
              QStringLiteral("Zugangsbuchung abgeschlossen; ;1 von 3 Lieferscheinen aktualisiert;2 von 3 "
                             "Lagerartikeln (Bestände) aktualisiert"));
}

// CommandText writes article, packs, price, weight, unit, slot, remark, delivery note, booking
// date and own reference, separated by " ;". Price and weight appear in short form (-1, 0.25),
// unlike the stored line.
TEST(StockReceiptLines, CommandTextIsWhatTheArticleTableReads)
{
    StockReceipt receipt(DefaultReceiptSettings());
    receipt.date = QDate(2025, 3, 1);
    receipt.ownReference = QStringLiteral("R-1");
    const ReceiptLine line{
        false, QStringLiteral("T-1"), 3, -1, 0.25, QStringLiteral("kg"), QStringLiteral("2"), QStringLiteral("K-7")};
    // The delivery-note field falls back to the current day as yyyyMMdd, so the expected text is
    // built at run time.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Without a delivery-note number the booking day stands in.
    EXPECT_EQ(receipt.CommandText(line),
              QStringLiteral("T-1 ;3 ;-1 ;0.25 ;kg ;2 ; K-7 ;%1 ;01.03.2025; R-1").arg(today));
    receipt.deliveryNote = QStringLiteral("LS-9");
    // Parsing the command back with StockReceiptLine::Parse shows where each field lands for the
    // receiver: the slot as the integer 2, the date as dd.MM.yyyy, and the reference without its
    // leading space.
    const StockReceiptLine parsed = StockReceiptLine::Parse(receipt.CommandText(line));
    EXPECT_EQ(parsed.article, QStringLiteral("T-1"));
    EXPECT_EQ(parsed.packs, 3);
    EXPECT_DOUBLE_EQ(parsed.price, -1);
    EXPECT_DOUBLE_EQ(parsed.weight, 0.25);
    EXPECT_EQ(parsed.unit, QStringLiteral("kg"));
    EXPECT_EQ(parsed.slot, 2);
    EXPECT_EQ(parsed.remark, QStringLiteral("K-7"));
    EXPECT_EQ(parsed.deliveryNote, QStringLiteral("LS-9"));
    EXPECT_EQ(parsed.date, QStringLiteral("01.03.2025"));
    EXPECT_EQ(parsed.orderReference, QStringLiteral("R-1"));
}

// NewDeliveryNote and MayClose both ask before dropping unbooked lines. A No keeps the lines,
// delivery note and reference; a Yes clears all three. The count of 3 comes from NewDeliveryNote
// (No), MayClose (No) and NewDeliveryNote (Yes). The final MayClose finds no lines and asks
// nothing.
TEST(StockReceiptLines, NewDeliveryNoteAsksForUnbookedLines)
{
    ReceiptSettings settings = DefaultReceiptSettings();
    settings.clearDeliveryNote = true;
    StockReceipt receipt(settings);
    receipt.deliveryNote = QStringLiteral("LS-1");
    receipt.ownReference = QStringLiteral("R-1");
    receipt.SetLines({QStringLiteral("0|T-1|3|-1.00|0.250|kg| | ")});
    // The hook captures answer by reference, so switching it to Yes later changes what the next
    // question receives.
    MsgButton answer = MsgButton::No;
    int asked = 0;
    SetQuestionAnswerHook([&](int, const QString &text) -> std::optional<MsgButton> {
        ++asked;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Es sind noch nicht alle Artikel gebucht;")));
        return answer;
    });
    EXPECT_FALSE(receipt.NewDeliveryNote());
    EXPECT_FALSE(receipt.MayClose());
    EXPECT_EQ(receipt.Lines().size(), 1);
    answer = MsgButton::Yes;
    EXPECT_TRUE(receipt.NewDeliveryNote());
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(receipt.Lines().isEmpty());
    EXPECT_EQ(receipt.deliveryNote, QString());
    EXPECT_EQ(receipt.ownReference, QString());
    EXPECT_TRUE(receipt.MayClose());
    EXPECT_EQ(asked, 3);
    // The hook is global; resetting it keeps these answers from reaching later tests.
    SetQuestionAnswerHook({});
}

// Runs each case against a started module that holds two stocked articles, T-1 and T-2. Each has
// 10 kg in stock, supplier 70001 in active slot 1 and a purchase price of 12.5, which taken-over
// lines show as 12.50.
class StockReceiptTest : public DomainModuleTest {
protected:
    void SetUp() override
    {
        DomainModuleTest::SetUp();
        // When the base fixture skipped or failed, no module is started and no articles are added.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A station waits one second for a record another one edits.
        startModule(QStringLiteral("SessionTimeout=1\n[Lager]\nkeineBestandsführung=0\n"));
        for (const char *number : {"T-1", "T-2"})
            addRow(QStringLiteral("Lager"), {{QStringLiteral("Artikelnummer"), QLatin1String(number)},
                                             {QStringLiteral("MengenEinheit"), QStringLiteral("kg")},
                                             {QStringLiteral("Bestandsfuehrung"), true},
                                             {QStringLiteral("Bestandmenge"), 10},
                                             {QStringLiteral("BestandMenge1"), 10},
                                             {QStringLiteral("Lieferant1"), QStringLiteral("Teekontor Nord")},
                                             {QStringLiteral("LieferKundennummer1"), QStringLiteral("70001")},
                                             {QStringLiteral("LieferKundennummer"), QStringLiteral("70001")},
                                             {QStringLiteral("EinkaufspreisOhne"), 12.5},
                                             {QStringLiteral("Liefaktiv1"), true}});
    }
    // Inserts one row and posts it. Rows of tables other than Lager get their derived
    // supplier-order values, such as the status, before posting. An ASSERT in this helper ends
    // only the helper, not the calling test.
    void addRow(const QString &tableName, const QVariantHash &fields)
    {
        DbTable table(dbm->DataBase.get());
        table.setTableName(tableName);
        ASSERT_TRUE(table.open());
        ASSERT_TRUE(table.insert());
        for (auto it = fields.begin(); it != fields.end(); ++it)
            ASSERT_TRUE(table.findField(it.key())->setValue(it.value())) << it.key().toStdString();
        NormalizeEmptyFields(&table);
        if (tableName != QLatin1String("Lager")) {
            DataSetArticle row(table);
            ApplySupplierOrderDerived(row);
        }
        ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
    }
    // Adds an order of packs × 1 kg from supplier 70001 in slot 1. With status "OK", delivered
    // packs and weight equal the ordered ones, so the derived status becomes OK; otherwise nothing
    // is delivered yet.
    void addOrder(const QString &article, const QString &reference, int packs, const QString &status = QString())
    {
        addRow(QStringLiteral("LagerLieferschein"),
               {{QStringLiteral("ArtikelNummer"), article},
                {QStringLiteral("KundenNummer"), QStringLiteral("70001")},
                {QStringLiteral("Bestellref"), reference},
                {QStringLiteral("Bestellmenge"), packs},
                {QStringLiteral("Bestellgewicht"), 1},
                {QStringLiteral("Bestelleinheit"), QStringLiteral("kg")},
                {QStringLiteral("Li_Index"), 1},
                {QStringLiteral("Bemerkung"), QString()},
                {QStringLiteral("Liefermenge"), status == QLatin1String("OK") ? packs : 0},
                {QStringLiteral("Liefergewicht"), status == QLatin1String("OK") ? packs : 0},
                {QStringLiteral("Kontrakt"), false}});
    }
    // Reads Bestandmenge of one article. With no matching row, value(0) is an invalid variant and
    // the result is 0.
    double stock(const QString &article)
    {
        DbQuery query(dbm->DataBase.get());
        query.setSql(QStringLiteral("SELECT \"Bestandmenge\" FROM \"Lager\" WHERE \"Artikelnummer\" = ?"));
        query.setParams({article});
        EXPECT_TRUE(query.open());
        return AsNumber(query.values().value(0));
    }
};

// References R-1/a, R-1/b and R-1/c start with "R-1/" and are taken over; R-10 does not. The
// delivered R-1/c comes in with booked flag 1. Price 12.50 and slot 1 come from the article row.
TEST_P(StockReceiptTest, TakeOverAnOrderAndBookAgainAfterAFailedLine)
{
    addOrder(QStringLiteral("T-1"), QStringLiteral("R-1/a"), 3);
    addOrder(QStringLiteral("T-2"), QStringLiteral("R-1/b"), 2);
    addOrder(QStringLiteral("T-2"), QStringLiteral("R-1/c"), 5, QStringLiteral("OK"));
    addOrder(QStringLiteral("T-1"), QStringLiteral("R-10"), 7);

    StockReceipt receipt(DefaultReceiptSettings());
    receipt.deliveryNote = QStringLiteral("LS-77");
    receipt.ownReference = QStringLiteral("R-1/");
    EXPECT_EQ(receipt.TakeOverOrder(*dbm->DataBase, QStringLiteral("Lager")), 3);
    EXPECT_EQ(receipt.Lines(),
              (QStringList{QStringLiteral("0|T-1|3|12.50|1.000|kg|1| "), QStringLiteral("0|T-2|2|12.50|1.000|kg|1| "),
                           QStringLiteral("1|T-2|5|12.50|1.000|kg|1| ")}));

    // Another station edits T-2: its line fails and stays unmarked.
    std::unique_ptr<DbDatabase> other = handle->openDatabase();
    ASSERT_TRUE(other);
    DbTable locked(other.get());
    locked.setTableName(QStringLiteral("Lager"));
    ASSERT_TRUE(locked.open());
    ASSERT_TRUE(locked.locate({QStringLiteral("Artikelnummer")}, {QStringLiteral("T-2")}));
    ASSERT_TRUE(locked.edit());

    // Book sends only the two unbooked lines (sent 2). Only T-1 reaches stock, 10 + 3 = 13, and
    // only its line is marked. The locked T-2 stays at 10 and unmarked.
    const ReceiptSummary first = receipt.Book();
    EXPECT_EQ(first.sent, 2);
    EXPECT_EQ(first.stock, 1);
    EXPECT_EQ(receipt.Lines().value(0), QStringLiteral("1|T-1|3|12.50|1.000|kg|1| "));
    EXPECT_EQ(receipt.Lines().value(1), QStringLiteral("0|T-2|2|12.50|1.000|kg|1| "));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("T-1")), 13);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("T-2")), 10);
    EXPECT_EQ(first.deliveryNotes, 1);

    // Once free, only the line left is sent.
    ASSERT_TRUE(locked.cancel());
    // After the release, the one unbooked line is sent and T-2 rises from 10 to 12. T-1 stays at
    // 13, so its marked line was not booked twice.
    const ReceiptSummary second = receipt.Book();
    EXPECT_EQ(second.sent, 1);
    EXPECT_EQ(second.stock, 1);
    EXPECT_EQ(second.deliveryNotes, 1);
    EXPECT_EQ(receipt.UnbookedCount(), 0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("T-1")), 13);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("T-2")), 12);

    // The orders of the reference are delivered; R-10 is not theirs.
    DbQuery orders(dbm->DataBase.get());
    orders.setSql(QStringLiteral("SELECT \"Bestellref\", \"Liefermenge\", \"Status\", \"LieferscheinNr\" FROM "
                                 "\"LagerLieferschein\" ORDER BY \"DatasetID\""));
    ASSERT_TRUE(orders.open());
    QStringList texts;
    for (orders.first(); !orders.eof(); orders.next())
        texts << orders.values().value(0).toString() + QLatin1Char('|') + orders.values().value(1).toString() +
                     QLatin1Char('|') + orders.values().value(2).toString() + QLatin1Char('|') +
                     orders.values().value(3).toString();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("R-1/a|3|OK|LS-77"), QStringLiteral("R-1/b|2|OK|LS-77"),
                                  QStringLiteral("R-1/c|5|OK|"), QStringLiteral("R-10|0|R|")}));
}

// The reference is matched ignoring case, with the quote kept in the value and % and _ taken
// literally. So only "O'Neil 50%_A" matches, not "50%XA" or "500_A".
TEST_P(StockReceiptTest, TakeOverMatchesQuotesAndWildcardsAsTyped)
{
    for (const char *reference : {"O'Neil 50%_A", "O'Neil 50%XA", "O'Neil 500_A"})
        addOrder(QStringLiteral("T-1"), QLatin1String(reference), 1);
    StockReceipt receipt(DefaultReceiptSettings());
    receipt.ownReference = QStringLiteral("o'neil 50%_");
    EXPECT_EQ(receipt.TakeOverOrder(*dbm->DataBase, QStringLiteral("Lager")), 1);
    // A reference that does not end the statement's pattern finds nothing.
    receipt.ownReference = QStringLiteral("Neil");
    EXPECT_EQ(receipt.TakeOverOrder(*dbm->DataBase, QStringLiteral("Lager")), 0);
    EXPECT_EQ(receipt.Lines().size(), 1);
}

// The TEST_P cases of this fixture run only through this instantiation.
KALVO_INSTANTIATE_ENGINES(StockReceiptTest);

} // namespace
