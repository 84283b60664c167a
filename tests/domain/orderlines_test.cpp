// Order lines: their price, the sums they give the header, the totals of the
// header and the command lines that book their goods.
#include "DomainTestSupport.h"

#include "domain/Kalvo_OrderLines.h"
#include "domain/Kalvo_OrderTotals.h"

#include <clocale>

namespace {

// Piece units as one comma-separated list, handed to LinePricing, DiscountFinder and
// BookingContext; a unit such as "ST" here is priced and booked as pieces, not as grams.
const QString kPieces = QStringLiteral("ST,STK,ST.,STÜCK,SACK,KISTE,PACK");

// Every line built here carries article GT-101 and default values for all other fields; tests that
// need another article overwrite artikelnummer afterwards.
OrderLine Line(const QString &einheit, double gewicht, int menge, double preis)
{
    OrderLine line;
    line.artikelnummer = QStringLiteral("GT-101");
    line.einheit = einheit;
    line.gewicht = gewicht;
    line.menge = menge;
    line.einzelPreis = preis;
    return line;
}

// The expected totals follow from quantity times weight times price per base unit. For example,
// "pack of 6" gives 2 x 6 x 1.50 = 18.00, and "per 100 g" gives 2 x 250 / 100 x 4.00 = 20.00. The
// Rueckstand case charges only 5 - 2 = 3, so 3 x 100 x 0.04 = 12.00. The "profit" case gives 3 x
// 250 x 0.04 = 30.00 less 3 x 250 x 0.015 = 11.25, which is 18.75.
TEST(OrderLinePrice, Table)
{
    struct Case {
        const char *what;
        OrderLine line;
        double grundPreisEinheit;
        double gesamtpreis;
        double gewicht; // as written back
        double erloes;
    };
    OrderLine backorder = Line(QStringLiteral("g"), 100, 5, 0.04);
    backorder.rueckstand = 2;
    OrderLine notCharged = Line(QStringLiteral("g"), 100, 2, 0.04);
    notCharged.berechnen = QStringLiteral("N");
    // The uncharged line still subtracts its cost, 2 x 100 x 0.02, so its Erloes is 0 - 4.00 =
    // -4.00.
    notCharged.matEK = 0.02;
    OrderLine withCost = Line(QStringLiteral("250 g"), 250, 3, 0.04);
    withCost.matEK = 0.015;
    const Case cases[] = {
        {"KG 0.5 at 0.03 is 500 x 0.03", Line(QStringLiteral("KG"), 0.5, 1, 0.03), 1, 15.00, 0.5, 15.00},
        {"piece weight 0 stored as 1", Line(QStringLiteral("ST"), 0, 2, 4.50), 1, 9.00, 1, 9.00},
        {"pack of 6 pieces", Line(QStringLiteral("6 ST"), 6, 2, 1.50), 1, 18.00, 6, 18.00},
        {"Menge 5 with Rueckstand 2 prices 3", backorder, 1, 12.00, 100, 12.00},
        {"Berechnen N: 0 and the cost still counts", notCharged, 1, 0, 100, -4.00},
        {"profit: amount less cost", withCost, 1, 30.00, 250, 18.75},
        {"price per 100 g", Line(QStringLiteral("g"), 250, 2, 4.00), 100, 20.00, 250, 20.00},
    };
    for (const Case &c : cases) {
        // PriceOrderLine writes into the line it is given, so each case works on a copy of the
        // const table entry.
        OrderLine line = c.line;
        LinePricing pricing;
        pricing.rounding = {true, false, false};
        // A base unit of 1 prices per gram or per piece; 100 divides the weight by 100 before the
        // price is applied.
        pricing.grundPreisEinheit = c.grundPreisEinheit;
        pricing.pieceUnits = kPieces;
        PriceOrderLine(line, pricing);
        EXPECT_NEAR(line.gesamtpreis, c.gesamtpreis, 1e-9) << c.what;
        // This is checked exactly, not within a tolerance, because the weight is written back as a
        // whole value; a piece line stored with weight 0 comes back as 1.
        EXPECT_DOUBLE_EQ(line.gewicht, c.gewicht) << c.what;
        EXPECT_NEAR(line.matEKErloes, c.erloes, 1e-9) << c.what;
    }
}

// The same scaled line is priced twice, once for a customer without a special price and once for
// 10007. The scale gives 500 x 0.04 = 20.00 less 10 %, which is 18.00. The special price replaces
// the scale entirely: 500 x 0.03 = 15.00 with Rabatt 0, and article number K-77 is stored in
// artikelNummer2.
TEST(OrderLinePrice, SpecialPriceReplacesScaleAndCarriesCustomerNumber)
{
    // Only the scale named "01" exists; every other name yields no scale, so a hit proves the
    // finder used the line's Rabattgruppe.
    ScaleRepository scales([](const QString &name) -> std::optional<DiscountScale> {
        if (name != QLatin1String("01"))
            return std::nullopt;
        DiscountScale scale;
        scale.name = name;
        scale.rows[0] = {1, 0, QStringLiteral("g"), 10, false};
        return scale;
    });
    DiscountFinder finder(scales, kPieces);
    LinePricing pricing;
    pricing.rounding = {true, false, false};
    pricing.pieceUnits = kPieces;
    pricing.finder = &finder;
    QStringList asked;
    // The callback records each customer/article pair it is asked for. The final check therefore
    // shows that the special price is looked up for every priced line, including lines that get
    // none.
    pricing.specialPrice = [&asked](const QString &customer, const QString &article) -> std::optional<SpecialPrice> {
        asked << customer + QLatin1Char('/') + article;
        if (customer == QLatin1String("10007"))
            return SpecialPrice{0.03, QStringLiteral("K-77")};
        return std::nullopt;
    };
    OrderLine scaled = Line(QStringLiteral("g"), 500, 1, 0.04);
    scaled.warengruppe = QStringLiteral("Grüner Tee");
    scaled.rabattgruppe = QStringLiteral("01");
    scaled.staffelpreis = true;
    scaled.kundenNummer = QStringLiteral("10002");
    PriceOrderLine(scaled, pricing);
    EXPECT_FALSE(scaled.sonderpreis);
    EXPECT_DOUBLE_EQ(scaled.rabatt, 10);
    EXPECT_NEAR(scaled.gesamtpreis, 18.00, 1e-9);

    // The copy keeps the Rabatt of 10 that the first pricing wrote; the expectation below shows
    // that the special price resets it to 0.
    OrderLine special = scaled;
    special.kundenNummer = QStringLiteral("10007");
    PriceOrderLine(special, pricing);
    EXPECT_TRUE(special.sonderpreis);
    EXPECT_DOUBLE_EQ(special.rabatt, 0);
    EXPECT_DOUBLE_EQ(special.einzelPreis, 0.03);
    EXPECT_EQ(special.artikelNummer2, QStringLiteral("K-77"));
    EXPECT_NEAR(special.gesamtpreis, 15.00, 1e-9);
    EXPECT_EQ(asked, QStringList({QStringLiteral("10002/GT-101"), QStringLiteral("10007/GT-101")}));

    // Without a scale price the scale is not consulted.
    OrderLine plain = scaled;
    plain.staffelpreis = false;
    // Setting the price again keeps the expected total at 500 x 0.04 = 20.00, whatever the earlier
    // pricing left in the copied line. Kundennummer is still 10002, so no special price applies.
    plain.einzelPreis = 0.04;
    PriceOrderLine(plain, pricing);
    EXPECT_DOUBLE_EQ(plain.rabatt, 0);
    EXPECT_NEAR(plain.gesamtpreis, 20.00, 1e-9);
}

// Builds a line that is already priced and carries only the fields this SumOrderLines test reads.
OrderLine Summed(double gesamt, double satz, const QString &gruppe = QString(), const QString &berechnen = QString(),
                 double erloes = 0)
{
    OrderLine line;
    line.gesamtpreis = gesamt;
    line.steuersatz = satz;
    line.warengruppe = gruppe;
    line.berechnen = berechnen;
    line.matEKErloes = erloes;
    return line;
}

// A piece line stored without weight finds the same scale row the first
// time it is priced as every later time.
TEST(OrderLinePrice, PieceLineWithoutWeightFindsItsScaleAtOnce)
{
    // A scale is returned only under the name "B-ZB-905", so the 5.20 below shows that the line's
    // price group and article number led the finder to it.
    ScaleRepository scales([](const QString &name) -> std::optional<DiscountScale> {
        if (name != QLatin1String("B-ZB-905"))
            return std::nullopt;
        DiscountScale scale;
        scale.name = name;
        scale.rows[0] = {1, 0, QStringLiteral("ST"), 5.20, false};
        return scale;
    });
    DiscountFinder finder(scales, kPieces);
    LinePricing pricing;
    pricing.rounding = {true, false, false};
    pricing.pieceUnits = kPieces;
    pricing.finder = &finder;
    // Six pieces at weight 0. The scale row replaces 6.50 with 5.20, so the total is 6 x 5.20 =
    // 31.20.
    OrderLine line = Line(QStringLiteral("ST"), 0, 6, 6.50);
    line.artikelnummer = QStringLiteral("ZB-905");
    line.rabattgruppe = QStringLiteral("ZB");
    line.preisgruppe = QStringLiteral("B");
    line.staffelpreis = true;
    PriceOrderLine(line, pricing);
    EXPECT_DOUBLE_EQ(line.einzelPreis, 5.20);
    EXPECT_NEAR(line.gesamtpreis, 31.20, 1e-9);
    const OrderLine once = line;
    // The first pricing wrote back weight 1; pricing again must still reach the same row and
    // therefore the same total.
    PriceOrderLine(line, pricing);
    EXPECT_NEAR(line.gesamtpreis, once.gesamtpreis, 1e-9);
}

TEST(OrderLineSums, ShippingSecondRateAndUnchargedLines)
{
    const QList<OrderLine> lines = {
        Summed(10.00, 2.6, QStringLiteral("Grüner Tee"), QString(), 4.00),
        Summed(7.00, 8.1, QStringLiteral("VER"), QString(), 1.00),
        Summed(20.00, 8.1, QStringLiteral("Zubehör"), QString(), 6.00),
        Summed(0, 2.6, QStringLiteral("Grüner Tee"), QStringLiteral("N"), -3.00),
        // Neither the first nor the second rate: it goes to Material2.
        Summed(5.00, 7.7, QStringLiteral("Zubehör"), QString(), 0.50),
    };
    // The first rate is 2.6, and the shipping groups are given as a semicolon list. Material is
    // the 2.6 lines outside shipping: 10.00 + 0 = 10.00. Versand is the VER line: 7.00. Material2
    // is the other non-shipping lines: 20.00 + 5.00 = 25.00. Rohertrag adds every line's Erloes,
    // including the shipping line and the negative uncharged one: 4 + 1 + 6 - 3 + 0.5 = 8.50.
    const OrderSums sums = SumOrderLines(lines, 2.6, QStringLiteral("Versand;VER"));
    EXPECT_DOUBLE_EQ(sums.material, 10.00);
    EXPECT_DOUBLE_EQ(sums.versand, 7.00);
    EXPECT_DOUBLE_EQ(sums.material2, 25.00);
    EXPECT_DOUBLE_EQ(sums.rohertrag, 8.50);
    EXPECT_FALSE(sums.backorder);
}

TEST(OrderLineSums, AssignmentIgnoresTheMachineLocale)
{
    OrderSums sums;
    sums.material = 1234.5;
    sums.material2 = 0.125;
    sums.rohertrag = -3.75;
    sums.versand = 8;
    const QString expected = QStringLiteral("Material=1234.5;Material2=0.125;RohErtrag=-3.75;Versand=8");
    // setlocale's returned pointer may be overwritten by later calls, so the current name is
    // copied before it changes.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const QLocale defaultLocale;
    for (const char *name : {"de_CH.UTF-8", "de_DE.UTF-8", "C"}) {
        // scripts/install-deps generates these locales; without them the
        // check would pass for the wrong reason.
        ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << name;
        // Both the C locale and the default QLocale are switched, so a comma separator from either
        // one would show up in the text.
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0)));
        EXPECT_EQ(OrderSumsAssignment(sums), expected) << name;
    }
    // The defaults are restored so that later tests run under the locale they started with.
    QLocale::setDefault(defaultLocale);
    std::setlocale(LC_ALL, before.c_str());
}

