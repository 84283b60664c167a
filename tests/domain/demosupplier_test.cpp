// The demo supplier orders on both engines: what the program computes from
// them is what they hold, and the commands of the order lists work on them.
#include "DomainTestSupport.h"

#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_SupplierOrders.h"

#include <QDir>
#include <QFile>

namespace {

double AsNumber(const QVariant &value)
{
    // Money columns come back as a Money variant; other numbers are converted directly.
    return value.typeId() == qMetaTypeId<Money>() ? value.value<Money>().toDouble() : value.toDouble();
}

class DemoSupplierTest : public DomainModuleTest {
protected:
    void SetUp() override
    {
        DomainModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each test loads its own copy of the demo files, so orders placed by one test do not
        // reach another.
        QDir().mkpath(work.filePath(QStringLiteral("demo")));
        for (const QString &file : QDir(DemoFolder()).entryList(QDir::Files))
            ASSERT_TRUE(
                QFile::copy(DemoFolder() + QLatin1Char('/') + file, work.filePath(QStringLiteral("demo/")) + file));
        startModule();
        QString answer;
        ASSERT_TRUE(SendCommandFull(QStringLiteral("DBDATAMODUL"), QStringLiteral("LOADDEMO"), QString(), answer));
        ASSERT_TRUE(answer.contains(QStringLiteral("LagerLieferschein:4,LagerAbruf:1"))) << answer.toStdString();
    }
    QVariant article(const QString &number, const QString &field)
    {
        DbQuery query(dbm->DataBase.get());
        // The field name is pasted into the SQL, while the article number is bound as a parameter.
        // The first column of the first row comes back, or an invalid variant if no row matches.
        query.setSql(QStringLiteral("SELECT \"%1\" FROM \"Lager\" WHERE \"Artikelnummer\" = ?").arg(field));
        query.setParams({number});
        EXPECT_TRUE(query.open());
        return query.values().value(0);
    }
};

TEST_P(DemoSupplierTest, StoredRowsAreWhatTheRulesGive)
{
    const QStringList derived{QStringLiteral("Status"),         QStringLiteral("Gesamtgewicht"),
                              QStringLiteral("Bestellwert"),    QStringLiteral("KontraktGesamtGewicht"),
                              QStringLiteral("Restmenge"),      QStringLiteral("Restgewicht"),
                              QStringLiteral("Bestelleinheit"), QStringLiteral("Bestellgewicht")};
    QStringList statuses;
    for (const QString &tableName : {QStringLiteral("LagerLieferschein"), QStringLiteral("LagerAbruf")}) {
        DbTable table(dbm->DataBase.get());
        table.setTableName(tableName);
        ASSERT_TRUE(table.open());
        for (table.first(); !table.eof(); table.next()) {
            // The stored values are taken before editing. The derived fields are then recomputed
            // on a second view of the edited row and compared as text.
            DataSetArticle stored(table);
            QVariantList before;
            for (const QString &field : derived)
                before << stored.value(field);
            ASSERT_TRUE(table.edit());
            DataSetArticle row(table);
            ApplySupplierOrderDerived(row);
            for (int i = 0; i < derived.size(); ++i)
                EXPECT_EQ(row.value(derived.at(i)).toString(), before.at(i).toString())
                    << tableName.toStdString() << " " << derived.at(i).toStdString();
            statuses << stored.text(QStringLiteral("ArtikelNummer")) + QLatin1Char(':') +
                            stored.text(QStringLiteral("Status"));
            // Cancel, so the check never writes anything back.
            ASSERT_TRUE(table.cancel());
        }
    }
    // Statuses are in table order, the delivery notes first and then the call-off.
    EXPECT_EQ(statuses,
              (QStringList{QStringLiteral("GT-101:B"), QStringLiteral("SW-301:R"), QStringLiteral("GT-101:KO"),
                           QStringLiteral("GT-101:OK"), QStringLiteral("SW-301:R")}));
    // The contract's rest: 3 of 4 sacks of 25 kg.
    EXPECT_DOUBLE_EQ(AsNumber(article(QStringLiteral("GT-101"), QStringLiteral("KontraktRest"))), 75);
    EXPECT_EQ(article(QStringLiteral("GT-101"), QStringLiteral("Kontrakteinheit")).toString(), QStringLiteral("kg"));
    DbQuery pack(dbm->DataBase.get());
    pack.setSql(QStringLiteral("SELECT \"Bestelleinheit\", \"Bestellgewicht\", \"Gesamtgewicht\" FROM \"LagerAbruf\""));
    ASSERT_TRUE(pack.open());
    // The call-off is packed in sacks of 25 kg, and its total weight of 50 kg is two sacks.
    EXPECT_EQ(pack.values().value(0).toString(), QStringLiteral("Sack"));
    EXPECT_DOUBLE_EQ(AsNumber(pack.values().value(1)), 25);
    EXPECT_DOUBLE_EQ(AsNumber(pack.values().value(2)), 50);
}

TEST_P(DemoSupplierTest, AScriptedOrderGrowsTheDemoRow)
{
    QString answer;
    const QString supplier = article(QStringLiteral("GT-101"), QStringLiteral("LieferKundennummer1")).toString();
    ASSERT_FALSE(supplier.isEmpty());
    // The semicolon-separated line orders 3 more of GT-101 from the article's first supplier.
    ASSERT_TRUE(SendCommandLine(QStringLiteral("LagerLieferschein"),
                                QStringLiteral("BUCHELAGERLEFERSCHEIN GT-101;") + supplier +
                                    QStringLiteral("; ;3;1.000;kg ;41.5800; ; ;1;"),
                                answer));
    EXPECT_EQ(answer, QStringLiteral("TRUE"));
    DbQuery row(dbm->DataBase.get());
    row.setSql(QStringLiteral("SELECT \"Bestellmenge\", \"Status\" FROM \"LagerLieferschein\" WHERE "
                              "\"ArtikelNummer\" = 'GT-101' AND \"KundenNummer\" = ?"));
    row.setParams({supplier});
    ASSERT_TRUE(row.open());
    // The order joins the existing demo row for that article and supplier: 5 already ordered plus
    // 3 gives 8, and the status stays B.
    EXPECT_EQ(row.values().value(0).toInt(), 8);
    EXPECT_EQ(row.values().value(1).toString(), QStringLiteral("B"));
    ASSERT_TRUE(SendCommandLine(QStringLiteral("LagerLieferschein"), QStringLiteral("LAGERRUECKSTAND"), answer));
    // The backlog answer is printed with three decimals.
    EXPECT_EQ(answer, QStringLiteral("75.000"));
}

KALVO_INSTANTIATE_ENGINES(DemoSupplierTest);

} // namespace
