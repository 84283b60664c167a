// Opening an order with 200 lines in the line mask of the order mask, on
// SQLite: OrderLines/Open200 moves the order table from one order of 200
// lines to another and lets the mask show them (the line list read, the
// grid filled, the line's fields shown); the time is per order opened, until
// the lines are on the screen. The target is below 200 ms.
#include "core/Zeb_MessageController.h"
#include "data/Zeb_DataSource.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbField.h"
#include "data/engine/Zeb_DbSession.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_Catalogue.h"
#include "domain/ui/Kalvo_LAAuftragPosFrame.h"
#include "ui/Zeb_EditTableFrame.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Each order gets this many lines; OpenOrder checks that the linked line table holds exactly this
// count before it measures anything.
constexpr int kLines = 200;
// Two orders, so every iteration of the benchmark moves the order table to a different order.
const char *const kOrders[] = {"250901", "250902"};

// Two orders of 200 lines each in a database of their own.
struct OrderDatabase {
    // The database is opened in the body, after dir exists. On any failure db is reset, and
    // OpenOrder treats that as a database that is not ready.
    OrderDatabase() : session(DbEngine::Sqlite)
    {
        db = std::make_unique<DbDatabase>(session);
        db->setPath(dir.filePath(QStringLiteral("data")));
        if (!db->open() || !fill())
            db.reset();
    }
    bool fill()
    {
        // Every table of the catalogue is created, and the first one that fails stops the fill.
        for (const KalvoTableEntry &entry : KalvoCatalogue()) {
            if (!db->createTable(entry.def))
                return false;
        }
        DbTable orders(db.get());
        orders.setTableName(QStringLiteral("Verkauf"));
        DbTable lines(db.get());
        lines.setTableName(QStringLiteral("Verkauf-Artikel"));
        if (!orders.open() || !lines.open())
            return false;
        // Each order header is posted before its lines. Posnummer runs 10, 20, up to 2000.
        // Artikelnummer cycles through GT-100 to GT-106, for example i=7 gives GT-100. Menge runs
        // from 1 to 5, and Gesamtpreis is 12 times Menge, so i=3 gives Menge 4 and 48.0.
        // Sonderpreis is true on every ninth line, which makes 22 per order.
        for (const char *number : kOrders) {
            if (!orders.insert())
                return false;
            orders.findField(QStringLiteral("AuftragNummer"))->setValue(QString::fromLatin1(number));
            orders.findField(QStringLiteral("RechnungName"))->setValue(QStringLiteral("Muster"));
            if (!orders.post())
                return false;
            for (int i = 1; i <= kLines; ++i) {
                if (!lines.insert())
                    return false;
                lines.findField(QStringLiteral("AuftragNummer"))->setValue(QString::fromLatin1(number));
                lines.findField(QStringLiteral("Posnummer"))->setValue(QString::number(i * 10));
                lines.findField(QStringLiteral("Artikelnummer"))->setValue(QStringLiteral("GT-%1").arg(100 + i % 7));
                lines.findField(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral("Grüntee %1").arg(i));
                lines.findField(QStringLiteral("Einheit"))->setValue(QStringLiteral("g"));
                lines.findField(QStringLiteral("Gewicht"))->setValue(100.0);
                lines.findField(QStringLiteral("Menge"))->setValue(1 + i % 5);
                lines.findField(QStringLiteral("EinzelPreis"))->setValue(0.12);
                lines.findField(QStringLiteral("Gesamtpreis"))->setValue(12.0 * (1 + i % 5));
                lines.findField(QStringLiteral("Sonderpreis"))->setValue(i % 9 == 0);
                if (!lines.post())
                    return false;
            }
        }
        return true;
    }
    // Members are destroyed in reverse order: db is released before dir deletes the folder that
    // holds the database.
    DbSession session;
    QTemporaryDir dir;
    std::unique_ptr<DbDatabase> db;
};

void OpenOrder(benchmark::State &state)
{
    OrderDatabase data;
    if (!data.db) {
        state.SkipWithError("database not ready");
        return;
    }
    TMessageController bus;
    DbTable orders(data.db.get());
    orders.setTableName(QStringLiteral("Verkauf"));
    DbTable lines(data.db.get());
    lines.setTableName(QStringLiteral("Verkauf-Artikel"));
    // Lines follow the current order through AuftragNummer, so after opening they hold only the
    // lines of the first order, which should number 200.
    lines.setMasterSource(&orders);
    lines.setMasterFields(QStringLiteral("AuftragNummer"));
    lines.setIndexFieldNames(QStringLiteral("AuftragNummer"));
    if (!orders.open() || !lines.open() || lines.recordCount() != kLines) {
        state.SkipWithError("orders not ready");
        return;
    }
    TZebDataSource source(nullptr, &lines);
    TKalvo_LAAuftragPosFrame frame;
    frame.InitMaskFrame(&source, nullptr, QStringLiteral("ETMaterialFrame1"));
    frame.resize(900, 700);
    frame.show();
    // The first show and fill run here, outside the timed loop.
    QCoreApplication::processEvents();
    qint64 shown = 0;
    for (auto _ : state) {
        // Moving on from the last order ends up on the first again, so the loop alternates: 250901
        // to 250902, then back to 250901.
        if (!orders.next() || orders.eof())
            orders.first();
        // Processing events lets the mask react to the order change, so the measured time includes
        // the refill of the grid.
        QCoreApplication::processEvents();
        // With kAvgIterations the counter is divided by the iteration count, so lines_shown
        // reports the rows per order opened, which should be 200.
        shown += frame.m_XDG_MainGrid->XDBGrid->model()->rowCount();
    }
    state.counters["lines_shown"] = benchmark::Counter(double(shown), benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is used only when the caller has not chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The mask writes its table settings below the current folder.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("OrderLines/Open200/Sqlite", OpenOrder)
        ->Iterations(40)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
