// The stock commands through the bus, answered by the domain database
// module's article handler without a window.
#include "DomainTestSupport.h"

#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_Article.h"
#include "domain/Kalvo_Blend.h"
#include "domain/Kalvo_Stammdaten.h"

namespace {

// Fixture for the "Lager" handler tests, run once per database engine through the instantiation at
// the end of the file. Its helpers write article rows straight into the module's database, read
// single fields back by article number and send text lines to the handler, so each test can
// compare a command's answer with what ended up in the table.
class LagerHandlerTest : public DomainModuleTest {
protected:
    // Inserts one "Lager" row with the given article number, then sets every entry of fields by
    // column name. Because this is a void helper, a failing ASSERT only leaves the helper, not the
    // test. The field name is streamed with a failing setValue so the report names the column that
    // refused its value.
    void addArticle(const QString &number, const QVariantHash &fields)
    {
        DbTable table(dbm->DataBase.get());
        table.setTableName(QStringLiteral("Lager"));
        ASSERT_TRUE(table.open());
        ASSERT_TRUE(table.insert());
        ASSERT_TRUE(table.findField(QStringLiteral("Artikelnummer"))->setValue(number));
        for (auto it = fields.begin(); it != fields.end(); ++it)
            ASSERT_TRUE(table.findField(it.key())->setValue(it.value())) << it.key().toStdString();
        // The post error text is attached so a constraint or type failure in the engine shows up
        // in the test output.
        ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
    }
    // Reads one column of the article with this number through a parameterised query; only the
    // column name is pasted into the SQL. Money values come back as double so the tests can use
    // EXPECT_DOUBLE_EQ on prices as well as quantities.
    QVariant article(const QString &number, const QString &field)
    {
        DbQuery query(dbm->DataBase.get());
        query.setSql(QStringLiteral("SELECT \"%1\" FROM \"Lager\" WHERE \"Artikelnummer\" = ?").arg(field));
        query.setParams({number});
        EXPECT_TRUE(query.open());
        const QVariant value = query.values().value(0);
        return value.typeId() == qMetaTypeId<Money>() ? QVariant(value.value<Money>().toDouble()) : value;
    }
    // Sends one command line to the "Lager" handler and returns its answer. When handled is given,
    // the handled flag is passed back and nothing is expected of it. This lets a test check that a
    // command was left unhandled; without handled, the command must be handled.
    QString send(const QString &line, bool *handled = nullptr)
    {
        QString answer;
        const bool done = SendCommandLine(QStringLiteral("Lager"), line, answer);
        if (handled)
            *handled = done;
        else
            EXPECT_TRUE(done) << line.toStdString();
        return answer;
    }
    // Article template: unit ST on both unit fields, stock keeping and statistics on, 10 pieces,
    // and supplier slot 1 active. Slot 1's customer number 10020 is also in the unsuffixed
    // LieferKundennummer, which the contract-number check below relies on.
    QVariantHash stocked() const
    {
        return {{QStringLiteral("MengenEinheit"), QStringLiteral("ST")},
                {QStringLiteral("MengenEinheit1"), QStringLiteral("ST")},
                {QStringLiteral("Bestandsfuehrung"), true},
                {QStringLiteral("Lagerstatistik"), true},
                {QStringLiteral("Bestandmenge"), 10},
                {QStringLiteral("BestandMenge1"), 10},
                {QStringLiteral("Lieferant1"), QStringLiteral("Hamburger Teekontor")},
                {QStringLiteral("LieferKundennummer1"), QStringLiteral("10020")},
                {QStringLiteral("LieferKundennummer"), QStringLiteral("10020")},
                {QStringLiteral("Liefaktiv1"), true}};
    }
};

TEST_P(LagerHandlerTest, StockCommandsThroughTheBus)
{
    // The module starts with stock keeping switched on in its settings, so the bookings below
    // change Bestandmenge.
    startModule(QStringLiteral("[Lager]\nkeineBestandsführung=0\n"));
    addArticle(QStringLiteral("T-1"), stocked());

    // A sale of 2 answers with an empty string and lowers the stock from 10 to 8.
    EXPECT_EQ(send(QStringLiteral("BUCHELAGER T-1;25001;anna/3;2;0;0;ST;Verkauf")), QString());
    EXPECT_DOUBLE_EQ(article(QStringLiteral("T-1"), QStringLiteral("Bestandmenge")).toDouble(), 8);
    // BUCHELAGERBEWEGUNG only writes a movement row: the stock stays at 8, and the trailing 2024
    // lands in DatumErnte, as the row check below shows.
    EXPECT_EQ(send(QStringLiteral("BUCHELAGERBEWEGUNG T-1;25002;anna/3;-1;0;0;ST;Verkauf;2024")), QString());
    EXPECT_DOUBLE_EQ(article(QStringLiteral("T-1"), QStringLiteral("Bestandmenge")).toDouble(), 8);

    // No supplier orders answer yet: the receipt books stock only.
    EXPECT_EQ(send(QStringLiteral("LAGERZUGANG T-1 ;3 ;12.5 ;0 ;ST ;0 ; ;LS-1 ;01.03.2025 ;B-77")),
              QStringLiteral("FALSE;TRUE"));
    // The receipt of 3 pieces raises the stock from 8 to 11.
    EXPECT_DOUBLE_EQ(article(QStringLiteral("T-1"), QStringLiteral("Bestandmenge")).toDouble(), 11);
    // An unknown article number answers a single FALSE and writes a "not found" line to the log.
    EXPECT_EQ(send(QStringLiteral("LAGERZUGANG FEHLT ;3 ;12.5 ;0 ;ST ;0 ; ;LS-1 ;01.03.2025 ;B-77")),
              QStringLiteral("FALSE"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Artikelnummer:<FEHLT> nicht gefunden")));

    // Expected movement rows in AuftragNummer order: the sale as -2, the movement as -1 with
    // harvest year 2024, and the receipt as +3 under its document number with "/Zugang" added.
    DbQuery rows(dbm->DataBase.get());
    rows.setSql(QStringLiteral("SELECT \"AuftragNummer\", \"Menge\", \"DatumErnte\" FROM \"LagerBewegung\" "
                               "ORDER BY \"AuftragNummer\""));
    ASSERT_TRUE(rows.open());
    QStringList texts;
    for (rows.first(); !rows.eof(); rows.next())
        texts << rows.values().value(0).toString() + QLatin1Char(':') + rows.values().value(1).toString() +
                     QLatin1Char(':') + rows.values().value(2).toString();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("25001:-2:"), QStringLiteral("25002:-1:2024"),
                                  QStringLiteral("B-77/Zugang:3:")}));

