// The order-line service on the domain database module, both engines: lines
// posted without a window price themselves, book through the article
// handler's name and write their sums into the order header.
#include "DomainTestSupport.h"

#include "core/Zeb_ProcessIdentity.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_OrderHeader.h"
#include "domain/Kalvo_OrderLines.h"
#include "support/BusTestSupport.h"

namespace {

// Fixture that starts the domain module on each database engine and then drives the order and
// order-line tables directly. Posting, editing and deleting rows lets the module's line service
// price the lines, book them and rewrite the header. A RecordingHandler stands in for the article
// handler: it captures each stock command, can answer with a preset text, and is read back through
// bookings(). The helpers add order 25001 and its lines, and read header fields straight from the
// database.
class OrderLineServiceTest : public DomainModuleTest {
protected:
    void SetUp() override
    {
        DomainModuleTest::SetUp();
        // If the base fixture skipped the engine or failed, the module is never started and the
        // tables stay null, so the rest of setup is left out.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Registered before the module's article handler, so it takes the
        // stock commands.
        articleHandler = std::make_unique<RecordingHandler>(QStringLiteral("Lager"), true);
        startModule(QStringLiteral("[ET-VERKAUF]\nRoundto10=0\n"));
        orders = dbm->Table(QStringLiteral("Verkauf"));
        lines = dbm->Table(QStringLiteral("VerkaufMaterial"));
        ASSERT_TRUE(orders && lines);
        ASSERT_TRUE(orders->isOpen() && lines->isOpen());
    }
    void TearDown() override
    {
        articleHandler.reset();
        DomainModuleTest::TearDown();
    }

    // An ASSERT in a void helper returns only from the helper; the test goes on with a fatal
    // failure recorded. Hauptlager false makes the line service send the movement-only command, as
    // MovementOnlyLineWithoutMainStock shows.
    void addOrder(const QString &number, bool hauptlager = true)
    {
        ASSERT_TRUE(orders->insert());
        orders->findField(QStringLiteral("AuftragNummer"))->setValue(number);
        orders->findField(QStringLiteral("MwstSatz"))->setValue(2.6);
        orders->findField(QStringLiteral("MwstSatz2"))->setValue(8.1);
        orders->findField(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("10002"));
        orders->findField(QStringLiteral("RechnungName"))->setValue(QStringLiteral("Brunner"));
        orders->findField(QStringLiteral("Preisgruppe"))->setValue(QStringLiteral("VK2"));
        orders->findField(QStringLiteral("Hauptlager"))->setValue(hauptlager);
        ASSERT_TRUE(orders->post()) << orders->lastError().text().toStdString();
    }
    void addLine(const QString &article, const QString &unit, double weight, int quantity, double price, double rate,
                 const QString &group = QStringLiteral("Grüner Tee"))
    {
        ASSERT_TRUE(lines->insert());
        lines->findField(QStringLiteral("Artikelnummer"))->setValue(article);
        // The Bezeichnung is later found copied into Beschreibung.
        lines->findField(QStringLiteral("Bezeichnung"))->setValue(article + QStringLiteral(" Tee"));
        lines->findField(QStringLiteral("Einheit"))->setValue(unit);
        lines->findField(QStringLiteral("Gewicht"))->setValue(weight);
        lines->findField(QStringLiteral("Menge"))->setValue(quantity);
        lines->findField(QStringLiteral("EinzelPreis"))->setValue(price);
        lines->findField(QStringLiteral("Steuersatz"))->setValue(rate);
        lines->findField(QStringLiteral("Warengruppe"))->setValue(group);
        ASSERT_TRUE(lines->post()) << lines->lastError().text().toStdString();
    }
    // The field is read through a fresh query on order 25001, so it shows what the service stored,
    // not what the orders cursor holds in its buffer.
    double header(const QString &field)
    {
        DbQuery query(dbm->DataBase.get());
        query.setSql(QStringLiteral("SELECT \"%1\" FROM \"Verkauf\" WHERE \"AuftragNummer\" = ?").arg(field));
        query.setParams({QStringLiteral("25001")});
        EXPECT_TRUE(query.open());
        return query.findField(field)->asFloat();
    }
    QStringList bookings() const
    {
        // Commands are listed in the order the handler received them, each joined to its
        // parameters with a space.
        QStringList list;
        for (const RecordingHandler::Call &call : articleHandler->calls)
            list << call.command + QLatin1Char(' ') + call.parameters;
        return list;
    }

