/*
 * Exercises the masked edit control, first unbound and then bound to a field of an SQLite table.
 * The unbound tests drive a TxMaskEdit directly: its history stack, its change signal, numbers
 * under a picture, the pick lists opened by keys, and the list and history files. BoundMaskEdit
 * creates the table Adressen and an INI settings file in a scoped work directory. `bound` places a
 * TXDbMaskEdit on a key-recording panel, binds it to a field and styles it from those settings, so
 * each bound test writes its settings before calling `bound`. ScriptedPicks answers pick lists
 * through a hook while it lives, so list keys can be checked without a window.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_UserInterface.h"
#include "data/engine/Zeb_DbTable.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_FieldConfigControls.h"
#include "ui/Zeb_MaskEdit.h"

#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <memory>

namespace {

// Answers every pick list with the row of the first entry that starts with
// `pick` and counts the lists shown; `remove` is deleted first, as Delete in
// the window would.
struct ScriptedPicks {
    // Installs the hook for the object's lifetime. The lambda captures this, so the object must
    // outlive every list shown through it.
    explicit ScriptedPicks(QString pickText, QString removeText = QString())
        : pick(std::move(pickText)), remove(std::move(removeText))
    {
        SetListChoiceHook([this](QStringList &items, const QString &) -> std::optional<int> {
            ++shown;
            // The items are recorded before `remove` is taken out, so lastItems shows the list as
            // offered. With pick Assam and remove Sencha, lastItems is {Sencha, Assam}, and the
            // returned row is 0, the index of Assam in the shortened list.
            lastItems = items;
            if (!remove.isEmpty())
                items.removeAll(remove);
            for (int i = 0; i < items.size(); ++i) {
                if (items.at(i).startsWith(pick))
                    return i;
            }
            return std::nullopt;
        });
    }
    // Clears the hook, so later tests get no scripted answers from an object that no longer
    // exists.
    ~ScriptedPicks() { SetListChoiceHook({}); }

    QString pick;
    QString remove;
    int shown = 0;
    QStringList lastItems;
};

// A panel that records the keys its fields pass on.
class KeyRecorder : public QWidget {
public:
    QList<int> keys;

protected:
    // Stores the key and does not pass it on, so keys that a child edit forwards end here and can
    // be compared.
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

class BoundMaskEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here stops SetUp, and the test body then does not run.
        ASSERT_TRUE(handle.ok()) << handle.error().toStdString();
        db = handle.openDatabase();
        ASSERT_TRUE(db);
        DbTableDef def(QStringLiteral("Adressen"));
        def.addField(QStringLiteral("Nr"), DbFieldType::Integer)
            .addField(QStringLiteral("Anrede"), DbFieldType::String, 12)
            .addField(QStringLiteral("Notiz"), DbFieldType::String, 12)
            .addField(QStringLiteral("Betrag"), DbFieldType::Money)
            .addField(QStringLiteral("Datum"), DbFieldType::Date)
            .setPrimaryKey({QStringLiteral("Nr")});
        ASSERT_TRUE(db->createTable(def));
        table = std::make_unique<DbTable>(db.get());
        table->setTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(table->open());
        settings = std::make_unique<tZeb_IniFile>(work.filePath(QStringLiteral("Adressen.INI")), true, false, false);
    }

    // A bound field styled from the settings, on the recording panel.
    TXDbMaskEdit *bound(const QString &field)
    {
        // The panel is the parent and deletes the edit. As the last member, the panel is destroyed
        // first, before the table and database the edit is bound to.
        auto *edit = new TXDbMaskEdit(&panel);
        edit->setObjectName(QStringLiteral("ED_") + field);
        BindControl(edit, table.get(), field);
        ApplyFieldStyle(edit, settings.get(), ReadMaskDefaults(panel.font()));
        return edit;
    }

    ScopedWorkDir work;
    TestDatabaseHandle handle{DbEngine::Sqlite};
    std::unique_ptr<DbDatabase> db;
    std::unique_ptr<DbTable> table;
    std::unique_ptr<tZeb_IniFile> settings;
    KeyRecorder panel;
};

} // namespace

TEST(MaskEdit, HistoryDropsTheOldestForSpaceThenMovesTheRepeatToTheTop)
{
    TxMaskEdit edit;
    // Stack size 3 with a full history {A, B, C}: pushing B drops the oldest entry, C, to make
    // room, and moves the repeated B from its place to the top, giving {B, A}. D then fills the
    // third slot.
    edit.SetInputStackSize(3);
    edit.SetHistory({"A", "B", "C"});
    edit.SetText(QStringLiteral("B"));
    edit.PushHistory();
    EXPECT_EQ(edit.History(), (QStringList{"B", "A"}));
    edit.SetText(QStringLiteral("D"));
    edit.PushHistory();
    EXPECT_EQ(edit.History(), (QStringList{"D", "B", "A"}));
    // Password input keeps nothing.
    edit.setEchoMode(QLineEdit::Password);
    edit.SetText(QStringLiteral("geheim"));
    edit.PushHistory();
    EXPECT_EQ(edit.History(), (QStringList{"D", "B", "A"}));
}

TEST(MaskEdit, SettingTheTextFiresTheChangeOnceAndNotFromItsOwnHandler)
{
    TxMaskEdit edit;
    int changes = 0;
    // The handler calls SetText again from inside Changed. The test expects that nested call to
    // change the text but not to emit Changed a second time.
    QObject::connect(&edit, &TxMaskEdit::Changed, &edit, [&] {
        ++changes;
        edit.SetText(edit.text().toUpper()); // a handler that sets the text again
    });
    edit.SetText(QStringLiteral("tee"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit.text(), QStringLiteral("TEE"));
    // Typed input emits Changed once more, and again the handler's own SetText adds no further
    // emission.
    QTest::keyClick(&edit, Qt::Key_X);
    EXPECT_EQ(changes, 2);
}

TEST(MaskEdit, NumbersUnderTheMask)
{
    TxMaskEdit edit;
    // The test expects the picture's comma to mark the thousands group and its point the decimals,
    // shown as point and comma, so 1234.5 becomes 1.234,50 with both decimal places filled.
    edit.SetPicture(QStringLiteral("##,###.##"), TPictureKind::Double);
    edit.SetNumber(1234.5);
    EXPECT_EQ(edit.text(), QStringLiteral("1.234,50"));
    EXPECT_DOUBLE_EQ(edit.AsFloat(), 1234.5);
    // AsInteger rounds 1234.5 up to 1235 rather than truncating it.
    EXPECT_EQ(edit.AsInteger(), 1235);
    edit.SetPicture(QString(), TPictureKind::String);
    // Without a picture, the number is shown rounded to a whole number: 2.6 gives 3.
    edit.SetNumber(2.6);
    EXPECT_EQ(edit.text(), QStringLiteral("3"));
    // Reading ignores the blanks and takes the comma as the decimal sign.
    edit.SetText(QStringLiteral(" 1 234,5"));
    EXPECT_DOUBLE_EQ(edit.AsFloat(), 1234.5);
    // The flag is set first; with it set, SetAutoIncValue writes 17 as the text.
    edit.xAutoIncEnable = true;
    edit.SetAutoIncValue(17);
    EXPECT_EQ(edit.text(), QStringLiteral("17"));
}

TEST(MaskEdit, KeysOpenTheListsAndTakeTheValueBeforeTheComment)
{
    ScopedWorkDir work;
    TxMaskEdit edit;
    edit.SetInputStackSize(5);
    edit.SetHistory({"Sencha", "Assam"});
    edit.SetDefaultList({"A~Alpha", "B=Beta", "[$CURRENTUSER]"});
    {
        ScriptedPicks picks(QStringLiteral("A~"));
        // Shift+Down opens the default list. Choosing A~Alpha puts only the part before the tilde
        // into the field.
        QTest::keyClick(&edit, Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(picks.shown, 1);
        EXPECT_EQ(edit.text(), QStringLiteral("A"));
    }
    {
        // Picking the entry that starts with [$ expands the placeholder. The test expects the
        // current user to be TESTER.
        ScriptedPicks picks(QStringLiteral("[$"));
        QTest::keyClick(&edit, Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(edit.text(), QStringLiteral("TESTER"));
    }
    {
        // Deleting an entry in the window shortens the history.
        ScriptedPicks picks(QStringLiteral("Assam"), QStringLiteral("Sencha"));
        // Ctrl+Down opens the history instead. Removing Sencha in the list also removes it from
        // the edit's history, leaving {Assam}.
        QTest::keyClick(&edit, Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(picks.lastItems, (QStringList{"Sencha", "Assam"}));
        EXPECT_EQ(edit.text(), QStringLiteral("Assam"));
        EXPECT_EQ(edit.History(), QStringList{"Assam"});
    }
    {
        ScriptedPicks picks(QStringLiteral("B"));
        // With xDisableDefaultStack set, Shift+Down shows no list and the text stays as it was.
        edit.xDisableDefaultStack = true;
        QTest::keyClick(&edit, Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(picks.shown, 0);
        EXPECT_EQ(edit.text(), QStringLiteral("Assam"));
    }
    // F4 clears the field without any list being shown.
    QTest::keyClick(&edit, Qt::Key_F4);
    EXPECT_EQ(edit.text(), QString());
}

TEST(MaskEdit, ListAndHistoryFiles)
{
    ScopedWorkDir work;
    TxMaskEdit edit;
    // With a stack of 2, loading a missing file leaves the history empty, and loading a three-line
    // file keeps only its first two lines.
    edit.SetInputStackSize(2);
    edit.LoadHistory(work.filePath(QStringLiteral("fehlt.txt")));
    EXPECT_TRUE(edit.History().isEmpty());
    WriteUtf8(work.filePath(QStringLiteral("h.txt")), QStringLiteral("eins\nzwei\ndrei\n"));
    edit.LoadHistory(work.filePath(QStringLiteral("h.txt")));
    EXPECT_EQ(edit.History(), (QStringList{"eins", "zwei"}));
    // Saving writes one entry per line with a final line break, brackets included, and another
    // edit reads the same list back.
    edit.SetDefaultList({"Herr", "[Frau]"});
    edit.SaveDefaultList(work.filePath(QStringLiteral("d.txt")));
    EXPECT_EQ(ReadUtf8(work.filePath(QStringLiteral("d.txt"))), QStringLiteral("Herr\n[Frau]\n"));
    TxMaskEdit other;
    other.LoadDefaultList(work.filePath(QStringLiteral("d.txt")));
    EXPECT_EQ(other.DefaultList(), (QStringList{"Herr", "[Frau]"}));
}

TEST_F(BoundMaskEdit, EnterInAnEmptyFieldPicksAndWritesTheValueWithoutBrackets)
{
    // The INPUTDEFAULTS entry for the field is a comma-separated list. Styling turns it into the
    // edit's default list with the brackets kept.
    settings->WriteString(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Anrede"),
                          QStringLiteral("Herr,Frau,[Firma]"));
    TXDbMaskEdit *edit = bound(QStringLiteral("Anrede"));
    EXPECT_EQ(edit->DefaultList(), (QStringList{"Herr", "Frau", "[Firma]"}));
    EXPECT_EQ(edit->getDatasetState(), QStringLiteral("browse"));
    ScriptedPicks picks(QStringLiteral("[Firma"));
    QTest::keyClick(edit, Qt::Key_Return); // browsing: no list
    EXPECT_EQ(picks.shown, 0);
    // Only after the table enters insert mode does Return in the empty field open the list.
    ASSERT_TRUE(table->insert());
    EXPECT_EQ(edit->getDatasetState(), QStringLiteral("insert"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(picks.shown, 1);
    // The chosen [Firma] reaches both the field and the edit without its brackets.
    EXPECT_EQ(table->fieldByName(QStringLiteral("Anrede"))->asString(), QStringLiteral("Firma"));
    EXPECT_EQ(edit->text(), QStringLiteral("Firma"));
    // A field with text: Enter is only Enter.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(picks.shown, 1);
    table->cancel();
    TXDbMaskEdit unbound;
    // An edit bound to no table reports inactive.
    EXPECT_EQ(unbound.getDatasetState(), QStringLiteral("inactive"));
}

TEST_F(BoundMaskEdit, TheMarkedDefaultIsWrittenOnInsertWithItsPlaceholderExpanded)
{
    // A bracketed first entry marks the default: [$DATE] expands to today's date in dd.MM.yyyy
    // form, and [Firma] becomes Firma.
    settings->WriteString(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Notiz"), QStringLiteral("[$DATE],gestern"));
    settings->WriteString(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Anrede"), QStringLiteral("[Firma],Herr"));
    TXDbMaskEdit *note = bound(QStringLiteral("Notiz"));
    TXDbMaskEdit *salutation = bound(QStringLiteral("Anrede"));
    ASSERT_TRUE(table->insert());
    // SetDefaultValue writes the marked default into the field and reports success.
    EXPECT_TRUE(note->SetDefaultValue());
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(table->fieldByName(QStringLiteral("Notiz"))->asString(), today);
    // The settings' default and the edit's default follow the same rule: a
    // list may begin with its default.
    table->fieldByName(QStringLiteral("Anrede"))->clear();
    // ApplyInputDefault reads the list from the settings rather than from the edit, and writes the
    // same value.
    EXPECT_TRUE(ApplyInputDefault(salutation, settings.get(), table.get()));
    EXPECT_EQ(table->fieldByName(QStringLiteral("Anrede"))->asString(), QStringLiteral("Firma"));
    table->fieldByName(QStringLiteral("Anrede"))->clear();
    EXPECT_TRUE(salutation->SetDefaultValue());
    EXPECT_EQ(table->fieldByName(QStringLiteral("Anrede"))->asString(), QStringLiteral("Firma"));
    table->cancel();
}

TEST_F(BoundMaskEdit, DisabledDefaultsOpenNothing)
{
    settings->WriteString(QStringLiteral("INPUTDEFAULTS"), QStringLiteral("Anrede"), QStringLiteral("Herr,Frau"));
    TXDbMaskEdit *edit = bound(QStringLiteral("Anrede"));
    edit->xDisableDefaultStack = true;
    ScriptedPicks picks(QStringLiteral("Herr"));
    ASSERT_TRUE(table->insert());
    // While defaults are disabled, F3, Return and Shift+Down open no list, and the field stays
    // null.
    QTest::keyClick(edit, Qt::Key_F3);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(picks.shown, 0);
    EXPECT_TRUE(table->fieldByName(QStringLiteral("Anrede"))->isNull());
    table->cancel();
}

TEST_F(BoundMaskEdit, ADoubleClickWhileEditingReachesThePanelAsF3)
{
    TXDbMaskEdit *edit = bound(QStringLiteral("Datum"));
    // In browse mode a double click passes nothing to the panel.
    QTest::mouseDClick(edit, Qt::LeftButton);
    EXPECT_TRUE(panel.keys.isEmpty());
    // If edit is refused on the empty table, insert gives the editing state instead.
    ASSERT_TRUE(table->edit() || table->insert());
    QTest::mouseDClick(edit, Qt::LeftButton);
    // While editing, the double click reaches the parent panel as a single F3 key press.
    EXPECT_EQ(panel.keys, QList<int>{Qt::Key_F3});
    table->cancel();
}

TEST_F(BoundMaskEdit, ADateFieldWithoutMaskIsEditedInItsDisplayFormat)
{
    // A display format the mask can represent becomes the edit mask: dd.mmm.yyyy gives
    // dd,nnn,yyyy, and the text is then taken in that form, with the month as a name.
    settings->WriteString(QStringLiteral("FIELDFORMAT"), QStringLiteral("Datum"), QStringLiteral("dd.mmm.yyyy~<"));
    TXDbMaskEdit *date = bound(QStringLiteral("Datum"));
    EXPECT_EQ(date->Picture().Mask(), QStringLiteral("dd,nnn,yyyy"));
    ASSERT_TRUE(table->insert());
    date->SetText(QStringLiteral("14.Apr.1998"));
    EXPECT_EQ(date->text(), QStringLiteral("14.Apr.1998"));
    EXPECT_TRUE(WriteControlToField(date));
    EXPECT_EQ(table->fieldByName(QStringLiteral("Datum"))->asDate(), QDate(1998, 4, 14));
    table->cancel();

    // A display format the mask cannot edit leaves the date mask in place.
    settings->WriteString(QStringLiteral("FIELDFORMAT"), QStringLiteral("Datum"), QStringLiteral("d/M/y"));
    EXPECT_EQ(bound(QStringLiteral("Datum"))->Picture().Mask(), QStringLiteral("dd,mm,yyyy"));
}

TEST_F(BoundMaskEdit, MaskValueAndLabelComeFromTheField)
{
    settings->WriteString(QStringLiteral("FIELD-Betrag"), QStringLiteral("PictureMask"), QStringLiteral("##,###.##"));
    TXDbMaskEdit *amount = bound(QStringLiteral("Betrag"));
    TXDbMaskEdit *date = bound(QStringLiteral("Datum"));
    EXPECT_EQ(date->Picture().Mask(), QStringLiteral("dd,mm,yyyy"));
    // A date field gets the date mask and shaped carets and starts in insert mode. Each Insert key
    // toggles the mode, so the second press restores it.
    EXPECT_TRUE(date->ShapedCarets());
    EXPECT_TRUE(date->InsertMode());
    QTest::keyClick(date, Qt::Key_Insert);
    EXPECT_FALSE(date->InsertMode());
    QTest::keyClick(date, Qt::Key_Insert);
    ASSERT_TRUE(table->insert());
    amount->SetText(QStringLiteral("1.234,5"));
    EXPECT_TRUE(WriteControlToField(amount));
    EXPECT_DOUBLE_EQ(table->fieldByName(QStringLiteral("Betrag"))->asFloat(), 1234.5);
    date->SetText(QStringLiteral("14.04.1998"));
    EXPECT_TRUE(WriteControlToField(date));
    EXPECT_EQ(table->fieldByName(QStringLiteral("Datum"))->asDate(), QDate(1998, 4, 14));
    // 31.02.1998 is not a valid date, so WriteControlToField fails and 14.04.1998 stays stored.
    date->SetText(QStringLiteral("31.02.1998"));
    EXPECT_FALSE(WriteControlToField(date)); // refused, the field keeps its value
    EXPECT_EQ(table->fieldByName(QStringLiteral("Datum"))->asDate(), QDate(1998, 4, 14));
    table->cancel();

    // The label's text looks like a control name, so UpdateLabelCaption replaces it with the bound
    // field name, showing the underscore as a blank. Once the label has text of its own, it is
    // left alone.
    auto *label = new QLabel(QStringLiteral("ED_Anrede1"), &panel);
    TXDbMaskEdit *salutation = bound(QStringLiteral("Anrede"));
    // Rebinding to Anrede_Kunde supplies the field name that the caption is made from.
    BindControl(salutation, table.get(), QStringLiteral("Anrede_Kunde"));
    label->setBuddy(salutation);
    salutation->UpdateLabelCaption();
    EXPECT_EQ(label->text(), QStringLiteral("Anrede Kunde"));
    label->setText(QStringLiteral("Anrede:"));
    salutation->UpdateLabelCaption();
    EXPECT_EQ(label->text(), QStringLiteral("Anrede:"));
}
