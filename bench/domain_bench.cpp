// Master-data counters drawn by two stations at once, and a fresh database
// with the business tables and the demo data, on SQLite and (when
// KALVO_PG_HOST/KALVO_PG_PORT name a server) PostgreSQL.
//
// Counter/TwoStations: this process and the helper (tests/kalvo_domain_helper,
// a second process) each draw 1,000 numbers from one master-data counter
// through GetStammWert; the counters give the draws per second and the
// duplicates found (must be 0). Its plain twin Counter/TwoStationsPlain has
// both processes raise a number column with one plain UPDATE ... RETURNING
// each: the same contention without the record lock and the text counter.
// FreshDatabase/TablesAndDemo creates every business table and loads the
// demo; its twin FreshDatabase/PlainCreate runs the same CREATE statements
// through plain QSqlQuery.
// Order/Reprice200 reprices an order of 200 lines (weight and piece lines,
// scale and special prices) through the line service, which updates the
// header once (counter MasterUpdates); its twin Order/Reprice200Plain reads
// the lines, prices them with the same pure functions and writes them and
// the header back with plain statements. Order/TotalsAfterOneChange changes
// the quantity of one line of that order and posts it: price, master update
// and totals; its twin Order/TotalsAfterOneChangePlain does one UPDATE of the
// line, one SUM and one UPDATE of the header.
// StockBooking/Bus sends 10,000 command lines through the bus, BUCHELAGER and
// BUCHELAGERBEWEGUNG in turn, on 500 articles that keep stock and record
// movements (counter bookings_per_s); its twin StockBooking/Plain does the
// same reads and writes per line with plain statements in one transaction
// each, without bus, record lock and article rules. Blend/Recalculate20
// recalculates a recipe of 20 base teas (one statement); its twin
// Blend/Plain20 runs that statement through plain QSqlQuery and sums.
#include "BenchDatabase.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MessageController.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbDdl.h"
#include "data/engine/Zeb_DbField.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSession.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbValueCodec.h"
#include "domain/Kalvo_Blend.h"
#include "domain/Kalvo_Catalogue.h"
#include "domain/Kalvo_DemoLoader.h"
#include "domain/Kalvo_LagerHandler.h"
#include "domain/Kalvo_OrderLines.h"
#include "domain/Kalvo_OrderTotals.h"
#include "domain/Kalvo_Stammdaten.h"
#include "domain/Kalvo_Units.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Draws per process per round. The helper gets the same count as its last argument, so a full
// round expects 2 * kDraws = 2000 distinct numbers.
constexpr int kDraws = 1000;

QString HelperPath()
{
    // The helper is found relative to the folder of the bench binary, so both build outputs must
    // keep this layout. If the path is wrong, the start in StartHelper fails and it returns
    // nullptr.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tests/kalvo_domain_helper"));
}

QString DemoFolder()
{
    // A non-empty KALVO_DEMO_DIR wins. Unset or empty falls back to install/demo, two levels above
    // the binary's folder.
    const QString configured = qEnvironmentVariable("KALVO_DEMO_DIR");
    return configured.isEmpty()
               ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../install/demo"))
               : configured;
}

// Starts the helper; it draws after a line on its standard input.
std::unique_ptr<QProcess> StartHelper(DbEngine engine, const QString &target, const QString &mode)
{
    // The caller owns the returned process and keeps it alive for the whole round.
    auto process = std::make_unique<QProcess>();
    // Arguments in this order: engine name, database target from FreshDatabase, mode, counter key,
    // draw count.
    process->start(HelperPath(), {engine == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"),
                                  target, mode, QStringLiteral("BenchNr"), QString::number(kDraws)});
    // There are three gates, each with its own timeout: started within 10 s, first output within
    // 30 s, and a first line beginning with READY. Any failure returns nullptr, so "go" is only
    // ever written to a helper that reported ready.
    if (!process->waitForStarted(10000) || !process->waitForReadyRead(30000) ||
        !process->readLine().startsWith("READY"))
        return nullptr;
    return process;
}

