/*
 * Tests TSQLFilterDialog, which edits a table filter in three modes. The simple mode takes a plain
 * condition. Free SQL takes a whole statement. Assisted SQL splits the statement into selection,
 * condition and sort edits. TSQLSaveLoad stores named filter scripts per table and can export and
 * import them. The SQL modes are offered only when the table's settings file has a Find entry in
 * [SQLUPDATE], which giveFindKey writes. Tests switch modes through the radio buttons and check
 * how text moves between the edits, what drops insert, and how scripts are loaded and saved.
 */
#include "data/Zeb_FilterScripts.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/FormTestSupport.h"
#include "tests/data/support/DbTestEnv.h"
#include "ui/Zeb_SQLFilterDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The table Adressen (every field type) in a program environment whose
// settings folder may give the table a Find key.
class SQLFilterDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The main file turns desktop saving on and names the folder for table settings. The
        // desktop file starts with an empty section for the dialog.
        environment = std::make_unique<ProgramEnvironment>(
            ProgramFiles{QStringLiteral("[DEFAULT]\nSAVEDESKTOP=1\n[DATABASE]\nDATASETTINGSDIR=Einst\n"),
                         QStringLiteral("[TSQLFILTERFORM]\n"),
                         {}});
        database = handle.openDatabase();
        ASSERT_TRUE(database);
        ASSERT_TRUE(database->createTable(AddressTableDef()));
        table = std::make_unique<DbTable>(database.get());
        table->setTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(table->open());
    }
    void TearDown() override
    {
        // The table holds a raw pointer to the database, so it is released first. The environment
        // goes last because the other objects live in its folder.
        table.reset();
        FreeTableSettings();
        database.reset();
        environment.reset();
    }
    // The settings file is read when a dialog is built. A test that adds the key after an earlier
    // dialog has to call FreeTableSettings first.
    void giveFindKey()
    {
        WriteUtf8(TableSettingsDir() + QStringLiteral("Adressen.INI"),
                  QStringLiteral("[SQLUPDATE]\nFind=\"DatasetID\"=:old$DatasetID\n"));
    }
    // Drops an entry of the field list (or keyword list) on the editor.
    bool drop(TSQLEdit *editor, const QString &entry, bool keyword)
    {
        // The payload is a one-letter prefix, K for a keyword and F for a field, followed by the
        // entry. When the editor refuses the drag-enter, no drop is sent and the result is false.
        QMimeData data;
        data.setData(QStringLiteral("application/x-kalvorix-filter-entry"),
                     ((keyword ? QStringLiteral("K") : QStringLiteral("F")) + entry).toUtf8());
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &dropped);
        return dropped.isAccepted();
    }

    std::unique_ptr<ProgramEnvironment> environment;
    TestDatabaseHandle handle{DbEngine::Sqlite};
    std::unique_ptr<DbDatabase> database;
    std::unique_ptr<DbTable> table;
};

