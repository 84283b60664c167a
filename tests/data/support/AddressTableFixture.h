#pragma once

#include "DbTestEnv.h"
#include "core/Zeb_Log.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/TestSupport.h"

#include <QFile>

// An engine test in a work directory of station 1 with the program's message
// file, a fresh log and the empty table Adressen.
class AddressTableTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QFile::copy(SourceDir() + QStringLiteral("/install/ZEB_INFO.ASC"),
                    dir.filePath(QStringLiteral("ZEB_INFO.ASC")));
        ResetLogging();
        ASSERT_TRUE(db->createTable(AddressTableDef())) << db->lastError().text().toStdString();
    }

    void TearDown() override
    {
        ResetLogging();
        DbEngineTest::TearDown();
    }

    // The table opened on `database` (default: the test's) as component
    // "TB_" + name, the way the program names its table components.
    std::unique_ptr<DbTable> openTable(const QString &name, DbDatabase *database = nullptr)
    {
        auto table = std::make_unique<DbTable>(database ? database : db.get());
        table->setObjectName(QStringLiteral("TB_") + name);
        table->setTableName(name);
        EXPECT_TRUE(table->open()) << table->lastError().text().toStdString();
        return table;
    }

    QString log() const { return ReadUtf8(DefaultLogFileName()); }

    ScopedWorkDir dir{1};
};
