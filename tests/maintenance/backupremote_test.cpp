/*
 * Runs this process's backup module as the backup server of a loopback station network and tests
 * it against separate station processes. The first remote backup window is accepted, a second is
 * rejected, and a closing window's entry goes away. SetUp rebuilds the station network with the
 * role "BackupServer" and a network key, then rebuilds the backup module on top of it.
 * startStation launches the station program with this server's broadcast port and key. answerOf
 * reads that program's first output line.
 */
#include "BackupModuleFixture.h"

#include <QProcess>

// This process is the backup server of a loopback station network; stations
// in other processes open the backup window against it.
class BackupRemoteTest : public BackupModuleTest {
protected:
    void SetUp() override
    {
        BackupModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The backup module was built with a pointer to the station network, so it is released
        // before the network.
        backup.reset();
        stations.reset();
        server = LoopbackStations();
        server.appType = QStringLiteral("BackupServer");
        // The same key is handed to every station started below; the station network is built with
        // it.
        server.networkKey = "backup-test-key";
        stations = std::make_unique<TZeb_UDP_DataModul>(server, OwnAppIdent(server.appType));
        backup = std::make_unique<TZeb_DB_BackupDatamodul>(module.get(), stations.get(), nullptr, 0);
    }

    std::unique_ptr<QProcess> startStation()
    {
        auto station = std::make_unique<QProcess>();
        // The arguments follow the station program's usage: broadcast port, connection port, key.
        // A fresh free port per call lets two stations run side by side.
        station->start(BuildDir() + QStringLiteral("/tests/kalvo_backup_station"),
                       {QString::number(server.broadcastPort), QString::number(FreeLoopbackPort()),
                        QString::fromUtf8(server.networkKey)});
        EXPECT_TRUE(station->waitForStarted(10000));
        return station;
    }
    // The station's first answer line, events of this process running meanwhile.
    QString answerOf(QProcess &station)
    {
        QByteArray output;
        WaitUntil(
            [&] {
                output += station.readAllStandardOutput();
                // Stops at the first newline, or as soon as the station has exited, so a station
                // that died returns what it printed rather than waiting the full 30 seconds.
                return output.contains('\n') || station.state() == QProcess::NotRunning;
            },
            30000);
        return QString::fromUtf8(output).trimmed();
    }

    TUDPSettings server;
};

TEST_P(BackupRemoteTest, AStationRegistersWithTheServerAndASecondOfTheSameNameIsRejected)
{
    const auto first = startStation();
    const QString answer = answerOf(*first);
    // The number after ACCEPTED is how many tables the server listed to the station.
    EXPECT_EQ(answer, QStringLiteral("ACCEPTED 4"));
    ASSERT_EQ(backup->Interfaces().size(), 1);
    const QString firstEntry = backup->Interfaces().first();
    EXPECT_TRUE(firstEntry.startsWith(QLatin1String("BACKUPGUI=")) && firstEntry.endsWith(QLatin1String("|true")))
        << firstEntry.toStdString();

    const auto second = startStation();
    EXPECT_EQ(answerOf(*second), QStringLiteral("REJECTED"));
    ASSERT_EQ(backup->Interfaces().size(), 2);
    // A rejected window is still listed, but its entry ends in "|false".
    EXPECT_TRUE(backup->Interfaces().at(1).endsWith(QLatin1String("|false")));

    // The first window closes: its entry goes, the rejected one stays.
    first->write("quit\n");
    EXPECT_TRUE(WaitUntil([&] { return first->state() == QProcess::NotRunning; }, 20000));
    // Unregistering arrives over the network after the station exits, so the test waits for it
    // rather than checking once.
    EXPECT_TRUE(WaitUntil([&] { return !backup->Interfaces().contains(firstEntry); }, 20000));
    second->write("quit\n");
    EXPECT_TRUE(WaitUntil([&] { return second->state() == QProcess::NotRunning; }, 20000));
}

INSTANTIATE_TEST_SUITE_P(Engines, BackupRemoteTest, ::testing::Values(DbEngine::Sqlite), EngineParamName);
