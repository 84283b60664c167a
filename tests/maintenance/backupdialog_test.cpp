/*
 * Tests the Live Backup window against this station's backup module. Each window registers itself
 * as the BACKUPGUI interface and drives backup and restore only by commands. SetUp frees that
 * interface name by dropping the fixture's recording handler. One test backs up every table but
 * the excluded one from the window, then restores a single table picked from the history tree. The
 * other test checks that Start needs at least one checked table.
 */
#include "BackupModuleFixture.h"
#include "core/Zeb_TextUtils.h"
#include "maintenance/ui/Zeb_LiveBackupForm.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

// The "Live Backup" window on this station's module: the windows talk to the
// module only by commands, as they would to a module on another station.
class BackupDialogTest : public BackupModuleTest {
protected:
    void SetUp() override
    {
        BackupModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Unregisters and destroys the fixture's recording interface, so the window can register
        // under BACKUPGUI=LOCALGUI, which the first test finds in Interfaces.
        ASSERT_TRUE(send(QStringLiteral("UNREGISTERGUI"), QStringLiteral("BACKUPGUI=LOCALGUI")));
        gui.reset();
    }

    std::unique_ptr<TZeb_LiveBackupForm> open(bool restoreMode)
    {
        // restoreMode picks the restore form. The window reaches the module through the station
        // network rather than by direct calls.
        auto form = std::make_unique<TZeb_LiveBackupForm>(restoreMode, QString(), stations.get());
        form->show();
        // Connect comes right after show, so the frame has registered and listed its tables before
        // any test step.
        form->Frame()->Connect();
        return form;
    }
};

TEST_P(BackupDialogTest, BackupFromTheWindowAndRestoreOneTableFromItsHistory)
{
    TBackupSettings settings = backup->Settings();
    // Excluding Lager leaves three of the four listed tables checked.
    settings.BackupExclude = QStringLiteral("Lager");
    backup->SetSettings(settings);
    {
        const auto form = open(false);
        TZeb_DB_BackupFrame *frame = form->Frame();
        ASSERT_TRUE(frame->Accepted());
        EXPECT_EQ(frame->StatusText(), QStringLiteral("Status: ") + MessageText(4015, QString()));
        EXPECT_EQ(backup->Interfaces(), QStringList{QStringLiteral("BACKUPGUI=LOCALGUI|true")});
        ASSERT_EQ(frame->Tables()->count(), 4);
        // Checked unless excluded (the fixture's tables, made outside the
        // database layer, are listed under their folded names).
        EXPECT_EQ(frame->CheckedTables().join(QLatin1Char(',')).toLower(),
                  QStringLiteral("bestellungen,kunden,positionen"));
        frame->StartButton()->click();
        // The frame is enabled again once the run has ended.
        EXPECT_TRUE(frame->isEnabled());
    }
    // Closing the window at the end of the block unregisters it.
    EXPECT_TRUE(backup->Interfaces().isEmpty());
    // One archive plus LastBackup.
    ASSERT_EQ(backup->BackupList().size(), 2);

    // Kunden and Positionen are emptied, but only Kunden will be restored, so Positionen must stay
    // at 0.
    ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM \"Kunden\"")));
    ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM \"Positionen\"")));
    const auto form = open(true);
    TZeb_DB_BackupFrame *frame = form->Frame();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Restore"));
    // Year, month, backup; and LastBackup at the top level.
    QTreeWidget *history = frame->History();
    // One year and LastBackup at the top; below the year, one month holding the one backup.
    ASSERT_EQ(history->topLevelItemCount(), 2);
    QTreeWidgetItem *year = history->topLevelItem(0);
    ASSERT_EQ(year->childCount(), 1);
    ASSERT_EQ(year->child(0)->childCount(), 1);
    frame->SelectBackup(year->child(0)->child(0));
    // Only the three backed-up tables are offered, since Lager was excluded.
    ASSERT_EQ(frame->Tables()->count(), 3);
    // Only Kunden is checked, compared without case because table names may be folded.
    for (int i = 0; i < frame->Tables()->count(); ++i)
        frame->Tables()->item(i)->setCheckState(
            frame->Tables()->item(i)->text().compare(QLatin1String("Kunden"), Qt::CaseInsensitive) == 0
                ? Qt::Checked
                : Qt::Unchecked);
    frame->StartButton()->click();
    EXPECT_EQ(count(QStringLiteral("Kunden")), 5) << backup->StatusText().toStdString();
    EXPECT_EQ(count(QStringLiteral("Positionen")), 0);
}

TEST_P(BackupDialogTest, StartNeedsACheckedTable)
{
    const auto form = open(false);
    TZeb_DB_BackupFrame *frame = form->Frame();
    ASSERT_GT(frame->Tables()->count(), 0);
    for (int i = 0; i < frame->Tables()->count(); ++i)
        frame->Tables()->item(i)->setCheckState(Qt::Unchecked);
    // Start is disabled with nothing checked and enabled again as soon as one table is checked.
    EXPECT_FALSE(frame->StartButton()->isEnabled());
    frame->Tables()->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(frame->StartButton()->isEnabled());
}

KALVO_INSTANTIATE_ENGINES(BackupDialogTest);
