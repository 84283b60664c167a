/*
 * Checks the configuration layer. It covers how the main, station and desktop ini file names are
 * derived, what a first start writes and logs, how core and security settings are read from the
 * main file, how secrets are scrambled, and how station-specific changes and changes from other
 * writers are kept. ConfigTest runs each test in its own ScopedWorkDir built with a station number
 * and user name, and resets the logging and the mutable settings so that no state carries over.
 * Files open in the order main configuration, ini variables, desktop file and close in reverse.
 * The files are checked on disk after closing, because closing is where they are written.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"

#include "support/PrintQt.h"

#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// Changes only the arguments of the current identity and installs the copy, so the station and
// user stay as the fixture set them.
void SetArguments(const QStringList &arguments)
{
    ProcessIdentity identity = Identity();
    identity.arguments = arguments;
    SetProcessIdentity(identity);
}

// The desktop file is opened last because whether it exists depends on the SAVEDESKTOP variable
// read before it.
void OpenAll()
{
    OpenMainConfiguration();
    OpenIniVariables();
    OpenDesktopFile();
}

// Reverse of OpenAll; the tests read the written files only after this has run.
void CloseAll()
{
    CloseDesktopFile();
    CloseIniVariables();
    CloseMainConfiguration();
}

class ConfigTest : public ::testing::Test {
protected:
    // The tests see this station and user in the file names and in each log line, for example
    // "[Station=  3] [User=tester]".
    explicit ConfigTest(int station = 3, const QString &user = QStringLiteral("tester")) : dir(station, user)
    {
        ResetLogging();
    }
    ~ConfigTest() override
    {
        // Assigning a default CoreSettings undoes what a test changed through MutableSettings.
        MutableSettings() = CoreSettings();
        ResetLogging();
    }
    QString file(const QString &name) const { return dir.filePath(name); }
    // The log file name carries the station number, Debug/Kalvorix_3.LOG for the default fixture.
    QString log() const
    {
        return ReadUtf8(file(QStringLiteral("Debug/Kalvorix_%1.LOG").arg(Identity().stationNumber)));
    }
    ScopedWorkDir dir;
};

struct ConfigNameCase {
    const char *argument;
    const char *expected;
};

void PrintTo(const ConfigNameCase &c, std::ostream *os)
{
    *os << '"' << c.argument << '"';
}

class MainConfigFileNameTest : public ::testing::TestWithParam<ConfigNameCase> {
protected:
    ScopedWorkDir dir;
};

TEST_P(MainConfigFileNameTest, TakesTheProgramNameOrTheConfigArgument)
{
    const QString argument = QString::fromUtf8(GetParam().argument);
    // An empty case starts with no arguments at all; otherwise STATION=2 comes before the CONFIG
    // argument, so the argument is found wherever it stands.
    SetArguments(argument.isEmpty() ? QStringList() : QStringList{QStringLiteral("STATION=2"), argument});
    EXPECT_EQ(MainConfigFileName(), QString::fromUtf8(GetParam().expected));
}

// The key is read in any case, any extension is replaced by .INI, backslashes become slashes,
// relative directories stay, text from a second "=" is dropped, and an empty value falls back to
// the program name.
INSTANTIATE_TEST_SUITE_P(Cases, MainConfigFileNameTest,
                         ::testing::Values(ConfigNameCase{"", "Kalvorix.INI"},
                                           ConfigNameCase{"CONFIG=Filiale", "Filiale.INI"},
                                           ConfigNameCase{"config=Filiale.cfg", "Filiale.INI"},
                                           ConfigNameCase{"CONFIG=conf\\Laden.ini", "conf/Laden.INI"},
                                           ConfigNameCase{"CONFIG=../conf.d/Laden", "../conf.d/Laden.INI"},
                                           ConfigNameCase{"CONFIG=Zweig=alt", "Zweig.INI"},
                                           ConfigNameCase{"CONFIG=", "Kalvorix.INI"}));

TEST_F(ConfigTest, StationFilesAreNamedByStationNumber)
{
    EXPECT_EQ(StationSuffix(), QStringLiteral("_3"));
    EXPECT_EQ(StationFileName(), QStringLiteral("Kalvorix_3.INI"));
    EXPECT_EQ(DesktopFileName(), QStringLiteral("Kalvorix_3.DSK"));
    // Only the file part is cut at its first dot, so the dot in conf.d stays while .alt.INI is
    // replaced by the suffix and .INI.
    EXPECT_EQ(StationFileNameFor(QStringLiteral("conf.d\\Laden.alt.INI")), QStringLiteral("conf.d/Laden_3.INI"));
    EXPECT_EQ(StationFileNameFor(QStringLiteral("../Laden.INI")), QStringLiteral("../Laden_3.INI"));
}

class ConfigByUserTest : public ConfigTest {
protected:
    ConfigByUserTest() : ConfigTest(3, QStringLiteral("Hans Müller")) {}
};

TEST_F(ConfigByUserTest, ConfigByStationNrOffGivesPerUserFiles)
{
    // ConfigByStationNr=0 in the main file makes the suffix come from the user name instead of the
    // station number, with the space removed.
    WriteUtf8(file(QStringLiteral("Kalvorix.INI")), QStringLiteral("[DEFAULT]\nConfigByStationNr=0\n"));
    OpenAll();
    // Only a to z are capitalised; the lower-case umlaut stays.
    EXPECT_EQ(StationSuffix(), QStringLiteral("_HANSMüLLER"));
    EXPECT_EQ(StationIniFile()->FileName(), QStringLiteral("Kalvorix_HANSMüLLER.INI"));
    EXPECT_EQ(DesktopFileName(), QStringLiteral("Kalvorix_HANSMüLLER.DSK"));
    CloseAll();
}

TEST_F(ConfigTest, FirstStartWithoutMainFileLogsMessage1002AndWritesTheDefaults)
{
    // ZEB_INFO.ASC holds the message texts; the "#" in text 1002 is replaced by the missing file's
    // name in the log line checked below.
    WriteUtf8(file(QStringLiteral("ZEB_INFO.ASC")), QStringLiteral("1002 Die Konfigurationsdatei # fehlt\n"));
    OpenAll();
    EXPECT_TRUE(MainIniFile()->FileMissing());
    EXPECT_EQ(Settings().language, 1);
    EXPECT_TRUE(Settings().configByStationNr);
    EXPECT_EQ(Settings().dataDir, QStringLiteral("KALVODATA/"));
    EXPECT_EQ(Settings().shortDateFormat, QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(Settings().dateTimeFormat, QStringLiteral("dd.MM.yyyy hh:mm"));
    EXPECT_EQ(Settings().globalFontSize, 8);
    EXPECT_TRUE(Security().superUserMode);
    EXPECT_EQ(Security().freeFunctions, QStringLiteral("0,0,0,0,0"));
    EXPECT_EQ(Security().adminPasswordScrambled, QString());
    EXPECT_EQ(Security().masterPasswordScrambled, QString());
    EXPECT_EQ(Security().adminStations, QStringLiteral("1"));
    // SAVEDESKTOP defaults to on, which is why a desktop file is opened on a first start.
    EXPECT_TRUE(CoreVars().saveDesktop->Value());
    EXPECT_NE(DesktopIniFile(), nullptr);
    CloseAll();

    EXPECT_TRUE(log().contains(QStringLiteral("[ERROR  ] [Station=  3] [User=tester] No:1002: Die Konfigurationsdatei "
                                              "Kalvorix.INI fehlt\r\n")))
        << log().toStdString();
    // Read fresh from disk, so these checks see what closing wrote, not what is cached in memory.
    tZeb_IniFile saved(file(QStringLiteral("Kalvorix.INI")), true, true, false);
    EXPECT_FALSE(saved.FileMissing());
    const auto value = [&](const char *section, const char *key) {
        return saved.ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QString());
    };
    EXPECT_EQ(value("DEFAULT", "LANGUAGE"), QStringLiteral("1"));
    EXPECT_EQ(value("DEFAULT", "ConfigByStationNr"), QStringLiteral("1"));
    EXPECT_EQ(value("DEFAULT", "TABSHEETORDER"), CoreSettings().tabSheets);
    EXPECT_EQ(value("DEFAULT", "SAVEDESKTOP"), QStringLiteral("1"));
    EXPECT_EQ(value("DEBUG", "LOGLEVEL"), QStringLiteral("STD,DELETE"));
    EXPECT_EQ(value("STYLE", "GlobalFontSize"), QStringLiteral("<Default>"));
    // UFA and PSU are stored scrambled, each with its own key, and carry the texts "UFA:" plus the
    // free functions and SUPERUSER.
    EXPECT_EQ(Unscramble(value("SECURITY", "UFA"), SecretKeyFor(QStringLiteral("UFA"))),
              QStringLiteral("UFA:0,0,0,0,0"));
    EXPECT_EQ(Unscramble(value("SECURITY", "PSU"), SecretKeyFor(QStringLiteral("PSU"))), QStringLiteral("SUPERUSER"));
    // An empty admin password is not written at all.
    EXPECT_FALSE(saved.ValueExists(QStringLiteral("SECURITY"), QStringLiteral("ADMINPW")));
    // Nothing station-specific changed: no station and no desktop file.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("Kalvorix_3.INI"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("Kalvorix_3.DSK"))));
    // Closing clears the global handles, so later code must open the configuration again before
    // using them.
    EXPECT_EQ(MainIniFile(), nullptr);
    EXPECT_EQ(GlobalIniVars(), nullptr);
}

TEST_F(ConfigTest, ReadsTheCoreSettingsAndErasesTheMisspeltSection)
{
    WriteUtf8(file(QStringLiteral("Kalvorix.INI")),
              QStringLiteral("[DEFAULT]\nLANGUAGE=23\nDATADIR=Daten\\Tee\nAutoCurrency=0\nCurrency=CHF\n"
                             "ShortDateFormat=yyyy-MM-dd\nShortTimeFormat=HH:mm:ss\nMehrfachStart=1\n"
                             "RESTARTDELAY=0\n[STYLE]\nGlobalFontSize=12\n[DATABASE]\nVollTextSuche=1\n"
                             "[SECURITTY]\nADMINPW=alt\n[STARTUPLOGO]\nENABLED=0\nVIEWDELAY=250\n"));
    OpenMainConfiguration();
    const CoreSettings &s = Settings();
    EXPECT_EQ(s.language, 2);
    // Backslashes become slashes and a trailing slash is added.
    EXPECT_EQ(s.dataDir, QStringLiteral("Daten/Tee/"));
    EXPECT_FALSE(s.autoCurrency);
    EXPECT_EQ(s.currency, QStringLiteral("CHF"));
    // The date-time format joins the short date and short time formats with one space.
    EXPECT_EQ(s.dateTimeFormat, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(s.mehrfachStart);
    EXPECT_EQ(s.restartDelay, 0);
    EXPECT_EQ(s.globalFontSize, 12);
    EXPECT_TRUE(s.vollTextSuche);
    EXPECT_FALSE(s.startupLogoEnabled);
    EXPECT_EQ(s.startupLogoViewDelay, 250);
    // The misspelt SECURITTY section is erased on opening, and its ADMINPW does not reach the
    // security settings.
    EXPECT_FALSE(MainIniFile()->SectionExists(QStringLiteral("SECURITTY")));
    CloseMainConfiguration();
}

struct SecurityCase {
    const char *ufaPlain;
    const char *psuPlain;
    const char *freeFunctions;
    bool superUser;
};

void PrintTo(const SecurityCase &c, std::ostream *os)
{
    *os << '"' << c.ufaPlain << "\" \"" << c.psuPlain << '"';
}

class SecurityTest : public ::testing::TestWithParam<SecurityCase> {
protected:
    SecurityTest() { ResetLogging(); }
    ~SecurityTest() override { ResetLogging(); }
    ScopedWorkDir dir;
};

// The free functions are the text after an exact "UFA:" prefix, and anything else gives an empty
// string. Super-user mode needs PSU to be exactly SUPERUSER, so the lower-case form and the empty
// text both turn it off.
TEST_P(SecurityTest, ReadsTheScrambledKeys)
{
    const SecurityCase &c = GetParam();
    const QString ufa = Scramble(QString::fromUtf8(c.ufaPlain), SecretKeyFor(QStringLiteral("UFA")));
    const QString psu = Scramble(QString::fromUtf8(c.psuPlain), SecretKeyFor(QStringLiteral("PSU")));
    WriteUtf8(dir.filePath(QStringLiteral("Kalvorix.INI")),
              QStringLiteral("[SECURITY]\nUFA=%1\nPSU=%2\nADMINNAME=chef,Anna\nADMINSTATION=0\n").arg(ufa, psu));
    OpenMainConfiguration();
    EXPECT_EQ(Security().freeFunctions, QString::fromUtf8(c.freeFunctions));
    EXPECT_EQ(Security().superUserMode, c.superUser);
    EXPECT_EQ(Security().adminNames, QStringLiteral("chef,Anna"));
    EXPECT_EQ(Security().adminStations, QStringLiteral("0"));
    CloseMainConfiguration();
}

INSTANTIATE_TEST_SUITE_P(Cases, SecurityTest,
                         ::testing::Values(SecurityCase{"UFA:1,0,1,0,0", "SUPERUSER", "1,0,1,0,0", true},
                                           SecurityCase{"UFA:", "NOSUPERUSER", "", false},
                                           SecurityCase{"XYZ:1,1,1,1", "superuser", "", false},
                                           SecurityCase{"1,1,1,1", "", "", false}));

TEST_F(ConfigTest, AValueScrambledWithAnotherKeyIsNoValidUfa)
{
    // Scramble without a key uses a different key than the one for UFA, so unscrambling yields no
    // "UFA:" prefix and the value is ignored.
    WriteUtf8(file(QStringLiteral("Kalvorix.INI")),
              QStringLiteral("[SECURITY]\nUFA=%1\n").arg(Scramble(QStringLiteral("UFA:1,1,1,1,1"))));
    OpenMainConfiguration();
    EXPECT_EQ(Security().freeFunctions, QString());
    CloseMainConfiguration();
}

TEST_F(ConfigTest, SecretsAreStoredScrambledAndReadBack)
{
    OpenMainConfiguration();
    // Before anything is written, the secret reads as empty.
    EXPECT_EQ(ReadSecret(QStringLiteral("DATABASE"), QStringLiteral("DBP")), QString()); // no built-in password
    WriteSecret(QStringLiteral("DATABASE"), QStringLiteral("DBP"), QStringLiteral("Geheim!"));
    WriteSecret(QStringLiteral("DATABASEENGINE"), QStringLiteral("BlowFish"), QStringLiteral("Transport"));
    const QString stored = MainIniFile()->ReadString(QStringLiteral("DATABASE"), QStringLiteral("DBP"), QString());
    EXPECT_FALSE(stored.contains(QStringLiteral("Geheim")));
    EXPECT_EQ(Unscramble(stored, SecretKeyFor(QStringLiteral("DBP"))), QStringLiteral("Geheim!"));
    EXPECT_EQ(ReadSecret(QStringLiteral("DATABASE"), QStringLiteral("DBP")), QStringLiteral("Geheim!"));
    // The key name is matched regardless of case: the secret written as BlowFish reads back as
    // BLOWFISH.
    EXPECT_EQ(ReadSecret(QStringLiteral("DATABASEENGINE"), QStringLiteral("BLOWFISH")), QStringLiteral("Transport"));
    CloseMainConfiguration();
}

TEST_F(ConfigTest, TheMainFileIsForItsOwnerOnlyOnceItHoldsAPassword)
{
    const QString main = file(QStringLiteral("Kalvorix.INI"));
    OpenMainConfiguration();
    SaveCoreSettings();
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The test first widens the file to group and other readers, to show that saving with a secret
    // narrows it again.
    ASSERT_TRUE(
        QFile::setPermissions(main, QFile::permissions(main) | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    WriteSecret(QStringLiteral("DATABASEENGINE"), QStringLiteral("SessionPassword"), QStringLiteral("Geheim!"));
    SaveCoreSettings();
    CloseMainConfiguration();
    EXPECT_EQ(QFile::permissions(main) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(main).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

TEST(Scramble, IsReversibleUpperCaseHexAndDependsOnTheKey)
{
    const QStringList texts = {QString(), QStringLiteral("a"), QStringLiteral("Grüntee € 100%"),
                               QString(100, QLatin1Char('x')) + QStringLiteral("ß")};
    for (const QString &text : texts) {
        const QString scrambled = Scramble(text, QStringLiteral("Ab3De"));
        // Each UTF-8 byte becomes two upper-case hex digits, so ß counts as two bytes and four
        // characters.
        EXPECT_EQ(scrambled.size(), 2 * text.toUtf8().size());
        EXPECT_EQ(scrambled, scrambled.toUpper());
        EXPECT_EQ(Unscramble(scrambled, QStringLiteral("Ab3De")), text);
        EXPECT_EQ(Unscramble(scrambled.toLower(), QStringLiteral("Ab3De")), text);
        if (!text.isEmpty()) {
            EXPECT_NE(scrambled, Scramble(text, QStringLiteral("Ab3Df")));
            EXPECT_NE(Unscramble(scrambled, QStringLiteral("Ab3Df")), text);
            EXPECT_FALSE(scrambled.contains(text.toUtf8().toHex().toUpper()));
        }
    }
    // The same text scrambles the same way, so a typed password can be compared in scrambled form.
    EXPECT_EQ(Scramble(QStringLiteral("pw")), Scramble(QStringLiteral("pw"), QString()));
    // An odd number of digits or non-hex characters gives an empty string instead of partial text.
    EXPECT_EQ(Unscramble(QStringLiteral("ABC")), QString());
    EXPECT_EQ(Unscramble(QStringLiteral("XY12")), QString());
    EXPECT_NE(SecretKeyFor(QStringLiteral("ADMINPW")), SecretKeyFor(QStringLiteral("MASTERPW")));
    // Key names without their own key share one, and each key is five characters long.
    EXPECT_EQ(SecretKeyFor(QStringLiteral("unknown")), SecretKeyFor(QStringLiteral("other")));
    EXPECT_EQ(SecretKeyFor(QStringLiteral("DBU")).size(), 5);
}

TEST_F(ConfigTest, StationAndDesktopFilesKeepTheStationsChanges)
{
    OpenAll();
    // EnableClock is a station variable, so the change goes to Kalvorix_3.INI while the main file
    // keeps 1.
    CoreVars().enableClock->SetValue(0, false);
    DesktopIniFile()->WriteInteger(QStringLiteral("TKALVO_MAIN"), QStringLiteral("WIDTH"), 800);
    StationIniFile()->WriteString(QStringLiteral("DIRECT"), QStringLiteral("k"), QStringLiteral("v"));
    CloseAll();
    tZeb_IniFile station(file(QStringLiteral("Kalvorix_3.INI")), true, true, false);
    EXPECT_EQ(station.ReadString(QStringLiteral("DEFAULT"), QStringLiteral("EnableClock"), QString()),
              QStringLiteral("0"));
    EXPECT_EQ(station.ReadString(QStringLiteral("DIRECT"), QStringLiteral("k"), QString()), QStringLiteral("v"));
    // The desktop file holds only the sections written to it.
    EXPECT_EQ(ReadUtf8(file(QStringLiteral("Kalvorix_3.DSK"))), QStringLiteral("[TKALVO_MAIN]\nWIDTH=800\n\n"));
    tZeb_IniFile main(file(QStringLiteral("Kalvorix.INI")), true, true, false);
    EXPECT_EQ(main.ReadString(QStringLiteral("DEFAULT"), QStringLiteral("EnableClock"), QString()),
              QStringLiteral("1"));
}

TEST_F(ConfigTest, NoDesktopFileWhenSaveDesktopIsOff)
{
    // SAVEDESKTOP=0 in the station file overrides the default, so no desktop file is opened.
    WriteUtf8(file(QStringLiteral("Kalvorix_3.INI")), QStringLiteral("[DEFAULT]\nSAVEDESKTOP=0\n"));
    OpenAll();
    EXPECT_EQ(DesktopIniFile(), nullptr);
    CloseAll();
}

TEST_F(ConfigTest, ConfigByStationNrGoesToTheProgramsOwnFile)
{
    SetArguments({QStringLiteral("CONFIG=Filiale.cfg")});
    WriteUtf8(file(QStringLiteral("Filiale.INI")), QStringLiteral("[DEFAULT]\nConfigByStationNr=0\n"));
    OpenAll();
    CloseAll();
    // The ConfigByStationNr value read from Filiale.INI is written to the program's own
    // Kalvorix.INI, while Filiale.INI receives the defaults such as LANGUAGE=1.
    EXPECT_EQ(ReadUtf8(file(QStringLiteral("Kalvorix.INI"))), QStringLiteral("[DEFAULT]\nConfigByStationNr=0\n\n"));
    EXPECT_TRUE(ReadUtf8(file(QStringLiteral("Filiale.INI"))).contains(QStringLiteral("LANGUAGE=1")));
}

TEST_F(ConfigTest, OrphanVariableFilesAreLogged)
{
    // LOGLEVEL=ALL turns on the INIFILE log lines that the orphan count is written under.
    WriteUtf8(file(QStringLiteral("Kalvorix.INI")), QStringLiteral("[DEBUG]\nLOGLEVEL=ALL\n"));
    OpenAll();
    // A variable file still alive when CloseAll runs is counted and logged as an orphan.
    auto leaked = std::make_unique<tIniVarFile>(file(QStringLiteral("module.ini")), 4, false, false);
    CloseAll();
    leaked.reset();
    EXPECT_TRUE(log().contains(QStringLiteral("[INIFILE] [Station=  3] [User=tester] Orphan VarInifiles #: 1\r\n")))
        << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("terminated    <<<<<<\r\n")));
}

TEST_F(ConfigTest, AnotherStationsChangeToTheMainFileSurvivesTheEndOfTheRun)
{
    WriteUtf8(file(QStringLiteral("Kalvorix.INI")), QStringLiteral("[DEFAULT]\nLANGUAGE=1\n"));
    OpenAll();
    {
        // A second handle writes and flushes the main file while this run still has it open, as
        // another station would.
        tZeb_IniFile otherStation(file(QStringLiteral("Kalvorix.INI")), true, false, false);
        otherStation.WriteString(QStringLiteral("WEBServer"), QStringLiteral("Station"), QStringLiteral("2"));
        ASSERT_TRUE(otherStation.UpdateFile());
    }
    MutableSettings().vollTextSuche = true;
    // Saving and closing merge the run's changes into the file on disk, so the other station's
    // WEBServer entry survives next to VollTextSuche and SAVEDESKTOP.
    SaveCoreSettings();
    CloseAll();
    tZeb_IniFile main(file(QStringLiteral("Kalvorix.INI")), true, true, false);
    EXPECT_EQ(main.ReadString(QStringLiteral("WEBServer"), QStringLiteral("Station"), QString()), QStringLiteral("2"));
    EXPECT_EQ(main.ReadString(QStringLiteral("DATABASE"), QStringLiteral("VollTextSuche"), QString()),
              QStringLiteral("1"));
    EXPECT_EQ(main.ReadString(QStringLiteral("DEFAULT"), QStringLiteral("SAVEDESKTOP"), QString()),
              QStringLiteral("1"));
}

} // namespace
