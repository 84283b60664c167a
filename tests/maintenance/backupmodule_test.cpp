/*
 * Tests the backup module's runs and commands on the fixture's database. A backup taken while
 * another connection writes must hold one consistent snapshot, which an embedded Python script
 * checks inside the zip archive. Further tests cover restoring one table, loading only listed
 * archives, and cleaning up unpacked table files. They also cover the answers given while a run is
 * busy, and unpacking that refuses entries leaving the backup folder. Backups are started by
 * direct calls; loading, restoring and clean-up are sent as commands, whose answers are TRUE,
 * FALSE or BUSY.
 */
#include "BackupModuleFixture.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "maintenance/Zeb_BackupArchive.h"

#include <QDirIterator>
#include <QThread>
#include <atomic>

namespace {

// Opens the archive with Python's zipfile and checks every order of the
// table files against its lines: prints names, comment and the orders whose
// line count differs from their quantity (or lines without an order).
const char *kCheckArchive = R"(
import json, os, sqlite3, sys, tempfile, zipfile
archive = zipfile.ZipFile(sys.argv[1])
names = archive.namelist()
out = tempfile.mkdtemp()
archive.extract('Bestellungen.sqlite', out)
archive.extract('Positionen.sqlite', out)
orders = dict(sqlite3.connect(os.path.join(out, 'Bestellungen.sqlite')).execute('SELECT "Nr", "Menge" FROM "Bestellungen"').fetchall())
lines = {}
for (order,) in sqlite3.connect(os.path.join(out, 'Positionen.sqlite')).execute('SELECT "BestellNr" FROM "Positionen"'):
    lines[order] = lines.get(order, 0) + 1
wrong = sorted(k for k in set(orders) | set(lines) if orders.get(k) != lines.get(k))
print(json.dumps({'names': names, 'comment': archive.comment.decode(), 'orders': len(orders), 'wrong': wrong}))
)";

} // namespace

// An empty subclass, so this suite gets its own name when instantiated.
class BackupRunTest : public BackupModuleTest {};

TEST_P(BackupRunTest, ArchiveHoldsOneSnapshotWhileAnotherConnectionWrites)
{
    // Enough lines that the copy takes a while, so the writer's orders fall
    // between the copy of the orders and that of their lines.
    addOrders(41, 160, 25);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::atomic<int> writtenAtStart{-1};
    // The writer uses its own connection and commits each order with its five lines in one
    // transaction. It stops when stop is set, after 60 seconds, or at order 100000.
    QThread *writer = QThread::create([&] {
        const std::unique_ptr<DbDatabase> second = handle->openDatabase();
        QDeadlineTimer deadline(60000);
        for (int order = 1000; order < 100000 && !stop && !deadline.hasExpired(); ++order) {
            addOrders(order, order, 5, second.get());
            ++written;
        }
    });
    writer->start();
    // The backup starts only after the writer has committed at least once.
    ASSERT_TRUE(WaitUntil([&] { return written > 0; }));
    // The count at the first progress report marks the start of the copy. writtenAtEnd being above
    // it proves that orders were committed while the backup ran.
    gui->onExecute = [&](const QString &command, const QString &) {
        if (command == QLatin1String("UPDATEPROGRESS") && writtenAtStart < 0)
            writtenAtStart = written.load();
    };
    const bool done = backup->Backup(threeTables, true, false, false, true);
    const int writtenAtEnd = written;
    stop = true;
    // The thread is joined before it is deleted, since it uses locals of this test.
    writer->wait();
    delete writer;
    ASSERT_TRUE(done) << backup->StatusText().toStdString();
    EXPECT_GT(writtenAtEnd, writtenAtStart) << "no order was written while the backup ran";

    const QStringList list = backup->BackupList();
    ASSERT_EQ(list.size(), 2) << list.join(QLatin1Char(',')).toStdString(); // the archive and LastBackup
    EXPECT_TRUE(list.first().endsWith(QLatin1String(".zip")));
    // The archive must not be readable by group or others.
    EXPECT_EQ(QFile::permissions(list.first()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const QString report = RunPython(QLatin1String(kCheckArchive), {list.first()});
    // Each table file and the INI are in the archive, and no order differs from its line count.
    // The comment also begins with the backup text.
    for (const char *name : {"\"Kunden.sqlite\"", "\"Bestellungen.sqlite\"", "\"Positionen.sqlite\"",
                             "\"Kalvorix.INI\"", "\"wrong\": []", "\"comment\": \"Database Backup for: "})
        EXPECT_TRUE(report.contains(QLatin1String(name))) << name << " in " << report.toStdString();
    EXPECT_FALSE(report.contains(QLatin1String("Lager.sqlite"))) << report.toStdString();
    // The table files of the run went to LastBackup; the folder holds none.
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.sqlite")}, QDir::Files).isEmpty());
    EXPECT_EQ(
        QDir(folder() + QStringLiteral("/LastBackup")).entryList({QStringLiteral("*.sqlite")}, QDir::Files).size(), 3);
    const QStringList sent = gui->commands();
    // The interface is disabled during the run, gets a status, and is enabled by the last command.
    EXPECT_TRUE(sent.contains(QStringLiteral("DISABLEBACKUPGUI")));
    EXPECT_TRUE(sent.contains(QStringLiteral("SHOWSTATUS")));
    EXPECT_EQ(sent.last(), QStringLiteral("ENABLEBACKUPGUI"));
}

TEST_P(BackupRunTest, RestoringOneTableBringsItsRowsBackAndLeavesTheOthers)
{
    // Backs up Kunden and Lager. Afterwards Kunden drops to one row and Lager grows to two, so
    // restoring Kunden alone shows in both counts.
    ASSERT_TRUE(backup->Backup({QStringLiteral("Kunden"), QStringLiteral("Lager")}, true, true, false, true));
    ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM \"Kunden\" WHERE \"KundenNr\" <> 'K1'")));
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Lager\" VALUES (2)")));
    const QStringList list = backup->BackupList();
    ASSERT_FALSE(list.isEmpty());
    QString result;
    // LOADBACKUP unpacks the archive's table files into the backup folder and answers TRUE.
    ASSERT_TRUE(send(QStringLiteral("LOADBACKUP"), list.first(), &result));
    ASSERT_EQ(result, QStringLiteral("TRUE"));
    // Asks for the loaded backup's table list on behalf of BACKUPGUI.
    ASSERT_TRUE(send(QStringLiteral("GETDATABASEBKTABLELIST"), QStringLiteral("BACKUPGUI"), &result));
    EXPECT_EQ(result, QStringLiteral("Kunden,Lager"));
    // Only Kunden is restored: Kunden is back at 5, Lager keeps its extra row and Positionen keeps
    // its 120.
    ASSERT_TRUE(send(QStringLiteral("RESTOREDATABASE"), QStringLiteral("Kunden;TRUE"), &result));
    EXPECT_EQ(result, QStringLiteral("TRUE")) << backup->StatusText().toStdString();
    EXPECT_EQ(count(QStringLiteral("Kunden")), 5);
    EXPECT_EQ(count(QStringLiteral("Lager")), 2);
    EXPECT_EQ(count(QStringLiteral("Positionen")), 120);
    // The loaded table files are gone after the restore.
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.sqlite")}, QDir::Files).isEmpty());
}

