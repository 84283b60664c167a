/*
 * Runs a separate helper program against the same database to check record locking and number
 * drawing across processes. `Station` starts the helper with an engine name, a connection target
 * and a command, then talks to it line by line over standard input and output. Each test holds a
 * record or counter in this process while one or two stations act on it. The outcome is judged
 * from the helper's printed replies and from the lock state and error codes seen here. The
 * SQLite-only test plants a lock row left by a dead process and expects it to be cleared, unless
 * it names another host.
 */
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbRowUpdate.h"
#include "data/engine/Zeb_DbTable.h"
#include "tests/data/support/DbTestEnv.h"

#include <QProcess>
#include <QSet>
#include <QSysInfo>
#include <QThread>

namespace {

// Another station: the helper program on the same database.
class Station {
public:
    // Arguments are the engine as "sqlite" or "postgres", the database target, then the command
    // words; the process starts at once.
    Station(DbEngine engine, const QString &target, const QStringList &command)
    {
        process_.setProgram(DbHelperPath());
        process_.setArguments(
            QStringList{engine == DbEngine::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgres"), target} +
            command);
        process_.start();
    }
    // Kills a helper still running when a test ends early, so a failed assertion leaves no process
    // holding a lock.
    ~Station()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // The next line of output; empty after 30 s or when the process ended.
    QString readLine()
    {
        // At most 300 waits of 100 ms, about 30 s. The loop stops early if the helper has exited,
        // and then the read returns whatever partial line is left, possibly empty.
        for (int guard = 0; guard < 300 && !process_.canReadLine(); ++guard) {
            if (!process_.waitForReadyRead(100) && process_.state() == QProcess::NotRunning)
                break;
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    void send(const char *line) { process_.write(QByteArray(line) + '\n'); }
    // Success needs both an exit within 60 s and exit code 0.
    bool finish() { return process_.waitForFinished(60000) && process_.exitCode() == 0; }
    void kill()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Takes all standard output not yet consumed by `readLine`, which holds the drawn numbers in
    // the drawing tests.
    QString allOutput() { return QString::fromUtf8(process_.readAllStandardOutput()); }

private:
    QProcess process_;
};

class ProcessesTest : public DbEngineTest {
protected:
    // Every test starts with one address row keyed "1", opened here in `table`, which the stations
    // edit by that key.
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::exists(DbHelperPath())) << DbHelperPath().toStdString();
        ASSERT_TRUE(db->createTable(AddressTableDef()));
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name) VALUES ('1', 'Eins')")));
        table = std::make_unique<DbTable>(db.get());
        table->setTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(table->open());
    }
    void TearDown() override
    {
        // The table is dropped before the base teardown closes the database it uses.
        table.reset();
        DbEngineTest::TearDown();
    }
    QStringList editCommand() const
    {
        return {QStringLiteral("edit"), QStringLiteral("Adressen"), QStringLiteral("1")};
    }

    std::unique_ptr<DbTable> table;
};

TEST_P(ProcessesTest, AnotherProcessCannotEditARecordBeingEdited)
{
    // This process locks row 1 first, so the helper must be refused.
    ASSERT_TRUE(table->edit());
    {
        // The block ends the first station, killing it before this process posts and releases its
        // lock.
        Station second(engine(), handle->target(), editCommand());
        EXPECT_EQ(second.readLine(), QStringLiteral("ERROR 8705"));
    }
    table->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("vom Test"));
    ASSERT_TRUE(table->post());
    Station second(engine(), handle->target(), editCommand());
    // Once the post has released row 1, the helper takes it and reports that it is editing.
    ASSERT_EQ(second.readLine(), QStringLiteral("EDITING"));
    // A record the helper is editing cannot be edited here, and the lock state names the other
    // holder.
    EXPECT_FALSE(table->edit());
    EXPECT_EQ(table->lastError().code(), DBERR_RECORD_LOCKED);
    EXPECT_EQ(table->recordLockState(), DbLockState::LockedByOther);
    second.send("post");
    EXPECT_EQ(second.readLine(), QStringLiteral("POSTED"));
    // The helper's post writes the name checked below and releases the lock, so this edit now
    // succeeds and reads its value.
    ASSERT_TRUE(table->edit()) << table->lastError().text().toStdString();
    EXPECT_EQ(table->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("vom Helfer"));
    // Cancel releases this process's lock before the helper is told to exit.
    ASSERT_TRUE(table->cancel());
    second.send("exit");
    EXPECT_TRUE(second.finish());
}

