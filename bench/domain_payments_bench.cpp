// Open items and payment files on SQLite and (when KALVO_PG_HOST/KALVO_PG_PORT
// name a server) PostgreSQL, each on a fresh database with 20,000 open items
// of 100.00 and their orders.
//
// Payments/CamtLoad10000 loads a camt.054 file of 10,000 payments (27-digit
// references as banks send them) and matches every payment with its item;
// Payments/CamtBook10000 then books them all ("Verbuchen": one transaction
// per payment, every fifth pays its item in full and marks its order).
// Payments/EsrLoad10000 loads an ESR file of 10,000 records and matches them.
// OpenItems/AddBrutto1000 creates 1,000 items through OPADDBRUTTO, as a batch
// of printed invoices does. Counter max_rss_mb is the process's peak memory
// after the run.
#include "BenchDatabase.h"
#include "core/Zeb_MessageController.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbSession.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTransaction.h"
#include "domain/Kalvo_Catalogue.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/Kalvo_OpenItems.h"
#include "domain/Kalvo_OrderHeader.h"
#include "domain/Kalvo_PaymentImport.h"
#include "reports/QrReference.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

// Number of open items seeded into each fresh world. The camt file references invoice
// kFirstInvoice + 2·i for i below kPayments, so its highest reference is 319998. That stays inside
// the seeded range of 300000 to 319999.
constexpr int kItems = 20000;
// Payments per file, and the exact count each run must match or book before it is counted as good.
constexpr int kPayments = 10000;
// Seeded invoices run from this number upward, so i = 7 gives invoice "300007" and order
// "A300007". AddBrutto uses 400000 and up, which keeps its invoices apart from these.
constexpr int kFirstInvoice = 300000;

// The peak resident size of the whole process so far, not of one benchmark, so a later benchmark
// reports at least the peak of an earlier one. On Linux ru_maxrss is in kilobytes, so 524288
// becomes 512.0 MB.
double MaxRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A fresh database with the open items and orders, the bus, the helper and
// the order handler; removed afterwards.
struct PaymentWorld {
    // Each step either succeeds or returns early with ready still false, and callers must check
    // ready before touching items. With count 0 no rows are inserted, which AddBrutto relies on to
    // start from an empty OPListe.
    explicit PaymentWorld(DbEngine engine, int count) : session(BenchSession(engine))
    {
        // For SQLite, the target is a file named "data" inside the temporary directory. For
        // PostgreSQL, it is "kp_" plus the first 20 of the 32 hex digits of a fresh UUID, so each
        // world gets a database name of its own.
        target = engine == DbEngine::Sqlite
                     ? dir.filePath(QStringLiteral("data"))
                     : QStringLiteral("kp_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        if (session.createDatabase(target))
            return;
        db = std::make_unique<DbDatabase>(session);
        db->setPath(target);
        // Both tables are created from their catalogue definitions. If either fails, db is dropped
        // so that nothing below can run against a half-built database.
        if (!db->open() || !db->createTable(CatalogueEntryOfTable(QStringLiteral("OPListe"))->def) ||
            !db->createTable(CatalogueEntryOfTable(QStringLiteral("Verkauf"))->def)) {
            db.reset();
            return;
        }
        {
            // All item and order rows go into one transaction, committed only after every insert
            // and post succeeded. Any failure returns before the commit and leaves ready false.
            DbTransaction transaction(*db);
            DbTable orders(db.get());
            orders.setTableName(QStringLiteral("Verkauf"));
            DbTable table(db.get());
            table.setTableName(QStringLiteral("OPListe"));
            if (!orders.open() || !table.open())
                return;
            // For i = 7, this inserts an item for invoice "300007" with order "A300007", Brutto
            // and Restbetrag 100.0 and status "OP", then an order row carrying the same two
            // numbers.
            for (int i = 0; i < count; ++i) {
                const QString invoice = QString::number(kFirstInvoice + i);
                if (!table.insert() || !table.fieldByName(QStringLiteral("RechnungNr"))->setValue(invoice) ||
                    !table.fieldByName(QStringLiteral("AuftragNummer"))->setValue(QStringLiteral("A") + invoice) ||
                    !table.fieldByName(QStringLiteral("Brutto"))->setValue(100.0) ||
                    !table.fieldByName(QStringLiteral("Restbetrag"))->setValue(100.0) ||
                    !table.fieldByName(QStringLiteral("ZahlStatus"))->setValue(QStringLiteral("OP")) || !table.post())
                    return;
                if (!orders.insert() ||
                    !orders.fieldByName(QStringLiteral("AuftragNummer"))->setValue(QStringLiteral("A") + invoice) ||
                    !orders.fieldByName(QStringLiteral("RechnungNr"))->setValue(invoice) || !orders.post())
                    return;
            }
            if (!transaction.commit())
                return;
        }
        // These are created only once the seeded data is committed. The world owns them until its
        // destructor.
        bus = std::make_unique<TMessageController>();
        helper = std::make_unique<TETVerkauf>();
        orderHandler = std::make_unique<TKalvo_OrderHandler>(db.get());
        // This is the table handed to TKalvo_PaymentImport and AddOpenItem. It is opened after the
        // commit, so it sees the seeded rows.
        items = std::make_unique<DbTable>(db.get());
        items->setTableName(QStringLiteral("OPListe"));
        if (!items->open())
            return;
        // The subscription is kept as a member so the hook stays attached to items for the world's
        // lifetime.
        store = AttachOpenItemStoreHook(*items);
        ready = true;
    }
    // Handles are released in a fixed order: the subscription before the table it hooks, and the
    // table and handlers before the database. Only PostgreSQL needs an explicit drop, because the
    // SQLite file lives inside dir and goes with it.
    ~PaymentWorld()
    {
        store.reset();
        items.reset();
        orderHandler.reset();
        helper.reset();
        bus.reset();
        db.reset();
        if (session.engine() == DbEngine::Postgres)
            session.dropDatabase(target);
    }
    // Returns the full path of the written file. It returns an empty string if the file cannot be
    // opened or fewer bytes than data holds were written, and callers treat that as not ready.
    QString write(const QString &name, const QByteArray &data)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return QString();
        return file.fileName();
    }

