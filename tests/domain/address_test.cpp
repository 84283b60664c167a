// The address rules: name block and match code, postal code, country, the
// defaults of number, invoice recipient and account, the import mode, contact
// numbers and the delete check.
#include "DomainTestSupport.h"

#include "core/Zeb_Dialogs.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_AddressRules.h"

namespace {

TEST(AddressTexts, NameBlockMatchCodePostalCodeAndPaymentType)
{
    struct Block {
        const char *anrede, *titel, *vorname, *name, *block;
    };
    // The cases expect the salutation on its own line, then title, first name and name joined by
    // single spaces with outer blanks trimmed. A salutation alone still ends with the line break
    // ("Firma\n"), and with no salutation the block is one line.
    for (const Block &c : {Block{"Frau", "Dr.", "Regula", "Aebischer", "Frau\nDr. Regula Aebischer"},
                           Block{"", "", "", "Teestube Aare GmbH", "Teestube Aare GmbH"},
                           Block{" Herr ", "", " Thomas ", "Brunner", "Herr\nThomas Brunner"},
                           Block{"", "Prof.", "", "Keller", "Prof. Keller"}, Block{"Firma", "", "", "", "Firma\n"}})
        EXPECT_EQ(AddressNameBlock(QString::fromUtf8(c.anrede), QString::fromUtf8(c.titel),
                                   QString::fromUtf8(c.vorname), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.block))
            << c.name;

    struct Text {
        const char *in, *out;
    };
    // The match code is upper case with spaces, hyphens and punctuation removed. Umlauts are kept.
    for (const Text &c : {Text{"Aebischer", "AEBISCHER"}, Text{"Müller-Lüdenscheidt", "MÜLLERLÜDENSCHEIDT"},
                          Text{"Teestube Aare GmbH", "TEESTUBEAAREGMBH"}, Text{"A.B./C:D,E", "ABCDE"}})
        EXPECT_EQ(AddressMatchCode(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // A postal code is found only as a first token followed by more text: "3011" alone and "Bern"
    // both give empty. Surrounding and repeated spaces don't matter.
    for (const Text &c : {Text{"3011 Bern", "3011"}, Text{"CH-8004 Zürich", "CH-8004"}, Text{"Bern", ""},
                          Text{"3011", ""}, Text{"St. Gallen", ""}, Text{"  1700   Fribourg ", "1700"}, Text{"", ""}})
        EXPECT_EQ(PostalCodeOfPlace(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // Text that begins with "MO" in any case after trimming, or "SA" itself, maps to "SA".
    // Everything else, including empty text and a lone "M", maps to "RE".
    for (const Text &c : {Text{"MO", "SA"}, Text{" monatlich", "SA"}, Text{"Mo-Rechnung", "SA"}, Text{"SA", "SA"},
                          Text{"RE", "RE"}, Text{"BAR", "RE"}, Text{"", "RE"}, Text{"M", "RE"}, Text{"Vorkasse", "RE"}})
        EXPECT_EQ(ImportedPaymentType(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // After trimming, numbers shorter than five characters are zero-padded to five, longer ones
    // stay as they are, and empty stays empty.
    for (const Text &c :
         {Text{"12", "00012"}, Text{"12345", "12345"}, Text{"123456", "123456"}, Text{" 7 ", "00007"}, Text{"", ""}})
        EXPECT_EQ(PaddedContactNumber(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Runs once per engine and creates only the five catalogue tables that the address rules read. It
// seeds the customer counter with 'K0998' and a country text, then leaves a fresh, unposted
// Adressen row in insert state for each test.
class AddressRulesTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateCatalogueTables(*db, {QStringLiteral("Adressen"), QStringLiteral("Ansprechpartner"),
                                    QStringLiteral("Sonderpreisliste"), QStringLiteral("Stammdaten"),
                                    QStringLiteral("Festtexte")});
        // The expectations below rely on this seed: every new customer number in these tests comes
        // out as 'K0998'.
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Stammdaten\" (\"Schluessel\", \"Wert\") "
                                               "VALUES ('KundenNr', 'K0998')")));
        // Country code LI resolves to Liechtenstein only through this Festtexte key; an unlisted
        // code such as XX leaves Land empty.
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Festtexte\" (\"Schluessel\", \"Bezeichnung\") "
                                               "VALUES ('Land-LI', 'Liechtenstein')")));
        addresses = std::make_unique<DbTable>(db.get());
        addresses->setTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(addresses->open());
        ASSERT_TRUE(addresses->insert());
    }
    void set(const QString &field, const QString &value)
    {
        // A rejected value fails the test. The assertion returns only from this helper, so the
        // calling test carries on.
        ASSERT_TRUE(addresses->fieldByName(field)->setValue(value));
    }
    QString get(const QString &field) { return addresses->fieldByName(field)->asString(); }

    void TearDown() override
    {
        // The table was built on db.get(), so it is released before the base class's teardown
        // runs.
        addresses.reset();
        DbEngineTest::TearDown();
    }

    ScopedWorkDir work{1};
    std::unique_ptr<DbTable> addresses;
};

TEST_P(AddressRulesTest, AnUpdateFillsTheDerivedFields)
{
    set(QStringLiteral("Anrede"), QStringLiteral("Frau"));
    set(QStringLiteral("Titel"), QStringLiteral("Dr."));
    set(QStringLiteral("Vorname"), QStringLiteral("Regula"));
    set(QStringLiteral("Name"), QStringLiteral("Aebischer"));
    set(QStringLiteral("Namezusatz"), QStringLiteral("Praxis"));
    set(QStringLiteral("Ort"), QStringLiteral("9490 Vaduz"));
    set(QStringLiteral("LandesCode"), QStringLiteral("LI"));
    // The LandesCode change fills Land, the update fills the derived fields and the counter
    // defaults, and the before-store step builds Name2. Namezusatz becomes its third line.
    ApplyAddressFieldChange(addresses.get(), QStringLiteral("LandesCode"), *db);
    ApplyAddressUpdate(addresses.get(), *db, false);
    ApplyAddressBeforeStore(addresses.get());
    EXPECT_EQ(get(QStringLiteral("Name2")), QStringLiteral("Frau\nDr. Regula Aebischer\nPraxis"));
    EXPECT_EQ(get(QStringLiteral("Matchcode")), QStringLiteral("AEBISCHER"));
    EXPECT_EQ(get(QStringLiteral("Plz")), QStringLiteral("9490"));
    EXPECT_EQ(get(QStringLiteral("Land")), QStringLiteral("Liechtenstein"));
    // The customer number is drawn from the counter, and the invoice recipient and account both
    // default to it.
    EXPECT_EQ(get(QStringLiteral("KundenNummer")), QStringLiteral("K0998"));
    EXPECT_EQ(get(QStringLiteral("RechAn")), QStringLiteral("K0998"));
    EXPECT_EQ(get(QStringLiteral("BuchhaltKonto")), QStringLiteral("K0998"));
    // Outside the import mode language and payment type stay as typed.
    EXPECT_EQ(get(QStringLiteral("Sprache")), QString());
    EXPECT_EQ(get(QStringLiteral("Zahlungsart")), QString());
    ASSERT_TRUE(addresses->post()) << addresses->lastError().text().toStdString();
    // Read back after post, to show the drawn number reached the stored row.
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("KundenNummer")), QStringLiteral("K0998"));

