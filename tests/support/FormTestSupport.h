#pragma once

// A program environment for form and window tests: a temporary work
// directory with the main configuration, the ini variables, the desktop file
// and the command bus open, as the program has them after its start.

#include "support/BusTestSupport.h"
#include "support/TestSupport.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"

#include <memory>

struct ProgramFiles {
    QString mainIni;         // Kalvorix.INI
    QString desktop;         // Kalvorix_<station>.DSK
    QString resourceStrings; // ENGLISH.RS
};

class ProgramEnvironment {
public:
    explicit ProgramEnvironment(const ProgramFiles &files = {}, int station = 1,
                                const QString &user = QStringLiteral("tester"))
        : dir(station, user)
    {
        if (!files.mainIni.isEmpty())
            WriteUtf8(dir.filePath(QStringLiteral("Kalvorix.INI")), files.mainIni);
        if (!files.desktop.isEmpty())
            WriteUtf8(dir.filePath(QStringLiteral("Kalvorix_%1.DSK").arg(station)), files.desktop);
        if (!files.resourceStrings.isEmpty())
            WriteUtf8(dir.filePath(QStringLiteral("ENGLISH.RS")), files.resourceStrings);
        CloseResourceStrings();
        ResetMessageTexts();
        OpenMainConfiguration();
        OpenIniVariables();
        bus = std::make_unique<TMessageController>();
        OpenDesktopFile();
    }

    ~ProgramEnvironment()
    {
        CloseDesktopFile();
        bus.reset();
        CloseIniVariables();
        CloseMainConfiguration();
        CloseResourceStrings();
    }

    // The desktop file as it is on disk after saving it now.
    QString SavedDesktop() const
    {
        if (DesktopIniFile())
            DesktopIniFile()->UpdateFile();
        return ReadUtf8(dir.filePath(QStringLiteral("Kalvorix_%1.DSK").arg(Identity().stationNumber)));
    }

    ScopedWorkDir dir;
    FreshLogging logging;
    std::unique_ptr<TMessageController> bus;
};