TEST_P(ProcessesTest, CancelInTheOtherProcessFreesTheRecord)
{
    Station second(engine(), handle->target(), editCommand());
    ASSERT_EQ(second.readLine(), QStringLiteral("EDITING"));
    // Refused while the helper edits; the helper's cancel alone must free the row.
    EXPECT_FALSE(table->edit());
    second.send("cancel");
    EXPECT_EQ(second.readLine(), QStringLiteral("CANCELLED"));
    EXPECT_TRUE(table->edit()) << table->lastError().text().toStdString();
    second.send("exit");
    EXPECT_TRUE(second.finish());
}

TEST_P(ProcessesTest, AKilledProcessLeavesNoLockBehind)
{
    Station second(engine(), handle->target(), editCommand());
    ASSERT_EQ(second.readLine(), QStringLiteral("EDITING"));
    EXPECT_EQ(table->recordLockState(), DbLockState::LockedByOther);
    // Killed without a cancel, so only the database's notice of the lost connection can free the
    // lock.
    second.kill();
    // The server notices the closed connection a moment later; bounded wait.
    bool edited = false;
    // Up to 100 tries 50 ms apart, bounding the wait at about 5 s.
    for (int attempt = 0; attempt < 100 && !edited; ++attempt) {
        edited = table->edit();
        if (!edited)
            QThread::msleep(50);
    }
    EXPECT_TRUE(edited) << table->lastError().text().toStdString();
}

TEST_P(ProcessesTest, TwoProcessesDrawingFromOneCounterNeverShareANumber)
{
    DbTableDef counters(QStringLiteral("Zaehler"));
    counters.addField(QStringLiteral("Name"), DbFieldType::String, 20)
        .addField(QStringLiteral("Wert"), DbFieldType::LargeInt)
        .setPrimaryKey({QStringLiteral("Name")});
    ASSERT_TRUE(db->createTable(counters));
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Zaehler (Name, Wert) VALUES ('Rechnung', 0)")));
    // Two helpers draw 150 numbers each while this process draws 50, all from the single counter
    // row 'Rechnung' that starts at 0.
    const int perProcess = 150;
    Station a(engine(), handle->target(), {QStringLiteral("draw"), QString::number(perProcess)});
    Station b(engine(), handle->target(), {QStringLiteral("draw"), QString::number(perProcess)});
    // This process draws too, while the two others run.
    QList<qint64> drawn;
    for (int i = 0; i < 50; ++i) {
        qint64 value = 0;
        const EDatabaseError error =
            UpdateRowAtomically(*db, QStringLiteral("zaehler"), {QStringLiteral("NAME")}, {QStringLiteral("Rechnung")},
                                [&value](DbRecordValues &record) {
                                    value = record.value(QStringLiteral("Wert")).toLongLong() + 1;
                                    return record.setValue(QStringLiteral("Wert"), value);
                                });
        ASSERT_FALSE(error) << error.text().toStdString();
        drawn << value;
    }
    ASSERT_TRUE(a.finish());
    ASSERT_TRUE(b.finish());
    for (Station *station : {&a, &b}) {
        const QStringList lines = station->allOutput().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), perProcess);
        for (const QString &line : lines) {
            bool ok = false;
            drawn << line.trimmed().toLongLong(&ok);
            EXPECT_TRUE(ok) << line.toStdString();
        }
    }
    // 350 distinct values with minimum 1 and maximum 350 can only be 1 to 350 with no gap, so no
    // number was skipped or given twice.
    const int total = 2 * perProcess + 50;
    ASSERT_EQ(drawn.size(), total);
    const QSet<qint64> unique(drawn.begin(), drawn.end());
    EXPECT_EQ(unique.size(), total);
    EXPECT_EQ(*std::min_element(drawn.begin(), drawn.end()), 1);
    EXPECT_EQ(*std::max_element(drawn.begin(), drawn.end()), total);
}

