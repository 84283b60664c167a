/*
 * Tests mask windows that ShowMaskWindow opens over the module's Kunden table. MaskWindowTest
 * builds on ModuleTest: it stores one order with an empty KundenNr, starts a CountingModule with
 * Bestellungen and Kunden, and writes a KundeLink section into both tables' settings that names
 * KundenNr as source and destination field. The tests cover several cases: a customer created in a
 * modal window and linked back into the order, one shared window per table, a link target
 * destroyed before the window finishes, and a frame class the window refuses. TearDown deletes any
 * Kunden window still open and flushes deferred deletes before the module fixture tears down.
 */
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_TableSettings.h"
#include "tests/data/support/DbmModuleFixture.h"
#include "ui/Zeb_DB_MaskInputFormUnit.h"
#include "ui/Zeb_MaskEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace {

// The masked edit of a field (the module may spell field names in lower case).
TxMaskEdit *fieldEdit(QWidget *frame, const QString &field)
{
    // Compares the whole object name without regard to case and returns the first match, or null
    // when the frame has no such edit.
    for (TxMaskEdit *edit : frame->findChildren<TxMaskEdit *>()) {
        if (edit->objectName().compare(QStringLiteral("DBEdit_") + field, Qt::CaseInsensitive) == 0)
            return edit;
    }
    return nullptr;
}

// A frame class that keeps no count of its frames cannot be shown in a window.
class UncountedFrame : public TZeb_DB_MaskInputFrame {
public:
    using TZeb_DB_MaskInputFrame::TZeb_DB_MaskInputFrame;
};

// The module's tables Kunden and Bestellungen; an order whose customer is
// created in a mask window and linked back into the order.
class MaskWindowTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        // A skipped or failed base setup leaves no usable database, so nothing below may run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Order 1 starts with an empty KundenNr. The link-back test expects it to hold K7
        // afterwards.
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Bestellungen\" VALUES (1, '', 5)")));
        writeIni();
        module = std::make_unique<CountingModule>();
        orders = addTable(QStringLiteral("Bestellungen"));
        customers = addTable(QStringLiteral("Kunden"));
        ASSERT_TRUE(module->StartUp());
        ASSERT_TRUE(orders->isOpen() && customers->isOpen());
        ASSERT_TRUE(orders->first());
        for (DbTable *table : {orders, customers}) {
            tZeb_IniFile *settings = GetTableSettings(table)->MainFile();
            // Both tables name KundenNr as source and destination under KundeLink, the section
            // that the link calls name first in their field string.
            settings->WriteString(QStringLiteral("KundeLink"), QStringLiteral("SRCFields"), QStringLiteral("KundenNr"));
            settings->WriteString(QStringLiteral("KundeLink"), QStringLiteral("DSTFields"), QStringLiteral("KundenNr"));
        }
        previousUser = UserInterface();
    }

    void TearDown() override
    {
        closeWindows();
        // Windows removed with deleteLater are destroyed here, while the module is still up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModuleTest::TearDown();
    }

    void closeWindows()
    {
        // Looks up the Kunden window again after each delete until none is found.
        while (TZeb_DBMaskInputForm *window = FindMaskWindow(QStringLiteral("Kunden")))
            delete window;
    }

    static TMaskFrameFactory generic()
    {
        return [](QWidget *parent) -> TZeb_DB_MaskInputFrame * { return new TZeb_DB_GenericMaskFrame(parent); };
    }

    TZebDataSource *customerSource() { return module->FindDataSourceOf(customers); }

    DbTable *orders = nullptr;
    DbTable *customers = nullptr;
    TUserInterface *previousUser = nullptr;
};

