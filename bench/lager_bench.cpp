// Moving through the articles in the article mask with every detail list
// linked (movements, internal movements, special prices), on SQLite and
// (when KALVO_PG_HOST/KALVO_PG_PORT name a server) PostgreSQL.
//
// ArticleMask/Move100 moves the mask's article table through 100 articles
// (the demo articles and copies of them, each with movements), showing the
// record and rereading the lists at each move; the time is per move (the
// counter moves). Its plain twin ArticleMask/Move100Plain moves the same
// table and runs the three list statements through plain QSqlQuery, reading
// their rows, without mask, controls or grid models: what the lists cost at
// the least. Its statements name tables and fields as the engine layer
// stores them (lower case), so that they run on both engines.
#include "BenchDatabase.h"
#include "core/Zeb_MessageController.h"
#include "data/Zeb_DataSource.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbField.h"
#include "data/engine/Zeb_DbSession.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_Article.h"
#include "domain/Kalvo_Catalogue.h"
#include "domain/Kalvo_DemoLoader.h"
#include "domain/Kalvo_StockBooking.h"
#include "domain/ui/Kalvo_LALagerFrame.h"
#include "domain/ui/Kalvo_QueryList.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kArticles = 100;

QString DemoFolder()
{
    const QString configured = qEnvironmentVariable("KALVO_DEMO_DIR");
    return configured.isEmpty()
               ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../install/demo"))
               : configured;
}

// A database of its own with the business tables, the demo data and copies
// of the demo articles up to 100, each copy with three movements.
struct ArticleDatabase {
    explicit ArticleDatabase(DbEngine engine) : session(BenchSession(engine))
    {
        target = engine == DbEngine::Sqlite
                     ? dir.filePath(QStringLiteral("data"))
                     : QStringLiteral("kl_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        if (session.createDatabase(target))
            return;
        db = std::make_unique<DbDatabase>(session);
        db->setPath(target);
        if (!db->open() || !fill()) {
            std::fprintf(stderr, "%s\n", qPrintable(db->lastError().text()));
            db.reset();
        }
    }
    ~ArticleDatabase()
    {
        db.reset();
        if (session.engine() == DbEngine::Postgres)
            session.dropDatabase(target);
    }
    bool fill()
    {
        for (const KalvoTableEntry &entry : KalvoCatalogue()) {
            if (!db->createTable(entry.def))
                return false;
        }
        if (!LoadDemoData(*db, DemoFolder(), nullptr).error.isEmpty())
            return false;
        DbTable lager(db.get());
        lager.setTableName(QStringLiteral("Lager"));
        DbTable movements(db.get());
        movements.setTableName(QStringLiteral("LagerBewegung"));
        if (!lager.open() || !movements.open())
            return false;
        QList<QVariantList> demo;
        for (bool more = lager.first(); more && !lager.eof(); more = lager.next())
            demo << lager.values();
        const int number = lager.findField(QStringLiteral("Artikelnummer"))->index();
        for (int i = int(demo.size()); i < kArticles; ++i) {
            const QVariantList &source = demo[i % demo.size()];
            const QString article = source[number].toString() + QStringLiteral("-K%1").arg(i);
            if (!lager.insert())
                return false;
            for (int f = 0; f < source.size(); ++f) {
                if (lager.field(f)->type() != DbFieldType::AutoInc)
                    lager.field(f)->setValue(f == number ? QVariant(article) : source[f]);
            }
            if (!lager.post())
                return false;
            for (int m = 0; m < 3; ++m) {
                if (!movements.insert())
                    return false;
                movements.findField(QStringLiteral("ArtikelNummer"))->setValue(article);
                movements.findField(QStringLiteral("AuftragNummer"))
                    ->setValue(QStringLiteral("B-%1/%2").arg(i).arg(m == 0 ? QStringLiteral("Zugang") : "A"));
                movements.findField(QStringLiteral("Menge"))->setValue(m == 0 ? 5 : -1);
                movements.findField(QStringLiteral("DATUM"))->setValue(QDateTime::currentDateTime().addDays(-m));
                if (!movements.post())
                    return false;
            }
        }
        return true;
    }
    DbSession session;
    QTemporaryDir dir;
    QString target;
    std::unique_ptr<DbDatabase> db;
};

// The next article, from the first again after the last.
void Move(DbTable &lager)
{
    if (!lager.next() || lager.eof())
        lager.first();
}

void MaskMove(benchmark::State &state, DbEngine engine)
{
    ArticleDatabase data(engine);
    if (!data.db) {
        state.SkipWithError("database not ready");
        return;
    }
    TMessageController bus;
    DbTable lager(data.db.get());
    lager.setTableName(QStringLiteral("Lager"));
    if (!lager.open() || lager.recordCount() != kArticles) {
        state.SkipWithError("articles not ready");
        return;
    }
    TZebDataSource source(nullptr, &lager);
    TKalvo_LALagerFrame frame;
    frame.InitMaskFrame(&source, nullptr, QString());
    frame.resize(1500, 950);
    frame.show();
    QCoreApplication::processEvents();
    qint64 moves = 0;
    qint64 shownRows = 0;
    for (auto _ : state) {
        Move(lager);
        // The lists are read as a shown view reads them.
        QCoreApplication::processEvents();
        shownRows += frame.Movements->RowCount() + frame.SpecialPrices->RowCount();
        ++moves;
    }
    state.counters["moves"] = double(moves);
    state.counters["list_rows"] = benchmark::Counter(double(shownRows), benchmark::Counter::kAvgIterations);
}

void PlainMove(benchmark::State &state, DbEngine engine)
{
    ArticleDatabase data(engine);
    if (!data.db) {
        state.SkipWithError("database not ready");
        return;
    }
    DbTable lager(data.db.get());
    lager.setTableName(QStringLiteral("Lager"));
    if (!lager.open() || lager.recordCount() != kArticles) {
        state.SkipWithError("articles not ready");
        return;
    }
    const LagerSettings settings;
    QSqlDatabase &sql = data.db->connection();
    qint64 rows = 0;
    for (auto _ : state) {
        Move(lager);
        const QString article = lager.findField(QStringLiteral("Artikelnummer"))->asString();
        for (bool internal : {false, true}) {
            const MovementFilter filter = MovementFilterStatement(0, article, false, internal, settings);
            QSqlQuery query(sql);
            query.prepare(filter.sql.toLower());
            query.addBindValue(article);
            query.exec();
            while (query.next())
                ++rows;
        }
        const ArticleStatement special = SpecialPricesOfArticle(article);
        QSqlQuery query(sql);
        query.prepare(special.sql.toLower());
        query.addBindValue(article);
        query.exec();
        while (query.next())
            ++rows;
    }
    state.counters["list_rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}

void Register(DbEngine engine)
{
    const QString suffix = engine == DbEngine::Sqlite ? QStringLiteral("/Sqlite") : QStringLiteral("/Postgres");
    benchmark::RegisterBenchmark(("ArticleMask/Move100" + suffix).toStdString().c_str(),
                                 [engine](benchmark::State &state) { MaskMove(state, engine); })
        ->Iterations(kArticles)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("ArticleMask/Move100Plain" + suffix).toStdString().c_str(),
                                 [engine](benchmark::State &state) { PlainMove(state, engine); })
        ->Iterations(kArticles)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The mask writes its table settings below the current folder: a folder
    // of the run's own, not the caller's.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    return RunEngineBenchmarks(argc, argv, Register);
}
