// Backup and restore of a large database beside the engines' own tools, on
// SQLite and (when KALVO_PG_HOST/KALVO_PG_PORT name a server) PostgreSQL.
//
// The database holds addresses, articles, orders and their lines, sized by
// KALVO_BENCH_BACKUP_MB (default 1024: some 2.7 million order lines and
// their orders, whose many number fields take more room than the lines). The
// SQLite database is generated once and kept under
// $XDG_CACHE_HOME/kalvorix-bench (or ~/.cache/kalvorix-bench); each run works
// on a copy. The PostgreSQL database is generated on the server each run.
//
// Per engine, in this order:
//   Backup/Copy      every table into its own SQLite file (the program's copy)
//   Backup/Zip       those files into one archive (the program's zip)
//   Tool/Zip6        `zip -6` of the same files
//   Restore          every table from its file back into the live database
//   Tool/Backup      SQLite: `sqlite3 <db> ".backup <file>"`; PostgreSQL:
//                    `pg_dump -Fc`
//   Tool/ZipBackup   SQLite only: `zip -6` of the file .backup wrote
//   Tool/Restore     SQLite: `sqlite3 <new> ".restore <file>"`; PostgreSQL:
//                    `pg_restore` into a new database
// Counters: the bytes read or written (MB) and the growth of the process's
// peak memory during the step (peak_rss_growth_mb), which must stay flat
// whatever the size of the tables.
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbSession.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "domain/Kalvo_Catalogue.h"
#include "maintenance/Zeb_BackupArchive.h"
#include "maintenance/Zeb_BackupRun.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/resource.h>

namespace {

// Builds one large database per engine, then times seven backup and restore steps on it, as the
// program's own code and as the engines' command-line tools, each step once. A Stage holds the
// live database, a temporary work folder and the file names the steps pass to each other:
// Backup/Copy writes the table files that Backup/Zip, Tool/Zip6 and Restore read, and Tool/Backup
// writes the file that Tool/ZipBackup and Tool/Restore read. The steps must therefore run in the
// order Register lists them. Stages are built lazily by the first step of an engine, kept in a
// static map and destroyed by main once all benchmarks have run.
const QStringList kTables = {QStringLiteral("Adressen"), QStringLiteral("Lager"), QStringLiteral("Verkauf"),
                             QStringLiteral("Verkauf-Artikel")};
// Bytes an order line takes on SQLite with its share of the other tables and
// the indexes, measured on a generated database.
constexpr qint64 kBytesPerLine = 400;

// Reads the database size in MB from the environment; a missing, unparsable, zero or negative
// value gives 1024.
qint64 SizeMb()
{
    bool ok = false;
    const qint64 mb = qEnvironmentVariable("KALVO_BENCH_BACKUP_MB").toLongLong(&ok);
    return ok && mb > 0 ? mb : 1024;
}

// Peak resident memory of this process so far; on Linux ru_maxrss is in kilobytes, so dividing by
// 1024 gives MB. The peak never falls, so the difference of two readings is how far a step raised
// it.
qint64 PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Sums the sizes of the files directly in `folder`; subfolders are not entered, and a missing
// folder gives 0.
qint64 FolderBytes(const QString &folder)
{
    qint64 bytes = 0;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files))
        bytes += info.size();
    return bytes;
}

// Builds the connection settings of one engine; the timeout of 600000 ms (ten minutes) leaves room
// for the long generating and copying statements. PostgreSQL takes host, port, user (postgres when
// unset) and password from the environment.
DbSession Session(DbEngine engine)
{
    DbSession session(engine);
    session.setTimeoutMs(600000);
    if (engine == DbEngine::Postgres) {
        session.setHostName(qEnvironmentVariable("KALVO_PG_HOST"));
        session.setPort(qEnvironmentVariable("KALVO_PG_PORT").toInt());
        session.setUserName(qEnvironmentVariable("KALVO_PG_USER", QStringLiteral("postgres")));
        session.setPassword(qEnvironmentVariable("KALVO_PG_PASSWORD"));
    }
    return session;
}

