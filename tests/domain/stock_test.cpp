// Stock bookings on both engines: BUCHELAGER, movement recording, the stock
// side of receipts, two stations booking one article, the movement filter
// statements and the commands through the bus.
#include "DomainTestSupport.h"

#include "core/Zeb_IniFiles.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbRowUpdate.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbValueCodec.h"
#include "domain/Kalvo_Article.h"
#include "domain/Kalvo_Catalogue.h"
#include "domain/Kalvo_StockBooking.h"

#include <QRandomGenerator>

namespace {

// A column may come back as Money or as a plain numeric variant. Both become double here so that
// assertions compare plain values.
double AsNumber(const QVariant &value)
{
    return value.typeId() == qMetaTypeId<Money>() ? value.value<Money>().toDouble() : value.toDouble();
}

LagerSettings StockSettings(bool keineBestandsfuehrung, bool beiLieferantBuchen)
{
    // Starts from the settings read from an empty in-memory INI, then sets the two flags that the
    // tests vary.
    tZeb_MemIniFile ini(QString(), false, false, false);
    LagerSettings settings = LagerSettings::Read(&ini);
    settings.keineBestandsfuehrung = keineBestandsfuehrung;
    settings.beiLieferantBuchen = beiLieferantBuchen;
    return settings;
}

class StockTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // Tables are created only when the engine is available and the base setup succeeded.
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetLogging();
        CreateCatalogueTables(
            *db, {QStringLiteral("Lager"), QStringLiteral("LagerBewegung"), QStringLiteral("LagerBewegungIntern")});
    }
    void TearDown() override
    {
        ResetLogging();
        DbEngineTest::TearDown();
    }
    // An article with stock kept and movements recorded, 10 in stock, slot 1
    // (the current supplier) active with 10, plus `fields`.
    void addArticle(const QString &number, const QString &mengenEinheit, const QVariantHash &fields = {})
    {
        DbTable table(db.get());
        table.setTableName(QStringLiteral("Lager"));
        ASSERT_TRUE(table.open()) << table.lastError().text().toStdString();
        ASSERT_TRUE(table.insert());
        QVariantHash values{{QStringLiteral("Artikelnummer"), number},
                            {QStringLiteral("MengenEinheit"), mengenEinheit},
                            {QStringLiteral("MengenEinheit1"), mengenEinheit},
                            {QStringLiteral("Bestandsfuehrung"), true},
                            {QStringLiteral("Lagerstatistik"), true},
                            {QStringLiteral("Bestandmenge"), 10},
                            {QStringLiteral("BestandMenge1"), 10},
                            {QStringLiteral("Lieferant1"), QStringLiteral("Hamburger Teekontor")},
                            {QStringLiteral("LieferKundennummer1"), QStringLiteral("10020")},
                            {QStringLiteral("LieferKundennummer"), QStringLiteral("10020")},
                            {QStringLiteral("Liefaktiv1"), true}};
        // Entries in fields replace the defaults of the same name before anything is written.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            values.insert(it.key(), it.value());
        // Each value goes through findField, so a misspelled field name fails the assertion and
        // prints that name.
        for (auto it = values.begin(); it != values.end(); ++it)
            ASSERT_TRUE(table.findField(it.key()) && table.findField(it.key())->setValue(it.value()))
                << it.key().toStdString();
        ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
    }
    QVariant article(const QString &number, const QString &field)
    {
        DbQuery query(db.get());
        // The field name becomes a quoted column identifier in the SQL, and only the article
        // number is bound.
        query.setSql(QStringLiteral("SELECT \"%1\" FROM \"Lager\" WHERE \"Artikelnummer\" = ?").arg(field));
        query.setParams({number});
        EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
        return query.values().value(0);
    }
    // The movement rows of an article as "document:quantity:unit", by document.
    QStringList movements(const QString &number, const QString &table = QStringLiteral("LagerBewegung"))
    {
        DbQuery query(db.get());
        query.setSql(QStringLiteral("SELECT \"AuftragNummer\", \"Menge\", \"Einheit\" FROM \"%1\" WHERE "
                                    "\"ArtikelNummer\" = ? ORDER BY \"AuftragNummer\"")
                         .arg(table));
        query.setParams({number});
        EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
        QStringList rows;
        // Quantities pass through arg(double), so 2 prints as 2 and -3.5 as -3.5, which the
        // expected strings rely on.
        for (query.first(); !query.eof(); query.next())
            rows << QStringLiteral("%1:%2:%3")
                        .arg(query.values().value(0).toString())
                        .arg(query.values().value(1).toDouble())
                        .arg(query.values().value(2).toString());
        return rows;
    }
    StockBookingLine line(const QString &number, const QString &document, double quantity, double amount,
                          const QString &unit)
    {
        // Builds a semicolon-separated booking line and parses it. The third field is fixed, the
        // sixth is 0 and the last is Verkauf.
        return StockBookingLine::Parse(QStringLiteral("%1;%2;anna/3;%3;%4;0;%5;Verkauf")
                                           .arg(number, document)
                                           .arg(quantity)
                                           .arg(amount)
                                           .arg(unit));
    }

    ScopedWorkDir work{3};
};