// Runs one round: the helper and this process draw at the same time.
template <typename Draw>
void TwoStations(benchmark::State &state, DbEngine engine, const QString &mode, const Draw &draw,
                 const std::function<bool(DbDatabase &)> &prepare)
{
    // Only the last round's rate is kept, because each round overwrites it. The duplicates, by
    // contrast, add up over all rounds.
    double perSecond = 0;
    qint64 duplicates = 0;
    for (auto _ : state) {
        // Creating the database, preparing the schema and starting the helper happen outside the
        // timed part.
        state.PauseTiming();
        // Each round gets its own database, so the counter starts from the seeded value every
        // time.
        FreshDatabase fresh(engine);
        // A failed prepare ends the whole benchmark, not just this round.
        if (!fresh.db || !prepare(*fresh.db)) {
            state.SkipWithError("database not ready");
            return;
        }
        std::unique_ptr<QProcess> helper = StartHelper(engine, fresh.target, mode);
        if (!helper) {
            state.SkipWithError("helper not ready");
            return;
        }
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        // The clock starts before "go" is written, so the helper's first draws fall inside the
        // measured interval.
        helper->write("go\n");
        QStringList drawn;
        // These draws run on this process's connection while the helper draws on its own
        // connection at the same time. That overlap is the contention being measured.
        for (int i = 0; i < kDraws; ++i)
            drawn << draw(*fresh.db);
        // This waits up to 120 s. The measured time therefore lasts until the slower of the two
        // processes is done.
        helper->waitForFinished(120000);
        // For example, 2000 draws taking 4 s give 500 draws per second below.
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.PauseTiming();
        // The helper prints one number per line. SkipEmptyParts drops the empty piece after the
        // final newline.
        drawn += QString::fromUtf8(helper->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Empty strings (a failed plain draw) and ERROR lines stay in drawn but never enter the
        // set, so they count as duplicates too. trimmed() stops a trailing "\r" from making equal
        // numbers look different. Example: 2000 entries with one number repeated leave 1999
        // distinct and add 1 duplicate.
        QSet<QString> distinct;
        for (const QString &number : drawn)
            if (!number.isEmpty() && !number.startsWith(QLatin1String("ERROR")))
                distinct.insert(number.trimmed());
        duplicates += drawn.size() - distinct.size();
        // After SkipWithError the round still finishes its bookkeeping; the library then ends the
        // loop at its next check.
        if (distinct.size() != 2 * kDraws)
            state.SkipWithError("numbers missing or drawn twice");
        // The rate is based on the nominal 2000 draws, whatever number was actually found.
        perSecond = 2 * kDraws / seconds;
        state.ResumeTiming();
    }
    state.counters["draws_per_s"] = perSecond;
    state.counters["duplicates"] = double(duplicates);
}

// The mode "stamm" goes to the helper. Here each draw calls GetStammWert on the key BenchNr with
// true as its third argument.
void CounterTwoStations(benchmark::State &state, DbEngine engine)
{
    TwoStations(
        state, engine, QStringLiteral("stamm"),
        [](DbDatabase &db) { return GetStammWert(db, QStringLiteral("BenchNr"), true); },
        [](DbDatabase &db) {
            // CatalogueEntryOfTable is dereferenced directly, so Stammdaten must be in the
            // catalogue. The seeded row for BenchNr is the single counter both processes draw
            // from.
            return db.createTable(CatalogueEntryOfTable(QStringLiteral("Stammdaten"))->def) &&
                   db.execSql(QStringLiteral("INSERT INTO \"Stammdaten\" (\"Schluessel\", \"Wert\") "
                                             "VALUES ('BenchNr', 'A000001')"));
        });
}

void CounterTwoStationsPlain(benchmark::State &state, DbEngine engine)
{
    TwoStations(
        state, engine, QStringLiteral("plain"),
        [](DbDatabase &db) {
            QSqlQuery query(db.connection());
            // The increment and the read are one statement, so each successful call yields the
            // next integer. From the seed 0, a round in which every increment lands returns the
            // numbers 1 to 2000.
            query.exec(QStringLiteral("UPDATE bench_counter SET value = value + 1 RETURNING value"));
            // No result row gives an empty string, which TwoStations leaves out of the distinct
            // set.
            return query.next() ? query.value(0).toString() : QString();
        },
        [](DbDatabase &db) {
            // Both setup steps must succeed; otherwise TwoStations skips with "database not
            // ready".
            return db.execInternal(QStringLiteral("CREATE TABLE bench_counter (value INTEGER NOT NULL)")) &&
                   db.execInternal(QStringLiteral("INSERT INTO bench_counter (value) VALUES (0)"));
        });
}

// The timed part is creating every catalogue table plus loading the demo data; only the database
// setup and teardown are paused.
void TablesAndDemo(benchmark::State &state, DbEngine engine)
{
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase fresh(engine);
        if (!fresh.db) {
            state.SkipWithError("database not ready");
            return;
        }
        state.ResumeTiming();
        // The createTable results are not checked here. The only success test is the demo result
        // below.
        for (const KalvoTableEntry &entry : KalvoCatalogue())
            fresh.db->createTable(entry.def);
        const DemoLoadResult loaded = LoadDemoData(*fresh.db, DemoFolder(), nullptr);
        // The load counts only when there is no error text and the Adressen table is reported with
        // at least one row. A missing Adressen entry and zero rows both skip.
        if (!loaded.error.isEmpty() || !loaded.Table(QStringLiteral("Adressen")) ||
            loaded.Table(QStringLiteral("Adressen"))->rows == 0)
            state.SkipWithError("demo not loaded");
        state.PauseTiming();
        // The database is released while timing is paused, so whatever FreshDatabase's teardown
        // costs stays out of the result.
        fresh.db.reset();
        state.ResumeTiming();
    }
}

