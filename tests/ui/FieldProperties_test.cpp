/*
 * Tests TZeb_FieldPropertyFrame, the field property editor, on a generic mask built over a
 * six-field table called Kunden, once for each database engine. openMask writes the table's
 * settings file, builds and shows the mask, then flushes what building filled in. Because of that
 * flush, keysOf before and after an edit and diff show only what Apply wrote. While an editor
 * exists, saving of the table settings is switched off, and Apply merges into the file on disk
 * instead of overwriting it. Further tests cover SectionOf, the modal PickFields dialog,
 * ReadDistinctFieldValues and the data link editor. The modal dialogs are driven by a QTimer from
 * inside their own event loop.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Startup.h"
#include "data/Zeb_DataSource.h"
#include "data/Zeb_FieldConfigInput.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/FormTestSupport.h"
#include "tests/data/support/DbTestEnv.h"
#include "ui/Zeb_CheckListBoxFrame.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_DB_MaskInputFrameUnit.h"
#include "ui/Zeb_FieldConfigControls.h"
#include "ui/Zeb_FieldListDialog.h"
#include "ui/Zeb_FieldPropertyFrame.h"
#include "ui/Zeb_MaskEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <map>

namespace {

// Every key of a settings file as "SECTION/key=value".
std::map<QString, QString> keysOf(const QString &fileName)
{
    // The file is read into one map for comparing snapshots.
    tZeb_IniFile file(fileName, true, true, false);
    std::map<QString, QString> keys;
    for (const QString &section : file.ReadSections())
        for (const QString &key : file.ReadSection(section))
            keys[section.toUpper() + QLatin1Char('/') + key] = file.ReadString(section, key, QString());
    return keys;
}

// What changed between two key sets: "+K=V" added or changed, "-K" removed.
QStringList diff(const std::map<QString, QString> &before, const std::map<QString, QString> &after)
{
    // Example: with before {A=1, B=2} and after {A=3, C=4}, the result is "+A=3", "+C=4", "-B".
    QStringList changes;
    for (const auto &[key, value] : after) {
        auto old = before.find(key);
        if (old == before.end() || old->second != value)
            changes << QLatin1Char('+') + key + QLatin1Char('=') + value;
    }
    for (const auto &[key, value] : before)
        if (!after.count(key))
            changes << QLatin1Char('-') + key;
    // '+' sorts before '-', so additions and changes come first, followed by removals, which gives
    // one fixed text to compare.
    changes.sort();
    return changes;
}

class FieldPropertiesTest : public DbEngineTest {
protected:
    // Skipped engines return before any table or environment is made, so the test body sees
    // IsSkipped() itself.
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Station 1 is an administrator station, which enables the editor's security page.
        env = std::make_unique<ProgramEnvironment>(ProgramFiles{QStringLiteral("[SECURITY]\r\nADMINSTATION=1\r\n")});
        // Aktiv is the only boolean field and is shown as a check box, which matters for the
        // choice of the last field.
        DbTableDef customers(QStringLiteral("Kunden"));
        customers.addField(QStringLiteral("KundenNr"), DbFieldType::String, 10)
            .addField(QStringLiteral("Name"), DbFieldType::String, 40)
            .addField(QStringLiteral("Ort"), DbFieldType::String, 30)
            .addField(QStringLiteral("Aktiv"), DbFieldType::Boolean)
            .addField(QStringLiteral("Strasse"), DbFieldType::String, 30)
            .addField(QStringLiteral("Plz"), DbFieldType::String, 10)
            .setPrimaryKey({QStringLiteral("KundenNr")});
        ASSERT_TRUE(db->createTable(customers)) << db->lastError().text().toStdString();
        // The data set is named TB_Kunden and opened on the table created above.
        table = std::make_unique<DbTable>(db.get());
        table->setObjectName(QStringLiteral("TB_Kunden"));
        table->setTableName(QStringLiteral("Kunden"));
        ASSERT_TRUE(table->open());
    }
    void TearDown() override
    {
        // Releases in the reverse order of building: the mask uses the source and the source wraps
        // the table. The settings are freed before the environment.
        mask.reset();
        source.reset();
        table.reset();
        FreeTableSettings();
        env.reset();
        DbEngineTest::TearDown();
    }
    // The settings file is written first, then the mask is built over the table.
    void openMask(const QString &settingsText)
    {
        // The settings must be on disk before InitMaskFrame reads them.
        WriteUtf8(TableSettingsDir() + QStringLiteral("Kunden.INI"), settingsText);
        source = std::make_unique<TZebDataSource>(nullptr, table.get());
        mask = std::make_unique<TZeb_DB_GenericMaskFrame>();
        mask->resize(900, 600);
        mask->InitMaskFrame(source.get(), nullptr, QString());
        mask->show();
        // What building the mask filled in (captions, widths) is on disk
        // before the test looks, so only the editor's changes remain.
        ASSERT_TRUE(GetTableSettings(table.get())->MainFile()->UpdateFile());
    }
    // The settings file behind the table, which is both read and written by these tests.
    QString fileName() const { return GetTableSettings(table.get())->MainFile()->FileName(); }
    // Returns the first data control bound to the field, or nullptr.
    QWidget *control(const QString &field) const
    {
        for (QWidget *c : mask->DataControls())
            if (GetControlFieldName(c) == field)
                return c;
        return nullptr;
    }
    // Moves the controls of the fields into a new group box on the mask page.
    QGroupBox *box(const QString &name, const QString &title, const QStringList &fields)
    {
        // The fields must be non-empty and each must have a control. The box goes onto the page of
        // the first field.
        QWidget *page = control(fields.first())->parentWidget();
        auto *group = new QGroupBox(title, page);
        group->setObjectName(name);
        for (const QString &field : fields)
            control(field)->setParent(group);
        return group;
    }

    std::unique_ptr<ProgramEnvironment> env;
    std::unique_ptr<DbTable> table;
    std::unique_ptr<TZebDataSource> source;
    std::unique_ptr<TZeb_DB_GenericMaskFrame> mask;
};

} // namespace

// Each case reopens the mask on the base settings plus its own lines, applies one edit and
// compares the exact set of keys that changed.
TEST_P(FieldPropertiesTest, EditsWriteOnlyTheChangedKeys)
{
    using Edit = std::function<void(TZeb_FieldPropertyFrame &)>;
    struct Case {
        const char *name;
        QString settings; // lines after those of [FIELD-Name]
        Edit edit;
        QStringList changes;
    };
    // The list caption of Name, against which the mask caption is compared.
    const QString base = QStringLiteral("[FIELD-Name]\r\nCaption=Name\r\n");
    // Rules the cases pin down: a mask caption equal to the list caption removes its key, and bold
    // off writes "-Bold,-Italic". ConfirmChange off writes an empty value, while an emptied hint
    // removes its key. Newlines and ';' in a hint become ',', defaults are sorted and
    // deduplicated, "2;5" is stored as "2,5", and skipping a field writes TabStop=0.
    const Case table[] = {
        {"nothing", QString(), [](TZeb_FieldPropertyFrame &) {}, {}},
        {"mask caption",
         QString(),
         [](TZeb_FieldPropertyFrame &f) { f.MaskCaption()->setText(QStringLiteral("Kundenname")); },
         {"+MASKFIELDNAMES/Name=Kundenname"}},
        {"mask caption back to the list caption",
         QStringLiteral("[MASKFIELDNAMES]\r\nName=Alt\r\n"),
         [](TZeb_FieldPropertyFrame &f) { f.MaskCaption()->setText(QStringLiteral("Name")); },
         {"-MASKFIELDNAMES/Name"}},
        {"bold off",
         QString(),
         [](TZeb_FieldPropertyFrame &f) { f.Bold()->setChecked(false); },
         {"+FIELD-NAME/FontStyle=-Bold,-Italic"}},
        {"italic on",
         QString(),
         [](TZeb_FieldPropertyFrame &f) { f.Italic()->setChecked(true); },
         {"+FIELD-NAME/FontStyle=Bold,Italic"}},
        {"confirm on",
         QString(),
         [](TZeb_FieldPropertyFrame &f) { f.ConfirmChange()->setChecked(true); },
         {"+FIELD-NAME/ConfirmChange=1"}},
        {"confirm off",
         QStringLiteral("ConfirmChange=1\r\n"),
         [](TZeb_FieldPropertyFrame &f) { f.ConfirmChange()->setChecked(false); },
         {"+FIELD-NAME/ConfirmChange="}},
        {"hint",
         QString(),
         [](TZeb_FieldPropertyFrame &f) { f.Hint()->setPlainText(QStringLiteral("Zeile 1\nZeile; 2")); },
         {"+FIELD-NAME/Hint=Zeile 1,Zeile, 2"}},
        {"hint emptied",
         QStringLiteral("Hint=Alt\r\n"),
         [](TZeb_FieldPropertyFrame &f) { f.Hint()->setPlainText(QString()); },
         {"-FIELD-NAME/Hint"}},
        {"picture mask",
         QString(),
         [](TZeb_FieldPropertyFrame &f) { f.PictureMask()->setText(QStringLiteral(">ccc")); },
         {"+FIELD-NAME/Picturemask=>ccc"}},
        {"defaults sorted without duplicates",
         QString(),
         [](TZeb_FieldPropertyFrame &f) { f.Defaults()->setPlainText(QStringLiteral("b\na\nb")); },
         {"+INPUTDEFAULTS/Name=a,b"}},
        {"skip field and read-only stations",
         QString(),
         [](TZeb_FieldPropertyFrame &f) {
             f.SkipField()->setChecked(true);
             f.ReadOnlyStations()->setText(QStringLiteral("2;5"));
         },
         {"+FIELD-NAME/ReadOnlyStations=2,5", "+FIELD-NAME/TabStop=0"}},
    };
    for (const Case &c : table) {
        // Each round starts from freshly written settings, since the previous round's Apply
        // changed the file.
        openMask(base + c.settings);
        const auto before = keysOf(fileName());
        {
            // The block ends the editor before the file is read again, and ending it turns
            // settings saving back on.
            TZeb_FieldPropertyFrame frame(nullptr, mask.get(), control(QStringLiteral("Name")));
            // Problem() explains why the editor is not ready.
            ASSERT_TRUE(frame.Ready()) << frame.Problem().toStdString();
            ASSERT_EQ(frame.Selected(), QList<QWidget *>{control(QStringLiteral("Name"))});
            c.edit(frame);
            frame.Apply();
        }
        EXPECT_EQ(diff(before, keysOf(fileName())).join(QLatin1Char(' ')).toStdString(),
                  c.changes.join(QLatin1Char(' ')).toStdString())
            << c.name;
        // Frees this round's mask and settings so the next openMask builds them anew.
        mask.reset();
        source.reset();
        FreeTableSettings();
    }
}

TEST_P(FieldPropertiesTest, TheMaskShowsCaptionAndPictureMaskAtOnce)
{
    // Edits show on the preview at once but on the mask only after Apply, and only on the edited
    // field.
    openMask(QString());
    auto *name = qobject_cast<TxMaskEdit *>(control(QStringLiteral("Name")));
    ASSERT_NE(name, nullptr);
    TZeb_FieldPropertyFrame frame(nullptr, mask.get(), name);
    frame.MaskCaption()->setText(QStringLiteral("Kundenname"));
    frame.PictureMask()->setText(QStringLiteral(">cccc"));
    // Before Apply, only the preview carries the new mask.
    EXPECT_EQ(frame.Preview()->Picture().Mask(), QStringLiteral(">cccc"));
    QStringList othersBefore;
    for (QLabel *candidate : mask->findChildren<QLabel *>())
        if (candidate->buddy() != name)
            othersBefore << candidate->text();
    frame.Apply();
    QStringList othersAfter;
    for (QLabel *candidate : mask->findChildren<QLabel *>())
        if (candidate->buddy() != name)
            othersAfter << candidate->text();
    EXPECT_EQ(othersAfter, othersBefore); // the other fields keep their labels
    QLabel *label = nullptr;
    for (QLabel *candidate : mask->findChildren<QLabel *>())
        if (candidate->buddy() == name)
            label = candidate;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Kundenname"));
    // Only the start of the edit's mask is checked.
    EXPECT_TRUE(name->Picture().Mask().startsWith(QStringLiteral(">cccc")));
}

TEST_P(FieldPropertiesTest, InputOrderAcrossPagesSetsTabOrderAndFirstAndLastField)
{
    openMask(QString());
    // The text in brackets is dropped from a box's caption, so the tab reads "Adresse".
    QGroupBox *address = box(QStringLiteral("GB1"), QStringLiteral("Adresse [Post]"), {"Strasse", "Ort"});
    TZeb_FieldPropertyFrame frame(nullptr, mask.get(), nullptr);
    ASSERT_TRUE(frame.Ready()) << frame.Problem().toStdString();
    ASSERT_EQ(frame.Pages().size(), 2);
    EXPECT_EQ(frame.OrderPages()->tabText(1), QStringLiteral("Adresse"));
    QStringList main;
    for (QWidget *entry : frame.Pages().at(0).entries)
        main << InputOrderEntryText(entry);
    // A box stands where its first control stood.
    EXPECT_EQ(main, (QStringList{"KundenNr", "Name", "GB_Adresse", "Aktiv", "Plz"}));
    // "Plz" to the front of the main page, "Strasse" before "Ort" in the box.
    frame.Select(control(QStringLiteral("Plz")));
    // Plz is at index 4, so four moves bring it to the top.
    for (int i = 0; i < 5; ++i) // once more than needed: the top stays the top
        frame.MoveSelected(-1);
    frame.Select(control(QStringLiteral("Strasse")));
    frame.MoveSelected(-1);
    frame.Apply();
    tZeb_IniFile disk(fileName(), true, true, false);
    const QString page = control(QStringLiteral("Plz"))->parentWidget()->objectName();
    // Order keys are "<page object name>.TabOrder" in each field's section, and a box uses its own
    // "GroupBox-" section. Expected main page: Plz 0, KundenNr 1, Name 2, GB1 3, Aktiv 4.
    EXPECT_EQ(disk.ReadString("FIELD-Plz", page + ".TabOrder", {}), "0");
    EXPECT_EQ(disk.ReadString("FIELD-KundenNr", page + ".TabOrder", {}), "1");
    EXPECT_EQ(disk.ReadString("GroupBox-GB1", page + ".TabOrder", {}), "3");
    EXPECT_EQ(disk.ReadString("FIELD-Aktiv", page + ".TabOrder", {}), "4");
    // Inside the box the key is named after the box object, and Strasse now comes before Ort.
    EXPECT_EQ(disk.ReadString("FIELD-Strasse", "GB1.TabOrder", {}), "0");
    EXPECT_EQ(disk.ReadString("FIELD-Ort", "GB1.TabOrder", {}), "1");
    // Plz is the first masked edit on the main page, so it gets FirstField.
    EXPECT_EQ(disk.ReadString("FIELD-Plz", "FirstField", {}), "1");
    // From the back: a check box, then the box, whose last masked edit is Ort.
    EXPECT_EQ(disk.ReadString("FIELD-Ort", "LastField", {}), "1");
    // Each of these fields has neither flag, so only one field carries each mark.
    for (const char *other : {"KundenNr", "Name", "Strasse"}) {
        EXPECT_FALSE(disk.ValueExists(QStringLiteral("FIELD-") + other, "FirstField")) << other;
        EXPECT_FALSE(disk.ValueExists(QStringLiteral("FIELD-") + other, "LastField")) << other;
    }

    // With the box first, its first masked edit becomes the first field.
    frame.Select(address);
    for (int i = 0; i < 3; ++i)
        frame.MoveSelected(-1);
    frame.Apply();
    tZeb_IniFile again(fileName(), true, true, false);
    EXPECT_EQ(again.ReadString("GroupBox-GB1", page + ".TabOrder", {}), "0");
    // The flags move: Strasse is first in the box and becomes first field, and from the back, past
    // the check box Aktiv, Name becomes last field.
    EXPECT_EQ(again.ReadString("FIELD-Strasse", "FirstField", {}), "1");
    EXPECT_FALSE(again.ValueExists("FIELD-Plz", "FirstField"));
    EXPECT_EQ(again.ReadString("FIELD-Name", "LastField", {}), "1");
    EXPECT_FALSE(again.ValueExists("FIELD-Ort", "LastField"));
}

TEST_P(FieldPropertiesTest, SeveralChosenGetOnlyTheSharedKeys)
{
    // Both fields start with mask captions of their own.
    openMask(QStringLiteral("[MASKFIELDNAMES]\r\nName=Kundenname\r\nOrt=Wohnort\r\n"));
    const auto before = keysOf(fileName());
    {
        TZeb_FieldPropertyFrame frame(nullptr, mask.get(), control(QStringLiteral("Name")));
        // True adds Ort to the selection instead of replacing it.
        frame.Select(control(QStringLiteral("Ort")), true);
        ASSERT_EQ(frame.Selected().size(), 2);
        frame.Bold()->setChecked(false);
        frame.InvisibleStations()->setText(QStringLiteral("7"));
        frame.Apply();
    }
    // Bold and invisible stations are written for both fields, and both mask caption keys are
    // removed.
    EXPECT_EQ(diff(before, keysOf(fileName())).join(QLatin1Char(' ')).toStdString(),
              "+FIELD-NAME/FontStyle=-Bold,-Italic +FIELD-NAME/InvisibleStations=7 +FIELD-ORT/FontStyle=-Bold,-Italic "
              "+FIELD-ORT/InvisibleStations=7 -MASKFIELDNAMES/Name -MASKFIELDNAMES/Ort");
}

TEST_P(FieldPropertiesTest, DuplicateBoxCaptionStops)
{
    // "Adresse" and "Adresse [2]" count as the same caption once the bracketed part is dropped, so
    // the editor refuses to start and names the second box.
    openMask(QString());
    box(QStringLiteral("GB1"), QStringLiteral("Adresse"), {"Strasse"});
    box(QStringLiteral("GB2"), QStringLiteral("Adresse [2]"), {"Ort"});
    TZeb_FieldPropertyFrame frame(nullptr, mask.get(), nullptr);
    EXPECT_FALSE(frame.Ready());
    EXPECT_EQ(frame.Problem(), QStringLiteral("Doppelte GroupBox/Panel Caption -> Object:GB2"));
}

TEST_P(FieldPropertiesTest, ApplyKeepsAnotherWritersKeyAndDiscardReadsTheFileAgain)
{
    openMask(QStringLiteral("[FIELD-Name]\r\nCaption=Name\r\n"));
    tIniVarFile *settings = GetTableSettings(table.get());
    // Saving is on before the editor opens and off while it exists.
    ASSERT_TRUE(settings->SaveEnabled());
    {
        TZeb_FieldPropertyFrame frame(nullptr, mask.get(), control(QStringLiteral("Name")));
        EXPECT_FALSE(settings->SaveEnabled());
        // Another writer (another window or station) changes another key meanwhile.
        {
            // Writes straight to the same file, separate from the table settings the editor uses.
            tZeb_IniFile other(fileName(), true, false, false);
            other.WriteString(QStringLiteral("FIELD-Ort"), QStringLiteral("Caption"), QStringLiteral("Wohnort"));
            ASSERT_TRUE(other.UpdateFile());
        }
        frame.MaskCaption()->setText(QStringLiteral("Kundenname"));
        frame.Apply();
        tZeb_IniFile disk(fileName(), true, true, false);
        // Apply kept the other writer's key, so it did not write back a stale copy of the file.
        EXPECT_EQ(disk.ReadString("FIELD-Ort", "Caption", {}), "Wohnort");
        EXPECT_EQ(disk.ReadString("MASKFIELDNAMES", "Name", {}), "Kundenname");

        // "verwerfen" drops what was not applied and shows the file as it is.
        frame.ListCaption()->setText(QStringLiteral("Nicht gespeichert"));
        EXPECT_TRUE(frame.DiscardButton()->isEnabled());
        // Discard drops the list caption that was never applied, keeps the applied mask caption
        // from the file and disables Apply.
        frame.Discard();
        EXPECT_EQ(frame.ListCaption()->text(), QStringLiteral("Name"));
        EXPECT_EQ(frame.MaskCaption()->text(), QStringLiteral("Kundenname"));
        EXPECT_FALSE(frame.ApplyButton()->isEnabled());
    }
    // Once the editor is gone, saving is on again, and the discarded text never reached the file.
    EXPECT_TRUE(settings->SaveEnabled());
    EXPECT_FALSE(ReadUtf8(fileName()).contains(QStringLiteral("Nicht gespeichert")));
}

// The confirm password is written to the SECURITY section as a scrambled hash. The check accepts a
// different letter case, and the input field is emptied after Apply.
TEST_P(FieldPropertiesTest, ConfirmPasswordIsStoredAsAHashAndNeverShown)
{
    openMask(QString());
    TZeb_FieldPropertyFrame frame(nullptr, mask.get(), control(QStringLiteral("Name")));
    ASSERT_TRUE(frame.SecurityPage()->isEnabled()); // station 1 is the administrator
    EXPECT_TRUE(frame.ConfirmPassword()->text().isEmpty());
    frame.ConfirmPassword()->setText(QStringLiteral("Vorsicht"));
    frame.Apply();
    const QString stored =
        Unscramble(GetTableSettings(table.get())->MainFile()->ReadString("SECURITY", "ConfirmPW", {}),
                   SecretKeyFor(QStringLiteral("ConfirmPW")));
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(EvaluatePassword(QStringLiteral("vorsicht"), stored).accepted);
    EXPECT_FALSE(ReadUtf8(fileName()).contains(QStringLiteral("Vorsicht")));
    EXPECT_TRUE(frame.ConfirmPassword()->text().isEmpty());
}

// A plain QFrame gives "Panel-<name>" and a QGroupBox gives "GroupBox-<name>". A QLabel is checked
// by its dataField property and gives "FIELD-<field>", even though it derives from QFrame.
TEST(FieldPropertySections, PanelsAndGroupBoxesHaveSectionsOfTheirOwn)
{
    QWidget root;
    auto *panel = new QFrame(&root);
    panel->setObjectName(QStringLiteral("Kopf"));
    auto *group = new QGroupBox(&root);
    group->setObjectName(QStringLiteral("GB1"));
    auto *label = new QLabel(panel); // a QFrame subclass, not a panel
    label->setObjectName(QStringLiteral("L1"));
    label->setProperty("dataField", QStringLiteral("Name"));
    EXPECT_EQ(SectionOf(panel), QStringLiteral("Panel-Kopf"));
    EXPECT_EQ(SectionOf(group), QStringLiteral("GroupBox-GB1"));
    EXPECT_EQ(SectionOf(label), QStringLiteral("FIELD-Name"));
}

// Sends a real context menu event to the Name control.
TEST_P(FieldPropertiesTest, RightClickOnAFieldOffersFieldProperties)
{
    openMask(QString());
    QWidget *name = control(QStringLiteral("Name"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), name->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(name, &event);
    EXPECT_TRUE(mask->DBFieldPopup->isVisible());
    EXPECT_TRUE(mask->DBFieldPopup->actions().contains(mask->Action_FieldProps));
    EXPECT_TRUE(mask->Action_FieldProps->isEnabled());
    // Hides the popup so it does not stay open after the test.
    mask->DBFieldPopup->hide();
}

// Runs PickFields on the table; `act` gets the dialog once it is shown and
// answers whether to take the ticks over ("Übernehmen") or cancel.
bool pickWith(DbDataSet *dataSet, const QStringList &current, QString &list,
              const std::function<bool(TZeb_FieldListDialogForm &)> &act)
{
    // PickFields shows a modal dialog and blocks, so a timer polls from inside that dialog's event
    // loop until the dialog is the active modal widget.
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto *form = qobject_cast<TZeb_FieldListDialogForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        // Stops at the first hit so act runs only once.
        driver.stop();
        if (act(*form))
            form->accept();
        else
            form->reject();
    });
    driver.start(10);
    // Returns what PickFields returns; "<FIELDNAME>" is the one extra offered above the table's
    // fields.
    return PickFields(nullptr, dataSet, current, list, 3, QString(), {QStringLiteral("<FIELDNAME>")});
}

// Accepting yields the ticked names in row order, with the extra first. Cancelling returns false
// and leaves the list as it was.
TEST_P(FieldPropertiesTest, PickFieldsOffersTheTablesFieldsAndAnswersTheTickedOnes)
{
    QStringList shown;
    QString list = QStringLiteral("unchanged");
    EXPECT_TRUE(pickWith(table.get(), {QStringLiteral("Ort")}, list, [&](TZeb_FieldListDialogForm &form) {
        QListWidget *rows = form.CheckList->List();
        for (int row = 0; row < rows->count(); ++row)
            shown << rows->item(row)->text();
        // shown was filled from the rows in order, so its index is the row number.
        rows->item(shown.indexOf(QStringLiteral("Plz")))->setCheckState(Qt::Checked);
        rows->item(0)->setCheckState(Qt::Checked);
        return true;
    }));
    EXPECT_EQ(shown, QStringList({"<FIELDNAME>", "KundenNr", "Name", "Ort", "Aktiv", "Strasse", "Plz"}));
    EXPECT_EQ(list, QStringLiteral("<FIELDNAME>,Ort,Plz"));

    EXPECT_FALSE(pickWith(table.get(), {QStringLiteral("Ort")}, list, [](TZeb_FieldListDialogForm &form) {
        form.CheckList->SetAllChecked(true);
        return false;
    }));
    EXPECT_EQ(list, QStringLiteral("<FIELDNAME>,Ort,Plz"));
}

TEST_P(FieldPropertiesTest, DistinctValuesAreCappedAndTheNamesQuoted)
{
    // Twelve towns, each twice, besides an empty and a missing one (the
    // program stores an empty text as missing).
    for (int i = 0; i < 26; ++i) {
        const QVariant town = i < 24 ? QVariant(QStringLiteral("Ort%1").arg(i % 12, 2, 10, QLatin1Char('0')))
                                     : (i == 24 ? QVariant(QString()) : QVariant());
        // Customer numbers K0..K25 keep the key unique.
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Kunden\" (\"KundenNr\", \"Ort\") VALUES (?, ?)"),
                                {QStringLiteral("K%1").arg(i), town}))
            << db->lastError().text().toStdString();
    }
    struct Case {
        const char *name;
        int cap;
        QStringList values;
        bool capped;
    };
    QStringList all;
    for (int i = 0; i < 12; ++i)
        all << QStringLiteral("Ort%1").arg(i, 2, 10, QLatin1Char('0'));
    // The values come back sorted. A cap of 5 cuts the list and sets capped, while a cap equal to
    // the count of 12 does not.
    const Case cases[] = {
        {"more values than the cap", 5, {"Ort00", "Ort01", "Ort02", "Ort03", "Ort04"}, true},
        {"exactly as many as the cap", 12, all, false},
        {"cap above the count", 100, all, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DistinctFieldValues found =
            ReadDistinctFieldValues(db.get(), QStringLiteral("Kunden"), QStringLiteral("Ort"), c.cap);
        EXPECT_TRUE(found.error.isEmpty()) << found.error.toStdString();
        EXPECT_EQ(found.values, c.values);
        EXPECT_EQ(found.capped, c.capped);
        EXPECT_FALSE(found.cancelled);
    }

    int asked = 0;
    // The callback stops reading when it answers true, which happens on its fourth call, leaving
    // three values read.
    const DistinctFieldValues stopped = ReadDistinctFieldValues(
        db.get(), QStringLiteral("Kunden"), QStringLiteral("Ort"), 100, [&] { return ++asked > 3; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.values, QStringList({"Ort00", "Ort01", "Ort02"}));

    // A name that cannot be quoted builds no statement at all.
    const DistinctFieldValues refused = ReadDistinctFieldValues(
        db.get(), QStringLiteral("Kunden"), QStringLiteral("Ort\" FROM \"Kunden\"; DELETE FROM \"Kunden\" --"), 100);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_TRUE(refused.values.isEmpty());
    table->refresh();
    EXPECT_EQ(table->recordCount(), 26);
}

TEST_P(FieldPropertiesTest, AuswahlListsTheColumnsValuesAndAppendsTheTickedOnes)
{
    // More towns than the editor reads: the caption says the list is a part.
    ASSERT_TRUE(db->beginTransaction());
    // One row more than the cap, all in one transaction. Plz is "12:30" for the first three rows,
    // then "80" or "81" by parity.
    for (int i = 0; i <= TZeb_FieldPropertyFrame::kDistinctValueCap; ++i)
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Kunden\" (\"KundenNr\", \"Ort\", \"Plz\") "
                                               "VALUES (?, ?, ?)"),
                                {QStringLiteral("K%1").arg(i), QStringLiteral("Ort%1").arg(i, 4, 10, QLatin1Char('0')),
                                 i < 3 ? QStringLiteral("12:30") : QStringLiteral("8%1").arg(i % 2)}))
            << db->lastError().text().toStdString();
    ASSERT_TRUE(db->commit());
    openMask(QStringLiteral("[INPUTDEFAULTS]\r\nPlz=99\r\n"));
    const auto before = keysOf(fileName());
    TZeb_FieldPropertyFrame frame(nullptr, mask.get(), control(QStringLiteral("Ort")));
    frame.PickDefaultValues();
    // The title reads "[500, weitere nicht gelesen]" and the list holds exactly the cap.
    EXPECT_EQ(frame.FoundBox()->title(), QStringLiteral("Gefundene Elemente [500, weitere nicht gelesen]"));
    EXPECT_EQ(frame.FoundValues()->count(), TZeb_FieldPropertyFrame::kDistinctValueCap);

    // Another field: the values read for Ort are gone, those of Plz come in
    // whole (a ":" is part of the value).
    frame.Select(control(QStringLiteral("Plz")));
    EXPECT_EQ(frame.FoundValues()->count(), 0);
    frame.PickDefaultValues();
    // Three distinct Plz values, with "12:30" kept whole.
    EXPECT_EQ(frame.FoundBox()->title(), QStringLiteral("Gefundene Elemente [3]"));
    QStringList shown;
    for (int row = 0; row < frame.FoundValues()->count(); ++row)
        shown << frame.FoundValues()->item(row)->text();
    EXPECT_EQ(shown, QStringList({"12:30", "80", "81"}));
    frame.FoundValues()->item(0)->setCheckState(Qt::Checked);
    frame.FoundValues()->item(2)->setCheckState(Qt::Checked);
    // Ticked values are appended below the existing default "99".
    frame.TakeFoundValues();
    EXPECT_EQ(frame.Defaults()->toPlainText(), QStringLiteral("99\n12:30\n81"));
    frame.Apply();
    // Stored sorted and joined with ',': "12:30" comes before "81" and "99".
    EXPECT_EQ(diff(before, keysOf(fileName())), QStringList({"+INPUTDEFAULTS/Plz=12:30,81,99"}));
}

TEST_P(FieldPropertiesTest, DataLinksAreShownSavedRenamedAndPicked)
{
    // A DATALINKS value holds the trigger fields, and the text after the first ':' is the filter.
    // The section of each link name holds its source table and its paired field lists.
    openMask(QStringLiteral("[DATALINKS]\r\nZLINK=Plz\r\nKUNDE=KundenNr:\"Nr\" = '<FIELDVALUE>'\r\n"
                            "[KUNDE]\r\nSRCTable=Kunden\r\nSRCFields=Name,Ort+Plz\r\nDSTFields=Name,Ort+Plz\r\n"
                            "[ZLINK]\r\nSRCTable=Orte\r\nFilter=x\r\n"));
    TZeb_FieldPropertyFrame frame(nullptr, mask.get(), control(QStringLiteral("Name")));
    // The link listed first, ZLINK, is shown at start.
    ASSERT_EQ(frame.Links()->count(), 2);
    EXPECT_EQ(frame.LinkName()->text(), QStringLiteral("ZLINK"));

    // Choosing another link shows it; the one left is stored first.
    frame.LinkCaption()->setText(QStringLiteral("Orte"));
    frame.Links()->setCurrentRow(1);
    EXPECT_EQ(frame.LinkName()->text(), QStringLiteral("KUNDE"));
    EXPECT_EQ(frame.LinkTriggers()->text(), QStringLiteral("KundenNr"));
    EXPECT_EQ(frame.LinkFilter()->toPlainText(), QStringLiteral("\"Nr\" = '<FIELDVALUE>'"));
    // One row per comma-separated pair of SRCFields and DSTFields, so "Ort+Plz" is a single cell.
    ASSERT_EQ(frame.LinkFields()->rowCount(), 2);
    EXPECT_EQ(frame.LinkFields()->item(1, 0)->text(), QStringLiteral("Ort+Plz"));
    EXPECT_EQ(keysOf(fileName())["ZLINK/Caption"], QStringLiteral("Orte"));

    // A cell of "this table": names of the other rows are locked, several
    // ticked names are joined with "+".
    QStringList locked;
    QTimer driver;
    // Drives the modal field dialog the same way as pickWith, recording the locked rows and
    // ticking Strasse.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto *form = qobject_cast<TZeb_FieldListDialogForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        driver.stop();
        QListWidget *rows = form->CheckList->List();
        for (int row = 0; row < rows->count(); ++row) {
            if (!rows->item(row)->flags().testFlag(Qt::ItemIsEnabled))
                locked << rows->item(row)->text();
            if (rows->item(row)->text() == QStringLiteral("Strasse"))
                rows->item(row)->setCheckState(Qt::Checked);
        }
        form->accept();
    });
    driver.start(10);
    // Row 0, column 1 is this table's cell of the first pair. Names used by other rows are locked,
    // and the new tick is joined to Name with '+'.
    frame.PickLinkCell(0, 1);
    EXPECT_EQ(locked, QStringList({"Ort", "Plz"}));
    EXPECT_EQ(frame.LinkFields()->item(0, 1)->text(), QStringLiteral("Name+Strasse"));

    // "Übernehmen" stores the shown link: the filter moves out of DATALINKS.
    frame.Apply();
    auto keys = keysOf(fileName());
    EXPECT_EQ(keys["DATALINKS/KUNDE"], QStringLiteral("KundenNr"));
    EXPECT_EQ(keys["KUNDE/Filter"], QStringLiteral("\"Nr\" = '<FIELDVALUE>'"));
    EXPECT_EQ(keys["KUNDE/DSTFields"], QStringLiteral("Name+Strasse,Ort+Plz"));

    // Renaming moves the link; "Neu" adds one with a free name.
    frame.LinkName()->setText(QStringLiteral("ADRESSE"));
    // Renaming moves both the section and the DATALINKS entry. NewLink then adds a link named
    // DATALINK3 and writes it at once.
    frame.RenameLink();
    frame.NewLink();
    EXPECT_EQ(frame.LinkName()->text(), QStringLiteral("DATALINK3"));
    keys = keysOf(fileName());
    EXPECT_EQ(keys.count("KUNDE/SRCTable"), 0u);
    EXPECT_EQ(keys.count("DATALINKS/KUNDE"), 0u);
    EXPECT_EQ(keys["ADRESSE/DSTFields"], QStringLiteral("Name+Strasse,Ort+Plz"));
    EXPECT_EQ(keys["DATALINKS/ADRESSE"], QStringLiteral("KundenNr"));
    EXPECT_EQ(keys.count("DATALINKS/DATALINK3"), 1u);
    // Deleting removes the new link from the file and the list, leaving two.
    frame.DeleteLink();
    EXPECT_EQ(keysOf(fileName()).count("DATALINKS/DATALINK3"), 0u);
    EXPECT_EQ(frame.Links()->count(), 2);
}

// Runs every TEST_P of the fixture once per database engine.
KALVO_INSTANTIATE_ENGINES(FieldPropertiesTest);