    // What is set stays; a changed first name rebuilds the block at store.
    ASSERT_TRUE(addresses->edit());
    set(QStringLiteral("RechAn"), QStringLiteral("K0001"));
    set(QStringLiteral("Vorname"), QStringLiteral("Regine"));
    // Changing a name-block field clears Name2 at once, as the next check shows, and leaves the
    // rebuild to the before-store step. The explicit RechAn and the existing customer number
    // survive the second update.
    ApplyAddressFieldChange(addresses.get(), QStringLiteral("Vorname"), *db);
    EXPECT_EQ(get(QStringLiteral("Name2")), QString());
    ApplyAddressUpdate(addresses.get(), *db, false);
    ApplyAddressBeforeStore(addresses.get());
    EXPECT_EQ(get(QStringLiteral("Name2")), QStringLiteral("Frau\nDr. Regine Aebischer\nPraxis"));
    EXPECT_EQ(get(QStringLiteral("RechAn")), QStringLiteral("K0001"));
    EXPECT_EQ(get(QStringLiteral("KundenNummer")), QStringLiteral("K0998"));
    // A field outside Setname2 leaves the block alone; an unknown country clears Land.
    set(QStringLiteral("LandesCode"), QStringLiteral("XX"));
    // Strasse is not a name-block field, so Name2 keeps its text. XX has no country text, so Land
    // is emptied.
    ApplyAddressFieldChange(addresses.get(), QStringLiteral("Strasse"), *db);
    ApplyAddressFieldChange(addresses.get(), QStringLiteral("LandesCode"), *db);
    EXPECT_NE(get(QStringLiteral("Name2")), QString());
    EXPECT_EQ(get(QStringLiteral("Land")), QString());
    ASSERT_TRUE(addresses->post());
}