void PlainCreate(benchmark::State &state, DbEngine engine)
{
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase fresh(engine);
        if (!fresh.db) {
            state.SkipWithError("database not ready");
            return;
        }
        state.ResumeTiming();
        // There is one BEGIN/COMMIT pair per catalogue table. All statements CreateTableStatements
        // returns for that table commit together.
        for (const KalvoTableEntry &entry : KalvoCatalogue()) {
            QSqlQuery query(fresh.db->connection());
            query.exec(QStringLiteral("BEGIN"));
            for (const QString &sql : CreateTableStatements(engine, entry.def))
                if (!query.exec(sql))
                    state.SkipWithError(query.lastError().text().toUtf8().constData());
            query.exec(QStringLiteral("COMMIT"));
        }
        state.PauseTiming();
        fresh.db.reset();
        state.ResumeTiming();
    }
}

constexpr int kLines = 200;

// An order of 200 lines on a fresh database, the line table a detail of the
// order table with the line service attached; each post of a line sends
// UPDATEMASTER as the database module does.
struct OrderFixture {
    // ready is set only on the last line. Every early return leaves it false, and each order
    // benchmark then skips with "order not ready".
    explicit OrderFixture(DbEngine engine) : fresh(engine)
    {
        if (!fresh.db)
            return;
        // Each name must be in the catalogue, because the returned entry is dereferenced without a
        // check.
        for (const QString &name :
             {QStringLiteral("Verkauf"), QStringLiteral("Verkauf-Artikel"), QStringLiteral("Preisstaffel"),
              QStringLiteral("Sonderpreisliste"), QStringLiteral("Stammdaten"), QStringLiteral("Lager")})
            fresh.db->createTable(CatalogueEntryOfTable(name)->def);
        DbDatabase &db = *fresh.db;
        // The helper binds params in order to the ? marks. Its result is ignored by the setup
        // calls below.
        auto exec = [&db](const QString &sql, const QVariantList &params) {
            DbQuery query(&db);
            query.setSql(sql);
            query.setParams(params);
            return query.execSql();
        };
        // Scale 01 has two tiers: from 250 g with 5 and from 1000 g with 12. The weight lines
        // below name it as their Rabattgruppe.
        exec(QStringLiteral("INSERT INTO \"Preisstaffel\" (\"Preisstaffel\", \"Gewicht1Von\", \"Gewicht1Bis\", "
                            "\"Einheit1\", \"Rabatt1\", \"Gewicht2Von\", \"Gewicht2Bis\", \"Einheit2\", "
                            "\"Rabatt2\") VALUES (?, 250, 0, 'g', 5, 1000, 0, 'g', 12)"),
             {QStringLiteral("01")});
        // Scale B01 has one tier: from 1 g with 10.
        exec(QStringLiteral("INSERT INTO \"Preisstaffel\" (\"Preisstaffel\", \"Gewicht1Von\", \"Gewicht1Bis\", "
                            "\"Einheit1\", \"Rabatt1\") VALUES (?, 1, 0, 'g', 10)"),
             {QStringLiteral("B01")});
        // Customer 10007 matches the header, and T-7 is the article of every line with i % 10 ==
        // 7. That makes 20 of the 200 lines, 10 weight lines and 10 piece lines (i = 7, 27, … are
        // piece lines).
        exec(QStringLiteral("INSERT INTO \"Sonderpreisliste\" (\"Kundennummer\", \"ArtikelNummer\", "
                            "\"Sonderpreis\") VALUES (?, ?, 0.03)"),
             {QStringLiteral("10007"), QStringLiteral("T-7")});
        orders = std::make_unique<DbTable>(&db);
        orders->setTableName(QStringLiteral("Verkauf"));
        lines = std::make_unique<DbTable>(&db);
        lines->setTableName(QStringLiteral("Verkauf-Artikel"));
        // Lines are a detail of orders, linked on AuftragNummer, and they are opened only after
        // the header row has been posted.
        lines->setMasterSource(orders.get());
        lines->setMasterFields(QStringLiteral("AuftragNummer"));
        lines->setIndexFieldNames(QStringLiteral("AuftragNummer"));
        // open() must precede insert() on the header. Either failure leaves ready false.
        if (!orders->open() || !orders->insert())
            return;
        orders->findField(QStringLiteral("AuftragNummer"))->setValue(QStringLiteral("25001"));
        // The two VAT rates 2.6 and 8.1 are the same values the lines carry in Steuersatz.
        orders->findField(QStringLiteral("MwstSatz"))->setValue(2.6);
        orders->findField(QStringLiteral("MwstSatz2"))->setValue(8.1);
        orders->findField(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("10007"));
        orders->findField(QStringLiteral("Preisgruppe"))->setValue(QStringLiteral("B"));
        if (!orders->post() || !lines->open())
            return;
        // The service is attached before the bulk inserts, so every line post below goes through
        // it.
        service = std::make_unique<TKalvo_OrderLineService>(&db);
        service->Attach(lines.get());
        DbTable *table = lines.get();
        // After each line post, UPDATEMASTER goes out with the address of the lines table as
        // decimal text. The handler is registered with this fixture as its owner.
        lines->events.afterPost.set(this, [table](DbDataSet &) {
            SendCommand(QStringLiteral("Verkauf-Artikel"), QStringLiteral("UPDATEMASTER"),
                        QString::number(quintptr(table)));
        });
        // BeginBulk and EndBulk bracket all 200 inserts. EndBulk gets the lines table after the
        // last post.
        service->BeginBulk();
        for (int i = 0; i < kLines; ++i) {
            // Every fourth line (i % 4 == 3) is a piece line: 50 of them, leaving 150 weight
            // lines.
            const bool piece = i % 4 == 3;
            lines->insert();
            lines->findField(QStringLiteral("Artikelnummer"))->setValue(QStringLiteral("T-%1").arg(i % 10));
            lines->findField(QStringLiteral("Einheit"))->setValue(piece ? QStringLiteral("ST") : QStringLiteral("g"));
            // Weight lines range from 100 to 1200 g. For example, i = 2 gives 300 g; i = 11 is a
            // piece line with weight 1.
            lines->findField(QStringLiteral("Gewicht"))->setValue(piece ? 1 : 100 * (1 + i % 12));
            // The quantity cycles through 1, 2, 3.
            lines->findField(QStringLiteral("Menge"))->setValue(1 + i % 3);
            lines->findField(QStringLiteral("EinzelPreis"))->setValue(piece ? 4.5 : 0.04);
            lines->findField(QStringLiteral("Steuersatz"))->setValue(piece ? 8.1 : 2.6);
            lines->findField(QStringLiteral("Warengruppe"))->setValue(QStringLiteral("Tee"));
            // Piece lines carry no Rabattgruppe; weight lines use scale 01.
            lines->findField(QStringLiteral("Rabattgruppe"))->setValue(piece ? QString() : QStringLiteral("01"));
            lines->findField(QStringLiteral("Staffelpreis"))->setValue(true);
            lines->findField(QStringLiteral("Offerte"))->setValue(true);
            if (!lines->post())
                return;
        }
        service->EndBulk(*lines);
        ready = true;
    }
    ~OrderFixture()
    {
        // The service is released first, then the detail table, then the master, all before fresh
        // and then bus are destroyed.
        service.reset();
        lines.reset();
        orders.reset();
    }
    // bus is the first member, so it is built before the tables and service and destroyed after
    // them.
    TMessageController bus;
    FreshDatabase fresh;
    std::unique_ptr<DbTable> orders;
    std::unique_ptr<DbTable> lines;
    std::unique_ptr<TKalvo_OrderLineService> service;
    bool ready = false;
};

