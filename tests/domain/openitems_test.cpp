// The open items: the store computation, OPADDBRUTTO with its terms and
// dunning rule, OPBEZAHLT, and the payment marking of the sales-document
// helper between items and orders.
#include "DomainTestSupport.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Rounding.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBSQLRun.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbQuery.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/Kalvo_OpenItems.h"
#include "reports/ReportLink.h"

namespace {

// Table test of ComputeOpenItem alone, with no database. "Today" is 20.03.2025 and the
// cash-discount term ends 10.03.2025; each row gives the input amounts and the expected remainder,
// gross, status and paid date.
TEST(OpenItemRules, BeforeStoreAsOneTable)
{
    const QDate today(2025, 3, 20);
    const QDate skontoUntil(2025, 3, 10);
    struct Case {
        const char *name;
        double netto, mwstSatz, brutto, skontoProzent, skontoBetrag;
        const char *zahlbetrag, *status;
        QDate paidOn;
        double rest, newBrutto;
        const char *newStatus;
        QDate newPaidOn;
    };
    // Received amounts are split on newline, semicolon, space or CRLF and accept a decimal comma.
    // Example "two lines": 50 + 30.50 = 80.50 of 100 leaves 19.50 and status OPT. The third line
    // closes the item, and with no paid date yet, today's date is taken.
    const Case cases[] = {
        {"nothing received", 0, 0, 100, 0, 100, "", "", QDate(), 100, 100, "OP", QDate()},
        {"two lines", 0, 0, 100, 0, 100, "50\n30.50", "OP", QDate(2025, 3, 1), 19.5, 100, "OPT", QDate(2025, 3, 1)},
        {"third line pays", 0, 0, 100, 0, 100, "50\n30.50\n19.50", "OPT", QDate(), 0, 100, "BE", today},
        {"cash discount in time", 0, 0, 100, 2, 98, "98", "OP", QDate(2025, 3, 10), 0, 100, "BE", QDate(2025, 3, 10)},
        {"cash discount a day late", 0, 0, 100, 2, 98, "98", "OP", QDate(2025, 3, 11), 2, 100, "OPT",
         QDate(2025, 3, 11)},
        {"special status stays", 0, 0, 100, 0, 100, "120", "VL", QDate(2025, 3, 1), -20, 100, "VL", QDate(2025, 3, 1)},
        {"special status unpaid", 0, 0, 100, 0, 100, "", "VL", QDate(), 100, 100, "VL", QDate()},
        {"overpaid", 0, 0, 100, 0, 100, "60;60", "OPT", QDate(2025, 3, 2), -20, 100, "BE", QDate(2025, 3, 2)},
        {"cents add up", 0, 0, 0.3, 0, 0.3, "0.10 0.20", "OP", QDate(2025, 3, 2), 0, 0.3, "BE", QDate(2025, 3, 2)},
        {"decimal comma", 0, 0, 10, 0, 10, "4,50\r\n5,50", "OP", QDate(2025, 3, 2), 0, 10, "BE", QDate(2025, 3, 2)},
        {"netto recomputes", 100, 7.7, 50, 0, 0, "", "", QDate(), 107.7, 107.7, "OP", QDate()},
        {"amounts removed clear the date", 0, 0, 100, 0, 100, "", "BE", QDate(2025, 3, 2), 100, 100, "OP", QDate()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenItemAmounts item;
        item.netto = c.netto;
        item.mwstSatz = c.mwstSatz;
        item.brutto = c.brutto;
        item.skontoProzent = c.skontoProzent;
        item.skontoBetrag = c.skontoBetrag;
        item.skontoZahlziel = skontoUntil;
        item.zahlbetrag = QString::fromLatin1(c.zahlbetrag);
        item.zahlStatus = QString::fromLatin1(c.status);
        item.bezahltDatum = c.paidOn;
        // OpenItemCodes() is passed default-constructed, so the status codes seen here are its
        // defaults.
        const OpenItemAmounts stored = ComputeOpenItem(item, OpenItemCodes(), today);
        // Amounts are compared in cents, so sums such as 0.10 + 0.20 don't fail on binary
        // rounding.
        EXPECT_EQ(ToCents(stored.restbetrag), ToCents(c.rest));
        EXPECT_EQ(ToCents(stored.brutto), ToCents(c.newBrutto));
        EXPECT_EQ(stored.zahlStatus, QString::fromLatin1(c.newStatus));
        EXPECT_EQ(stored.bezahltDatum, c.newPaidOn);
    }
    OpenItemAmounts netto;
    netto.netto = 100;
    netto.mwstSatz = 7.7;
    // A net of 100 at 7.7 % gives 7.70 of VAT, that is 770 cents.
    EXPECT_EQ(ToCents(ComputeOpenItem(netto, OpenItemCodes(), today).mwstbetrag), 770);
}

TEST(OpenItemRules, LinesColoursAndTerms)
{
    // The layout is: date, then the amount right-aligned in ten places with two decimals, the
    // currency, two spaces, and the user padded to ten. The remark, which carries its own leading
    // space, follows directly.
    EXPECT_EQ(BookingLine(QDate(2025, 3, 5), 1234.5, QStringLiteral("CHF"), QStringLiteral("anna"),
                          QStringLiteral(" Buchung über OPListe")),
              QStringLiteral("05.03.2025    1234.50 CHF  anna       Buchung über OPListe"));
    // A user longer than ten characters is kept whole and pushes the remark to the right.
    EXPECT_EQ(BookingLine(QDate(2025, 3, 5), -7, QStringLiteral("€"), QStringLiteral("verkauf_lang"),
                          QStringLiteral(" manuelle Buchung")),
              QStringLiteral("05.03.2025      -7.00 €  verkauf_lang manuelle Buchung"));
    EXPECT_EQ(OpenItemColourKey(QStringLiteral("OPT"), 3), QStringLiteral("Color-OPT"));
    // In these cases, a BE item with -0.05 open gets the overpaid key, BEU, while -0.001 stays
    // plain BE.
    EXPECT_EQ(OpenItemColourKey(QStringLiteral("BE"), -0.05), QStringLiteral("Color-BEU"));
    EXPECT_EQ(OpenItemColourKey(QStringLiteral("BE"), -0.001), QStringLiteral("Color-BE"));
    // With no settings object, the colours fall back to fixed names.
    EXPECT_EQ(OpenItemColour(nullptr, QStringLiteral("OP"), 5), QStringLiteral("clWindow"));
    EXPECT_EQ(OpenItemColour(nullptr, QStringLiteral("BE"), -5), QStringLiteral("clHighLight"));
    // In both cases the result is the largest of the three day counts.
    EXPECT_EQ(PaymentTermDays(10, 14, 30), 30);
    EXPECT_EQ(PaymentTermDays(45, 14, 0), 45);
    // The sum is 12.5 + 7.25 = 19.75: blank lines and surrounding spaces are skipped, the decimal
    // comma is accepted and the trailing "x" doesn't stop the sum.
    EXPECT_EQ(ReceivedAmount(QStringLiteral(" 12.5 ;\n\n7,25  x ")), 19.75);
}

// Records the commands it sees and handles none.
class CommandCounter : public TAbstractHandler {
public:
    // Registers under the given name, so it can either stand in for a named handler such as MAIN
    // or just listen.
    explicit CommandCounter(const QString &name = QStringLiteral("ZAEHLER")) { RegisterHandler(name); }
    // Unregisters on destruction so the bus never keeps a pointer to a destroyed counter.
    ~CommandCounter() override { ::UnregisterHandler(this); }
    // Logs the upper-cased command with its parameters and answers false, so every command still
    // goes on to the real handlers.
    bool Execute(const QString &command, const QString &parameters, QString &) override
    {
        seen << command.toUpper() + QLatin1Char(' ') + parameters;
        return false;
    }
    QString Help(int) const override { return QString(); }
    // Counts log lines whose command matches exactly, because the name must be followed by the
    // space that Execute inserts.
    int count(const QString &command) const
    {
        return int(std::count_if(seen.begin(), seen.end(),
                                 [&](const QString &line) { return line.startsWith(command + QLatin1Char(' ')); }));
    }
    QStringList seen;
};

// Fixture for the open-items service and the sales-document helper. It runs on a started module
// with fixed clocks (20.03.2025), info logging, the OPListe and Verkauf tables open, a 14-day
// payment term in master data and two customers.
class OpenItemsTest : public DomainModuleTest {
protected:
    void SetUp() override
    {
        DomainModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Asked before every other handler, so it sees broadcasts.
        counter = std::make_unique<CommandCounter>();
        startModule();
        // Adds LOG_INFO to the active levels so the informational messages checked through
        // logText() are written.
        ExchangeLogLevels(GetLogLevels() | (1u << LOG_INFO));
        database = dbm->DataBase.get();
        helper = std::make_unique<TETVerkauf>();
        helper->Clock = [] { return QDateTime(QDate(2025, 3, 20), QTime(9, 0)); };
        service = OpenItems();
        ASSERT_NE(service, nullptr);
        service->Today = [] { return QDate(2025, 3, 20); };
        items = dbm->OpenCatalogueTable(QStringLiteral("OPListe"));
        orders = dbm->OpenCatalogueTable(QStringLiteral("Verkauf"));
        ASSERT_TRUE(items && orders);
        // K30 has 30 days, booking accounts and a dunning block. K5 has 5 days and no block. The
        // ZAHLZIEL master-data entry of 14 days competes with both.
        for (const char *sql :
             {"INSERT INTO \"Stammdaten\" (\"Schluessel\", \"Wert\") VALUES ('ZAHLZIEL', '14')",
              "INSERT INTO \"Adressen\" (\"KundenNummer\", \"Name\", \"ZahlZiel\", \"BuchhaltKonto\", "
              "\"BuchhaltGegenKonto\", \"Mahnsperre\") VALUES ('K30', 'Brunner', 30, '1100', '3200', ?)",
              "INSERT INTO \"Adressen\" (\"KundenNummer\", \"Name\", \"ZahlZiel\", \"Mahnsperre\") "
              "VALUES ('K5', 'Keller', 5, ?)"}) {
            DbQuery insert(database);
            insert.setSql(QString::fromUtf8(sql));
            if (QString::fromUtf8(sql).contains(QLatin1Char('?')))
                insert.setParams({QString::fromUtf8(sql).contains(QLatin1String("K30"))});
            ASSERT_TRUE(insert.execSql()) << insert.lastError().text().toStdString();
        }
    }
    // The dialog hooks are cleared so no test's answers leak into the next. The helper goes before
    // the module is torn down, and the counter only after it.
    void TearDown() override
    {
        SetQuestionAnswerHook({});
        SetDatePickHook({});
        SetListChoiceHook({});
        helper.reset();
        DomainModuleTest::TearDown();
        counter.reset();
    }
    // The 17 fields of OPADDBRUTTO for an invoice of 21.02.2025.
    static QString addBrutto(const QString &invoice, const QString &order, const QString &customer,
                             const QString &brutto, const QString &skonto = QStringLiteral("|0"),
                             const QString &days = QStringLiteral("10|0"), const QString &paid = QString(),
                             const QString &name = QStringLiteral("Brunner Tee"))
    {
        // Cash discount is passed as "amount|percent" and days as "payment term|discount term";
        // each pair is split here into two fields. The fields are joined with " | ", and the date
        // carries spaces, which the parser must trim.
        return QStringList{invoice,
                           order,
                           QStringLiteral(" 21.02.2025 "),
                           QStringLiteral("RE"),
                           customer,
                           name,
                           QStringLiteral("Marktgasse 1"),
                           QStringLiteral("3000 Bern"),
                           QString(),
                           brutto,
                           skonto.section(QLatin1Char('|'), 0, 0),
                           skonto.section(QLatin1Char('|'), 1, 1),
                           days.section(QLatin1Char('|'), 0, 0),
                           days.section(QLatin1Char('|'), 1, 1),
                           paid,
                           QStringLiteral("VK2"),
                           QStringLiteral("D")}
            .join(QStringLiteral(" | "));
    }
    // The item's fields as text.
    QString item(const QString &invoice, const QString &field)
    {
        // Both lookups return "<fehlt>" when no row matches, which lets a test assert that an item
        // was never written.
        DbQuery query(database);
        query.setSql(QStringLiteral("SELECT \"%1\" FROM \"OPListe\" WHERE \"RechnungNr\" = ?").arg(field));
        query.setParams({invoice});
        EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
        return query.isEmpty() ? QStringLiteral("<fehlt>") : FieldText(query.fieldByName(field));
    }
    QString order(const QString &number, const QString &field)
    {
        DbQuery query(database);
        query.setSql(QStringLiteral("SELECT \"%1\" FROM \"Verkauf\" WHERE \"AuftragNummer\" = ?").arg(field));
        query.setParams({number});
        EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
        return query.isEmpty() ? QStringLiteral("<fehlt>") : FieldText(query.fieldByName(field));
    }
    // Posts a sales order through the module's own Verkauf table. The second invoice number goes
    // into RechnungNr2, which the bulk payment update treats separately from RechnungNr.
    void addOrder(const QString &number, const QString &invoice, const QString &invoice2 = QString())
    {
        ASSERT_TRUE(orders->insert());
        orders->fieldByName(QStringLiteral("AuftragNummer"))->setValue(number);
        if (!invoice.isEmpty())
            orders->fieldByName(QStringLiteral("RechnungNr"))->setValue(invoice);
        if (!invoice2.isEmpty())
            orders->fieldByName(QStringLiteral("RechnungNr2"))->setValue(invoice2);
        orders->fieldByName(QStringLiteral("Material"))->setValue(100);
        ASSERT_TRUE(orders->post()) << orders->lastError().text().toStdString();
    }
    // SendCommandFull's return value says whether a handler took the command; the textual answer
    // is separate and only copied when asked for.
    bool send(const QString &handler, const QString &command, const QString &parameters, QString *answer = nullptr)
    {
        QString result;
        const bool handled = SendCommandFull(handler, command, parameters, result);
        if (answer)
            *answer = result;
        return handled;
    }
    // Refreshes first so that items written through the service or by SQL are visible, then moves
    // the cursor to the invoice.
    bool locateItem(const QString &invoice)
    {
        items->refresh();
        return items->locate({QStringLiteral("RechnungNr")}, {invoice}, false);
    }

    std::unique_ptr<CommandCounter> counter;
    std::unique_ptr<TETVerkauf> helper;
    // The open-items service is a pointer obtained from OpenItems() in SetUp and checked for null
    // there.
    TKalvo_OpenItems *service = nullptr;
    DbDatabase *database = nullptr;
    DbTable *items = nullptr;
    DbTable *orders = nullptr;
};

// OPADDBRUTTO through the bus, compared field by field with the item it stores.
TEST_P(OpenItemsTest, AddBruttoTermsAndCustomer)
{
    QString answer;
    // The customer's 30 days win over 10 and the master data's 14; no cash
    // discount: its term is the payment term and it is due in full.
    ASSERT_TRUE(send(QStringLiteral("OP-LISTE"), QStringLiteral("OPADDBRUTTO"),
                     addBrutto(QStringLiteral("R1"), QStringLiteral("A1"), QStringLiteral("K30"),
                               QStringLiteral("107.70"), QStringLiteral("99|0")),
                     &answer));
    EXPECT_EQ(answer, QStringLiteral("TRUE"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("RechnungName")), QStringLiteral("Brunner Tee"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("RechnungOrt")), QStringLiteral("3000 Bern"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("Sprache")), QStringLiteral("D"));
    // 21.02.2025 + 30 days gives 23.03.2025. Without a discount percent, the discount term equals
    // the payment term and the discount amount is the full 107.70.
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("Zahlziel")), QStringLiteral("23.03.2025"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("SkontoZahlziel")), QStringLiteral("23.03.2025"));
    EXPECT_EQ(ToCents(item(QStringLiteral("R1"), QStringLiteral("SkontoBetrag")).toDouble()), 10770);
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("Konto")), QStringLiteral("1100"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("GegenKonto")), QStringLiteral("3200"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("Mahnsperre")), QStringLiteral("TRUE"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("ZahlStatus")), QStringLiteral("OP"));
    EXPECT_EQ(ToCents(item(QStringLiteral("R1"), QStringLiteral("Restbetrag")).toDouble()), 10770);

    // With a cash discount: 14 days of the master data over 10 and the
    // customer's 5; its own term of 8 days over the default 7.
    ASSERT_TRUE(service->AddBrutto(addBrutto(QStringLiteral("R2"), QStringLiteral("A2"), QStringLiteral("K5"),
                                             QStringLiteral("100"), QStringLiteral("98|2"), QStringLiteral("10|8"))));
    // 21.02.2025 + 14 days gives 07.03.2025, and + 8 days gives 01.03.2025. The discount amount of
    // 98 is stored as given.
    EXPECT_EQ(item(QStringLiteral("R2"), QStringLiteral("Zahlziel")), QStringLiteral("07.03.2025"));
    EXPECT_EQ(item(QStringLiteral("R2"), QStringLiteral("SkontoZahlziel")), QStringLiteral("01.03.2025"));
    EXPECT_EQ(ToCents(item(QStringLiteral("R2"), QStringLiteral("SkontoBetrag")).toDouble()), 9800);
    EXPECT_EQ(item(QStringLiteral("R2"), QStringLiteral("Mahnsperre")), QStringLiteral("FALSE"));

    // Paid through Paypal with the invoice: the amount and its booking line.
    ASSERT_TRUE(
        service->AddBrutto(addBrutto(QStringLiteral("R3"), QStringLiteral("A3"), QString(), QStringLiteral("40"),
                                     QStringLiteral("|0"), QStringLiteral("0|0"), QStringLiteral("40.00"))));
    // The 40 paid with the invoice closes the item at once with today's date and a booking line in
    // the remark.
    EXPECT_EQ(item(QStringLiteral("R3"), QStringLiteral("Bemerkung")),
              BookingLine(QDate(2025, 3, 20), 40, QStringLiteral(" Buchung über Paypal")));
    EXPECT_EQ(item(QStringLiteral("R3"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(item(QStringLiteral("R3"), QStringLiteral("BezahltDatum")), QStringLiteral("20.03.2025"));
}

TEST_P(OpenItemsTest, AddBruttoKeepsPaidAndDunnedItems)
{
    ASSERT_TRUE(service->AddBrutto(
        addBrutto(QStringLiteral("R1"), QStringLiteral("A1"), QStringLiteral("K30"), QStringLiteral("100"))));
    // Mahnstufe is set directly in the table to simulate a dunned item.
    ASSERT_TRUE(locateItem(QStringLiteral("R1")));
    ASSERT_TRUE(items->edit());
    items->fieldByName(QStringLiteral("Mahnstufe"))->setValue(1);
    ASSERT_TRUE(items->post());
    // Dunned: names change, amounts and terms stay.
    ASSERT_TRUE(service->AddBrutto(addBrutto(QStringLiteral("R1"), QStringLiteral("A1"), QStringLiteral("K5"),
                                             QStringLiteral("250"), QStringLiteral("245|2"), QStringLiteral("60|20"),
                                             QString(), QStringLiteral("Brunner Tee AG"))));
    // Name fields are refreshed, while gross (100), due date and the zero discount percent keep
    // their old values.
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("RechnungName")), QStringLiteral("Brunner Tee AG"));
    EXPECT_EQ(ToCents(item(QStringLiteral("R1"), QStringLiteral("Brutto")).toDouble()), 10000);
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("Zahlziel")), QStringLiteral("23.03.2025"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("SkontoProzent")).toDouble(), 0.0);
    EXPECT_TRUE(logText().contains(
        QStringLiteral("<OPAddBrutto> RechNr:R1 Mahnstufe>0, Beträge und Zahlziel wurden nicht geändert")));

    // Partly paid: nothing changes, and the log says why.
    ASSERT_TRUE(service->AddBrutto(
        addBrutto(QStringLiteral("R2"), QStringLiteral("A2"), QStringLiteral("K5"), QStringLiteral("100"))));
    // A payment of 30 on the 100 item makes it partly paid (OPT), with 70 remaining.
    ASSERT_TRUE(locateItem(QStringLiteral("R2")));
    ASSERT_TRUE(items->edit());
    items->fieldByName(QStringLiteral("Zahlbetrag"))->setValue(QStringLiteral("30"));
    ASSERT_TRUE(items->post());
    EXPECT_EQ(item(QStringLiteral("R2"), QStringLiteral("ZahlStatus")), QStringLiteral("OPT"));
    ASSERT_TRUE(service->AddBrutto(addBrutto(QStringLiteral("R2"), QStringLiteral("A2"), QStringLiteral("K5"),
                                             QStringLiteral("120"), QStringLiteral("|0"), QStringLiteral("0|0"),
                                             QString(), QStringLiteral("Anders"))));
    // A partly paid item is not touched at all, not even its name, and the skip is logged with
    // order, invoice and status.
    EXPECT_EQ(item(QStringLiteral("R2"), QStringLiteral("RechnungName")), QStringLiteral("Brunner Tee"));
    EXPECT_EQ(ToCents(item(QStringLiteral("R2"), QStringLiteral("Restbetrag")).toDouble()), 7000);
    EXPECT_TRUE(logText().contains(
        QStringLiteral("OP-Liste nicht aktualisiert (OPADDBRUTTO): Auftrag:A2  Rechnung:R2  Zahlstatus:OPT")))
        << logText().toStdString();

    // OPADD makes an empty item once, OPLOCATE answers whether it exists.
    QString answer;
    // OPLOCATE answers in the answer string, not through the handled flag; the invoice number here
    // is padded with spaces.
    EXPECT_TRUE(send(QStringLiteral("OP-LISTE"), QStringLiteral("OPLOCATE"), QStringLiteral(" R9 "), &answer));
    EXPECT_EQ(answer, QStringLiteral("FALSE"));
    EXPECT_TRUE(send(QStringLiteral("OP-LISTE"), QStringLiteral("OPADD"), QStringLiteral("R9")));
    EXPECT_TRUE(logText().contains(QStringLiteral("OPADD (Update) - wird nicht unterstützt")));
    EXPECT_TRUE(send(QStringLiteral("OP-LISTE"), QStringLiteral("OPLOCATE"), QStringLiteral("R9"), &answer));
    EXPECT_EQ(answer, QStringLiteral("TRUE"));
}