// GenerateArticleNumber depends only on the generator and the time, so seed 7 and a fixed time
// replay the same draws. The first draw is given to GT-1, so AssignAutoArticleNumber must find it
// taken and use the second.
TEST_P(StockTest, AutoArticleNumberTakenByAnotherArticleIsDrawnAgain)
{
    const QTime time(14, 30, 5, 250);
    QRandomGenerator replay(7);
    const QString first = GenerateArticleNumber(replay, time);
    const QString second = GenerateArticleNumber(replay, time);
    ASSERT_NE(first, second);
    addArticle(QStringLiteral("GT-1"), QStringLiteral("g"), {{QStringLiteral("AutoArtikelNr"), first}});

    const QList<DbFieldDef> &defs = CatalogueEntryOfObject(QStringLiteral("Lager"))->def.fields();
    struct Case {
        const char *stored;
        QString expected;
    };
    // Empty and "AUTO" draw (the first draw is taken, so the second is
    // used); a number typed by hand stays.
    for (const Case &c : {Case{"", second}, Case{"auto", second}, Case{"123.456.78", QStringLiteral("123.456.78")}}) {
        // A row with one null value per Lager field, wrapped in RowArticle so that AutoArtikelNr
        // can be set without a table.
        DbRecordValues row(defs, QVariantList(defs.size()));
        RowArticle record(row);
        ASSERT_TRUE(record.setValue(QStringLiteral("AutoArtikelNr"), QString::fromLatin1(c.stored)));
        // A fresh generator with seed 7 for each case makes the first draw, the taken one, come up
        // again.
        QRandomGenerator random(7);
        AssignAutoArticleNumber(record, *db, QStringLiteral("Lager"), random, time);
        // The stored value auto in lower case draws just as AUTO does, so the marker is matched
        // without regard to case.
        EXPECT_EQ(record.text(QStringLiteral("AutoArtikelNr")), c.expected) << c.stored;
    }
}