void Reprice200(benchmark::State &state, DbEngine engine)
{
    // The fixture is built once, outside the timed loop. Every iteration reprices the same 200
    // lines.
    OrderFixture order(engine);
    if (!order.ready) {
        state.SkipWithError("order not ready");
        return;
    }
    int updates = 0;
    for (auto _ : state) {
        const int before = order.service->MasterUpdates();
        order.service->RepriceOrder(*order.lines);
        // This is the difference in master updates for one repricing; the counter reports the
        // final iteration's value.
        updates = order.service->MasterUpdates() - before;
    }
    state.counters["MasterUpdates"] = updates;
}

// The same pricing with plain statements: one SELECT, one UPDATE per line,
// one UPDATE of the header. The names are written as the engine layer stores
// them (folded to lower case), so the statements run unchanged on both
// engines.
void Reprice200Plain(benchmark::State &state, DbEngine engine)
{
    OrderFixture order(engine);
    if (!order.ready) {
        state.SkipWithError("order not ready");
        return;
    }
    QSqlDatabase connection = order.fresh.db->connection();
    for (auto _ : state) {
        // The scale repository, discount finder and pricing are rebuilt inside the timed loop, so
        // their reads are measured on every iteration.
        ScaleRepository scales = ScaleRepository::OnDatabase(*order.fresh.db);
        DiscountFinder finder(scales, PieceUnitList());
        const LinePricing pricing = ReadLinePricing(order.fresh.db.get(), finder);
        QSqlQuery read(connection);
        // The columns are read back by position 0–8 in exactly this order. Changing the list means
        // changing the value(n) calls below.
        read.exec(QStringLiteral("SELECT \"datasetid\", \"artikelnummer\", \"einheit\", \"gewicht\", \"menge\", "
                                 "\"einzelpreis\", \"rabattgruppe\", \"warengruppe\", \"steuersatz\" FROM "
                                 "\"verkauf-artikel\" WHERE \"auftragnummer\" = '25001'"));
        if (read.lastError().isValid()) {
            state.SkipWithError(read.lastError().text().toUtf8().constData());
            return;
        }
        QList<QPair<qint64, OrderLine>> rows;
        while (read.next()) {
            OrderLine line;
            line.artikelnummer = read.value(1).toString();
            line.einheit = read.value(2).toString();
            line.gewicht = read.value(3).toDouble();
            line.menge = read.value(4).toInt();
            line.einzelPreis = read.value(5).toDouble();
            line.rabattgruppe = read.value(6).toString();
            line.warengruppe = read.value(7).toString();
            line.steuersatz = read.value(8).toDouble();
            // Customer, price group and the scale flag are set to the fixture's values because
            // this SELECT does not read them.
            line.kundenNummer = QStringLiteral("10007");
            line.preisgruppe = QStringLiteral("B");
            line.staffelpreis = true;
            rows.append({read.value(0).toLongLong(), line});
        }
        QSqlQuery write(connection);
        // One transaction covers all 200 line updates and the header update; the COMMIT comes
        // last.
        write.exec(QStringLiteral("BEGIN"));
        write.prepare(QStringLiteral("UPDATE \"verkauf-artikel\" SET \"rabatt\" = ?, \"gesamtpreis\" = ? WHERE "
                                     "\"datasetid\" = ?"));
        QList<OrderLine> priced;
        for (auto &[id, line] : rows) {
            PriceOrderLine(line, pricing);
            priced << line;
            write.addBindValue(line.rabatt);
            // The total is stored as an integer in units of 1/10000. For example, 1.2345 becomes
            // 12345, and llround rounds halves away from zero. Material is written the same way
            // below.
            write.addBindValue(qint64(std::llround(line.gesamtpreis * 10000)));
            write.addBindValue(id);
            write.exec();
        }
        // Of the sums, only material is written back to the header.
        const OrderSums sums = SumOrderLines(priced, 2.6, QStringLiteral("Versand,VER"));
        QSqlQuery header(connection);
        // The header uses its own query. The write query is reused for the COMMIT afterwards.
        header.prepare(QStringLiteral("UPDATE \"verkauf\" SET \"material\" = ? WHERE \"auftragnummer\" = '25001'"));
        header.addBindValue(qint64(std::llround(sums.material * 10000)));
        header.exec();
        write.exec(QStringLiteral("COMMIT"));
    }
}