    std::unique_ptr<RecordingHandler> articleHandler;
    DbTable *orders = nullptr;
    DbTable *lines = nullptr;
};

TEST_P(OrderLineServiceTest, LinesPostedWithoutWindowUpdateTheHeader)
{
    addOrder(QStringLiteral("25001"));
    addLine(QStringLiteral("GT-101"), QStringLiteral("g"), 250, 3, 0.04, 2.6);
    addLine(QStringLiteral("ZB-903"), QStringLiteral("ST"), 0, 2, 4.50, 8.1, QStringLiteral("Zubehör"));
    addLine(QStringLiteral("DVI1"), QStringLiteral("ST"), 1, 1, 9.00, 8.1, QStringLiteral("VER"));
    EXPECT_DOUBLE_EQ(header(QStringLiteral("Material")), 30.00);
    EXPECT_DOUBLE_EQ(header(QStringLiteral("Material2")), 9.00);
    EXPECT_DOUBLE_EQ(header(QStringLiteral("Versand")), 9.00);
    EXPECT_DOUBLE_EQ(header(QStringLiteral("Brutto")), 48.00);
    EXPECT_DOUBLE_EQ(header(QStringLiteral("MwstBetrag")), 0.76);
    EXPECT_DOUBLE_EQ(header(QStringLiteral("MwstBetrag2")), 1.35);
    EXPECT_DOUBLE_EQ(header(QStringLiteral("Netto")), 45.89);
    // The piece line was stored with weight 1, numbered by position.
    ASSERT_TRUE(lines->locate({QStringLiteral("Artikelnummer")}, {QStringLiteral("ZB-903")}));
    EXPECT_DOUBLE_EQ(lines->findField(QStringLiteral("Gewicht"))->asFloat(), 1);
    // The second posted line gets 20; Kundenname comes from the header's RechnungName.
    EXPECT_EQ(lines->findField(QStringLiteral("Posnummer"))->asString(), QStringLiteral("20"));
    EXPECT_EQ(lines->findField(QStringLiteral("Beschreibung"))->asString(), QStringLiteral("ZB-903 Tee"));
    EXPECT_EQ(lines->findField(QStringLiteral("Kundenname"))->asString(), QStringLiteral("Brunner"));

    // Deleting a line reverses it and the header follows.
    articleHandler->calls.clear();
    // The cursor still stands on ZB-903 after locate, so that line is removed. Its reversal
    // negates 2 pieces of weight 1, and Material2 drops from 9.00 to 0.
    ASSERT_TRUE(lines->remove());
    EXPECT_DOUBLE_EQ(header(QStringLiteral("Material2")), 0);
    EXPECT_EQ(
        bookings(),
        QStringList({QStringLiteral("BUCHELAGER ZB-903; 25001; %1;-2;-2.000;0; ST; ,").arg(Identity().userName)}));
}

// The header's Material is set to 99 by hand. UPDATEMASTER then recomputes the header only when
// its parameter is the live line table's address written in decimal. An unrelated number, zero or
// plain text is accepted as a command but leaves the 99 and the MasterUpdates count unchanged.
TEST_P(OrderLineServiceTest, UpdateMasterNamingNoLiveDataSetChangesNothing)
{
    addOrder(QStringLiteral("25001"));
    addLine(QStringLiteral("GT-101"), QStringLiteral("g"), 100, 1, 0.04, 2.6);
    const int before = dbm->OrderLines()->MasterUpdates();
    ASSERT_TRUE(orders->edit());
    orders->findField(QStringLiteral("Material"))->setValue(99);
    ASSERT_TRUE(orders->post());
    for (const QString &identity : {QStringLiteral("12345"), QStringLiteral("0"), QStringLiteral("DROP TABLE x")})
        EXPECT_TRUE(SendCommand(QStringLiteral("Verkauf-Artikel"), QStringLiteral("UPDATEMASTER"), identity));
    EXPECT_EQ(dbm->OrderLines()->MasterUpdates(), before);
    EXPECT_DOUBLE_EQ(header(QStringLiteral("Material")), 99);
    // The live line table is taken.
    EXPECT_TRUE(SendCommand(QStringLiteral("Verkauf-Artikel"), QStringLiteral("UPDATEMASTER"),
                            QString::number(quintptr(lines))));
    EXPECT_EQ(dbm->OrderLines()->MasterUpdates(), before + 1);
    EXPECT_DOUBLE_EQ(header(QStringLiteral("Material")), 4.00);
}

TEST_P(OrderLineServiceTest, BookingCommandsOfStoredChanges)
{
    addOrder(QStringLiteral("25001"));
    addLine(QStringLiteral("GT-101"), QStringLiteral("g"), 250, 3, 0.04, 2.6);
    const QString user = Identity().userName;
    // Posting the new line booked 3 x 250 g, which is 0.750 kg.
    EXPECT_EQ(bookings(), QStringList({QStringLiteral("BUCHELAGER GT-101; 25001; %1;3;0.750;0; g; ,").arg(user)}));

    // Only the description changes: reversed and booked with the same quantities.
    articleHandler->calls.clear();
    ASSERT_TRUE(lines->edit());
    lines->findField(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral("Sencha"));
    ASSERT_TRUE(lines->post());
    EXPECT_EQ(bookings(), QStringList({QStringLiteral("BUCHELAGER GT-101; 25001; %1;-3;-0.750;0; g; ,").arg(user),
                                       QStringLiteral("BUCHELAGER GT-101; 25001; %1;3;0.750;0; g; ,").arg(user)}));

    // A backorder answered by the article handler: Buchung "B" and the order goes to "ET".
    articleHandler->calls.clear();
    // The handler's answer "2" is taken as the Rueckstand. Material then counts 5 - 2 = 3 charged
    // units: 3 x 250 x 0.04 = 30.00.
    articleHandler->answer = QStringLiteral("2");
    ASSERT_TRUE(lines->edit());
    lines->findField(QStringLiteral("Menge"))->setValue(5);
    ASSERT_TRUE(lines->post());
    EXPECT_EQ(lines->findField(QStringLiteral("Buchung"))->asString(), QStringLiteral("B"));
    EXPECT_EQ(lines->findField(QStringLiteral("Rueckstand"))->asInteger(), 2);
    // 3 of 5 are charged.
    EXPECT_DOUBLE_EQ(header(QStringLiteral("Material")), 30.00);

    // Quotation set: reversed; unset: booked again.
    articleHandler->answer.clear();
    articleHandler->calls.clear();
    dbm->OrderLines()->OfferteChanged(*lines, true);
    dbm->OrderLines()->OfferteChanged(*lines, false);
    EXPECT_EQ(bookings(), QStringList({QStringLiteral("BUCHELAGER GT-101; 25001; %1;-3;-0.750;-2; g; ,").arg(user),
                                       QStringLiteral("BUCHELAGER GT-101; 25001; %1;5;1.250;0; g; ,").arg(user)}));
}

TEST_P(OrderLineServiceTest, MovementOnlyLineWithoutMainStock)
{
    // Without main stock, even a freshly posted line is booked as BUCHELAGERBEWEGUNG: 2 x 100 g
    // gives 0.200.
    addOrder(QStringLiteral("25001"), false);
    addLine(QStringLiteral("GT-101"), QStringLiteral("g"), 100, 2, 0.04, 2.6);
    EXPECT_EQ(
        bookings(),
        QStringList({QStringLiteral("BUCHELAGERBEWEGUNG GT-101; 25001; %1;2;0.200;0; g; ;").arg(Identity().userName)}));
}

// Five lines at 100 x 0.04 = 4.00 each should make 20.00. The header is zeroed by hand first, so
// only RepriceOrder can restore it. Repricing every line must count a single header update and
// send no stock command; the calls are cleared beforehand to prove the latter.
TEST_P(OrderLineServiceTest, RepricingUpdatesTheHeaderOnce)
{
    addOrder(QStringLiteral("25001"));
    for (int i = 0; i < 5; ++i)
        addLine(QStringLiteral("GT-101"), QStringLiteral("g"), 100, 1, 0.04, 2.6);
    const int before = dbm->OrderLines()->MasterUpdates();
    articleHandler->calls.clear();
    ASSERT_TRUE(orders->edit());
    orders->findField(QStringLiteral("Material"))->setValue(0);
    ASSERT_TRUE(orders->post());
    dbm->OrderLines()->RepriceOrder(*lines);
    EXPECT_EQ(dbm->OrderLines()->MasterUpdates(), before + 1);
    EXPECT_DOUBLE_EQ(header(QStringLiteral("Material")), 20.00);
    EXPECT_TRUE(articleHandler->calls.empty());
}

TEST_P(OrderLineServiceTest, SameCustomerOrderNumberOnTwoNewOrdersWarns)
{
    DbDatabase &database = *dbm->DataBase;
    // The first new order finds none.
    EXPECT_EQ(DuplicateCustomerOrderWarning(database, QStringLiteral("47-11 /"), true), QString());
    addOrder(QStringLiteral("25001"));
    ASSERT_TRUE(orders->edit());
    // The stored number is cleaned to digits, 4711, so the later lookup with "4711" finds it.
    orders->findField(QStringLiteral("KundenAuftragNr"))->setValue(CleanCustomerOrderNumber(QStringLiteral("47-11 /")));
    orders->findField(QStringLiteral("LieferName"))->setValue(QStringLiteral("Brunner Thomas"));
    ASSERT_TRUE(orders->post());
    // The second new order is warned, naming the first; the stored order
    // itself is not.
    const QString warning = DuplicateCustomerOrderWarning(database, QStringLiteral("4711"), true);
    EXPECT_TRUE(warning.contains(QStringLiteral("4711"))) << warning.toStdString();
    // The warning names the earlier order as order number / LieferName.
    EXPECT_TRUE(warning.contains(QStringLiteral("25001 / Brunner Thomas"))) << warning.toStdString();
    EXPECT_EQ(DuplicateCustomerOrderWarning(database, QStringLiteral("4711"), false), QString());
    // Not a number above 0: no count.
    EXPECT_EQ(DuplicateCustomerOrderWarning(database, QStringLiteral("0"), true), QString());
    // Input that is not a number above 0 gives an empty string rather than a count.
    EXPECT_EQ(DuplicateCustomerOrderWarning(database, QStringLiteral("4711' OR '1'='1"), true), QString());
}

// Both a stored order and an unknown number answer FALSE when no payments exist. A number carrying
// the "|SAMMELRECH" suffix makes the command itself report failure.
TEST_P(OrderLineServiceTest, BezahltAnswersFalseUntilPaymentsExist)
{
    addOrder(QStringLiteral("25001"));
    for (const QString &number : {QStringLiteral("25001"), QStringLiteral("99999")}) {
        QString answer;
        EXPECT_TRUE(SendCommandFull(QStringLiteral("Verkauf"), QStringLiteral("BEZAHLT"), number, answer));
        EXPECT_EQ(answer, QStringLiteral("FALSE")) << number.toStdString();
    }
    QString answer;
    EXPECT_FALSE(SendCommandFull(QStringLiteral("Verkauf"), QStringLiteral("BEZAHLT"),
                                 QStringLiteral("25001|SAMMELRECH"), answer));
}

TEST_P(OrderLineServiceTest, FieldChangesResetVatAndDecideRepricing)
{
    DbDatabase &database = *dbm->DataBase;
    // Mwst1 is stored with a decimal comma and Mwst2 with a point; the reset below must read them
    // as 2.6 and 8.1, so both separators are accepted.
    for (const auto &[key, value] : {std::pair{"Mwst1", "2,6"}, std::pair{"Mwst2", "8.1"}}) {
        DbQuery insert(&database);
        insert.setSql(QStringLiteral("INSERT INTO \"Stammdaten\" (\"Schluessel\", \"Wert\") VALUES (?, ?)"));
        insert.setParams({QString::fromLatin1(key), QString::fromLatin1(value)});
        ASSERT_TRUE(insert.execSql()) << insert.lastError().text().toStdString();
    }
    addOrder(QStringLiteral("25001"));
    addLine(QStringLiteral("GT-101"), QStringLiteral("g"), 250, 3, 0.04, 2.6);

    struct Case {
        const char *field;
        QVariant value;
        bool reprice;
    };
    // Preisgruppe always reprices; the other repricing fields only when they
    // differ from the stored order; any other field never does.
    const Case cases[] = {
        {"InfoVersand", QStringLiteral("bitte rasch"), false}, {"Preisgruppe", QStringLiteral("VK2"), true},
        {"Preisgruppe", QStringLiteral("VK1"), true},          {"KundenNummer", QStringLiteral("10003"), true},
        {"RechnungSprache", QStringLiteral("E"), true},        {"RechnungKeineMwst", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(orders->locate({QStringLiteral("AuftragNummer")}, {QStringLiteral("25001")}));
        ASSERT_TRUE(orders->edit());
        // Rates typed by hand, which only RechnungKeineMwst puts back.
        orders->findField(QStringLiteral("MwstSatz"))->setValue(0);
        orders->findField(QStringLiteral("MwstSatz2"))->setValue(0);
        // The snapshot is taken after the rates are zeroed but before the tested field changes, so
        // it holds the stored values of the repricing fields. Preisgruppe VK2 equals the stored
        // value yet still reprices, while KundenNummer 10003 differs from the stored 10002.
        const QHash<QString, QString> stored = RepricingFieldsOf(*orders);
        orders->findField(QString::fromLatin1(c.field))->setValue(c.value);
        EXPECT_EQ(ApplyOrderFieldChange(*orders, database, QString::fromLatin1(c.field), stored), c.reprice);
        const bool reset = QLatin1String(c.field) == QLatin1String("RechnungKeineMwst");
        EXPECT_DOUBLE_EQ(orders->findField(QStringLiteral("MwstSatz"))->asFloat(), reset ? 2.6 : 0);
        EXPECT_DOUBLE_EQ(orders->findField(QStringLiteral("MwstSatz2"))->asFloat(), reset ? 8.1 : 0);
        // The totals follow the rates the change left: 30.00 of material.
        EXPECT_DOUBLE_EQ(orders->findField(QStringLiteral("Brutto"))->asFloat(), 30.00);
        EXPECT_DOUBLE_EQ(orders->findField(QStringLiteral("MwstBetrag"))->asFloat(), reset ? 0.76 : 0);
        // Cancelling drops the edit, so every case starts again from the posted order.
        orders->cancel();
    }
}

// Runs each TEST_P of the fixture once for each database engine.
KALVO_INSTANTIATE_ENGINES(OrderLineServiceTest);

// Without VAT, the form is 05 regardless of how the order came in. With VAT, Internet/Postfinance,
// Internet/paypal and Webshop/Kreditkarte give form 02, while Webshop/Rechnung and Telefon give no
// form. LineColour called with true gives clYellow for GT-101 but clOlive for WIRD; called with
// false, or with highlightSonderpreis switched off, it gives an empty string.
TEST(OrderHeaderRules, PrintFormAndLineColour)
{
    struct Form {
        bool keineMwst;
        QString eingangsArt;
        QString form;
    } forms[] = {
        {true, "per Webshop/paypal", "05-Proforma Rechnung o. MWSt."},
        {false, "per Internet/Postfinance", "02-Proforma Rechnung m. MWSt."},
        {false, "per Internet/paypal", "02-Proforma Rechnung m. MWSt."},
        {false, "per Webshop/Kreditkarte", "02-Proforma Rechnung m. MWSt."},
        {false, "per Webshop/Rechnung", ""},
        {false, "per Telefon", ""},
    };
    for (const Form &f : forms)
        EXPECT_EQ(DefaultPrintForm(f.keineMwst, f.eingangsArt), f.form) << f.eingangsArt.toStdString();
    LineColours colours;
    EXPECT_EQ(LineColour(colours, true, QStringLiteral("GT-101")), QStringLiteral("clYellow"));
    EXPECT_EQ(LineColour(colours, false, QStringLiteral("GT-101")), QString());
    EXPECT_EQ(LineColour(colours, true, QStringLiteral("WIRD")), QStringLiteral("clOlive"));
    colours.highlightSonderpreis = false;
    EXPECT_EQ(LineColour(colours, true, QStringLiteral("GT-101")), QString());
}

TEST(OrderHeaderRules, CustomerOrderNumberOfInternetOrders)
{
    // Spaces and the separators - / % $ § : , . are stripped, leaving only the digits.
    EXPECT_EQ(CleanCustomerOrderNumber(QStringLiteral(" 12-34/5%6$7§8:9,0.1 ")), QStringLiteral("12345678901"));
    // A number is needed only when none is given and the entry type names the keyword. The match
    // ignores case, as "[internet]" shows, but "Internetladen" does not count; once a number such
    // as 77 is present, none is needed.
    EXPECT_TRUE(NeedsCustomerOrderNumber(QString(), QStringLiteral("per Internet/paypal"), QStringLiteral("Internet")));
    EXPECT_TRUE(NeedsCustomerOrderNumber(QString(), QStringLiteral("[internet]"), QStringLiteral("Internet")));
    EXPECT_FALSE(
        NeedsCustomerOrderNumber(QStringLiteral("77"), QStringLiteral("per Internet"), QStringLiteral("Internet")));
    EXPECT_FALSE(NeedsCustomerOrderNumber(QString(), QStringLiteral("Internetladen"), QStringLiteral("Internet")));
}

} // namespace
