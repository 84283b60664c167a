#include "BackupModuleFixture.h"

#include <QProcess>
#include <signal.h>

namespace {

QString HelperPath()
{
    return BuildDir() + QStringLiteral("/tests/kalvo_backup_helper");
}

} // namespace

// A second process runs the backup or restore and is killed with SIGKILL at
// its second step; the database and the backup folder are then looked at.
class BackupKillTest : public BackupModuleTest {
protected:
    std::unique_ptr<QProcess> startHelper(const QString &mode, const QStringList &tables)
    {
        auto helper = std::make_unique<QProcess>();
        helper->start(HelperPath(),
                      {engine() == DbEngine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"),
                       handle->target(), folder(), mode, tables.join(QLatin1Char(','))});
        EXPECT_TRUE(helper->waitForStarted(10000));
        return helper;
    }
    // Waits for the helper's pause at its second step, then kills it.
    void killAtSecondStep(QProcess &helper)
    {
        QString output;
        const bool paused = WaitUntil(
            [&] {
                output += QString::fromUtf8(helper.readAllStandardOutput());
                return output.contains(QLatin1String("AT 2")) || helper.state() == QProcess::NotRunning;
            },
            30000);
        ASSERT_TRUE(paused && output.contains(QLatin1String("AT 2"))) << output.toStdString();
        ::kill(pid_t(helper.processId()), SIGKILL);
        ASSERT_TRUE(helper.waitForFinished(10000));
        EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
    }
};

TEST_P(BackupKillTest, KilledRestoreLeavesEveryTableAsBefore)
{
    ASSERT_TRUE(backup->Backup(threeTables, true, true, false, true));
    ASSERT_TRUE(send(QStringLiteral("LOADBACKUP"), backup->BackupList().first()));
    ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM \"Kunden\" WHERE \"KundenNr\" <> 'K2'")));
    ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM \"Positionen\" WHERE \"BestellNr\" > 10")));
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Bestellungen\" VALUES (999, 'K2', 0)")));
    const qint64 before[] = {count(QStringLiteral("Kunden")), count(QStringLiteral("Bestellungen")),
                             count(QStringLiteral("Positionen"))};
    ASSERT_EQ(before[0], 1);
    // The helper is at the second table: the first one is already rewritten
    // inside its transaction.
    const auto helper = startHelper(QStringLiteral("restore"), threeTables);
    killAtSecondStep(*helper);
    EXPECT_EQ(count(QStringLiteral("Kunden")), before[0]);
    EXPECT_EQ(count(QStringLiteral("Bestellungen")), before[1]);
    EXPECT_EQ(count(QStringLiteral("Positionen")), before[2]);

    // The same restore run to its end does bring the rows back.
    const auto finishing = startHelper(QStringLiteral("restore"), threeTables);
    QByteArray output;
    ASSERT_TRUE(WaitUntil(
        [&] {
            output += finishing->readAllStandardOutput();
            return output.contains("AT 2") || finishing->state() == QProcess::NotRunning;
        },
        30000));
    finishing->write("go\n");
    ASSERT_TRUE(finishing->waitForFinished(30000));
    output += finishing->readAllStandardOutput();
    EXPECT_EQ(finishing->exitCode(), 0) << output.toStdString();
    EXPECT_EQ(count(QStringLiteral("Kunden")), 5);
    EXPECT_EQ(count(QStringLiteral("Bestellungen")), 40);
}

TEST_P(BackupKillTest, KilledBackupLeavesNoArchiveToOffer)
{
    const auto helper = startHelper(QStringLiteral("backup"), threeTables);
    killAtSecondStep(*helper);
    // Whatever the killed run left in the folder, no backup is listed.
    EXPECT_FALSE(QDir(folder()).entryList(QDir::Files).isEmpty());
    const QStringList list = backup->BackupList();
    for (const QString &path : list)
        EXPECT_TRUE(path.endsWith(QLatin1String("/LastBackup"))) << path.toStdString();
}

KALVO_INSTANTIATE_ENGINES(BackupKillTest);
