/*
 * Exercises the helpers that tie Qt controls to dataset fields: looking up a control's field and
 * dataset, writing a control's value into its field, keeping a list of controls, and enabling
 * actions from a bit set. ControlsTest runs once per engine through KALVO_INSTANTIATE_ENGINES. Its
 * SetUp creates Adressen with one row, opens a DbTable on it and binds six controls to that table,
 * all of them children of one window. The tests change controls and then check the fields or the
 * lists. TearDown destroys the window, and with it every control, before it resets the table the
 * controls are bound to.
 */
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DataSource.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"
#include "ui/Zeb_ComponentList.h"
#include "ui/Zeb_DBFunctionsControls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace {

class ControlsTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // Stop here when the base setup skipped this engine or failed fatally, because every step
        // below needs its db.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->createTable(AddressTableDef())) << db->lastError().text().toStdString();
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name) VALUES ('K1', 'Meier')")));
        // The table is opened after the insert, so it stands on the single row K1 that the write
        // test edits.
        addresses = std::make_unique<DbTable>(db.get());
        addresses->setTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(addresses->open());
        // The window must exist before any make call, because make parents each control to it.
        window = std::make_unique<QWidget>();
        name = make<QLineEdit>(QStringLiteral("ED_Name"), QStringLiteral("Name"));
        contract = make<QCheckBox>(QStringLiteral("CB_Kontrakt"), QStringLiteral("Kontrakt"));
        status = make<QComboBox>(QStringLiteral("CO_Status"), QStringLiteral("Status"));
        note = make<QPlainTextEdit>(QStringLiteral("ME_Bemerkung"), QStringLiteral("Bemerkung"));
        birthday = make<QLineEdit>(QStringLiteral("ED_Geburtstag"), QStringLiteral("Geburtstag"));
        place = make<QLineEdit>(QStringLiteral("ED_Ort"), QStringLiteral("Ort"));
    }

    void TearDown() override
    {
        window.reset();
        addresses.reset();
        DbEngineTest::TearDown();
    }

    // Creates a control as a child of window, names it and binds it to field of addresses. The
    // window owns the control, so the returned pointer stays valid until TearDown resets the
    // window.
    template <class Control> Control *make(const QString &objectName, const QString &field)
    {
        auto *control = new Control(window.get());
        control->setObjectName(objectName);
        BindControl(control, addresses.get(), field);
        return control;
    }

    ScopedWorkDir dir{1};
    std::unique_ptr<DbTable> addresses;
    std::unique_ptr<QWidget> window;
    QLineEdit *name = nullptr;
    QCheckBox *contract = nullptr;
    QComboBox *status = nullptr;
    QPlainTextEdit *note = nullptr;
    QLineEdit *birthday = nullptr;
    QLineEdit *place = nullptr;
};

TEST_P(ControlsTest, ControlsKnowTheirFields)
{
    EXPECT_EQ(GetControlField(name), addresses->findField(QStringLiteral("Name")));
    // With true the name comes back in upper case, so the field bound as "Kontrakt" reads
    // "KONTRAKT".
    EXPECT_EQ(GetControlFieldName(contract, true), QStringLiteral("KONTRAKT"));
    EXPECT_EQ(GetControlDataSet(status), addresses.get());
    // The field list is split at commas and matched case-insensitively, even with a space after
    // the comma. Whole names are compared, so "Bemerkungen" does not match the field "Bemerkung".
    EXPECT_TRUE(ControlHasField(note, QStringLiteral("Name, bemerkung")));
    EXPECT_FALSE(ControlHasField(note, QStringLiteral("Bemerkungen,Name")));
    // Bound through a data source, as the frames bind their controls.
    TZebDataSource source(window.get(), addresses.get());
    BindControl(place, &source, QStringLiteral("Ort"));
    // Binding through a TZebDataSource still resolves to the source's table and field.
    EXPECT_EQ(GetControlDataSet(place), addresses.get());
    EXPECT_EQ(GetControlField(place), addresses->findField(QStringLiteral("Ort")));
    QWidget plain;
    // A widget that was never bound has no field and matches no name.
    EXPECT_EQ(GetControlField(&plain), nullptr);
    EXPECT_FALSE(ControlHasField(&plain, QStringLiteral("Name")));
}

TEST_P(ControlsTest, WriteControlToFieldOnlyWhileEditing)
{
    name->setText(QStringLiteral("Neu"));
    // The table is still in Browse state, so the write is refused.
    EXPECT_FALSE(WriteControlToField(name));
    ASSERT_TRUE(addresses->edit());
    EXPECT_TRUE(WriteControlToField(name));
    contract->setChecked(true);
    EXPECT_TRUE(WriteControlToField(contract));
    status->addItems({QStringLiteral("A~Aktiv"), QStringLiteral("B=Bestellt"), QStringLiteral("C")});
    status->setCurrentIndex(1);
    EXPECT_TRUE(WriteControlToField(status));
    note->setPlainText(QStringLiteral("Zeile1\nZeile2"));
    // The text is written only while the document is marked modified.
    note->document()->setModified(false);
    EXPECT_FALSE(WriteControlToField(note)); // unchanged text is not written
    note->document()->setModified(true);
    EXPECT_TRUE(WriteControlToField(note));
    birthday->setText(QStringLiteral("01.02.2024"));
    EXPECT_TRUE(WriteControlToField(birthday));
    ASSERT_TRUE(addresses->post());
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("Name")), QStringLiteral("Neu"));
    EXPECT_TRUE(GetFieldBool(addresses.get(), QStringLiteral("Kontrakt")));
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("Status")), QStringLiteral("B"));
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("Bemerkung")), QStringLiteral("Zeile1\nZeile2"));
    EXPECT_EQ(GetFieldText(addresses.get(), QStringLiteral("Geburtstag")), QStringLiteral("01.02.2024"));

    ASSERT_TRUE(addresses->edit());
    // Text that is not a date leaves the date field null and the write still reports success.
    birthday->setText(QStringLiteral("kein Datum"));
    EXPECT_TRUE(WriteControlToField(birthday));
    EXPECT_TRUE(addresses->findField(QStringLiteral("Geburtstag"))->isNull());
    // A memo shown in a text edit bound to a text field gives its first line.
    BindControl(note, addresses.get(), QStringLiteral("Ort"));
    EXPECT_TRUE(WriteControlToField(note));
    EXPECT_EQ(addresses->findField(QStringLiteral("Ort"))->asString(), QStringLiteral("Zeile1"));
    // Cancel discards this second edit, including the null birthday and the changed Ort.
    ASSERT_TRUE(addresses->cancel());
}

