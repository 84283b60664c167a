// The demo open items and the sample payment files on both engines: the
// items stand as their payments leave them, recomputing changes nothing,
// and each sample file books as its comments say.
#include "DomainTestSupport.h"

#include "core/Zeb_Rounding.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/Kalvo_OpenItems.h"
#include "domain/Kalvo_PaymentImport.h"

namespace {

class DemoOpenItemsTest : public DomainModuleTest {
protected:
    void SetUp() override
    {
        DomainModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both the demo files and the payment sample files are copied, keeping the payments
        // subfolder.
        ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("demo/payments"))));
        for (const QString &sub : {QString(), QStringLiteral("/payments")})
            for (const QString &file : QDir(DemoFolder() + sub).entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(DemoFolder() + sub + QLatin1Char('/') + file,
                                        work.filePath(QStringLiteral("demo") + sub + QLatin1Char('/') + file)));
        // Cash rounding to 0.05, as installed: the amounts of `make run`.
        startModule(QStringLiteral("[ET-VERKAUF]\nRoundto10=0\n"));
        // The helper is created after the module starts and released before the base TearDown
        // stops it.
        helper = std::make_unique<TETVerkauf>();
        QString answer;
        ASSERT_TRUE(SendCommandFull(QStringLiteral("DBDATAMODUL"), QStringLiteral("LOADDEMO"), QString(), answer));
        ASSERT_TRUE(answer.contains(QStringLiteral("OPListe:5"))) << answer.toStdString();
        // Raw pointer into the module's open tables; the fixture never deletes it.
        items = dbm->OpenCatalogueTable(QStringLiteral("OPListe"));
        ASSERT_NE(items, nullptr);
    }
    void TearDown() override
    {
        helper.reset();
        DomainModuleTest::TearDown();
    }
    // Invoice number -> "order|Brutto|Zahlbetrag|Restbetrag|ZahlStatus|Mahnstufe|order's ZahlStatus".
    QMap<QString, QString> state()
    {
        QMap<QString, QString> rows;
        DbQuery query(dbm->DataBase.get());
        // The LEFT JOIN keeps items whose order is missing; their last column is then empty.
        query.setSql(QStringLiteral("SELECT o.\"RechnungNr\", o.\"AuftragNummer\", o.\"Brutto\", o.\"Zahlbetrag\", "
                                    "o.\"Restbetrag\", o.\"ZahlStatus\", o.\"Mahnstufe\", v.\"ZahlStatus\" "
                                    "FROM \"OPListe\" o LEFT JOIN \"Verkauf\" v ON v.\"AuftragNummer\" = "
                                    "o.\"AuftragNummer\" ORDER BY o.\"RechnungNr\""));
        EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
        for (query.first(); !query.eof(); query.next()) {
            QStringList texts;
            for (int i = 0; i < query.fieldCount(); ++i) {
                DbField *field = query.field(i);
                // Money columns are printed as two-decimal amounts. Other fields are printed as
                // text, with newlines turned into '+', so a Zahlbetrag holding two payments reads
                // "100.00+344.15".
                texts << (field->type() == DbFieldType::Money
                              ? AmountText(field->asFloat())
                              : FieldText(field).replace(QLatin1Char('\n'), QLatin1Char('+')));
            }
            // The first column is removed to become the map key, and the rest are joined with '|'.
            rows.insert(texts.takeFirst(), texts.join(QLatin1Char('|')));
        }
        return rows;
    }
    std::unique_ptr<TETVerkauf> helper;
    DbTable *items = nullptr;
};

// "RechnungNr|AuftragNummer|Brutto|Zahlbetrag|Restbetrag|ZahlStatus|Mahnstufe|order's ZahlStatus".
const QMap<QString, QString> kLoaded = {
    {"250001", "250001|25004|117.00||117.00|OP|1|"},       {"250002", "250002|25005|107.05|107.05|0.00|BE||BE"},
    {"250003", "250003|25009|444.15|100.00|344.15|OPT||"}, {"250004", "250004|25011|242.40||242.40|OP||"},
    {"250005", "250005|25012|77.60||77.60|VL||"},
};