    // A contract number goes to the slot whose supplier it names.
    EXPECT_EQ(send(QStringLiteral("SETKONTRAKTNR T-1;K-9;1;10020")), QStringLiteral("TRUE"));
    EXPECT_EQ(article(QStringLiteral("T-1"), QStringLiteral("KontraktNr1")).toString(), QStringLiteral("K-9"));
    EXPECT_EQ(article(QStringLiteral("T-1"), QStringLiteral("KontraktNr")).toString(), QStringLiteral("K-9"));
    // Supplier 99999 matches no slot: the answer is FALSE, slot 1 keeps K-9 and message 20029 is
    // logged.
    EXPECT_EQ(send(QStringLiteral("SETKONTRAKTNR T-1;K-10;1;99999")), QStringLiteral("FALSE"));
    EXPECT_EQ(article(QStringLiteral("T-1"), QStringLiteral("KontraktNr1")).toString(), QStringLiteral("K-9"));
    EXPECT_TRUE(logText().contains(QStringLiteral("No:20029"))) << logText().toStdString();

    // A command the handler does not know is left to the article mask.
    bool handled = true;
    // handled starts as true, so only an actual "not handled" result from the bus can make it
    // false.
    send(QStringLiteral("LOCATEARTIKEL T-1"), &handled);
    EXPECT_FALSE(handled);
}