// Bezahlt books whatever amount is due on the given date, with the parameters "invoice | date |
// payment type | remark".
TEST_P(OpenItemsTest, BezahltBooksTheDueAmount)
{
    ASSERT_TRUE(service->AddBrutto(addBrutto(QStringLiteral("R1"), QStringLiteral("A1"), QStringLiteral("K5"),
                                             QStringLiteral("100"), QStringLiteral("98|2"), QStringLiteral("10|8"))));
    ASSERT_TRUE(service->AddBrutto(addBrutto(QStringLiteral("R2"), QStringLiteral("A2"), QStringLiteral("K5"),
                                             QStringLiteral("100"), QStringLiteral("98|2"), QStringLiteral("10|8"))));
    // After the cash-discount term (01.03.) the full amount, within it the
    // discounted one.
    ASSERT_TRUE(service->Bezahlt(QStringLiteral("R1 | 02.03.2025 | UEB | Zeile eins")));
    // 02.03 is one day after the discount term, so the full 100 is booked.
    EXPECT_EQ(ToCents(item(QStringLiteral("R1"), QStringLiteral("Zahlbetrag")).toDouble()), 10000);
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("Zahlart")), QStringLiteral("UEB"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("Bemerkung")), QStringLiteral("Zeile eins"));
    // On the last discount day the 98 counts as full payment and nothing remains. Empty type and
    // remark fields are accepted.
    ASSERT_TRUE(service->Bezahlt(QStringLiteral("R2|01.03.2025||")));
    EXPECT_EQ(ToCents(item(QStringLiteral("R2"), QStringLiteral("Zahlbetrag")).toDouble()), 9800);
    EXPECT_EQ(item(QStringLiteral("R2"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(ToCents(item(QStringLiteral("R2"), QStringLiteral("Restbetrag")).toDouble()), 0);

    // R7 has an order but no item: Bezahlt fails and logs both numbers.
    addOrder(QStringLiteral("A7"), QStringLiteral("R7"));
    EXPECT_FALSE(service->Bezahlt(QStringLiteral("R7|01.03.2025")));
    EXPECT_TRUE(
        logText().contains(QStringLiteral("OP-Liste Rechnung nicht gefunden (OPBEZAHLT): Auftrag:A7  Rechnung:R7")))
        << logText().toStdString();
}

// Commands are refused while a preview without live print is registered, and also when this
// station lacks edit rights.
TEST_P(OpenItemsTest, CommandsWaitForThePreviewAndCheckRights)
{
    // A report link whose LivePrint() is false makes OPADDBRUTTO come back unhandled, and the item
    // is not written.
    struct Link : IReportLink {
        bool LivePrint() const override { return false; }
        void SetReportVariable(const QString &, const QString &) override {}
    } preview;
    RegisterReportLink(&preview);
    EXPECT_FALSE(send(QStringLiteral("OP-LISTE"), QStringLiteral("OPADDBRUTTO"),
                      addBrutto(QStringLiteral("R1"), QStringLiteral("A1"), QString(), QStringLiteral("10"))));
    RegisterReportLink(nullptr);
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("Brutto")), QStringLiteral("<fehlt>"));

    // This station (3) listed among those that may not edit.
    GetTableSettings(items)->MainFile()->WriteString(
        QStringLiteral("SECURITY"), QStringLiteral("EditStations"),
        Scramble(QStringLiteral("3"), SecretKeyFor(QStringLiteral("EditStations"))));
    // With station 3 listed in the table's scrambled EditStations setting, the command is refused
    // and logged. Once the key is deleted, the same call stores the item.
    EXPECT_FALSE(send(QStringLiteral("OP-LISTE"), QStringLiteral("OPADDBRUTTO"),
                      addBrutto(QStringLiteral("R1"), QStringLiteral("A1"), QString(), QStringLiteral("10"))));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("Brutto")), QStringLiteral("<fehlt>"));
    EXPECT_TRUE(logText().contains(QStringLiteral("OPADDBRUTTO: keine Berechtigung")));
    GetTableSettings(items)->MainFile()->DeleteKey(QStringLiteral("SECURITY"), QStringLiteral("EditStations"));
    EXPECT_TRUE(send(QStringLiteral("OP-LISTE"), QStringLiteral("OPADDBRUTTO"),
                     addBrutto(QStringLiteral("R1"), QStringLiteral("A1"), QString(), QStringLiteral("10"))));
    EXPECT_EQ(ToCents(item(QStringLiteral("R1"), QStringLiteral("Brutto")).toDouble()), 1000);
}

