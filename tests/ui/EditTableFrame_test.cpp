/*
 * Drives the grid edit frame against a real table of 300 generated addresses, as parameterized
 * tests. Each test builds the frame inside a group box through makeFrame, then checks what the
 * frame shows (mode, colour, row count, current key, box title) against counts and values read
 * with direct SQL by count and plain. A recording user interface replaces the installed one during
 * each test, so boxes, beeps and yes/no questions never wait for a person and can be counted by
 * message number. SetUp creates and fills the table and opens it on the ByKunde index; TearDown
 * frees the box before the table and puts the previous user interface back.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/FormTestSupport.h"
#include "tests/data/support/DbTestEnv.h"
#include "ui/Zeb_Colours.h"
#include "ui/Zeb_ColumnChooser.h"
#include "ui/Zeb_EditTableFrame.h"
#include "ui/Zeb_MaskEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Rows inserted by SetUp in chunks of 100; it must stay a multiple of 100 because each chunk
// always inserts exactly 100 rows.
constexpr int kRows = 300;

// Stands in for a user: records boxes and beeps, answers questions with Yes.
class RecordingUser final : public TUserInterface {
public:
    // Every box text in the order shown; count searches these.
    QStringList boxes;
    int beeps = 0;

    bool NeverBlocks() const override { return false; }
    void Beep() override { ++beeps; }
    MsgButton ShowBox(BoxKind, const QString &text, const QList<MsgButton> &buttons, QObject *) override
    {
        boxes << text;
        // Any question that offers Yes is answered Yes, so deletes and other confirmations go
        // ahead; otherwise the first button is chosen, or OK when the list is empty.
        return buttons.contains(MsgButton::Yes) ? MsgButton::Yes : buttons.value(0, MsgButton::OK);
    }
    bool AskPassword(QObject *, const QString &, const QString &, const QString &) override { return false; }
    void ShowProgress(const QString &, int, const QString &, int, const QString &, const QString &, bool) override {}
    bool UpdateProgress(int, const QString &, int) override { return true; }
    void CloseProgress() override {}
    // A date prompt counts as cancelled, and ChooseFromList below answers -1, no choice made.
    bool PickDate(QObject *, QDate &, const QString &, const QDate &) override { return false; }
    int ChooseFromList(QObject *, QStringList &, int, bool, const QString &, TColor, QString &,
                       const QString &) override
    {
        return -1;
    }
    // Boxes that name the message number (the test work directory has no
    // message texts, so every box says which number it wanted).
    int count(int number) const
    {
        // For 2006 the mark is "<2006>", so a box naming <20060> does not match, thanks to the
        // closing bracket.
        const QString mark = QStringLiteral("<%1>").arg(number);
        return int(
            std::count_if(boxes.cbegin(), boxes.cend(), [&mark](const QString &box) { return box.contains(mark); }));
    }
};

class GridFrameTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // Returns before touching the user interface or the table when the base setup skipped or
        // failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The installed user interface is saved before the swap so that TearDown can restore it.
        previousUser = UserInterface();
        InstallUserInterface(&user);
        ASSERT_TRUE(db->createTable(AddressTableDef())) << db->lastError().text().toStdString();
        const QStringList towns{QStringLiteral("Bern"), QStringLiteral("Chur"), QStringLiteral("Aarau")};
        // Rows go in 100 at a time as one multi-row INSERT with four parameters per row, so 300
        // rows take three statements.
        for (int chunk = 0; chunk < kRows; chunk += 100) {
            QStringList rows;
            QVariantList params;
            for (int i = chunk; i < chunk + 100; ++i) {
                rows << QStringLiteral("(?, ?, ?, ?)");
                // Row i gets key K plus i in four zero-padded digits, name N plus i*37 mod 100 in
                // three digits, town i mod 3 and a note. For i = 39: K0039, N043 (39*37 = 1443)
                // and towns[0], Bern. Names repeat every 100 rows, so each name occurs three times
                // and sorts by name need a tie-breaker.
                params << QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'))
                       << QStringLiteral("N%1").arg(i * 37 % 100, 3, 10, QLatin1Char('0')) << towns[i % 3]
                       << QStringLiteral("Notiz %1").arg(i);
            }
            ASSERT_TRUE(
                db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name, Ort, Bemerkung) VALUES ") +
                                rows.join(QLatin1Char(',')),
                            params))
                << db->lastError().text().toStdString();
        }
        // The table is opened only after all rows exist; under ByKunde grid row n holds key K000n,
        // which GotoRow(39) showing K0039 relies on.
        table = std::make_unique<DbTable>(db.get());
        table->setTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(table->open()) << table->lastError().text().toStdString();
        ASSERT_TRUE(table->setIndexName(QStringLiteral("ByKunde")));
    }

    void TearDown() override
    {
        // The group box owns the frame as its Qt parent, so freeing it first destroys the frame
        // while the table it is bound to still exists; the table settings are released after the
        // table.
        box.reset();
        table.reset();
        FreeTableSettings();
        // The boxes loaded the message texts of this work directory (none).
        ResetMessageTexts();
        InstallUserInterface(previousUser);
        DbEngineTest::TearDown();
    }

    // Settings file of the current table; values written here before makeFrame shape the next
    // frame, as the edit, delete and layout tests do.
    tZeb_IniFile *settings() { return GetTableSettings(table.get())->MainFile(); }

    // A frame in a group box, bound to the table.
    TXDGridEditFrame *makeFrame(bool copyMode = false)
    {
        // Each call replaces the previous box and thereby deletes the frame made before, so a
        // pointer returned earlier must not be used after the next call.
        box = std::make_unique<QGroupBox>(QStringLiteral("Adressen"));
        auto *frame = new TXDGridEditFrame(box.get());
        // The layout is created with the box as parent, which installs it on the box before the
        // frame is added.
        new QVBoxLayout(box.get());
        box->layout()->addWidget(frame);
        box->resize(800, 500);
        // EXPECT rather than ASSERT because an ASSERT cannot return a value from this helper;
        // after a failed init the frame is still returned.
        EXPECT_TRUE(frame->InitFrame(table.get(), copyMode));
        return frame;
    }

    int count(const QString &where = QString())
    {
        // Runs on the test's own connection, bypassing the frame; where is appended verbatim, so
        // it must start with WHERE or be empty. A failed query gives -1.
        const auto rows = db->selectInternal(QStringLiteral("SELECT count(*) FROM %1 %2").arg(q("Adressen"), where));
        return rows ? rows->value(0).value(0).toInt() : -1;
    }

    QString plain(const QString &field, const QString &where)
    {
        // The where text has no WHERE keyword of its own, so callers pass "1=1 ORDER BY ..." to
        // read the first row of an order; empty when nothing matches or the query fails.
        const auto rows =
            db->selectInternal(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(q(field), q("Adressen"), where));
        return rows && !rows->isEmpty() ? rows->first().value(0).toString() : QString();
    }

    static int columnOf(TXDGridEditFrame *frame, const QString &field)
    {
        // Maps each grid column's field index to the data set's field definitions and compares
        // names case-insensitively; a missing field records a failure but still yields column 0,
        // so the test goes on against that column.
        const QList<TXDGridColumn> &columns = frame->GridModel()->Columns();
        for (int i = 0; i < columns.size(); ++i) {
            if (frame->DataSet()->fieldDefs()[columns[i].field].name.compare(field, Qt::CaseInsensitive) == 0)
                return i;
        }
        ADD_FAILURE() << "no column " << field.toStdString();
        return 0;
    }

    static QString shown(TXDGridEditFrame *frame, int row, const QString &field)
    {
        // Reads from the model's row values, which are indexed by field definition position rather
        // than grid column, so it holds even when a layout hides or reorders columns; the name
        // must match exactly, unlike columnOf.
        return frame->GridModel()
            ->RowValues(row)
            .value(frame->DataSet()->fieldDefs().indexOf(
                *std::find_if(frame->DataSet()->fieldDefs().cbegin(), frame->DataSet()->fieldDefs().cend(),
                              [&field](const DbFieldDef &def) { return def.name == field; })))
            .toString();
    }

    static QString currentKey(TXDGridEditFrame *frame)
    {
        return shown(frame, frame->CurrentRow(), QStringLiteral("KundenNummer"));
    }

    // Quoting for the current engine keeps the checking SQL valid on each engine the tests run
    // with.
    QString q(const QString &name) const { return QuoteSqlIdentifier(name); }

    ProgramEnvironment env;
    RecordingUser user;
    TUserInterface *previousUser = nullptr;
    // Declared before box, so on destruction box also goes first, matching the order of the resets
    // in TearDown.
    std::unique_ptr<DbTable> table;
    std::unique_ptr<QGroupBox> box;
};

// Each case starts from no filter on row 39 (K0039, Bern), may apply a first text, then sets a
// second one and checks mode, Add and Delete, colour, row count in the box title and the count
// receiver. A full SELECT gives an editable Copy, a grouped SELECT a read-only Query with three
// rows, one per town, a bare condition filters the table, and an empty text returns to all rows
// with the window colour.
TEST_P(GridFrameTest, FilterTextsAndStatementsChooseModeEditingColourAndCount)
{
    TXDGridEditFrame *frame = makeFrame();
    RecordingHandler counter(QStringLiteral("ZAEHLER"));
    frame->SetCountReceiver(QStringLiteral("ZAEHLER"));
    // K0039 lives in Bern.
    const QString key = QStringLiteral("K0039");
    const QColor window = frame->palette().color(QPalette::Base);
    const QColor filtered = ToQColor(0xF0CAA6, frame->palette());
    const QColor copy = ToQColor(0xFFE6CC, frame->palette());
    struct Case {
        QString before; // a filter set first
        QString text;
        bool accepted;
        TGridMode mode;
        bool editable;
        QColor colour;
        int rows;
        bool keepsRow; // the row shown before is current again
    };
    // Each town holds 100 of the 300 rows, but the counts come from the database so the cases do
    // not depend on the generator formula.
    const int chur = count(QStringLiteral("WHERE %1 = 'Chur'").arg(q("Ort")));
    const int bern = count(QStringLiteral("WHERE %1 = 'Bern'").arg(q("Ort")));
    const QList<Case> cases{
        {QString(), QStringLiteral("SELECT * FROM Adressen"), true, TGridMode::Copy, true, copy, kRows, true},
        {QString(), QStringLiteral("SELECT * FROM Adressen WHERE Ort = 'Chur'"), true, TGridMode::Copy, true, copy,
         chur, false},
        {QString(), QStringLiteral("SELECT Ort, COUNT(*) AS Anzahl FROM Adressen GROUP BY Ort"), true, TGridMode::Query,
         false, copy, 3, false},
        {QString(), QStringLiteral("Ort='Bern'"), true, TGridMode::Table, true, filtered, bern, true},
        {QStringLiteral("Ort='Bern'"), QString(), true, TGridMode::Table, true, window, kRows, true},
        {QStringLiteral("SELECT * FROM Adressen WHERE Ort <> 'Chur'"), QString(), true, TGridMode::Table, true, window,
         kRows, true},
        {QString(), QStringLiteral("DECLARE @a INT"), false, TGridMode::Table, true, window, kRows, true},
    };
    QStringList sent;
    for (const Case &test : cases) {
        SCOPED_TRACE((test.before + QStringLiteral(" -> ") + test.text).toStdString());
        // Clearing first puts every case back on the plain table, so GotoRow can make K0039
        // current before each text.
        frame->SetSQLString(QString());
        frame->GotoRow(39);
        ASSERT_EQ(currentKey(frame), key);
        if (!test.before.isEmpty())
            ASSERT_TRUE(frame->SetSQLString(test.before));
        EXPECT_EQ(frame->SetSQLString(test.text), test.accepted);
        EXPECT_EQ(frame->Mode(), test.mode);
        EXPECT_EQ(frame->Action_Add->isEnabled(), test.editable);
        EXPECT_EQ(frame->Action_Delete->isEnabled(), test.editable);
        EXPECT_EQ(frame->GridColour(), test.colour);
        EXPECT_EQ(frame->RecordCount(), test.rows);
        EXPECT_EQ(box->title(), QStringLiteral("Adressen [ %1 ]").arg(test.rows));
        // Cancelling is offered whenever the grid is not the plain table, or the table carries a
        // filter, which shows as the filter colour.
        EXPECT_EQ(frame->CancelFilter_Action->isEnabled(), test.mode != TGridMode::Table || test.colour == filtered);
        if (test.keepsRow)
            EXPECT_EQ(currentKey(frame), key);
        // RECCOUNT goes out when the count changed.
        if (!counter.calls.empty()) {
            EXPECT_EQ(counter.calls.back().command, QStringLiteral("RECCOUNT"));
            EXPECT_EQ(counter.calls.back().parameters, QString::number(test.rows));
        }
        // Parameters of all cases are gathered to check afterwards that no two consecutive
        // RECCOUNT values are equal.
        for (const auto &call : counter.calls)
            sent << call.parameters;
        counter.calls.clear();
    }
    // Over all seven cases exactly one box with message 2051 is expected; the DECLARE text is the
    // only one marked as refused.
    EXPECT_EQ(user.count(2051), 1) << user.boxes.join(QLatin1Char('|')).toStdString();
    for (int i = 1; i < sent.size(); ++i)
        EXPECT_NE(sent[i], sent[i - 1]) << "a count is sent only when it changed";
}

// In table mode a title click sorts only when an index begins with that field: Name switches the
// index, Status beeps and keeps Name. With a master source set, even KundenNummer is refused with
// message 2025 and the order stays.
TEST_P(GridFrameTest, TitleClicksSortTheTableOnlyByLeadingIndexFields)
{
    TXDGridEditFrame *frame = makeFrame();
    frame->TitleClick(columnOf(frame, QStringLiteral("Name")), false);
    EXPECT_EQ(table->indexFieldNames(), QStringLiteral("Name"));
    // Since each name occurs three times, the expected first row breaks ties by DatasetID.
    EXPECT_EQ(frame->GridModel()->RowValues(0).value(2).toString(),
              plain(QStringLiteral("Name"), QStringLiteral("1=1 ORDER BY %1, %2").arg(q("Name"), q("DatasetID"))));
    EXPECT_EQ(user.beeps, 0);
    // No index begins with Status: the order stays, with a beep.
    frame->TitleClick(columnOf(frame, QStringLiteral("Status")), false);
    EXPECT_EQ(table->indexFieldNames(), QStringLiteral("Name"));
    EXPECT_EQ(user.beeps, 1);

    DbTable master(db.get());
    master.setTableName(QStringLiteral("Adressen"));
    ASSERT_TRUE(master.open());
    table->setMasterFields(QStringLiteral("KundenNummer"));
    table->setMasterSource(&master);
    frame->TitleClick(columnOf(frame, QStringLiteral("KundenNummer")), false);
    EXPECT_EQ(user.count(2025), 1);
    EXPECT_EQ(table->indexFieldNames(), QStringLiteral("Name"));
    // The master source is taken off before master leaves scope, so the table keeps no pointer to
    // a destroyed object during TearDown.
    table->setMasterSource(nullptr);
}

// In Copy mode any non-memo column can sort: a second click on the same title turns it descending
// and a Ctrl+click puts a new column in front. Clicking the memo field Bemerkung shows message
// 2014 and leaves the sort text as it was.
TEST_P(GridFrameTest, TitleClicksInACopyToggleDescendingAddColumnsAndRefuseMemos)
{
    TXDGridEditFrame *frame = makeFrame(true);
    ASSERT_EQ(frame->Mode(), TGridMode::Copy);
    const QString byName = QStringLiteral("1=1 ORDER BY %1, %2").arg(q("Name"), q("KundenNummer"));
    const QString byNameDown = QStringLiteral("1=1 ORDER BY %1 DESC, %2 DESC").arg(q("Name"), q("KundenNummer"));
    frame->TitleClick(columnOf(frame, QStringLiteral("Name")), false);
    EXPECT_EQ(shown(frame, 0, QStringLiteral("Name")), plain(QStringLiteral("Name"), byName));
    frame->TitleClick(columnOf(frame, QStringLiteral("Name")), false);
    EXPECT_EQ(shown(frame, 0, QStringLiteral("Name")), plain(QStringLiteral("Name"), byNameDown));
    EXPECT_TRUE(frame->SortText().contains(QStringLiteral("DESC")));
    // Ctrl+click puts a second column in front of the first.
    frame->TitleClick(columnOf(frame, QStringLiteral("Name")), false);
    frame->TitleClick(columnOf(frame, QStringLiteral("Ort")), true);
    EXPECT_TRUE(frame->SortText().startsWith(q(QStringLiteral("Ort"))));
    EXPECT_TRUE(frame->SortText().contains(q(QStringLiteral("Name"))));
    EXPECT_EQ(shown(frame, 0, QStringLiteral("KundenNummer")),
              plain(QStringLiteral("KundenNummer"),
                    QStringLiteral("1=1 ORDER BY %1, %2, %3").arg(q("Ort"), q("Name"), q("DatasetID"))));
    const QString sort = frame->SortText();
    frame->TitleClick(columnOf(frame, QStringLiteral("Bemerkung")), false);
    EXPECT_EQ(user.count(2014), 1);
    EXPECT_EQ(frame->SortText(), sort);
}

// A refresh and each change of order keep the same customer current by key, not by row number. A1
// and A2 sort before K0120 under ByKunde, so after the refresh it moves from row 120 to 122;
// sorting by Name moves it elsewhere, and going back to KundenNummer order returns it to 122.
TEST_P(GridFrameTest, RefreshAndSortingReturnToTheRowWithTheSameKey)
{
    TXDGridEditFrame *frame = makeFrame();
    frame->GotoRow(120);
    const QString key = currentKey(frame);
    // Rows another station adds before it move the row down.
    ASSERT_TRUE(
        db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name) VALUES ('A1', 'x'), ('A2', 'y')")));
    // The refresh action is found by object name and triggered as a user would.
    QAction *refresh = frame->findChild<QAction *>(QStringLiteral("Action_Refresh"));
    ASSERT_TRUE(refresh);
    refresh->trigger();
    EXPECT_EQ(frame->GridModel()->rowCount(), kRows + 2);
    EXPECT_EQ(frame->CurrentRow(), 122);
    EXPECT_EQ(currentKey(frame), key);
    EXPECT_EQ(table->fieldByName(QStringLiteral("KundenNummer"))->asString(), key) << "the table follows the grid";
    frame->TitleClick(columnOf(frame, QStringLiteral("Name")), false);
    EXPECT_EQ(currentKey(frame), key);
    EXPECT_NE(frame->CurrentRow(), 122);
    ASSERT_TRUE(frame->SetSQLString(QStringLiteral("SELECT * FROM Adressen ORDER BY Ort")));
    EXPECT_EQ(currentKey(frame), key);
    frame->TitleClick(columnOf(frame, QStringLiteral("KundenNummer")), false);
    EXPECT_EQ(currentKey(frame), key);
    EXPECT_EQ(frame->CurrentRow(), 122);
}

// For both modes, a change posted straight through the table must show in the grid on the same
// row; WaitUntil polls because the grid is not assumed to update within post itself.
TEST_P(GridFrameTest, APostOfTheTableElsewhereShowsInTheGrid)
{
    for (const bool copyMode : {false, true}) {
        SCOPED_TRACE(copyMode ? "copy" : "table");
        TXDGridEditFrame *frame = makeFrame(copyMode);
        frame->GotoRow(77);
        ASSERT_EQ(currentKey(frame), QStringLiteral("K0077"));
        ASSERT_EQ(shown(frame, 77, QStringLiteral("Name")),
                  plain(QStringLiteral("Name"), QStringLiteral("%1 = 'K0077'").arg(q("KundenNummer"))));
        // The table is positioned by locate, apart from the grid, as another part of the program
        // would do it.
        ASSERT_TRUE(table->locate({QStringLiteral("KundenNummer")}, {QStringLiteral("K0077")}, false));
        ASSERT_TRUE(table->edit());
        const QString name = copyMode ? QStringLiteral("Kopie") : QStringLiteral("Tabelle");
        table->fieldByName(QStringLiteral("Name"))->setValue(name);
        ASSERT_TRUE(table->post());
        EXPECT_TRUE(WaitUntil([&] {
            return currentKey(frame) == QStringLiteral("K0077") &&
                   shown(frame, frame->CurrentRow(), QStringLiteral("Name")) == name;
        })) << shown(frame, frame->CurrentRow(), QStringLiteral("Name")).toStdString();
    }
}

// With the delete helper attached, the frame answers commands sent under the table name. DELETE
// with NOCONFIRM removes the current row without question 2006; DELETE alone asks, the recording
// user says Yes, and 298 rows remain. After AFTERDELETE, CANCELFILTER returns false, yet the frame
// is unfiltered and counts all remaining rows.
TEST_P(GridFrameTest, TheDeleteHelperOfAGridAnswersTheTableCommands)
{
    TXDGridEditFrame *frame = makeFrame();
    frame->AttachDeleteHelper();
    ASSERT_TRUE(frame->SetSQLString(QStringLiteral("Ort='Chur'")));
    frame->GotoRow(0);
    const QString key = currentKey(frame);
    QString result;
    EXPECT_TRUE(
        SendCommandFull(QStringLiteral("Adressen"), QStringLiteral("DELETE"), QStringLiteral("NOCONFIRM"), result));
    EXPECT_EQ(user.count(2006), 0);
    // The key came from the first Chur row; direct SQL confirms it is gone and that the frame's
    // count follows the database.
    EXPECT_EQ(count(QStringLiteral("WHERE %1 = '%2'").arg(q("KundenNummer"), key)), 0);
    EXPECT_EQ(frame->RecordCount(), count(QStringLiteral("WHERE %1 = 'Chur'").arg(q("Ort"))));
    EXPECT_TRUE(SendCommandFull(QStringLiteral("Adressen"), QStringLiteral("DELETE"), QString(), result));
    EXPECT_EQ(user.count(2006), 1);
    EXPECT_EQ(count(), kRows - 2);
    EXPECT_TRUE(SendCommandFull(QStringLiteral("Adressen"), QStringLiteral("AFTERDELETE"), QString(), result));
    EXPECT_FALSE(SendCommandFull(QStringLiteral("Adressen"), QStringLiteral("CANCELFILTER"), QString(), result));
    EXPECT_FALSE(frame->Filtered());
    EXPECT_EQ(frame->RecordCount(), kRows - 2);
}

TEST_P(GridFrameTest, EditAndDeleteCanBeSwitchedOffPerTable)
{
    // Both switches are written before makeFrame so the new frame sees them. Editing a row and
    // writing through the model each show message 2017, and Delete shows 2044, leaving all rows in
    // place.
    settings()->WriteBool(QStringLiteral("GRIDSTYLE"), QStringLiteral("EnableEdit"), false);
    settings()->WriteBool(QStringLiteral("GRIDSTYLE"), QStringLiteral("EnableDelete"), false);
    TXDGridEditFrame *frame = makeFrame();
    frame->GotoRow(3);
    frame->EditRow();
    EXPECT_EQ(user.count(2017), 1);
    EXPECT_FALSE(frame->XDBGrid->IsEditing());
    EXPECT_FALSE(frame->GridModel()->setData(frame->GridModel()->index(3, columnOf(frame, QStringLiteral("Name"))),
                                             QStringLiteral("X"), Qt::EditRole));
    EXPECT_EQ(user.count(2017), 2);
    frame->Action_Delete->trigger();
    EXPECT_EQ(user.count(2044), 1);
    EXPECT_EQ(count(), kRows);
}

// Rows 2, 5 and 250 are deleted together with a single question and exactly one BULKUPDATE TRUE
// then FALSE pair sent to listeners around the whole delete.
TEST_P(GridFrameTest, ASelectionOfRowsIsDeletedBetweenOneBulkUpdatePair)
{
    TXDGridEditFrame *frame = makeFrame();
    RecordingHandler listener(QStringLiteral("LAUSCHER"));
    QItemSelectionModel *selection = frame->XDBGrid->selectionModel();
    selection->clearSelection();
    QStringList keys;
    for (const int row : {2, 5, 250}) {
        selection->select(frame->GridModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Keys are read before the delete because the rows shift afterwards.
        keys << shown(frame, row, QStringLiteral("KundenNummer"));
    }
    frame->DeleteRows();
    EXPECT_EQ(user.count(2006), 1) << "one question for the whole selection";
    QStringList bulk;
    for (const auto &call : listener.calls) {
        if (call.command == QStringLiteral("BULKUPDATE"))
            bulk << call.parameters;
    }
    EXPECT_EQ(bulk, (QStringList{QStringLiteral("TRUE"), QStringLiteral("FALSE")}));
    EXPECT_EQ(count(), kRows - 3);
    for (const QString &key : std::as_const(keys))
        EXPECT_EQ(count(QStringLiteral("WHERE %1 = '%2'").arg(q("KundenNummer"), key)), 0) << key.toStdString();
    EXPECT_EQ(frame->GridModel()->rowCount(), kRows - 3);
}

// A plain SELECT turns the frame into a Copy; writing into its row 7 must reach the table row that
// has the same key and leave the table out of edit state.
TEST_P(GridFrameTest, AnEditInTheCopyReachesTheTableRowWithItsKey)
{
    TXDGridEditFrame *frame = makeFrame();
    ASSERT_TRUE(frame->SetSQLString(QStringLiteral("SELECT * FROM Adressen WHERE Ort = 'Aarau' ORDER BY Name")));
    const QString key = shown(frame, 7, QStringLiteral("KundenNummer"));
    const QModelIndex cell = frame->GridModel()->index(7, columnOf(frame, QStringLiteral("Name")));
    ASSERT_TRUE(frame->GridModel()->setData(cell, QStringLiteral("Zoller"), Qt::EditRole))
        << user.boxes.join('|').toStdString();
    EXPECT_EQ(plain(QStringLiteral("Name"), QStringLiteral("%1 = '%2'").arg(q("KundenNummer"), key)),
              QStringLiteral("Zoller"));
    EXPECT_FALSE(table->isEditing());
    // The copy shows the row again, now last in its order.
    const int last = frame->GridModel()->rowCount() - 1;
    EXPECT_EQ(shown(frame, last, QStringLiteral("Name")), QStringLiteral("Zoller"));
    EXPECT_EQ(shown(frame, last, QStringLiteral("KundenNummer")), key);
}

// A second connection holds K0010 in edit; the frame's edit attempt shows message 2000 once,
// neither grid nor table enters editing, and a model write then fails without adding a row.
TEST_P(GridFrameTest, ARowLockedByAnotherSessionStaysUnchanged)
{
    TXDGridEditFrame *frame = makeFrame();
    std::unique_ptr<DbDatabase> other = handle->openDatabase();
    ASSERT_TRUE(other);
    DbTable theirs(other.get());
    theirs.setTableName(QStringLiteral("Adressen"));
    ASSERT_TRUE(theirs.open());
    ASSERT_TRUE(theirs.locate({QStringLiteral("KundenNummer")}, {QStringLiteral("K0010")}, false));
    ASSERT_TRUE(theirs.edit()) << theirs.lastError().text().toStdString();
    frame->GotoRow(10);
    ASSERT_EQ(currentKey(frame), QStringLiteral("K0010"));
    frame->EditRow();
    EXPECT_EQ(user.count(2000), 1) << user.boxes.join('|').toStdString();
    EXPECT_FALSE(frame->XDBGrid->IsEditing());
    EXPECT_FALSE(table->isEditing());
    EXPECT_FALSE(frame->GridModel()->setData(frame->GridModel()->index(10, columnOf(frame, QStringLiteral("Name"))),
                                             QStringLiteral("X"), Qt::EditRole));
    EXPECT_EQ(count(), kRows) << "no new row";
    EXPECT_NE(plain(QStringLiteral("Name"), QStringLiteral("%1 = 'K0010'").arg(q("KundenNummer"))),
              QStringLiteral("X"));
    // Releases the other session's edit before its connection is destroyed at the end of scope.
    theirs.cancel();
}

// An added row that cannot be posted is refused with 2051 and leaves nothing behind. On a table
// with only an auto-increment key and a text, an added row is inserted at once and, in both modes,
// removed again when the user moves off it unchanged; a row given a value stays.
TEST_P(GridFrameTest, AnAddedRowLeftUnchangedIsDeletedAgain)
{
    // Adressen needs a customer number: its empty row cannot be posted.
    TXDGridEditFrame *frame = makeFrame();
    frame->AddRow();
    EXPECT_EQ(user.count(2051), 1) << user.boxes.join('|').toStdString();
    EXPECT_EQ(count(), kRows);
    EXPECT_FALSE(table->isEditing());

    DbTableDef notes(QStringLiteral("Notizen"));
    notes.addField(QStringLiteral("DatasetID"), DbFieldType::AutoInc);
    notes.addField(QStringLiteral("Text"), DbFieldType::String, 40);
    notes.setPrimaryKey({QStringLiteral("DatasetID")});
    ASSERT_TRUE(db->createTable(notes));
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Notizen (Text) VALUES ('a'), ('b')")));
    // From here the fixture's table is Notizen, so makeFrame binds the next frames to it.
    table = std::make_unique<DbTable>(db.get());
    table->setTableName(QStringLiteral("Notizen"));
    ASSERT_TRUE(table->open());
    auto rows = [this] {
        const auto found = db->selectInternal(QStringLiteral("SELECT count(*) FROM %1").arg(q("Notizen")));
        return found ? found->value(0).value(0).toInt() : -1;
    };
    for (const bool copyMode : {false, true}) {
        SCOPED_TRACE(copyMode ? "copy" : "table");
        frame = makeFrame(copyMode);
        frame->AddRow();
        EXPECT_EQ(rows(), 3);
        EXPECT_EQ(frame->GridModel()->rowCount(), 3);
        // Field 1 is Text; a freshly added row holds no value there.
        ASSERT_EQ(frame->GridModel()->RowValues(frame->CurrentRow()).value(1), QVariant());
        // Leaving it unchanged takes it away again.
        frame->GotoRow(frame->CurrentRow() == 0 ? 1 : 0);
        // Polled because the removal is not assumed to finish within GotoRow itself.
        EXPECT_TRUE(WaitUntil([&] { return rows() == 2 && frame->GridModel()->rowCount() == 2; }));
    }
    // A row that got a value stays.
    frame->AddRow();
    const int added = frame->CurrentRow();
    ASSERT_TRUE(frame->GridModel()->setData(frame->GridModel()->index(added, 1), QStringLiteral("neu"), Qt::EditRole));
    frame->GotoRow(added == 0 ? 1 : 0);
    // Pending events are processed once so that a queued removal, if any, would have run before
    // the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), 3);
}

TEST_P(GridFrameTest, LayoutsAreNamedSavedAndRestored)
{
    // The settings name LINEFORM3 as default; its text lists fields with widths, and the unknown
    // field Fehlt is dropped, leaving three columns. Moving and resizing header sections changes
    // the layout text at once, and the stored LINEFORM3 already holds the change when read back
    // while the first frame still exists.
    settings()->WriteString(QStringLiteral("Adressen_REVIEW"), QStringLiteral("DEFAULTLINE"), QStringLiteral("3"));
    settings()->WriteString(QStringLiteral("Adressen_REVIEW"), QStringLiteral("LINEFORM3"),
                            QStringLiteral("Name:120,KundenNummer:70,Fehlt:30,Ort:0"));
    {
        TXDGridEditFrame *frame = makeFrame();
        EXPECT_EQ(frame->CurrentLayout(), QStringLiteral("LINEFORM3"));
        EXPECT_EQ(settings()->ReadString(QStringLiteral("Adressen_REVIEW"), QStringLiteral("LINENAMES"), QString()),
                  QStringLiteral("LINEFORM3"));
        ASSERT_EQ(frame->GridModel()->columnCount(), 3);
        EXPECT_TRUE(frame->LayoutText().startsWith(QStringLiteral("Name:120,KundenNummer:70,Ort:")));
        QHeaderView *header = frame->XDBGrid->horizontalHeader();
        // visualIndex(2) finds where model column 2, Ort, sits; moving it to 0 puts Ort first in
        // the layout text.
        header->moveSection(header->visualIndex(2), 0);
        header->resizeSection(0, 150);
        EXPECT_TRUE(frame->LayoutText().startsWith(QStringLiteral("Ort:")));
        EXPECT_TRUE(frame->LayoutText().contains(QStringLiteral("Name:150")));
    }
    const QString saved =
        settings()->ReadString(QStringLiteral("Adressen_REVIEW"), QStringLiteral("LINEFORM3"), QString());
    EXPECT_TRUE(saved.startsWith(QStringLiteral("Ort:"))) << saved.toStdString();
    TXDGridEditFrame *again = makeFrame();
    EXPECT_EQ(again->LayoutText(), saved);
    // An unknown layout name is refused, while Default shows every field of the table.
    EXPECT_FALSE(again->SetLayout(QStringLiteral("Unbekannt")));
    ASSERT_TRUE(again->SetLayout(QStringLiteral("Default")));
    EXPECT_EQ(again->GridModel()->columnCount(), table->fieldCount());
}

// The chooser writes a width of 0 as the bare field name, as in Name here; ResetWidth strips every
// width from the layout texts and makes Default current, and choosing a new name appends it with
// every field of the table.
TEST_P(GridFrameTest, TheColumnChooserWritesTickedFieldsWithTheirWidthsUntilResetWidth)
{
    const TColumnLayouts layouts{{QStringLiteral("Default"), QStringLiteral("Kurz")},
                                 QStringLiteral("Kurz"),
                                 {{QStringLiteral("Kurz"), QStringLiteral("Ort:80,Name:0,KundenNummer:55")}}};
    TCheckListForm form(nullptr, layouts, FieldNamesOf(table.get()), table.get(), settings());
    EXPECT_EQ(form.LayoutText(), QStringLiteral("Ort:80,Name,KundenNummer:55"));
    form.ResetWidth();
    EXPECT_EQ(form.Layouts().texts.value(QStringLiteral("Kurz")), QStringLiteral("Ort,Name,KundenNummer"));
    EXPECT_EQ(form.Layouts().current, QStringLiteral("Default"));
    form.ChooseLayout(QStringLiteral("Neu"));
    EXPECT_EQ(form.Layouts().names.last(), QStringLiteral("Neu"));
    EXPECT_EQ(form.Layouts().texts.value(QStringLiteral("Neu")).split(QLatin1Char(',')).size(), table->fieldCount());
}

TEST_P(GridFrameTest, TwoFramesOnOneTableFreedInEitherOrderLeaveTheTableUsable)
{
    for (const bool firstGoesFirst : {true, false}) {
        // Frames made without a parent are owned by these pointers, so reset destroys each at a
        // chosen moment.
        auto first = std::make_unique<TXDGridEditFrame>();
        auto second = std::make_unique<TXDGridEditFrame>();
        ASSERT_TRUE(first->InitFrame(table.get()));
        ASSERT_TRUE(second->InitFrame(table.get()));
        (firstGoesFirst ? first : second).reset();
        ASSERT_TRUE(table->moveToRowNumber(20));
        TXDGridEditFrame *alive = (firstGoesFirst ? second : first).get();
        EXPECT_EQ(alive->CurrentRow(), 20) << "the frame left follows the table";
        (firstGoesFirst ? second : first).reset();
        ASSERT_TRUE(table->moveToRowNumber(30));
        ASSERT_TRUE(table->edit());
        ASSERT_TRUE(table->post());
    }
}

// A user's statement reads on a connection of its own: whatever writes is
// refused there, on every path but the Filter action.
TEST_P(GridFrameTest, StatementsThatWriteChangeNothingAndKeepTheTable)
{
    TXDGridEditFrame *frame = makeFrame();
    // The script password is stored so that any prompt would get the right answer; the counter
    // shows that no prompt happens at all.
    WriteSecret(QStringLiteral("SECURITY"), QStringLiteral("SQLScriptPW"), QStringLiteral("geheim"));
    int prompts = 0;
    SetPasswordEntryFunction([&](const QString &) -> std::optional<QString> {
        ++prompts;
        return QStringLiteral("geheim");
    });
    // The first name in order serves as a witness that no UPDATE touched any row.
    const QString before = plain(QStringLiteral("Name"), QStringLiteral("1=1 ORDER BY %1 LIMIT 1").arg(q("Name")));
    // Plain writes, a DROP, and a read followed by a second, writing statement are each refused,
    // and the frame stays in Table mode with all 300 rows.
    const char *const statements[] = {
        "UPDATE Adressen SET Name = 'weg'",
        "DELETE FROM Adressen",
        "INSERT INTO Adressen (KundenNummer, Name) VALUES ('X1', 'neu')",
        "DROP TABLE Adressen",
        "SELECT 1; DELETE FROM Adressen",
    };
    for (const char *sql : statements) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(frame->SetSQLString(QString::fromUtf8(sql)));
        EXPECT_EQ(frame->Mode(), TGridMode::Table);
        EXPECT_EQ(count(), kRows);
        EXPECT_EQ(frame->RecordCount(), kRows);
    }
    EXPECT_EQ(plain(QStringLiteral("Name"), QStringLiteral("1=1 ORDER BY %1 LIMIT 1").arg(q("Name"))), before);
    EXPECT_EQ(prompts, 0) << "outside the Filter action nobody is asked for the script password";
    SetPasswordEntryFunction({});
}

// Through the Filter action's runner, a writing statement runs only after the script password. A
// wrong entry is asked once more, then cancelled, writing and logging nothing; the right one
// changes K0007's town, logs the statement, keeps Table mode and the current key.
TEST_P(GridFrameTest, TheFilterActionRunsAWriteOnlyAfterTheScriptPasswordAndLogsIt)
{
    TXDGridEditFrame *frame = makeFrame();
    WriteSecret(QStringLiteral("SECURITY"), QStringLiteral("SQLScriptPW"), QStringLiteral("geheim"));
    const QString update = QStringLiteral("UPDATE Adressen SET Ort = 'Sion' WHERE KundenNummer = 'K0007'");
    struct Case {
        const char *typed; // at the script password prompt; null: cancelled
        bool written;
    };
    const Case cases[] = {{"falsch", false}, {"geheim", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        int prompts = 0;
        SetPasswordEntryFunction([&](const QString &) -> std::optional<QString> {
            // A wrong password is asked again; the second time the user cancels.
            if (prompts++ > 0)
                return std::nullopt;
            return QString::fromUtf8(c.typed);
        });
        // The log's current length marks where this case's lines begin, so only text added by this
        // run is searched.
        const qsizetype logStart = ReadUtf8(DefaultLogFileName()).size();
        // Row 100 is made current to check that running the statement does not move the grid.
        frame->GotoRow(100);
        const QString key = currentKey(frame);
        EXPECT_EQ(frame->RunFilterText(update), c.written);
        EXPECT_EQ(plain(QStringLiteral("Ort"), QStringLiteral("%1 = 'K0007'").arg(q("KundenNummer"))),
                  c.written ? QStringLiteral("Sion") : QStringLiteral("Chur"));
        EXPECT_EQ(ReadUtf8(DefaultLogFileName()).mid(logStart).contains(QStringLiteral("Ändernde SQL-Anweisung, ")),
                  c.written);
        EXPECT_EQ(frame->Mode(), TGridMode::Table);
        EXPECT_EQ(currentKey(frame), key);
        // K0007 sits on grid row 7 in ByKunde order.
        if (c.written)
            EXPECT_EQ(shown(frame, 7, QStringLiteral("Ort")), QStringLiteral("Sion")) << "the grid shows the change";
    }
    SetPasswordEntryFunction({});
}

// After adminStations is set to 2, triggering Filter is expected to ask once for the administrator
// password; the prompt is cancelled, no dialog opens and the action stays enabled.
TEST_P(GridFrameTest, TheFilterActionNeedsTheFilterRight)
{
    TXDGridEditFrame *frame = makeFrame();
    MutableSecurity().adminStations = QStringLiteral("2");
    int prompts = 0;
    SetPasswordEntryFunction([&](const QString &) -> std::optional<QString> {
        ++prompts;
        return std::nullopt;
    });
    // Should the dialog open after all, it is closed again so that the test ends.
    int dialogs = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ++dialogs;
            modal->close();
        }
    });
    // The timer fires inside any nested modal loop, so every 20 ms it can close a dialog that
    // opened.
    closer.start(20);
    frame->Filter_Action->trigger();
    closer.stop();
    EXPECT_EQ(prompts, 1) << "the administrator password is asked for";
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(frame->Filter_Action->isEnabled());
    // Restored because the setting outlives this test.
    MutableSecurity().adminStations = QStringLiteral("1");
    SetPasswordEntryFunction({});
}

// The current cell's value and field name go into a statement as literals,
// once: a quote, a backslash or a placeholder in the value stay text.
TEST_P(GridFrameTest, FieldValueAndFieldNameGoInAsLiterals)
{
    // The value holds a quote, a backslash and the text $FIELDNAME, and is all capitals, so
    // UPPER(Name) equals it unchanged and only a literal insertion matches the row.
    const QString awkward = QStringLiteral("O'B\\ $FIELDNAME");
    ASSERT_TRUE(db->execSql(QStringLiteral("UPDATE Adressen SET Name = ? WHERE KundenNummer = 'K0042'"), {awkward}));
    TXDGridEditFrame *frame = makeFrame();
    frame->GotoRow(42);
    // The current cell must be in the Name column, since the field value and name come from the
    // current cell.
    frame->XDBGrid->setCurrentIndex(frame->GridModel()->index(42, columnOf(frame, QStringLiteral("Name"))));
    ASSERT_EQ(currentKey(frame), QStringLiteral("K0042"));
    ASSERT_TRUE(frame->SetSQLString(
        QStringLiteral("SELECT * FROM $TABLENAME WHERE UPPER(Name) = $FIELDVALUE AND $FIELDNAME = 'NAME'")));
    EXPECT_EQ(frame->Mode(), TGridMode::Copy);
    ASSERT_EQ(frame->RecordCount(), 1);
    EXPECT_EQ(shown(frame, 0, QStringLiteral("KundenNummer")), QStringLiteral("K0042"));
    // The read statement changed no row.
    EXPECT_EQ(count(), kRows);
}

// An ORDER BY the statement cannot take (here after its LIMIT) falls back to
// the whole table, with a beep.
TEST_P(GridFrameTest, AFailingOrderByFallsBackToTheTableWithABeep)
{
    TXDGridEditFrame *frame = makeFrame();
    // Five of the 100 Chur rows, which gives a Copy to which a title click appends an ORDER BY.
    ASSERT_TRUE(frame->SetSQLString(QStringLiteral("SELECT * FROM Adressen WHERE Ort = 'Chur' LIMIT 5")));
    ASSERT_EQ(frame->RecordCount(), 5);
    const int beeps = user.beeps;
    const qsizetype boxes = user.boxes.size();
    frame->TitleClick(columnOf(frame, QStringLiteral("Name")), false);
    // The engine's error is shown (an error box beeps), then the fallback beeps.
    ASSERT_EQ(user.boxes.size(), boxes + 1);
    EXPECT_EQ(user.beeps, beeps + 2);
    EXPECT_EQ(frame->Mode(), TGridMode::Copy);
    // The fallback shows the whole table, still in Copy mode, so all 300 rows.
    EXPECT_EQ(frame->RecordCount(), kRows);
}

// Each editor of a cell writes through the frame into the table row: the
// check box, the INPUTDEFAULTS pick list, the masked edit and the memo window.
TEST_P(GridFrameTest, TheCellEditorsWriteTheirValuesIntoTheTableRow)
{
    // INPUTDEFAULTS for Ort turns its editor into a pick list of these three towns.
    settings()->WriteString(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Ort"), QStringLiteral("Bern,Chur,Sion"));
    TXDGridEditFrame *frame = makeFrame();
    TXDGridModel *model = frame->GridModel();
    QAbstractItemDelegate *delegate = frame->XDBGrid->itemDelegate();
    const int row = 5;
    ASSERT_EQ(shown(frame, row, QStringLiteral("KundenNummer")), QStringLiteral("K0005"));
    const QString where = QStringLiteral("%1 = 'K0005'").arg(q("KundenNummer"));
    // A default style option suffices because only the editor type and the written data are
    // checked.
    const QStyleOptionViewItem option;

    // A check box cell is edited in place through CheckStateRole, so no editor widget is created.
    const QModelIndex check = model->index(row, columnOf(frame, QStringLiteral("Kontrakt")));
    EXPECT_TRUE(model->flags(check).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_EQ(delegate->createEditor(frame->XDBGrid->viewport(), option, check), nullptr);
    ASSERT_TRUE(model->setData(check, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model->data(check, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // WHERE Kontrakt AND ... counts the row only when the stored flag is true.
    EXPECT_EQ(count(QStringLiteral("WHERE %1 AND %2").arg(q("Kontrakt"), where)), 1);

    const QModelIndex town = model->index(row, columnOf(frame, QStringLiteral("Ort")));
    // The editor is parented to the viewport but freed here when the next one is made or the
    // pointer is reset.
    std::unique_ptr<QWidget> editor(delegate->createEditor(frame->XDBGrid->viewport(), option, town));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    ASSERT_TRUE(combo);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("Bern"), QStringLiteral("Chur"), QStringLiteral("Sion")}));
    delegate->setEditorData(combo, town);
    // Loads the stored town of K0005, Aarau since 5 mod 3 = 2, into the combo.
    EXPECT_EQ(combo->currentText(), plain(QStringLiteral("Ort"), where));
    combo->setCurrentText(QStringLiteral("Sion"));
    delegate->setModelData(combo, model, town);
    EXPECT_EQ(plain(QStringLiteral("Ort"), where), QStringLiteral("Sion"));

    const QModelIndex number = model->index(row, columnOf(frame, QStringLiteral("Anzahl")));
    editor.reset(delegate->createEditor(frame->XDBGrid->viewport(), option, number));
    auto *edit = qobject_cast<TxMaskEdit *>(editor.get());
    ASSERT_TRUE(edit);
    // Left empty on an empty cell, the edit writes nothing.
    delegate->setEditorData(edit, number);
    delegate->setModelData(edit, model, number);
    EXPECT_EQ(count(QStringLiteral("WHERE %1 IS NULL AND %2").arg(q("Anzahl"), where)), 1);
    edit->setText(QStringLiteral("42"));
    delegate->setModelData(edit, model, number);
    EXPECT_EQ(plain(QStringLiteral("Anzahl"), where), QStringLiteral("42"));
    // The masked edit is freed before the memo part so no other editor is left open.
    editor.reset();

    // Enter on the memo opens its window; what is written there is stored.
    int windows = 0;
    // Runs while the memo window's modal loop spins: writes the note into its text box and accepts
    // the window.
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&windows] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++windows;
        if (auto *memo = dialog->findChild<QPlainTextEdit *>())
            memo->setPlainText(QStringLiteral("Neue Notiz"));
        dialog->accept();
    });
    driver.start(10);
    const QModelIndex memo = model->index(row, columnOf(frame, QStringLiteral("Bemerkung")));
    frame->XDBGrid->setCurrentIndex(memo);
    // Emitted directly, as the view does on Enter, with the memo cell made current just before.
    emit frame->XDBGrid->EnterPressed(memo);
    driver.stop();
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(plain(QStringLiteral("Bemerkung"), where), QStringLiteral("Neue Notiz"));
}

KALVO_INSTANTIATE_ENGINES(GridFrameTest);

} // namespace