void TotalsAfterOneChange(benchmark::State &state, DbEngine engine)
{
    OrderFixture order(engine);
    // first() positions the table on a line, because edit() below works on the current row.
    if (!order.ready || !order.lines->first()) {
        state.SkipWithError("order not ready");
        return;
    }
    int quantity = 1;
    for (auto _ : state) {
        // The quantity runs 2, 3, 4, 5, 1, 2, …, so each post differs from the previous value.
        quantity = quantity % 5 + 1;
        order.lines->edit();
        order.lines->findField(QStringLiteral("Menge"))->setValue(quantity);
        // A failed post skips the benchmark and the loop ends at its next check.
        if (!order.lines->post())
            state.SkipWithError("post failed");
    }
    // Unlike Reprice200, this reports the service's total count since it was created, not a
    // per-iteration difference.
    state.counters["MasterUpdates"] = order.service->MasterUpdates();
}

void TotalsAfterOneChangePlain(benchmark::State &state, DbEngine engine)
{
    OrderFixture order(engine);
    if (!order.ready) {
        state.SkipWithError("order not ready");
        return;
    }
    QSqlDatabase connection = order.fresh.db->connection();
    int quantity = 1;
    for (auto _ : state) {
        quantity = quantity % 5 + 1;
        QSqlQuery query(connection);
        // This updates the row whose datasetid is 1.
        query.prepare(QStringLiteral("UPDATE \"verkauf-artikel\" SET \"menge\" = ? WHERE \"datasetid\" = 1"));
        query.addBindValue(quantity);
        query.exec();
        // The same query object runs the SUM. exec with SQL text replaces the prepared UPDATE.
        query.exec(QStringLiteral("SELECT SUM(\"gesamtpreis\") FROM \"verkauf-artikel\" WHERE \"auftragnummer\" = "
                                  "'25001'"));
        if (!query.next()) {
            state.SkipWithError(query.lastError().text().toUtf8().constData());
            return;
        }
        // The sum of the stored integer totals goes straight into material, so no scaling by 10000
        // is needed in either direction.
        const qint64 sum = query.value(0).toLongLong();
        query.prepare(QStringLiteral("UPDATE \"verkauf\" SET \"material\" = ? WHERE \"auftragnummer\" = '25001'"));
        query.addBindValue(sum);
        query.exec();
    }
}

