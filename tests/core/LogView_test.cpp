/*
 * Exercises the log viewer: choosing the files of one program in a Debug folder by station,
 * reading their lines through a filter of date window, level tokens, users and text words, and
 * returning time-sorted rows of six cells with the users seen and the count of lines read. A
 * fixture writes three log files whose lines sit on and just outside the window edges. The
 * parameterized test builds a file list and filter from each case and compares the joined message
 * cells. Further tests cover cancelling through a progress callback, the date helpers, and purging
 * old lines, including while another process appends.
 */
#include "core/Zeb_LogView.h"
#include "core/Zeb_TextUtils.h"

#include "support/BusTestSupport.h"
#include "support/PrintQt.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>

namespace {

// The window runs from the start of kFrom to the end of kTo; the fixture puts lines one
// millisecond outside each edge.
const QDate kFrom(2026, 3, 1);
const QDate kTo(2026, 3, 8);

// Builds a line in the writer's format. For example, logLine(kFrom, "00:00:00.000", "ERROR", 1,
// "anna", "x") gives "2026.03.01 00:00:00.000 [ERROR  ] [Station=  1] [User=anna] x\r\n". The
// level is left-aligned to seven characters and is not cut when longer, as with EXCEPTION. The
// station is right-aligned to three.
QString logLine(const QDate &day, const char *time, const char *level, int station, const char *user, const char *text)
{
    return day.toString(QStringLiteral("yyyy.MM.dd ")) + QLatin1String(time) +
           QString::asprintf(" [%-7s] [Station=%3d] [User=%s] %s\r\n", level, station, user, text);
}

// Two stations of Kalvorix, two users, lines on both edges of the window
// and just outside; a third file of another program that is never read.
class LogViewFiles : public ::testing::Test {
protected:
    LogViewFiles()
    {
        // Kalvorix_1 has six lines, of which three lie in the window; the undated line never
        // becomes a row. Kalvorix_2 uses a lower-case extension and is still listed as station 2.
        // Fremd_1 shares a station number but belongs to another program name.
        QDir().mkpath(debugDir());
        WriteUtf8(debugDir() + QStringLiteral("/Kalvorix_1.LOG"),
                  logLine(kFrom.addDays(-1), "23:59:59.999", "ERROR", 1, "anna", "zu frueh") +
                      logLine(kFrom, "00:00:00.000", "ERROR", 1, "anna", "erster Tag; Lager, voll^") +
                      logLine(kFrom.addDays(3), "12:00:00.000", "INFO", 1, "bernd", "Info Kunde") +
                      logLine(kTo, "23:59:59.999", "WARNING", 1, "bernd", "letzter Tag") +
                      logLine(kTo.addDays(1), "00:00:00.000", "ERROR", 1, "anna", "zu spaet") +
                      QStringLiteral("kein Datum [ERROR  ] [Station=  1] [User=anna] ohne\r\n"));
        WriteUtf8(debugDir() + QStringLiteral("/Kalvorix_2.log"),
                  logLine(kFrom.addDays(2), "08:00:00.000", "EXCEPTION", 2, "anna", "Ausnahme Kunde") +
                      logLine(kFrom.addDays(3), "12:00:00.000", "START", 2, "anna", "gestartet") +
                      logLine(kFrom.addDays(4), "09:30:00.000", "DEBUG", 2, "bernd", "Fehlersuche"));
        WriteUtf8(debugDir() + QStringLiteral("/Fremd_1.LOG"),
                  logLine(kFrom.addDays(2), "08:00:00.000", "ERROR", 1, "anna", "fremdes Programm"));
    }

    QString debugDir() const { return dir.filePath(QStringLiteral("Debug")); }

