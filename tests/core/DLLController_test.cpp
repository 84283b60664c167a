// The plug-in list with real shared libraries built by the test tree: which
// libraries are taken, which are refused with which warning, the DLLLIST
// output and unloading.
#include "support/BusTestSupport.h"
#include "support/TestSupport.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_DLLController.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The build tree: from the test environment, else the folder above the one of
// this test program (test programs are built into <build>/tests).
QString buildTree()
{
    // An empty BuildDir() means the environment gives no build tree; the fallback cleans
    // "<build>/tests/.." down to "<build>".
    const QString fromEnvironment = BuildDir();
    return fromEnvironment.isEmpty() ? QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."))
                                     : fromEnvironment;
}

QString builtPlugin(const QString &name)
{
    // For "kasse_waage" this gives <build>/tests/plugins/kasse_waage.so.
    return buildTree() + QStringLiteral("/tests/plugins/") + name + QStringLiteral(".so");
}

// Whether the library file is mapped into this process.
bool mapped(const QString &fileName)
{
    // Reads the Linux memory map of this process and looks for the canonical path, so a path
    // written another way still matches the mapped file.
    return ReadUtf8(QStringLiteral("/proc/self/maps")).contains(QFileInfo(fileName).canonicalFilePath());
}

class DLLControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The plug-in folder has to exist before install() copies files into it; ASSERT ends the
        // test at once if it cannot be made.
        ASSERT_TRUE(QDir().mkpath(pluginDir()));
        // Message texts of the two warnings, so that the log shows them filled in.
        WriteUtf8(dir.filePath(QStringLiteral("ZEB_INFO.ASC")),
                  QStringLiteral("2085 Die Datei # ist kein Kalvorix-Plugin\n"
                                 "2086 Plugin # (#, V#) wurde für # erstellt, erwartet: #\n"));
        // Also called in TearDown, so message texts read from this working folder do not carry
        // over into later tests.
        ResetMessageTexts();
    }
    void TearDown() override { ResetMessageTexts(); }

    QString pluginDir() const { return dir.filePath(QStringLiteral("Plugins")); }

    // Copies the built plug-ins into the plug-in folder; returns the copies' paths.
    QStringList install(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            // QFile::copy does not overwrite an existing file, so each name can be installed only
            // once per test.
            const QString target = pluginDir() + QLatin1Char('/') + name + QStringLiteral(".so");
            EXPECT_TRUE(QFile::copy(builtPlugin(name), target)) << builtPlugin(name).toStdString();
            paths << target;
        }
        return paths;
    }

    // Read after the controller has been built, so it holds the warnings written while the
    // plug-ins were loaded.
    QString log() const { return ReadUtf8(dir.filePath(QStringLiteral("Debug/Kalvorix_1.LOG"))); }

    // Members are built in declaration order, so the working folder exists before logging and the
    // message bus start, and they are torn down in reverse order.
    ScopedWorkDir dir{1};
    FreshLogging logging;
    TMessageController bus;
};

} // namespace

TEST_F(DLLControllerTest, EmptyFolderGivesEmptyListAndHeaderOnly)
{
    // Made before the controller so it records the reply to the DLLLIST command.
    TraceRecorder trace;
    tDLLController controller(pluginDir());
    EXPECT_EQ(controller.Count(), 0);
    EXPECT_TRUE(SendCommand(QStringLiteral("DLLController"), QStringLiteral("DLLLIST"), QString()));
    EXPECT_EQ(trace.texts(), QStringList{"DLL-List: 0 DLLs GroupName : ModulName : PathName"});
}

TEST_F(DLLControllerTest, MissingFolderIsCreated)
{
    const QString missing = dir.filePath(QStringLiteral("Neu/Plugins"));
    tDLLController controller(missing);
    EXPECT_TRUE(QDir(missing).exists());
    EXPECT_EQ(controller.Directory(), missing + QLatin1Char('/'));
}

