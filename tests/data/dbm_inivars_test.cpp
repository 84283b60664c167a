/*
 * Tests the database module's ini variables: their defaults, how stored values are read and saved
 * back, and how SessionTimeout maps a stored 10 to 30. They are read from the main file only and
 * are created once per variable file. The fixture writes the main file and an optional station
 * file. It then opens the configuration, the ini variables and the module's variables in that
 * order. Closing writes the values back to the main file, which the tests then read.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "data/Zeb_DB_DataModulVars.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

namespace {

// The program's configuration with the given main and station files, and
// the database module's ini variables on it.
class DBMIniVarsTest : public ::testing::Test {
protected:
    // The station file is written only when its text is not empty.
    void open(const QString &mainIni, const QString &stationIni = QString())
    {
        WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), mainIni);
        if (!stationIni.isEmpty())
            WriteUtf8(work.filePath(QStringLiteral("Kalvorix_2.INI")), stationIni);
        OpenMainConfiguration();
        OpenIniVariables();
        CreateDBMIniVars();
    }
    // Each step is guarded, so close can run after a partial open and again from TearDown.
    void close()
    {
        if (GlobalIniVars())
            CloseIniVariables();
        if (MainIniFile())
            CloseMainConfiguration();
    }
    void TearDown() override { close(); }

    QString mainFile() const { return ReadUtf8(work.filePath(QStringLiteral("Kalvorix.INI"))); }

    ScopedWorkDir work{2};
};

TEST_F(DBMIniVarsTest, AFreshConfigurationGetsEveryKeyWithItsDefault)
{
    // An empty main file gets every variable at its default. Closing writes each key into the
    // DATABASE or DATABASEENGINE section.
    open(QString());
    const TDBMIniVars &vars = DBMVars();
    EXPECT_TRUE(vars.OverwriteTable->Value());
    EXPECT_FALSE(vars.KeepIndexes->Value());
    EXPECT_FALSE(vars.AutoBackupTimer->Value());
    EXPECT_EQ(vars.BackupInterval->Value(), 60);
    EXPECT_EQ(vars.SessionTimeout->Value(), 30);
    EXPECT_EQ(vars.ServerSeekTimeout->Value(), 1000);
    EXPECT_EQ(vars.CompressType->Value(), QStringLiteral("0"));
    EXPECT_EQ(vars.SessionTimeout->Owner(), GlobalIniVars());
    close();
    tZeb_IniFile saved(work.filePath(QStringLiteral("Kalvorix.INI")), true, true, false);
    const struct {
        const char *section;
        const char *key;
        const char *value;
    } expected[] = {
        {"DATABASE", "OverwriteTable", "1"},        {"DATABASE", "KeepIndexes", "0"},
        {"DATABASE", "AutoBackupTimer", "0"},       {"DATABASE", "BackupInterval", "60"},
        {"DATABASEENGINE", "SessionTimeout", "30"}, {"DATABASEENGINE", "ServerSeekTimeout", "1000"},
        {"DATABASEENGINE", "CompressType", "0"},
    };
    for (const auto &entry : expected)
        EXPECT_EQ(saved.ReadString(QLatin1String(entry.section), QLatin1String(entry.key), QString()),
                  QLatin1String(entry.value))
            << entry.key << "\n"
            << mainFile().toStdString();
}

TEST_F(DBMIniVarsTest, StoredValuesAreReadAndASessionTimeoutOfTenBecomesThirty)
{
    const struct {
        const char *stored;
        int read;
        const char *saved;
    } cases[] = {{"10", 30, "30"}, {"11", 11, "11"}, {"5", 5, "5"}, {"300", 300, "300"}};
    for (const auto &c : cases) {
        open(QStringLiteral("[DATABASE]\nOverwriteTable=0\nKeepIndexes=1\nAutoBackupTimer=1\nBackupInterval=15\n"
                            "[DATABASEENGINE]\nSessionTimeout=%1\nServerSeekTimeout=250\nCompressType=11\n")
                 .arg(QLatin1String(c.stored)));
        const TDBMIniVars &vars = DBMVars();
        EXPECT_EQ(vars.SessionTimeout->Value(), c.read) << c.stored;
        EXPECT_FALSE(vars.OverwriteTable->Value());
        EXPECT_TRUE(vars.KeepIndexes->Value());
        EXPECT_TRUE(vars.AutoBackupTimer->Value());
        EXPECT_EQ(vars.BackupInterval->Value(), 15);
        EXPECT_EQ(vars.ServerSeekTimeout->Value(), 250);
        EXPECT_EQ(vars.CompressType->Value(), QStringLiteral("11"));
        close();
        EXPECT_TRUE(mainFile().contains(QStringLiteral("SessionTimeout=%1\n").arg(QLatin1String(c.saved))))
            << mainFile().toStdString();
    }
}

TEST_F(DBMIniVarsTest, TheyAreProgramWideAndTheStationFileDoesNotOverrideThem)
{
    // The station file's 99 and 5 are ignored: SessionTimeout is 45 from the main file, and
    // BackupInterval keeps its default of 60.
    open(QStringLiteral("[DATABASEENGINE]\nSessionTimeout=45\n"),
         QStringLiteral("[DATABASEENGINE]\nSessionTimeout=99\n[DATABASE]\nBackupInterval=5\n"));
    EXPECT_FALSE(DBMVars().SessionTimeout->StationSpecific());
    EXPECT_EQ(DBMVars().SessionTimeout->Value(), 45);
    EXPECT_EQ(DBMVars().BackupInterval->Value(), 60);
}

TEST_F(DBMIniVarsTest, CreatedOncePerVariableFile)
{
    open(QStringLiteral("[DATABASE]\nBackupInterval=20\n"));
    tInteger *first = DBMVars().BackupInterval;
    first->SetValue(0, 25);
    // A second call on the same variable file keeps the same object and its value of 25. The
    // object is registered only once.
    CreateDBMIniVars();
    EXPECT_EQ(DBMVars().BackupInterval, first);
    EXPECT_EQ(DBMVars().BackupInterval->Value(), 25);
    EXPECT_EQ(GlobalIniVars()->Variables().count(first), 1);

    // A new variable file (the next run of the start sequence) gets new
    // variables that read what the first one saved.
    close();
    OpenMainConfiguration();
    OpenIniVariables();
    CreateDBMIniVars();
    EXPECT_EQ(DBMVars().BackupInterval->Owner(), GlobalIniVars());
    // After the configuration is closed and reopened, the new variable reads the 25 that was saved
    // at close.
    EXPECT_EQ(DBMVars().BackupInterval->Value(), 25);
}

} // namespace
