/*
 * Keeps the program's configuration in one function-local static ConfigState: the main INI file,
 * the core and security settings read from it, the variable INI file with six typed variable
 * objects, and the desktop file. OpenMainConfiguration comes first, since it starts logging and
 * fills the settings that StationSuffix and the file names use. OpenIniVariables follows, then
 * OpenDesktopFile, which opens only when the saveDesktop variable exists and is set. Closing runs
 * the other way round. Until a file is opened, and after it is closed, its accessor returns null.
 */
#include "core/Zeb_Config.h"

#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"

#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace {

// Section names shared by the readers, the variable objects and SaveCoreSettings.
const QString kDefault = QStringLiteral("DEFAULT");
const QString kDatabase = QStringLiteral("DATABASE");
const QString kDebug = QStringLiteral("DEBUG");
const QString kStyle = QStringLiteral("STYLE");
const QString kSecurity = QStringLiteral("SECURITY");

// Defaults for the date and time formats; the combined format is built from whatever these two
// read.
const QString kGermanDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kGermanTimeFormat = QStringLiteral("hh:mm");

// Owns the variable objects; CoreIniVars holds only raw pointers to them.
struct CoreVarObjects {
    std::unique_ptr<tBoolean> saveDesktop;
    std::unique_ptr<tBoolean> enableClock;
    std::unique_ptr<tBoolean> traceFrame;
    std::unique_ptr<tBoolean> showSearchTime;
    std::unique_ptr<tASCII> tabSheetOrder;
    std::unique_ptr<tInteger> utcTimeOffset;
};

struct ConfigState {
    CoreSettings settings;
    SecuritySettings security;
    std::unique_ptr<tZeb_IniFile> main;
    std::unique_ptr<tIniVarFile> globalVars;
    std::unique_ptr<tZeb_IniFile> desktop;
    CoreVarObjects varObjects;
    CoreIniVars vars;
};

ConfigState &config()
{
    // Created on first use, so every accessor sees the same state without any setup call.
    static ConfigState state;
    return state;
}

QString systemCurrencySymbol()
{
    const QString symbol = QLocale::system().currencySymbol();
    // Falls back to the German currency symbol when the system locale gives none.
    return symbol.isEmpty() ? QLocale(QLocale::German, QLocale::Germany).currencySymbol() : symbol;
}

QString withTrailingSlash(const QString &path)
{
    const QString normalized = NormalizePath(path);
    // An empty path becomes the current folder "./"; any other path gets a trailing "/" if it
    // lacks one.
    if (normalized.isEmpty())
        return QStringLiteral("./");
    return normalized.endsWith(QLatin1Char('/')) ? normalized : normalized + QLatin1Char('/');
}

int decimalOr(const QString &text, int def)
{
    bool ok = false;
    // Only plain decimal text counts: the default "<Default>" fails to convert and gives 8.
    const int value = TrimControl(text).toInt(&ok, 10);
    return ok ? value : def;
}