// T-2 has slot 1 inactive and slot 2 active (Wiener Teehaus, cost 20, surcharge 10 %, VAT 2.6)
// with a stale main supplier. T-3 has no active slot at all.
TEST_P(LagerHandlerTest, SuppliersAndPricesOfStoredArticles)
{
    startModule();
    QVariantHash stale = stocked();
    stale.insert(QStringLiteral("Liefaktiv1"), false);
    stale.insert(QStringLiteral("Lieferant2"), QStringLiteral("Wiener Teehaus"));
    stale.insert(QStringLiteral("LieferKundennummer2"), QStringLiteral("10021"));
    stale.insert(QStringLiteral("EinstandsPreisOhne2"), 20);
    stale.insert(QStringLiteral("ZuschlagProzent2"), 10);
    stale.insert(QStringLiteral("Liefaktiv2"), true);
    stale.insert(QStringLiteral("Lieferant"), QStringLiteral("alt"));
    stale.insert(QStringLiteral("Mwst"), 2.6);
    addArticle(QStringLiteral("T-2"), stale);
    QVariantHash none = stocked();
    none.insert(QStringLiteral("Liefaktiv1"), false);
    none.insert(QStringLiteral("Lieferant"), QStringLiteral("bleibt"));
    addArticle(QStringLiteral("T-3"), none);

    // UpdateLieferant copies the active slot's supplier into Lieferant. T-3, which has no active
    // slot, keeps "bleibt".
    send(QStringLiteral("UpdateLieferant"));
    EXPECT_EQ(article(QStringLiteral("T-2"), QStringLiteral("Lieferant")).toString(), QStringLiteral("Wiener Teehaus"));
    EXPECT_EQ(article(QStringLiteral("T-3"), QStringLiteral("Lieferant")).toString(), QStringLiteral("bleibt"));

    // Slot 2: cost 20 plus 10 % gives 22, which goes into EinkaufspreisOhne2 and the main
    // EinkaufspreisOhne. With 2.6 % VAT this becomes 22 × 1.026 = 22.572.
    EXPECT_EQ(send(QStringLiteral("BerechnePreise T-2")), QStringLiteral("TRUE"));
    EXPECT_DOUBLE_EQ(article(QStringLiteral("T-2"), QStringLiteral("EinkaufspreisOhne2")).toDouble(), 22);
    EXPECT_DOUBLE_EQ(article(QStringLiteral("T-2"), QStringLiteral("EinkaufspreisOhne")).toDouble(), 22);
    EXPECT_DOUBLE_EQ(article(QStringLiteral("T-2"), QStringLiteral("EinkaufspreisMitMwst")).toDouble(), 22.572);
    EXPECT_EQ(send(QStringLiteral("BerechnePreise FEHLT")), QStringLiteral("FALSE"));

    // The blend take-over on the module's article table: the price reaches
    // the active slot, the handler recomputes, the article is stored.
    DbTable *lager = dbm->OpenCatalogueTable(QStringLiteral("Lager"));
    ASSERT_TRUE(lager);
    ASSERT_TRUE(lager->locate({QStringLiteral("Artikelnummer")}, {QStringLiteral("T-2")}));
    // The recipe has one base tea, T-3, and a blend price of 30.
    BlendRecipe recipe = BlendRecipe::Parse(QStringLiteral("[BASISTEES]\nT-3=Basis|1|30|30\n[ALLGEMEIN]\n"
                                                           "GesamtMenge=1\nMischteePreis=30\n"));
    // The 30 lands in EinstandsPreisOhne2 of the active slot and is recomputed to 30 × 1.1 = 33.
    // isEditing being false afterwards shows the record was posted, not left in edit. MischteeInfo
    // keeps the recipe with six decimals.
    ASSERT_TRUE(TakeOverBlend(*lager, recipe, QStringLiteral("MischteeInfo"), true, false, QString()));
    EXPECT_FALSE(lager->isEditing());
    EXPECT_DOUBLE_EQ(article(QStringLiteral("T-2"), QStringLiteral("EinstandsPreisOhne2")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(article(QStringLiteral("T-2"), QStringLiteral("EinkaufspreisOhne")).toDouble(), 33);
    EXPECT_EQ(article(QStringLiteral("T-2"), QStringLiteral("Grundtees")).toString(), QStringLiteral("T-3"));
    EXPECT_TRUE(article(QStringLiteral("T-2"), QStringLiteral("Teemischung")).toBool());
    EXPECT_TRUE(article(QStringLiteral("T-2"), QStringLiteral("MischteeInfo"))
                    .toString()
                    .contains(QStringLiteral("T-3=Basis|1.000000|30.000000|30.000000")));
}

// Counter, special-price and detail-count helpers called directly on the module's database, with
// no bus in between.
TEST_P(LagerHandlerTest, EanCountersSpecialPricesAndDetailCounts)
{
    startModule();
    DbDatabase &db = *dbm->DataBase;
    // EAN prefix 27, company part 5310 and the serial counter at 000001. The first draw returns
    // the stored serial and advances it.
    for (const auto &[key, value] : {std::pair{"EAN1", "27"}, std::pair{"EAN2", "5310"}, std::pair{"EAN3", "000001"}})
        ASSERT_TRUE(db.execSql(QStringLiteral("INSERT INTO \"Stammdaten\" (\"Schluessel\", \"Wert\") VALUES (?, ?)"),
                               {QString::fromLatin1(key), QString::fromLatin1(value)}));
    // 27|5310|000001 gives twelve digits. The alternate weights 1 and 3 give 8 + 3 × 11 = 41, so
    // the check digit is 9. The next serial, 000002, gives 8 + 3 × 12 = 44, so its check digit is
    // 6.
    EXPECT_EQ(GenerateEan(QString(), db), QStringLiteral("2753100000019"));
    EXPECT_EQ(GenerateEan(QString(), db), QStringLiteral("2753100000026"));
    // An existing code keeps its first 12 digits, gets its check digit anew
    // and draws nothing.
    EXPECT_EQ(GenerateEan(QStringLiteral("4006381333930"), db), QStringLiteral("4006381333931"));
    // Only the two generated codes drew from EAN3, so the next value is 000003, zero-padded to the
    // stored width of six.
    EXPECT_EQ(GetStammWert(db, QStringLiteral("EAN3")), QStringLiteral("000003"));

    ASSERT_TRUE(db.execSql(QStringLiteral("INSERT INTO \"Sonderpreisliste\" (\"Kundennummer\", \"ArtikelNummer\") "
                                          "VALUES ('10001', 'T-1')")));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(db.execSql(QStringLiteral("INSERT INTO \"LagerBewegung\" (\"ArtikelNummer\", \"AuftragNummer\") "
                                              "VALUES ('T-1', ?)"),
                               {QString::number(i)}));
    // T-1 has dependent rows (one special price and two movements) and gets message 20012. T-2 has
    // none and gets 0.
    EXPECT_EQ(ListPriceEditMessage(db, QStringLiteral("T-1")), 20012);
    EXPECT_EQ(ListPriceEditMessage(db, QStringLiteral("T-2")), 0);
    // Each detail table is listed as its count, right-aligned to width 3 in parentheses, then a
    // dash and the table name, separated by semicolons.
    EXPECT_EQ(CountArticleDetails(db, QStringLiteral("T-1")).Text(),
              QStringLiteral("(  0)-LagerLieferschein;(  0)-LagerAbruf;(  2)-LagerBewegung;(  0)-LagerBewegungIntern;"
                             "(  1)-Sonderpreisliste"));
}

// Runs every test of the fixture once for each database engine.
KALVO_INSTANTIATE_ENGINES(LagerHandlerTest);

} // namespace
