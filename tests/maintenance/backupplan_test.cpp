/*
 * Tests the backup planning functions without a database. It covers names made from a time and
 * their recognition, the next start for interval and time-of-day schedules, and the timer
 * interval. It also covers which backups the keep rules delete, and the settings as comma text.
 * Each table case builds settings and times with at() and compares the function's result.
 */
#include "core/Zeb_TextUtils.h"
#include "maintenance/Zeb_BackupPlan.h"

#include <gtest/gtest.h>

namespace {

QDateTime at(const char *text)
{
    // Parses this fixed format; text in any other form gives an invalid QDateTime.
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::string str(const QDateTime &time)
{
    // Includes the weekday, so a wrong schedule result shows its day in the failure message.
    return time.toString(QStringLiteral("ddd yyyy-MM-dd HH:mm:ss")).toStdString();
}

} // namespace

TEST(BackupNames, NameTableAndRecognition)
{
    // The name is the date plus seconds since midnight in five digits. 18:00 is 18 * 3600 = 64800,
    // seven seconds past midnight is 00007, and the last second of a day is 86399.
    EXPECT_EQ(BackupName(at("2025-03-05 18:00:00")), QStringLiteral("2025_03_05_64800"));
    EXPECT_EQ(BackupName(at("2025-01-02 00:00:07")), QStringLiteral("2025_01_02_00007"));
    EXPECT_EQ(BackupName(at("2024-12-31 23:59:59")), QStringLiteral("2024_12_31_86399"));

    const struct {
        const char *name;
        bool backup;
    } cases[] = {
        {"2025_03_05_64800", true},          {"2025_03_05_64800.zip", true},
        {"2025_03_05_64800.ZIP", true},      {"LastBackup", false},
        {"2025_3_05_64800", false},          {"2025_03_05_86400", false},
        {"2025_02_30_00001", false},         {"../2025_03_05_64800", false},
        {"2025_03_05_64800.zip.tmp", false}, {"2025_03_05_64800.part", false},
        {"x2025_03_05_64800", false},        {"2025_03_05_6480", false},
    };
    // Accepted are the bare name or the name with .zip in any case. Rejected are LastBackup, a
    // one-digit month, 86400 seconds, a day the month lacks, a path, extra suffixes, a leading
    // character and four-digit seconds.
    for (const auto &c : cases)
        EXPECT_EQ(IsBackupName(QLatin1String(c.name)), c.backup) << c.name;
    // The time is read back from the name, with the extension ignored.
    EXPECT_EQ(BackupNameTime(QStringLiteral("2025_01_02_00007.zip")), at("2025-01-02 00:00:07"));
}

TEST(BackupSchedule, NextTimeTable)
{
    const struct {
        int mode; // 0 interval, 1 time of day
        int interval;
        double time;
        const char *days;
        const char *last;
        const char *next;
    } cases[] = {
        // Friday 23:30 plus an hour falls on Saturday: Monday, from midnight.
        {0, 60, 0, "1|2|3|4|5", "2025-03-07 23:30:00", "2025-03-10 00:00:00"},
        {0, 60, 0, "1|2|3|4|5|6|7", "2025-03-05 10:15:00", "2025-03-05 11:15:00"},
        {0, 90, 0, "3", "2025-03-05 23:00:00", "2025-03-12 00:00:00"},
        // Time mode: the same day when the time is still ahead, else the next allowed day.
        {1, 0, 0.75, "1|2|3|4|5", "2025-03-11 17:00:00", "2025-03-11 18:00:00"},
        {1, 0, 0.75, "1|2|3|4|5", "2025-03-11 18:05:00", "2025-03-12 18:00:00"},
        {1, 0, 0.75, "1|2|3|4|5", "2025-03-14 18:05:00", "2025-03-17 18:00:00"},
        {1, 0, 0.75, "1|2|3|4|5", "2025-03-15 10:00:00", "2025-03-17 18:00:00"},
        {1, 0, 0.75, "2", "2025-03-11 18:00:00", "2025-03-18 18:00:00"},
    };
    // Days are numbers joined by "|", with 1 for Monday; in mode 1 the time is a fraction of a
    // day, so 0.75 is 18:00. With only day 3, Wednesday 23:00 plus 90 minutes lands on Thursday,
    // so the next start is the next Wednesday at midnight. A time equal to the last run, as in the
    // Tuesday-only case, is not ahead, so it moves a week.
    for (const auto &c : cases) {
        TBackupSettings s;
        s.BackupTimerControl = c.mode;
        s.BackupInterval = c.interval;
        s.BackupTime = c.time;
        s.BackupDays = QLatin1String(c.days);
        EXPECT_EQ(str(NextBackupTime(s, at(c.last))), str(at(c.next))) << "last " << c.last;
    }
}

TEST(BackupSchedule, OverdueWaitsForThePendingDelay)
{
    TBackupSettings s;
    s.PendingBackupDelay = 10;
    const QDateTime next = at("2025-03-10 00:00:00");
    // Once next is now or past, the timer waits the pending delay: 10 minutes, 600000 ms. One hour
    // before next, it waits exactly 3600000 ms.
    EXPECT_EQ(BackupTimerInterval(s, at("2025-03-10 08:00:00"), next), 10 * 60000);
    EXPECT_EQ(BackupTimerInterval(s, next, next), 10 * 60000);
    EXPECT_EQ(BackupTimerInterval(s, at("2025-03-09 23:00:00"), next), 3600000);
    // A far time is reached in steps of a day; the timer event checks again.
    EXPECT_EQ(BackupTimerInterval(s, at("2025-03-01 00:00:00"), next), 86400000);
}

TEST(BackupThinning, KeepRulesTable)
{
    QStringList six;
    for (int day = 1; day <= 6; ++day)
        six << BackupName(at("2025-03-01 12:00:00").addDays(day));
    // Six backups at noon on six days plus LastBackup, under an interval rule keeping three. The
    // oldest three are returned, newest first, and LastBackup is never returned.
    TBackupSettings intervalOnly;
    intervalOnly.IntervalBackupsEnable = true;
    intervalOnly.IntervalBackupsCount = 3;
    EXPECT_EQ(BackupsToDelete(six + QStringList{QStringLiteral("LastBackup")}, at("2025-03-08 00:00:00"), intervalOnly),
              (QStringList{six[2], six[1], six[0]}));

    // Two backups a day, 10 to 19 March, and one on the 20th: the daily rule
    // keeps the newest of each date at most seven whole days back.
    QStringList daily;
    QStringList dailyDoomed;
    // 21 names: ten mornings, ten evenings and one more morning. The expected list holds all ten
    // mornings plus the evenings of the 10th and 11th, so nine are kept.
    for (int day = 10; day <= 19; ++day) {
        const QDateTime morning = at("2025-03-01 08:00:00").addDays(day - 1);
        daily << BackupName(morning) << BackupName(morning.addSecs(10 * 3600));
        dailyDoomed << BackupName(morning);
        if (day <= 11)
            dailyDoomed << BackupName(morning.addSecs(10 * 3600));
    }
    daily << BackupName(at("2025-03-20 08:00:00"));
    TBackupSettings dailyRule;
    dailyRule.IntervalBackupsEnable = false;
    dailyRule.DailyBackupsEnable = true;
    dailyRule.DailyBackupsCount = 7;
    QStringList doomed = BackupsToDelete(daily, at("2025-03-20 12:00:00"), dailyRule);
    // Both sides are sorted, since only the set of names is checked, not its order.
    doomed.sort();
    dailyDoomed.sort();
    EXPECT_EQ(doomed, dailyDoomed);

    // The 1st and 15th of each month over more than two years: one per month
    // of its year for 24 whole months; a rule by month number alone would
    // keep only twelve.
    QStringList monthly;
    QStringList monthlyKept;
    // 26 months give 52 names. Each 1st goes because its month has a later backup, and the first
    // month goes whole, leaving 25.
    for (QDate month(2023, 1, 1); month < QDate(2025, 3, 1); month = month.addMonths(1)) {
        monthly << BackupName(QDateTime(month, QTime(0, 0))) << BackupName(QDateTime(month.addDays(14), QTime(0, 0)));
        if (month >= QDate(2023, 2, 1))
            monthlyKept << BackupName(QDateTime(month.addDays(14), QTime(0, 0)));
    }
    TBackupSettings monthlyRule;
    monthlyRule.IntervalBackupsEnable = false;
    monthlyRule.MonthlyBackupsEnable = true;
    monthlyRule.MonthlyBackupsCount = 24;
    const QStringList monthlyDoomed = BackupsToDelete(monthly, at("2025-03-01 12:00:00"), monthlyRule);
    QStringList kept;
    for (const QString &name : monthly)
        if (!monthlyDoomed.contains(name))
            kept << name;
    EXPECT_EQ(kept, monthlyKept);
    EXPECT_EQ(kept.size(), 25);
}

TEST(BackupSettingsText, ValuesInOrderAndDefaultsForMissingOnes)
{
    TBackupSettings s;
    s.KeepIndexes = true;
    s.BackupInterval = 45;
    s.LastBackup = ToDateSerial(at("2025-03-05 18:00:00"));
    s.BackupStation = 4;
    s.BackupDays = QStringLiteral("1|3");
    s.PendingBackupDelay = 7;
    const QString text = BackupSettingsText(s);
    const QStringList values = text.split(QLatin1Char(','));
    // Field 0 is OverwriteTable, as the two-field case below shows. Field 6 is BackupTime's
    // default 0.75, and field 7 is LastBackup as a serial whose fraction .75 is 18:00.
    ASSERT_EQ(values.size(), 25);
    EXPECT_EQ(values.at(0), QStringLiteral("TRUE"));
    EXPECT_EQ(values.at(1), QStringLiteral("TRUE"));
    EXPECT_EQ(values.at(5), QStringLiteral("45"));
    EXPECT_EQ(values.at(6), QStringLiteral("0.75"));
    EXPECT_EQ(values.at(7).toDouble(), 45721.75);
    EXPECT_EQ(values.at(8), QStringLiteral(" "));
    EXPECT_EQ(values.at(19), QStringLiteral("4"));
    EXPECT_EQ(values.at(20), QStringLiteral("1|3"));
    EXPECT_EQ(values.at(22), QStringLiteral("7"));

    TBackupSettings back;
    back.BackupStation = 9;
    // Applying the text over a different station number gives back the same text, so every field
    // is read back.
    ApplyBackupSettingsText(text, back);
    EXPECT_EQ(BackupSettingsText(back), text);

    TBackupSettings empty;
    // Only two fields are given, setting OverwriteTable and KeepIndexes; every other field takes
    // its default.
    ApplyBackupSettingsText(QStringLiteral("FALSE,TRUE"), empty);
    EXPECT_FALSE(empty.OverwriteTable);
    EXPECT_TRUE(empty.KeepIndexes);
    EXPECT_TRUE(empty.Compress);
    EXPECT_EQ(empty.BackupStation, 1);
    EXPECT_EQ(empty.PendingBackupDelay, 10);
    EXPECT_FALSE(empty.IntervalBackupsEnable);
    EXPECT_EQ(empty.BackupInterval, 0);
}
