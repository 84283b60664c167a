/*
 * Checks the store of per-table settings files. The folder defaults to DATASETTINGS/ or is taken
 * from DATASETTINGSDIR in the program ini, and it is created when missing. Each table name maps to
 * one shared tIniVarFile that is created on first request, an existing file is found regardless of
 * letter case, and FreeTableSettings writes back and drops the cache.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "data/Zeb_TableSettings.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include <QDir>
#include <QFile>

namespace {

class TableSettingsTest : public ::testing::Test {
protected:
    // Freeing the cache after each test keeps settings objects from carrying over into the next
    // test's work directory.
    void TearDown() override { FreeTableSettings(); }
    ScopedWorkDir work;
};

TEST_F(TableSettingsTest, TheFolderDefaultsToDataSettingsAndIsCreated)
{
    EXPECT_EQ(TableSettingsDir(), QStringLiteral("DATASETTINGS/"));
    EXPECT_TRUE(QDir(work.filePath(QStringLiteral("DATASETTINGS"))).exists());
}

TEST_F(TableSettingsTest, TheFolderComesFromTheProgramIni)
{
    WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")),
              QStringLiteral("[DATABASE]\nDATASETTINGSDIR=Einstellungen\\Tabellen\n"));
    OpenMainConfiguration();
    // Backslashes in the configured folder become slashes, and a trailing slash is added.
    EXPECT_EQ(TableSettingsDir(), QStringLiteral("Einstellungen/Tabellen/"));
    CloseMainConfiguration();
    EXPECT_TRUE(QDir(work.filePath(QStringLiteral("Einstellungen/Tabellen"))).exists());
}

TEST_F(TableSettingsTest, OneSharedFilePerTableCreatedWhenMissing)
{
    tIniVarFile *first = GetTableSettingsByFileName(QStringLiteral("Adressen"));
    ASSERT_NE(first, nullptr);
    // A second request for the same name returns the same object instead of opening the file
    // again.
    EXPECT_EQ(GetTableSettingsByFileName(QStringLiteral("Adressen")), first);
    EXPECT_NE(GetTableSettingsByFileName(QStringLiteral("Artikel")), first);
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("DATASETTINGS/Adressen.INI"))));
    // A blank name gives no settings file.
    EXPECT_EQ(GetTableSettingsByFileName(QStringLiteral("  ")), nullptr);
}

TEST_F(TableSettingsTest, AnExistingFileIsFoundRegardlessOfLetterCaseAndKeepsItsValues)
{
    QDir().mkpath(work.filePath(QStringLiteral("DATASETTINGS")));
    WriteUtf8(work.filePath(QStringLiteral("DATASETTINGS/adressen.ini")),
              QStringLiteral("[SQLUPDATE]\nFIND=\"Nr\"=:old$Nr\n"));
    tIniVarFile *file = GetTableSettingsByFileName(QStringLiteral("Adressen"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->MainFile()->ReadString(QStringLiteral("SQLUPDATE"), QStringLiteral("FIND"), QString()),
              QStringLiteral("\"Nr\"=:old$Nr"));
    file->MainFile()->WriteString(QStringLiteral("SQLUPDATE"), QStringLiteral("FIELDS"), QStringLiteral("A"));
    FreeTableSettings();
    // No upper-case twin is created, and after FreeTableSettings the written value is found in the
    // existing lower-case file.
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("DATASETTINGS/Adressen.INI"))));
    EXPECT_TRUE(
        ReadUtf8(work.filePath(QStringLiteral("DATASETTINGS/adressen.ini"))).contains(QStringLiteral("FIELDS=A")));
}

} // namespace