TEST_P(ControlsTest, ComponentListFindsAndSortsControls)
{
    tZebComponentList list;
    for (QWidget *control : {static_cast<QWidget *>(place), static_cast<QWidget *>(note), static_cast<QWidget *>(name),
                             static_cast<QWidget *>(contract), static_cast<QWidget *>(birthday)})
        list.Add(control);
    // name is added a second time, yet the count is 6: five controls plus the action. The
    // duplicate is therefore not counted.
    list.Add(name);
    auto *action = new QAction(window.get());
    action->setObjectName(QStringLiteral("AC_Neu"));
    list.Add(action);
    EXPECT_EQ(list.Count(), 6);
    // Lookup by object name ignores case but needs the whole name, so the prefix "ED_Nam" finds
    // nothing.
    EXPECT_EQ(list.FindByName(QStringLiteral("ed_name")), name);
    EXPECT_EQ(list.FindByName(QStringLiteral("ED_Nam")), nullptr);
    EXPECT_EQ(list.FindByField(QStringLiteral("NAME")), name);
    // A field may carry a table prefix. A prefix naming a different table ("Lager") finds nothing.
    EXPECT_EQ(list.FindByField(QStringLiteral("Adressen.Kontrakt")), contract);
    EXPECT_EQ(list.FindByField(QStringLiteral("Lager.Kontrakt")), nullptr);
    name->setEnabled(false);
    // With true, disabled controls are skipped, so the disabled name control is no longer found.
    EXPECT_EQ(list.FindByField(QStringLiteral("Name"), true), nullptr);
    EXPECT_EQ(list.FindByField(QStringLiteral("Name"), false), name);
    // Only the controls whose names begin with "ED" come back, in the order they were added.
    EXPECT_EQ(list.FindByFirstWord(QStringLiteral("ED")), (QList<QObject *>{place, name, birthday}));

    QWidget::setTabOrder(name, birthday);
    QWidget::setTabOrder(birthday, place);
    QWidget::setTabOrder(place, contract);
    QWidget::setTabOrder(contract, note);
    // The tab chain runs name, birthday, place, contract, note. The action has no place in it and
    // ends up last.
    list.SortByTabOrder();
    EXPECT_EQ(list.Items(), (QList<QObject *>{name, birthday, place, contract, note, action}));

    // Deleting a widget drops it from the list without a Remove call, so the count falls from 6 to
    // 5.
    delete birthday;
    birthday = nullptr;
    EXPECT_EQ(list.Count(), 5);
    list.Remove(place);
    EXPECT_EQ(list.Items(), (QList<QObject *>{name, contract, note, action}));
}

KALVO_INSTANTIATE_ENGINES(ControlsTest);

TEST(EnableActions, EnablesHandledActionsWhoseTagBitIsSet)
{
    QObject owner;
    // Handled actions, which have a triggered connection, start disabled and unhandled ones start
    // enabled. This lets each expectation show whether EnableActions changed the action.
    auto make = [&owner](const QVariant &tag, bool handled) {
        auto *action = new QAction(&owner);
        if (tag.isValid())
            action->setProperty("tag", tag);
        if (handled)
            QObject::connect(action, &QAction::triggered, &owner, [] {});
        action->setEnabled(!handled);
        return action;
    };
    QAction *add = make(1, true);
    QAction *edit = make(2, true);
    QAction *high = make(255, true);
    QAction *unhandled = make(1, false);
    QAction *untagged = make(QVariant(), true);
    QAction *outside = make(256, true);
    QAction *byData = make(QVariant(), true);
    // This action has no tag property, so its data value 2 is the one EnableActions tests.
    byData->setData(2);
    const QList<QAction *> actions{add, edit, high, unhandled, untagged, outside, byData};
    // Bits run from 0 to 255, so the tag 256 of outside falls beyond the set.
    std::bitset<256> bits;
    bits.set(1);
    bits.set(255);
    // With false, only handled actions whose tag bit is set are enabled: tags 1 and 255. Tag 2,
    // the unhandled action, the untagged action and tag 256 all end disabled.
    EnableActions(actions, bits, false);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(high->isEnabled());
    EXPECT_FALSE(unhandled->isEnabled());
    EXPECT_FALSE(untagged->isEnabled());
    EXPECT_FALSE(outside->isEnabled());
    EXPECT_FALSE(byData->isEnabled());
    // With true the test is inverted, so tag 2 and the data value 2 enable their actions while
    // tags 1 and 255 disable theirs.
    EnableActions(actions, bits, true);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(high->isEnabled());
    EXPECT_FALSE(unhandled->isEnabled());
    EXPECT_FALSE(untagged->isEnabled());
    EXPECT_TRUE(byData->isEnabled());
}

} // namespace
