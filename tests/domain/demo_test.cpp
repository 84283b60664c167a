// The demo data: loaded on both engines through the store rules, refused a
// second time, and the file format's errors reported with their place.
#include "DomainTestSupport.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Rounding.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbRowUpdate.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_Article.h"
#include "domain/Kalvo_Blend.h"
#include "domain/Kalvo_DemoLoader.h"
#include "domain/Kalvo_Stammdaten.h"

#include <QDir>

namespace {

class DemoTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // A skipped or fatally failed base SetUp leaves `db` unusable, so nothing below may run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Logging is reset both here and in TearDown, so each test starts and ends with the same
        // log state.
        ResetLogging();
        CreateCatalogueTables(*db);
    }
    void TearDown() override
    {
        ResetLogging();
        DbEngineTest::TearDown();
    }
    // The record of `table` whose `field` holds `value`, as field texts.
    QHash<QString, QString> record(const QString &table, const QString &field, const QString &value)
    {
        // A fresh DbTable is opened on each call, so lookups never disturb tables a test holds
        // open.
        DbTable t(db.get());
        t.setTableName(table);
        EXPECT_TRUE(t.open());
        QHash<QString, QString> texts;
        // On a miss the failure is recorded and an empty hash comes back. The caller's `value()`
        // then yields empty strings, and its comparisons fail too instead of crashing.
        if (!t.locate({field}, {value}, false)) {
            ADD_FAILURE() << table.toStdString() << " " << value.toStdString() << " not found";
            return texts;
        }
        // Every field is taken through `asString`, so booleans come back as text such as "TRUE"
        // and numbers as their printed form.
        for (int i = 0; i < t.fieldCount(); ++i)
            texts.insert(t.field(i)->name(), t.field(i)->asString());
        return texts;
    }
    // Reads the whole default log file on each call, so `contains` checks see every line logged so
    // far.
    QString log() const { return ReadUtf8(DefaultLogFileName()); }

    // Working directory of the test: the INI file and the hand-written demo folder of later tests
    // live under it.
    ScopedWorkDir work{1};
};