void readCoreSettings(tZeb_IniFile &main)
{
    CoreSettings s;
    // Only the first character is converted, so "12" reads as language 1.
    s.language = TextToInt(main.ReadString(kDefault, QStringLiteral("LANGUAGE"), QStringLiteral("1")).left(1), 1);
    s.createRSFieldSection = main.ReadBool(kDefault, QStringLiteral("CreateRSFieldSection"), false);
    s.createDefaultFieldSection = main.ReadBool(kDefault, QStringLiteral("CreateDefaultFieldSection"), false);
    s.configByStationNr = main.ReadBool(kDefault, QStringLiteral("ConfigByStationNr"), true);
    s.dataDir = withTrailingSlash(main.ReadString(kDefault, QStringLiteral("DATADIR"), QStringLiteral("KALVODATA")));
    s.shortDateFormat = main.ReadString(kDefault, QStringLiteral("ShortDateFormat"), kGermanDateFormat);
    s.shortTimeFormat = main.ReadString(kDefault, QStringLiteral("ShortTimeFormat"), kGermanTimeFormat);
    s.dateTimeFormat = main.ReadString(kDefault, QStringLiteral("DateTimeFormat"),
                                       s.shortDateFormat + QLatin1Char(' ') + s.shortTimeFormat);
    s.cancelEmptyInsert = main.ReadBool(kDatabase, QStringLiteral("CancelEmptyInsert"), false);
    s.clearSearchMask = main.ReadBool(kDatabase, QStringLiteral("ClearSearchMask"), false);
    s.vollTextSuche = main.ReadBool(kDatabase, QStringLiteral("VollTextSuche"), false);
    s.programLog = main.ReadBool(kDebug, QStringLiteral("ProgramLog"), true);
    s.highLightActiveTabsheet = main.ReadBool(kStyle, QStringLiteral("HighLightActiveTabsheet"), false);
    s.autoCurrency = main.ReadBool(kDefault, QStringLiteral("AutoCurrency"), true);
    // With AutoCurrency set, the Currency key is not read at all; the system symbol is used.
    s.currency = s.autoCurrency ? systemCurrencySymbol()
                                : main.ReadString(kDefault, QStringLiteral("Currency"), systemCurrencySymbol());
    s.enableF1 = main.ReadBool(kDefault, QStringLiteral("Enable_F1"), true);
    s.autoGridLayout = main.ReadBool(kDefault, QStringLiteral("AutoGridLayout"), true);
    s.globalFontSize =
        decimalOr(main.ReadString(kStyle, QStringLiteral("GlobalFontSize"), QStringLiteral("<Default>")), 8);
    s.mehrfachStart = main.ReadBool(kDefault, QStringLiteral("MehrfachStart"), false);
    s.restartDelay = main.ReadInteger(kDefault, QStringLiteral("RESTARTDELAY"), 3);
    // Defaults come from a default-constructed CoreSettings, so its member initializers are the
    // only place they are set.
    s.signalExitLimit = main.ReadInteger(kDefault, QStringLiteral("SignalExitLimit"), CoreSettings().signalExitLimit);
    s.tabSheets = main.ReadString(kDefault, QStringLiteral("TABSHEETS"), CoreSettings().tabSheets);
    s.startupLogoEnabled = main.ReadBool(QStringLiteral("STARTUPLOGO"), QStringLiteral("ENABLED"), true);
    s.startupLogoViewDelay = main.ReadInteger(QStringLiteral("STARTUPLOGO"), QStringLiteral("VIEWDELAY"), 0);
    // The settings are replaced as a whole, then the program log switch follows the value just
    // read.
    config().settings = s;
    SetProgramLogEnabled(s.programLog);
}

QString unscrambledSetting(tZeb_IniFile &main, const QString &key, const QString &defaultPlain)
{
    const QString keyOfEntry = SecretKeyFor(key);
    // The default is scrambled with the entry's own key, so a missing key unscrambles back to
    // `defaultPlain`.
    return Unscramble(main.ReadString(kSecurity, key, Scramble(defaultPlain, keyOfEntry)), keyOfEntry);
}

void readSecuritySettings(tZeb_IniFile &main)
{
    SecuritySettings s;
    s.adminPasswordScrambled = main.ReadString(kSecurity, QStringLiteral("ADMINPW"), QString());
    s.masterPasswordScrambled = main.ReadString(kSecurity, QStringLiteral("MASTERPW"), QString());
    s.adminNames = main.ReadString(kSecurity, QStringLiteral("ADMINNAME"), QString());
    s.adminStations = main.ReadString(kSecurity, QStringLiteral("ADMINSTATION"), QStringLiteral("1"));
    const QString ufa = unscrambledSetting(main, QStringLiteral("UFA"), QStringLiteral("UFA:0,0,0,0,0"));
    bool found = false;
    // WordPosition's result less one is used as the string index where the search for ":" starts.
    const int ufaWord = WordPosition(1, ufa, QStringLiteral(":"), &found);
    // Free functions are taken only when the first ":"-word is exactly "UFA"; the default gives
    // "0,0,0,0,0", everything after the colon.
    if (found && ExtractWord(1, ufa, QStringLiteral(":")) == QLatin1String("UFA")) {
        const qsizetype colon = ufa.indexOf(QLatin1Char(':'), ufaWord - 1);
        s.freeFunctions = colon < 0 ? QString() : ufa.mid(colon + 1);
    }
    s.superUserMode =
        unscrambledSetting(main, QStringLiteral("PSU"), QStringLiteral("SUPERUSER")) == QLatin1String("SUPERUSER");
    config().security = s;
}

} // namespace

