#pragma once

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_TextUtils.h"
#include "support/TestSupport.h"
#include "ui/Zeb_SetupForm.h"

#include <gtest/gtest.h>
#include <memory>

// A work directory of station `station` with the program's configuration,
// ini variables and command bus opened from a given INI text; the settings
// pages, hooks and in-memory settings a test changed are reset afterwards.
class SetupTest : public ::testing::Test {
protected:
    explicit SetupTest(int station = 1) : work(station) {}

    void SetUp() override
    {
        ResetLogging();
        ResetMessageTexts();
    }
    void TearDown() override
    {
        closeConfig();
        SetPasswordEntryFunction({});
        SetQuestionAnswerHook({});
        MutableSecurity() = savedSecurity;
        MutableSettings() = savedSettings;
        ResetMessageTexts();
        ResetLogging();
    }
    void openConfig(const QString &text)
    {
        WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), text);
        OpenMainConfiguration();
        OpenIniVariables();
        bus = std::make_unique<TMessageController>();
    }
    void closeConfig()
    {
        ClearSetupPages();
        bus.reset();
        if (GlobalIniVars())
            CloseIniVariables();
        if (MainIniFile())
            CloseMainConfiguration();
    }
    QString mainFile() const { return work.filePath(QStringLiteral("Kalvorix.INI")); }
    // The main configuration file as it is on disk now.
    std::unique_ptr<tZeb_IniFile> diskIni() const
    {
        return std::make_unique<tZeb_IniFile>(mainFile(), true, true, false);
    }
    QString logFile() const { return DefaultLogFileName(); }

    ScopedWorkDir work;
    std::unique_ptr<TMessageController> bus;
    SecuritySettings savedSecurity = Security();
    CoreSettings savedSettings = Settings();
};
