/*
 * Tests how the database module connects during StartUp. The areas covered are the session
 * timeout, the open and restructure hooks, the server heartbeat, the backup database, keeping
 * passwords out of every log file, and the warning for an unauthenticated server. Each test writes
 * the configuration through writeIni, builds a fresh CountingModule, registers its tables with
 * addTable and then calls StartUp. ServerConnectTest is instantiated for PostgreSQL only. Tests
 * that start the module more than once reset it and close the ini variables and the configuration
 * between runs, so that each StartUp reads its own settings.
 */
#include "core/Zeb_ProcessIdentity.h"
#include "data/Zeb_DBSQLRun.h"
#include "data/Zeb_DB_DataModulVars.h"
#include "data/engine/Zeb_DbQuery.h"
#include "support/DbmModuleFixture.h"
#include "tests/data/support/DbmModuleFixture.h"

#include <QDir>
#include <QFile>

namespace {

// The development flag (COMPILER=ON) for the lifetime of the object.
class ScopedDeveloperMode {
public:
    // Only the developer flag is changed. The whole identity is written back with the saved flag
    // on destruction.
    explicit ScopedDeveloperMode(bool on) : previous_(Identity().developerMode) { set(on); }
    ~ScopedDeveloperMode() { set(previous_); }

private:
    static void set(bool on)
    {
        ProcessIdentity identity = Identity();
        identity.developerMode = on;
        SetProcessIdentity(identity);
    }
    bool previous_;
};

using ConnectTest = ModuleTest;

TEST_P(ConnectTest, TheSessionTimeoutVariableReachesEveryDatabase)
{
    // A stored timeout of 10 is read as 30 seconds. Each of the three databases then gets 30 ×
    // 1000 = 30000 ms.
    writeIni(QStringLiteral("SessionTimeout=10\n"));
    module = std::make_unique<CountingModule>();
    addTable(QStringLiteral("Kunden"));
    ASSERT_TRUE(module->StartUp());
    EXPECT_EQ(DBMVars().SessionTimeout->Value(), 30);
    for (DbDatabase *database : {module->DataBase.get(), module->DatabaseBK.get(), module->CachedDatabase.get()})
        EXPECT_EQ(database->session().timeoutMs(), 30000);
}

TEST_P(ConnectTest, TheOpenHookGetsTheActiveDatabaseAndTheTablePasswordBeforeAnyTableOpens)
{
    // The password contains a quote and a semicolon, so any quoting or splitting of it would show
    // in the checks below.
    const QString password = QStringLiteral("Tee'Kanne;7");
    writeIni();
    WriteSecret(QStringLiteral("DATABASEENGINE"), QStringLiteral("TablePassword"), password);
    module = std::make_unique<CountingModule>();
    DbTable *customers = addTable(QStringLiteral("Kunden"));
    struct Call {
        DbDatabase *database;
        QString password;
        bool databaseOpen;
        bool tableOpen;
    };
    QList<Call> calls;
    module->SetOpenHook([&](DbDatabase &database, const QString &tablePassword) {
        calls << Call{&database, tablePassword, database.isOpen(), customers->isOpen()};
    });
    ASSERT_TRUE(module->StartUp());
    // The hook runs once. At that point the main database is already open and the table is not yet
    // open. The password reaches the hook but not the log.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].database, module->DataBase.get());
    EXPECT_EQ(calls[0].password, password);
    EXPECT_TRUE(calls[0].databaseOpen);
    EXPECT_FALSE(calls[0].tableOpen);
    EXPECT_TRUE(customers->isOpen());
    EXPECT_FALSE(logText().contains(QStringLiteral("Kanne"))) << logText().toStdString();
}

TEST_P(ConnectTest, TheRestructureHookDecidesOnlyWhenTheFileFindsNothingToDo)
{
    // For Kunden the file itself asks for a change (DeleteFields=Name), so the hook is never
    // asked. For Lager the file leads to no change, so the hook's answer becomes the result.
    QDir().mkpath(work.filePath(QStringLiteral("SQLRestruct")));
    WriteUtf8(work.filePath(QStringLiteral("SQLRestruct/Restruct_Tables.ini")),
              QStringLiteral("[Kunden]\nDeleteFields=Name\n[Lager]\nNewFields=Nr\nDeleteFields=<none>\n"));
    writeIni();
    module = std::make_unique<CountingModule>();
    DbTable *customers = addTable(QStringLiteral("Kunden"));
    DbTable *stock = addTable(QStringLiteral("Lager"));
    ASSERT_TRUE(module->StartUp());
    ASSERT_TRUE(customers->isOpen());
    ASSERT_TRUE(stock->isOpen());

    const struct {
        const char *table;
        bool hookAnswer;
        bool expected;
        bool hookAsked;
    } cases[] = {
        {"Kunden", false, true, false}, // the file already asks for it
        {"Lager", true, true, true},
        {"Lager", false, false, true},
    };
    for (const auto &c : cases) {
        QStringList asked;
        // The hook is replaced for each case, so asked holds only that case's calls.
        module->SetRestructureHook([&](DbTable &table) {
            asked << table.tableName();
            return c.hookAnswer;
        });
        DbTable *table = QLatin1String(c.table) == QLatin1String("Kunden") ? customers : stock;
        EXPECT_EQ(module->NeedsRestructure(table), c.expected) << c.table << " " << c.hookAnswer;
        EXPECT_EQ(asked, c.hookAsked ? QStringList{QLatin1String(c.table)} : QStringList()) << c.table;
    }
}

// The heartbeat belongs to the server connection: these run on the server only.
class ServerConnectTest : public ModuleTest {};

TEST_P(ServerConnectTest, TheHeartbeatIsOffOnlyInADevelopmentRun)
{
    for (const bool development : {true, false}) {
        ScopedDeveloperMode mode(development);
        writeIni();
        module = std::make_unique<CountingModule>();
        ASSERT_TRUE(module->StartUp());
        ASSERT_FALSE(module->LocalMode);
        // Keep-alives are on unless the run is a development run, and only a development run adds
        // keepalives=0 to the connect options.
        EXPECT_EQ(module->DataBase->session().keepAlives(), !development);
        const QString options = module->DataBase->connection().connectOptions();
        EXPECT_EQ(options.contains(QStringLiteral("keepalives=0")), development) << options.toStdString();
        module.reset();
        CloseIniVariables();
        CloseMainConfiguration();
    }
}

TEST_P(ConnectTest, TheBackupDatabaseOpensAfterStartUp)
{
    std::unique_ptr<TestDatabaseHandle> backup;
    if (engine() == DbEngine::Sqlite) {
        // On SQLite, the backslash in BackupPath becomes a folder Sicherung/Tag under the work
        // folder, which the alias TeeBak points to. On PostgreSQL the backup is a second test
        // database.
        writeIni(QString(), QStringLiteral("AliasBackupName=TeeBak\nBackupPath=Sicherung\\Tag\n"));
    } else {
        backup = std::make_unique<TestDatabaseHandle>(DbEngine::Postgres);
        ASSERT_TRUE(backup->ok()) << backup->error().toStdString();
        writeIni(QString(), QStringLiteral("AliasBackupName=%1\n").arg(backup->target()));
    }
    module = std::make_unique<CountingModule>();
    addTable(QStringLiteral("Kunden"));
    ASSERT_TRUE(module->StartUp());
    // The backup database is enabled by StartUp but not opened. It opens only when asked.
    EXPECT_TRUE(module->DatabaseBKEnabled);
    EXPECT_FALSE(module->DatabaseBK->isOpen());
    const QString backupFolder = work.filePath(QStringLiteral("Sicherung/Tag"));
    if (engine() == DbEngine::Sqlite) {
        EXPECT_TRUE(QDir(backupFolder).exists());
        EXPECT_EQ(module->DatabaseBK->target(), backupFolder);
        EXPECT_EQ(module->DataBase->session().aliasTarget(QStringLiteral("TeeBak")), backupFolder);
    }

    ASSERT_TRUE(module->DatabaseBK->open()) << module->DatabaseBK->lastError().text().toStdString();
    DbTableDef def(QStringLiteral("Sicherung"));
    def.addField(QStringLiteral("Name"), DbFieldType::String, 20);
    // The table is created in the backup database only, which the next two checks confirm.
    ASSERT_TRUE(module->DatabaseBK->createTable(def)) << module->DatabaseBK->lastError().text().toStdString();
    ASSERT_TRUE(module->DatabaseBK->execSql(QStringLiteral("INSERT INTO \"Sicherung\" VALUES ('Assam')")));
    EXPECT_TRUE(module->DatabaseBK->tableExists(QStringLiteral("Sicherung")));
    EXPECT_FALSE(module->DataBase->tableExists(QStringLiteral("Sicherung")));
    if (engine() == DbEngine::Sqlite)
        EXPECT_TRUE(QFile::exists(module->DatabaseBK->session().sqliteFilePath(backupFolder)));
    module->DatabaseBK->close();
}

TEST_P(ConnectTest, WithoutABackupFolderOrAliasTheBackupDatabaseStaysShut)
{
    // An empty BackupPath or backup alias disables the backup. Opening it then fails, and no
    // default backup folder is created.
    if (engine() == DbEngine::Sqlite)
        writeIni(QString(), QStringLiteral("BackupPath=\n"));
    else
        writeIni(QString(), QStringLiteral("AliasBackupName=\n"));
    module = std::make_unique<CountingModule>();
    addTable(QStringLiteral("Kunden"));
    ASSERT_TRUE(module->StartUp());
    EXPECT_FALSE(module->DatabaseBKEnabled);
    EXPECT_FALSE(module->DatabaseBK->open());
    EXPECT_FALSE(QDir(work.filePath(QStringLiteral("KalvorixBak"))).exists());
}

TEST_P(ConnectTest, NoPasswordReachesTheLogOrTheStatementLogs)
{
    const QString tablePassword = QStringLiteral("Tee'Kanne;7");
    // The test cluster trusts its loopback clients: any session password does.
    const QString sessionPassword = QStringLiteral("Sitzungsgeheimnis");
    writeIni();
    // Logging everything makes each path that could write a secret actually write.
    SetLogLevels(QStringLiteral("ALL"));
    WriteSecret(QStringLiteral("DATABASEENGINE"), QStringLiteral("TablePassword"), tablePassword);
    WriteSecret(QStringLiteral("DATABASEENGINE"), QStringLiteral("SessionPassword"), sessionPassword);
    module = std::make_unique<CountingModule>();
    addTable(QStringLiteral("Kunden"));
    ASSERT_TRUE(module->StartUp());
    // One statement log and one failure file beside the log.
    DbQuery query(module->DataBase.get());
    // RunQuery returns 0 on success and -1 on failure. The failure also writes the SQLFailure
    // file.
    EXPECT_EQ(RunQuery(&query, QStringLiteral("SELECT * FROM \"Kunden\""), QString(), QString(), true,
                       QStringLiteral("KUNDEN.SQL")),
              0);
    EXPECT_EQ(RunQuery(&query, QStringLiteral("SELECT * FROM \"Fehlt\""), QString(), QString(), true,
                       QStringLiteral("FEHLT.SQL")),
              -1);
    // The files are read only after the module and the configuration are closed.
    module.reset();
    CloseIniVariables();
    CloseMainConfiguration();

    // Both passwords are searched for as written and in their scrambled form. The table password
    // is also searched for by its fragment Kanne.
    const QStringList secrets{tablePassword, QStringLiteral("Kanne"),
                              Scramble(tablePassword, SecretKeyFor(QStringLiteral("TablePassword"))), sessionPassword,
                              Scramble(sessionPassword, SecretKeyFor(QStringLiteral("SessionPassword")))};
    const QDir folder(work.filePath(QStringLiteral("Debug")));
    const QStringList files = folder.entryList(QDir::Files);
    // Each file name carries the suffix _3, the station number that also appears in the log lines.
    EXPECT_TRUE(files.contains(QStringLiteral("Kalvorix_3.LOG"))) << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("KUNDEN_3.SQL")));
    EXPECT_TRUE(files.contains(QStringLiteral("SQLFailure_3.SQL")));
    EXPECT_TRUE(ReadUtf8(folder.filePath(QStringLiteral("Kalvorix_3.LOG"))).contains(QStringLiteral("TDBM::")));
    for (const QString &file : files) {
        const QString text = ReadUtf8(folder.filePath(file));
        for (const QString &secret : secrets)
            EXPECT_FALSE(text.contains(secret)) << file.toStdString() << " holds " << secret.toStdString();
    }
}