const CoreSettings &Settings()
{
    return config().settings;
}

// Changes made through this reference reach the file only through SaveCoreSettings.
CoreSettings &MutableSettings()
{
    return config().settings;
}

const SecuritySettings &Security()
{
    return config().security;
}

SecuritySettings &MutableSecurity()
{
    return config().security;
}

const CoreIniVars &CoreVars()
{
    return config().vars;
}

// Null before OpenMainConfiguration and after CloseMainConfiguration.
tZeb_IniFile *MainIniFile()
{
    return config().main.get();
}

tIniVarFile *GlobalIniVars()
{
    return config().globalVars.get();
}

tZeb_IniFile *StationIniFile()
{
    // The station file belongs to the variable file, so it is null whenever that file is.
    return config().globalVars ? config().globalVars->StationFile() : nullptr;
}

tZeb_IniFile *DesktopIniFile()
{
    return config().desktop.get();
}

QString MainConfigFileName()
{
    // A CONFIG argument has its extension replaced: "conf/site.cfg" gives "conf/site.INI". Only a
    // dot after the last "/" counts, so "dir.d/site" gives "dir.d/site.INI".
    QString name = ArgumentValue(Identity().arguments, QStringLiteral("CONFIG"), true);
    if (name.isEmpty())
        return Identity().programName + QStringLiteral(".INI");
    name = NormalizePath(name);
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        name.truncate(dot);
    return name + QStringLiteral(".INI");
}

QString StationSuffix()
{
    // Depends on configByStationNr, so the main configuration must be read before any station or
    // desktop file name is built.
    return QLatin1Char('_') + (Settings().configByStationNr ? Identity().stationText : Identity().userKey);
}

QString StationFileNameFor(const QString &mainFileName)
{
    const QString normalized = NormalizePath(mainFileName);
    const qsizetype slash = normalized.lastIndexOf(QLatin1Char('/'));
    const QString folder = normalized.left(slash + 1);
    const QString fileName = normalized.mid(slash + 1);
    // The base ends at the first dot but the extension is the last suffix: with station text "3",
    // "conf/A.B.INI" gives "conf/A_3.INI".
    const qsizetype firstDot = fileName.indexOf(QLatin1Char('.'));
    const QString base = firstDot < 0 ? fileName : fileName.left(firstDot);
    const QString extension = QFileInfo(fileName).suffix();
    return folder + base + StationSuffix() + QLatin1Char('.') + extension;
}

QString StationFileName()
{
    return StationFileNameFor(MainConfigFileName());
}

QString DesktopFileName()
{
    // No folder is added, so the desktop file lies in the working folder.
    return Identity().programName + StationSuffix() + QStringLiteral(".DSK");
}

void OpenMainConfiguration()
{
    ConfigState &state = config();
    state.main = std::make_unique<tZeb_IniFile>(MainConfigFileName(), true, false, false);
    // Logging starts only after the main file object exists and before the settings are read, so
    // the program-log switch and the missing-file message below can take effect.
    StartLogging();
    tZeb_IniFile &main = *state.main;
    readCoreSettings(main);
    readSecuritySettings(main);
    // A missing file is only logged; the defaults read above stay in force.
    if (main.FileMissing())
        Log(1002, MessageText(1002, main.FileName()), LOG_ERROR);
    main.EraseSection(QStringLiteral("SECURITTY"));
}