    // Declared first, so it is built from the initialiser list before the other members and
    // destroyed after them.
    DbSession session;
    // Holds the SQLite file and the written payment files. It is removed when the world is
    // destroyed.
    QTemporaryDir dir;
    QString target;
    std::unique_ptr<DbDatabase> db;
    std::unique_ptr<TMessageController> bus;
    std::unique_ptr<TETVerkauf> helper;
    std::unique_ptr<TKalvo_OrderHandler> orderHandler;
    std::unique_ptr<DbTable> items;
    DbSubscription store;
    bool ready = false;
};

// 10,000 payments on the items in order: every fifth 100.00, the others 30.00.
QByteArray CamtFile()
{
    // All payments sit in one credit entry. For payment i the amount is 100.00 when i % 5 == 0,
    // otherwise 30.00, and the reference points at invoice kFirstInvoice + 2·i. For example, i = 3
    // pays 30.00 on invoice 300006, and i = 5 pays 100.00 on invoice 300010. So only every other
    // seeded item is paid.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
                     "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.08\"><BkToCstmrDbtCdtNtfctn>"
                     "<Ntfctn><Ntry><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2025-03-18</Dt></BookgDt><NtryDtls>";
    for (int i = 0; i < kPayments; ++i)
        xml += QStringLiteral("<TxDtls><Refs><AcctSvcrRef>250318%1</AcctSvcrRef></Refs><Amt Ccy=\"CHF\">%2</Amt>"
                              "<RltdPties><Dbtr><Pty><Nm>Kunde %1</Nm></Pty></Dbtr></RltdPties><RmtInf><Strd>"
                              "<CdtrRefInf><Ref>%3</Ref></CdtrRefInf><AddtlRmtInf>?REJECT?0</AddtlRmtInf>"
                              "</Strd></RmtInf></TxDtls>")
                   .arg(i)
                   .arg(i % 5 == 0 ? QStringLiteral("100.00") : QStringLiteral("30.00"))
                   .arg(QrReferenceOfInvoice(QString::number(kFirstInvoice + 2 * i)))
                   .toUtf8();
    xml += "</NtryDtls></Ntry></Ntfctn></BkToCstmrDbtCdtNtfctn></Document>\n";
    return xml;
}

// One fixed-layout line per payment, each ended by CR LF, with a closing line after them. Unlike
// the camt file, record i refers to invoice kFirstInvoice + i, so consecutive items are hit.
QByteArray EsrFile()
{
    QByteArray esr;
    for (int i = 0; i < kPayments; ++i)
        esr += (QStringLiteral("002010001628") + QrReferenceOfInvoice(QString::number(kFirstInvoice + i)) +
                QStringLiteral("0000003000") + QStringLiteral("0000000000250318250318250318") +
                QString(25, QLatin1Char('0')) + QStringLiteral("\r\n"))
                   .toLatin1();
    esr += "999010001628999999999999999999999999999000030000000" + QByteArray(60, '0') + "\r\n";
    return esr;
}

