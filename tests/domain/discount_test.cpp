// Discount scales, the price formula and the sale-price overview over a small
// set of scales; the scale table itself on both engines.
#include "DomainTestSupport.h"

#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_Discount.h"

namespace {

const QString kPieces = QStringLiteral("ST,STK,ST.,STÜCK,SACK,KISTE,PACK");

// Builds a weight row with the quantity flag off, in ScaleRow's field order: from, to, unit,
// discount, flag. The fixtures use a "to" of 0 for open-ended rows; Weight(1000, 0, 12) is
// expected to match at 1200 g.
ScaleRow Weight(double von, double bis, double discount, const QString &unit = QStringLiteral("g"))
{
    return {von, bis, unit, discount, false};
}

// Same as Weight, but with the quantity flag set. The bounds are then checked against a quantity,
// while the unit still defaults to "g".
ScaleRow Quantity(double von, double bis, double discount, const QString &unit = QStringLiteral("g"))
{
    return {von, bis, unit, discount, true};
}

// Rows land at indices 0, 1, ... in the order listed. DiscountScaleTable stores the same rows in
// the numbered columns 1, 2, ... of the database.
DiscountScale Scale(const QString &name, std::initializer_list<ScaleRow> rows)
{
    DiscountScale scale;
    scale.name = name;
    int i = 0;
    for (const ScaleRow &row : rows)
        scale.rows[i++] = row;
    return scale;
}

// Scales "01" and "03" have identical rows, yet the tests expect different results for them (500 g
// x 12 gives 10 on 01 but 8 on 03). So the outcome depends on the scale name as well as on its
// rows. Z0 has a row starting at 0 that is expected never to match.
QHash<QString, DiscountScale> FixtureScales()
{
    QHash<QString, DiscountScale> scales;
    for (const DiscountScale &s : {
             Scale(QStringLiteral("01"),
                   {Weight(250, 499, 5), Weight(500, 999, 8), Weight(1000, 0, 12), Quantity(10, 0, 10)}),
             Scale(QStringLiteral("02"), {Weight(100, 0, 2), Quantity(5, 0, 9)}),
             Scale(QStringLiteral("03"),
                   {Weight(250, 499, 5), Weight(500, 999, 8), Weight(1000, 0, 12), Quantity(10, 0, 10)}),
             Scale(QStringLiteral("Z0"), {Weight(0, 0, 50), Weight(25, 0, 3)}),
             Scale(QStringLiteral("A"), {Weight(1, 0, 6)}),
             Scale(QStringLiteral("A01"), {Weight(1, 0, 15)}),
             Scale(QStringLiteral("B-GT-101"), {Weight(1, 0, 0.10)}),
             Scale(QStringLiteral("Menge-B"), {Quantity(10, 0, 7, QStringLiteral("ST"))}),
             Scale(QStringLiteral("ZB"), {Weight(1, 0, 4, QStringLiteral("g")), Weight(2, 0, 6, QStringLiteral("ST"))}),
         })
        scales.insert(s.name, s);
    return scales;
}

// The hash is captured by value, so the repository stays valid after this function returns.
// Unknown names yield nullopt, which the tests expect to surface as "not found" with a discount of
// 0 (case "XX").
ScaleRepository FixtureRepository()
{
    const QHash<QString, DiscountScale> scales = FixtureScales();
    return ScaleRepository([scales](const QString &name) -> std::optional<DiscountScale> {
        if (!scales.contains(name))
            return std::nullopt;
        return scales.value(name);
    });
}

// The found flag and the discount are checked separately. "01 below 250 g" expects found false
// with a discount of 10, and "02 at exactly 30 g" expects false with 9. So a hit on a quantity row
// can carry a discount without setting found.
TEST(DiscountScaleRules, WeightRuleEdgeCases)
{
    struct Case {
        const char *what;
        QString scale;
        QString unit;
        double weight;
        double quantity;
        QString articleScale;
        bool found;
        double discount;
    } cases[] = {
        {"Von 0 never matches", "Z0", "g", 10, 1, "Z0", false, 0},
        {"25-0 matches from 25", "Z0", "g", 25, 1, "Z0", true, 3},
        {"25-0 matches far up", "Z0", "g", 100000, 1, "Z0", true, 3},
        {"01 at 500 g x 12: quantity row wins", "01", "g", 500, 12, "01", true, 10},
        {"01 at 1000 g x 12: weight row wins", "01", "g", 1000, 12, "01", true, 12},
        {"01 at 500 g x 1: weight row", "01", "g", 500, 1, "01", true, 8},
        {"01 above 1000.001 g: no quantity pass", "01", "g", 1200, 12, "01", true, 12},
        {"01 below 250 g: quantity pass only, not found", "01", "g", 100, 12, "01", false, 10},
        {"03 at 500 g x 12: only the weight row", "03", "g", 500, 12, "03", true, 8},
        {"02 at exactly 30 g: quantity pass", "02", "g", 30, 6, "02", false, 9},
        {"02 at 30.5 g: none", "02", "g", 30.5, 6, "02", false, 0},
        {"piece article: weight x quantity, piece rows only", "ZB", "ST", 1, 3, "ZB", true, 6},
        {"missing scale", "XX", "g", 500, 1, "XX", false, 0},
    };
    ScaleRepository scales = FixtureRepository();
    DiscountFinder finder(scales, kPieces);
    // One finder serves every case, so any per-name caching inside it carries over from row to
    // row.
    for (const Case &c : cases) {
        const ScaleHit hit = finder.FindScaleDiscount(c.scale, c.unit, c.weight, c.quantity, c.articleScale);
        EXPECT_EQ(hit.found, c.found) << c.what;
        EXPECT_DOUBLE_EQ(hit.discount, c.discount) << c.what;
    }
}

// Menge-B holds a single quantity row from 10 in unit ST. "stk" at exactly 10 matches, so the
// lower bound is inclusive and case does not matter. "KG" also matches; "g", the empty unit and a
// quantity of 9 do not.
TEST(DiscountScaleRules, QuantityRuleComparesUnitClasses)
{
    struct Case {
        QString unit;
        double quantity;
        bool found;
        double discount;
    } cases[] = {
        {"ST", 12, true, 7}, {"stk", 10, true, 7}, {"KG", 12, true, 7},
        {"g", 12, false, 0}, {"", 12, false, 0},   {"ST", 9, false, 0},
    };
    ScaleRepository scales = FixtureRepository();
    DiscountFinder finder(scales, kPieces);
    for (const Case &c : cases) {
        const ScaleHit hit = finder.FindScaleDiscountNew(QStringLiteral("Menge-B"), c.unit, c.quantity);
        EXPECT_EQ(hit.found, c.found) << c.unit.toStdString() << " " << c.quantity;
        EXPECT_DOUBLE_EQ(hit.discount, c.discount) << c.unit.toStdString() << " " << c.quantity;
    }
}

// DetermineDiscount returns a percentage and may rewrite the price passed by reference. In the
// first case the group-article scale B-GT-101 replaces 0.12 with 0.10 and returns 0. In the third,
// the combined scale A01 (15) loses to 01's 8 at 500 g, because the smaller discount wins.
TEST(DiscountScaleRules, DiscountOfAnOrderLine)
{
    struct Case {
        const char *what;
        QString article, group, articleScale, unit;
        double weight, quantity;
        bool skip;
        double discount;
        double unitPrice; // after the search; 0.12 unchanged
    } cases[] = {
        {"customer-article scale sets the price", "GT-101", "B", "01", "g", 500, 1, false, 0, 0.10},
        {"group without scale gives 0", "GT-102", "C", "01", "g", 500, 1, false, 0, 0.12},
        {"combined group scale, smaller wins", "GT-102", "A", "01", "g", 500, 1, false, 8, 0.12},
        {"group scale when no combined one", "GT-102", "A", "03", "g", 1000, 1, false, 6, 0.12},
        {"quantity scale of the group first", "ZB-901", "B", "ZB", "ST", 1, 12, false, 7, 0.12},
        {"skip flag", "GT-102", "A", "01", "g", 500, 1, true, 0, 0.12},
        {"quantity 0", "GT-101", "B", "01", "g", 500, 0, false, 0, 0.12},
    };
    for (const Case &c : cases) {
        // A fresh repository and finder per case keeps loads cached by one case from affecting the
        // next.
        ScaleRepository scales = FixtureRepository();
        DiscountFinder finder(scales, kPieces);
        double price = 0.12;
        EXPECT_DOUBLE_EQ(
            finder.DetermineDiscount(c.article, c.group, c.articleScale, c.unit, c.weight, c.quantity, c.skip, price),
            c.discount)
            << c.what;
        EXPECT_DOUBLE_EQ(price, c.unitPrice) << c.what;
    }
}

// Only 01 and A of the five names exist in the fixture. Twenty calls still add up to five loads,
// so misses are remembered as well as hits. Drop empties that cache, and the next call loads all
// five again, which gives 10.
TEST(DiscountScaleRules, EachScaleIsReadOncePerRun)
{
    int loads = 0;
    const QHash<QString, DiscountScale> fixture = FixtureScales();
    ScaleRepository scales([&](const QString &name) -> std::optional<DiscountScale> {
        ++loads;
        return fixture.contains(name) ? std::optional<DiscountScale>(fixture.value(name)) : std::nullopt;
    });
    DiscountFinder finder(scales, kPieces);
    for (int i = 0; i < 20; ++i) {
        double price = 0.12;
        finder.DetermineDiscount(QStringLiteral("GT-102"), QStringLiteral("A"), QStringLiteral("03"),
                                 QStringLiteral("g"), 500, 1, false, price);
    }
    // Menge-A, A-GT-102, 03, A03 and A: five names, each loaded once.
    EXPECT_EQ(loads, 5);
    scales.Drop();
    double price = 0.12;
    finder.DetermineDiscount(QStringLiteral("GT-102"), QStringLiteral("A"), QStringLiteral("03"), QStringLiteral("g"),
                             500, 1, false, price);
    EXPECT_EQ(loads, 10);
}

TEST(DiscountScaleRules, PriceFormula)
{
    struct Case {
        const char *what;
        bool roundTo05, roundTo10, unitRounding;
        double base, discount, weight, quantity, price, amount;
    } cases[] = {
        {"3 x 250 g at 0.04, 10 %, 0.05", true, false, false, 1, 10, 250, 3, 0.04, 27.00},
        {"the same with unit rounding", true, false, true, 1, 10, 250, 3, 0.04, 27.00},
        {"3 x 105 g at 0.033, 10 %, 0.05", true, false, false, 1, 10, 105, 3, 0.033, 9.35},
        {"unit rounded first", true, false, true, 1, 10, 105, 3, 0.033, 9.30},
        {"to 0.10", true, true, false, 1, 10, 105, 3, 0.033, 9.40},
        {"two decimals without Roundto05", false, false, false, 1, 10, 105, 3, 0.033, 9.36},
        {"weight 0: price x quantity", true, false, false, 1, 0, 0, 3, 4.50, 13.50},
        {"base unit 0 counts as 1", true, false, false, 0, 0, 250, 1, 0.04, 10.00},
        {"base unit 100", true, false, false, 100, 0, 250, 2, 4.00, 20.00},
    };
    for (const Case &c : cases) {
        // Field order is roundTo05, roundTo10, unitRounding.
        const PriceRounding rounding{c.roundTo05, c.roundTo10, c.unitRounding};
        // The results are doubles, so they are compared within a tolerance rather than exactly.
        EXPECT_NEAR(ComputeLinePrice(rounding, c.base, c.discount, c.weight, c.quantity, c.price), c.amount, 1e-9)
            << c.what;
    }
}

// The header holds "label:width" pairs, one weight or quantity column per entry. Group A at 250 g:
// 250 x 0.04 = 10.00, less 6 % = 9.40. At 1000 g: 40.00 less 6 % = 37.60. Prices are padded to
// five characters and discounts to "    6%".
TEST(DiscountScaleRules, SalePriceOverview)
{
    ScaleRepository scales = FixtureRepository();
    DiscountFinder finder(scales, kPieces);
    SalePriceSettings settings;
    settings.groups = {QStringLiteral("A"), QStringLiteral("C")};
    settings.quantities = {QStringLiteral("1"), QStringLiteral("10")};
    settings.weights = {QStringLiteral("250"), QStringLiteral("1000")};
    // 0.05 rounding with each unit rounded first.
    settings.rounding = {true, false, true};
    const SalePriceTable weight =
        BuildSalePriceTable(finder, settings, QStringLiteral("01"), QStringLiteral("g"), 0.04);
    EXPECT_EQ(weight.header, QStringLiteral("Kundengrp:80;250 g:70;1000 g:70"));
    // A: min(A 6, 01 10 by its quantity row) at 250 g, min(6, 12) at 1000 g;
    // C has no scale.
    EXPECT_EQ(weight.prices, QStringList({QStringLiteral("A; 9.40;37.60"), QStringLiteral("C;10.00;40.00")}));
    EXPECT_EQ(weight.discounts, QStringList({QStringLiteral("A;    6%;    6%"), QStringLiteral("C;    0%;    0%")}));
    // In the piece unit ST the columns are quantities: 4.50 x 1 and 4.50 x 10, with no discount
    // for either group.
    const SalePriceTable pieces =
        BuildSalePriceTable(finder, settings, QStringLiteral("ZB"), QStringLiteral("ST"), 4.5);
    EXPECT_EQ(pieces.header, QStringLiteral("Kundengrp:80;1 ST:70;10 ST:70"));
    EXPECT_EQ(pieces.prices, QStringList({QStringLiteral("A; 4.50;45.00"), QStringLiteral("C; 4.50;45.00")}));
}

// Writes scales as real rows of the Preisstaffel table. Row i of a scale goes to the columns
// numbered i + 1 (Gewicht1Von, Rabatt1, MengenStaffel1, ...).
class DiscountScaleTable : public DomainModuleTest {
protected:
    void storeScale(const QString &name, const QList<ScaleRow> &rows)
    {
        DbTable table(dbm->DataBase.get());
        table.setTableName(QStringLiteral("Preisstaffel"));
        // An ASSERT inside this void helper returns only from the helper, not from the calling
        // test.
        ASSERT_TRUE(table.open());
        ASSERT_TRUE(table.insert());
        table.findField(QStringLiteral("Preisstaffel"))->setValue(name);
        for (int i = 0; i < rows.size(); ++i) {
            const QString n = QString::number(i + 1);
            table.findField(QStringLiteral("Gewicht%1Von").arg(n))->setValue(rows[i].von);
            table.findField(QStringLiteral("Gewicht%1Bis").arg(n))->setValue(rows[i].bis);
            table.findField(QStringLiteral("Einheit") + n)->setValue(rows[i].unit);
            table.findField(QStringLiteral("Rabatt") + n)->setValue(rows[i].discount);
            table.findField(QStringLiteral("MengenStaffel") + n)->setValue(rows[i].quantityRow);
        }
        ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
    }
};

// The command line reads: article, group, scale, unit, quantity, weight, price. Traced for the
// first case: 500 x 0.04 = 20.00, less 10 % = 18.00, times 12 = 216.00. For the third case: 500 x
// 0.09 = 45.00.
TEST_P(DiscountScaleTable, StaffelpreisThroughTheBus)
{
    // The module has to be running before storeScale, which opens its table through dbm.
    startModule();
    storeScale(QStringLiteral("01"), {Weight(250, 499, 5), Weight(500, 999, 8), Quantity(10, 0, 10)});
    storeScale(QStringLiteral("A01"), {Weight(1, 0, 15)});
    // A name with a quote is a value like any other: bound, never spliced.
    storeScale(QStringLiteral("O'B-GT-1"), {Weight(1, 0, 0.09)});
    struct Case {
        QString line;
        QString answer;
    } cases[] = {
        {"GT-2 A 01 g 12 500 0.04", "216.00"}, // 10 % of the quantity row: 12 x 18.00
        {"GT-2 A 01 g 1 500 0.04", "18.40"},   // 8 %
        {"GT-1 O'B 01 g 1 500 0.04", "45.00"}, // the customer-article price 0.09
        {"GT-2 C 01 g 1 500 0.04", "20.00"},   // no scale of C
    };
    for (const Case &c : cases) {
        QString answer;
        EXPECT_TRUE(SendCommandFull(QStringLiteral("Preisstaffel"), QStringLiteral("Staffelpreis"), c.line, answer));
        EXPECT_EQ(answer, c.answer) << c.line.toStdString();
    }
}

// Runs every TEST_P of the fixture once per engine.
KALVO_INSTANTIATE_ENGINES(DiscountScaleTable);

} // namespace