// The value a generated row `i` gets in a field: texts that vary within
// their size, small numbers, fixed dates.
// A field of a unique index counts through all rows. Like the shop's own
// rows, a generated row leaves its memos and most of its texts empty: only
// the texts of an index and the first few others are filled.
QString ValueExpression(DbEngine engine, const DbFieldDef &field, bool unique, bool filledText)
{
    // Every expression uses the row number `i` that the generating statement in FillTable
    // supplies. Some types need other expressions on the two engines: SQLite gets an integer 0/1
    // for a boolean and bare text for dates and times, PostgreSQL a comparison and typed literals.
    const bool lite = engine == DbEngine::Sqlite;
    const QString name = field.name.left(3);
    switch (field.type) {
    case DbFieldType::String:
        // The first letter of the field name joined with the row number gives every row a distinct
        // value, e.g. row 42 of a field starting with N gets N42.
        if (unique)
            return QStringLiteral("('%1' || i)").arg(name.left(1));
        // Three letters of the name plus the row number modulo 9973, cut to the field's size;
        // values repeat every 9973 rows.
        return filledText ? QStringLiteral("substr('%1-' || (i % 9973), 1, %2)").arg(name).arg(field.size)
                          : QStringLiteral("NULL");
    case DbFieldType::Memo:
        return QStringLiteral("NULL");
    case DbFieldType::SmallInt:
        return QStringLiteral("(i % 100)");
    case DbFieldType::Integer:
        return QStringLiteral("(i % 1000)");
    case DbFieldType::LargeInt:
    case DbFieldType::AutoInc:
        return QStringLiteral("i");
    case DbFieldType::Boolean:
        return lite ? QStringLiteral("(i % 2)") : QStringLiteral("(i % 2 = 0)");
    case DbFieldType::Date:
        return lite ? QStringLiteral("'2026-03-15'") : QStringLiteral("DATE '2026-03-15'");
    case DbFieldType::Time:
        return lite ? QStringLiteral("'10:15:00'") : QStringLiteral("TIME '10:15:00'");
    case DbFieldType::DateTime:
        return lite ? QStringLiteral("'2026-03-15 10:15:00'") : QStringLiteral("TIMESTAMP '2026-03-15 10:15:00'");
    case DbFieldType::Money:
        return lite ? QStringLiteral("((i % 100000) * 100)") : QStringLiteral("((i % 100000) / 100.0)");
    case DbFieldType::Float:
        return QStringLiteral("((i % 1000) / 10.0)");
    case DbFieldType::Blob:
        return QStringLiteral("NULL");
    }
    // Reached only for a type the switch does not list.
    return QStringLiteral("NULL");
}