TEST_P(BackupRunTest, LoadingTakesOnlyListedBackups)
{
    ASSERT_TRUE(backup->Backup({QStringLiteral("Lager")}, true, true, false, true));
    const QString archive = backup->BackupList().first();
    const QString elsewhere = work.filePath(QStringLiteral("copy.zip"));
    ASSERT_TRUE(QFile::copy(archive, elsewhere));
    QString result;
    // A copy outside the backup folder, a path that climbs out of it with "..", and a system file.
    // Each command is handled but answered FALSE, and nothing is unpacked.
    for (const QString &path : {elsewhere, folder() + QStringLiteral("/../copy.zip"), QStringLiteral("/etc/passwd")}) {
        ASSERT_TRUE(send(QStringLiteral("LOADBACKUP"), path, &result));
        EXPECT_EQ(result, QStringLiteral("FALSE")) << path.toStdString();
    }
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.sqlite")}, QDir::Files).isEmpty());
    // Only the archive as the module lists it loads, and it yields exactly its one table file.
    ASSERT_TRUE(send(QStringLiteral("LOADBACKUP"), archive, &result));
    EXPECT_EQ(result, QStringLiteral("TRUE"));
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.sqlite")}, QDir::Files),
              QStringList{QStringLiteral("Lager.sqlite")});
}

TEST_P(BackupRunTest, CleanupDeletesOrMovesTheTableFiles)
{
    // "False" moves the two loaded table files into LastBackup; "TRUE" deletes them.
    const struct {
        const char *flag;
        int inLastBackup;
    } cases[] = {{"False", 2}, {"TRUE", 0}};
    for (const auto &c : cases) {
        // With the last argument false, the backup is a folder, as the check at the loop's end
        // reads it as a directory.
        ASSERT_TRUE(backup->Backup({QStringLiteral("Kunden"), QStringLiteral("Lager")}, true, true, false, false));
        ASSERT_TRUE(send(QStringLiteral("LOADBACKUP"), backup->BackupList().first()));
        ASSERT_EQ(QDir(folder()).entryList({QStringLiteral("*.sqlite")}, QDir::Files).size(), 2);
        ASSERT_TRUE(send(QStringLiteral("CLEANUPBACKUPFOLDER"), QLatin1String(c.flag)));
        EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.sqlite")}, QDir::Files).isEmpty()) << c.flag;
        EXPECT_EQ(
            QDir(folder() + QStringLiteral("/LastBackup")).entryList({QStringLiteral("*.sqlite")}, QDir::Files).size(),
            c.inLastBackup)
            << c.flag;
        // The folder backup itself is untouched by the clean-up.
        EXPECT_EQ(QDir(backup->BackupList().first()).entryList({QStringLiteral("*.sqlite")}, QDir::Files).size(), 2);
    }
}

