// The real program started as a process: start and end sequence, EXEC
// arguments, the first-instance rules of a station, and the end that the
// system asks for with a signal.
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbTableDef.h"
#include "support/BusTestSupport.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/types.h>

namespace {

// Upper bound in milliseconds for most waits on the program, one minute, long enough for a cold
// start on a slow machine.
constexpr int kRunLimit = 60000;

// Each test gets a fresh work directory and a separate temp directory, where the single-instance
// socket and lock files appear; every started process is kept in running_ for TearDown.
class KalvorixProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work_.isValid());
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(QFile::exists(KalvorixProgram())) << KalvorixProgram().toStdString();
    }

    void TearDown() override
    {
        // Only processes still running are killed, so a test that fails midway leaves no program
        // behind to hold a station for the next test.
        for (auto &process : running_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    // Starts the program in the work directory; the process lives until the test ends.
    QProcess *start(const QStringList &arguments, const QString &program = KalvorixProgram())
    {
        // StartKalvorix is given both directories, so the program's files land in the test's own
        // folders.
        auto process = StartKalvorix(work_.path(), temp_.path(), arguments, program);
        EXPECT_TRUE(process->waitForStarted(kRunLimit));
        // The unique_ptr keeps the QProcess at a fixed address, so the returned raw pointer stays
        // valid while running_ grows, until TearDown.
        running_.push_back(std::move(process));
        return running_.back().get();
    }

    // Runs the program to its end; the exit status, or -1 when it did not end in time.
    int run(const QStringList &arguments)
    {
        QProcess *process = start(arguments);
        // A timeout and a crash both give -1, so a test expecting 0 never passes on a hung or
        // crashed run; a hung process is left to TearDown.
        if (!process->waitForFinished(kRunLimit) || process->exitStatus() != QProcess::NormalExit)
            return -1;
        return process->exitCode();
    }

    // Starts a first instance that keeps running (a long exit countdown) and
    // waits until it listens for later instances.
    QProcess *startRunning(int station)
    {
        QProcess *process = start({QStringLiteral("STATION=%1").arg(station), QStringLiteral("EXEC=CLOSEKALVO 600")});
        // The name repeats the station number, e.g. station 3 gives PREVINST_Kalvorix33, the same
        // stem as the lock file checked later.
        const QString socket = temp_.filePath(QStringLiteral("PREVINST_Kalvorix%1%1").arg(station));
        // Once the socket file exists the instance listens; the state check then catches one that
        // created it and ended anyway.
        EXPECT_TRUE(WaitUntil([&] { return QFile::exists(socket); }, kRunLimit)) << socket.toStdString();
        EXPECT_EQ(process->state(), QProcess::Running);
        return process;
    }

    // Starts the program and waits until its event loop works off the EXEC
    // commands, so that a signal finds it running.
    QProcess *startReady(int station, const QStringList &moreCommands = {})
    {
        // moreCommands come after the SHOWINFO, so a DELAY given there starts only once the ready
        // text is logged and then holds the queue while the test signals.
        QProcess *process = start(QStringList{QStringLiteral("STATION=%1").arg(station),
                                              QStringLiteral("EXEC=@MSGCTRL.SHOWINFO 0;Bereit für das Signal")} +
                                  moreCommands);
        EXPECT_TRUE(
            WaitUntil([&] { return log(station).contains(QStringLiteral("Bereit für das Signal")); }, kRunLimit))
            << log(station).toStdString();
        return process;
    }

    QString log(int station) const
    {
        // For example, station 4 logs to Debug/Kalvorix_4.LOG; two instances of one station write
        // the same file, which the single-instance tests read.
        return ReadUtf8(work_.filePath(QStringLiteral("Debug/Kalvorix_%1.LOG").arg(station)));
    }

    // Replaces the whole INI, so each test states its settings before it starts the program.
    void writeIni(const QString &text) { WriteUtf8(work_.filePath(QStringLiteral("Kalvorix.INI")), text); }

    QTemporaryDir work_;
    QTemporaryDir temp_;
    std::vector<std::unique_ptr<QProcess>> running_;
};

// The end the system asks for: the program logs everything and keeps to its local database.
const QString kSignalIni = QStringLiteral("[DEBUG]\r\nLOGLEVEL=ALL\r\n[DATABASEENGINE]\r\nUseRemoteServer=0\r\n");
// The last line of the normal end sequence; the tests take its absence to mean that the end was
// cut short.
const QString kEndBanner = QStringLiteral("terminated    <<<<<<");

bool SendSignal(QProcess *process, int signalNumber)
{
    // Uses POSIX kill so that SIGHUP can be sent as well as SIGTERM; false when kill fails, e.g.
    // after the process is gone.
    return ::kill(static_cast<pid_t>(process->processId()), signalNumber) == 0;
}

// Collects the output of the process until it holds `text` or the process
// ends; the output so far.
QString OutputUntil(QProcess *process, const QString &text)
{
    QString output;
    QDeadlineTimer deadline(kRunLimit);
    // Three limits end the loop: the text seen, the one-minute deadline, and 10000 rounds, each
    // waiting at most 100 ms for output.
    for (int round = 0; round < 10000 && !output.contains(text) && !deadline.hasExpired(); ++round) {
        // Stops only when no output came and the process has ended; a quiet process that still
        // runs keeps being polled.
        if (!process->waitForReadyRead(100) && process->state() == QProcess::NotRunning)
            break;
        output += QString::fromUtf8(process->readAll());
    }
    // A last readAll picks up output that arrived after the loop's final check.
    return output + QString::fromUtf8(process->readAll());
}

// Logged when a second instance is refused on a station that already runs.
const QString kRefused = QStringLiteral("Das Programm ist bereits einmal gestartet");
// Logged only if the second instance works off its own commands, so it shows the instance was let
// through.
const QString kMarker = QStringLiteral("Zweite Instanz arbeitet");
const QStringList kMarkerThenExit{QStringLiteral("EXEC=@MSGCTRL.SHOWINFO 0;Zweite Instanz arbeitet"),
                                  QStringLiteral("EXEC=EXIT")};

} // namespace

