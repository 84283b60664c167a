/*
 * Checks the log writer, which appends CRLF lines to Debug/Kalvorix_<station>.LOG. Each line holds
 * a timestamp, a level padded to seven characters, the station right-aligned to three, the user,
 * an optional "No:" number and the text. Which levels get written is a bit set, changed through
 * exchange or through words applied left to right, and read from the main configuration when that
 * is opened. Further tests cover the start and end banners, forced lines, the program log switch,
 * writing to a given file, several threads, and a writer that waits on the file lock while the
 * file is replaced. Each fixture resets logging before and after its test.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"

#include "support/PrintQt.h"

#include "support/BusTestSupport.h"
#include "support/TestSupport.h"

#include <QObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Matches the "yyyy.MM.dd hh:mm:ss.zzz " prefix that timestamped lines start with.
const QString kTimestamp = QStringLiteral("\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} ");

QStringList logLines(const QString &path)
{
    QString text = ReadUtf8(path);
    // Splitting on CRLF leaves an empty last piece after the final line ending; it is dropped so
    // the count equals the number of lines.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class LogTest : public ::testing::Test {
protected:
    // The work directory sets the station number, 3 unless a subclass passes another; the expected
    // lines show the user as "tester".
    explicit LogTest(int station = 3) : dir(station) { ResetLogging(); }
    ~LogTest() override { ResetLogging(); }
    QString logPath() const
    {
        // Follows the station of the current identity, so a subclass with another station gets its
        // own file name.
        return dir.filePath(QStringLiteral("Debug/Kalvorix_%1.LOG").arg(Identity().stationNumber));
    }
    QStringList lines() const { return logLines(logPath()); }
    ScopedWorkDir dir;
};

TEST_F(LogTest, WritesTheExactLineFormatWithCrLf)
{
    Log(5, QStringLiteral("text"), LOG_ERROR);
    Log(0, QStringLiteral("ohne Nummer"), LOG_WARNING);
    Log(12345, QStringLiteral("breit"), LOG_ERROR, false);
    const QByteArray bytes = ReadBytes(logPath());
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Equal counts mean every '\n' belongs to a CRLF.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    const QStringList all = lines();
    ASSERT_EQ(all.size(), 4); // start banner and three lines
    const QRegularExpression numbered(
        QStringLiteral("^") + kTimestamp +
        QStringLiteral("\\[ERROR  \\] \\[Station=  3\\] \\[User=tester\\] No:   5: text$"));
    EXPECT_TRUE(numbered.match(all.at(1)).hasMatch()) << all.at(1).toStdString();
    const QRegularExpression plain(QStringLiteral("^") + kTimestamp +
                                   QStringLiteral("\\[WARNING\\] \\[Station=  3\\] \\[User=tester\\] ohne Nummer$"));
    EXPECT_TRUE(plain.match(all.at(2)).hasMatch()) << all.at(2).toStdString();
    // The fourth argument false leaves out the timestamp, and a five-digit number fills the field
    // exactly.
    EXPECT_EQ(all.at(3), QStringLiteral("[ERROR  ] [Station=  3] [User=tester] No:12345: breit"));
}

TEST_F(LogTest, WritesTheStartAndEndBanners)
{
    ProcessIdentity identity = Identity();
    identity.exePath = QStringLiteral("/opt/kalvorix/bin/Kalvorix");
    identity.versionText = QStringLiteral("1.2.3.4");
    SetProcessIdentity(identity);
    StartLogging();
    StopLogging();
    const QStringList all = lines();
    // StartLogging and StopLogging add exactly the two banners here.
    ASSERT_EQ(all.size(), 2);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // The banner shows the executable path, the version in "(V...)" and the PID, then "started" or
    // "terminated" with arrows.
    const QString common =
        QStringLiteral("\\[START  \\] \\[Station=  3\\] \\[User=tester\\] \\*\\*\\*\\*\\* <PROCESS>: "
                       "/opt/kalvorix/bin/Kalvorix  \\(V1\\.2\\.3\\.4\\)   PID=") +
        pid;
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^") + kTimestamp + common + QStringLiteral("   started       >>>>>>$"))
            .match(all.at(0))
            .hasMatch())
        << all.at(0).toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^") + kTimestamp + common + QStringLiteral("   terminated    <<<<<<$"))
            .match(all.at(1))
            .hasMatch())
        << all.at(1).toStdString();
}

TEST_F(LogTest, DefaultLevelsWriteDeleteButNotEdit)
{
    StartLogging();
    // After StartLogging the set is the standard bits plus DELETE; EDIT is not in it, so its line
    // is dropped.
    EXPECT_EQ(GetLogLevels(), 0x40106u | (1u << LOG_DELETE));
    Log(0, QStringLiteral("edit line"), LOG_EDIT);
    Log(0, QStringLiteral("delete line"), LOG_DELETE);
    const QString text = ReadUtf8(logPath());
    EXPECT_FALSE(text.contains(QStringLiteral("edit line")));
    EXPECT_TRUE(text.contains(QStringLiteral("[DELETE ] [Station=  3] [User=tester] delete line")));
}

TEST_F(LogTest, LevelNoneIsNeverWrittenAndForceOverridesTheSet)
{
    // The fifth argument forces a line past the level set, but LOG_NONE is still never written.
    Log(0, QStringLiteral("none forced"), LOG_NONE, true, true);
    Log(0, QStringLiteral("debug forced"), LOG_DEBUG, true, true);
    Log(0, QStringLiteral("debug plain"), LOG_DEBUG);
    const QString text = ReadUtf8(logPath());
    EXPECT_FALSE(text.contains(QStringLiteral("none forced")));
    EXPECT_TRUE(text.contains(QStringLiteral("debug forced")));
    EXPECT_FALSE(text.contains(QStringLiteral("debug plain")));
}

TEST_F(LogTest, WithProgramLogOffOnlyForcedLinesAreWritten)
{
    StartLogging();
    // With the program log off, only forced lines are written, even for a level in the set.
    SetProgramLogEnabled(false);
    Log(0, QStringLiteral("normal error"), LOG_ERROR);
    Log(0, QStringLiteral("forced error"), LOG_ERROR, true, true);
    const QString text = ReadUtf8(logPath());
    EXPECT_FALSE(text.contains(QStringLiteral("normal error")));
    EXPECT_TRUE(text.contains(QStringLiteral("forced error")));
}

TEST_F(LogTest, LongLevelNamesAreNotCut)
{
    Log(0, QStringLiteral("x"), LOG_EXCEPTION);
    EXPECT_TRUE(ReadUtf8(logPath()).contains(QStringLiteral("[EXCEPTION] [Station=  3]")));
}

struct LevelWordsCase {
    const char *words;
    // The set installed before the words are applied, and the set expected after them.
    quint32 start;
    quint32 expected;
};

void PrintTo(const LevelWordsCase &c, std::ostream *os)
{
    *os << '"' << c.words << '"';
}

class LevelWordsTest : public ::testing::TestWithParam<LevelWordsCase> {
protected:
    ScopedWorkDir dir;
};

TEST_P(LevelWordsTest, AppliesWordsLeftToRight)
{
    ResetLogging();
    ExchangeLogLevels(GetParam().start);
    // SetLogLevels returns the resulting set, which must also be what GetLogLevels reads back.
    EXPECT_EQ(SetLogLevels(QString::fromUtf8(GetParam().words)), GetParam().expected) << GetParam().words;
    EXPECT_EQ(GetLogLevels(), GetParam().expected);
    ResetLogging();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelWordsTest,
    ::testing::Values(LevelWordsCase{"ALL,-EDIT", 0, 0xFFFFEu & ~(1u << LOG_EDIT)},
                      LevelWordsCase{"STD,DELETE", 0, 0x40106u | (1u << LOG_DELETE)},
                      LevelWordsCase{"debugging", 0, 1u << LOG_DEBUG}, // first five characters count
                      LevelWordsCase{"warni", 0, 1u << LOG_WARNING}, LevelWordsCase{"+database", 0, 0x2048u},
                      LevelWordsCase{"-STD", 0xFFFFEu, 0xFFFFEu & ~0x40106u},
                      LevelWordsCase{"NONE unknown EDITS", 0, 0},
                      LevelWordsCase{"user1 , user3 inifi", 0, (1u << 14) | (1u << 16) | (1u << 17)},
                      LevelWordsCase{"-ALL ERROR", 0xFFFFEu, 1u << LOG_ERROR}));

TEST_F(LogTest, ExchangeReturnsThePreviousSet)
{
    StartLogging();
    const quint32 before = GetLogLevels();
    // Exchange installs the new set and returns the old one, so a second exchange restores it.
    EXPECT_EQ(ExchangeLogLevels(0), before);
    EXPECT_FALSE(IsLevelOn(LOG_ERROR));
    EXPECT_EQ(ExchangeLogLevels(before), 0u);
    EXPECT_TRUE(IsLevelOn(LOG_ERROR));
    // Level numbers outside the set's range report off instead of failing.
    EXPECT_FALSE(IsLevelOn(40));
    EXPECT_FALSE(IsLevelOn(-1));
}

TEST_F(LogTest, LogObjectPrefixesTheClassName)
{
    QObject object;
    LogOptions options;
    options.level = LOG_ERROR;
    // A null object gives an empty class name before "::". The string overload uses the given
    // name, and a number goes in front of the class name.
    LogObject(0, &object, QStringLiteral("erstellt"), options);
    LogObject(0, static_cast<const QObject *>(nullptr), QStringLiteral("ohne Objekt"), options);
    LogObject(7, QStringLiteral("TZeb_StartupForm"), QStringLiteral("Reading Inifile"), options);
    const QString text = ReadUtf8(logPath());
    EXPECT_TRUE(text.contains(QStringLiteral("] QObject::erstellt\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("] ::ohne Objekt\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("] No:   7: TZeb_StartupForm::Reading Inifile\r\n")));
}

TEST_F(LogTest, WritesToAGivenFileAndLosesLinesItCannotWrite)
{
    // The path is relative to the work directory, and its backslash stands for '/' on this
    // platform. The folder does not exist yet, so the line is lost without an error.
    Log(0, QStringLiteral("eigene Datei"), LOG_ERROR, true, false, QStringLiteral("sql\\own.log"));
    EXPECT_TRUE(ReadUtf8(dir.filePath(QStringLiteral("sql/own.log"))).isEmpty()); // folder missing: line lost
    QDir().mkpath(dir.filePath(QStringLiteral("sql")));
    Log(0, QStringLiteral("eigene Datei"), LOG_ERROR, true, false, QStringLiteral("sql\\own.log"));
    EXPECT_TRUE(ReadUtf8(dir.filePath(QStringLiteral("sql/own.log"))).contains(QStringLiteral("eigene Datei")));
    // A directory cannot be opened as a file; the line goes nowhere, not even to the default file.
    Log(0, QStringLiteral("in einen Ordner"), LOG_ERROR, true, false, dir.path()); // cannot open: no error
    EXPECT_FALSE(ReadUtf8(logPath()).contains(QStringLiteral("in einen Ordner")));
}

TEST_F(LogTest, ReadsItsSettingsFromTheMainConfiguration)
{
    QDir().mkpath(dir.filePath(QStringLiteral("Protokolle")));
    WriteUtf8(dir.filePath(QStringLiteral("Protokolle/Kalvorix_3.LOG")), QStringLiteral("alte Zeile\r\n"));
    // LOGPATHNAME moves the log into "Protokolle" and LOGDELETE=1 empties the existing file, so
    // "alte Zeile" is gone. LOGLEVEL turns on EDIT and leaves WARNING off.
    WriteUtf8(dir.filePath(QStringLiteral("Kalvorix.INI")),
              QStringLiteral("[DEBUG]\nLOGLEVEL=ERROR,EDIT\n[DEFAULT]\nLOGPATHNAME=Protokolle\\\nLOGDELETE=1\n"));
    OpenMainConfiguration();
    EXPECT_EQ(DefaultLogFileName(), QStringLiteral("Protokolle/Kalvorix_3.LOG"));
    Log(0, QStringLiteral("edit an"), LOG_EDIT);
    Log(0, QStringLiteral("warning aus"), LOG_WARNING);
    CloseMainConfiguration();
    const QString text = ReadUtf8(dir.filePath(QStringLiteral("Protokolle/Kalvorix_3.LOG")));
    EXPECT_FALSE(text.contains(QStringLiteral("alte Zeile")));
    EXPECT_TRUE(text.contains(QStringLiteral("edit an")));
    EXPECT_FALSE(text.contains(QStringLiteral("warning aus")));
    EXPECT_FALSE(text.contains(QStringLiteral("started"))); // START is not in the configured set
}

TEST_F(LogTest, SavingLevelWordsStoresThemInCapitals)
{
    WriteUtf8(dir.filePath(QStringLiteral("Kalvorix.INI")), QStringLiteral("[DEBUG]\nLOGLEVEL=STD\n"));
    OpenMainConfiguration();
    // The second argument true also stores the words in the INI, upper-cased and with the trailing
    // comma kept.
    SetLogLevels(QStringLiteral("error,edit,"), true);
    EXPECT_EQ(MainIniFile()->ReadString(QStringLiteral("DEBUG"), QStringLiteral("LOGLEVEL"), QString()),
              QStringLiteral("ERROR,EDIT,"));
    CloseMainConfiguration();
}

TEST_F(LogTest, DeleteLogFileRemovesTheDefaultFile)
{
    Log(0, QStringLiteral("x"), LOG_ERROR);
    ASSERT_TRUE(QFile::exists(logPath()));
    // Removes the file at the default path that logPath() names.
    DeleteLogFile();
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(LogTest, LinesFromSeveralThreadsStayWhole)
{
    StartLogging();
    constexpr int kThreads = 4;
    constexpr int kLinesPerThread = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesPerThread; ++i)
                Log(t + 1, QStringLiteral("thread %1 line %2").arg(t).arg(i), LOG_WARNING);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const QStringList all = lines();
    // One start banner plus 4 × 150 thread lines.
    ASSERT_EQ(all.size(), 1 + kThreads * kLinesPerThread);
    const QRegularExpression line(QStringLiteral("^") + kTimestamp +
                                  QStringLiteral("\\[WARNING\\] \\[Station=  3\\] \\[User=tester\\] No:   \\d: "
                                                 "thread \\d line \\d+$"));
    for (qsizetype i = 1; i < all.size(); ++i)
        ASSERT_TRUE(line.match(all.at(i)).hasMatch()) << all.at(i).toStdString();
}

// A line whose writer waited for the lock while the file was replaced goes
// into the file the path names afterwards, not into the replaced one.
TEST_F(LogTest, AWriterWaitingForTheLockFollowsAReplacedFile)
{
    StartLogging();
    const QByteArray path = QFile::encodeName(logPath());
    // Holding an exclusive flock on the log file blocks Log, which takes the same lock before it
    // writes.
    const int held = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::atomic<bool> written{false};
    std::thread writer([&written] {
        Log(0, QStringLiteral("waehrend des Austauschs"), LOG_ERROR);
        written = true;
    });
    // The writer must not get through while the lock is held.
    EXPECT_FALSE(WaitUntil([&written] { return written.load(); }, 300));
    const QString replacement = logPath() + QStringLiteral(".neu");
    WriteUtf8(replacement, QStringLiteral("ersetzt\r\n"));
    // The rename puts a new file under the path while the old one is still locked; closing the
    // descriptor then releases the lock.
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), path.constData()), 0);
    ::close(held);
    EXPECT_TRUE(WaitUntil([&written] { return written.load(); }));
    writer.join();
    const QStringList all = lines();
    // The start banner went into the replaced file, so the new file holds only its own line and
    // the waiting writer's line.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0), QStringLiteral("ersetzt"));
    EXPECT_TRUE(all.at(1).endsWith(QStringLiteral("] waehrend des Austauschs")));
}

class LogStation12Test : public LogTest {
protected:
    // Station 12 checks the right alignment with two digits and the file name with a two-digit
    // station.
    LogStation12Test() : LogTest(12) {}
};

TEST_F(LogStation12Test, StationNumberIsRightAlignedInThreePlaces)
{
    Log(0, QStringLiteral("x"), LOG_ERROR);
    EXPECT_TRUE(ReadUtf8(logPath()).contains(QStringLiteral("[ERROR  ] [Station= 12] [User=tester] x\r\n")));
    EXPECT_TRUE(logPath().endsWith(QStringLiteral("Debug/Kalvorix_12.LOG")));
}

} // namespace