    ScopedWorkDir dir;
};

// Cell 5 of a row holds the message text.
QStringList messages(const TLogViewResult &result)
{
    QStringList texts;
    for (const TLogViewRow &row : result.rows)
        texts << row.cells.at(5).toString();
    return texts;
}

struct FilterCase {
    const char *name;
    // The same text is passed as the station list and, when empty, as the "all stations" flag.
    const char *stations; // empty: all stations
    bool standardTokens;
    const char *users;
    const char *text;
    // In the expected rows, the ';' and ',' of "erster Tag; Lager, voll^" appear as spaces and the
    // '^' is gone.
    const char *expected; // messages in order, joined by "|"
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class LogViewFilterTest : public LogViewFiles, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(LogViewFilterTest, ShowsTheLinesThatPassEveryTest)
{
    const FilterCase &c = GetParam();
    const QString stations = QString::fromUtf8(c.stations);
    const QStringList files = LogViewFilesToRead(debugDir(), QStringLiteral("Kalvorix"), stations, stations.isEmpty());
    // The fields are, in order: first day, last day, level token set, user names and text words.
    TLogViewFilter filter{kFrom, kTo, c.standardTokens ? LogViewStandardTokens() : LogViewAllTokens(),
                          LogViewUsers(QString::fromUtf8(c.users)), LogViewTextWords(QString::fromUtf8(c.text))};
    const TLogViewResult result = ReadLogViewFiles(files, filter);
    // A clean read reports no errors, even with the undated line in Kalvorix_1.
    EXPECT_TRUE(result.errors.isEmpty());
    EXPECT_EQ(messages(result).join(QLatin1Char('|')), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Filters, LogViewFilterTest,
    ::testing::Values(
        FilterCase{"AllOfTheWindowSortedByTime", "", false, "", "",
                   "erster Tag  Lager  voll|Ausnahme Kunde|Info Kunde|gestartet|Fehlersuche|letzter Tag"},
        FilterCase{"StandardLevels", "", true, "", "", "erster Tag  Lager  voll|Ausnahme Kunde|letzter Tag"},
        FilterCase{"OneUser", "", false, "bernd", "", "Info Kunde|Fehlersuche|letzter Tag"},
        FilterCase{"UserList", "", false, " bernd , anna", "",
                   "erster Tag  Lager  voll|Ausnahme Kunde|Info Kunde|"
                   "gestartet|Fehlersuche|letzter Tag"},
        FilterCase{"TextWordsAnyOf", "", false, "", "\"kunde\"\nfehler", "Ausnahme Kunde|Info Kunde|Fehlersuche"},
        FilterCase{"OneStation", "2", false, "", "", "Ausnahme Kunde|gestartet|Fehlersuche"},
        FilterCase{"StationList", "1; 2", true, "anna", "", "erster Tag  Lager  voll|Ausnahme Kunde"},
        FilterCase{"TextMatchesTheWholeLine", "", false, "", "station=  2", "Ausnahme Kunde|gestartet|Fehlersuche"}));

TEST_F(LogViewFiles, ListsTheStationsOfTheProgramsFiles)
{
    QStringList stations;
    // Only the two Kalvorix files are listed, in station order; Fremd_1 is skipped.
    for (const QString &name : LogViewFileNames(debugDir(), QStringLiteral("Kalvorix")))
        stations << LogViewStationOf(name);
    EXPECT_EQ(stations, (QStringList{"1", "2"}));
    // A station with no file yields an empty list rather than an error.
    EXPECT_EQ(LogViewFilesToRead(debugDir(), QStringLiteral("Kalvorix"), QStringLiteral("3"), false), QStringList());
}

TEST_F(LogViewFiles, RowsHoldTheCellsOfTheGridAndTheUsersSeen)
{
    TLogViewFilter filter{kFrom, kTo, LogViewAllTokens(), {}, {}};
    const TLogViewResult result =
        ReadLogViewFiles(LogViewFilesToRead(debugDir(), QStringLiteral("Kalvorix"), QString(), true), filter);
    // linesRead counts every line of both files (6 + 3 = 9), including those outside the window
    // and the undated one. Only the six lines inside the window become rows.
    ASSERT_EQ(result.rows.size(), 6u);
    EXPECT_EQ(result.linesRead, 9);
    // The cells, in order: date-time, time text, level, station as an integer, user, message.
    const QList<QVariant> &first = result.rows.front().cells;
    EXPECT_EQ(first.at(0).toDateTime(), QDateTime(kFrom, QTime(0, 0)));
    EXPECT_EQ(first.at(1).toString(), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(first.at(2).toString(), QStringLiteral("ERROR"));
    EXPECT_EQ(first.at(3), QVariant(1));
    EXPECT_EQ(first.at(4).toString(), QStringLiteral("anna"));
    EXPECT_EQ(result.rows.back().cells.at(0).toDateTime(), QDateTime(kTo, QTime(23, 59, 59, 999)));
    // Lines outside the window or of an unselected level do not add users.
    EXPECT_EQ(result.users, (QStringList{"anna", "bernd"}));
}

TEST_F(LogViewFiles, ACancelEndsTheReadingAndLeavesTheFurtherFilesUnread)
{
    // A long first file: the cancel is looked at while progress is reported.
    QString lines;
    // 12000 lines make the first file long enough that progress is reported while it is still
    // being read.
    for (int i = 0; i < 12000; ++i)
        lines += logLine(kFrom.addDays(1), "10:00:00.000", "INFO", 1, "anna", "Zeile");
    // Kalvorix_0 is listed before Kalvorix_1, so it is read first.
    WriteUtf8(debugDir() + QStringLiteral("/Kalvorix_0.LOG"), lines);
    std::atomic<bool> cancel = false;
    TLogViewCallbacks callbacks;
    callbacks.cancel = &cancel;
    // The first progress report raises the cancel flag, which the reader checks as it goes on.
    callbacks.progress = [&](int) { cancel = true; };
    const TLogViewFilter filter{kFrom, kTo, LogViewAllTokens(), {}, {}};
    const TLogViewResult result = ReadLogViewFiles(
        LogViewFilesToRead(debugDir(), QStringLiteral("Kalvorix"), QString(), true), filter, callbacks);
    EXPECT_TRUE(result.cancelled);
    EXPECT_LT(result.linesRead, 12000);
    EXPECT_EQ(result.rows.size(), size_t(result.linesRead - 1)); // the line read when the cancel was seen is left
    EXPECT_FALSE(messages(result).contains(QStringLiteral("Info Kunde"))); // Kalvorix_1.LOG comes next
}

TEST(LogViewLine, ReadsTheWritersDateAsTheGeneralDateReadingDoes)
{
    // The fast reader must accept and reject the same words as DateFromText, which reports failure
    // with a negative serial. The words are a normal date, a leap day, month 13, day-first order
    // and a date without dots.
    for (const char *word : {"2026.03.01", "2024.02.29", "2026.13.01", "01.03.2026", "20260301"}) {
        QDate fast;
        const bool read = LogLineDate(QByteArray(word) + " 10:00:00.000 [ERROR  ]", &fast);
        const TDateTime serial = DateFromText(QString::fromLatin1(word));
        EXPECT_EQ(read, serial >= 0) << word;
        if (read) {
            EXPECT_EQ(fast, FromDateSerial(serial).date()) << word;
        }
    }
}

TEST(LogViewDates, TheDefaultWindowIsAWeekAndPurgingKeeps30Days)
{
    // From 2026-12-14, the view starts seven days earlier and purging keeps lines from thirty days
    // earlier on.
    const QDate today(2026, 12, 14);
    EXPECT_EQ(LogViewStartDate(today), QDate(2026, 12, 7));
    EXPECT_EQ(LogViewPurgeDate(today), QDate(2026, 11, 14));
}

TEST(LogPurge, TheDefaultDateKeepsTheLast30Days)
{
    ScopedWorkDir dir;
    const QDate today = QDate::currentDate();
    const QString path = dir.filePath(QStringLiteral("Kalvorix_1.LOG"));
    // The lines are 31, 30 and 29 days old plus today, with an undated continuation line after the
    // boundary line.
    WriteUtf8(path, logLine(today.addDays(-31), "10:00:00.000", "ERROR", 1, "anna", "alt") +
                        logLine(today.addDays(-30), "00:00:00.000", "ERROR", 1, "anna", "grenze") +
                        QStringLiteral("Fortsetzung ohne Datum\r\n") +
                        logLine(today.addDays(-29), "10:00:00.000", "ERROR", 1, "anna", "neuer") +
                        logLine(today, "10:00:00.000", "ERROR", 1, "anna", "heute"));
    const TLogPurgeResult result = PurgeLogFile(path, LogViewPurgeDate(today));
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    // Only the 31-day-old line goes. The boundary day is kept, and the undated line counts among
    // the four kept lines.
    EXPECT_EQ(result.removed, 1);
    EXPECT_EQ(result.kept, 4);
    const QString text = ReadUtf8(path);
    EXPECT_FALSE(text.contains(QStringLiteral("] alt\r\n")));
    for (const char *kept : {"] grenze\r\n", "Fortsetzung ohne Datum\r\n", "] neuer\r\n", "] heute\r\n"})
        EXPECT_TRUE(text.contains(QLatin1String(kept))) << kept;
    // After the purge the file begins with the boundary-day line.
    EXPECT_TRUE(text.startsWith(today.addDays(-30).toString(QStringLiteral("yyyy.MM.dd"))));
}

// A second process appends through the log writer while the file is purged
// again and again: every line it wrote is there exactly once.
TEST(LogPurge, LosesNoLineAppendedByAnotherProcessMeanwhile)
{
    ScopedWorkDir dir;
    constexpr int kLines = 5000;
    const QString path = dir.filePath(QStringLiteral("Kalvorix_1.LOG"));
    QString old;
    // 200 equal lines dated 40 days back, all of which the first purge removes.
    for (int i = 0; i < 200; ++i)
        old += logLine(QDate::currentDate().addDays(-40), "10:00:00.000", "ERROR", 1, "anna", "alt");
    WriteUtf8(path, old);

    QProcess helper;
    helper.setWorkingDirectory(dir.path());
    // The helper appends kLines lines through the log writer; the checks below expect each to end
    // in "] Helfer <n>" and the output to contain "DONE".
    helper.start(BuildDir() + QStringLiteral("/tests/kalvo_log_helper"), {path, QString::number(kLines)});
    ASSERT_TRUE(helper.waitForStarted(10000));
    int purges = 0;
    int purgesWhileWriting = 0;
    // The loop ends when the helper exits, after 60 seconds or after 100000 purges, whichever
    // comes first.
    QDeadlineTimer deadline(60000);
    while (helper.state() != QProcess::NotRunning && !deadline.hasExpired() && purges < 100000) {
        const TLogPurgeResult result = PurgeLogFile(path, QDate::currentDate().addDays(-30));
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        ++purges;
        // A purge that kept some but not all of the helper's lines ran while the helper was
        // writing. At least three such purges are required, so the overlap really happened.
        if (result.kept > 0 && result.kept < kLines)
            ++purgesWhileWriting;
        // An old line comes back between purges so that each purge rewrites the file.
        QFile file(path);
        if (file.open(QIODevice::Append))
            file.write(old.left(old.size() / 200).toUtf8());
        // A zero wait lets QProcess notice that the helper has exited, so the loop condition sees
        // the new state.
        helper.waitForFinished(0);
    }
    ASSERT_TRUE(helper.state() == QProcess::NotRunning || helper.waitForFinished(10000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_TRUE(helper.readAllStandardOutput().contains("DONE"));
    EXPECT_GE(purgesWhileWriting, 3);
    // Removes the last old line appended inside the loop, so only helper lines remain.
    ASSERT_TRUE(PurgeLogFile(path, QDate::currentDate().addDays(-30)).ok);

    const QStringList lines = ReadUtf8(path).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Indexed by the helper's line number 1..kLines, with slot 0 unused.
    QList<int> seen(kLines + 1, 0);
    const QRegularExpression helperLine(QStringLiteral("\\] Helfer (\\d+)$"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = helperLine.match(line);
        // Any line that is not a helper line, such as a surviving old line or a torn line, fails
        // here.
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        ++seen[match.captured(1).toInt()];
    }
    int missing = 0;
    int doubled = 0;
    for (int n = 1; n <= kLines; ++n) {
        missing += seen.at(n) == 0;
        doubled += seen.at(n) > 1;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(lines.size(), kLines);
}

} // namespace