// Four pairs of settings times four kinds book sixteen new articles, each starting with 10 in
// stock. With keine set the stock stays 10. Otherwise it drops by the booked amount, and slot 1
// follows only when bei is set as well.
TEST_P(StockTest, BookingTable)
{
    struct Kind {
        const char *number, *mengenEinheit, *unit;
        double quantity, amount, booked;
        const char *recordedUnit;
    };
    // Piece, gram (recorded as kg, the amount counts), kilogram, and a gram
    // pack booked without a unit (the amount in grams of a kg stock).
    const Kind kinds[] = {{"T-ST", "ST", "ST", 2, 0, 2, "ST"},
                          {"T-G", "250 g", "g", 1, 0.25, 0.25, "kg"},
                          {"T-KG", "1 kg", "kg", 1, 1.5, 1.5, "kg"},
                          {"T-0", "250 g", "", 1, 0.25, 250, ""}};
    // n numbers the articles T-ST1, T-G2 and so on, so no two bookings share an article.
    int n = 0;
    for (const bool keine : {false, true}) {
        for (const bool bei : {false, true}) {
            const LagerSettings settings = StockSettings(keine, bei);
            for (const Kind &k : kinds) {
                const QString number = QString::fromLatin1(k.number) + QString::number(++n);
                addArticle(number, QString::fromLatin1(k.mengenEinheit));
                QString error;
                ASSERT_EQ(
                    BookStock(*db, QStringLiteral("Lager"),
                              line(number, QStringLiteral("25001"), k.quantity, k.amount, QString::fromLatin1(k.unit)),
                              settings, &error),
                    BookingOutcome::Booked)
                    << error.toStdString();
                // For example, T-ST with keine false leaves 10 - 2 = 8.
                const double stock = keine ? 10 : 10 - k.booked;
                const std::string what = number.toStdString() + (keine ? " keine" : "") + (bei ? " bei" : "");
                EXPECT_DOUBLE_EQ(AsNumber(article(number, QStringLiteral("Bestandmenge"))), stock) << what;
                EXPECT_DOUBLE_EQ(AsNumber(article(number, QStringLiteral("BestandMenge1"))), !keine && bei ? stock : 10)
                    << what;
                EXPECT_TRUE(article(number, QStringLiteral("LetzteBewegung")).toDateTime().isValid()) << what;
                // The movement is written as minus the booked amount in every setting. Only the
                // kind without a unit divides by 1000, since unit[0] is then the terminating zero.
                // T-0 takes 250 from stock and records -0.25 with an empty unit.
                EXPECT_EQ(movements(number), QStringList{QStringLiteral("25001:%1:%2")
                                                             .arg(-k.booked / (k.unit[0] ? 1 : 1000))
                                                             .arg(QString::fromLatin1(k.recordedUnit))})
                    << what;
            }
        }
    }
    const QString log = ReadUtf8(DefaultLogFileName());
    // The first booking, T-ST1 with both flags off, logs old stock 10, quantity 2 and new stock 8
    // in this fixed-width layout.
    EXPECT_TRUE(log.contains(QStringLiteral("Lagerbuchung: T-ST1  Bestand-Alt= 10.000   Menge=  2.000   "
                                            "Bestand-Neu=  8.000 ST   LieferKundenNr=10020")))
        << log.toStdString();

    // An unknown article is traced, not booked.
    QString error;
    EXPECT_EQ(BookStock(*db, QStringLiteral("Lager"), line(QStringLiteral("FEHLT"), QStringLiteral("1"), 1, 0, {}),
                        StockSettings(false, true), &error),
              BookingOutcome::ArticleMissing);
}