TEST_F(SQLFilterDialogTest, SqlModesNeedAFindKey)
{
    // Without a Find key both SQL modes are disabled. The dialog falls back to the simple mode,
    // and the SQL statement is not carried into the condition edit.
    const QString statement = QStringLiteral("SELECT * FROM \"Adressen\" WHERE \"Name\" = 'Mei' ORDER BY \"Name\"");
    {
        TSQLFilterDialog dialog(nullptr, table.get(), statement);
        EXPECT_FALSE(dialog.ModeButton(FilterMode::FreeSql)->isEnabled());
        EXPECT_FALSE(dialog.ModeButton(FilterMode::AssistedSql)->isEnabled());
        EXPECT_EQ(dialog.Mode(), FilterMode::Simple);
        EXPECT_TRUE(dialog.ConditionEdit()->toPlainText().isEmpty());
    }
    FreeTableSettings();
    giveFindKey();
    TSQLFilterDialog dialog(nullptr, table.get(), statement);
    EXPECT_TRUE(dialog.ModeButton(FilterMode::AssistedSql)->isEnabled());
    EXPECT_EQ(dialog.Mode(), FilterMode::AssistedSql);
    EXPECT_TRUE(dialog.ModeButton(FilterMode::AssistedSql)->isChecked());
    // With the key, the statement opens in assisted mode and is split up; the selection edit keeps
    // only the SELECT ... FROM part.
    EXPECT_EQ(dialog.SelectionEdit()->toPlainText(), QStringLiteral("SELECT * FROM \"Adressen\""));
    EXPECT_TRUE(dialog.SelectionEdit()->isVisibleTo(&dialog));
    // Case-insensitive comparison upper-cases names and string literals and wraps the compared
    // field in UPPER(). The built text joins the parts with newlines.
    dialog.CaseSensitiveBox()->setChecked(false);
    EXPECT_EQ(dialog.BuiltText(),
              QStringLiteral("SELECT * FROM \"ADRESSEN\"\nWHERE UPPER(\"NAME\") = 'MEI'\nORDER BY \"NAME\""));
    // Assisted to free: the built statement becomes the free text.
    dialog.ModeButton(FilterMode::FreeSql)->setChecked(true);
    EXPECT_EQ(dialog.Mode(), FilterMode::FreeSql);
    EXPECT_FALSE(dialog.SelectionEdit()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.ConditionEdit()->toPlainText(),
              QStringLiteral("SELECT * FROM \"ADRESSEN\"\nWHERE UPPER(\"NAME\") = 'MEI'\nORDER BY \"NAME\""));
    // Free to assisted: split again, each name wrapped once.
    dialog.ModeButton(FilterMode::AssistedSql)->setChecked(true);
    // On the way back, names that are already quoted are not quoted again.
    EXPECT_EQ(dialog.SelectionEdit()->toPlainText(), QStringLiteral("SELECT * FROM \"ADRESSEN\""));
    EXPECT_EQ(dialog.ConditionEdit()->toPlainText(), QStringLiteral("WHERE UPPER(\"NAME\") = 'MEI'"));
    EXPECT_EQ(dialog.SortEdit()->toPlainText(), QStringLiteral("\"NAME\""));
    // To the simple filter: the condition is cleared.
    dialog.ModeButton(FilterMode::Simple)->setChecked(true);
    EXPECT_TRUE(dialog.ConditionEdit()->toPlainText().isEmpty());
    // The case option has no meaning in the simple mode, so it is disabled there.
    EXPECT_FALSE(dialog.CaseSensitiveBox()->isEnabled());
}

TEST_F(SQLFilterDialogTest, DropsInsertAtTheCaretAndLeaveTheClipboard)
{
    giveFindKey();
    // The clipboard is filled beforehand to show that drops leave it alone.
    QApplication::clipboard()->setText(QStringLiteral("bleibt"));
    TSQLFilterDialog dialog(nullptr, table.get(), QStringLiteral("AB"));
    // The caret is placed between A and B, and the dropped name is inserted there with a space on
    // each side.
    QTextCursor caret = dialog.ConditionEdit()->textCursor();
    caret.setPosition(1);
    dialog.ConditionEdit()->setTextCursor(caret);
    EXPECT_TRUE(drop(dialog.ConditionEdit(), QStringLiteral("Name"), false));
    EXPECT_EQ(dialog.ConditionEdit()->toPlainText(), QStringLiteral("A Name B"));
    dialog.ModeButton(FilterMode::AssistedSql)->setChecked(true);
    EXPECT_TRUE(drop(dialog.SortEdit(), QStringLiteral("Name"), false));
    // In the sort edit a field is quoted and followed by a comma.
    EXPECT_EQ(dialog.SortEdit()->toPlainText(), QStringLiteral("\"Name\","));
    // The sort edit refuses keywords, and its text stays as it was.
    EXPECT_FALSE(drop(dialog.SortEdit(), QStringLiteral("LIKE"), true));
    EXPECT_EQ(dialog.SortEdit()->toPlainText(), QStringLiteral("\"Name\","));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bleibt"));
}