// Marking an order paid reaches its item, and marking an item paid reaches its order, without the
// two re-triggering each other.
TEST_P(OpenItemsTest, OrderPaymentReachesTheItemWithoutEcho)
{
    ASSERT_TRUE(service->AddBrutto(
        addBrutto(QStringLiteral("R1"), QStringLiteral("A1"), QStringLiteral("K5"), QStringLiteral("117.70"))));
    addOrder(QStringLiteral("A1"), QStringLiteral("R1"));
    addOrder(QStringLiteral("A2"), QString());
    ASSERT_TRUE(orders->locate({QStringLiteral("AuftragNummer")}, {QStringLiteral("A1")}, false));
    helper->Bind(orders);
    // The order mask's "Bezahlt": date and type asked; offscreen today and
    // the first type.
    GetTableSettings(items)->MainFile()->WriteString(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Zahlart"),
                                                     QStringLiteral("UEB Überweisung,[BAR],PP"));
    // Offscreen, no one answers the questions, so today and the first payment type are used; only
    // the code before the space, UEB, is stored. The item follows with status, type and date, and
    // exactly one OPBEZAHLT goes out on the bus.
    ASSERT_TRUE(helper->MarkPaid(orders, QString(), QString(), QString(), QList<qint64>{}));
    EXPECT_EQ(order(QStringLiteral("A1"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(order(QStringLiteral("A1"), QStringLiteral("BezahltAm")), QStringLiteral("20.03.2025"));
    EXPECT_EQ(order(QStringLiteral("A1"), QStringLiteral("BezahlArt")), QStringLiteral("UEB"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("Zahlart")), QStringLiteral("UEB"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("BezahltDatum")), QStringLiteral("20.03.2025"));
    const QString bemerkung = item(QStringLiteral("R1"), QStringLiteral("Bemerkung"));
    EXPECT_TRUE(bemerkung.contains(QStringLiteral(" Buchung über Auftrag"))) << bemerkung.toStdString();
    EXPECT_EQ(counter->count(QStringLiteral("OPBEZAHLT")), 1);

    // A bus call without a date changes nothing; an order without invoice
    // number is warned about and still marked.
    EXPECT_FALSE(send(QStringLiteral("ET-VERKAUF"), QStringLiteral("ZAHLSTATUS"), QStringLiteral("BE;;;Verkauf")));
    // The parameters are "status;amount;date;source", and only the first word of the status ("BZ")
    // is stored. A2 has no invoice, so message 11017 is logged, the order is still marked, and no
    // further OPBEZAHLT is sent.
    ASSERT_TRUE(orders->locate({QStringLiteral("AuftragNummer")}, {QStringLiteral("A2")}, false));
    EXPECT_TRUE(send(QStringLiteral("ET-VERKAUF"), QStringLiteral("ZAHLSTATUS"),
                     QStringLiteral("BZ erledigt;;05.03.2025;Verkauf")));
    EXPECT_TRUE(logText().contains(QStringLiteral("No:11017"))) << logText().toStdString();
    EXPECT_EQ(order(QStringLiteral("A2"), QStringLiteral("ZahlStatus")), QStringLiteral("BZ"));
    EXPECT_EQ(order(QStringLiteral("A2"), QStringLiteral("BezahltAm")), QStringLiteral("05.03.2025"));
    EXPECT_EQ(counter->count(QStringLiteral("OPBEZAHLT")), 1);
    // BEZAHLT without a date changes nothing either; unknown orders are
    // reported.
    QString answer;
    // The command counts as handled, but the answer is FALSE and message 2309 is logged for the
    // unknown order.
    EXPECT_TRUE(send(QStringLiteral("Verkauf"), QStringLiteral("BEZAHLT"), QStringLiteral("A9"), &answer));
    EXPECT_EQ(answer, QStringLiteral("FALSE"));
    EXPECT_TRUE(logText().contains(QStringLiteral("No:2309"))) << logText().toStdString();
}

TEST_P(OpenItemsTest, ItemPaymentMarksItsOrderOnce)
{
    ASSERT_TRUE(service->AddBrutto(
        addBrutto(QStringLiteral("R1"), QStringLiteral("A1"), QStringLiteral("K5"), QStringLiteral("100"))));
    addOrder(QStringLiteral("A1"), QStringLiteral("R1"));
    ASSERT_TRUE(locateItem(QStringLiteral("R1")));
    // A part first: the order stays unpaid.
    ASSERT_TRUE(
        send(QStringLiteral("ET-VERKAUF"), QStringLiteral("ZAHLSTATUS"), QStringLiteral("-;40;04.03.2025;OPListe")));
    // 40 of 100 leaves 60 open with status OPT; the order's status stays empty because the item
    // isn't closed yet.
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("ZahlStatus")), QStringLiteral("OPT"));
    EXPECT_EQ(ToCents(item(QStringLiteral("R1"), QStringLiteral("Restbetrag")).toDouble()), 6000);
    EXPECT_EQ(order(QStringLiteral("A1"), QStringLiteral("ZahlStatus")), QString());
    // The due amount: paid, and the order follows without OPBEZAHLT.
    ASSERT_TRUE(locateItem(QStringLiteral("R1")));
    ASSERT_TRUE(
        send(QStringLiteral("ET-VERKAUF"), QStringLiteral("ZAHLSTATUS"), QStringLiteral("-;;06.03.2025;OPListe")));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(order(QStringLiteral("A1"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(order(QStringLiteral("A1"), QStringLiteral("BezahltAm")), QStringLiteral("06.03.2025"));
    EXPECT_EQ(counter->count(QStringLiteral("OPBEZAHLT")), 0);
    const QString bemerkung = item(QStringLiteral("R1"), QStringLiteral("Bemerkung"));
    EXPECT_TRUE(bemerkung.endsWith(BookingLine(QDate(2025, 3, 20), 100, QStringLiteral(" Buchung über OPListe"))))
        << bemerkung.toStdString();
}

TEST_P(OpenItemsTest, ManualPaymentUpdatesEveryOrderOfTheInvoice)
{
    ASSERT_TRUE(service->AddBrutto(addBrutto(QStringLiteral("R1"), QStringLiteral("A1"), QStringLiteral("K5"),
                                             QStringLiteral("100"), QStringLiteral("98|2"), QStringLiteral("10|8"))));
    addOrder(QStringLiteral("A1"), QStringLiteral("R1"));
    addOrder(QStringLiteral("A2"), QStringLiteral("R0"), QStringLiteral("R1"));
    addOrder(QStringLiteral("A3"), QStringLiteral("R3"));
    ASSERT_TRUE(locateItem(QStringLiteral("R1")));
    // The main window's progress panel follows the orders.
    CommandCounter mainWindow(QStringLiteral("MAIN"));
    ASSERT_TRUE(
        send(QStringLiteral("ET-VERKAUF"), QStringLiteral("ZAHLSTATUS_BE"), QStringLiteral("OPListe;01.03.2025;PP")));
    // For the two orders of R1, progress runs 1 of 2, then 2 of 2, then resets with 1,0,0.
    EXPECT_EQ(mainWindow.seen, (QStringList{QStringLiteral("MAINPROGRESS 1,1,2"), QStringLiteral("MAINPROGRESS 1,2,2"),
                                            QStringLiteral("MAINPROGRESS 1,0,0")}));
    // 01.03 is inside the discount term, so 98 is booked.
    EXPECT_EQ(ToCents(item(QStringLiteral("R1"), QStringLiteral("Zahlbetrag")).toDouble()), 9800);
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(item(QStringLiteral("R1"), QStringLiteral("Zahlart")), QStringLiteral("PP"));
    EXPECT_TRUE(item(QStringLiteral("R1"), QStringLiteral("Bemerkung"))
                    .endsWith(BookingLine(QDate(2025, 3, 20), 98, QStringLiteral(" manuelle Buchung"))));
    // A1 holds R1 as its first invoice and gets ZahlStatus. A2 holds it as its second invoice and
    // gets only ZAHLSTATUS2. A3 belongs to another invoice and is untouched.
    EXPECT_EQ(order(QStringLiteral("A1"), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
    EXPECT_EQ(order(QStringLiteral("A1"), QStringLiteral("ZahlDatum")), QStringLiteral("01.03.2025"));
    EXPECT_EQ(order(QStringLiteral("A2"), QStringLiteral("ZAHLSTATUS2")), QStringLiteral("BE"));
    EXPECT_EQ(order(QStringLiteral("A2"), QStringLiteral("ZahlStatus")), QString());
    EXPECT_EQ(order(QStringLiteral("A3"), QStringLiteral("ZahlStatus")), QString());
    EXPECT_TRUE(logText().contains(QStringLiteral("No:2048"))) << logText().toStdString();
    // The bulk update's statement log must show an UPDATE without the literal invoice number,
    // because the number is bound as a parameter.
    const QString statements = ReadUtf8(StatementLogPath(QStringLiteral("BulkUpdate.SQL")));
    EXPECT_TRUE(statements.contains(QStringLiteral("UPDATE"))) << statements.toStdString();
    EXPECT_FALSE(statements.contains(QStringLiteral("'R1'"))) << "the invoice number is bound";

    // A paid item is left alone; an invoice without orders is reported.
    ASSERT_TRUE(service->AddBrutto(
        addBrutto(QStringLiteral("R5"), QStringLiteral("A5"), QStringLiteral("K5"), QStringLiteral("50"))));
    // R5 has no order: marking it returns true and logs that no order was found.
    ASSERT_TRUE(locateItem(QStringLiteral("R5")));
    EXPECT_TRUE(helper->MarkItemsPaid(items, QDate(2025, 3, 2), QString()));
    EXPECT_TRUE(logText().contains(QStringLiteral("[Zahlstatus setzen] Auftrag zur Rechnung: <R5> nicht gefunden")));
    ASSERT_TRUE(locateItem(QStringLiteral("R5")));
    // The second call finds R5 already paid: it returns false and the first paid date stays.
    EXPECT_FALSE(helper->MarkItemsPaid(items, QDate(2025, 3, 3), QString()));
    EXPECT_EQ(item(QStringLiteral("R5"), QStringLiteral("BezahltDatum")), QStringLiteral("02.03.2025"));
}

// "Bezahlt" on a list selection: the date and payment type come from dialog hooks, and rows that
// no longer exist are skipped.
TEST_P(OpenItemsTest, ListBookingAsksAndSkipsLostRows)
{
    for (const char *invoice : {"R1", "R2"})
        ASSERT_TRUE(service->AddBrutto(
            addBrutto(QString::fromLatin1(invoice), QStringLiteral("A1"), QStringLiteral("K5"), QStringLiteral("80"))));
    ASSERT_TRUE(items->refresh());
    // "Bezahlt" on two selected rows and one that is gone: the date comes
    // from the date question, the type from the list.
    GetTableSettings(items)->MainFile()->WriteString(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Zahlart"),
                                                     QStringLiteral("[UEB],BAR Barzahlung,PP"));
    // The date question opens at today and is answered with 09.03.2025.
    SetDatePickHook([](const QDate &start, const QString &) {
        EXPECT_EQ(start, QDate(2025, 3, 20));
        return std::optional<QDate>(QDate(2025, 3, 9));
    });
    // Index 1 of the three payment types picks "BAR Barzahlung", of which only the code BAR is
    // stored.
    SetListChoiceHook([](QStringList &choices, const QString &) {
        EXPECT_EQ(choices.size(), 3);
        return std::optional<int>(1);
    });
    // Rows 0 and 1 are the two items; bookmark 7 doesn't exist and is logged as invalid rather
    // than failing the whole call.
    EXPECT_TRUE(helper->MarkPaid(items, QString(), QString(), QString(), QList<qint64>{0, 1, 7}));
    for (const char *invoice : {"R1", "R2"}) {
        EXPECT_EQ(item(QString::fromLatin1(invoice), QStringLiteral("ZahlStatus")), QStringLiteral("BE"));
        EXPECT_EQ(item(QString::fromLatin1(invoice), QStringLiteral("BezahltDatum")), QStringLiteral("09.03.2025"));
        EXPECT_EQ(item(QString::fromLatin1(invoice), QStringLiteral("Zahlart")), QStringLiteral("BAR"));
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("<OPListe>; ;Bookmark invalid"))) << logText().toStdString();
    // "<NONE>" does nothing; an empty list shows message 2047.
    EXPECT_FALSE(helper->MarkPaid(items, QStringLiteral("<NONE>"), QString(), QStringLiteral("01.03.2025")));
    // An empty result set gives no row to mark, so MarkItemsPaid returns false and shows message
    // 2047.
    DbQuery empty(database);
    empty.setSql(QStringLiteral("SELECT * FROM \"OPListe\" WHERE \"RechnungNr\" = ?"));
    empty.setParams({QStringLiteral("keine")});
    ASSERT_TRUE(empty.open());
    EXPECT_FALSE(helper->MarkItemsPaid(&empty, QDate(2025, 3, 9), QString()));
    EXPECT_TRUE(logText().contains(QStringLiteral("No:2047"))) << logText().toStdString();
}

// Runs every OpenItemsTest case once for each database engine; the two OpenItemRules tests above
// are plain tests and run once.
KALVO_INSTANTIATE_ENGINES(OpenItemsTest);

} // namespace
