#include "core/Zeb_ProcessIdentity.h"
#include "data/Zeb_DB_DataModulVars.h"
#include "tests/data/support/DbmModuleFixture.h"

#include <QDir>
#include <QFile>

namespace {

// The development flag (COMPILER=ON) for the lifetime of the object.
class ScopedDeveloperMode {
public:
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
        writeIni(QString(), QStringLiteral("AliasBackupName=TeeBak\nBackupPath=Sicherung\\Tag\n"));
    } else {
        backup = std::make_unique<TestDatabaseHandle>(DbEngine::Postgres);
        ASSERT_TRUE(backup->ok()) << backup->error().toStdString();
        writeIni(QString(), QStringLiteral("AliasBackupName=%1\n").arg(backup->target()));
    }
    module = std::make_unique<CountingModule>();
    addTable(QStringLiteral("Kunden"));
    ASSERT_TRUE(module->StartUp());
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

KALVO_INSTANTIATE_ENGINES(ConnectTest);
INSTANTIATE_TEST_SUITE_P(Server, ServerConnectTest, ::testing::Values(DbEngine::Postgres), EngineParamName);

} // namespace