constexpr int kArticles = 500;
constexpr int kBookingLines = 10000;

QString ArticleNumber(int i)
{
    // The number is zero-padded to four digits: 7 becomes A-0007, and 499 becomes A-0499.
    return QStringLiteral("A-%1").arg(i, 4, 10, QLatin1Char('0'));
}

// The article and movement tables with 500 articles that keep stock and
// record movements.
bool PrepareStock(DbDatabase &db)
{
    // Any table that fails to create stops the setup with false.
    for (const char *table : {"Lager", "LagerBewegung", "LagerBewegungIntern"})
        if (!db.createTable(CatalogueEntryOfTable(QString::fromLatin1(table))->def))
            return false;
    // All 500 inserts share one transaction. A failed insert returns false before the commit.
    if (!db.beginTransaction())
        return false;
    for (int i = 0; i < kArticles; ++i) {
        // Each article starts at 100000 in both stock columns. The three flags pass through
        // ToStorageValue so each engine gets its own boolean form.
        if (!db.execSql(QStringLiteral("INSERT INTO \"Lager\" (\"Artikelnummer\", \"MengenEinheit\", "
                                       "\"MengenEinheit1\", \"Bestandsfuehrung\", \"Lagerstatistik\", "
                                       "\"Bestandmenge\", \"BestandMenge1\", \"LieferKundennummer1\", "
                                       "\"Liefaktiv1\") VALUES (?, 'ST', 'ST', ?, ?, 100000, 100000, '10020', ?)"),
                        {ArticleNumber(i), ToStorageValue(db.engine(), DbFieldType::Boolean, true),
                         ToStorageValue(db.engine(), DbFieldType::Boolean, true),
                         ToStorageValue(db.engine(), DbFieldType::Boolean, true)}))
            return false;
    }
    return db.commit();
}

// Line i: a sale of document 25000 + i / 10 booked from stock (even lines)
// or recorded as a movement only (odd lines).
QString BookingLine(int i)
{
    // Example: i = 3 gives "BUCHELAGERBEWEGUNG A-0003;25000;bench/1;1;0;0;ST;Verkauf", and i = 20
    // gives "BUCHELAGER A-0020;25002;…". Because 500 is even, an article's index has the same
    // parity as i. Even articles therefore receive only BUCHELAGER lines (20 each), and odd
    // articles only movement lines.
    return QStringLiteral("%1 %2;%3;bench/1;1;0;0;ST;Verkauf")
        .arg(i % 2 == 0 ? QStringLiteral("BUCHELAGER") : QStringLiteral("BUCHELAGERBEWEGUNG"),
             ArticleNumber(i % kArticles))
        .arg(25000 + i / 10);
}

void StockBookingBus(benchmark::State &state, DbEngine engine)
{
    double perSecond = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round runs with a fresh temporary directory as the current directory. The directory
        // is removed when work goes out of scope at the end of the round.
        QTemporaryDir work;
        QDir::setCurrent(work.path());
        FreshDatabase fresh(engine);
        if (!fresh.db || !PrepareStock(*fresh.db)) {
            state.SkipWithError("database not ready");
            return;
        }
        TMessageController bus;
        // The settings live only in memory. The Lager entry is written before the handler receives
        // the settings pointer.
        tZeb_MemIniFile settings(QString(), false, false, false);
        settings.WriteString(QStringLiteral("Lager"), QStringLiteral("keineBestandsführung"), QStringLiteral("0"));
        // The handler lives for the whole round, alongside the bus created just above.
        TKalvo_LagerHandler handler(fresh.db.get(), &settings);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kBookingLines; ++i) {
            // A command line that is not handled ends the benchmark immediately.
            if (!SendCommandLine(QStringLiteral("Lager"), BookingLine(i))) {
                state.SkipWithError("command not handled");
                return;
            }
        }
        perSecond = kBookingLines / (clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        QSqlQuery check(fresh.db->connection());
        // Only the 5000 even lines take one from stock: 500 × 100000 − 5000 = 49,995,000. The
        // comparison is exact, and the column names are unquoted lower case.
        if (!check.exec(QStringLiteral("SELECT SUM(bestandmenge) FROM lager")) || !check.next() ||
            check.value(0).toDouble() != 100000.0 * kArticles - kBookingLines / 2) {
            // The sum actually found is printed before skipping, to show how far off the booking
            // was.
            std::printf("stock sum %s\n", qUtf8Printable(check.value(0).toString()));
            state.SkipWithError("stock not booked");
            return;
        }
        fresh.db.reset();
        state.ResumeTiming();
    }
    state.counters["bookings_per_s"] = perSecond;
}