TEST_F(KalvorixProcessTest, FreshWorkDirectoryRunsStartAndEndAndExits)
{
    // Nothing is prepared in the work directory, so the log and INI read below come from the
    // program alone.
    EXPECT_EQ(run({QStringLiteral("STATION=3"), QStringLiteral("EXEC=EXIT")}), 0);
    const QString text = log(3);
    EXPECT_TRUE(text.contains(QStringLiteral("started       >>>>>>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("terminated    <<<<<<"))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("started")), text.indexOf(QStringLiteral("terminated")));
    const QString ini = ReadUtf8(work_.filePath(QStringLiteral("Kalvorix.INI")));
    // The test wrote no INI, so this key shows that the program created the file and saved its
    // settings.
    EXPECT_TRUE(ini.contains(QStringLiteral("ConfigByStationNr=1"))) << ini.toStdString();
}

TEST_F(KalvorixProcessTest, FullLogShowsBusCreationAndStartSteps)
{
    // The short trace levels ERR,WAR are expected back in full form, as ERROR,WARNING, with a
    // trailing comma, after the run.
    writeIni(QStringLiteral("[DEBUG]\r\nLOGLEVEL=ALL\r\nTraceLevel=ERR,WAR\r\n"));
    // A stale MessageCtrl.LOG is planted so the test can see the start remove it.
    WriteUtf8(work_.filePath(QStringLiteral("MessageCtrl.LOG")), QStringLiteral("alt"));
    EXPECT_EQ(run({QStringLiteral("STATION=3"), QStringLiteral("EXEC=EXIT")}), 0);
    const QString text = log(3);
    const QStringList inOrder{"started       >>>>>>",
                              "--> Zeb_MessageController Unit init()",
                              "<-- Zeb_MessageController Unit init()",
                              "TZeb_StartupForm::Reading Inifile",
                              "TZeb_StartupForm::MainForm...",
                              "terminated    <<<<<<"};
    // Starting at -1 with a strict check makes a missing marker fail too, since indexOf gives -1;
    // each marker must lie after the one before.
    qsizetype position = -1;
    for (const QString &line : inOrder) {
        const qsizetype at = text.indexOf(line);
        EXPECT_GT(at, position) << line.toStdString() << "\n" << text.toStdString();
        position = at;
    }
    EXPECT_FALSE(QFile::exists(work_.filePath(QStringLiteral("MessageCtrl.LOG"))));
    EXPECT_TRUE(
        ReadUtf8(work_.filePath(QStringLiteral("Kalvorix.INI"))).contains(QStringLiteral("TraceLevel=ERROR,WARNING,")));
}

TEST_F(KalvorixProcessTest, ExecCommandsRunInTheirOrder)
{
    writeIni(QStringLiteral("[DEBUG]\r\nLOGLEVEL=ALL\r\n"));
    // The commands use two address forms, @MSGCTRL. and {MSGCTRL}; the last one comes after EXIT
    // and is not checked.
    EXPECT_EQ(run({QStringLiteral("STATION=2"), QStringLiteral("EXEC=@MSGCTRL.SHOWINFO 0;erster Befehl"),
                   QStringLiteral("EXEC={MSGCTRL}SHOWINFO 0;zweiter Befehl"), QStringLiteral("EXEC=EXIT"),
                   QStringLiteral("EXEC=@MSGCTRL.SHOWINFO 0;nach dem Ende")}),
              0);
    const QString text = log(2);
    const qsizetype first = text.indexOf(QStringLiteral("erster Befehl"));
    const qsizetype second = text.indexOf(QStringLiteral("zweiter Befehl"));
    // Together with the next check this proves both texts are present and in order.
    EXPECT_GE(first, 0) << text.toStdString();
    EXPECT_GT(second, first);
}

TEST_F(KalvorixProcessTest, ExecAnswersAreLoggedAndTheBusinessTablesExist)
{
    // A known module with and without a second value, then a module that does not exist, then
    // EXIT.
    EXPECT_EQ(run({QStringLiteral("STATION=4"), QStringLiteral("EXEC=@STAMMDATEN.GETSTAMMDATA Zaehler,1"),
                   QStringLiteral("EXEC=@STAMMDATEN.GETSTAMMDATA Zaehler"), QStringLiteral("EXEC=@NIEMAND.NICHTS"),
                   QStringLiteral("EXEC=EXIT")}),
              0);
    const QString text = log(4);
    // The log shows each command with its answer: empty <> for Zaehler,1, <1> for Zaehler alone.
    EXPECT_TRUE(text.contains(QStringLiteral("EXEC=@STAMMDATEN.GETSTAMMDATA Zaehler,1 -> <>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("EXEC=@STAMMDATEN.GETSTAMMDATA Zaehler -> <1>")));
    // An unknown module does not stop the queue; the run still reaches EXIT and exits with 0.
    EXPECT_TRUE(text.contains(QStringLiteral("EXEC=@NIEMAND.NICHTS -> nicht ausgeführt")));
    EXPECT_TRUE(text.contains(QStringLiteral("No:2024: Stammdaten;Zaehler")));
    EXPECT_FALSE(text.contains(QStringLiteral("No:11010")));
    EXPECT_FALSE(text.contains(QStringLiteral("No:11014")));
    // Opened after the program has ended, so the test reads the SQLite files the program left in
    // DataBase; the table names are listed on failure.
    DbDatabase database{DbSession(DbEngine::Sqlite)};
    database.setPath(work_.filePath(QStringLiteral("DataBase")));
    ASSERT_TRUE(database.open()) << database.lastError().text().toStdString();
    EXPECT_EQ(database.tableNames().size(), 20) << database.tableNames().join(QLatin1Char(',')).toStdString();
}

TEST_F(KalvorixProcessTest, ExitCountdownEndsTheProgramByItself)
{
    // No EXIT is given: the countdown alone must end the run with 0 within the time limit.
    EXPECT_EQ(run({QStringLiteral("STATION=5"), QStringLiteral("EXEC=CLOSEKALVO 2")}), 0);
    EXPECT_TRUE(log(5).contains(QStringLiteral("terminated    <<<<<<")));
}

TEST_F(KalvorixProcessTest, SecondInstanceOnTheSameStationEndsAndWakesTheFirst)
{
    writeIni(QStringLiteral("[DEBUG]\r\nLOGLEVEL=ALL\r\n"));
    QProcess *first = startRunning(3);
    // The second instance exits with 0 without running its commands, so kMarker must be missing
    // from the shared log.
    EXPECT_EQ(run(QStringList{QStringLiteral("STATION=3")} + kMarkerThenExit), 0);
    EXPECT_TRUE(log(3).contains(kRefused));
    EXPECT_FALSE(log(3).contains(kMarker));
    // The first instance logs the call from the later one; the wait allows for it arriving after
    // the second has ended.
    EXPECT_TRUE(
        WaitUntil([&] { return log(3).contains(QStringLiteral("Aufruf durch eine weitere Instanz")); }, kRunLimit));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(KalvorixProcessTest, MehrfachStartAllowsASecondInstance)
{
    // MehrfachStart=1 in the DEFAULT section lifts the one-instance rule, so the second run works
    // off its commands.
    writeIni(QStringLiteral("[DEFAULT]\r\nMehrfachStart=1\r\n[DEBUG]\r\nLOGLEVEL=ALL\r\n"));
    QProcess *first = startRunning(3);
    EXPECT_EQ(run(QStringList{QStringLiteral("STATION=3")} + kMarkerThenExit), 0);
    EXPECT_TRUE(log(3).contains(kMarker));
    EXPECT_FALSE(log(3).contains(kRefused));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(KalvorixProcessTest, DifferentStationsRunSideBySide)
{
    writeIni(QStringLiteral("[DEBUG]\r\nLOGLEVEL=ALL\r\n"));
    QProcess *first = startRunning(3);
    // The rule holds per station: station 4 is neither refused nor tied to station 3.
    EXPECT_EQ(run(QStringList{QStringLiteral("STATION=4")} + kMarkerThenExit), 0);
    EXPECT_TRUE(log(4).contains(kMarker));
    EXPECT_FALSE(log(4).contains(kRefused));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(KalvorixProcessTest, LockOfAKilledInstanceDoesNotBlockTheNextStart)
{
    writeIni(QStringLiteral("[DEBUG]\r\nLOGLEVEL=ALL\r\n"));
    QProcess *first = startRunning(3);
    // kill cannot be caught, unlike the signals tested below, so the program has no chance to run
    // its end sequence.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(kRunLimit));
    // The killed process could not clean up: its lock file is still there.
    ASSERT_TRUE(QFile::exists(temp_.filePath(QStringLiteral("PREVINST_Kalvorix33.lock"))));
    // The next start on station 3 must not take the left lock as a running instance, and so works
    // off its commands.
    EXPECT_EQ(run(QStringList{QStringLiteral("STATION=3")} + kMarkerThenExit), 0);
    EXPECT_TRUE(log(3).contains(kMarker));
    EXPECT_FALSE(log(3).contains(kRefused));
}

TEST_F(KalvorixProcessTest, TermAndHangupEndTheProgramTheWayExitDoes)
{
    // Each case uses its own station so that logs, desktop files and lock files of the two rounds
    // stay apart.
    const struct {
        int signalNumber;
        const char *name;
        int station;
    } cases[] = {{SIGTERM, "SIGTERM", 3}, {SIGHUP, "SIGHUP", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(kSignalIni);
        QProcess *process = startReady(c.station);
        // Sent only after startReady has seen the event loop at work, so the handler is in place.
        ASSERT_TRUE(SendSignal(process, c.signalNumber));
        ASSERT_TRUE(process->waitForFinished(kRunLimit));
        // A normal exit with 0 shows the program caught the signal and ended by itself rather than
        // being ended by it.
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        const QString text = log(c.station);
        // For example SIGHUP gives SIGHUP: Programm wird beendet; the end banner must follow that
        // line.
        const qsizetype received = text.indexOf(QLatin1String(c.name) + QStringLiteral(": Programm wird beendet"));
        EXPECT_GE(received, 0) << text.toStdString();
        EXPECT_GT(text.indexOf(kEndBanner, received), received) << text.toStdString();
        // Saved as at EXIT: the window's place and the station's settings.
        const QString desktop = ReadUtf8(work_.filePath(QStringLiteral("Kalvorix_%1.DSK").arg(c.station)));
        EXPECT_TRUE(desktop.contains(QStringLiteral("[KALVO_MAIN]"))) << desktop.toStdString();
        EXPECT_TRUE(
            ReadUtf8(work_.filePath(QStringLiteral("Kalvorix.INI"))).contains(QStringLiteral("ConfigByStationNr=1")));
        // The station is free for the next start.
        EXPECT_FALSE(QFile::exists(temp_.filePath(QStringLiteral("PREVINST_Kalvorix%1%1.lock").arg(c.station))));
    }
}

TEST_F(KalvorixProcessTest, AnEndThatHangsIsCutShortByASecondSignalOrTheTimeLimit)
{
    // DELAY holds the command queue, so the EXIT that the signal posts never runs.
    const struct {
        // Written into the INI as SignalExitLimit; 600 leaves the cut to the second signal, while
        // 1 lets the limit cut the end.
        int limitSeconds;
        bool secondSignal;
        const char *note;
        int station;
    } cases[] = {{600, true, "Second request to end", 5}, {1, false, "The end sequence took too long", 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.note);
        writeIni(kSignalIni + QStringLiteral("[DEFAULT]\r\nSignalExitLimit=%1\r\n").arg(c.limitSeconds));
        // The DELAY is queued behind the ready text, so it holds the queue when the signal
        // arrives.
        QProcess *process = startReady(c.station, {QStringLiteral("EXEC=DELAY 600000")});
        ASSERT_TRUE(SendSignal(process, SIGTERM));
        // The second signal is sent only after the first is logged, so the program counts it as a
        // second request.
        EXPECT_TRUE(WaitUntil([&] { return log(c.station).contains(QStringLiteral("SIGTERM: Programm wird beendet")); },
                              kRunLimit))
            << log(c.station).toStdString();
        if (c.secondSignal)
            ASSERT_TRUE(SendSignal(process, SIGTERM));
        // Well before the end of the DELAY.
        ASSERT_TRUE(process->waitForFinished(30000));
        // The test expects an end by the signal itself: CrashExit, with the signal number as the
        // exit code.
        EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(process->exitCode(), SIGTERM);
        // The reason comes on the process output; the missing end banner shows the normal end
        // never ran.
        EXPECT_TRUE(QString::fromUtf8(process->readAll()).contains(QLatin1String(c.note)));
        EXPECT_FALSE(log(c.station).contains(kEndBanner));
    }
}

TEST_F(KalvorixProcessTest, AnEditInProgressEndsOnASignalAsOnExit)
{
    writeIni(kSignalIni);
    // Prepared before the program starts: one customer record whose name must come through every
    // case unchanged.
    DbDatabase database{DbSession(DbEngine::Sqlite)};
    database.setPath(work_.filePath(QStringLiteral("DataBase")));
    ASSERT_TRUE(database.open()) << database.lastError().text().toStdString();
    DbTableDef customers(QStringLiteral("Kunden"));
    customers.addField(QStringLiteral("KundenNr"), DbFieldType::String, 20)
        .addField(QStringLiteral("Name"), DbFieldType::String, 40)
        .setPrimaryKey({QStringLiteral("KundenNr")});
    ASSERT_TRUE(database.createTable(customers));
    ASSERT_TRUE(database.execSql(QStringLiteral("INSERT INTO Kunden (KundenNr, Name) VALUES ('1', 'Eins')")));
    // -1 when the query gives no rows object, so a failed query never passes as 0 or 1 locks.
    const auto locks = [&] {
        const auto rows = database.selectInternal(QStringLiteral("SELECT count(*) FROM kalvo_locks"));
        return rows ? rows->first().value(0).toInt() : -1;
    };
    const auto name = [&] {
        const auto rows = database.selectInternal(QStringLiteral("SELECT name FROM kunden"));
        // An empty string when the record is gone, so a lost record fails the name check.
        return rows && !rows->isEmpty() ? rows->first().value(0).toString() : QString();
    };
    // The program built with a step that edits a record once its event loop runs.
    const QString editingStation = BuildDir() + QStringLiteral("/tests/editing_station/Kalvorix");

    const struct {
        const char *how;
        int signalNumber; // 0: the command EXIT
        int station;
    } cases[] = {{"EXIT", 0, 3}, {"SIGTERM", SIGTERM, 4}, {"SIGHUP", SIGHUP, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        QStringList arguments{QStringLiteral("STATION=%1").arg(c.station)};
        // Only the EXIT case gets the command; the signal cases run until the test signals.
        if (c.signalNumber == 0)
            arguments << QStringLiteral("EXEC=EXIT");
        QProcess *process = start(arguments, editingStation);
        // The editing program prints EDITING on its output once the record is open for editing;
        // the test waits for that and not for the log.
        const QString output = OutputUntil(process, QStringLiteral("EDITING"));
        ASSERT_TRUE(output.contains(QStringLiteral("EDITING"))) << output.toStdString();
        if (c.signalNumber != 0) {
            // While the edit is open, the test's own connection sees one lock row.
            EXPECT_EQ(locks(), 1);
            ASSERT_TRUE(SendSignal(process, c.signalNumber));
        }
        ASSERT_TRUE(process->waitForFinished(kRunLimit));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        EXPECT_TRUE(log(c.station).contains(kEndBanner)) << log(c.station).toStdString();
        // Closing the table drops the change that was never posted and gives the record free.
        EXPECT_EQ(locks(), 0);
        EXPECT_EQ(name(), QStringLiteral("Eins"));
    }
}
