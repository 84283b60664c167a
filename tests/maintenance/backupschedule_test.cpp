/*
 * Tests when the backup module's timer fires and what a firing does. The module's clock is a test
 * field that the tests move forward by hand. schedule() turns on the timer for every weekday on
 * the fixture's station, with a 60-minute interval and a given time of the last backup. The tests
 * then read the timer's interval and call TimerEvent directly instead of waiting. They check the
 * archives made, the stored LastBackup and the module's answers to messages.
 */
#include "BackupModuleFixture.h"
#include "core/Zeb_TextUtils.h"

// The schedule of the backup module with a fixed clock.
class BackupTimerTest : public BackupModuleTest {
protected:
    void SetUp() override
    {
        BackupModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The lambda reads the field each time, so later changes to clock are seen by the module.
        backup->SetClock([this] { return clock; });
    }
    void schedule(const QDateTime &lastBackup)
    {
        TBackupSettings settings = backup->Settings();
        settings.AutoBackupTimer = true;
        settings.BackupDays = QStringLiteral("1|2|3|4|5|6|7");
        settings.BackupStation = 3; // the fixture's station
        settings.BackupTimerControl = 0;
        settings.BackupInterval = 60;
        // LastBackup is kept as a date serial, so it is converted on the way in and back with
        // FromDateSerial when checked.
        settings.LastBackup = ToDateSerial(lastBackup);
        backup->SetSettings(settings);
    }
    QDateTime clock = QDateTime(QDate(2025, 3, 5), QTime(12, 0));
};

TEST_P(BackupTimerTest, EarlyTimerOnlyStartsAnewAndADueOneBacksUp)
{
    // The last backup was 30 minutes ago and the interval is 60 minutes, so the timer waits the
    // remaining 30 minutes, 1,800,000 ms. GETMILLISECTILLBACKUP reports the same figure.
    schedule(clock.addSecs(-30 * 60));
    ASSERT_TRUE(backup->Timer().isActive());
    EXPECT_EQ(backup->Timer().interval(), 30 * 60000);
    QString answer;
    ASSERT_TRUE(send(QStringLiteral("GETMILLISECTILLBACKUP"), QStringLiteral("BACKUPGUI"), &answer));
    EXPECT_EQ(answer, QString::number(30 * 60000));

    // Moved to 29 minutes on, one minute short. The event makes no backup and re-arms for the
    // remaining 60000 ms.
    clock = clock.addSecs(29 * 60);
    backup->TimerEvent();
    EXPECT_EQ(backup->BackupList().size(), 0) << "a backup a minute early";
    EXPECT_TRUE(backup->Timer().isActive());
    EXPECT_EQ(backup->Timer().interval(), 60000);

    // At 12:30 the interval is reached and the backup runs. The archive name carries the date and
    // 45000, which is 12 × 3600 + 30 × 60 seconds after midnight.
    clock = clock.addSecs(60);
    backup->TimerEvent();
    const QStringList list = backup->BackupList();
    ASSERT_EQ(list.size(), 2); // the archive and LastBackup
    EXPECT_TRUE(list.first().endsWith(QStringLiteral("/2025_03_05_45000.zip"))) << list.first().toStdString();
    EXPECT_EQ(FromDateSerial(backup->Settings().LastBackup), clock);
    // After a backup the timer goes back to the full interval.
    EXPECT_EQ(backup->Timer().interval(), 60 * 60000);
    ASSERT_TRUE(send(QStringLiteral("BACKUPSTATUS"), QString(), &answer));
    EXPECT_EQ(answer, QStringLiteral("BackupTimer.Enabled=TRUE,   Interval=3600 s,   Next Backup in 3600 s"));
}

TEST_P(BackupTimerTest, OverdueWaitsThePendingDelayAndOtherStationsNever)
{
    // Two days since the last backup is overdue. The timer is set to ten minutes rather than
    // firing at once.
    schedule(clock.addDays(-2));
    EXPECT_TRUE(backup->Timer().isActive());
    EXPECT_EQ(backup->Timer().interval(), 10 * 60000);
    TBackupSettings settings = backup->Settings();
    // Station 1 is not the backup station, so the timer stops.
    settings.BackupStation = 1;
    backup->SetSettings(settings);
    EXPECT_FALSE(backup->Timer().isActive());
    settings.BackupStation = 3;
    // With no backup days left, the timer does not run.
    settings.BackupDays.clear();
    backup->SetSettings(settings);
    EXPECT_FALSE(backup->Timer().isActive());
}

TEST_P(BackupTimerTest, WithoutAWindowTheBackupRunsInItsOwnThread)
{
    // Without a registered window, the backup has no window to run in.
    ASSERT_TRUE(send(QStringLiteral("UNREGISTERGUI"), QStringLiteral("BACKUPGUI=LOCALGUI")));
    // Two hours past the last backup, so calling TimerEvent starts a backup at once.
    schedule(clock.addSecs(-2 * 3600));
    bool ended = false;
    QObject::connect(backup.get(), &TZeb_DB_BackupDatamodul::BackupThreadEnded, [&] { ended = true; });
    backup->TimerEvent();
    EXPECT_TRUE(backup->BackupThreadRunning());
    // The flag is only set once the thread's end signal has been delivered, which WaitUntil gives
    // time for.
    ASSERT_TRUE(WaitUntil([&] { return ended; }, 60000));
    EXPECT_FALSE(backup->BackupThreadRunning());
    ASSERT_EQ(backup->BackupList().size(), 2);
    EXPECT_EQ(FromDateSerial(backup->Settings().LastBackup), clock);
    EXPECT_TRUE(gui->calls.empty()) << "a background run shows nothing";
}

TEST_P(BackupTimerTest, ExitBacksUpOnlyWhenAskedAndOnStationOne)
{
    TBackupSettings settings = backup->Settings();
    // The excluded table is checked below in the archive's list of entries.
    settings.BackupExclude = QStringLiteral("Lager");
    backup->SetSettings(settings);
    EXPECT_FALSE(backup->BackupOnExit());
    settings.AutoBackupExit = true;
    backup->SetSettings(settings);
    EXPECT_FALSE(backup->BackupOnExit()) << "station 3 is not the one that backs up on exit";
    {
        // For this block the process works as station 1, and only then does BackupOnExit make the
        // backup.
        ScopedWorkDir stationOne(1);
        EXPECT_TRUE(backup->BackupOnExit());
    }
    ASSERT_EQ(backup->BackupList().size(), 2);
    const QString names =
        RunPython(QStringLiteral("import sys, zipfile; print(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))"),
                  {backup->BackupList().first()});
    EXPECT_FALSE(names.contains(QLatin1String("Lager"), Qt::CaseInsensitive)) << names.toStdString();
    EXPECT_TRUE(names.contains(QLatin1String("unden.sqlite"))) << names.toStdString();
}

KALVO_INSTANTIATE_ENGINES(BackupTimerTest);