TEST_P(DemoTest, LoadsEveryTableWithTheStoreRules)
{
    // The INI lives in the work directory and is handed to the loader so it can write the settings
    // checked at the end (`result.settings` and the ET-VERKAUF keys).
    tZeb_MemIniFile ini(work.filePath(QStringLiteral("Kalvorix.INI")), true, false, false);
    const DemoLoadResult result = LoadDemoData(*db, DemoFolder(), &ini);
    // An empty overall error means the load ran through; the errors of each table are checked
    // separately below.
    ASSERT_EQ(result.error, QString());
    struct Case {
        const char *table;
        int rows;
    };
    // Each table must report its row count and no errors, and the log must carry a "Demo: <table>:
    // <n> Zeilen geladen" line with the same count.
    for (const Case &c : {Case{"Stammdaten", 12}, Case{"Festtexte", 18}, Case{"Postleitzahlen", 15},
                          Case{"Preisgruppen", 6}, Case{"Pauschsaetze", 4}, Case{"Adressen", 17},
                          Case{"Ansprechpartner", 4}, Case{"Lager", 24}, Case{"LagerBewegung", 5}}) {
        const DemoTableResult *table = result.Table(QString::fromLatin1(c.table));
        ASSERT_NE(table, nullptr) << c.table;
        EXPECT_EQ(table->rows, c.rows) << c.table;
        EXPECT_TRUE(table->errors.isEmpty()) << table->errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log().contains(QStringLiteral("Demo: %1: %2 Zeilen geladen").arg(c.table).arg(c.rows)));
    }
    EXPECT_EQ(result.settings, 3);

    // Numbers come from the counter in file order, the name block, match code,
    // country, invoice recipient and account from the rules.
    const QHash<QString, QString> bern =
        record(QStringLiteral("Adressen"), QStringLiteral("Name"), QStringLiteral("Aebischer"));
    // The match code AEBISCHER is shared by two addresses. The expected 10001 shows that `locate`
    // finds the one numbered first, the family address, not Regula's own.
    const QHash<QString, QString> regula =
        record(QStringLiteral("Adressen"), QStringLiteral("Matchcode"), QStringLiteral("AEBISCHER"));
    EXPECT_EQ(bern.value(QStringLiteral("KundenNummer")), QStringLiteral("10001"));
    // Name2 holds the name block as one text, its lines joined by newlines.
    EXPECT_EQ(bern.value(QStringLiteral("Name2")), QStringLiteral("Familie\nAebischer\nFerienhaus Seeblick"));
    EXPECT_EQ(regula.value(QStringLiteral("KundenNummer")), QStringLiteral("10001"));
    const QHash<QString, QString> customer =
        record(QStringLiteral("Adressen"), QStringLiteral("E_Mail"), QStringLiteral("regula.aebischer@example.org"));
    // Regula's address is numbered 10002, the second in file order. Invoice recipient and account
    // point to herself, while the delivery number points to the family address 10001.
    EXPECT_EQ(customer.value(QStringLiteral("KundenNummer")), QStringLiteral("10002"));
    EXPECT_EQ(customer.value(QStringLiteral("Name2")), QStringLiteral("Frau\nDr. Regula Aebischer"));
    EXPECT_EQ(customer.value(QStringLiteral("Matchcode")), QStringLiteral("AEBISCHER"));
    EXPECT_EQ(customer.value(QStringLiteral("Land")), QStringLiteral("Schweiz"));
    EXPECT_EQ(customer.value(QStringLiteral("RechAn")), QStringLiteral("10002"));
    EXPECT_EQ(customer.value(QStringLiteral("BuchhaltKonto")), QStringLiteral("10002"));
    EXPECT_EQ(customer.value(QStringLiteral("LiefKundenNummer")), QStringLiteral("10001"));
    const QHash<QString, QString> germany =
        record(QStringLiteral("Adressen"), QStringLiteral("E_Mail"), QStringLiteral("sabine.keller@example.org"));
    EXPECT_EQ(germany.value(QStringLiteral("Land")), QStringLiteral("Deutschland"));
    // Germany as country sets KeineMwst, which `record` renders as "TRUE".
    EXPECT_EQ(germany.value(QStringLiteral("KeineMwst")), QStringLiteral("TRUE"));
    // The 17 addresses took 10001 to 10017 from the counter, so its stored next value is 10018.
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("KundenNr")), QStringLiteral("10018"));

    const QHash<QString, QString> hamburg =
        record(QStringLiteral("Adressen"), QStringLiteral("Name"), QStringLiteral("Hamburger Teekontor GmbH"));
    const QHash<QString, QString> contact =
        record(QStringLiteral("Ansprechpartner"), QStringLiteral("Name"), QStringLiteral("Petersen"));
    // The contact file refers to its company without knowing the number it gets, so the contact's
    // number must equal whatever the Hamburg address was given.
    EXPECT_EQ(contact.value(QStringLiteral("Kundennummer")), hamburg.value(QStringLiteral("KundenNummer")));
    EXPECT_EQ(GetFesttext(*db, QStringLiteral("Land-CH"), true), QStringLiteral("Schweiz"));
    // Multi-line fixed texts keep their line breaks through the load.
    EXPECT_TRUE(GetFesttext(*db, QStringLiteral("EMAIL-Rechnung"), true).contains(QLatin1Char('\n')));

    const QHash<QString, QString> diverse =
        record(QStringLiteral("Adressen"), QStringLiteral("Name"), QStringLiteral("Diverse Kunden"));
    const QHash<QString, QString> outlet =
        record(QStringLiteral("Adressen"), QStringLiteral("Name"), QStringLiteral("Teeladen Mooswald"));
    // The loader writes the numbers of these two addresses into the ET-VERKAUF section of the INI
    // passed in.
    EXPECT_EQ(ini.ReadString(QStringLiteral("ET-VERKAUF"), QStringLiteral("DiverseKundenNummer"), QString()),
              diverse.value(QStringLiteral("KundenNummer")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("ET-VERKAUF"), QStringLiteral("Mooswald"), QString()),
              outlet.value(QStringLiteral("KundenNummer")));
}