TEST_P(ProcessesTest, TwoProcessesDrawingKeysFromAnAutoIncrementCounterNeverShareOne)
{
    // The row of SetUp has taken key 1.
    ASSERT_EQ(table->autoIncValue().value_or(-1), 1);
    const int perProcess = 300;
    const QStringList command = {QStringLiteral("autoinc"), QStringLiteral("Adressen"), QString::number(perProcess)};
    Station a(engine(), handle->target(), command);
    Station b(engine(), handle->target(), command);
    // Both stations have begun drawing when this process draws too.
    QStringList lines = {a.readLine(), b.readLine()};
    QList<qint64> drawn;
    const int here = 100;
    for (int i = 0; i < here; ++i) {
        // A returned 0 means the draw failed.
        const qint64 key = GetAutoIncValue(table.get(), true);
        ASSERT_NE(key, 0) << table->lastError().text().toStdString();
        drawn << key;
    }
    ASSERT_TRUE(a.finish());
    ASSERT_TRUE(b.finish());
    lines += a.allOutput().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines += b.allOutput().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 2 * perProcess);
    for (const QString &line : std::as_const(lines)) {
        bool ok = false;
        drawn << line.trimmed().toLongLong(&ok);
        EXPECT_TRUE(ok) << line.toStdString();
    }
    // 700 keys drawn after key 1 must be exactly 2 to 701 with no repeats.
    const int total = 2 * perProcess + here;
    ASSERT_EQ(drawn.size(), total);
    const QSet<qint64> unique(drawn.begin(), drawn.end());
    EXPECT_EQ(unique.size(), total);
    EXPECT_EQ(*std::min_element(drawn.begin(), drawn.end()), 2);
    EXPECT_EQ(*std::max_element(drawn.begin(), drawn.end()), total + 1);
    // None lost: the counter moved once per key, and the next insert follows on.
    EXPECT_EQ(table->autoIncValue().value_or(-1), total + 1);
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer) VALUES ('2')")));
    const auto next = db->selectInternal(QStringLiteral("SELECT max(datasetid) FROM adressen"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->first().value(0).toLongLong(), total + 2);
}

KALVO_INSTANTIATE_ENGINES(ProcessesTest);

TEST(ProcessesOnSqlite, AStaleLockOfADeadProcessIsCleared)
{
    // SQLite only, because the test writes a row into the lock table directly and checks process
    // ids on this host.
    EnsureCoreApplication();
    TestDatabaseHandle handle(DbEngine::Sqlite);
    std::unique_ptr<DbDatabase> db = handle.openDatabase();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer) VALUES ('1')")));
    // A lock row as a crashed station leaves it: its process is gone.
    QProcess gone;
    // The process is started and left to finish, which yields a process id that no longer runs.
    gone.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(gone.waitForStarted(5000));
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(5000));
    ASSERT_GT(deadPid, 0);
    const QString insertLock =
        QStringLiteral("INSERT INTO kalvo_locks (table_name, row_key, session, host, pid, started, station, since) "
                       "VALUES ('adressen', '1', ?, ?, ?, 1, 3, '2024-01-01T00:00:00')");
    // The row names this host and the dead pid, as if left by a station that crashed while editing
    // row '1'.
    ASSERT_TRUE(db->execInternal(insertLock, {QStringLiteral("crashed"), QSysInfo::machineHostName(), deadPid}));
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Adressen"));
    ASSERT_TRUE(table.open());
    // Because the holder's process is gone on this host, the lock is not counted and edit
    // succeeds.
    EXPECT_EQ(table.recordLockState(), DbLockState::Unlocked);
    EXPECT_TRUE(table.edit()) << table.lastError().text().toStdString();
    ASSERT_TRUE(table.cancel());
    const auto left = db->selectInternal(QStringLiteral("SELECT count(*) FROM kalvo_locks"));
    ASSERT_TRUE(left);
    // Edit and cancel leave no rows in the lock table, so the stale row was removed as well.
    EXPECT_EQ(left->first().value(0).toInt(), 0);
    // A lock held on another machine cannot be checked from here: it holds.
    ASSERT_TRUE(db->execInternal(insertLock, {QStringLiteral("remote"), QStringLiteral("anderer-rechner"), deadPid}));
    // That lock is still taken as held by another station.
    EXPECT_EQ(table.recordLockState(), DbLockState::LockedByOther);
    EXPECT_FALSE(table.edit());
    EXPECT_EQ(table.lastError().code(), DBERR_RECORD_LOCKED);
}

} // namespace
