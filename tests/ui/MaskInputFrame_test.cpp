/*
 * Tests the generic mask input frame over three tables: Kunden with two customers, Bestellungen
 * with an index on KundenNr, and Orte with one town. MaskFrameTest installs ScriptedUser as the
 * user interface, so each message box is recorded and each question is answered from a queue. The
 * fixture keeps tables, data sources and frames in vectors, which TearDown frees frames first,
 * then sources, then tables, before restoring the previous user interface. Tests drive a frame
 * either through the command bus with `send` and its handler name, or with key events sent to its
 * edits. They then check the frame mode, the data set state, and rows read straight from the
 * database with `field` and `rows`. Boxes are matched by the number in angle brackets that
 * ScriptedUser::count looks for.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_DataSource.h"
#include "data/Zeb_SearchBufferLevels.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/FormTestSupport.h"
#include "tests/data/support/DbTestEnv.h"
#include "ui/Zeb_DB_MaskInputFrameUnit.h"
#include "ui/Zeb_EditTableFrame.h"
#include "ui/Zeb_MaskEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <deque>

namespace {

// Stands in for the user: records every box, answers questions from a
// script (Yes once the script is used up) and records the date pickers.
class ScriptedUser final : public TUserInterface {
public:
    QStringList boxes;
    std::deque<MsgButton> answers;
    QStringList pickerCaptions;
    QDate pickedDate;

    bool NeverBlocks() const override { return false; }
    void Beep() override {}
    // Records the text of every box. A box with fewer than two buttons gets its first button, or
    // OK when it has none, and consumes no scripted answer.
    MsgButton ShowBox(BoxKind, const QString &text, const QList<MsgButton> &buttons, QObject *) override
    {
        boxes << text;
        if (buttons.size() < 2)
            return buttons.value(0, MsgButton::OK);
        if (answers.empty())
            return MsgButton::Yes;
        const MsgButton answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool AskPassword(QObject *, const QString &, const QString &, const QString &) override { return false; }
    void ShowProgress(const QString &, int, const QString &, int, const QString &, const QString &, bool) override {}
    bool UpdateProgress(int, const QString &, int) override { return true; }
    void CloseProgress() override {}
    // Records the caption. With no pickedDate set, the picker counts as cancelled and leaves date
    // alone.
    bool PickDate(QObject *, QDate &date, const QString &caption, const QDate &) override
    {
        pickerCaptions << caption;
        if (!pickedDate.isValid())
            return false;
        date = pickedDate;
        return true;
    }
    int ChooseFromList(QObject *, QStringList &, int, bool, const QString &, TColor, QString &,
                       const QString &) override
    {
        // -1 chooses nothing from any list.
        return -1;
    }
    // Boxes that name the message number (the work directory has no message
    // texts, so every box names the number it wanted).
    int count(int number) const
    {
        // count(2004) counts the boxes whose text contains <2004>.
        const QString mark = QStringLiteral("<%1>").arg(number);
        return int(std::count_if(boxes.cbegin(), boxes.cend(), [&mark](const QString &b) { return b.contains(mark); }));
    }
};

// A master (Kunden), its detail (Bestellungen) and a data-link source (Orte),
// each shown in a generic mask frame on demand.
class MaskFrameTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The environment is made before the user interface is swapped. TearDown restores the
        // previous one only when env exists, so a skipped setup leaves nothing to undo.
        env = std::make_unique<ProgramEnvironment>();
        previousUser = UserInterface();
        InstallUserInterface(&user);
        DbTableDef customers(QStringLiteral("Kunden"));
        customers.addField(QStringLiteral("KundenNr"), DbFieldType::String, 10)
            .addField(QStringLiteral("Name"), DbFieldType::String, 40)
            .addField(QStringLiteral("Ort"), DbFieldType::String, 30)
            .addField(QStringLiteral("Aktiv"), DbFieldType::Boolean)
            .addField(QStringLiteral("Geburtstag"), DbFieldType::Date)
            .addField(QStringLiteral("Straße"), DbFieldType::String, 30)
            .addField(QStringLiteral("Notiz"), DbFieldType::Memo)
            .setPrimaryKey({QStringLiteral("KundenNr")});
        DbTableDef orders(QStringLiteral("Bestellungen"));
        orders.addField(QStringLiteral("Nr"), DbFieldType::AutoInc)
            .addField(QStringLiteral("KundenNr"), DbFieldType::String, 10)
            .addField(QStringLiteral("Menge"), DbFieldType::Integer)
            .setPrimaryKey({QStringLiteral("Nr")})
            .addIndex(QStringLiteral("ByKunde"), {QStringLiteral("KundenNr")});
        DbTableDef towns(QStringLiteral("Orte"));
        towns.addField(QStringLiteral("Plz"), DbFieldType::String, 10)
            .addField(QStringLiteral("Ort"), DbFieldType::String, 30)
            .setPrimaryKey({QStringLiteral("Plz")});
        for (const DbTableDef &def : {customers, orders, towns})
            ASSERT_TRUE(db->createTable(def)) << db->lastError().text().toStdString();
        // The two placeholders take the Aktiv values: true for K1, false for K2.
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Kunden (KundenNr, Name, Ort, Aktiv) VALUES "
                                               "('K1', 'Anna', 'Bern', ?), ('K2', 'Beat', 'Chur', ?)"),
                                {true, false}));
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Orte (Plz, Ort) VALUES ('3000', 'Bern')")));
    }

    void TearDown() override
    {
        // Frames are freed before the data sources they were initialised with, and sources before
        // the tables they wrap. Table settings are freed after the tables.
        frames.clear();
        sources.clear();
        tables.clear();
        FreeTableSettings();
        ResetMessageTexts();
        if (env)
            InstallUserInterface(previousUser);
        env.reset();
        DbEngineTest::TearDown();
    }

    DbTable *openTable(const QString &name, DbDatabase *database = nullptr)
    {
        // Without a database argument the fixture's own is used. A second session's database lets
        // the lock test open the same table twice.
        auto table = std::make_unique<DbTable>(database ? database : db.get());
        table->setObjectName(QStringLiteral("TB_") + name);
        table->setTableName(name);
        // This uses EXPECT rather than ASSERT, so a table that fails to open is still kept and
        // returned, and the test carries on.
        EXPECT_TRUE(table->open()) << table->lastError().text().toStdString();
        tables.push_back(std::move(table));
        return tables.back().get();
    }

    // A shown generic mask frame over the table.
    TZeb_DB_GenericMaskFrame *makeFrame(DbTable *table)
    {
        // The data source has no parent and is owned by sources, which TearDown clears after
        // frames, so it outlives the frame that uses it.
        sources.push_back(std::make_unique<TZebDataSource>(nullptr, table));
        auto frame = std::make_unique<TZeb_DB_GenericMaskFrame>();
        // The frame is sized before InitMaskFrame and shown afterwards, so visibility and focus
        // checks see a live window.
        frame->resize(900, 700);
        frame->InitMaskFrame(sources.back().get(), nullptr, QString());
        frame->show();
        frames.push_back(std::move(frame));
        return frames.back().get();
    }

    tZeb_IniFile *settingsOf(DbTable *table) { return GetTableSettings(table)->MainFile(); }

    QString field(const QString &table, const QString &key, const QString &column)
    {
        // Unquoted names: each engine keeps the tables' names in its own letter case.
        const auto rows = db->selectInternal(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                .arg(column, table,
                     table == QLatin1String("Kunden") ? QStringLiteral("KundenNr") : QStringLiteral("Nr")),
            {key});
        return rows && !rows->isEmpty() ? rows->value(0).value(0).toString() : QStringLiteral("<none>");
    }

    int rows(const QString &table)
    {
        const auto result = db->selectInternal(QStringLiteral("SELECT count(*) FROM %1").arg(table));
        // Returns -1 when the count query fails.
        return result ? result->value(0).value(0).toInt() : -1;
    }

    static TxMaskEdit *edit(QWidget *frame, const QString &fieldName)
    {
        // Matches the exact, case-sensitive object name, and returns null if the frame made no
        // edit for the field.
        return frame->findChild<TxMaskEdit *>(QStringLiteral("DBEdit_") + fieldName);
    }

    // What a user's typing leaves: a new text, marked as modified.
    static void type(TxMaskEdit *control, const QString &text)
    {
        control->SetText(text);
        control->setModified(true);
    }

    static void press(QWidget *control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // The event goes straight to the control rather than through focus handling.
        QApplication::sendEvent(control, &event);
    }

    static bool send(const QString &handler, const QString &command, const QString &parameters = QString(),
                     QString *answer = nullptr)
    {
        QString result;
        // Returns whether some handler took the command. The answer text is copied out only when
        // asked for.
        const bool handled = SendCommandFull(handler, command, parameters, result);
        if (answer)
            *answer = result;
        return handled;
    }

    QString log() const { return ReadUtf8(DefaultLogFileName()); }

    std::unique_ptr<ProgramEnvironment> env;
    ScriptedUser user;
    TUserInterface *previousUser = nullptr;
    std::vector<std::unique_ptr<DbTable>> tables;
    std::vector<std::unique_ptr<TZebDataSource>> sources;
    std::vector<std::unique_ptr<TZeb_DB_GenericMaskFrame>> frames;
};

TEST_P(MaskFrameTest, TheMaskShowsTheRecordAndWritesItBackBeforeThePost)
{
    DbTable *customers = openTable(QStringLiteral("Kunden"));
    auto *frame = makeFrame(customers);
    ASSERT_TRUE(customers->first());
    ASSERT_TRUE(edit(frame, QStringLiteral("Name")));
    EXPECT_EQ(edit(frame, QStringLiteral("Name"))->text().trimmed(), QStringLiteral("Anna"));
    // The boolean field Aktiv is shown as a check box that follows the current record.
    auto *active = frame->findChild<QCheckBox *>(QStringLiteral("DBEdit_Aktiv"));
    ASSERT_TRUE(active);
    EXPECT_TRUE(active->isChecked());
    ASSERT_TRUE(customers->next());
    EXPECT_EQ(edit(frame, QStringLiteral("Name"))->text().trimmed(), QStringLiteral("Beat"));
    EXPECT_FALSE(active->isChecked());
    // The memo lives in the memo strip, bound to the same record.
    auto *memo = frame->findChild<QPlainTextEdit *>(QStringLiteral("DBMemo_1_Notiz"));
    ASSERT_TRUE(memo);

    // A post made by anyone (here the table itself) takes what the controls show.
    ASSERT_TRUE(customers->edit());
    type(edit(frame, QStringLiteral("Name")), QStringLiteral("Bea"));
    active->setChecked(true);
    memo->setPlainText(QStringLiteral("Zeile 1\nZeile 2"));
    // The memo counts as changed through its document's modified flag.
    memo->document()->setModified(true);
    ASSERT_TRUE(customers->post()) << customers->lastError().text().toStdString();
    EXPECT_EQ(field(QStringLiteral("Kunden"), QStringLiteral("K2"), QStringLiteral("Name")), QStringLiteral("Bea"));
    EXPECT_EQ(field(QStringLiteral("Kunden"), QStringLiteral("K2"), QStringLiteral("Notiz")),
              QStringLiteral("Zeile 1\nZeile 2"));
    // Aktiv is checked on the table's field, since the post wrote the check box into it.
    EXPECT_EQ(customers->findField(QStringLiteral("Aktiv"))->asBoolean(), true);
}

// One row of the record cycle: the record before, what the user does, the
// answers given, and what follows.
struct CycleCase {
    const char *name;
    const char *start;   // "browse", or "edit" with the name typed as "Neu"
    const char *command; // a command, or "key:<Qt key>"
    const char *args;
    // Answers queued, in order, for the questions the action asks. Empty means every question gets
    // Yes.
    std::vector<MsgButton> answers;
    int mode;
    DbDataSetState state;
    int rows;
    const char *storedName; // Name of K1 in the database afterwards
    int message;            // a box that must have appeared, 0 for none
    int absent;             // a box that must not have appeared, 0 for none
};

TEST_P(MaskFrameTest, TheRecordCycleFollowsCommandsKeysAndAnswers)
{
    // Example row, Esc answered No: K1 is being edited with Neu typed, Esc brings box 2004 once,
    // and No is answered. The edit is cancelled, so K1 keeps Anna and the frame returns to browse.
    const std::vector<CycleCase> cases{
        {"ADD from browse", "browse", "ADD", "", {}, MASK_INSERT, DbDataSetState::Insert, 2, "Anna", 0, 0},
        {"ADD while editing posts first",
         "edit",
         "ADD",
         "",
         {},
         MASK_INSERT,
         DbDataSetState::Insert,
         2,
         "Neu",
         0,
         2004},
        {"a second EDIT posts", "edit", "EDIT", "", {}, MASK_BROWSE, DbDataSetState::Browse, 2, "Neu", 0, 0},
        {"EDITPOST", "edit", "EDITPOST", "", {}, MASK_BROWSE, DbDataSetState::Browse, 2, "Neu", 0, 0},
        {"Esc answered No cancels",
         "edit",
         "key:Esc",
         "",
         {MsgButton::No},
         MASK_BROWSE,
         DbDataSetState::Browse,
         2,
         "Anna",
         2004,
         0},
        {"Esc answered Yes posts",
         "edit",
         "key:Esc",
         "",
         {MsgButton::Yes},
         MASK_BROWSE,
         DbDataSetState::Browse,
         2,
         "Neu",
         2004,
         0},
        {"F2 edits", "browse", "key:F2", "", {}, MASK_EDIT, DbDataSetState::Edit, 2, "Anna", 0, 0},
        {"F2 while editing posts", "edit", "key:F2", "", {}, MASK_BROWSE, DbDataSetState::Browse, 2, "Neu", 0, 2004},
        {"DELETE NOCONFIRM asks nothing",
         "browse",
         "DELETE",
         "NOCONFIRM",
         {},
         MASK_BROWSE,
         DbDataSetState::Browse,
         1,
         "<none>",
         0,
         2006},
        {"DELETE answered No keeps",
         "browse",
         "DELETE",
         "",
         {MsgButton::No},
         MASK_BROWSE,
         DbDataSetState::Browse,
         2,
         "Anna",
         2006,
         0},
        {"DELETE while editing refused",
         "edit",
         "DELETE",
         "NOCONFIRM",
         {},
         MASK_EDIT,
         DbDataSetState::Edit,
         2,
         "Anna",
         2001,
         0},
    };
    for (const CycleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same two rows and new tables, sources and frames, freed in the
        // same order as in TearDown, so no state passes from one case to the next.
        ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM Kunden")));
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Kunden (KundenNr, Name) VALUES ('K1', 'Anna'), "
                                               "('K2', 'Beat')")));
        frames.clear();
        sources.clear();
        tables.clear();
        DbTable *customers = openTable(QStringLiteral("Kunden"));
        auto *frame = makeFrame(customers);
        ASSERT_TRUE(customers->first());
        // An edit start uses the EDIT command on K1 and types Neu into Name without posting.
        if (QLatin1String(c.start) == QLatin1String("edit")) {
            ASSERT_TRUE(send(frame->HandlerName(), QStringLiteral("EDIT")));
            ASSERT_EQ(customers->state(), DbDataSetState::Edit);
            type(edit(frame, QStringLiteral("Name")), QStringLiteral("Neu"));
        }
        user.boxes.clear();
        user.answers.assign(c.answers.begin(), c.answers.end());
        const QString command = QString::fromLatin1(c.command);
        if (command.startsWith(QLatin1String("key:"))) {
            // Only Esc is named here; any other key case presses F2.
            const int key = command == QLatin1String("key:Esc") ? Qt::Key_Escape : Qt::Key_F2;
            press(edit(frame, QStringLiteral("Name")), key);
        } else {
            // The handled result is not checked, because refused commands are part of the table.
            send(frame->HandlerName(), command, QString::fromLatin1(c.args));
        }
        EXPECT_EQ(frame->Mode(), c.mode);
        EXPECT_EQ(customers->state(), c.state);
        EXPECT_EQ(rows(QStringLiteral("Kunden")), c.rows);
        EXPECT_EQ(field(QStringLiteral("Kunden"), QStringLiteral("K1"), QStringLiteral("Name")),
                  QString::fromLatin1(c.storedName));
        if (c.message)
            EXPECT_EQ(user.count(c.message), 1) << user.boxes.join(QLatin1Char('|')).toStdString();
        if (c.absent)
            EXPECT_EQ(user.count(c.absent), 0) << user.boxes.join(QLatin1Char('|')).toStdString();
        // A case that ends in edit or insert is cancelled, so the table is not left editing when
        // it is freed.
        if (customers->isEditing())
            customers->cancel();
    }
}

TEST_P(MaskFrameTest, ARecordLockedByASecondSessionIsNeitherDeletedNorEdited)
{
    // A second session on the same database edits K1 and so holds it while the frame's table tries
    // to delete and edit it.
    std::unique_ptr<DbDatabase> second = handle->openDatabase();
    ASSERT_TRUE(second);
    DbTable *mine = openTable(QStringLiteral("Kunden"));
    DbTable *theirs = openTable(QStringLiteral("Kunden"), second.get());
    ASSERT_TRUE(theirs->first());
    ASSERT_TRUE(theirs->edit());
    auto *frame = makeFrame(mine);
    ASSERT_TRUE(mine->first());

    QString flags;
    ASSERT_TRUE(send(frame->HandlerName(), QStringLiteral("CHECKACCESS"), QString(), &flags));
    // While K1 is held, CHECKACCESS answers -,0,0. After the other session cancels, it answers an
    // empty string.
    EXPECT_EQ(flags, QStringLiteral("-,0,0"));
    // The delete is refused with box 2000, and both rows stay.
    send(frame->HandlerName(), QStringLiteral("DELETE"), QStringLiteral("NOCONFIRM"));
    EXPECT_EQ(user.count(2000), 1) << user.boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("Kunden")), 2);
    send(frame->HandlerName(), QStringLiteral("EDIT"));
    EXPECT_EQ(mine->state(), DbDataSetState::Browse);
    EXPECT_EQ(frame->Mode(), MASK_BROWSE);
    // UPDATEDATASET naming the table with EDIT is refused the same way.
    send(frame->HandlerName(), QStringLiteral("UPDATEDATASET"), QStringLiteral("Kunden EDIT"));
    EXPECT_EQ(mine->state(), DbDataSetState::Browse);

    // Once the other session lets go, the same command deletes.
    ASSERT_TRUE(theirs->cancel());
    ASSERT_TRUE(send(frame->HandlerName(), QStringLiteral("CHECKACCESS"), QString(), &flags));
    EXPECT_EQ(flags, QString());
    send(frame->HandlerName(), QStringLiteral("DELETE"), QStringLiteral("NOCONFIRM"));
    EXPECT_EQ(rows(QStringLiteral("Kunden")), 1);
}

TEST_P(MaskFrameTest, SwitchesStationListsAndAnEmptyMasterRefuse)
{
    DbTable *customers = openTable(QStringLiteral("Kunden"));
    DbTable *orders = openTable(QStringLiteral("Bestellungen"));
    auto *frame = makeFrame(customers);
    ASSERT_TRUE(customers->first());
    tZeb_IniFile *settings = settingsOf(customers);
    // The station number is written under both SECURITY keys in scrambled form. The test then
    // expects DELETE and EDIT to be refused with box 10011 each, two boxes in all.
    const QString station = QString::number(Identity().stationNumber);
    settings->WriteString(QStringLiteral("SECURITY"), QStringLiteral("DeleteStations"),
                          Scramble(station, SecretKeyFor(QStringLiteral("DeleteStations"))));
    settings->WriteString(QStringLiteral("SECURITY"), QStringLiteral("EditStations"),
                          Scramble(station, SecretKeyFor(QStringLiteral("EditStations"))));
    send(frame->HandlerName(), QStringLiteral("DELETE"), QStringLiteral("NOCONFIRM"));
    EXPECT_EQ(rows(QStringLiteral("Kunden")), 2);
    send(frame->HandlerName(), QStringLiteral("EDIT"));
    EXPECT_EQ(customers->state(), DbDataSetState::Browse);
    EXPECT_EQ(user.count(10011), 2) << user.boxes.join(QLatin1Char('|')).toStdString();

    // NoInsert and NoEdit on the frame refuse ADD and EDIT with their own boxes, 2043 and 2042.
    frame->NoInsert = true;
    send(frame->HandlerName(), QStringLiteral("ADD"));
    EXPECT_EQ(user.count(2043), 1);
    frame->NoEdit = true;
    send(frame->HandlerName(), QStringLiteral("EDIT"));
    EXPECT_EQ(user.count(2042), 1);
    EXPECT_EQ(customers->state(), DbDataSetState::Browse);

    // A detail whose master shows no row takes no new row.
    ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM Orte")));
    DbTable *empty = openTable(QStringLiteral("Orte"));
    // Orders becomes a detail of the emptied Orte by Plz. With no master row, ADD is refused with
    // box 2040 and nothing is inserted.
    orders->setMasterSource(empty);
    orders->setMasterFields(QStringLiteral("Plz"));
    auto *detail = makeFrame(orders);
    send(detail->HandlerName(), QStringLiteral("ADD"));
    EXPECT_EQ(user.count(2040), 1);
    EXPECT_EQ(orders->state(), DbDataSetState::Browse);
}

TEST_P(MaskFrameTest, AnUnchangedInsertIsCancelledOnlyWhenAsked)
{
    DbTable *orders = openTable(QStringLiteral("Bestellungen"));
    auto *frame = makeFrame(orders);
    // With cancelEmptyInsert, an ADD followed by EDITPOST with nothing changed is cancelled and
    // the row count stays the same. Without it, the empty order is stored and the count grows by
    // one.
    for (const bool cancelEmpty : {true, false}) {
        SCOPED_TRACE(cancelEmpty);
        MutableSettings().cancelEmptyInsert = cancelEmpty;
        const int before = rows(QStringLiteral("Bestellungen"));
        send(frame->HandlerName(), QStringLiteral("ADD"));
        ASSERT_EQ(orders->state(), DbDataSetState::Insert);
        send(frame->HandlerName(), QStringLiteral("EDITPOST"));
        EXPECT_EQ(orders->state(), DbDataSetState::Browse);
        EXPECT_EQ(rows(QStringLiteral("Bestellungen")), cancelEmpty ? before : before + 1);
    }
    // Reset to false after the loop, so later tests see the setting off.
    MutableSettings().cancelEmptyInsert = false;
}

TEST_P(MaskFrameTest, CopyTakesTheCopyFieldNamesIntoANewRecordAndInsertsAgain)
{
    DbTable *customers = openTable(QStringLiteral("Kunden"));
    auto *frame = makeFrame(customers);
    // CopyFieldNames lists the fields a copy takes from the current record: here Name and Aktiv,
    // but not Ort.
    settingsOf(customers)->WriteString(QStringLiteral("SETTINGS"), QStringLiteral("CopyFieldNames"),
                                       QStringLiteral("Name,Aktiv"));
    ASSERT_TRUE(customers->first());
    // Yes is queued for box 11013, the question the copy asks.
    user.answers = {MsgButton::Yes};
    send(frame->HandlerName(), QStringLiteral("COPYDATASET"));
    EXPECT_EQ(user.count(11013), 1);
    // Three rows and the insert state: the copy of K1 is stored, and a new insert is open again.
    EXPECT_EQ(rows(QStringLiteral("Kunden")), 3);
    EXPECT_EQ(customers->state(), DbDataSetState::Insert);
    EXPECT_EQ(frame->Mode(), MASK_INSERT);
    const auto copied =
        db->selectInternal(QStringLiteral("SELECT Name, Ort, Aktiv FROM Kunden WHERE KundenNr NOT IN ('K1', 'K2') "
                                          "OR KundenNr IS NULL"));
    ASSERT_TRUE(copied && copied->size() == 1);
    EXPECT_EQ(copied->value(0).value(0).toString(), QStringLiteral("Anna"));
    EXPECT_TRUE(copied->value(0).value(1).toString().isEmpty()); // Ort is not in the list
    EXPECT_TRUE(copied->value(0).value(2).toBool());
}

TEST_P(MaskFrameTest, BusAnswersNamesLocateCancelFilterAndUnknownHandles)
{
    DbTable *customers = openTable(QStringLiteral("Kunden"));
    DbTable *again = openTable(QStringLiteral("Kunden"));
    auto *first = makeFrame(customers);
    auto *second = makeFrame(again);
    // The second frame over a table of the same name gets the handler name with _2 appended.
    EXPECT_EQ(first->HandlerName(), QStringLiteral("Kunden"));
    EXPECT_EQ(second->HandlerName(), QStringLiteral("Kunden_2"));

    QString answer;
    ASSERT_TRUE(
        send(QStringLiteral("Kunden"), QStringLiteral("LOCATEDATASET"), QStringLiteral("KundenNr=K2"), &answer));
    EXPECT_EQ(answer, QStringLiteral("TRUE"));
    EXPECT_EQ(customers->findField(QStringLiteral("Name"))->asString(), QStringLiteral("Beat"));
    EXPECT_EQ(edit(first, QStringLiteral("Name"))->text().trimmed(), QStringLiteral("Beat"));
    ASSERT_TRUE(
        send(QStringLiteral("Kunden"), QStringLiteral("LOCATEDATASET"), QStringLiteral("KundenNr K9"), &answer));
    EXPECT_EQ(answer, QStringLiteral("FALSE"));

    // CANCELFILTER is never reported handled, so every frame hears it.
    ASSERT_TRUE(first->GridFrame()->SetSQLString(QStringLiteral("Name = 'Anna'")));
    ASSERT_TRUE(second->GridFrame()->SetSQLString(QStringLiteral("Name = 'Beat'")));
    ASSERT_TRUE(first->GridFrame()->Filtered());
    // CANCELFILTER sent to every handler reports not handled, yet both frames lose their filters.
    EXPECT_FALSE(send(QStringLiteral("*"), QStringLiteral("CANCELFILTER")));
    EXPECT_FALSE(first->GridFrame()->Filtered());
    EXPECT_FALSE(second->GridFrame()->Filtered());

    // A data set is named by a handle it was given, never by text made up.
    DbTable *towns = openTable(QStringLiteral("Orte"));
    ASSERT_TRUE(towns->first());
    // The handle $999999 was never handed out, so ADD with it is refused, the table stays in
    // browse, and a log line says why.
    send(QStringLiteral("Kunden"), QStringLiteral("ADD"), QStringLiteral("XDATALINK=($999999,Link,Ort)"));
    EXPECT_EQ(customers->state(), DbDataSetState::Browse);
    EXPECT_TRUE(log().contains(QStringLiteral("ADD refused: no live data set"))) << log().toStdString();
    // A handle from DataSetHandle resolves to its table and is the same on a second call. Once the
    // table is destroyed by erasing it from tables, the handle resolves to null.
    const QString handle = DataSetHandle(towns);
    EXPECT_EQ(DataSetForHandle(handle), towns);
    EXPECT_EQ(DataSetHandle(towns), handle);
    tables.erase(std::find_if(tables.begin(), tables.end(), [towns](const auto &t) { return t.get() == towns; }));
    EXPECT_EQ(DataSetForHandle(handle), nullptr);
}

TEST_P(MaskFrameTest, KeysInAMaskField)
{
    DbTable *customers = openTable(QStringLiteral("Kunden"));
    auto *frame = makeFrame(customers);
    ASSERT_TRUE(customers->first());
    TxMaskEdit *name = edit(frame, QStringLiteral("Name"));
    TxMaskEdit *birthday = edit(frame, QStringLiteral("Geburtstag"));
    ASSERT_TRUE(name && birthday);

    // Activating the window and processing events lets focus changes take effect before
    // focusWidget is read.
    frame->activateWindow();
    QApplication::processEvents();
    // Enter moves on to the next field; Up and Down step through the fields,
    // but Up on a first field is swallowed.
    name->setFocus();
    press(name, Qt::Key_Return);
    QWidget *next = frame->focusWidget();
    EXPECT_NE(next, name);
    press(next, Qt::Key_Up);
    EXPECT_EQ(frame->focusWidget(), name);
    // Marked as the first field, Name swallows Up and keeps the focus.
    name->xIsFirstField = true;
    press(name, Qt::Key_Up);
    EXPECT_EQ(frame->focusWidget(), name);
    press(name, Qt::Key_Down);
    EXPECT_EQ(frame->focusWidget(), next);
    // Shift with Down or Up moves through the records while browsing.
    press(name, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(customers->findField(QStringLiteral("KundenNr"))->asString(), QStringLiteral("K2"));
    EXPECT_EQ(name->text().trimmed(), QStringLiteral("Beat"));

    // F2 puts K2 into edit mode; the later F2 posts it.
    press(name, Qt::Key_F2);
    ASSERT_EQ(customers->state(), DbDataSetState::Edit);
    // F9 puts today's date into a date field, F4 clears a field.
    press(birthday, Qt::Key_F9);
    EXPECT_EQ(customers->findField(QStringLiteral("Geburtstag"))->asDate(), QDate::currentDate());
    press(birthday, Qt::Key_F4);
    EXPECT_TRUE(customers->findField(QStringLiteral("Geburtstag"))->isNull());
    // F3 on a date field opens the picker with the field's label.
    user.pickedDate = QDate(2026, 3, 1);
    press(birthday, Qt::Key_F3);
    ASSERT_EQ(user.pickerCaptions.size(), 1);
    EXPECT_TRUE(user.pickerCaptions.first().endsWith(QStringLiteral("setzen")));
    EXPECT_EQ(customers->findField(QStringLiteral("Geburtstag"))->asDate(), QDate(2026, 3, 1));
    // F9 on a text field writes the date as text.
    press(name, Qt::Key_F9);
    EXPECT_EQ(customers->findField(QStringLiteral("Name"))->asString(),
              QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    press(name, Qt::Key_F2);
    EXPECT_EQ(customers->state(), DbDataSetState::Browse);
    // Only the first ten characters, the date part of the stored text, are compared.
    EXPECT_EQ(field(QStringLiteral("Kunden"), QStringLiteral("K2"), QStringLiteral("Geburtstag")).left(10),
              QStringLiteral("2026-03-01"));
}

TEST_P(MaskFrameTest, TheInputFramePagesAndItsCommands)
{
    DbTable *customers = openTable(QStringLiteral("Kunden"));
    auto *frame = makeFrame(customers);
    // The list page takes the table's name, the memo strip one page per memo.
    EXPECT_TRUE(frame->PageControl_B->tabText(0).startsWith(QStringLiteral("Kunden")))
        << frame->PageControl_B->tabText(0).toStdString();
    EXPECT_EQ(frame->MaskDBMemoFrame1->Pages->count(), 1);
    // A second mask page; pages are found by caption or by their "TS_" name.
    auto *extra = new QWidget;
    extra->setObjectName(QStringLiteral("TS_Extra"));
    frame->PageControl_A->addTab(extra, QStringLiteral("&Weitere [F5]"));
    const struct {
        const char *argument;
        int page;
    } pages[] = {{"Weitere", 1}, {"Kunden", 0}, {"Extra", 1}, {"Unbekannt", 0}, {"Weitere;x", 1}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.argument);
        EXPECT_TRUE(send(frame->HandlerName(), QStringLiteral("ACTIVATE_TS"), QString::fromLatin1(p.argument)));
        EXPECT_EQ(frame->PageControl_A->currentIndex(), p.page);
    }
    // The loop ends on page 1. With two pages, NEXTTAB wraps to 0 and PREVTAB wraps back to 1.
    EXPECT_TRUE(send(frame->HandlerName(), QStringLiteral("NEXTTAB")));
    EXPECT_EQ(frame->PageControl_A->currentIndex(), 0);
    EXPECT_TRUE(send(frame->HandlerName(), QStringLiteral("PREVTAB")));
    EXPECT_EQ(frame->PageControl_A->currentIndex(), 1);

    // A command to every handler still reaches those after the memo strip.
    TZeb_DB_GenericMaskFrame *later = makeFrame(openTable(QStringLiteral("Orte")));
    ASSERT_TRUE(later->GridFrame()->SetSQLString(QStringLiteral("Ort = 'Bern'")));
    send(QStringLiteral("*"), QStringLiteral("CANCELFILTER"));
    EXPECT_FALSE(later->GridFrame()->Filtered());

    // OPTIMIZEFRAME: two thirds of what the tool bar leaves.
    frame->resize(900, 900);
    QApplication::processEvents();
    EXPECT_TRUE(send(frame->HandlerName(), QStringLiteral("OPTIMIZEFRAME")));
    // The first splitter pane gets two thirds of the height the tool bar leaves. With a 30-pixel
    // tool bar, (900 - 30) * 2 / 3 = 580.
    EXPECT_EQ(frame->Splitter1->sizes().value(0), (900 - frame->ToolBar1->height()) * 2 / 3);
}

TEST_P(MaskFrameTest, SearchModeLaysEntriesOverTheFieldsAndTheGridRunsTheirStatement)
{
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Kunden (KundenNr, Name, Ort) VALUES "
                                           "('K3', 'Anton', 'Zug'), ('K4', 'Berta', 'Bern')")));
    DbTable *customers = openTable(QStringLiteral("Kunden"));
    auto *frame = makeFrame(customers);
    // The sort order under SQLUPDATE is appended to the search statement, with desc written as
    // DESC.
    settingsOf(customers)->WriteString(QStringLiteral("SQLUPDATE"), QStringLiteral("SortOrder"),
                                       QStringLiteral("\"Name\" desc"));
    ASSERT_TRUE(customers->first());

    send(frame->HandlerName(), QStringLiteral("SEARCH"));
    EXPECT_TRUE(frame->InSearchMode());
    EXPECT_EQ(frame->Mode(), MASK_SEARCH);
    // Search mode disables adding.
    EXPECT_FALSE(frame->Action_Add->isEnabled());
    // Entries are named "_" + field key + "_" + number; "ß" is written out.
    auto entryOf = [frame](const QString &key) -> TxMaskEdit * {
        // Fails if two entries match the key, so each field has exactly one entry.
        TxMaskEdit *found = nullptr;
        for (TxMaskEdit *entry : frame->findChildren<TxMaskEdit *>()) {
            if (entry->objectName().startsWith(QLatin1Char('_') + key + QLatin1Char('_'))) {
                EXPECT_FALSE(found) << "two entries for " << key.toStdString();
                found = entry;
            }
        }
        return found;
    };
    TxMaskEdit *nameEntry = entryOf(QStringLiteral("name"));
    TxMaskEdit *townEntry = entryOf(QStringLiteral("ort"));
    ASSERT_TRUE(nameEntry && townEntry);
    ASSERT_TRUE(entryOf(QStringLiteral("strasse")));
    // SearchEntryField turns the entry name back into the field key.
    EXPECT_EQ(SearchEntryField(nameEntry->objectName()), QStringLiteral("name"));
    EXPECT_TRUE(nameEntry->isVisible());
    // The memo edit is hidden while searching.
    EXPECT_FALSE(frame->findChild<QPlainTextEdit *>(QStringLiteral("DBMemo_1_Notiz"))->isVisible());
    nameEntry->SetText(QStringLiteral("An"));
    nameEntry->setModified(true);
    // The empty town entry narrows nothing: only Name beginning with An decides which rows are
    // shown.
    townEntry->SetText(QString());
    const QString sql = frame->SearchStatement();
    EXPECT_TRUE(sql.endsWith(QStringLiteral(" ORDER BY \"Name\" DESC"))) << sql.toStdString();

    // F2 in an entry runs the search in the grid and leaves search mode.
    press(nameEntry, Qt::Key_F2);
    EXPECT_FALSE(frame->InSearchMode());
    EXPECT_FALSE(nameEntry->isVisible());
    EXPECT_TRUE(frame->Action_Add->isEnabled());
    TXDGridEditFrame *grid = frame->GridFrame();
    QStringList shown;
    ASSERT_TRUE(grid->DataSet());
    // Column 1 of each row is Name. The names starting with An come in descending order, Anton
    // before Anna.
    const auto shownRows = grid->DataSet()->readRows(0, 10);
    ASSERT_TRUE(shownRows);
    for (const QVariantList &row : *shownRows)
        shown << row.value(1).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Anton"), QStringLiteral("Anna")}))
        << sql.toStdString() << user.boxes.join(QLatin1Char('|')).toStdString();

    // The criteria stay for the next search, and the same entries come back.
    send(frame->HandlerName(), QStringLiteral("SEARCH"));
    EXPECT_EQ(entryOf(QStringLiteral("name")), nameEntry);
    // The kept criterion may carry * wildcards, so they are removed before comparing.
    EXPECT_EQ(nameEntry->text().trimmed().remove(QLatin1Char('*')), QStringLiteral("An"));
    // CANCELFILTER ends search mode and clears the grid's copy or filter.
    send(frame->HandlerName(), QStringLiteral("CANCELFILTER"));
    EXPECT_FALSE(frame->InSearchMode());
    EXPECT_FALSE(grid->IsCopyOrFiltered());
}

TEST_P(MaskFrameTest, LayoutValuesComeBackWithRealSizesAndAClampedGridWidth)
{
    DbTable *customers = openTable(QStringLiteral("Kunden"));
    auto *frame = makeFrame(customers);
    frame->Splitter1->setSizes({420, 200});
    QApplication::processEvents();
    const QList<int> before = frame->Splitter1->sizes();
    // A hidden list is shown again before the sizes are written.
    frame->Action_ShowDBList->setChecked(false);
    QApplication::processEvents();
    // Destroying the frame writes its layout to the desktop settings under Zeb_DB_MaskInputFrame.
    frames.clear();
    tZeb_IniFile *desktop = DesktopIniFile();
    const QString section = QStringLiteral("Zeb_DB_MaskInputFrame");
    EXPECT_EQ(desktop->ReadInteger(section, QStringLiteral("PageControl_A_Height"), -1), before.value(0));
    EXPECT_GT(desktop->ReadInteger(section, QStringLiteral("PageControl_B_Height"), -1), 0);

    // A split grid narrower than the minimum comes back at the minimum.
    desktop->WriteInteger(section, QStringLiteral("Splitter0"), 120);
    sources.push_back(std::make_unique<TZebDataSource>(nullptr, customers));
    auto next = std::make_unique<TZeb_DB_GenericMaskFrame>();
    // A second pane in Splitter0 gives the splitter a split to size.
    new QWidget(next->Splitter0);
    next->resize(1000, 700);
    next->InitMaskFrame(sources.back().get(), nullptr, QString());
    next->show();
    QApplication::processEvents();
    // The PageControl_A height stored from the first frame is applied to the new frame's
    // Splitter1.
    EXPECT_EQ(next->Splitter1->sizes().value(0), before.value(0));
    EXPECT_EQ(next->Splitter0->sizes().value(0), 300);
}

KALVO_INSTANTIATE_ENGINES(MaskFrameTest);

} // namespace