TEST_F(DLLControllerTest, PluginsOfOurEngineOrWithoutDatabaseAreLoadedInOrder)
{
    const QStringList paths = install({QStringLiteral("kasse_waage"), QStringLiteral("etiketten_drucker")});
    tDLLController controller(pluginDir());
    // Keys are "Group=Module" in key order, not in install order: Etiketten comes first although
    // kasse_waage was copied first.
    EXPECT_EQ(controller.Keys(), (QStringList{"Etiketten=Drucker", "Kasse=Waage"}));

    // Because entries follow key order, Entry(1) is Kasse=Waage; with two plug-ins, Entry(2) lies
    // past the end and gives nullptr.
    const tDLLObject *waage = controller.Entry(1);
    ASSERT_NE(waage, nullptr);
    EXPECT_EQ(waage->FileName, paths[0]);
    EXPECT_EQ(waage->GroupName, QStringLiteral("Kasse"));
    EXPECT_EQ(waage->ModuleName, QStringLiteral("Waage"));
    EXPECT_EQ(waage->Version(DLL_VERSION), QStringLiteral("1.2"));
    EXPECT_EQ(waage->Version(DLL_DATABASE), QStringLiteral("KALVORIX-SQL"));
    EXPECT_EQ(waage->Version(DLL_INFO), QStringLiteral("Testmodul Waage der Gruppe Kasse"));
    EXPECT_EQ(waage->Version(DLL_COMPILER), QStringLiteral("GCC"));
    EXPECT_NE(waage->DllInterface, nullptr);
    EXPECT_NE(waage->DllActivate, nullptr);
    // A plug-in that reports "<NODATABASE>" is taken alongside one built for "KALVORIX-SQL".
    EXPECT_EQ(controller.Entry(0)->Version(DLL_DATABASE), QStringLiteral("<NODATABASE>"));
    EXPECT_EQ(controller.Entry(2), nullptr);
    EXPECT_TRUE(mapped(paths[0]));
    // Building the controller makes it the one DLLController() returns; a later test shows this
    // goes back to nullptr when it is destroyed.
    EXPECT_EQ(DLLController(), &controller);
}