TEST_P(StockTest, MovementRecording)
{
    LagerSettings settings = StockSettings(false, true);
    auto record = [&](const QString &document, double quantity, const QString &remark = QString()) {
        StockMovement m;
        m.article = QStringLiteral("T-1");
        m.document = document;
        m.quantity = quantity;
        m.remark = remark;
        m.unit = QStringLiteral("kg");
        QString error;
        EXPECT_TRUE(RecordMovement(*db, m, settings, &error)) << error.toStdString();
    };
    record(QStringLiteral("25001"), -2);
    record(QStringLiteral("25001"), -1.5);
    EXPECT_EQ(movements(QStringLiteral("T-1")), QStringList{QStringLiteral("25001:-3.5:kg")});
    record(QStringLiteral("25001"), 3.5);
    EXPECT_EQ(movements(QStringLiteral("T-1")), QStringList());

    // A receipt needs "Zugang" in its document; a quantity of 0 is nothing.
    record(QStringLiteral("25002"), 4);
    // Of the positive entries, only 4711/Zugang and Zugang,4712 are kept. 25002 has no Zugang,
    // 4713/Zugangs doesn't count as one, and 25003 has quantity 0.
    record(QStringLiteral("4711/Zugang"), 4);
    record(QStringLiteral("Zugang,4712"), 1);
    record(QStringLiteral("4713/Zugangs"), 1);
    record(QStringLiteral("25003"), 0);
    EXPECT_EQ(movements(QStringLiteral("T-1")),
              (QStringList{QStringLiteral("4711/Zugang:4:kg"), QStringLiteral("Zugang,4712:1:kg")}));

    struct Target {
        bool intern;
        const char *remark, *table;
    };
    // With statistikIntern on, LagerAbruf 17 and mooswald,Filiale go to LagerBewegungIntern while
    // Filiale Mooswald stays in LagerBewegung. With it off, every remark goes to LagerBewegung.
    for (const Target &t :
         {Target{true, "LagerAbruf 17", "LagerBewegungIntern"}, Target{true, "mooswald,Filiale", "LagerBewegungIntern"},
          Target{true, "Filiale Mooswald", "LagerBewegung"}, Target{false, "LagerAbruf 17", "LagerBewegung"}}) {
        settings.statistikIntern = t.intern;
        EXPECT_EQ(MovementTable(QString::fromLatin1(t.remark), settings), QString::fromLatin1(t.table)) << t.remark;
    }
    settings.statistikIntern = true;
    // RecordMovement follows MovementTable: with statistikIntern on, a LagerAbruf remark writes to
    // the internal table.
    record(QStringLiteral("A-9"), -1, QStringLiteral("LagerAbruf"));
    EXPECT_EQ(movements(QStringLiteral("T-1"), QStringLiteral("LagerBewegungIntern")),
              QStringList{QStringLiteral("A-9:-1:kg")});
}

TEST_P(StockTest, SaleMovementsCarryTheSameSignWhicheverCommandRecordsThem)
{
    // An order line that is not booked into stock records its movements
    // with BUCHELAGERBEWEGUNG: the line service sends the negated change.
    const LagerSettings settings = StockSettings(true, true);
    addArticle(QStringLiteral("T-1"), QStringLiteral("ST"));
    addArticle(QStringLiteral("T-2"), QStringLiteral("ST"));
    QString error;
    const struct Step {
        const char *what;
        double quantity;
        const char *rows;
    } steps[] = {{"gebucht", -3, "25001:-3:ST"}, {"geändert auf 5", -2, "25001:-5:ST"}, {"gelöscht", 5, ""}};
    // BookMovement records each change as sent: -3, then -2 more to reach -5, then +5, which
    // empties the row.
    for (const Step &step : steps) {
        ASSERT_EQ(
            BookMovement(*db, QStringLiteral("Lager"),
                         line(QStringLiteral("T-1"), QStringLiteral("25001"), step.quantity, 0, QStringLiteral("ST")),
                         settings, &error),
            BookingOutcome::Booked)
            << error.toStdString();
        EXPECT_EQ(movements(QStringLiteral("T-1")).join(QLatin1Char(' ')), QString::fromUtf8(step.rows)) << step.what;
    }
    // The same sale booked into stock gives the same row.
    ASSERT_EQ(BookStock(*db, QStringLiteral("Lager"),
                        line(QStringLiteral("T-2"), QStringLiteral("25001"), 3, 0, QStringLiteral("ST")), settings,
                        &error),
              BookingOutcome::Booked);
    // BookStock was given the positive sale quantity 3 and recorded -3. This is the same row that
    // BookMovement made from -3.
    EXPECT_EQ(movements(QStringLiteral("T-2")), QStringList{QStringLiteral("25001:-3:ST")});
}