TEST_P(AddressRulesTest, WithoutANameNoBlockAndTheImportModeNormalises)
{
    set(QStringLiteral("Ort"), QStringLiteral("Bern"));
    set(QStringLiteral("Zahlungsart"), QStringLiteral(" Monatsrechnung"));
    set(QStringLiteral("Sprache"), QStringLiteral("f"));
    // With import mode on and no name, Name2, Matchcode and Plz stay empty ("Bern" carries no
    // postal code). The payment type goes through the import mapping, and the language is
    // upper-cased ("f" becomes "F").
    ApplyAddressUpdate(addresses.get(), *db, true);
    EXPECT_EQ(get(QStringLiteral("Name2")), QString());
    EXPECT_EQ(get(QStringLiteral("Matchcode")), QString());
    EXPECT_EQ(get(QStringLiteral("Plz")), QString());
    EXPECT_EQ(get(QStringLiteral("Zahlungsart")), QStringLiteral("SA"));
    EXPECT_EQ(get(QStringLiteral("Sprache")), QStringLiteral("F"));
    set(QStringLiteral("Sprache"), QString());
    set(QStringLiteral("Zahlungsart"), QStringLiteral("Bar"));
    // In import mode an empty language becomes "D", and "Bar" maps to "RE".
    ApplyAddressUpdate(addresses.get(), *db, true);
    EXPECT_EQ(get(QStringLiteral("Sprache")), QStringLiteral("D"));
    EXPECT_EQ(get(QStringLiteral("Zahlungsart")), QStringLiteral("RE"));
    // The counter was drawn once: the number stayed for the second update.
    EXPECT_EQ(get(QStringLiteral("KundenNummer")), QStringLiteral("K0998"));
    // Discards the unposted row so it never reaches the table.
    addresses->cancel();

    DbTable contacts(db.get());
    contacts.setTableName(QStringLiteral("Ansprechpartner"));
    ASSERT_TRUE(contacts.open());
    ASSERT_TRUE(contacts.insert());
    contacts.fieldByName(QStringLiteral("Kundennummer"))->setValue(QStringLiteral("42"));
    // Contact numbers are padded only in import mode: false leaves "42", true gives "00042".
    ApplyContactUpdate(&contacts, false);
    EXPECT_EQ(GetFieldText(&contacts, QStringLiteral("Kundennummer")), QStringLiteral("42"));
    ApplyContactUpdate(&contacts, true);
    EXPECT_EQ(GetFieldText(&contacts, QStringLiteral("Kundennummer")), QStringLiteral("00042"));
    contacts.cancel();
}

TEST_P(AddressRulesTest, DeletingAnAddressWithDependentsAsks)
{
    // Drops the setup's insert row, so only the rows inserted by SQL below exist.
    addresses->cancel();
    // Customer 10001 gets two contacts and one special price, and 10002 only a special price.
    // 10003 and the empty number have no dependents.
    for (const char *sql : {"INSERT INTO \"Ansprechpartner\" (\"Kundennummer\", \"Name\") VALUES ('10001', 'A')",
                            "INSERT INTO \"Ansprechpartner\" (\"Kundennummer\", \"Name\") VALUES ('10001', 'B')",
                            "INSERT INTO \"Sonderpreisliste\" (\"Kundennummer\", \"ArtikelNummer\") VALUES "
                            "('10001', 'T-100')",
                            "INSERT INTO \"Sonderpreisliste\" (\"Kundennummer\", \"ArtikelNummer\") VALUES "
                            "('10002', 'T-100')"})
        ASSERT_TRUE(db->execSql(QString::fromLatin1(sql)));
    struct Case {
        const char *customer;
        qint64 contacts, prices;
        std::optional<MsgButton> answer;
        bool allowed;
        int asked;
    };
    // With dependents the question is asked once and its answer decides. A hook returning no
    // button counts as a refusal. Without dependents nothing is asked and deletion is allowed.
    for (const Case &c : {Case{"10001", 2, 1, MsgButton::Yes, true, 1}, Case{"10001", 2, 1, MsgButton::No, false, 1},
                          Case{"10002", 0, 1, std::nullopt, false, 1}, Case{"10003", 0, 0, MsgButton::No, true, 0},
                          Case{"", 0, 0, MsgButton::No, true, 0}}) {
        int asked = 0;
        QString question;
        // Stands in for the dialog, recording how often it was asked and the message number with
        // its text.
        SetQuestionAnswerHook([&](int number, const QString &text) -> std::optional<MsgButton> {
            ++asked;
            question = QString::number(number) + QLatin1Char(' ') + text;
            return c.answer;
        });
        AddressDependents counts;
        EXPECT_EQ(ConfirmAddressDelete(*db, QString::fromLatin1(c.customer), &counts), c.allowed) << c.customer;
        EXPECT_EQ(counts.contacts, c.contacts) << c.customer;
        EXPECT_EQ(counts.specialPrices, c.prices) << c.customer;
        EXPECT_EQ(asked, c.asked) << c.customer;
        if (asked) {
            // For 10002 the text also names both tables, even though that customer has no
            // contacts, so the text lists both names whatever the counts are.
            EXPECT_EQ(question, QStringLiteral("20001 Ansprechpartner;Sonderpreisliste"));
        }
    }
    // The hook captured this loop's locals by reference, so it is cleared before they go out of
    // scope.
    SetQuestionAnswerHook({});
}

// Instantiates the parameterised tests once for each engine the macro provides.
KALVO_INSTANTIATE_ENGINES(AddressRulesTest);

} // namespace