// Fills `table` with `rows` rows generated by the server in one statement.
bool FillTable(DbDatabase &db, const QString &table, qint64 rows, QString *error)
{
    // The definition is read back from the database, so the fields and indexes are those the table
    // actually has.
    const std::optional<DbTableDef> def = db.tableDef(table);
    if (!def) {
        *error = db.lastError().message();
        return false;
    }
    // A field in several indexes is added once per index; the lists are only used with contains,
    // so duplicates do no harm.
    QStringList uniqueFields, indexedFields;
    for (const DbIndexDef &index : def->indexes()) {
        indexedFields += index.fields;
        if (index.unique || index.primary)
            uniqueFields += index.fields;
    }
    constexpr int kFilledTexts = 4;
    int texts = 0;
    QStringList columns, values;
    for (const DbFieldDef &field : def->fields()) {
        const bool indexed = indexedFields.contains(field.name, Qt::CaseInsensitive);
        // When `indexed` is true the counter is not advanced, so only non-indexed String fields
        // use up the four filled slots; the flag matters only for String fields.
        const bool filled = indexed || (field.type == DbFieldType::String && texts++ < kFilledTexts);
        columns << QuoteSqlIdentifier(field.name);
        values << ValueExpression(db.engine(), field, uniqueFields.contains(field.name, Qt::CaseInsensitive), filled);
    }
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 ")
            .arg(QuoteSqlIdentifier(table), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    // Both forms number the rows 1 to `rows`: SQLite with a recursive common table expression,
    // PostgreSQL with generate_series, so the whole table fills in one statement run by the
    // server.
    const QString sql =
        db.engine() == DbEngine::Sqlite
            ? QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ")
                      .arg(rows) +
                  insert + QStringLiteral("FROM s")
            : insert + QStringLiteral("FROM generate_series(1, %1) AS s(i)").arg(rows);
    QSqlQuery query(db.connection());
    if (!query.exec(sql)) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

// Derives the other tables' row counts from the order lines. With the default 1024 MB there are
// 2684354 lines, 536870 orders, 5368 addresses and 536 articles; with 1 MB there are 2621 lines,
// and the minimums give 524 orders, 100 addresses and 50 articles.
bool Generate(DbDatabase &db, qint64 lines, QString *error)
{
    const std::map<QString, qint64> rows = {{QStringLiteral("Adressen"), std::max<qint64>(lines / 500, 100)},
                                            {QStringLiteral("Lager"), std::max<qint64>(lines / 5000, 50)},
                                            {QStringLiteral("Verkauf"), std::max<qint64>(lines / 5, 10)},
                                            {QStringLiteral("Verkauf-Artikel"), lines}};
    // Each table is created and filled before the next; a failure stops at once with `error` set,
    // leaving the earlier tables in place.
    for (const QString &table : kTables) {
        if (!db.createTable(CatalogueEntryOfTable(table)->def)) {
            *error = db.lastError().message();
            return false;
        }
        if (!FillTable(db, table, rows.at(table), error))
            return false;
    }
    return true;
}

// Runs a program and waits with no time limit. It fails when the program cannot start, crashes or
// exits non-zero; the error then carries the program name, its merged output and the process error
// text.
bool RunTool(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll()).trimmed() +
                 process.errorString();
        return false;
    }
    return true;
}

// Host, port and user options shared by pg_dump and pg_restore.
QStringList PgArguments(const DbSession &session)
{
    return {QStringLiteral("-h"), session.hostName(), QStringLiteral("-p"), QString::number(session.port()),
            QStringLiteral("-U"), session.userName()};
}