TEST_P(StockTest, ReceiptStockSide)
{
    const LagerSettings settings = StockSettings(false, true);
    // Every receipt must be booked and must report a change. No call here passes false for
    // expectChange.
    auto receive = [&](const QString &parameters, bool expectChange = true) {
        bool changed = false;
        QString error;
        const StockReceiptLine receipt = StockReceiptLine::Parse(parameters);
        EXPECT_EQ(
            ReceiveStock(*db, QStringLiteral("Lager"), receipt, QStringLiteral("10020"), settings, &changed, &error),
            BookingOutcome::Booked)
            << error.toStdString();
        EXPECT_EQ(changed, expectChange) << parameters.toStdString();
    };
    // A negative stock is reset before the receipt is added.
    addArticle(QStringLiteral("T-1"), QStringLiteral("1 kg"),
               {{QStringLiteral("Bestandmenge"), -2}, {QStringLiteral("BestandMenge1"), -2}});
    // Traced: 3 times 0.5 gives 1.5. The stock of -2 is first set to 0, so the total and slot 1
    // end at 1.5 rather than -0.5. The movement document is the last field with /Zugang appended.
    receive(QStringLiteral("T-1 ;3 ;12.5 ;0.5 ;kg ;0 ; ;LS-1; 01.03.2025; B-77"));
    EXPECT_DOUBLE_EQ(AsNumber(article(QStringLiteral("T-1"), QStringLiteral("Bestandmenge"))), 1.5);
    EXPECT_DOUBLE_EQ(AsNumber(article(QStringLiteral("T-1"), QStringLiteral("BestandMenge1"))), 1.5);
    // The receipt also sets Status to 00 and stamps Ankunft1.
    EXPECT_EQ(article(QStringLiteral("T-1"), QStringLiteral("Status")).toString(), QStringLiteral("00"));
    EXPECT_TRUE(article(QStringLiteral("T-1"), QStringLiteral("Ankunft1")).toDateTime().isValid());
    EXPECT_EQ(movements(QStringLiteral("T-1")), QStringList{QStringLiteral("B-77/Zugang:1.5:kg")});
    const QString log = ReadUtf8(DefaultLogFileName());
    EXPECT_TRUE(log.contains(QStringLiteral("Lagerzugang:T-1   Bestandalt= -2.000   Menge=  1.500   Bestandneu=  "
                                            "1.500   kg   LieferantNr=10020   Li_Index=1")))
        << log.toStdString();

    // A gram unit is booked as kg; without a unit a gram pack counts grams.
    addArticle(QStringLiteral("T-2"), QStringLiteral("250 g"),
               {{QStringLiteral("Bestandeinheit"), QStringLiteral("kg")}});
    // 2 times 0.25 adds 0.5 to the 10 in stock, and Bestandeinheit stays kg.
    receive(QStringLiteral("T-2 ;2 ;-1 ;0.25 ;g ;0 ; ;LS-2; ; B-78"));
    EXPECT_DOUBLE_EQ(AsNumber(article(QStringLiteral("T-2"), QStringLiteral("Bestandmenge"))), 10.5);
    EXPECT_EQ(article(QStringLiteral("T-2"), QStringLiteral("Bestandeinheit")).toString(), QStringLiteral("kg"));
    // Without an amount and a unit, the same quantity 2 adds 2000 and takes the stock from 10.5 to
    // 2010.5.
    receive(QStringLiteral("T-2 ;2 ;-1 ;0 ; ;0 ; ;LS-3; ; B-79"));
    EXPECT_DOUBLE_EQ(AsNumber(article(QStringLiteral("T-2"), QStringLiteral("Bestandmenge"))), 2010.5);

    // A given slot takes the stock into its own field; the active slot stays.
    addArticle(QStringLiteral("T-3"), QStringLiteral("1 kg"),
               {{QStringLiteral("Lieferant2"), QStringLiteral("Wiener Teehaus")},
                {QStringLiteral("LieferKundennummer2"), QStringLiteral("10021")},
                {QStringLiteral("BestandMenge2"), 1}});
    // Slot 2 gets 1 + 4 = 5. The total Bestandmenge stays 10, Liefaktiv stays on slot 1, and only
    // Ankunft2 is stamped.
    receive(QStringLiteral("T-3 ;4 ;-1 ;1 ;kg ;2 ;Kontrakt K-1 ;LS-4; ; B-80"));
    EXPECT_DOUBLE_EQ(AsNumber(article(QStringLiteral("T-3"), QStringLiteral("BestandMenge2"))), 5);
    EXPECT_DOUBLE_EQ(AsNumber(article(QStringLiteral("T-3"), QStringLiteral("Bestandmenge"))), 10);
    EXPECT_TRUE(article(QStringLiteral("T-3"), QStringLiteral("Liefaktiv1")).toBool());
    EXPECT_FALSE(article(QStringLiteral("T-3"), QStringLiteral("Liefaktiv2")).toBool());
    EXPECT_TRUE(article(QStringLiteral("T-3"), QStringLiteral("Ankunft2")).toDateTime().isValid());
    EXPECT_FALSE(article(QStringLiteral("T-3"), QStringLiteral("Ankunft1")).toDateTime().isValid());
    // Without a slot the last active one (1) takes it.
    receive(QStringLiteral("T-3 ;1 ;-1 ;2 ;kg ;0 ; ;LS-5; ; B-81"));
    // 1 times 2 adds 2, so the total goes from 10 to 12 and slot 1 from 10 to 12, while slot 2
    // keeps 5.
    EXPECT_DOUBLE_EQ(AsNumber(article(QStringLiteral("T-3"), QStringLiteral("Bestandmenge"))), 12);
    EXPECT_DOUBLE_EQ(AsNumber(article(QStringLiteral("T-3"), QStringLiteral("BestandMenge1"))), 12);
    EXPECT_DOUBLE_EQ(AsNumber(article(QStringLiteral("T-3"), QStringLiteral("BestandMenge2"))), 5);
    EXPECT_TRUE(article(QStringLiteral("T-3"), QStringLiteral("Liefaktiv1")).toBool());
    DbQuery supplier(db.get());
    supplier.setSql(QStringLiteral("SELECT \"AuftragNummer\", \"Lieferant\" FROM \"LagerBewegung\" WHERE "
                                   "\"ArtikelNummer\" = ? ORDER BY \"AuftragNummer\""));
    supplier.setParams({QStringLiteral("T-3")});
    ASSERT_TRUE(supplier.open());
    // Rows come in document order, B-80 then B-81. Each movement carries the supplier name of the
    // slot that received the stock.
    EXPECT_EQ(supplier.values().value(1).toString(), QStringLiteral("Wiener Teehaus"));
    supplier.next();
    EXPECT_EQ(supplier.values().value(1).toString(), QStringLiteral("Hamburger Teekontor"));
}

