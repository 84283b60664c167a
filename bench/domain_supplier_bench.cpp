// A delivery note booked through the whole chain, on SQLite and (when
// KALVO_PG_HOST/KALVO_PG_PORT name a server) PostgreSQL.
//
// Receipt/DeliveryNote100 books a delivery note of 100 lines as the receipt
// window does: each line goes as LAGERZUGANG through the bus to the article
// table's handler, which passes it to the order list (the plain order or the
// contract call-off of the line is found by its order-reference prefix,
// marked delivered, and a call-off's contract takes the delivered sums and
// the article its contract rest) and then raises the article's stock and
// records the movement. Half the lines are plain orders, half call-offs of
// a contract each. The time is that of the booking alone (preparing and
// removing the database are left out); counters lines_per_s and
// booking_cpu_ms (processor time of the booking). The run fails
// unless every line, order, contract and stock is booked.
#include "BenchDatabase.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MessageController.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSession.h"
#include "data/engine/Zeb_DbValueCodec.h"
#include "domain/Kalvo_Catalogue.h"
#include "domain/Kalvo_LagerHandler.h"
#include "domain/Kalvo_StockReceipt.h"
#include "domain/Kalvo_SupplierOrders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int kLines = 100;

QString ArticleNumber(int i)
{
    return QStringLiteral("A-%1").arg(i, 3, 10, QLatin1Char('0'));
}

QString Contract(int i)
{
    return i % 2 == 1 ? QStringLiteral("K-%1").arg(i) : QString();
}

// 100 articles keeping stock; article i has an order of 2 packs of 1 kg
// (reference "LS-BENCH/i"): a plain one for even i, for odd i a call-off of
// the open contract K-i over 10 packs.
bool Prepare(DbDatabase &db)
{
    for (const char *table : {"Lager", "LagerBewegung", "LagerBewegungIntern", "LagerLieferschein", "LagerAbruf"})
        if (!db.createTable(CatalogueEntryOfTable(QString::fromLatin1(table))->def))
            return false;
    const QVariant yes = ToStorageValue(db.engine(), DbFieldType::Boolean, true);
    const QVariant no = ToStorageValue(db.engine(), DbFieldType::Boolean, false);
    if (!db.beginTransaction())
        return false;
    for (int i = 0; i < kLines; ++i) {
        const QString article = ArticleNumber(i);
        if (!db.execSql(
                QStringLiteral("INSERT INTO \"Lager\" (\"Artikelnummer\", \"MengenEinheit\", "
                               "\"MengenEinheit1\", \"Bestandsfuehrung\", \"Lagerstatistik\", \"Bestandmenge\", "
                               "\"BestandMenge1\", \"LieferKundennummer\", \"LieferKundennummer1\", "
                               "\"Liefaktiv1\") VALUES (?, 'kg', 'kg', ?, ?, 10, 10, '10020', '10020', ?)"),
                {article, yes, yes, yes}))
            return false;
        const QString order = QStringLiteral(
            "INSERT INTO \"LagerLieferschein\" (\"ArtikelNummer\", \"KundenNummer\", \"Li_Index\", \"Kontrakt\", "
            "\"KontraktNr\", \"Status\", \"Bestellref\", \"Bestellmenge\", \"Bestellgewicht\", \"Bestelleinheit\", "
            "\"KontraktMenge\", \"KontraktGewicht\", \"KontraktGesamtGewicht\", \"Restmenge\", \"Restgewicht\", "
            "\"Liefermenge\", \"Liefergewicht\") VALUES (?, '10020', 1, ?, ?, ?, ?, ?, 1, 'kg', ?, ?, ?, ?, ?, 0, 0)");
        if (i % 2 == 1 && !db.execSql(order, {article, yes, Contract(i), QStringLiteral("KO"), QString(), 0, 10, 1.0,
                                              10.0, 10, 10.0}))
            return false;
        if (!db.execSql(order, {article, no, Contract(i), QStringLiteral("R"), QStringLiteral("LS-BENCH/%1").arg(i), 2,
                                0, 0.0, 0.0, 0, 0.0}))
            return false;
    }
    return db.commit();
}

bool AllBooked(DbDatabase &db)
{
    DbQuery check(&db);
    check.setSql(QStringLiteral("SELECT COUNT(*) FROM \"LagerLieferschein\" WHERE \"Status\" = 'OK' AND "
                                "\"Liefermenge\" = 2"));
    if (!check.open() || check.values().value(0).toInt() != kLines)
        return false;
    check.setSql(QStringLiteral("SELECT COUNT(*) FROM \"LagerLieferschein\" WHERE \"Status\" = 'KO' AND "
                                "\"Liefermenge\" = 2 AND \"Restgewicht\" = 8"));
    if (!check.open() || check.values().value(0).toInt() != kLines / 2)
        return false;
    check.setSql(QStringLiteral("SELECT SUM(\"Bestandmenge\") FROM \"Lager\""));
    return check.open() && check.values().value(0).toDouble() == 12.0 * kLines;
}

// The processor time of this thread: the booking's own cost, whatever else
// the machine runs.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

void DeliveryNote100(benchmark::State &state, DbEngine engine)
{
    double perSecond = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        QTemporaryDir work;
        QDir::setCurrent(work.path());
        FreshDatabase fresh(engine);
        if (!fresh.db || !Prepare(*fresh.db)) {
            state.SkipWithError("database not ready");
            return;
        }
        TMessageController bus;
        tZeb_MemIniFile settings(QString(), false, false, false);
        settings.WriteString(QStringLiteral("Lager"), QStringLiteral("keineBestandsführung"), QStringLiteral("0"));
        TKalvo_LagerHandler articles(fresh.db.get(), &settings);
        TKalvo_SupplierOrderHandler orders(QStringLiteral("LagerLieferschein"), fresh.db.get(), &settings);
        TKalvo_SupplierOrderHandler callOffs(QStringLiteral("LagerAbruf"), fresh.db.get(), &settings);
        StockReceipt receipt(ReceiptSettings::Read(&settings));
        receipt.deliveryNote = QStringLiteral("LS-4711");
        receipt.ownReference = QStringLiteral("LS-BENCH/");
        for (int i = 0; i < kLines; ++i) {
            receipt.input = {false, ArticleNumber(i), 2, -1, 1, QStringLiteral("kg"), QStringLiteral("1"), Contract(i)};
            receipt.AddLine();
        }
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = ThreadCpuSeconds();
        const ReceiptSummary summary = receipt.Book();
        const double seconds = clock.nsecsElapsed() / 1e9;
        cpuSeconds = ThreadCpuSeconds() - cpuBefore;
        state.SetIterationTime(seconds);
        perSecond = kLines / seconds;
        if (summary.sent != kLines || summary.deliveryNotes != kLines || summary.stock != kLines ||
            !AllBooked(*fresh.db)) {
            std::printf("sent %d, delivery notes %d, stock %d\n", summary.sent, summary.deliveryNotes, summary.stock);
            state.SkipWithError("delivery note not booked");
            return;
        }
    }
    state.counters["lines_per_s"] = perSecond;
    state.counters["booking_cpu_ms"] = cpuSeconds * 1000;
}

void Register(DbEngine engine)
{
    const std::string e = engine == DbEngine::Sqlite ? "Sqlite" : "Postgres";
    benchmark::RegisterBenchmark((e + "/Receipt/DeliveryNote100").c_str(), DeliveryNote100, engine)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return RunEngineBenchmarks(argc, argv, Register);
}
