/*
 * Holds the database ini variables in one function-local static. CreateDBMIniVars builds them on
 * the global ini variable file and fills the pointer view that DBMVars returns. Calling it again
 * for the same file keeps the existing variables. For any other file, or no file, it replaces
 * them.
 */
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

// A program-wide variable (not per station) of `section`, saved with its
// default.
template <class Var>
std::unique_ptr<Var> makeVar(tIniVarFile *file, const char *key, const char *def, const QString &section)
{
    return std::make_unique<Var>(file, false, true, true, QString(), QLatin1String(def), QLatin1String(key), section);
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
    // The owner of the session time-out tells whether the variables already belong to this file;
    // with no file they are rebuilt on every call.
    if (file && vars.sessionTimeout && vars.sessionTimeout->Owner() == file)
        return;
    const QString database = QStringLiteral("DATABASE");
    const QString engine = QStringLiteral("DATABASEENGINE");
    // Destroys the previous variables before the new ones are made, so pointers taken from the old
    // view dangle from here on.
    vars = OwnedVars();
    vars.overwriteTable = makeVar<tBoolean>(file, "OverwriteTable", "1", database);
    vars.keepIndexes = makeVar<tBoolean>(file, "KeepIndexes", "0", database);
    vars.autoBackupTimer = makeVar<tBoolean>(file, "AutoBackupTimer", "0", database);
    vars.backupInterval = makeVar<tInteger>(file, "BackupInterval", "60", database);
    vars.sessionTimeout = makeVar<tInteger>(file, "SessionTimeout", "30", engine);
    if (vars.sessionTimeout->Value() == 10)
        vars.sessionTimeout->SetValue(0, 30);
    vars.serverSeekTimeout = makeVar<tInteger>(file, "ServerSeekTimeout", "1000", engine);
    vars.compressType = makeVar<tASCII>(file, "CompressType", "0", engine);
    vars.view = TDBMIniVars{vars.overwriteTable.get(), vars.keepIndexes.get(),    vars.autoBackupTimer.get(),
                            vars.backupInterval.get(), vars.sessionTimeout.get(), vars.serverSeekTimeout.get(),
                            vars.compressType.get()};
}
