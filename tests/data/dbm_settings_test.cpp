/*
 * Checks the free functions behind the database module's settings. They read defaults and ini
 * values and map SSL modes to their effect. They move the old backup keys into their own section
 * and build the station temp path and its fallback. They name transaction files, and they pick,
 * parse and search servers given as name@host:port. Most tests call a single function with a table
 * of cases, and only a few of them touch the file system or open a local socket.
 */
#include "core/Zeb_IniFiles.h"
#include "data/Zeb_DB_DataModulSettings.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include <QDir>
#include <QRegularExpression>
#include <QTcpServer>

namespace {

TEST(DBMSettings, DefaultsWithoutAFile)
{
    // Passing no ini file gives the built-in defaults.
    const TDBMSettings s = ReadDBMSettings(nullptr);
    EXPECT_EQ(s.AliasName, QStringLiteral("Kalvorix"));
    EXPECT_EQ(s.ServerName, QStringLiteral("PostgreSQL"));
    EXPECT_EQ(s.Port, 5432);
    EXPECT_TRUE(s.UseRemoteServer);
    EXPECT_EQ(s.DataPath, QStringLiteral("DataBase"));
}

TEST(DBMSettings, OnlyTheVerifyingSslModesAuthenticateTheServer)
{
    const struct {
        const char *setting;
        const char *effective;
        bool authenticates;
    } cases[] = {
        {"", "prefer", false}, // libpq's default: encrypted when the server offers it, never checked
        {"  ", "prefer", false},
        {"disable", "disable", false},
        {"allow", "allow", false},
        {"prefer", "prefer", false},
        {"require", "require", false},
        {"verify-ca", "verify-ca", true},
        {"verify-full", "verify-full", true},
    };
    for (const auto &c : cases) {
        // A blank or all-space setting counts as prefer, and every named mode stays as it is.
        EXPECT_EQ(EffectiveSslMode(QLatin1String(c.setting)), QLatin1String(c.effective)) << c.setting;
        // Only verify-ca and verify-full check the server's certificate.
        EXPECT_EQ(SslModeAuthenticatesServer(QLatin1String(c.setting)), c.authenticates) << c.setting;
    }
}

TEST(DBMSettings, ReadsPathsWithBackslashes)
{
    ScopedWorkDir work;
    WriteUtf8(work.filePath(QStringLiteral("db.ini")),
              QStringLiteral("[DATABASE]\nDataPath=Daten\\Haupt\nAliasName=Tee\n[DATABASEENGINE]\nUseRemoteServer=0\n"
                             "ServerName=pg@10.0.0.1\nPort=6000\n"));
    tZeb_IniFile ini(work.filePath(QStringLiteral("db.ini")), true, true, false);
    const TDBMSettings s = ReadDBMSettings(&ini);
    // Backslashes in a path read from the ini become forward slashes.
    EXPECT_EQ(s.DataPath, QStringLiteral("Daten/Haupt"));
    EXPECT_EQ(s.AliasName, QStringLiteral("Tee"));
    EXPECT_FALSE(s.UseRemoteServer);
    EXPECT_EQ(s.ServerName, QStringLiteral("pg@10.0.0.1"));
    EXPECT_EQ(s.Port, 6000);
}

// The cases cover three situations. Old keys under DATABASE are copied into DATABASEBACKUP, values
// already in DATABASEBACKUP win even when empty, and a missing or empty AdditionalFiles gets the
// default list built with the given folder prefix.
TEST(DBMSettings, BackupSettingsTakeOverTheOldKeysAndGetTheAdditionalFiles)
{
    ScopedWorkDir work;
    const struct {
        const char *ini;
        const char *autoBackupExit; // null: the key stays missing
        const char *backupExclude;
        const char *additionalFiles;
    } cases[] = {
        {"[DATABASE]\nAutoBackupExit=1\nBackupExclude=Lager|Kunden\n", "1", "Lager|Kunden",
         "*.ini,Einst/*.sq*,Einst/*.ini,"},
        {"[DATABASE]\nAutoBackupExit=1\nBackupExclude=Lager\n[DATABASEBACKUP]\nAutoBackupExit=0\nBackupExclude=\n"
         "AdditionalFiles=*.txt,\n",
         "0", "", "*.txt,"},
        {"[DATABASEBACKUP]\nAdditionalFiles=\n", nullptr, nullptr, "*.ini,Einst/*.sq*,Einst/*.ini,"},
    };
    for (const auto &c : cases) {
        WriteUtf8(work.filePath(QStringLiteral("db.ini")), QString::fromUtf8(c.ini));
        tZeb_IniFile ini(work.filePath(QStringLiteral("db.ini")), true, false, false);
        // The prefix Einst/ is the folder that appears in the default additional files.
        CompleteBackupSettings(&ini, QStringLiteral("Einst/"));
        const QString section = QStringLiteral("DATABASEBACKUP");
        EXPECT_EQ(ini.ValueExists(section, QStringLiteral("AutoBackupExit")), c.autoBackupExit != nullptr) << c.ini;
        EXPECT_EQ(ini.ValueExists(section, QStringLiteral("BackupExclude")), c.backupExclude != nullptr) << c.ini;
        if (c.autoBackupExit)
            EXPECT_EQ(ini.ReadString(section, QStringLiteral("AutoBackupExit"), QString()),
                      QLatin1String(c.autoBackupExit))
                << c.ini;
        if (c.backupExclude)
            EXPECT_EQ(ini.ReadString(section, QStringLiteral("BackupExclude"), QString()),
                      QLatin1String(c.backupExclude))
                << c.ini;
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("AdditionalFiles"), QString()),
                  QLatin1String(c.additionalFiles))
            << c.ini;
    }
}

