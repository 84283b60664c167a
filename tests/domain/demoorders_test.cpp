// The demo orders on both engines: their amounts are what the line and
// header rules give, so repricing changes none; every status code they use
// has its fixed text.
#include "DomainTestSupport.h"

#include "core/Zeb_Rounding.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_OrderLines.h"
#include "domain/Kalvo_Stammdaten.h"

#include <QMap>

namespace {

class DemoOrdersTest : public DomainModuleTest {
protected:
    void SetUp() override
    {
        DomainModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each test works on its own copy of the demo files, loaded through the module command.
        QDir().mkpath(work.filePath(QStringLiteral("demo")));
        for (const QString &file : QDir(DemoFolder()).entryList(QDir::Files))
            ASSERT_TRUE(
                QFile::copy(DemoFolder() + QLatin1Char('/') + file, work.filePath(QStringLiteral("demo/")) + file));
        startModule();
        QString answer;
        ASSERT_TRUE(SendCommandFull(QStringLiteral("DBDATAMODUL"), QStringLiteral("LOADDEMO"), QString(), answer));
        ASSERT_TRUE(answer.contains(QStringLiteral("Verkauf-Artikel:33"))) << answer.toStdString();
    }
    // Order number -> amounts of the header and of its lines, in cents.
    QMap<QString, QList<qint64>> amounts()
    {
        // One list per order: the header's nine amounts first, then four amounts for each line, in
        // DatasetID order. This keeps the comparison stable. `operator[]` creates the entry if an
        // order is not seen yet.
        QMap<QString, QList<qint64>> result;
        DbQuery headers(dbm->DataBase.get());
        headers.setSql(QStringLiteral("SELECT * FROM \"Verkauf\""));
        EXPECT_TRUE(headers.open());
        for (headers.first(); !headers.eof(); headers.next()) {
            QList<qint64> &list = result[headers.findField(QStringLiteral("AuftragNummer"))->asString()];
            for (const char *field : {"Material", "Material2", "Versand", "Brutto", "Netto", "MwstBetrag",
                                      "MwstBetrag2", "SkontoBetrag", "Rohertrag"})
                list << ToCents(headers.findField(QString::fromLatin1(field))->asFloat());
        }
        DbQuery lines(dbm->DataBase.get());
        lines.setSql(QStringLiteral("SELECT * FROM \"Verkauf-Artikel\" ORDER BY \"DatasetID\""));
        EXPECT_TRUE(lines.open());
        for (lines.first(); !lines.eof(); lines.next()) {
            QList<qint64> &list = result[lines.findField(QStringLiteral("AuftragNummer"))->asString()];
            for (const char *field : {"EinzelPreis", "Rabatt", "Gesamtpreis", "MatEK_Erloes"})
                list << ToCents(lines.findField(QString::fromLatin1(field))->asFloat() * 100);
        }
        return result;
    }
};

TEST_P(DemoOrdersTest, RepricingEveryDemoOrderChangesNoAmount)
{
    const QMap<QString, QList<qint64>> before = amounts();
    // All 12 demo orders are present before repricing.
    ASSERT_EQ(before.size(), 12);
    // Loose tea at scale prices, special prices and charged orders exist.
    DbQuery check(dbm->DataBase.get());
    // Confirms the demo exercises discounts (at least 3 lines), special prices (exactly 2) and
    // invoiced orders with an amount (exactly 5).
    check.setSql(QStringLiteral("SELECT COUNT(*) FROM \"Verkauf-Artikel\" WHERE \"Rabatt\" > 0"));
    ASSERT_TRUE(check.open());
    EXPECT_GE(check.values().value(0).toInt(), 3);
    check.setSql(QStringLiteral("SELECT COUNT(*) FROM \"Verkauf-Artikel\" WHERE \"Sonderpreis\" = ?"));
    check.setParams({true});
    ASSERT_TRUE(check.open());
    EXPECT_EQ(check.values().value(0).toInt(), 2);
    check.setSql(QStringLiteral("SELECT COUNT(*) FROM \"Verkauf\" WHERE \"Brutto\" > 0 AND \"RechnungNr\" <> ''"));
    // Clears the boolean parameter bound for the previous statement before the query is reused.
    check.setParams({});
    ASSERT_TRUE(check.open());
    EXPECT_EQ(check.values().value(0).toInt(), 5);

    DbTable *orders = dbm->Table(QStringLiteral("Verkauf"));
    DbTable *lines = dbm->Table(QStringLiteral("VerkaufMaterial"));
    ASSERT_TRUE(orders->refresh());
    int repriced = 0;
    // Each order is repriced while the order table stands on it. The cap of 20 guards the loop if
    // eof is never reached.
    for (orders->first(); !orders->eof() && repriced < 20; orders->next(), ++repriced)
        dbm->OrderLines()->RepriceOrder(*lines);
    EXPECT_EQ(repriced, 12);
    // Repricing must reproduce every header and line amount to the cent.
    EXPECT_EQ(amounts(), before);
}

TEST_P(DemoOrdersTest, EveryStatusCodeUsedHasItsFixedText)
{
    // Every distinct order status and history status needs a fixed text "STATUS-<code>", and each
    // column must use at least 5 codes.
    for (const char *sql :
         {"SELECT DISTINCT \"RepStatus\" FROM \"Verkauf\"", "SELECT DISTINCT \"Status\" FROM \"Verkauf-Status\""}) {
        DbQuery codes(dbm->DataBase.get());
        codes.setSql(QString::fromLatin1(sql));
        ASSERT_TRUE(codes.open());
        int seen = 0;
        for (codes.first(); !codes.eof(); codes.next(), ++seen) {
            const QString code = codes.values().value(0).toString();
            EXPECT_FALSE(GetFesttext(*dbm->DataBase, QStringLiteral("STATUS-") + code).isEmpty()) << code.toStdString();
        }
        EXPECT_GE(seen, 5) << sql;
    }
    // Print statuses use the prefix "DRUCKSTATUS-" and have no minimum count.
    DbQuery prints(dbm->DataBase.get());
    prints.setSql(QStringLiteral("SELECT DISTINCT \"Status\" FROM \"Verkauf-DruckStatus\""));
    ASSERT_TRUE(prints.open());
    for (prints.first(); !prints.eof(); prints.next()) {
        const QString code = prints.values().value(0).toString();
        EXPECT_FALSE(GetFesttext(*dbm->DataBase, QStringLiteral("DRUCKSTATUS-") + code).isEmpty())
            << code.toStdString();
    }
}

TEST_P(DemoOrdersTest, ScalePriceOfADemoTea)
{
    struct Case {
        QString line;
        QString price;
    } cases[] = {
        {"GT-101 A 01 g 1 500 0.12", "58.20"},   // min(01 8 %, A 3 %)
        {"GT-101 B 01 g 1 1000 0.12", "105.60"}, // min(01 12 %, B01 15 %)
        {"ZB-905 B ZB ST 1 1 6.50", "5.20"},     // the customer-article price
        // Menge-B 8 % on 12 pieces, the unit price rounded first although
        // the order lines wrote their own default of EinzelpreisRunden.
        {"ZB-903 B ZB ST 12 1 4.50", "49.20"},
    };
    // Each line is sent as given to the Staffelpreis command, and the answer is the total text.
    for (const Case &c : cases) {
        QString answer;
        EXPECT_TRUE(SendCommandFull(QStringLiteral("Preisstaffel"), QStringLiteral("Staffelpreis"), c.line, answer));
        EXPECT_EQ(answer, c.price) << c.line.toStdString();
    }
}

KALVO_INSTANTIATE_ENGINES(DemoOrdersTest);

} // namespace
