// A second station for the domain tests and benchmarks: draws numbers from a
// master-data counter through GetStammWert.
//
//   kalvo_domain_helper sqlite|postgres <folder|database> stamm <key> <count>
//       prints READY, waits for a line on standard input, then draws <count>
//       numbers (one line each; ERROR on a failed draw)
//   kalvo_domain_helper sqlite|postgres <folder|database> plain <key> <count>
//       the same, raising the column value of the one row of bench_counter
//       with a plain UPDATE ... RETURNING (the benchmark's plain twin)
//   kalvo_domain_helper sqlite|postgres <folder|database> buche <article> <count>
//       the same, booking one piece of the article <count> times as sales of
//       document 25001 (BUCHELAGER, stock kept, one line OK each)
// The PostgreSQL settings come from KALVO_PG_HOST, KALVO_PG_PORT, KALVO_PG_USER.
#include "core/Zeb_IniFiles.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "domain/Kalvo_Stammdaten.h"
#include "domain/Kalvo_StockBooking.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <iostream>
#include <string>

namespace {

void Say(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

int BookPieces(DbDatabase &db, const QString &article, int count)
{
    tZeb_MemIniFile ini(QString(), false, false, false);
    LagerSettings settings = LagerSettings::Read(&ini);
    settings.keineBestandsfuehrung = false;
    const StockBookingLine line = StockBookingLine::Parse(article + QStringLiteral(";25001;helfer/9;1;0;0;ST;Verkauf"));
    for (int i = 0; i < count; ++i) {
        QString error;
        if (BookStock(db, QStringLiteral("Lager"), line, settings, &error) != BookingOutcome::Booked) {
            Say(QStringLiteral("ERROR book %1 %2").arg(i).arg(error));
            return 1;
        }
        Say(QStringLiteral("OK"));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool plain = args.value(3) == QLatin1String("plain");
    const bool book = args.value(3) == QLatin1String("buche");
    if (args.size() != 6 || (args[3] != QLatin1String("stamm") && !plain && !book)) {
        Say(QStringLiteral("ERROR usage"));
        return 2;
    }
    const DbEngine engine = args[1] == QLatin1String("postgres") ? DbEngine::Postgres : DbEngine::Sqlite;
    DbSession session(engine);
    session.setTimeoutMs(20000);
    session.setStation(9);
    if (engine == DbEngine::Postgres) {
        session.setHostName(qEnvironmentVariable("KALVO_PG_HOST"));
        session.setPort(qEnvironmentVariable("KALVO_PG_PORT").toInt());
        session.setUserName(qEnvironmentVariable("KALVO_PG_USER", QStringLiteral("postgres")));
        session.setPassword(qEnvironmentVariable("KALVO_PG_PASSWORD"));
    }
    DbDatabase db(session);
    db.setPath(args[2]);
    if (!db.open()) {
        Say(QStringLiteral("ERROR %1").arg(db.lastError().text()));
        return 1;
    }
    Say(QStringLiteral("READY"));
    std::string go;
    std::getline(std::cin, go);
    const int count = args[5].toInt();
    if (book)
        return BookPieces(db, args[4], count);
    for (int i = 0; i < count; ++i) {
        QString drawn;
        if (plain) {
            QSqlQuery query(db.connection());
            if (query.exec(QStringLiteral("UPDATE bench_counter SET value = value + 1 RETURNING value")) &&
                query.next())
                drawn = query.value(0).toString();
        } else {
            drawn = GetStammWert(db, args[4], true, false);
        }
        if (drawn.isEmpty()) {
            Say(QStringLiteral("ERROR draw %1").arg(i));
            return 1;
        }
        Say(drawn);
    }
    return 0;
}