TEST_P(DemoOpenItemsTest, ItemsStandAsTheirPaymentsLeaveThem)
{
    EXPECT_EQ(state(), kLoaded);
    // Stored again, every item computes to what it holds.
    ASSERT_TRUE(items->refresh());
    int stored = 0;
    // Edit and post without a change on every item. The cap of 10 stops the loop if eof is never
    // reached, and the demo holds 5 items.
    for (items->first(); !items->eof() && stored < 10; items->next(), ++stored) {
        ASSERT_TRUE(items->edit());
        ASSERT_TRUE(items->post()) << items->lastError().text().toStdString();
    }
    EXPECT_EQ(stored, 5);
    EXPECT_EQ(state(), kLoaded);
    ASSERT_TRUE(items->locate({QStringLiteral("RechnungNr")}, {QStringLiteral("250003")}, false));
    // The part-paid item 250003 carries a remark ending in the booking note.
    EXPECT_TRUE(GetFieldText(items, QStringLiteral("Bemerkung")).endsWith(QStringLiteral(" Buchung über OPListe")));
}

TEST_P(DemoOpenItemsTest, SampleFilesBookAsDescribed)
{
    // The camt.054 sample, through the command of scripts and cron jobs.
    QString answer;
    // Books the camt.054 sample through the OP-LISTE command. Of its 5 transactions, 3 update
    // items.
    ASSERT_TRUE(SendCommandFull(QStringLiteral("OP-LISTE"), QStringLiteral("ZAHLIMPORT"),
                                work.filePath(QStringLiteral("demo/payments/camt054_demo.xml")), answer));
    EXPECT_TRUE(answer.contains(QStringLiteral("Vorgänge: 5")) &&
                answer.contains(QStringLiteral("5 Datensätze bearbeitet; 3 Datensätze aktualisiert")))
        << answer.toStdString();
    QMap<QString, QString> expected = kLoaded;
    // 250004 is paid in full (0.00 left). 250001 gets 50.00 of 117.00, leaving 67.00 and status
    // OPT. 250003 gets 344.15 on top of 100.00, leaving 0.00.
    expected[QStringLiteral("250004")] = QStringLiteral("250004|25011|242.40|242.40|0.00|BE||BE");
    expected[QStringLiteral("250001")] = QStringLiteral("250001|25004|117.00|50.00|67.00|OPT|1|");
    expected[QStringLiteral("250003")] = QStringLiteral("250003|25009|444.15|100.00+344.15|0.00|BE||BE");
    EXPECT_EQ(state(), expected);

    // The ESR sample on top: the first item paid in full, the one the camt
    // file paid gets more than it asked.
    TKalvo_PaymentImport esr(*items);
    ASSERT_TRUE(esr.Load(work.filePath(QStringLiteral("demo/payments/esr_demo.v11"))));
    // The third ESR row matches no open item, so only two items are updated.
    ASSERT_EQ(esr.Rows().size(), 3);
    EXPECT_EQ(esr.Rows()[2].item, QString());
    EXPECT_EQ(esr.Book().updated, 2);
    // 117.00 more on the 50.00 already paid gives 167.00 against 117.00, a rest of -50.00. 250004
    // gets 100.00 beyond its full payment, a rest of -100.00. Both stay BE.
    expected[QStringLiteral("250001")] = QStringLiteral("250001|25004|117.00|50.00+117.00|-50.00|BE|1|BE");
    expected[QStringLiteral("250004")] = QStringLiteral("250004|25011|242.40|242.40+100.00|-100.00|BE||BE");
    EXPECT_EQ(state(), expected);
    ASSERT_TRUE(items->locate({QStringLiteral("RechnungNr")}, {QStringLiteral("250004")}, false));
    // A BE item with a negative rest maps to the Color-BEU key.
    EXPECT_EQ(OpenItemColourKey(GetFieldText(items, QStringLiteral("ZahlStatus")),
                                GetFieldFloat(items, QStringLiteral("Restbetrag"), 0)),
              QStringLiteral("Color-BEU"));
}

TEST_P(DemoOpenItemsTest, EsrSampleAlone)
{
    TKalvo_PaymentImport esr(*items);
    ASSERT_TRUE(esr.Load(work.filePath(QStringLiteral("demo/payments/esr_demo.v11"))));
    // The status line counts all three rows of the file and their total.
    EXPECT_TRUE(esr.StatusText().contains(QStringLiteral("Vorgänge: 3   Summe: 247.00")))
        << esr.StatusText().toStdString();
    EXPECT_EQ(esr.Book().updated, 2);
    QMap<QString, QString> expected = kLoaded;
    // Without the camt payments, 117.00 settles 250001 fully, and 100.00 of 242.40 leaves 142.40
    // open on 250004 with status OPT.
    expected[QStringLiteral("250001")] = QStringLiteral("250001|25004|117.00|117.00|0.00|BE|1|BE");
    expected[QStringLiteral("250004")] = QStringLiteral("250004|25011|242.40|100.00|142.40|OPT||");
    EXPECT_EQ(state(), expected);
}

KALVO_INSTANTIATE_ENGINES(DemoOpenItemsTest);

} // namespace