TEST_F(DLLControllerTest, ListNamesGroupVersionModuleAndFile)
{
    const QStringList paths = install({QStringLiteral("kasse_waage"), QStringLiteral("etiketten_drucker")});
    TraceRecorder trace;
    tDLLController controller(pluginDir());
    // Receiver and command match in any letter case, as "DLLCONTROLLER" and "dlllist" show.
    EXPECT_TRUE(SendCommand(QStringLiteral("DLLCONTROLLER"), QStringLiteral("dlllist"), QString()));
    // Group right-aligned in 12 columns, "(V" version ") " module left-aligned in 23.
    const QStringList expected{
        QStringLiteral("DLL-List: 2 DLLs GroupName : ModulName : PathName"),
        QStringLiteral("   Etiketten: (V0.9) Drucker         : ") + paths[1],
        QStringLiteral("       Kasse: (V1.2) Waage           : ") + paths[0],
    };
    // Check the count first, so the loop below never reads past the end of the recorded lines.
    ASSERT_EQ(trace.texts().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(trace.texts().at(i).toStdString(), expected.at(i).toStdString());
    // The raw trace line names the sender, which the texts() view leaves out.
    EXPECT_TRUE(trace.lines.front().contains(QStringLiteral("<DLLController")));
    // An unknown command is not handled, so SendCommand returns false.
    EXPECT_FALSE(SendCommand(QStringLiteral("DLLController"), QStringLiteral("OTHER"), QString()));
}

TEST_F(DLLControllerTest, ForeignEngineIsRefusedWithWarning2086AndUnloaded)
{
    const QStringList paths = install({QStringLiteral("fremd_alt"), QStringLiteral("kasse_waage")});
    tDLLController controller(pluginDir());
    // fremd_alt reports the database "FremdDB-4.75" and not the expected one, so only Kasse=Waage
    // is left.
    EXPECT_EQ(controller.Keys(), QStringList{"Kasse=Waage"});
    // The # marks of message 2086 are filled in order: Fremd, the path, 4.75, FremdDB-4.75 and
    // KALVORIX-SQL give the text checked below.
    EXPECT_FALSE(mapped(paths[0]));
    EXPECT_TRUE(log().contains(QStringLiteral("Plugin Fremd (") + paths[0] +
                               QStringLiteral(", V4.75) wurde für FremdDB-4.75 erstellt, erwartet: KALVORIX-SQL")))
        << log().toStdString();
}

TEST_F(DLLControllerTest, LibraryWithoutRequiredEntryPointGetsWarning2085)
{
    // Each of these libraries lacks an entry point the controller needs, so it gets 2085 with its
    // path in place of # and is unloaded again.
    const QStringList paths = install({QStringLiteral("ohne_version"), QStringLiteral("ohne_interface")});
    tDLLController controller(pluginDir());
    EXPECT_EQ(controller.Count(), 0);
    for (const QString &path : paths) {
        EXPECT_TRUE(log().contains(QStringLiteral("Die Datei ") + path + QStringLiteral(" ist kein Kalvorix-Plugin")))
            << path.toStdString();
        EXPECT_FALSE(mapped(path));
    }
}

TEST_F(DLLControllerTest, FileThatCannotBeLoadedIsSkippedWithItsLoaderErrorInTheLog)
{
    const QString broken = pluginDir() + QStringLiteral("/kaputt.so");
    // Text rather than a library; the loader's own error, "invalid ELF header", follows the path
    // and ": " in the log.
    WriteUtf8(broken,
              QStringLiteral("Dies ist keine Bibliothek, sondern ein Text, der lang genug für einen ELF-Kopf ist."));
    // The .txt file must not show up in the log at all, so it is not reported as a failed plug-in.
    WriteUtf8(pluginDir() + QStringLiteral("/liesmich.txt"), QStringLiteral("Text"));
    install({QStringLiteral("kasse_waage")});
    tDLLController controller(pluginDir());
    EXPECT_EQ(controller.Keys(), QStringList{"Kasse=Waage"});
    const QString text = log();
    // Station 1 and the user "tester" in the log line come from the working folder set up in the
    // fixture.
    EXPECT_TRUE(text.contains(QStringLiteral("[WARNING] [Station=  1] [User=tester] Plugin not loaded: ") + broken +
                              QStringLiteral(": ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("invalid ELF header"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("liesmich.txt")));
}

TEST_F(DLLControllerTest, UnloadMatchesGroupAndModuleIgnoringCase)
{
    const QStringList paths =
        install({QStringLiteral("kasse_waage"), QStringLiteral("kasse_scanner"), QStringLiteral("etiketten_drucker")});
    tDLLController controller(pluginDir());
    // Keys sort without regard to case: "kasse=Scanner" falls between "Etiketten=Drucker" and
    // "Kasse=Waage", and the group keeps the case the plug-in gives.
    ASSERT_EQ(controller.Keys(), (QStringList{"Etiketten=Drucker", "kasse=Scanner", "Kasse=Waage"}));

    // Group and module are matched in any case, and the library is unmapped once its entry is
    // removed.
    controller.Unload(QStringLiteral("KASSE"), QStringLiteral("waage"));
    EXPECT_EQ(controller.Keys(), (QStringList{"Etiketten=Drucker", "kasse=Scanner"}));
    EXPECT_FALSE(mapped(paths[0]));

    // "*" as the group matches any group.
    controller.Unload(QStringLiteral("*"), QStringLiteral("Drucker"));
    EXPECT_EQ(controller.Keys(), QStringList{"kasse=Scanner"});

    // No entry of group Etiketten is left, so this call changes nothing.
    controller.Unload(QStringLiteral("Etiketten"), QStringLiteral("*"));
    EXPECT_EQ(controller.Keys(), QStringList{"kasse=Scanner"});
}

TEST_F(DLLControllerTest, UnloadAllRemovesEveryEntryTheLastIncluded)
{
    const QStringList paths =
        install({QStringLiteral("kasse_waage"), QStringLiteral("kasse_scanner"), QStringLiteral("etiketten_drucker")});
    tDLLController controller(pluginDir());
    ASSERT_EQ(controller.Count(), 3);
    // Both wildcards match every entry, so the count drops from 3 to 0.
    controller.Unload(QStringLiteral("*"), QStringLiteral("*"));
    EXPECT_EQ(controller.Count(), 0);
    for (const QString &path : paths)
        EXPECT_FALSE(mapped(path)) << path.toStdString();
}

TEST_F(DLLControllerTest, EndOfTheListUnloadsEverything)
{
    const QStringList paths = install({QStringLiteral("kasse_waage")});
    {
        tDLLController controller(pluginDir());
        ASSERT_TRUE(mapped(paths[0]));
    }
    // The destructor unloads the libraries and clears the controller that DLLController() returns;
    // with no receiver left, the command is not handled.
    EXPECT_FALSE(mapped(paths[0]));
    EXPECT_EQ(DLLController(), nullptr);
    EXPECT_FALSE(SendCommand(QStringLiteral("DLLController"), QStringLiteral("DLLLIST"), QString()));
}

TEST_F(DLLControllerTest, FolderComesFromTheSettingsOrTheDeveloperPlace)
{
    // Without settings, the folder is "Plugins/" in the working folder, ending in a slash.
    EXPECT_EQ(PluginDirectory(), dir.path() + QStringLiteral("/Plugins/"));

    // The configured value uses a backslash and a relative path; the result uses slashes and lies
    // under the working folder.
    WriteUtf8(dir.filePath(QStringLiteral("Kalvorix.INI")),
              QStringLiteral("[DEFAULT]\nPLUGINS=Erweiterungen\\Kasse\n"));
    OpenMainConfiguration();
    const QString configured = PluginDirectory();
    ProcessIdentity developer = Identity();
    // Developer mode wins over the PLUGINS setting that is still open: the folder becomes exeDir +
    // "/Plugins/".
    developer.developerMode = true;
    developer.exeDir = QStringLiteral("/opt/kalvorix/bin");
    SetProcessIdentity(developer);
    const QString development = PluginDirectory();
    // Both results are taken before the configuration is closed, and only compared afterwards.
    CloseMainConfiguration();

    EXPECT_EQ(configured, dir.path() + QStringLiteral("/Erweiterungen/Kasse/"));
    EXPECT_EQ(development, QStringLiteral("/opt/kalvorix/bin/Plugins/"));
}
