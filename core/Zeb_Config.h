#pragma once

#include <QString>

class tBoolean;
class tASCII;
class tInteger;
class tZeb_MemIniFile;

// Settings the core reads from the main configuration file at start.
struct CoreSettings {
    int language = 1;
    bool createRSFieldSection = false;
    bool createDefaultFieldSection = false;
    bool configByStationNr = true;
    QString dataDir = QStringLiteral("KALVODATA/");
    QString shortDateFormat;
    QString shortTimeFormat;
    QString dateTimeFormat;
    bool cancelEmptyInsert = false;
    bool clearSearchMask = false;
    bool vollTextSuche = false;
    bool programLog = true;
    bool highLightActiveTabsheet = false;
    bool autoCurrency = true;
    QString currency;
    bool enableF1 = true;
    bool autoGridLayout = true;
    int globalFontSize = 8;
    bool mehrfachStart = false;
    int restartDelay = 3;
    // Seconds the end sequence may take after SIGTERM or SIGHUP; 0: no limit.
    int signalExitLimit = 20;
    QString tabSheets = QStringLiteral("Aufträge:20,Adressen:30,Lager:40,FestTexte:50,Stammdaten:60,OP-Liste:80");
    bool startupLogoEnabled = true;
    int startupLogoViewDelay = 0;
};

// Security values, kept scrambled as stored; unscrambled only where compared.
struct SecuritySettings {
    QString adminPasswordScrambled;
    QString masterPasswordScrambled; // empty: no master password exists
    QString adminNames;
    QString adminStations = QStringLiteral("1");
    QString freeFunctions; // the list after "UFA:", e.g. "0,0,0,0,0"
    bool superUserMode = true;
};

const CoreSettings &Settings();
CoreSettings &MutableSettings();
const SecuritySettings &Security();
SecuritySettings &MutableSecurity();

// The core ini variables of the global variable file (null before OpenIniVariables).
struct CoreIniVars {
    tBoolean *saveDesktop = nullptr;
    tBoolean *enableClock = nullptr;
    tBoolean *traceFrame = nullptr;
    tBoolean *showSearchTime = nullptr;
    tASCII *tabSheetOrder = nullptr;
    tInteger *utcTimeOffset = nullptr;
};
const CoreIniVars &CoreVars();

// The main configuration file's name: the program name (or the CONFIG argument)
// with the extension ".INI".
QString MainConfigFileName();
// "_" + station number, or "_" + user key when ConfigByStationNr is off.
QString StationSuffix();
QString StationFileName();
// The station file belonging to a main file: the main file's name up to its
// first ".", the station suffix, "." and the main file's extension (the folder
// of the main file is kept).
QString StationFileNameFor(const QString &mainFileName);
QString DesktopFileName();

// Start sequence, in this order (the command bus is created between
// OpenIniVariables and OpenDesktopFile):
// main configuration file, log start banner, core settings and security keys.
void OpenMainConfiguration();
// Global ini variable file with its station file, and the core ini variables.
void OpenIniVariables();
// Desktop file, when SAVEDESKTOP is on.
void OpenDesktopFile();

// End sequence, in reverse order.
void CloseDesktopFile();
// Saves the ini variables (and so the main and the station file), frees the
// variable file, logs orphans, writes ConfigByStationNr back.
void CloseIniVariables();
// End banner, then the main configuration object is freed.
void CloseMainConfiguration();

// Writes the core settings that the general settings page edits.
void SaveCoreSettings();

// Scrambling of passwords and security values: a reversible keyed transform
// whose bytes are written as two upper-case hexadecimal digits each. An empty
// key means the common default key. Unscramble gives empty text for anything
// that is not such a hexadecimal text.
QString Scramble(const QString &text, const QString &key = QString());
QString Unscramble(const QString &hex, const QString &key = QString());

// The 5-character key of a scrambled setting, by its key name ("ADMINPW",
// "MASTERPW", "UFA", "PSU", "DBU", "DBP", "TPW", "BlowFish"); the common
// default key for any other name.
QString SecretKeyFor(const QString &keyName);
// Keys whose values are passwords or keys (SessionPassword, ADMINPW, MASTERPW,
// NetworkKey, TablePassword, TPW, DBP, BlowFish, SqlReaderPassword,
// SQLScriptPW; letter case ignored): a
// settings file that holds one is readable by its owner only.
bool IsSecretKey(const QString &keyName);
// A scrambled setting of the main configuration file, unscrambled with its own
// key; empty when absent (there are no built-in passwords).
QString ReadSecret(const QString &section, const QString &key);
// Stores `plain` scrambled with the key's own key (in memory; saved with the file).
void WriteSecret(const QString &section, const QString &key, const QString &plain);

// Passwords that are only ever checked (administrator, action and
// confirmation passwords, the SQL-script password) are stored as a salted
// PBKDF2-SHA256 hash "PBKDF2$<iterations>$<salt hex>$<hash hex>", itself
// scrambled like any secret, so a reader that unscrambles the setting gets the
// hash text and EvaluatePassword checks an entry against it. Letter case is
// ignored, as it always was for these passwords. An older plain scrambled
// value keeps working until the password is set again.
QString HashPassword(const QString &plain);
bool IsPasswordHash(const QString &text);
bool VerifyPasswordHash(const QString &entered, const QString &hash);
// Stores the scrambled hash of `plain` under the key's own key in `file`
// (in memory; saved with the file). An empty `plain` removes the key.
void WritePasswordHash(tZeb_MemIniFile *file, const QString &section, const QString &key, const QString &plain);
