// A second process for the backup tests, to be killed in the middle of a run.
//
//   kalvo_backup_helper sqlite|postgres <folder|database> <backup folder> restore <tables>
//       restores the tables (comma list) from their files in the backup folder
//   kalvo_backup_helper sqlite|postgres <folder|database> <backup folder> backup <tables>
//       copies the tables into the backup folder and packs them into a dated archive
// Each prints "AT <n>" when the n-th step starts (the second table of a
// restore, the second entry of an archive) and waits there for a line on
// standard input, then prints DONE. The PostgreSQL settings come from
// KALVO_PG_HOST, KALVO_PG_PORT, KALVO_PG_USER, KALVO_PG_PASSWORD.
#include "maintenance/Zeb_BackupArchive.h"
#include "maintenance/Zeb_BackupPlan.h"
#include "maintenance/Zeb_BackupRun.h"

#include <QCoreApplication>
#include <QDir>
#include <iostream>
#include <string>

namespace {

void Say(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

void PauseAt(int step)
{
    if (step != 2)
        return;
    Say(QStringLiteral("AT %1").arg(step));
    std::string go;
    std::getline(std::cin, go);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        Say(QStringLiteral("ERROR usage"));
        return 2;
    }
    const DbEngine engine = args[1] == QLatin1String("postgres") ? DbEngine::Postgres : DbEngine::Sqlite;
    DbSession session(engine);
    session.setTimeoutMs(20000);
    if (engine == DbEngine::Postgres) {
        session.setHostName(qEnvironmentVariable("KALVO_PG_HOST"));
        session.setPort(qEnvironmentVariable("KALVO_PG_PORT").toInt());
        session.setUserName(qEnvironmentVariable("KALVO_PG_USER", QStringLiteral("postgres")));
        session.setPassword(qEnvironmentVariable("KALVO_PG_PASSWORD"));
    }
    const TDatabasePlace live{session, QString(), args[2]};
    const QString folder = args[3];
    const QStringList tables = args[5].split(QLatin1Char(','));
    QString error;
    if (args[4] == QLatin1String("restore")) {
        RestoreTablesFromFolder(
            live, folder, tables, true,
            [](int table, int percent, const QString &) {
                if (percent == 0)
                    PauseAt(table);
            },
            &error);
    } else {
        BackupTablesToFolder(live, folder, tables, true, false, {}, &error);
        QList<TArchiveEntry> entries;
        for (const QString &table : tables)
            entries << TArchiveEntry{TableFilePath(folder, table), table + QLatin1String(kTableFileExtension)};
        TArchiveCallbacks callbacks;
        callbacks.progress = [](int entry, int, const QString &) { PauseAt(entry); };
        WriteZipArchive(QDir(folder).filePath(BackupName(QDateTime::currentDateTime()) + QStringLiteral(".zip")),
                        QStringLiteral("test"), entries, callbacks, &error);
    }
    Say(error.isEmpty() ? QStringLiteral("DONE") : QStringLiteral("ERROR ") + error);
    return error.isEmpty() ? 0 : 1;
}