TEST_P(DemoTest, DemoArticlesAreWhatTheRulesComputeFromThem)
{
    // A null INI is accepted; this test needs only the stored articles.
    const DemoLoadResult result = LoadDemoData(*db, DemoFolder(), nullptr);
    ASSERT_EQ(result.Table(QStringLiteral("Lager"))->rows, 24)
        << result.Table(QStringLiteral("Lager"))->errors.join(QLatin1Char('\n')).toStdString();
    // An empty in-memory INI, so `LagerSettings::Read` yields the defaults. The stored articles
    // must match what the rules compute under those defaults.
    tZeb_MemIniFile ini(QString(), false, false, false);
    const LagerSettings settings = LagerSettings::Read(&ini);
    QStringList computed = {QStringLiteral("ListenPreisOhneMwst"),
                            QStringLiteral("EinkaufspreisOhne"),
                            QStringLiteral("EinkaufspreisMitMwst"),
                            QStringLiteral("Warenwert"),
                            QStringLiteral("BestandMengeGesamt"),
                            QStringLiteral("Bestandmenge"),
                            QStringLiteral("EndpreisShop"),
                            QStringLiteral("Bestandeinheit"),
                            QStringLiteral("Lieferant"),
                            QStringLiteral("LieferKundennummer"),
                            QStringLiteral("BestellEinheit"),
                            QStringLiteral("Bestellgewicht"),
                            QStringLiteral("Verfalldatum"),
                            QStringLiteral("Teemischung")};
    // Five numbered purchase-price slots, EinkaufspreisOhne1 to EinkaufspreisOhne5, are derived as
    // well.
    for (int slot = 1; slot <= 5; ++slot)
        computed << QStringLiteral("EinkaufspreisOhne") + QString::number(slot);
    DbTable lager(db.get());
    lager.setTableName(QStringLiteral("Lager"));
    ASSERT_TRUE(lager.open());
    int blends = 0;
    for (lager.first(); !lager.eof(); lager.next()) {
        const QString number = lager.findField(QStringLiteral("Artikelnummer"))->value().toString();
        // The row's values are rebuilt into an article, and the price, shop-price and expiry rules
        // run on it. Every computed field must then equal what the load stored.
        DbRecordValues row(lager.tableDef().fields(), lager.values());
        RowArticle article(row);
        CalculatePrices(article, settings);
        ApplyShopPrice(article, settings);
        ApplyExpiryDate(article, settings);
        for (const QString &field : computed)
            EXPECT_EQ(article.value(field), lager.findField(field)->value())
                << number.toStdString() << " " << field.toStdString();
        EXPECT_FALSE(lager.findField(QStringLiteral("AutoArtikelNr"))->value().toString().isEmpty());
        // Only rows whose MischteeInfo parses to a non-empty tea list count as blends; the demo
        // has exactly three.
        BlendRecipe recipe = BlendRecipe::Parse(article.text(QStringLiteral("MischteeInfo")));
        if (recipe.teas.isEmpty())
            continue;
        ++blends;
        // Recomputes the blend cost from the purchase prices now in Lager. Rounded to 4 decimals,
        // it must equal the stored EinstandspreisOhne.
        const double price =
            RecalculateBlendRecipe(*db, QStringLiteral("Lager"), recipe, QStringLiteral("EinkaufsPreisOhne"));
        EXPECT_GT(price, 0) << number.toStdString();
        EXPECT_DOUBLE_EQ(RoundDec(price, 4), article.number(QStringLiteral("EinstandspreisOhne")))
            << number.toStdString();
        // `RecalculateBlendRecipe` updates `recipe.mischteePreis`. The stored info, parsed again,
        // must carry the same price, so the stored MischteeInfo is already current.
        EXPECT_DOUBLE_EQ(RoundDec(recipe.mischteePreis, 4),
                         RoundDec(BlendRecipe::Parse(article.text(QStringLiteral("MischteeInfo"))).mischteePreis, 4));
        EXPECT_EQ(article.text(QStringLiteral("Grundtees")), BaseTeaList(recipe));
    }
    EXPECT_EQ(blends, 3);

    // Written out: a loose tea, a piece good and a blend.
    struct Case {
        const char *number, *field;
        double value;
    };
    for (const Case &c :
         {Case{"GT-101", "EinkaufspreisOhne", 41.58}, Case{"GT-101", "EndpreisShop", 12},
          Case{"GT-101", "Warenwert", 187.11}, Case{"GT-101", "ListenPreisOhneMwst", 0.117},
          Case{"ZB-901", "EndpreisShop", 68}, Case{"ZB-901", "Warenwert", 168},
          Case{"MT-201", "EinstandspreisOhne", 38.304}, Case{"MT-201", "EinkaufspreisMitMwst", 39.2999}}) {
        ASSERT_TRUE(lager.locate({QStringLiteral("Artikelnummer")}, {QString::fromLatin1(c.number)}));
        const QVariant value = lager.findField(QString::fromLatin1(c.field))->value();
        // Money columns come back as a Money variant, not a plain double, so they are unwrapped
        // before comparing.
        EXPECT_DOUBLE_EQ(value.typeId() == qMetaTypeId<Money>() ? value.value<Money>().toDouble() : value.toDouble(),
                         c.value)
            << c.number << " " << c.field;
    }
    // The shipping article DVI1 is loaded into the Versand goods group.
    ASSERT_TRUE(lager.locate({QStringLiteral("Artikelnummer")}, {QStringLiteral("DVI1")}));
    EXPECT_EQ(lager.findField(QStringLiteral("Warengruppe"))->value().toString(), QStringLiteral("Versand"));
}

