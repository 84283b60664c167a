/*
 * A TDBM database module runs against the test database of each engine. ModuleTest's SetUp creates
 * three tables directly through the fixture's DbDatabase before any module exists. A test then
 * calls writeIni to write and open the configuration, creates module as a CountingModule, and
 * registers its tables through addTable before starting it. TearDown releases the module before
 * the message bus. It closes table settings, ini variables and the main configuration only when
 * they are open, so a test that stopped early still tears down. CountingModule records each table
 * name passed to CreateTable and delegates to TDBM.
 */
#pragma once

#include "DbTestEnv.h"
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/Zeb_DataSource.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/TestSupport.h"

#include <memory>

// Counts the calls of CreateTable and keeps the base behaviour.
class CountingModule : public TDBM {
public:
    bool CreateTable(DbTable *table) override
    {
        // The name is recorded before delegating, so a table whose creation fails still appears in
        // the list.
        created << table->tableName();
        return TDBM::CreateTable(table);
    }
    QStringList created;
};

// A database module on the fixture's database (locally for SQLite, through
// the server for PostgreSQL) with the tables Kunden, Bestellungen and Lager,
// in a work directory of station 3 with the program's configuration and ini
// variables.
class ModuleTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // A skipped engine or a failed base setup leaves no usable db, so none of the tables are
        // created.
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetLogging();
        bus = std::make_unique<TMessageController>();
        ASSERT_TRUE(db->execSql(
            QStringLiteral("CREATE TABLE \"Kunden\" (\"KundenNr\" VARCHAR(20) PRIMARY KEY, \"Name\" VARCHAR(40))")));
        ASSERT_TRUE(db->execSql(QStringLiteral("CREATE TABLE \"Bestellungen\" (\"Nr\" INTEGER PRIMARY KEY, "
                                               "\"KundenNr\" VARCHAR(20), \"Menge\" INTEGER)")));
        ASSERT_TRUE(db->execSql(QStringLiteral("CREATE TABLE \"Lager\" (\"Nr\" INTEGER PRIMARY KEY)")));
    }
    void TearDown() override
    {
        // The module is released before the bus and the configuration it was set up under.
        module.reset();
        bus.reset();
        FreeTableSettings();
        if (GlobalIniVars())
            CloseIniVariables();
        if (MainIniFile())
            CloseMainConfiguration();
        ResetLogging();
        DbEngineTest::TearDown();
    }

    // Writes and opens the program INI for the module: `databaseExtra` and
    // `engineExtra` are further lines of [DATABASE] and [DATABASEENGINE].
    void writeIni(const QString &engineExtra = QString(), const QString &databaseExtra = QString())
    {
        QString ini;
        // SQLite opens the data folder locally, and PostgreSQL goes through a server named
        // PostgreSQL@host:port with the handle's database as alias. databaseExtra is placed before
        // the [DATABASEENGINE] header, so it lands in [DATABASE], and engineExtra is appended at
        // the end, so it lands in [DATABASEENGINE].
        if (engine() == DbEngine::Sqlite)
            ini = QStringLiteral("[DATABASE]\nDataPath=%1\n%2[DATABASEENGINE]\nUseRemoteServer=0\n")
                      .arg(handle->target(), databaseExtra);
        else
            ini = QStringLiteral("[DATABASE]\nAliasName=%1\n%2[DATABASEENGINE]\nUseRemoteServer=1\n"
                                 "ServerName=PostgreSQL@%3:%4\n")
                      .arg(handle->target(), databaseExtra, handle->session().hostName())
                      .arg(handle->session().port());
        WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), ini + engineExtra);
        OpenMainConfiguration();
        // The user and password are written as secrets only after the main configuration is open,
        // and the ini variables are opened last.
        WriteSecret(QStringLiteral("DATABASEENGINE"), QStringLiteral("SessionUser"), handle->session().userName());
        WriteSecret(QStringLiteral("DATABASEENGINE"), QStringLiteral("SessionPassword"), handle->session().password());
        OpenIniVariables();
    }

    DbTable *addTable(const QString &name, bool enabled = true)
    {
        // module must already exist. The table and its data source are created with the module as
        // parent, and the caller does not delete the returned table.
        auto *table = new DbTable(module->DataBase.get(), module.get());
        table->setTableName(name);
        auto *source = new TZebDataSource(module.get(), table);
        source->setObjectName(QStringLiteral("DS_") + name);
        module->EnableTable(source, enabled, 0);
        return table;
    }

    QString logText() const { return ReadUtf8(DefaultLogFileName()); }

    // The configuration and the checks that name a station rely on this work directory being set
    // up for station 3.
    ScopedWorkDir work{3};
    std::unique_ptr<TMessageController> bus;
    std::unique_ptr<CountingModule> module;
};