// One line with plain statements: the article read and changed, the
// movement row merged, in one transaction. Names in lower case, as the
// engine layer creates them on PostgreSQL.
bool PlainBooking(DbDatabase &db, int i)
{
    const bool fromStock = i % 2 == 0;
    const QString article = ArticleNumber(i % kArticles);
    const QString document = QString::number(25000 + i / 10);
    QSqlQuery query(db.connection());
    const bool sqlite = db.engine() == DbEngine::Sqlite;
    // On SQLite, BEGIN IMMEDIATE takes the write lock at the start. On PostgreSQL, the row is
    // locked by FOR UPDATE on the SELECT below.
    if (!query.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
        return false;
    query.prepare(QStringLiteral("SELECT bestandmenge, lagerstatistik FROM lager WHERE "
                                 "artikelnummer = ?") +
                  (sqlite ? QString() : QStringLiteral(" FOR UPDATE")));
    query.addBindValue(article);
    if (!query.exec() || !query.next())
        return false;
    // Odd lines leave the stock unchanged but still write it back and set letztebewegung.
    const double stock = query.value(0).toDouble() - (fromStock ? 1 : 0);
    query.prepare(QStringLiteral("UPDATE lager SET bestandmenge = ?, bestandmenge1 = ?, "
                                 "letztebewegung = ? WHERE artikelnummer = ?"));
    query.addBindValue(stock);
    query.addBindValue(stock);
    query.addBindValue(ToStorageValue(db.engine(), DbFieldType::DateTime, QDateTime::currentDateTime()));
    query.addBindValue(article);
    if (!query.exec())
        return false;
    query.prepare(QStringLiteral("SELECT datasetid, menge FROM lagerbewegung WHERE "
                                 "artikelnummer = ? AND auftragnummer = ?"));
    query.addBindValue(article);
    query.addBindValue(document);
    if (!query.exec())
        return false;
    if (query.next()) {
        const QVariant id = query.value(0);
        const double sum = query.value(1).toDouble() - 1;
        query.prepare(QStringLiteral("UPDATE lagerbewegung SET menge = ? WHERE datasetid = ?"));
        query.addBindValue(sum);
        query.addBindValue(id);
    } else {
        query.prepare(QStringLiteral("INSERT INTO lagerbewegung (artikelnummer, auftragnummer, "
                                     "menge, datum) VALUES (?, ?, -1, ?)"));
        query.addBindValue(article);
        query.addBindValue(document);
        query.addBindValue(ToStorageValue(db.engine(), DbFieldType::DateTime, QDateTime::currentDateTime()));
    }
    // The final write and the COMMIT must both succeed for the line to count.
    return query.exec() && query.exec(QStringLiteral("COMMIT"));
}

void StockBookingPlain(benchmark::State &state, DbEngine engine)
{
    double perSecond = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase fresh(engine);
        if (!fresh.db || !PrepareStock(*fresh.db)) {
            state.SkipWithError("database not ready");
            return;
        }
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kBookingLines; ++i) {
            if (!PlainBooking(*fresh.db, i)) {
                state.SkipWithError("plain booking failed");
                return;
            }
        }
        perSecond = kBookingLines / (clock.nsecsElapsed() / 1e9);
        state.PauseTiming();
        fresh.db.reset();
        state.ResumeTiming();
    }
    state.counters["bookings_per_s"] = perSecond;
}

constexpr int kBaseTeas = 20;

// 500 articles of which the first 20 are the recipe's base teas.
BlendRecipe PrepareBlend(DbDatabase &db)
{
    // If the stock setup fails, an empty recipe is returned. Callers detect this through
    // teas.size() != 20.
    BlendRecipe recipe;
    if (!PrepareStock(db))
        return recipe;
    for (int i = 0; i < kBaseTeas; ++i) {
        // Purchase prices run from 10 to 29 for A-0000 to A-0019. At 0.05 each, 0.05 × (10 + … +
        // 29) = 0.05 × 390 = 19.5, the price both blend benchmarks check.
        db.execSql(QStringLiteral("UPDATE \"Lager\" SET \"EinkaufspreisOhne\" = ? WHERE \"Artikelnummer\" = ?"),
                   {double(10 + i), ArticleNumber(i)});
        // Each tea carries 0.05, the same factor BlendPlain multiplies by.
        recipe.teas << BlendBaseTea{ArticleNumber(i), QStringLiteral("Tee"), 0.05, 0, 0};
    }
    recipe.gesamtMenge = 1;
    return recipe;
}

