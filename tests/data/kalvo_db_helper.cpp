// A second station for the tests: edits a record, draws numbers from a
// counter record or draws keys from a table's auto-increment counter, driven
// through standard input and output.
//
//   kalvo_db_helper sqlite|postgres <folder|database> edit <table> <DatasetID>
//       prints EDITING (or ERROR <code>), then obeys the lines
//       post / cancel / exit, answering POSTED / CANCELLED
//   kalvo_db_helper sqlite|postgres <folder|database> draw <count>
//       draws <count> numbers from Zaehler (Name 'Rechnung', field Wert),
//       one line per number
//   kalvo_db_helper sqlite|postgres <folder|database> autoinc <table> <count>
//       draws <count> keys with GetAutoIncValue(table, advance), one line per key
// The PostgreSQL settings come from KALVO_PG_HOST, KALVO_PG_PORT, KALVO_PG_USER.
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbRowUpdate.h"
#include "data/engine/Zeb_DbTable.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void Say(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

int Edit(DbDatabase &db, const QString &tableName, const QString &key)
{
    DbTable table(&db);
    table.setTableName(tableName);
    if (!table.open() || !table.findKey({key})) {
        Say(QStringLiteral("ERROR %1 %2").arg(table.lastError().code()).arg(table.lastError().message()));
        return 1;
    }
    if (!table.edit()) {
        Say(QStringLiteral("ERROR %1").arg(table.lastError().code()));
        return 0;
    }
    Say(QStringLiteral("EDITING"));
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "post") {
            table.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("vom Helfer"));
            Say(table.post() ? QStringLiteral("POSTED") : QStringLiteral("ERROR %1").arg(table.lastError().code()));
        } else if (line == "cancel") {
            Say(table.cancel() ? QStringLiteral("CANCELLED")
                               : QStringLiteral("ERROR %1").arg(table.lastError().code()));
        } else if (line == "exit") {
            return 0;
        }
    }
    return 0;
}

int Draw(DbDatabase &db, int count)
{
    for (int i = 0; i < count; ++i) {
        qint64 drawn = 0;
        const EDatabaseError error =
            UpdateRowAtomically(db, QStringLiteral("Zaehler"), {QStringLiteral("Name")}, {QStringLiteral("Rechnung")},
                                [&drawn](DbRecordValues &record) {
                                    drawn = record.value(QStringLiteral("Wert")).toLongLong() + 1;
                                    return record.setValue(QStringLiteral("Wert"), drawn);
                                });
        if (error) {
            Say(QStringLiteral("ERROR %1 %2").arg(error.code()).arg(error.message()));
            return 1;
        }
        Say(QString::number(drawn));
    }
    return 0;
}

int DrawKeys(DbDatabase &db, const QString &tableName, int count)
{
    DbTable table(&db);
    table.setTableName(tableName);
    if (!table.open()) {
        Say(QStringLiteral("ERROR %1 %2").arg(table.lastError().code()).arg(table.lastError().message()));
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const qint64 key = GetAutoIncValue(&table, true);
        if (key == 0) {
            Say(QStringLiteral("ERROR %1 %2").arg(table.lastError().code()).arg(table.lastError().message()));
            return 1;
        }
        Say(QString::number(key));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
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
        Say(QStringLiteral("ERROR %1 %2").arg(db.lastError().code()).arg(db.lastError().message()));
        return 1;
    }
    if (args[3] == QLatin1String("edit") && args.size() == 6)
        return Edit(db, args[4], args[5]);
    if (args[3] == QLatin1String("draw") && args.size() == 5)
        return Draw(db, args[4].toInt());
    if (args[3] == QLatin1String("autoinc") && args.size() == 6)
        return DrawKeys(db, args[4], args[5].toInt());
    Say(QStringLiteral("ERROR usage"));
    return 2;
}