// The live database of one engine and the folders the steps share.
struct Stage {
    explicit Stage(DbEngine engine) : session(Session(engine))
    {
        // With the default 1024 MB this is 1073741824 / 400 = 2684354 order lines.
        const qint64 lines = SizeMb() * 1024 * 1024 / kBytesPerLine;
        if (engine == DbEngine::Sqlite) {
            const QString cache = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                                      .filePath(QStringLiteral("kalvorix-bench/backup-%1mb").arg(SizeMb()));
            // The cache folder is named after the size, so each size is generated once and reused
            // by later runs; only a missing file starts generation.
            if (!QFileInfo::exists(session.sqliteFilePath(cache)) && !generateInto(cache, lines))
                return;
            target = work.filePath(QStringLiteral("live"));
            QDir().mkpath(target);
            // The benchmark runs on a copy in the work folder, so the restore steps never change
            // the cached database. The copy succeeds only while the target file does not exist,
            // which the new temporary folder ensures.
            if (!QFile::copy(session.sqliteFilePath(cache), session.sqliteFilePath(target))) {
                error = QStringLiteral("cannot copy the cached database");
                return;
            }
            open();
        } else {
            // A random name lets runs share one server without clashing; the destructor drops it
            // again.
            target = QStringLiteral("kb_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
            // The returned error counts as true when creating the database failed.
            if (const EDatabaseError created = session.createDatabase(target)) {
                error = created.message();
                return;
            }
            // On a failed generation `db` is cleared, so every step of this engine skips with the
            // message left in `error`.
            if (open() && !Generate(*db, lines, &error))
                db.reset();
        }
    }
    ~Stage()
    {
        // The connection is closed before its database is dropped.
        db.reset();
        if (session.engine() == DbEngine::Postgres) {
            session.dropDatabase(target);
            // toolTarget is set only once Tool/Restore has run on PostgreSQL.
            if (!toolTarget.isEmpty())
                session.dropDatabase(toolTarget);
        }
    }
    // Opens `target` as the live database; on failure `db` stays empty and `error` holds the
    // reason.
    bool open()
    {
        db = std::make_unique<DbDatabase>(session);
        db->setPath(target);
        if (!db->open()) {
            error = db->lastError().message();
            db.reset();
        }
        return bool(db);
    }
    // Generates the SQLite database into `folder` (a folder of its own first,
    // renamed when complete, so an interrupted run leaves no half cache).
    bool generateInto(const QString &folder, qint64 lines)
    {
        // Leftovers of an earlier interrupted attempt are removed before generating again.
        const QString partial = folder + QStringLiteral(".partial");
        QDir(partial).removeRecursively();
        QDir().mkpath(partial);
        {
            // The inner scope closes this connection before the folder is renamed.
            DbDatabase fresh(session);
            fresh.setPath(partial);
            if (!fresh.open() || !Generate(fresh, lines, &error)) {
                if (error.isEmpty())
                    error = fresh.lastError().message();
                return false;
            }
            // Folds the write-ahead log into the main file and empties it, so the single file the
            // constructor later copies holds all the rows.
            QSqlQuery(fresh.connection()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        // Any earlier contents of the target folder are removed first, so the rename can succeed.
        QDir(folder).removeRecursively();
        if (!QDir().rename(partial, folder)) {
            error = QStringLiteral("cannot keep the generated database in ") + folder;
            return false;
        }
        return true;
    }

    // Connection settings of this stage's engine.
    DbSession session;
    // Work folder of this run; it holds the live SQLite copy and every file the steps write, and
    // is deleted with the stage.
    QTemporaryDir work;
    // The live database: a folder path on SQLite, a database name on PostgreSQL.
    QString target;
    // Name of the database Tool/Restore fills on PostgreSQL, kept so the destructor can drop it.
    QString toolTarget;
    // Empty when the stage could not be made ready; StageOf then skips the step.
    std::unique_ptr<DbDatabase> db;
    // Reason the stage is not ready, shown in the skip message.
    QString error;
    // Folder of the table files that Backup/Copy writes and later steps read.
    QString tableFolder() const { return work.filePath(QStringLiteral("tables")); }
    // Output of Tool/Backup, read by Tool/ZipBackup and Tool/Restore.
    QString toolFile() const { return work.filePath(QStringLiteral("tool.out")); }
};

// The static map keeps one stage per engine alive across all the steps registered for it.
std::map<DbEngine, std::unique_ptr<Stage>> &Stages()
{
    static std::map<DbEngine, std::unique_ptr<Stage>> stages;
    return stages;
}

Stage *StageOf(DbEngine engine, benchmark::State &state)
{
    // A stage whose setup failed stays in the map, so later steps of that engine skip with the
    // same error instead of generating again.
    std::unique_ptr<Stage> &stage = Stages()[engine];
    if (!stage)
        stage = std::make_unique<Stage>(engine);
    if (!stage->db) {
        state.SkipWithError(("no database: " + stage->error).toUtf8().constData());
        return nullptr;
    }
    return stage.get();
}

// Times `step` once; it answers false with `error` set when it failed.
template <typename Step> void TimeOnce(benchmark::State &state, Step step)
{
    // Each step is registered with one iteration, so the body runs once. Only the step is timed,
    // as the steps use manual time.
    for (auto _ : state) {
        const qint64 rssBefore = PeakRssMb();
        QString error;
        QElapsedTimer timer;
        timer.start();
        qint64 bytes = 0;
        const bool ok = step(&error, &bytes);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!ok) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        state.counters["MB"] = double(bytes) / (1024 * 1024);
        state.counters["peak_rss_growth_mb"] = double(PeakRssMb() - rssBefore);
    }
}

// Requires one result per table and no table error; a short list gives a message such as 3 of 4
// tables.
bool AllCopied(const QList<DbBackupTableResult> &results, QString *error)
{
    if (results.size() != kTables.size()) {
        *error = QStringLiteral("%1 of %2 tables").arg(results.size()).arg(kTables.size());
        return false;
    }
    for (const DbBackupTableResult &result : results) {
        if (result.error) {
            *error = result.table + QStringLiteral(": ") + result.error.message();
            return false;
        }
    }
    return true;
}

void BackupCopy(benchmark::State &state, DbEngine engine)
{
    Stage *stage = StageOf(engine, state);
    if (!stage)
        return;
    // The folder is emptied first, so files from an earlier step cannot enter the byte count.
    TimeOnce(state, [stage](QString *error, qint64 *bytes) {
        QDir(stage->tableFolder()).removeRecursively();
        QDir().mkpath(stage->tableFolder());
        const auto results =
            BackupTablesToFolder(PlaceOf(*stage->db), stage->tableFolder(), kTables, true, true, {}, error);
        *bytes = FolderBytes(stage->tableFolder());
        // The step fails if the call reported an error or any single table did.
        return error->isEmpty() && AllCopied(results, error);
    });
}

// Pairs the path of each table file with its bare file name, in the order of kTables.
QList<TArchiveEntry> TableFiles(const Stage &stage)
{
    QList<TArchiveEntry> entries;
    for (const QString &table : kTables)
        entries << TArchiveEntry{TableFilePath(stage.tableFolder(), table),
                                 QFileInfo(TableFilePath(stage.tableFolder(), table)).fileName()};
    return entries;
}

void BackupZip(benchmark::State &state, DbEngine engine)
{
    Stage *stage = StageOf(engine, state);
    if (!stage)
        return;
    TimeOnce(state, [stage](QString *error, qint64 *bytes) {
        const QString archive = stage->work.filePath(QStringLiteral("backup.zip"));
        // An archive from an earlier step is removed first, so the step writes a new one.
        QFile::remove(archive);
        const bool ok = WriteZipArchive(archive, QStringLiteral("Kalvorix"), TableFiles(*stage), {}, error);
        *bytes = QFileInfo(archive).size();
        return ok;
    });
}

void ToolZip6(benchmark::State &state, DbEngine engine)
{
    Stage *stage = StageOf(engine, state);
    if (!stage)
        return;
    TimeOnce(state, [stage](QString *error, qint64 *bytes) {
        const QString archive = stage->work.filePath(QStringLiteral("zip6.zip"));
        QFile::remove(archive);
        // Compression level 6, quiet output, and -j to store the files without their folder paths.
        QStringList arguments{QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"), archive};
        for (const TArchiveEntry &entry : TableFiles(*stage))
            arguments << entry.file;
        const bool ok = RunTool(QStringLiteral("zip"), arguments, error);
        *bytes = QFileInfo(archive).size();
        return ok;
    });
}

void Restore(benchmark::State &state, DbEngine engine)
{
    Stage *stage = StageOf(engine, state);
    if (!stage)
        return;
    // Reads the files Backup/Copy wrote back into the live database; without that step they are
    // missing.
    TimeOnce(state, [stage](QString *error, qint64 *bytes) {
        const auto results =
            RestoreTablesFromFolder(PlaceOf(*stage->db), stage->tableFolder(), kTables, true, {}, error);
        *bytes = FolderBytes(stage->tableFolder());
        return error->isEmpty() && AllCopied(results, error);
    });
}

void ToolBackup(benchmark::State &state, DbEngine engine)
{
    Stage *stage = StageOf(engine, state);
    if (!stage)
        return;
    TimeOnce(state, [stage](QString *error, qint64 *bytes) {
        // An earlier output is removed first, so the size measured afterwards is this run's.
        QFile::remove(stage->toolFile());
        const bool ok =
            stage->session.engine() == DbEngine::Sqlite
                ? RunTool(QStringLiteral("sqlite3"),
                          {stage->session.sqliteFilePath(stage->target),
                           QStringLiteral(".backup '%1'").arg(stage->toolFile())},
                          error)
                : RunTool(QStringLiteral("pg_dump"),
                          PgArguments(stage->session) + QStringList{QStringLiteral("-Fc"), QStringLiteral("-f"),
                                                                    stage->toolFile(), stage->target},
                          error);
        *bytes = QFileInfo(stage->toolFile()).size();
        return ok;
    });
}

void ToolZipBackup(benchmark::State &state, DbEngine engine)
{
    Stage *stage = StageOf(engine, state);
    if (!stage)
        return;
    TimeOnce(state, [stage](QString *error, qint64 *bytes) {
        const QString archive = stage->work.filePath(QStringLiteral("tool.zip"));
        QFile::remove(archive);
        const bool ok = RunTool(
            QStringLiteral("zip"),
            {QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"), archive, stage->toolFile()}, error);
        *bytes = QFileInfo(archive).size();
        return ok;
    });
}

void ToolRestore(benchmark::State &state, DbEngine engine)
{
    Stage *stage = StageOf(engine, state);
    if (!stage)
        return;
    TimeOnce(state, [stage](QString *error, qint64 *bytes) {
        *bytes = QFileInfo(stage->toolFile()).size();
        if (stage->session.engine() == DbEngine::Sqlite) {
            const QString restored = stage->work.filePath(QStringLiteral("restored.db"));
            QFile::remove(restored);
            // On SQLite the backup is restored into a new file in the work folder, leaving the
            // live database as it is.
            return RunTool(QStringLiteral("sqlite3"),
                           {restored, QStringLiteral(".restore '%1'").arg(stage->toolFile())}, error);
        }
        stage->toolTarget = stage->target + QStringLiteral("_r");
        // A database left from an earlier attempt is dropped first, so it can be created new.
        stage->session.dropDatabase(stage->toolTarget);
        if (const EDatabaseError created = stage->session.createDatabase(stage->toolTarget)) {
            *error = created.message();
            return false;
        }
        return RunTool(QStringLiteral("pg_restore"),
                       PgArguments(stage->session) +
                           QStringList{QStringLiteral("-d"), stage->toolTarget, stage->toolFile()},
                       error);
    });
}

void Register(DbEngine engine)
{
    // Prefix of the benchmark names, e.g. Sqlite/Backup/Copy.
    const std::string e = engine == DbEngine::Sqlite ? "Sqlite" : "Postgres";
    struct Step {
        const char *name;
        void (*run)(benchmark::State &, DbEngine);
    };
    // The order here is the order the steps run, which the shared files require.
    const Step steps[] = {{"/Backup/Copy", BackupCopy},  {"/Backup/Zip", BackupZip},
                          {"/Tool/Zip6", ToolZip6},      {"/Restore", Restore},
                          {"/Tool/Backup", ToolBackup},  {"/Tool/ZipBackup", ToolZipBackup},
                          {"/Tool/Restore", ToolRestore}};
    for (const Step &step : steps) {
        // PostgreSQL has no single file of its own to zip beside the dump, so this step is left
        // out.
        if (engine == DbEngine::Postgres && std::string(step.name) == "/Tool/ZipBackup")
            continue;
        benchmark::RegisterBenchmark((e + step.name).c_str(), step.run, engine)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes the benchmark flags out of the arguments before registering.
    benchmark::Initialize(&argc, argv);
    Register(DbEngine::Sqlite);
    // PostgreSQL runs only when both its host and its port are set.
    if (!qEnvironmentVariable("KALVO_PG_HOST").isEmpty() && !qEnvironmentVariable("KALVO_PG_PORT").isEmpty())
        Register(DbEngine::Postgres);
    else
        std::printf("PostgreSQL benchmarks skipped: KALVO_PG_HOST/KALVO_PG_PORT not set\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the stages while the application object still exists: connections close, PostgreSQL
    // databases are dropped and work folders removed.
    Stages().clear();
    return 0;
}
