/*
 * Tests TPrintMenuEditor against a DRUCKMENUS.INI with [Verkauf] and [Adressen]. The fixture
 * writes the file in SetUp, and fileLines reads a section back from disk. Each test opens the main
 * configuration itself, because one test writes Kalvorix.INI first; TearDown closes it. Print
 * forms and report jobs are kept in two lists, and ApplyJob and DeleteJob write the section at
 * once.
 */
#include "tests/support/PrintQt.h"
#include "tests/support/TestSupport.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "reports/ui/PrintMenuEditor.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class PrintMenuEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteUtf8(work.filePath(QStringLiteral("DRUCKMENUS.INI")),
                  QStringLiteral("[Verkauf]\n"
                                 "Rechnung |RECHNUNG.FR3 | |TRUE | |1 | | | |FALSE\n"
                                 "Umsatz |UMSATZ.FR3 | |FALSE | |1 | | | |TRUE\n"
                                 "[Adressen]\n"
                                 "Adressliste |ADRESSLISTE.FR3 | |FALSE | |1 | | | |FALSE\n"));
    }
    // Matches the OpenMainConfiguration call that each test makes itself.
    void TearDown() override { CloseMainConfiguration(); }

    QStringList fileLines(const QString &section)
    {
        // A new file object on each call, so the check sees what the editor wrote, not a cached
        // copy.
        return tZeb_IniFile(work.filePath(QStringLiteral("DRUCKMENUS.INI")), false, true, false)
            .ReadSectionValues(section);
    }

    ScopedWorkDir work;
};

TEST_F(PrintMenuEditorTest, ANewJobIsCheckedAndWrittenWithItsDefaultFile)
{
    OpenMainConfiguration();
    TPrintMenuEditor editor({QStringLiteral("Adressen"), QStringLiteral("Verkauf")}, QStringLiteral("Verkauf"));
    // Verkauf has one form (Rechnung) and one report (Umsatz); the first form is selected.
    EXPECT_EQ(editor.JobList(false)->count(), 1);
    EXPECT_EQ(editor.JobList(true)->count(), 1);
    EXPECT_EQ(editor.CaptionEdit()->text(), QStringLiteral("Rechnung"));

    ASSERT_TRUE(editor.AddJob());
    EXPECT_EQ(editor.CaptionEdit()->text(), QStringLiteral("<DruckAuftrag_2>"));
    // A caption of another job, or one with a separator, is refused.
    editor.CaptionEdit()->setText(QStringLiteral("rechnung"));
    EXPECT_FALSE(editor.ApplyJob());
    editor.CaptionEdit()->setText(QStringLiteral("Liefer|schein"));
    EXPECT_FALSE(editor.ApplyJob());
    editor.CaptionEdit()->setText(QStringLiteral("Lieferschein"));
    // Locking for everyone fills the lock field with "0", the same value that hides a job in the
    // print menu.
    editor.LockAllBox()->setChecked(true);
    EXPECT_EQ(editor.LocksEdit()->text(), QStringLiteral("0"));
    ASSERT_TRUE(editor.ApplyJob());
    const QStringList lines = fileLines(QStringLiteral("Verkauf"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1),
              QStringLiteral("Lieferschein |Verkauf_Lieferschein.FR3 | |TRUE |<Windows default> |1 | |0 | |FALSE"));
    // The report job stays behind the print forms.
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("Umsatz |")));

    const QString shots = qEnvironmentVariable("KALVO_SHOTS");
    if (!shots.isEmpty()) {
        editor.show();
        ASSERT_TRUE(editor.grab().toImage().save(QDir(shots).filePath(QStringLiteral("druckmenues-bearbeiten.png"))));
    }
}

TEST_F(PrintMenuEditorTest, DeletingAJobWritesTheSection)
{
    OpenMainConfiguration();
    TPrintMenuEditor editor({QStringLiteral("Verkauf")}, QStringLiteral("Verkauf"));
    // Tab 1 holds the report list, whose first row is selected and then deleted.
    editor.Tabs()->setCurrentIndex(1);
    ASSERT_EQ(editor.JobList(true)->currentRow(), 0);
    ASSERT_TRUE(editor.DeleteJob());
    EXPECT_EQ(fileLines(QStringLiteral("Verkauf")).size(), 1);
    EXPECT_EQ(editor.JobList(true)->count(), 0);
}

TEST_F(PrintMenuEditorTest, TheScrambledLockStopsEditingHere)
{
    // The lock value is written, scrambled by Scramble, before the configuration opens, so the
    // editor sees it when it is built.
    WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), QStringLiteral("[REPORTS]\nDisablePrintMenuEdit=") +
                                                                 Scramble(QStringLiteral("7,0")) +
                                                                 QStringLiteral("\n"));
    OpenMainConfiguration();
    TPrintMenuEditor editor({QStringLiteral("Verkauf")}, QStringLiteral("Verkauf"));
    // With the lock set, the tabs are disabled and adding or applying is refused, so the file
    // keeps its two lines.
    EXPECT_FALSE(editor.Tabs()->isEnabled());
    EXPECT_FALSE(editor.AddJob());
    EXPECT_FALSE(editor.ApplyJob());
    EXPECT_EQ(fileLines(QStringLiteral("Verkauf")).size(), 2);
}

} // namespace
