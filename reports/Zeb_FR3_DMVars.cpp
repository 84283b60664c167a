/*
 * Keeps the report module's ini variables in one function-local static that owns them, next to a
 * view of plain pointers to them. CreateFR3IniVars builds the variables on the global ini variable
 * file and refreshes the view. FR3Vars hands out that view, and its pointers change whenever the
 * variables are built again.
 */
#include "reports/Zeb_FR3_DMVars.h"

#include "core/Zeb_IniFiles.h"

#include <memory>

namespace {

struct OwnedVars {
    std::unique_ptr<tASCII> reportDir, resourceFile;
    std::unique_ptr<tInteger> designer;
    std::unique_ptr<tBoolean> reportPreview, showPrinterDialog, noEditInPreview;
    TFR3IniVars view;
};

OwnedVars &owned()
{
    // Built on the first call and shared by FR3Vars and CreateFR3IniVars.
    static OwnedVars vars;
    return vars;
}

// A program-wide variable (not per station) of [FASTREPORT], saved with its default.
template <class Var> std::unique_ptr<Var> makeVar(tIniVarFile *file, const char *key, const char *def)
{
    return std::make_unique<Var>(file, false, true, true, QString(), QString::fromUtf8(def), QLatin1String(key),
                                 QStringLiteral("FASTREPORT"));
}

} // namespace

const TFR3IniVars &FR3Vars()
{
    return owned().view;
}

void CreateFR3IniVars()
{
    OwnedVars &vars = owned();
    tIniVarFile *file = GlobalIniVars();
    // Returns early only when a file exists and the variables already sit on it. With no global
    // file, every call builds them again. After the file is replaced, Owner differs and they are
    // rebuilt.
    if (file && vars.reportDir && vars.reportDir->Owner() == file)
        return;
    // The assignment destroys the old variables before the new ones are made. Pointers taken from
    // the old view are then dangling, so the view is rebuilt last.
    vars = OwnedVars();
    vars.reportDir = makeVar<tASCII>(file, "FASTREPORTDIR", "REPORTS\\");
    vars.resourceFile = makeVar<tASCII>(file, "ResourceFile", "German.frc");
    vars.designer = makeVar<tInteger>(file, "Designer", "0");
    vars.reportPreview = makeVar<tBoolean>(file, "ReportPreview", "1");
    vars.showPrinterDialog = makeVar<tBoolean>(file, "ShowPrinterDialog", "1");
    vars.noEditInPreview = makeVar<tBoolean>(file, "noEditinPreview", "0");
    vars.view = TFR3IniVars{vars.reportDir.get(),     vars.resourceFile.get(),      vars.designer.get(),
                            vars.reportPreview.get(), vars.showPrinterDialog.get(), vars.noEditInPreview.get()};
}