TEST(DBMSettings, TempPathDefaultsToAStationFolderBelowTemp)
{
    struct Case {
        const char *tempPath;
        const char *tempFolder;
        const char *expected;
    };
    const Case cases[] = {
        {"Station_<Station>", "<LocalTemp>", "./Temp/STATION_3/"},
        {".\\", "<LocalTemp>", "./Temp/STATION_3/"},
        {".", "<localtemp>", "./Temp/STATION_3/"},
        {"", "<LocalTemp>", "./Temp/STATION_3/"},
        {"Kasse<station>", "/srv/Kalvo Temp\\", "/srv/Kalvo Temp/KASSE3/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ComputeTempPath(QString::fromUtf8(c.tempPath), QString::fromUtf8(c.tempFolder), 3),
                  QString::fromUtf8(c.expected))
            << c.tempPath << " " << c.tempFolder;
    // <RemoteTemp> stands for the system temp folder that QDir::tempPath returns.
    EXPECT_EQ(ComputeTempPath(QStringLiteral("S<STATION>"), QStringLiteral("<RemoteTemp>"), 2),
              QDir::tempPath() + QStringLiteral("/S2/"));
}

TEST(DBMSettings, PrepareTempPathCreatesTheFolderOrFallsBack)
{
    ScopedWorkDir work;
    EXPECT_EQ(PrepareTempPath(QStringLiteral("./Temp/STATION_1/")), QStringLiteral("./Temp/STATION_1/"));
    EXPECT_TRUE(QDir(work.filePath(QStringLiteral("Temp/STATION_1"))).exists());
    // A plain file named blocker makes it impossible to create a folder below it.
    WriteUtf8(work.filePath(QStringLiteral("blocker")), QStringLiteral("x"));
    // When the folder cannot be created, PrepareTempPath falls back to the current folder.
    EXPECT_EQ(PrepareTempPath(QStringLiteral("./blocker/STATION_1/")), QStringLiteral("./"));
}

TEST(DBMSettings, TransactionFileName)
{
    // The name joins the alias and station, the _nxTrans_ marker, a number and the user name with
    // its spaces removed.
    EXPECT_EQ(TransactionFileName(QStringLiteral("Kalvorix"), 3, QStringLiteral("Anna Muster"), true),
              QStringLiteral("Kalvorix3_nxTrans_3_AnnaMuster.cfg"));
    const QRegularExpression pattern(QStringLiteral("^Kalvorix1_nxTrans_(\\d+)_tester\\.cfg$"));
    const QRegularExpressionMatch match =
        pattern.match(TransactionFileName(QStringLiteral("Kalvorix"), 1, QStringLiteral("tester"), false));
    ASSERT_TRUE(match.hasMatch());
    // With false as the last argument the middle part is a number that has to fit in a signed
    // 32-bit int.
    EXPECT_LE(match.captured(1).toLongLong(), 2147483647LL);
}

TEST(DBMSettings, ChooseServerTakesTheFirstCaseInsensitivePrefixMatch)
{
    const QStringList servers{QStringLiteral("Other@1.2.3.4"), QStringLiteral("postgresql@10.0.0.2:5432"),
                              QStringLiteral("POSTGRESQL@10.0.0.3:5432")};
    // Servers are matched by name prefix without regard to case, and the first match in list order
    // wins.
    EXPECT_EQ(ChooseServer(servers, QStringLiteral("PostgreSQL")), QStringLiteral("postgresql@10.0.0.2:5432"));
    EXPECT_EQ(ChooseServer(servers, QStringLiteral("oth")), QStringLiteral("Other@1.2.3.4"));
    EXPECT_EQ(ChooseServer(servers, QStringLiteral("Informix")), QString());
    // An empty name matches nothing.
    EXPECT_EQ(ChooseServer(servers, QString()), QString());
}

TEST(DBMSettings, ParseServerName)
{
    QString host;
    int port = 0;
    // The host and port are taken from after the @ and after the colon.
    ASSERT_TRUE(ParseServerName(QStringLiteral("PostgreSQL@127.0.0.1:6543"), 5432, &host, &port));
    EXPECT_EQ(host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(port, 6543);
    ASSERT_TRUE(ParseServerName(QStringLiteral("pg@db.local"), 5432, &host, &port));
    EXPECT_EQ(host, QStringLiteral("db.local"));
    // When there is no port the default passed in is used.
    EXPECT_EQ(port, 5432);
    // A name without @ or with nothing after it cannot be parsed.
    EXPECT_FALSE(ParseServerName(QStringLiteral("PostgreSQL"), 5432, &host, &port));
    EXPECT_FALSE(ParseServerName(QStringLiteral("pg@"), 5432, &host, &port));
}

TEST(DBMSettings, SearchServersListsTheHostsThatAcceptConnections)
{
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const int port = listening.serverPort();
    // Nothing listens on 127.0.0.2: the server above is bound to 127.0.0.1 only.
    const QStringList found =
        SearchServers({QStringLiteral("127.0.0.2"), QStringLiteral(" 127.0.0.1 "), QString()}, port, 2000);
    EXPECT_EQ(found, QStringList{QStringLiteral("PostgreSQL@127.0.0.1:%1").arg(port)});
}

} // namespace