// In "two rates", Brutto is 107.70 + 10.00 = 117.70. Each VAT share is computed as amount x 7.7 /
// 107.7: 7.70 and 0.7149, which rounds to 0.71. Netto is 117.70 - 7.70 - 0.71 = 109.29. The other
// cases round to cash: 10.02 goes down to 10.00 with either step, while 10.06 becomes 10.05 with
// the 0.05 step and 10.10 with the 0.10 step.
TEST(OrderTotalsRules, Table)
{
    struct Case {
        const char *what;
        OrderTotalsInput in;
        bool roundTo10;
        double brutto, mwst, mwst2, netto;
    } cases[] = {
        {"two rates", {107.70, 0, 10.00, 0, 7.7, 7.7}, true, 117.70, 7.70, 0.71, 109.29},
        {"10.02 to 0.10", {10.02, 0, 0, 0, 0, 0}, true, 10.00, 0, 0, 10.00},
        {"10.02 to 0.05", {10.02, 0, 0, 0, 0, 0}, false, 10.00, 0, 0, 10.00},
        {"10.06 to 0.05", {10.06, 0, 0, 0, 0, 0}, false, 10.05, 0, 0, 10.05},
        {"10.06 to 0.10", {10.06, 0, 0, 0, 0, 0}, true, 10.10, 0, 0, 10.10},
    };
    for (const Case &c : cases) {
        const OrderTotals out = ComputeOrderTotals(c.in, 2, c.roundTo10);
        EXPECT_NEAR(out.brutto, c.brutto, 1e-9) << c.what;
        EXPECT_NEAR(out.mwstBetrag, c.mwst, 1e-9) << c.what;
        EXPECT_NEAR(out.mwstBetrag2, c.mwst2, 1e-9) << c.what;
        EXPECT_NEAR(out.netto, c.netto, 1e-9) << c.what;
    }
}