TEST_P(BackupRunTest, AutobackupAnswersFalseWhileBusyAndGivesBackTheSchedule)
{
    QStringList answers;
    // Acts once, at the first progress report, while the backup is still running. Switching the
    // schedule off answers FALSE, and a second backup request answers BUSY.
    gui->onExecute = [&](const QString &command, const QString &) {
        if (command != QLatin1String("UPDATEPROGRESS") || !answers.isEmpty())
            return;
        QString answer;
        SendCommandFull(QStringLiteral("DBBACKUPDATAMODUL"), QStringLiteral("AUTOBACKUP"), QStringLiteral("OFF"),
                        answer);
        answers << answer;
        SendCommandFull(QStringLiteral("DBBACKUPDATAMODUL"), QStringLiteral("BACKUPDATABASE"),
                        QStringLiteral("Lager;TRUE;FALSE;TRUE"), answer);
        answers << answer;
    };
    ASSERT_TRUE(backup->Backup({QStringLiteral("Kunden")}, true, false, false, true));
    EXPECT_EQ(answers, (QStringList{QStringLiteral("FALSE"), QStringLiteral("BUSY")}));
    // The nested request made no second archive.
    EXPECT_EQ(backup->BackupList().size(), 2); // one archive (and LastBackup)

    TBackupSettings settings = backup->Settings();
    settings.AutoBackupTimer = false;
    backup->SetSettings(settings);
    QString answer;
    // With the timer already off, OFF and then ON both answer TRUE, and ON brings back the state
    // that OFF saved.
    ASSERT_TRUE(send(QStringLiteral("AUTOBACKUP"), QStringLiteral("OFF"), &answer));
    EXPECT_EQ(answer, QStringLiteral("TRUE"));
    ASSERT_TRUE(send(QStringLiteral("AUTOBACKUP"), QStringLiteral("ON"), &answer));
    EXPECT_EQ(answer, QStringLiteral("TRUE"));
    // A schedule that was off before stays off after the pair.
    EXPECT_FALSE(backup->Settings().AutoBackupTimer);
}

TEST_P(BackupRunTest, ArchiveEntriesThatClimbOutOrLinkAreNotWritten)
{
    const char *makeArchive = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('../escaped.sqlite', b'x')
    z.writestr('../../Backup2/escaped.sqlite', b'x')
    z.writestr('/tmp/absolute-kalvo-test.sqlite', b'x')
    link = zipfile.ZipInfo('link.sqlite')
    link.create_system = 3
    link.external_attr = 0o120777 << 16
    z.writestr(link, '/etc/passwd')
    z.writestr('sub/Lager.sqlite', b'table')
    z.writestr('notes.txt', b'x')
)";
    // Named like a backup so the module accepts it. The folder may not exist yet, since no backup
    // ran in this test.
    const QString archive = folder() + QStringLiteral("/2025_03_05_64800.zip");
    QDir().mkpath(folder());
    RunPython(QLatin1String(makeArchive), {archive});
    QString result;
    ASSERT_TRUE(send(QStringLiteral("LOADBACKUP"), archive, &result));
    // The answer is FALSE because of the bad entries. The plain entry sub/Lager.sqlite is still
    // written flat as Lager.sqlite, with its content.
    EXPECT_EQ(result, QStringLiteral("FALSE"));
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.sqlite")}, QDir::Files),
              QStringList{QStringLiteral("Lager.sqlite")});
    EXPECT_EQ(ReadUtf8(folder() + QStringLiteral("/Lager.sqlite")), QStringLiteral("table"));
    QStringList outside;
    // Scans the whole work directory for any file made from the climbing or link entries.
    QDirIterator files(work.path(), QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QLatin1String("escaped")) || path.contains(QLatin1String("link.sqlite")))
            outside << path;
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/absolute-kalvo-test.sqlite")));
    // The log names the first rejected entry.
    EXPECT_TRUE(logText().contains(QLatin1String("Fehler beim entpacken des Backups. File: ../escaped.sqlite")));
}

KALVO_INSTANTIATE_ENGINES(BackupRunTest);