KALVO_INSTANTIATE_ENGINES(ConnectTest);
TEST_P(ServerConnectTest, AConnectionThatDoesNotVerifyTheServerIsLoggedOnce)
{
    // An empty SslMode is reported as prefer. The check reads only the log text written since this
    // round began, and the warning must appear exactly once.
    for (const QString &mode : {QString(), QStringLiteral("disable")}) {
        SCOPED_TRACE(mode.toStdString());
        writeIni(mode.isEmpty() ? QString() : QStringLiteral("SslMode=") + mode + QLatin1Char('\n'));
        const qsizetype before = logText().size();
        module = std::make_unique<CountingModule>();
        ASSERT_TRUE(module->StartUp());
        ASSERT_FALSE(module->LocalMode);
        const QString log = logText().mid(before);
        const QString expected =
            QStringLiteral("[WARNING] [Station=  3] [User=tester] TDBM::ConnectRemote(): SslMode ") +
            (mode.isEmpty() ? QStringLiteral("prefer") : mode) +
            QStringLiteral(": the server PostgreSQL@%1:%2 is not authenticated")
                .arg(handle->session().hostName())
                .arg(handle->session().port());
        EXPECT_TRUE(log.contains(expected)) << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("is not authenticated")), 1);
        module.reset();
        CloseIniVariables();
        CloseMainConfiguration();
    }
}

// The heartbeat and SSL mode belong to the server connection, so only PostgreSQL runs this suite.
INSTANTIATE_TEST_SUITE_P(Server, ServerConnectTest, ::testing::Values(DbEngine::Postgres), EngineParamName);

} // namespace