TEST(OrderTotalsRules, CashDiscount)
{
    OrderTotalsInput in{100.00, 20.00, 10.00, 0, 2.6, 8.1};
    // With Skonto off, the percent is reported as 0 and the amount is the full sum 100 + 20 + 10 =
    // 130.00.
    in.skonto = false;
    in.skontoProzent = 3;
    OrderTotals out = ComputeOrderTotals(in, 2, true);
    EXPECT_DOUBLE_EQ(out.skontoProzent, 0);
    EXPECT_NEAR(out.skontoBetrag, 130.00, 1e-9);

    in.skonto = true;
    // Skonto on with a percent of 0 falls back to 2; the next case shows that a given percent such
    // as 5 is kept.
    in.skontoProzent = 0;
    out = ComputeOrderTotals(in, 2, true);
    EXPECT_DOUBLE_EQ(out.skontoProzent, 2);
    // 10.00 + RoundCash(120 x 0.98 = 117.60)
    EXPECT_NEAR(out.skontoBetrag, 127.60, 1e-9);

    in.skontoProzent = 5;
    out = ComputeOrderTotals(in, 2, true);
    EXPECT_DOUBLE_EQ(out.skontoProzent, 5);
}

// The amount due within the cash-discount term of an invoice without VAT
// nets only the other costs: the shipping enters it gross.
TEST(OrderTotalsRules, CashDiscountWithoutVatKeepsShippingGross)
{
    OrderTotalsInput in{107.70, 0, 10.00, 0, 7.7, 7.7};
    in.skonto = true;
    in.skontoProzent = 2;
    in.keineMwst = true;
    const OrderTotals out = ComputeOrderTotals(in, 0, false);
    // t = RoundCash(107.70 - 7.70) = 100.00; u = 0; v = RoundCash(10.00 + 0) = 10.00;
    // RoundCash(0.98 x 100.00 + 10.00) = 108.00 (a netted shipping would give 107.30).
    EXPECT_NEAR(out.skontoBetrag, 108.00, 1e-9);
}