TEST_P(StockTest, TwoStationsBookingOneArticleLoseNothing)
{
    // 5000 are in stock, and this process and a helper each book 1000 single pieces. 3000 must
    // remain if no update is lost.
    addArticle(QStringLiteral("T-1"), QStringLiteral("ST"),
               {{QStringLiteral("Bestandmenge"), 5000}, {QStringLiteral("BestandMenge1"), 5000}});
    const int each = 1000;
    auto helper = std::make_unique<QProcess>();
    // The helper is given the engine, the database target, the buche command, the article and the
    // count.
    helper->start(DomainHelperPath(),
                  {engine() == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"),
                   handle->target(), QStringLiteral("buche"), QStringLiteral("T-1"), QString::number(each)});
    ASSERT_TRUE(helper->waitForStarted(10000));
    ASSERT_TRUE(helper->waitForReadyRead(20000));
    // go is written only after the helper's READY line, so the helper is running before this loop
    // starts.
    ASSERT_TRUE(helper->readLine().startsWith("READY"));
    helper->write("go\n");
    const LagerSettings settings = StockSettings(false, true);
    for (int i = 0; i < each; ++i) {
        QString error;
        ASSERT_EQ(BookStock(*db, QStringLiteral("Lager"),
                            line(QStringLiteral("T-1"), QStringLiteral("25001"), 1, 0, QStringLiteral("ST")), settings,
                            &error),
                  BookingOutcome::Booked)
            << i << " " << error.toStdString();
    }
    ASSERT_TRUE(helper->waitForFinished(120000));
    EXPECT_EQ(helper->exitCode(), 0) << helper->readAllStandardOutput().toStdString();
    EXPECT_DOUBLE_EQ(AsNumber(article(QStringLiteral("T-1"), QStringLiteral("Bestandmenge"))), 3000);
    EXPECT_DOUBLE_EQ(AsNumber(article(QStringLiteral("T-1"), QStringLiteral("BestandMenge1"))), 3000);
    // The sales of both processes land in the one merged row of document 25001: 2000 pieces,
    // recorded as -2000.
    EXPECT_EQ(movements(QStringLiteral("T-1")), QStringList{QStringLiteral("25001:-2000:ST")});
}