TEST_P(DemoTest, ASecondLoadIsRefused)
{
    const DemoLoadResult first = LoadDemoData(*db, DemoFolder(), nullptr);
    ASSERT_EQ(first.Table(QStringLiteral("Adressen"))->rows, 17);
    // The second load runs on tables that are no longer empty: every table must be marked refused
    // with no rows added.
    const DemoLoadResult second = LoadDemoData(*db, DemoFolder(), nullptr);
    for (const DemoTableResult &table : second.tables) {
        EXPECT_TRUE(table.refused) << table.table.toStdString();
        EXPECT_EQ(table.rows, 0);
    }
    EXPECT_TRUE(second.Summary().contains(QStringLiteral("Adressen:abgelehnt"))) << second.Summary().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Demo: Adressen enthält schon Zeilen, nichts geladen")));
    DbTable addresses(db.get());
    addresses.setTableName(QStringLiteral("Adressen"));
    ASSERT_TRUE(addresses.open());
    // The address count and the customer counter are unchanged, so a refused load draws no
    // numbers.
    EXPECT_EQ(addresses.recordCount(), 17);
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("KundenNr")), QStringLiteral("10018"));
}

TEST_P(DemoTest, BadRecordsAreReportedWithTheirLineAndTheRestLoads)
{
    QDir().mkpath(work.filePath(QStringLiteral("demo")));
    WriteUtf8(work.filePath(QStringLiteral("demo/10-Stammdaten.txt")),
              QStringLiteral("# Kommentar\n\nSchluessel = A\nWert = 1\n\nSchluessel = B\nUnbekannt = 2\n\n"
                             "Schluessel = C\nBeschreibung = %1\n\nSchluessel = D\nWert = a\\\\b\\nc\n")
                  .arg(QString(300, QLatin1Char('x'))));
    // Both records fail: "viel" is no number, and @Fehlt.Name is a reference to nothing. That
    // gives 0 rows and 2 errors.
    WriteUtf8(work.filePath(QStringLiteral("demo/20-Preisgruppen.txt")),
              QStringLiteral("Preisgruppe = B\nMaximalrabatt = viel\n\nPreisgruppe = @Fehlt.Name\n"));
    // A line without "=" is reported as "Zeile 2" without the file name, and the file's one record
    // loads nothing.
    WriteUtf8(work.filePath(QStringLiteral("demo/30-Festtexte.txt")),
              QStringLiteral("Schluessel = X\nkeine Zuweisung\n"));
    // The relative folder "demo" is resolved so that the files written under the work directory
    // are found.
    const DemoLoadResult result = LoadDemoData(*db, QStringLiteral("demo"), nullptr);
    const DemoTableResult *stamm = result.Table(QStringLiteral("Stammdaten"));
    ASSERT_NE(stamm, nullptr);
    EXPECT_EQ(stamm->rows, 2);
    ASSERT_EQ(stamm->errors.size(), 2) << stamm->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(stamm->errors[0].startsWith(QStringLiteral("10-Stammdaten.txt:6: Feld Unbekannt")));
    EXPECT_TRUE(stamm->errors[1].startsWith(QStringLiteral("10-Stammdaten.txt:9: Beschreibung: mehr als 255")));
    // The file holds `a\\b\nc`, which loads as a, a backslash, b, a newline and c.
    EXPECT_EQ(GetStammWert(*db, QStringLiteral("D")), QStringLiteral("a\\b\nc"));
    const DemoTableResult *groups = result.Table(QStringLiteral("Preisgruppen"));
    EXPECT_EQ(groups->rows, 0);
    EXPECT_EQ(groups->errors.size(), 2);
    EXPECT_TRUE(groups->errors[1].contains(QStringLiteral("Verweis @Fehlt.Name unbekannt")));
    const DemoTableResult *texts = result.Table(QStringLiteral("Festtexte"));
    EXPECT_EQ(texts->rows, 0);
    ASSERT_EQ(texts->errors.size(), 1);
    EXPECT_EQ(texts->errors[0], QStringLiteral("Zeile 2: keine Zuweisung"));
    // The same error text also goes to the log.
    EXPECT_TRUE(log().contains(QStringLiteral("10-Stammdaten.txt:6: Feld Unbekannt unbekannt")));
}

