// Tea blends: the recipe text, the price per kilogram from the base teas
// (one statement, on both engines), totals, percent mode, pack price, the
// take-over and the look-ups of blends and articles.
#include "DomainTestSupport.h"

#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbRowUpdate.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_Article.h"
#include "domain/Kalvo_Blend.h"

namespace {

// Recipe in sectioned key=value form. Each base tea reads article=name|amount|price per kg|total,
// and each cost row reads Bn=article|name|amount|price. It mixes decimal commas (0,6 and 0,5) with
// decimal points, gives B1 a blank article, and carries a [NOTIZ] section with no recipe field, so
// the round trip below can show that each of these survives.
const char *const kRecipe = "[BASISTEES]\n"
                            "T-40=Sencha|0,6|1|1\n"
                            "T-60=Assam|0.4|1|1\n"
                            "[ALLGEMEIN]\n"
                            "ProzentMenge=0\n"
                            "GesamtMenge=1\n"
                            "MischteePreis=0\n"
                            "[VERPACKUNGSEINHEITEN]\n"
                            "VP0=Dose\n"
                            "[VP-Dose]\n"
                            "TEEMENGE=100 g\n"
                            "VPPREIS=0\n"
                            "MULTI=1\n"
                            "NEBENKOSTEN=0\n"
                            "B0=D-1|Dose 100 g|2|0,5\n"
                            "B1= |Etikett|1|0.1\n"
                            "[NOTIZ]\n"
                            "Text=bleibt\n";

TEST(BlendRecipe, ParseWriteParseKeepsEverything)
{
    // Parsing turns "0,6" into 0.6 and the single-space article of B1 into an empty string, while
    // TEEMENGE is kept as the text "100 g".
    BlendRecipe recipe = BlendRecipe::Parse(QString::fromUtf8(kRecipe));
    ASSERT_EQ(recipe.teas.size(), 2);
    EXPECT_EQ(recipe.teas[0].article, QStringLiteral("T-40"));
    EXPECT_EQ(recipe.teas[0].name, QStringLiteral("Sencha"));
    EXPECT_DOUBLE_EQ(recipe.teas[0].amount, 0.6);
    EXPECT_DOUBLE_EQ(recipe.teas[1].amount, 0.4);
    EXPECT_DOUBLE_EQ(recipe.gesamtMenge, 1);
    ASSERT_EQ(recipe.packs.size(), 1);
    ASSERT_EQ(recipe.packs[0].costs.size(), 2);
    EXPECT_EQ(recipe.packs[0].costs[1].article, QString());
    EXPECT_DOUBLE_EQ(recipe.packs[0].costs[0].price, 0.5);
    EXPECT_EQ(recipe.packs[0].teeMenge, QStringLiteral("100 g"));

    // Renaming the pack renames its section on write, so [VP-Dose] must vanish and [VP-Beutel]
    // appear. Numbers go out with a point and six decimals, and the empty cost article goes back
    // out as a single space.
    recipe.packs[0].name = QStringLiteral("Beutel");
    recipe.packs[0].multi = 1.5;
    const QString written = recipe.Write();
    EXPECT_FALSE(written.contains(QStringLiteral("[VP-Dose]"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("[VP-Beutel]"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("T-40=Sencha|0.600000|")));
    EXPECT_TRUE(written.contains(QStringLiteral("B1= |Etikett|1.000000|0.100000")));
    EXPECT_TRUE(written.contains(QStringLiteral("Text=bleibt")));

    // Parsing the written text and writing it again must give the same text, so a recipe loaded
    // and saved unchanged does not drift.
    const BlendRecipe again = BlendRecipe::Parse(written);
    EXPECT_EQ(again.Write(), written);
    ASSERT_EQ(again.packs.size(), 1);
    EXPECT_EQ(again.packs[0].name, QStringLiteral("Beutel"));
    EXPECT_DOUBLE_EQ(again.packs[0].multi, 1.5);
    ASSERT_EQ(again.packs[0].costs.size(), 2);
    EXPECT_EQ(again.packs[0].costs[0].name, QStringLiteral("Dose 100 g"));
    EXPECT_DOUBLE_EQ(again.packs[0].costs[0].amount, 2);
    ASSERT_EQ(again.teas.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(again.teas[i].article, recipe.teas[i].article);
        EXPECT_DOUBLE_EQ(again.teas[i].amount, recipe.teas[i].amount);
    }
    // BaseTeaList joins the base tea articles in recipe order, separated by commas.
    EXPECT_EQ(BaseTeaList(again), QStringLiteral("T-40,T-60"));
}

TEST(BlendRecipe, TotalsPercentSwitchAndPackPrice)
{
    BlendRecipe recipe = BlendRecipe::Parse(QString::fromUtf8(kRecipe));
    recipe.teas[0].pricePerKg = 40;
    recipe.teas[1].pricePerKg = 60;
    // Each tea total is amount times price per kg, and the blend price is the sum of the totals
    // over GesamtMenge: 0.6 × 40 = 24 plus 0.4 × 60 = 24 gives 48 for a total amount of 1.
    BlendTotals totals = UpdateBlendTotals(recipe);
    EXPECT_DOUBLE_EQ(totals.amount, 1);
    EXPECT_DOUBLE_EQ(totals.pricePerKg, 48);
    EXPECT_EQ(totals.warning, QString());
    EXPECT_DOUBLE_EQ(recipe.teas[0].total, 24);

    // Percent mode rescales each amount to its share of the total, so 0.6 of 1 becomes 60, and the
    // price per kg stays 48.
    SwitchBlendPercent(recipe, true);
    EXPECT_DOUBLE_EQ(recipe.teas[0].amount, 60);
    EXPECT_DOUBLE_EQ(recipe.teas[1].amount, 40);
    totals = UpdateBlendTotals(recipe);
    EXPECT_DOUBLE_EQ(totals.pricePerKg, 48);
    EXPECT_EQ(totals.warning, QString());
    // At 60 + 30 = 90 percent the amounts no longer reach 100, so the totals carry the percent
    // warning. Switching back below turns 60 percent into 0.6 again.
    recipe.teas[1].amount = 30;
    totals = UpdateBlendTotals(recipe);
    EXPECT_EQ(totals.warning, QString::fromUtf8(kBlendPercentWarning));
    recipe.teas[1].amount = 40;
    SwitchBlendPercent(recipe, false);
    EXPECT_DOUBLE_EQ(recipe.teas[0].amount, 0.6);
    EXPECT_DOUBLE_EQ(UpdateBlendTotals(recipe).pricePerKg, 48);

    struct Pack {
        const char *teeMenge;
        double multi;
        double price;
    };
    // The cost row of 2 × 0.5 makes nebenkosten 1 in every case, and the pack price is price per
    // kg × tea weight × multi + nebenkosten. "100 g" gives 48 × 0.1 + 1 = 5.8, and "100 G" with
    // multi 2 gives 9.6 + 1 = 10.6, so the unit is read regardless of case. "0,5 kg" gives 24 + 1
    // = 25, and an empty weight leaves only the costs, 1.
    for (const Pack &c : {Pack{"100 g", 1, 5.8}, Pack{"100 G", 2, 10.6}, Pack{"0,5 kg", 1, 25}, Pack{"", 1, 1}}) {
        BlendPack pack;
        pack.teeMenge = QString::fromLatin1(c.teeMenge);
        pack.multi = c.multi;
        pack.costs << BlendCostRow{QStringLiteral("D-1"), QStringLiteral("Dose"), 2, 0.5};
        EXPECT_NEAR(UpdatePackPrice(pack, 48), c.price, 1e-9) << c.teeMenge;
        EXPECT_DOUBLE_EQ(pack.nebenkosten, 1);
        // The computed price is also stored in vpPreis, and a second call returns that same value.
        EXPECT_DOUBLE_EQ(pack.vpPreis, UpdatePackPrice(pack, 48));
    }
}

TEST(BlendRecipe, TheTakeOverNeedsAPriceAndAnActiveSlot)
{
    // The row is built on the declared Lager fields with every value null, so no database is
    // involved.
    const QList<DbFieldDef> &defs = CatalogueEntryOfObject(QStringLiteral("Lager"))->def.fields();
    struct Case {
        bool active;
        double price;
        double stored;
    };
    // Both EinstandsPreisOhne fields start at 30, and only an active Liefaktiv2 together with a
    // price above zero lets the blend price 48 replace both. The return value tells whether
    // anything changed: an inactive slot, a zero or a negative price leave 30 and return false.
    for (const Case &c : {Case{true, 48, 48}, Case{false, 48, 30}, Case{true, 0, 30}, Case{true, -2, 30}}) {
        DbRecordValues row(defs, QVariantList(defs.size()));
        RowArticle article(row);
        article.setValue(QStringLiteral("EinstandsPreisOhne"), 30);
        article.setValue(QStringLiteral("EinstandsPreisOhne2"), 30);
        article.setValue(QStringLiteral("Liefaktiv2"), c.active);
        EXPECT_EQ(TakeOverBlendPrice(article, c.price), c.stored != 30);
        EXPECT_DOUBLE_EQ(article.number(QStringLiteral("EinstandsPreisOhne")), c.stored) << c.price;
        EXPECT_DOUBLE_EQ(article.number(QStringLiteral("EinstandsPreisOhne2")), c.stored) << c.price;
    }
}

class BlendTest : public DbEngineTest {
protected:
    // Each engine case starts with only the Lager table. A skipped or failed base setup returns
    // before anything is created.
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetLogging();
        CreateCatalogueTables(*db, {QStringLiteral("Lager")});
    }
    void TearDown() override
    {
        ResetLogging();
        DbEngineTest::TearDown();
    }
    // Inserts one Lager row with its number, purchase price and Grundtees list. An ASSERT failing
    // here ends only this helper, not the calling test.
    void addArticle(const QString &number, double einkauf, const QString &grundtees = QString())
    {
        DbTable table(db.get());
        table.setTableName(QStringLiteral("Lager"));
        ASSERT_TRUE(table.open());
        ASSERT_TRUE(table.insert());
        table.findField(QStringLiteral("Artikelnummer"))->setValue(number);
        table.findField(QStringLiteral("EinkaufspreisOhne"))->setValue(einkauf);
        table.findField(QStringLiteral("Grundtees"))->setValue(grundtees);
        ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
    }
    // Runs the blend query's SQL with its parameters and returns the Artikelnummer of each row in
    // result order.
    QStringList numbers(const BlendQuery &blendQuery)
    {
        DbQuery query(db.get());
        query.setSql(blendQuery.sql);
        query.setParams(blendQuery.params);
        EXPECT_TRUE(query.open()) << blendQuery.sql.toStdString() << " " << query.lastError().text().toStdString();
        QStringList found;
        for (query.first(); !query.eof(); query.next())
            found << query.findField(QStringLiteral("Artikelnummer"))->value().toString();
        return found;
    }

    ScopedWorkDir work{1};
};

TEST_P(BlendTest, RecalculationReadsTheBaseTeasAndKeepsMissingOnes)
{
    // The second article is stored as "t-60" while the recipe asks for T-60, so the look-up by
    // number ignores case.
    addArticle(QStringLiteral("T-40"), 40);
    addArticle(QStringLiteral("t-60"), 60);
    BlendRecipe recipe = BlendRecipe::Parse(QString::fromUtf8(kRecipe));
    // Prices read from the table replace the 1 held in the recipe: 0.6 × 40 + 0.4 × 60 = 48. The
    // price column is named EinkaufsPreisOhne here, though the rows were written through
    // EinkaufspreisOhne.
    EXPECT_DOUBLE_EQ(RecalculateBlendRecipe(*db, QStringLiteral("Lager"), recipe, QStringLiteral("EinkaufsPreisOhne")),
                     48);
    EXPECT_DOUBLE_EQ(recipe.teas[1].pricePerKg, 60);
    EXPECT_DOUBLE_EQ(recipe.teas[1].total, 24);

    SwitchBlendPercent(recipe, true);
    // In percent mode the recalculation must reach the same 48.
    EXPECT_DOUBLE_EQ(RecalculateBlendRecipe(*db, QStringLiteral("Lager"), recipe, QStringLiteral("EinkaufsPreisOhne")),
                     48);

    // A base tea no longer in the table keeps its entry and its total.
    BlendRecipe missing = BlendRecipe::Parse(QStringLiteral("[BASISTEES]\nT-40=Sencha|0.5|40|20\n"
                                                            "WEG=Alter Tee|0.5|30|15\n[ALLGEMEIN]\nGesamtMenge=1\n"));
    // T-40 gives 0.5 × 40 = 20, while WEG is absent from the table and keeps its price 30 and
    // total 15, so 20 + 15 = 35 over a total amount of 1.
    EXPECT_DOUBLE_EQ(RecalculateBlendRecipe(*db, QStringLiteral("Lager"), missing, QStringLiteral("EinkaufsPreisOhne")),
                     35);
    EXPECT_EQ(missing.teas[1].name, QStringLiteral("Alter Tee"));
    EXPECT_DOUBLE_EQ(missing.teas[1].pricePerKg, 30);
    EXPECT_TRUE(missing.Write().contains(QStringLiteral("WEG=Alter Tee|0.500000|30.000000|15.000000")));

    // Numbers that look like patterns match only themselves.
    addArticle(QStringLiteral("T%"), 99);
    // T_40 must not match T-40, and T% must match only the article literally named T%: 0 + 1 × 99
    // = 99, divided by GesamtMenge 2, gives 49.5.
    BlendRecipe pattern =
        BlendRecipe::Parse(QStringLiteral("[BASISTEES]\nT_40=X|1|0|0\nT%=Y|1|0|0\n[ALLGEMEIN]\nGesamtMenge=2\n"));
    EXPECT_DOUBLE_EQ(RecalculateBlendRecipe(*db, QStringLiteral("Lager"), pattern, QStringLiteral("EinkaufsPreisOhne")),
                     49.5);
    EXPECT_DOUBLE_EQ(pattern.teas[0].pricePerKg, 0);
}

TEST_P(BlendTest, BlendsContainingAnArticleMatchWholeEntries)
{
    // Grundtees entries are separated by a comma with or without a space, and M-4 holds entries
    // that look like LIKE patterns.
    addArticle(QStringLiteral("12"), 10);
    addArticle(QStringLiteral("123"), 10);
    addArticle(QStringLiteral("M-3"), 10, QStringLiteral("123, 77"));
    addArticle(QStringLiteral("M-2"), 10, QStringLiteral("5,12"));
    addArticle(QStringLiteral("M-1"), 10, QStringLiteral("12"));
    addArticle(QStringLiteral("M-4"), 10, QStringLiteral("1_,1%"));
    struct Case {
        const char *article, *blends;
    };
    // A blend matches only when one whole entry equals the article. So 12 finds M-1 and M-2 but
    // not M-3 with 123, 1 finds nothing, 13 does not match the entry 1_, and quotes in the article
    // are taken literally. M-1 comes before M-2 although it was inserted later.
    for (const Case &c : {Case{"12", "M-1 M-2"}, Case{"123", "M-3"}, Case{"77", "M-3"}, Case{"1", ""},
                          Case{"1_", "M-4"}, Case{"13", ""}, Case{"x' OR '1'='1", ""}}) {
        const BlendQuery query = BlendsContaining(QStringLiteral("Lager"), QString::fromLatin1(c.article));
        // The title is the fixed text "Mischtees für: " followed by the article exactly as given.
        EXPECT_EQ(query.title, QStringLiteral("Mischtees für: ") + QString::fromLatin1(c.article));
        EXPECT_EQ(numbers(query).join(QLatin1Char(' ')), QString::fromLatin1(c.blends)) << c.article;
    }
    // The prefix look-up ignores case, so "m-" finds all four blends, and 1 finds only 12 and 123.
    // _ and % are plain characters, so "M_" and "%" find nothing.
    for (const Case &c : {Case{"m-", "M-1 M-2 M-3 M-4"}, Case{"1", "12 123"}, Case{"M_", ""}, Case{"%", ""}})
        EXPECT_EQ(numbers(ArticlesBeginningWith(QStringLiteral("Lager"), QString::fromLatin1(c.article),
                                                QStringLiteral("EinkaufsPreisOhne")))
                      .join(QLatin1Char(' ')),
                  QString::fromLatin1(c.blends))
            << c.article;
}

// Runs every BlendTest case once on each database engine.
KALVO_INSTANTIATE_ENGINES(BlendTest);

} // namespace