void BlendRecalculate(benchmark::State &state, DbEngine engine)
{
    FreshDatabase fresh(engine);
    BlendRecipe recipe = fresh.db ? PrepareBlend(*fresh.db) : BlendRecipe();
    if (recipe.teas.size() != kBaseTeas) {
        state.SkipWithError("database not ready");
        return;
    }
    for (auto _ : state) {
        // Only the recalculation call is timed, because the database and recipe are prepared once,
        // before the loop.
        const double price =
            RecalculateBlendRecipe(*fresh.db, QStringLiteral("Lager"), recipe, QStringLiteral("EinkaufsPreisOhne"));
        // A tolerance of 1e-9 allows for floating-point sums around 19.5.
        if (std::abs(price - 19.5) > 1e-9)
            state.SkipWithError("wrong blend price");
        benchmark::DoNotOptimize(price);
    }
}

void BlendPlain(benchmark::State &state, DbEngine engine)
{
    FreshDatabase fresh(engine);
    const BlendRecipe recipe = fresh.db ? PrepareBlend(*fresh.db) : BlendRecipe();
    if (recipe.teas.size() != kBaseTeas) {
        state.SkipWithError("database not ready");
        return;
    }
    // There are twenty UPPER(?) marks, one per base tea. Together with UPPER on the column, the
    // match ignores case on both sides.
    QStringList marks;
    for (int i = 0; i < kBaseTeas; ++i)
        marks << QStringLiteral("UPPER(?)");
    const QString sql = QStringLiteral("SELECT artikelnummer, einkaufspreisohne FROM lager WHERE "
                                       "UPPER(artikelnummer) IN (%1)")
                            .arg(marks.join(QStringLiteral(", ")));
    // On SQLite the price comes back scaled by 10000 (10 reads as 100000), so it is divided back.
    // On PostgreSQL it is used as read.
    const double scale = engine == DbEngine::Sqlite ? 10000.0 : 1.0;
    for (auto _ : state) {
        QSqlQuery query(fresh.db->connection());
        query.prepare(sql);
        for (const BlendBaseTea &tea : recipe.teas)
            query.addBindValue(tea.article);
        query.exec();
        double sum = 0;
        while (query.next())
            sum += 0.05 * query.value(1).toDouble() / scale;
        if (std::abs(sum - 19.5) > 1e-9)
            state.SkipWithError("wrong blend price");
        benchmark::DoNotOptimize(sum);
    }
}

void Register(DbEngine engine)
{
    const std::string e = engine == DbEngine::Sqlite ? "Sqlite" : "Postgres";
    // Real time is used because the work runs partly in the database server or the helper process,
    // which the CPU time of this process would miss.
    benchmark::RegisterBenchmark((e + "/Counter/TwoStations").c_str(), CounterTwoStations, engine)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((e + "/Counter/TwoStationsPlain").c_str(), CounterTwoStationsPlain, engine)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((e + "/FreshDatabase/TablesAndDemo").c_str(), TablesAndDemo, engine)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((e + "/FreshDatabase/PlainCreate").c_str(), PlainCreate, engine)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    using Bench = void (*)(benchmark::State &, DbEngine);
    // All four order benchmarks share 10 fixed iterations on the same fixture.
    const std::pair<const char *, Bench> orderBenches[] = {
        {"/Order/Reprice200", Reprice200},
        {"/Order/Reprice200Plain", Reprice200Plain},
        {"/Order/TotalsAfterOneChange", TotalsAfterOneChange},
        {"/Order/TotalsAfterOneChangePlain", TotalsAfterOneChangePlain}};
    for (const auto &[name, function] : orderBenches)
        benchmark::RegisterBenchmark((e + name).c_str(), function, engine)
            ->Iterations(10)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    // A stock round books 10,000 lines, so one iteration per variant is used.
    benchmark::RegisterBenchmark((e + "/StockBooking/Bus").c_str(), StockBookingBus, engine)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((e + "/StockBooking/Plain").c_str(), StockBookingPlain, engine)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The blend benchmarks set no Iterations, so the library picks the count.
    benchmark::RegisterBenchmark((e + "/Blend/Recalculate20").c_str(), BlendRecalculate, engine)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((e + "/Blend/Plain20").c_str(), BlendPlain, engine)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char **argv)
{
    // The application object must exist before applicationDirPath is called in HelperPath and
    // DemoFolder.
    QCoreApplication app(argc, argv);
    // Register is passed as the callback that registers every benchmark for one engine.
    return RunEngineBenchmarks(argc, argv, Register);
}