// Each iteration builds a fresh world with timing paused, so seeding 20,000 items is not measured.
// With book set, Load runs untimed and only Book is timed, and result.updated must reach
// kPayments. Otherwise only Load is timed, and every row must carry a non-empty item.
void CamtLoadAndBook(benchmark::State &state, DbEngine engine, bool book)
{
    for (auto _ : state) {
        state.PauseTiming();
        PaymentWorld world(engine, kItems);
        const QString path = world.write(QStringLiteral("bank.xml"), CamtFile());
        // Stops the benchmark at the first world that could not be built or written.
        if (!world.ready || path.isEmpty()) {
            state.SkipWithError("database not ready");
            return;
        }
        TKalvo_PaymentImport import(*world.items);
        if (book) {
            if (!import.Load(path))
                state.SkipWithError("not loaded");
            state.ResumeTiming();
            const PaymentBookingResult result = import.Book();
            state.PauseTiming();
            if (result.updated != kPayments)
                state.SkipWithError("not every payment booked");
        } else {
            state.ResumeTiming();
            const bool loaded = import.Load(path);
            state.PauseTiming();
            int matched = 0;
            // An empty item on a row means the payment found no open item.
            for (const PaymentRow &row : import.Rows())
                matched += row.item.isEmpty() ? 0 : 1;
            if (!loaded || matched != kPayments)
                state.SkipWithError("not every payment matched");
        }
        state.ResumeTiming();
    }
    // Set once after the loop, so it reports the peak at the end of the run.
    state.counters["max_rss_mb"] = MaxRssMb();
}

// Wrappers give both modes the plain (State, DbEngine) signature that Register's table expects.
void CamtLoad(benchmark::State &state, DbEngine engine)
{
    CamtLoadAndBook(state, engine, false);
}

void CamtBook(benchmark::State &state, DbEngine engine)
{
    CamtLoadAndBook(state, engine, true);
}

// Only Load is timed. The check requires exactly kPayments rows and a matched item on the last
// row.
void EsrLoad(benchmark::State &state, DbEngine engine)
{
    for (auto _ : state) {
        state.PauseTiming();
        PaymentWorld world(engine, kItems);
        const QString path = world.write(QStringLiteral("bank.v11"), EsrFile());
        if (!world.ready || path.isEmpty()) {
            state.SkipWithError("database not ready");
            return;
        }
        TKalvo_PaymentImport import(*world.items);
        state.ResumeTiming();
        const bool loaded = import.Load(path);
        state.PauseTiming();
        if (!loaded || import.Rows().size() != kPayments || import.Rows().back().item.isEmpty())
            state.SkipWithError("not every record read");
        state.ResumeTiming();
    }
    state.counters["max_rss_mb"] = MaxRssMb();
}

// Starts from an empty OPListe, so after 1,000 calls both the success count and recordCount must
// be 1000. For i = 123, the line carries invoice 400123, order "A400123", customer K23 and amount
// 73, because amounts cycle through 50 to 149 and customers through 50 numbers.
void AddBrutto(benchmark::State &state, DbEngine engine)
{
    for (auto _ : state) {
        state.PauseTiming();
        PaymentWorld world(engine, 0);
        if (!world.ready) {
            state.SkipWithError("database not ready");
            return;
        }
        state.ResumeTiming();
        int added = 0;
        for (int i = 0; i < 1000; ++i)
            added +=
                AddOpenItem(*world.items,
                            QStringLiteral("%1|A%1|18.03.2025|RE|K%2|Kunde %2|Gasse 1|3000 Bern||%3|0|0|30|0||VK2|D")
                                .arg(400000 + i)
                                .arg(i % 50)
                                .arg(50 + i % 100),
                            QDate(2025, 3, 18))
                    ? 1
                    : 0;
        state.PauseTiming();
        if (added != 1000 || world.items->recordCount() != 1000)
            state.SkipWithError("items missing");
        state.ResumeTiming();
    }
}

// Names come out as, for example, "Sqlite/Payments/CamtLoad10000". One iteration each, since every
// iteration builds a 20,000-item database. Wall time is reported, which includes time spent
// waiting on the database server.
void Register(DbEngine engine)
{
    const std::string e = engine == DbEngine::Sqlite ? "Sqlite" : "Postgres";
    using Bench = void (*)(benchmark::State &, DbEngine);
    const std::pair<const char *, Bench> benches[] = {{"/Payments/CamtLoad10000", CamtLoad},
                                                      {"/Payments/CamtBook10000", CamtBook},
                                                      {"/Payments/EsrLoad10000", EsrLoad},
                                                      {"/OpenItems/AddBrutto1000", AddBrutto}};
    for (const auto &[name, function] : benches)
        benchmark::RegisterBenchmark((e + name).c_str(), function, engine)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

} // namespace

// The Qt application object lives for the whole run. Register is handed to RunEngineBenchmarks
// together with the command line.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return RunEngineBenchmarks(argc, argv, Register);
}
