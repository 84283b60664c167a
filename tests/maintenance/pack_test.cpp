/*
 * Tests the pack window and the database information lines on the backup module fixture. SetUp
 * creates the table "Artikel" by plain SQL, registers "Kunden" and "Lager", and opens all
 * registered tables. This gives the window tables to list, and gives packing open tables it must
 * close and reopen. The window is driven directly: Start returns only after packing ends, so a
 * row-change handler is used to call Stop in the middle. Another test opens the window from inside
 * a running backup's progress report.
 */
#include "BackupModuleFixture.h"
#include "core/Zeb_TextUtils.h"
#include "maintenance/Zeb_DatabaseInfo.h"
#include "maintenance/ui/Zeb_PackForm.h"

#include <QApplication>
#include <QListWidget>

class PackWindowTest : public BackupModuleTest {
protected:
    void SetUp() override
    {
        BackupModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->execSql(QStringLiteral("CREATE TABLE \"Artikel\" (\"Nr\" INTEGER PRIMARY KEY)")));
        // The registered tables are kept so the first test can check that each is open again after
        // packing.
        registered = {addTable(QStringLiteral("Kunden")), addTable(QStringLiteral("Lager"))};
        ASSERT_TRUE(module->OpenAllTables(true));
    }
    QList<DbTable *> registered;
};

TEST_P(PackWindowTest, StopDuringTheSecondTableLeavesTheRestCheckedAndReopensTheTables)
{
    TZeb_PackForm form(module.get());
    // Every listed table is checked, and their names are kept in list order for the comparison
    // after the stop.
    ASSERT_EQ(form.Tables()->count(), 5);
    QStringList all;
    for (int i = 0; i < form.Tables()->count(); ++i) {
        form.Tables()->item(i)->setCheckState(Qt::Checked);
        all << form.Tables()->item(i)->text();
    }
    // The window moves to row 1 when the second table starts, and Stop is called from there.
    QObject::connect(form.Tables(), &QListWidget::currentRowChanged, &form, [&form](int row) {
        if (row == 1)
            form.Stop();
    });
    form.Start();
    // A table is unchecked once packed: the first two went, the rest wait.
    EXPECT_EQ(form.CheckedTables(), all.mid(2));
    EXPECT_EQ(form.StatusText(), QStringLiteral("done"));
    // Stopping still reopens the tables the packing closed.
    for (DbTable *table : registered)
        EXPECT_TRUE(table->isOpen()) << table->tableName().toStdString();
}

TEST_P(PackWindowTest, OpeningWhileABackupRunsWarnsAndChangesNothing)
{
    TBackupSettings settings = backup->Settings();
    settings.AutoBackupTimer = true;
    settings.BackupDays = QStringLiteral("1|2|3|4|5|6|7");
    settings.BackupStation = 3; // the fixture's station
    backup->SetSettings(settings);
    std::optional<bool> opened;
    // The hook runs on every window command. The first UPDATEPROGRESS comes while the backup runs,
    // so the window is opened exactly once, at that point.
    gui->onExecute = [&](const QString &command, const QString &) {
        if (command == QLatin1String("UPDATEPROGRESS") && !opened)
            opened = OpenPackWindow(module.get(), true);
    };
    ASSERT_TRUE(backup->Backup({QStringLiteral("Lager")}, true, false, false, true));
    ASSERT_TRUE(opened.has_value());
    // The window refuses to open during a backup. The schedule stays on, and message 4020 naming
    // "Pack" is logged.
    EXPECT_FALSE(*opened);
    EXPECT_TRUE(backup->Settings().AutoBackupTimer);
    EXPECT_TRUE(backup->Timer().isActive());
    EXPECT_TRUE(logText().contains(MessageText(4020, QStringLiteral("Pack"))));

    // When no backup runs the window holds the schedule while open and
    // gives it back afterwards.
    gui->onExecute = nullptr;
    std::optional<bool> heldWhileOpen;
    // A zero-delay timer runs inside the modal window's event loop. It checks that the schedule is
    // held, then closes the window so OpenPackWindow returns.
    QTimer::singleShot(0, [&] {
        heldWhileOpen = !backup->Settings().AutoBackupTimer && !backup->Timer().isActive();
        if (QWidget *window = QApplication::activeModalWidget())
            window->close();
    });
    EXPECT_TRUE(OpenPackWindow(module.get(), false));
    EXPECT_EQ(heldWhileOpen, std::optional<bool>(true));
    EXPECT_TRUE(backup->Settings().AutoBackupTimer);
    EXPECT_TRUE(backup->Timer().isActive());
}

TEST_P(PackWindowTest, InformationNamesEngineLocationAndConnection)
{
    // Each line is a label and value pair. Value 0 names the engine, 1 holds the database target,
    // 4 the kind of connection, and 6 begins with the station number 3.
    const auto lines = DatabaseInfoLines(module.get(), module->ServerVersion());
    ASSERT_GE(lines.size(), 8);
    EXPECT_TRUE(lines.at(0).second.startsWith(EngineName(engine()))) << lines.at(0).second.toStdString();
    EXPECT_TRUE(lines.at(1).second.contains(module->DataBase->target())) << lines.at(1).second.toStdString();
    // The test cluster takes plain connections.
    EXPECT_EQ(lines.at(4).second,
              engine() == DbEngine::Postgres ? QStringLiteral("ohne TLS") : QStringLiteral("lokal"));
    EXPECT_TRUE(lines.at(6).second.startsWith(QStringLiteral("3 / ")));
    EXPECT_TRUE(MachineAddresses().contains(QStringLiteral("127.0.0.1")));
}

KALVO_INSTANTIATE_ENGINES(PackWindowTest);
