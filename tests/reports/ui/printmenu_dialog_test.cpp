/*
 * Tests TPrintMenuDialog and ShowPrintMenu against a DRUCKMENUS.INI whose [Verkauf] section holds
 * pipe-separated job lines. The dialog splits them into a form list and a report list and leaves
 * out jobs locked for everyone or for the current station. It preselects a job by caption and
 * builds the job text from the chosen line, printer and copies. ShowPrintMenu returns that text
 * with the run mode added, or clears it when the dialog is rejected.
 */
#include "tests/support/PrintQt.h"
#include "tests/support/TestSupport.h"

#include "core/Zeb_Config.h"
#include "reports/ui/ReportModuleUi.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The print menu of "Verkauf": a form locked for everyone, a form locked
// for station 1, two free forms and a report.
void writeMenus(const ScopedWorkDir &work)
{
    WriteUtf8(
        work.filePath(QStringLiteral("DRUCKMENUS.INI")),
        QStringLiteral("[Verkauf]\n"
                       "Auftragsbestätigung |AUFTRAG.FR3 |Bestätigung^\"an den Kunden\" |FALSE | |1 | | | |FALSE\n"
                       "Gesperrt |GESPERRT.FR3 | |FALSE | |1 | |0 | |FALSE\n"
                       "Station1 |STATION.FR3 | |FALSE | |1 | |1 | |FALSE\n"
                       "Rechnung [Kopie] |RECHNUNG.FR3 | |TRUE |Laser |2 |\"REFRESH ALL\"^{OP-LISTE}CHECK | "
                       "|Nr=$Param1 |FALSE\n"
                       "Umsatzliste |UMSATZ.FR3 | |FALSE | |1 | | | |TRUE\n"));
}

// Top-level captions in list order.
QStringList captions(const QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

} // namespace

TEST(PrintMenuDialog, ShowsTheFreeJobsAndPreselects)
{
    // At station 1 the job locked for station 1 is hidden, as well as the one locked for everyone.
    ScopedWorkDir work(1, QStringLiteral("anna"));
    writeMenus(work);
    // The preselection "rechnungkopie" still finds "Rechnung [Kopie]", so case, spaces and
    // brackets do not count in the match.
    TPrintMenuDialog dialog(QStringLiteral("Verkauf"), QString(), 0, QStringLiteral("rechnungkopie"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Drucken... Verkauf"));
    EXPECT_EQ(captions(dialog.FormList()),
              (QStringList{QStringLiteral("Auftragsbestätigung"), QStringLiteral("Rechnung [Kopie]")}));
    EXPECT_EQ(captions(dialog.ReportList()), QStringList{QStringLiteral("Umsatzliste")});
    ASSERT_TRUE(dialog.FormList()->currentItem());
    EXPECT_EQ(dialog.FormList()->currentItem()->text(0), QStringLiteral("Rechnung [Kopie]"));
    EXPECT_EQ(dialog.PrinterBox()->currentText(), QStringLiteral("Laser"));
    EXPECT_EQ(dialog.CopiesBox()->currentText(), QStringLiteral("2"));
    // File, printer, copies and flag come from the line. In the command field, "{Verkauf}" is put
    // before a command without a braces prefix, "^" becomes ";" and the quotes are dropped.
    EXPECT_EQ(dialog.JobText(),
              QStringLiteral("RECHNUNG.FR3|Laser|2|TRUE|{Verkauf}REFRESH ALL;{OP-LISTE}CHECK|Nr=$Param1"));
    // The default printer is written as an empty field.
    dialog.PrinterBox()->setCurrentText(kDefaultPrinterCaption);
    dialog.CopiesBox()->setCurrentText(QStringLiteral("3"));
    EXPECT_EQ(dialog.JobText(),
              QStringLiteral("RECHNUNG.FR3| |3|TRUE|{Verkauf}REFRESH ALL;{OP-LISTE}CHECK|Nr=$Param1"));

    // When KALVO_SHOTS names a folder, the dialog is shown and saved there as a picture.
    const QString shots = qEnvironmentVariable("KALVO_SHOTS");
    if (!shots.isEmpty()) {
        dialog.show();
        ASSERT_TRUE(dialog.grab().toImage().save(QDir(shots).filePath(QStringLiteral("drucken-dialog.png"))));
    }
}

TEST(PrintMenuDialog, WithoutJobsOnlyTheListPrintoutIsOffered)
{
    ScopedWorkDir work;
    writeMenus(work);
    // "Lager" has no section, so only the list printout is offered, with printer and edit disabled
    // and no job text.
    TPrintMenuDialog dialog(QStringLiteral("Lager"), QString(), 0, QString());
    EXPECT_EQ(captions(dialog.FormList()), QStringList{QStringLiteral("<Liste drucken>")});
    EXPECT_FALSE(dialog.PrinterBox()->isEnabled());
    EXPECT_FALSE(dialog.EditButton()->isEnabled());
    EXPECT_TRUE(dialog.JobText().isEmpty());
}

TEST(PrintMenuDialog, AnAutomaticPreviewClosesWithTheCallersParameter)
{
    ScopedWorkDir work;
    writeMenus(work);
    QString job;
    // Mode 2 with "Rechnung[Kopie](4711)" shows no dialog. The caption picks the job, "4711" from
    // the parentheses replaces the Nr=$Param1 field, and "ePreview|" is appended.
    ASSERT_TRUE(ShowPrintMenu(QStringLiteral("Verkauf"), &job, QString(), 2, QStringLiteral("Rechnung[Kopie](4711)")));
    EXPECT_EQ(job, QStringLiteral("RECHNUNG.FR3|Laser|2|TRUE|{Verkauf}REFRESH ALL;{OP-LISTE}CHECK|4711|ePreview|"));
    // Hidden captions are not offered; an automatic print takes the first free job.
    ASSERT_TRUE(ShowPrintMenu(QStringLiteral("Verkauf"), &job, QStringLiteral("Auftragsbestätigung"), 1, QString()));
    EXPECT_TRUE(job.startsWith(QStringLiteral("RECHNUNG.FR3|"))) << job.toStdString();
    EXPECT_TRUE(job.endsWith(QStringLiteral("|ePrint"))) << job.toStdString();
}

TEST(PrintMenuDialog, ClosingGivesNoJob)
{
    ScopedWorkDir work;
    writeMenus(work);
    QString job = QStringLiteral("alt");
    // ShowPrintMenu blocks in the dialog, so a zero-delay timer rejects it from inside its loop.
    QTimer::singleShot(0, [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<TPrintMenuDialog *>(widget))
                dialog->reject();
        }
    });
    EXPECT_FALSE(ShowPrintMenu(QStringLiteral("Verkauf"), &job));
    // Rejecting returns false and clears the job text that was passed in.
    EXPECT_TRUE(job.isEmpty());
}
