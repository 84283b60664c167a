#include "data/Zeb_DB_DataModulVars.h"

#include "core/Zeb_IniFiles.h"

#include <memory>

namespace {

struct OwnedVars {
    std::unique_ptr<tBoolean> overwriteTable, keepIndexes, autoBackupTimer;
    std::unique_ptr<tInteger> backupInterval, sessionTimeout, serverSeekTimeout;
    std::unique_ptr<tASCII> compressType;
    TDBMIniVars view;
};

OwnedVars &owned()
{
    static OwnedVars vars;
    return vars;
}

std::unique_ptr<tBoolean> makeBoolean(tIniVarFile *file, const char *key, const char *def, const QString &section)
{
    return std::make_unique<tBoolean>(file, false, true, true, QString(), QLatin1String(def), QLatin1String(key),
                                      section);
}

std::unique_ptr<tInteger> makeInteger(tIniVarFile *file, const char *key, const char *def, const QString &section)
{
    return std::make_unique<tInteger>(file, false, true, true, QString(), QLatin1String(def), QLatin1String(key),
                                      section);
}

} // namespace

const TDBMIniVars &DBMVars()
{
    return owned().view;
}

void CreateDBMIniVars()
{
    OwnedVars &vars = owned();
    tIniVarFile *file = GlobalIniVars();
    if (file && vars.sessionTimeout && vars.sessionTimeout->Owner() == file)
        return;
    const QString database = QStringLiteral("DATABASE");
    const QString engine = QStringLiteral("DATABASEENGINE");
    vars = OwnedVars();
    vars.overwriteTable = makeBoolean(file, "OverwriteTable", "1", database);
    vars.keepIndexes = makeBoolean(file, "KeepIndexes", "0", database);
    vars.autoBackupTimer = makeBoolean(file, "AutoBackupTimer", "0", database);
    vars.backupInterval = makeInteger(file, "BackupInterval", "60", database);
    vars.sessionTimeout = makeInteger(file, "SessionTimeout", "30", engine);
    if (vars.sessionTimeout->Value() == 10)
        vars.sessionTimeout->SetValue(0, 30);
    vars.serverSeekTimeout = makeInteger(file, "ServerSeekTimeout", "1000", engine);
    vars.compressType = std::make_unique<tASCII>(file, false, true, true, QString(), QStringLiteral("0"),
                                                 QStringLiteral("CompressType"), engine);
    vars.view = TDBMIniVars{vars.overwriteTable.get(), vars.keepIndexes.get(),    vars.autoBackupTimer.get(),
                            vars.backupInterval.get(), vars.sessionTimeout.get(), vars.serverSeekTimeout.get(),
                            vars.compressType.get()};
}
