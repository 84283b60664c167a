#pragma once

#include "data/engine/Zeb_DbDatabase.h"
#include "domain/Kalvo_Catalogue.h"
#include "domain/Kalvo_DBM1.h"
#include "tests/data/support/DbmModuleFixture.h"

#include <QProcess>
#include <memory>

// Creates the catalogue's tables on the database; a failure is a test failure.
inline void CreateCatalogueTables(DbDatabase &database, const QStringList &tables = {})
{
    for (const KalvoTableEntry &entry : KalvoCatalogue()) {
        if (!tables.isEmpty() && !tables.contains(entry.tableName()))
            continue;
        ASSERT_TRUE(database.createTable(entry.def))
            << entry.tableName().toStdString() << ": " << database.lastError().text().toStdString();
    }
}

// The installation's demo folder in the source tree.
QString DemoFolder();

// The domain helper program built beside the tests.
QString DomainHelperPath();

// Starts the helper drawing `count` numbers of the counter `key`; it waits
// for a line on its standard input before it draws. Null (with a failure)
// when it does not get ready.
std::unique_ptr<QProcess> StartCounterHelper(DbEngine engine, const QString &target, const QString &key, int count);

// The domain database module on the fixture's database in a work directory
// of station 3 (the database module's fixture without its table "Lager",
// which the catalogue declares).
class DomainModuleTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->dropTable(QStringLiteral("Lager")));
    }
    void TearDown() override
    {
        dbm.reset();
        ModuleTest::TearDown();
    }
    // `extra`: further INI text after the database sections.
    void startModule(const QString &extra = QString())
    {
        writeIni(extra);
        dbm = std::make_unique<TDBM1>();
        ASSERT_TRUE(dbm->StartUp());
    }

    std::unique_ptr<TDBM1> dbm;
};