// The command layout is article; order; user; quantity; weight in kg with three decimals;
// Rueckstand; unit; customer, harvest. Grams are divided by 1000 (3 x 250 g gives 0.750), but
// pieces are not (2 x 1 gives 2.000). Direction -1 negates every figure, and the booked quantity
// is Menge less Rueckstand (5 - 2 = 3). Buchung "J" and "B" both give BUCHELAGER. An empty Buchung
// gives BUCHELAGERBEWEGUNG with ";" instead of "," before the harvest.
TEST(OrderLineBooking, CommandTexts)
{
    BookingContext context;
    context.orderNumber = QStringLiteral("25003");
    context.user = QStringLiteral("anna");
    context.harvest = QStringLiteral("2025");
    context.pieceUnits = kPieces;
    OrderLine tea = Line(QStringLiteral("g"), 250, 3, 0.04);
    tea.buchung = QStringLiteral("J");
    OrderLine stored = tea;
    stored.menge = 5;
    stored.rueckstand = 2;
    OrderLine pieces = Line(QStringLiteral("ST"), 1, 2, 4.5);
    pieces.artikelnummer = QStringLiteral("ZB-903");
    pieces.buchung = QStringLiteral("B");
    OrderLine movement = tea;
    movement.buchung = QString();
    BookingContext outlet = context;
    outlet.customerName = QStringLiteral("Laden Mooswald");
    struct Case {
        const char *what;
        OrderLine line;
        int direction;
        BookingContext context;
        QString command;
    } cases[] = {
        {"booking in kilograms", tea, +1, context, "BUCHELAGER GT-101; 25003; anna;3;0.750;0; g; , 2025"},
        {"reversal of the stored line", stored, -1, context, "BUCHELAGER GT-101; 25003; anna;-3;-0.750;-2; g; , 2025"},
        {"pieces", pieces, +1, context, "BUCHELAGER ZB-903; 25003; anna;2;2.000;0; ST; , 2025"},
        {"movement only", movement, +1, context, "BUCHELAGERBEWEGUNG GT-101; 25003; anna;3;0.750;0; g; ; 2025"},
        {"outlet passes its name", tea, +1, outlet,
         "BUCHELAGER GT-101; 25003; anna;3;0.750;0; g; Laden Mooswald, 2025"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LineBookingCommand(c.line, c.direction, c.context), c.command) << c.what;
}

} // namespace