TEST_P(MaskWindowTest, ANewRecordMadeInAModalWindowIsLinkedBackIntoTheTarget)
{
    // The user types the new customer and presses F2 in the window.
    QObject scope;
    // With MASKWINDOW_MODAL, ShowMaskWindow returns only after the window closes, so the typing is
    // scheduled to run inside its loop. scope is the context object, so Qt drops the callback if
    // the test ends before it fires.
    QTimer::singleShot(0, &scope, [] {
        TZeb_DBMaskInputForm *window = FindMaskWindow(QStringLiteral("Kunden"));
        if (!window || !window->Frame) {
            ADD_FAILURE() << "no mask window";
            // When there is no window, rejecting every dialog ends the modal loop, so the test
            // fails instead of hanging.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(widget))
                    dialog->reject(); // ends the modal loop whatever happened
            }
            return;
        }
        EXPECT_EQ(window->objectName().toUpper(), QStringLiteral("KUNDEN_FORM"));
        DbDataSet *table = window->Frame->DataTable();
        EXPECT_TRUE(table && table->state() == DbDataSetState::Insert);
        for (const auto &[name, text] : {std::pair{"KundenNr", "K7"}, std::pair{"Name", "Neukunde"}}) {
            TxMaskEdit *edit = fieldEdit(window->Frame, QLatin1String(name));
            EXPECT_TRUE(edit) << name;
            if (edit) {
                edit->SetText(QString::fromLatin1(text));
                edit->setModified(true);
            }
        }
        // F2 sent to the window posts the new customer. A window still visible afterwards is
        // rejected, so the loop ends either way.
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(window, &f2);
        if (FindMaskWindow(QStringLiteral("Kunden")) && FindMaskWindow(QStringLiteral("Kunden"))->isVisible())
            window->reject();
    });
    const bool ok =
        ShowMaskWindow(generic(), QStringLiteral("KundeLink,KundenNr"), 0, MASKWINDOW_LINKNEW,
                       MASKWINDOW_LINKBACK | MASKWINDOW_MODAL | MASKWINDOW_POSTTARGET, orders, customerSource());
    EXPECT_TRUE(ok);
    // The new customer is in the database, and its KundenNr was written back into order 1.
    const auto customer = db->selectInternal(QStringLiteral("SELECT Name FROM Kunden WHERE KundenNr = 'K7'"));
    ASSERT_TRUE(customer && customer->size() == 1);
    EXPECT_EQ(customer->value(0).value(0).toString(), QStringLiteral("Neukunde"));
    const auto order = db->selectInternal(QStringLiteral("SELECT KundenNr FROM Bestellungen WHERE Nr = 1"));
    ASSERT_TRUE(order && order->size() == 1);
    EXPECT_EQ(order->value(0).value(0).toString(), QStringLiteral("K7"));
    // The shared table reads the new record.
    EXPECT_TRUE(customers->locate({QStringLiteral("KundenNr")}, {QStringLiteral("K7")}));
}

TEST_P(MaskWindowTest, OneWindowPerTableEditingAndATargetGoneFirst)
{
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Kunden VALUES ('K1', 'Anna')")));
    ASSERT_TRUE(customers->refresh());
    ASSERT_TRUE(customers->first());
    ASSERT_TRUE(ShowMaskWindow(generic(), QString(), 0, MASKWINDOW_EDIT, 0, nullptr, customerSource()));
    TZeb_DBMaskInputForm *window = FindMaskWindow(QStringLiteral("Kunden"));
    ASSERT_TRUE(window);
    EXPECT_EQ(customers->state(), DbDataSetState::Edit);
    // A second call shows the same window.
    ASSERT_TRUE(ShowMaskWindow(generic(), QString(), 0, MASKWINDOW_EDIT, 0, nullptr, customerSource()));
    int windows = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        windows += widget->objectName().compare(QStringLiteral("Kunden_FORM"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    EXPECT_EQ(windows, 1);
    // Finish(true) ends the edit and returns the table to browse. The window goes away only once
    // deferred deletes are processed.
    EXPECT_TRUE(window->Finish(true));
    EXPECT_EQ(customers->state(), DbDataSetState::Browse);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FindMaskWindow(QStringLiteral("Kunden")), nullptr);

    // The target of a link back goes before the window closes: no crash, a log line.
    auto target = std::make_unique<DbTable>(module->DataBase.get());
    target->setTableName(QStringLiteral("Bestellungen"));
    ASSERT_TRUE(target->open());
    ASSERT_TRUE(ShowMaskWindow(generic(), QStringLiteral("KundeLink,KundenNr"), 0, MASKWINDOW_LINKNEW,
                               MASKWINDOW_LINKBACK, target.get(), customerSource()));
    window = FindMaskWindow(QStringLiteral("Kunden"));
    ASSERT_TRUE(window);
    // The target table is destroyed while the window still refers to it. Finish must still succeed
    // and log that the link back was skipped.
    target.reset();
    TxMaskEdit *number = fieldEdit(window->Frame, QStringLiteral("KundenNr"));
    ASSERT_TRUE(number);
    number->SetText(QStringLiteral("K8"));
    number->setModified(true);
    EXPECT_TRUE(window->Finish(true));
    EXPECT_TRUE(logText().contains(QStringLiteral("the target is gone, the link back is skipped")))
        << logText().toStdString();
}

TEST_P(MaskWindowTest, AFrameClassWithoutACountIsNotShown)
{
    // A frame class that adds no count is refused: no window is made, and the log names the
    // missing count.
    EXPECT_FALSE(ShowMaskWindow([](QWidget *parent) -> TZeb_DB_MaskInputFrame * { return new UncountedFrame(parent); },
                                QString(), 0, MASKWINDOW_SHOW, 0, nullptr, customerSource()));
    EXPECT_EQ(FindMaskWindow(QStringLiteral("Kunden")), nullptr);
    EXPECT_TRUE(logText().contains(QStringLiteral("tMaskEditMain.getRefCount() ist nicht gesetzt")))
        << logText().toStdString();
}

KALVO_INSTANTIATE_ENGINES(MaskWindowTest);

} // namespace