TEST_F(SQLFilterDialogTest, AScriptClickLoadsItAndNamesItInTheCaption)
{
    giveFindKey();
    FilterScriptFile file(QStringLiteral("Adressen"));
    // Each script is written as a name, its lines and its remark lines.
    ASSERT_TRUE(file.write({QStringLiteral("Bern"), {QStringLiteral("Ort='Bern'")}, {QStringLiteral("Nur Bern")}}));
    ASSERT_TRUE(file.write({QStringLiteral("Sql"),
                            {QStringLiteral("SELECT * FROM \"Adressen\""), QStringLiteral("WHERE \"Ort\" = 'Bern'")},
                            {}}));
    // Fewer than three characters in the condition: the first script is loaded.
    TSQLFilterDialog dialog(nullptr, table.get(), QString());
    EXPECT_EQ(dialog.ConditionEdit()->toPlainText(), QStringLiteral("Ort='Bern'"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Filter  <Bern>"));
    // The second script has two lines, so it opens in assisted mode with its WHERE line in the
    // condition edit. The caption names the script after two spaces.
    dialog.SelectScript(1);
    EXPECT_EQ(dialog.Mode(), FilterMode::AssistedSql);
    EXPECT_EQ(dialog.ConditionEdit()->toPlainText(), QStringLiteral("WHERE \"Ort\" = 'Bern'"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Filter  <Sql>"));
    // Rejecting closes the dialog; with desktop saving on, the panel width is written.
    dialog.reject();
    // The layout values are kept in the desktop file.
    EXPECT_TRUE(environment->SavedDesktop().contains(QStringLiteral("Panel.Width=")));
}

TEST_F(SQLFilterDialogTest, ScriptWindowSavesExportsAndImports)
{
    const QStringList lines{QStringLiteral("SELECT * FROM \"Adressen\""), QStringLiteral("WHERE \"Ort\" = 'a^b'")};
    {
        // In save mode Load is disabled.
        TSQLSaveLoad window(nullptr, QStringLiteral("Adressen"), QStringLiteral("Neu"), TSQLSaveLoad::Mode::Save,
                            lines);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Save Script"));
        EXPECT_FALSE(window.Button(QStringLiteral("&Load"))->isEnabled());
        // A remark of two lines with quotes is stored as two remark lines and comes back
        // unchanged.
        window.RemarkEdit()->setPlainText(QStringLiteral("Erste Zeile\nzweite \"Zeile\""));
        window.Save();
        EXPECT_TRUE(window.ExportTo(environment->dir.filePath(QStringLiteral("Export.Neu.SQL"))));
    }
    FilterScript saved = FilterScriptFile(QStringLiteral("Adressen")).read(QStringLiteral("Neu"));
    EXPECT_EQ(saved.lines, lines);
    EXPECT_EQ(saved.remark, (QStringList{QStringLiteral("Erste Zeile"), QStringLiteral("zweite \"Zeile\"")}));

    TSQLSaveLoad window(nullptr, QStringLiteral("Adressen"), QStringLiteral("Neu"), TSQLSaveLoad::Mode::Load);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Load Script"));
    EXPECT_EQ(window.Lines(), lines);
    window.ImportFrom(environment->dir.filePath(QStringLiteral("Export.Neu.SQL")));
    // The imported script is named by the file name's part before the first dot.
    EXPECT_EQ(window.Name(), QStringLiteral("Export"));
    EXPECT_TRUE(window.Changed());
    // The imported script is not stored yet, so Save is enabled and Delete is disabled.
    EXPECT_TRUE(window.Button(QStringLiteral("&Save"))->isEnabled());
    EXPECT_FALSE(window.Button(QStringLiteral("&Delete"))->isEnabled());
    window.Save();
    const FilterScript imported = FilterScriptFile(QStringLiteral("Adressen")).read(QStringLiteral("Export"));
    EXPECT_EQ(imported.lines, saved.lines);
    EXPECT_EQ(imported.remark, saved.remark);
    // Deleting selects the first script left.
    window.NameList()->setCurrentRow(0);
    window.Button(QStringLiteral("&Delete"))->click();
    EXPECT_EQ(FilterScriptFile(QStringLiteral("Adressen")).names().size(), 1);
    EXPECT_EQ(window.NameList()->count(), 1);
}

} // namespace