TEST_P(StockTest, MovementFilterStatementsBindTheArticle)
{
    addArticle(QStringLiteral("T-1"), QStringLiteral("ST"));
    // An apostrophe in the article number checks that the filter binds the article rather than
    // splicing it into the SQL.
    addArticle(QStringLiteral("T'2"), QStringLiteral("ST"));
    const LagerSettings settings = StockSettings(false, true);
    const struct Row {
        const char *table, *article, *document;
        double quantity;
    } rows[] = {{"LagerBewegung", "T-1", "1/Zugang", 5}, {"LagerBewegung", "T-1", "2/Z", 1},
                {"LagerBewegung", "T-1", "3/A", -1},     {"LagerBewegung", "T-1", "25001", -2},
                {"LagerBewegung", "T'2", "4/Z", 1},      {"LagerBewegungIntern", "T-1", "9/A", -4}};
    for (const Row &r : rows) {
        DbQuery insert(db.get());
        insert.setSql(QStringLiteral("INSERT INTO \"%1\" (\"ArtikelNummer\", \"AuftragNummer\", \"Menge\", \"DATUM\") "
                                     "VALUES (?, ?, ?, ?)")
                          .arg(QString::fromLatin1(r.table)));
        // Dates go in through ToStorageValue, in the storage form of the current engine.
        insert.setParams({QString::fromLatin1(r.article), QString::fromLatin1(r.document), r.quantity,
                          ToStorageValue(engine(), DbFieldType::DateTime, QDateTime::currentDateTime())});
        ASSERT_TRUE(insert.execSql()) << insert.lastError().text().toStdString();
    }
    auto run = [&](int item, const QString &article, bool all, bool internal) {
        const MovementFilter filter = MovementFilterStatement(item, article, all, internal, settings);
        DbQuery query(db.get());
        query.setSql(filter.sql);
        query.setParams(filter.params);
        EXPECT_TRUE(query.open()) << filter.sql.toStdString() << " " << query.lastError().text().toStdString();
        QStringList documents;
        for (query.first(); !query.eof(); query.next())
            documents << query.findField(QStringLiteral("AuftragNummer"))->value().toString();
        // The documents are sorted so that the comparison doesn't depend on the order the
        // statement returns.
        documents.sort();
        return documents.join(QLatin1Char(' '));
    };
    // Traced over T-1: item 0 lists all four documents, 1 drops 25001, 2 keeps the receipts, 3
    // gives 3/A and 4 gives 25001. all with an empty article takes the receipts of both articles,
    // internal reads 9/A from LagerBewegungIntern, and the SQL-shaped article finds nothing.
    struct Case {
        int item;
        const char *article;
        bool all, internal;
        const char *documents;
    };
    // "/Zugang" holds "/Z" as well.
    for (const Case &c :
         {Case{0, "T-1", false, false, "1/Zugang 2/Z 25001 3/A"}, Case{1, "T-1", false, false, "1/Zugang 2/Z 3/A"},
          Case{2, "T-1", false, false, "1/Zugang 2/Z"}, Case{3, "T-1", false, false, "3/A"},
          Case{4, "T-1", false, false, "25001"}, Case{2, "T'2", false, false, "4/Z"},
          Case{2, "", true, false, "1/Zugang 2/Z 4/Z"}, Case{3, "T-1", false, true, "9/A"},
          Case{1, "x' OR '1'='1", false, false, ""}})
        EXPECT_EQ(run(c.item, QString::fromLatin1(c.article), c.all, c.internal), QString::fromLatin1(c.documents))
            << c.item << " " << c.article;
}

KALVO_INSTANTIATE_ENGINES(StockTest);

} // namespace