void OpenIniVariables()
{
    ConfigState &state = config();
    // Created anew on each call; the variable objects below are bound to this instance.
    state.globalVars = std::make_unique<tIniVarFile>(QString(), 100, true, true);
    tIniVarFile *file = state.globalVars.get();
    CoreVarObjects &objects = state.varObjects;
    objects.saveDesktop = std::make_unique<tBoolean>(file, true, true, true, QString(), QStringLiteral("1"),
                                                     QStringLiteral("SAVEDESKTOP"), kDefault);
    objects.enableClock = std::make_unique<tBoolean>(file, true, true, true, QString(), QStringLiteral("1"),
                                                     QStringLiteral("EnableClock"), kDefault);
    objects.traceFrame = std::make_unique<tBoolean>(file, true, true, true, QString(), QStringLiteral("0"),
                                                    QStringLiteral("TRACEFRAME"), kDebug);
    objects.showSearchTime = std::make_unique<tBoolean>(file, true, true, true, QString(), QStringLiteral("0"),
                                                        QStringLiteral("SHOWSEARCHTIME"), kDebug);
    objects.tabSheetOrder =
        std::make_unique<tASCII>(file, true, true, true, QStringLiteral(","), CoreSettings().tabSheets,
                                 QStringLiteral("TABSHEETORDER"), kDefault);
    objects.utcTimeOffset = std::make_unique<tInteger>(file, true, true, true, QString(), QStringLiteral("0"),
                                                       QStringLiteral("UTC_TIMEOFFSET"), kDefault);
    // The public view gets only raw pointers; ownership stays in varObjects.
    state.vars = {objects.saveDesktop.get(),    objects.enableClock.get(),   objects.traceFrame.get(),
                  objects.showSearchTime.get(), objects.tabSheetOrder.get(), objects.utcTimeOffset.get()};
}

void OpenDesktopFile()
{
    ConfigState &state = config();
    // Does nothing if OpenIniVariables has not run, because saveDesktop is then null.
    if (state.vars.saveDesktop && state.vars.saveDesktop->Value())
        state.desktop = std::make_unique<tZeb_IniFile>(DesktopFileName(), true, false, true);
}

void CloseDesktopFile()
{
    config().desktop.reset();
}

void CloseIniVariables()
{
    ConfigState &state = config();
    // The variable file goes first; LiveCount then reports any variable files still alive.
    state.globalVars.reset();
    if (tIniVarFile::LiveCount() > 0)
        Log(0, QStringLiteral("Orphan VarInifiles #: ") + QString::number(tIniVarFile::LiveCount()), LOG_INIFILE);
    // The pointer view is cleared before the objects it points to are destroyed, so no stale
    // pointer remains.
    state.vars = {};
    state.varObjects = {};
    // The main object does not save itself; this one key is written through a
    // separate instance into the program's own file, also when CONFIG named another.
    tZeb_IniFile programFile(Identity().programName + QStringLiteral(".INI"), true, false, true);
    programFile.WriteBool(kDefault, QStringLiteral("ConfigByStationNr"), Settings().configByStationNr);
}

void CloseMainConfiguration()
{
    // Resource strings are closed and logging is stopped while the main file object still exists;
    // it is released last.
    CloseResourceStrings();
    StopLogging();
    config().main.reset();
}

void SaveCoreSettings()
{
    tZeb_IniFile *main = MainIniFile();
    // Does nothing if the main configuration is not open.
    if (!main)
        return;
    const CoreSettings &s = Settings();
    main->WriteBool(kDatabase, QStringLiteral("CancelEmptyInsert"), s.cancelEmptyInsert);
    main->WriteBool(kDatabase, QStringLiteral("ClearSearchMask"), s.clearSearchMask);
    main->WriteBool(kDatabase, QStringLiteral("VollTextSuche"), s.vollTextSuche);
    main->WriteBool(kDefault, QStringLiteral("AutoCurrency"), s.autoCurrency);
    main->WriteBool(kDefault, QStringLiteral("Enable_F1"), s.enableF1);
    // The currency is written even when AutoCurrency is on; reading then ignores it.
    main->WriteString(kDefault, QStringLiteral("Currency"), s.currency);
    // A failed save is only logged; the settings in memory are kept.
    if (!main->UpdateFile())
        Log(0, QStringLiteral("Inifile not saved: ") + main->FileName() + QLatin1Char(' ') + main->ErrorText(),
            LOG_ERROR);
}