KALVO_INSTANTIATE_ENGINES(DemoTest);

TEST_P(DomainModuleTest, LoadDemoIsACommandOfTheDatabaseModule)
{
    QDir().mkpath(work.filePath(QStringLiteral("demo")));
    // The module is pointed at a copy of the demo files inside the work directory.
    for (const QString &file : QDir(DemoFolder()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(DemoFolder() + QLatin1Char('/') + file, work.filePath(QStringLiteral("demo/")) + file));
    startModule();
    QString answer;
    // Paths outside the work directory, absolute or climbing with "..", still return true from the
    // command but load nothing and answer empty.
    for (const QString &outside : {QStringLiteral("/tmp"), QStringLiteral("../demo"), QStringLiteral("demo/../..")}) {
        EXPECT_TRUE(SendCommandFull(QStringLiteral("DBDATAMODUL"), QStringLiteral("LOADDEMO"), outside, answer));
        EXPECT_EQ(answer, QString()) << outside.toStdString();
    }
    // An empty argument loads the default demo folder. The answer lists table:rows in load order,
    // including the order and stock tables that LoadDemoData alone did not cover above.
    EXPECT_TRUE(SendCommandFull(QStringLiteral("DBDATAMODUL"), QStringLiteral("LOADDEMO"), QString(), answer));
    EXPECT_EQ(answer, QStringLiteral("Stammdaten:12,Festtexte:18,Postleitzahlen:15,Preisgruppen:6,Pauschsaetze:4,"
                                     "Adressen:17,Ansprechpartner:4,Lager:24,Preisstaffel:9,Sonderpreisliste:2,"
                                     "LagerBewegung:5,LagerLieferschein:4,LagerAbruf:1,Verkauf:12,"
                                     "Verkauf-Artikel:33,Verkauf-Status:19,"
                                     "Verkauf-DruckStatus:8,OPListe:5"));
    // The tables open at start show the rows at once.
    EXPECT_EQ(dbm->Table(QStringLiteral("Postleitzahl"))->recordCount(), 15);
    EXPECT_TRUE(SendCommandFull(QStringLiteral("STAMMDATEN"), QStringLiteral("GETSTAMMDATA"),
                                QStringLiteral("VerkaufAuftragNr,1"), answer));
    // The twelve demo orders drew their numbers from the counter.
    EXPECT_EQ(answer, QStringLiteral("25013"));
    // The module's own main INI also receives the number of the miscellaneous-customers address.
    EXPECT_NE(MainIniFile()->ReadString(QStringLiteral("ET-VERKAUF"), QStringLiteral("DiverseKundenNummer"), QString()),
              QString());
}

} // namespace
