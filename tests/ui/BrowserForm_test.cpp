/*
 * Checks the browse window that BrowseTable opens, once for each database engine. SetUp fills the
 * table Adressen with 60 rows: KundenNummer K0000 to K0059, Name N0 to N59, and Ort "Chur" for
 * even and "Bern" for odd numbers. BrowseTable runs a modal window, so browse starts a timer that
 * finds the window, lets the test act on it and cancels it if it is still open. A taken row comes
 * back in values as its KundenNummer and Ort joined by ';'.
 */
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_BrowseTable.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/FormTestSupport.h"
#include "tests/data/support/DbTestEnv.h"
#include "ui/Zeb_BrowserForm.h"
#include "ui/Zeb_EditTableFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

constexpr int kRows = 60;

class BrowserFormTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // The base SetUp may skip an engine that is not available or fail; neither case may go on
        // to build the table.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->createTable(AddressTableDef())) << db->lastError().text().toStdString();
        QStringList rows;
        QVariantList params;
        for (int i = 0; i < kRows; ++i) {
            rows << QStringLiteral("(?, ?, ?)");
            // The number is padded to four digits, so i = 13 gives "K0013"; 13 is odd, so its Ort
            // is "Bern".
            params << QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')) << QStringLiteral("N%1").arg(i)
                   << (i % 2 ? QStringLiteral("Bern") : QStringLiteral("Chur"));
        }
        // All 60 rows go into a single INSERT whose "(?, ?, ?)" groups take the parameters in the
        // order they were appended.
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name, Ort) VALUES ") +
                                    rows.join(QLatin1Char(',')),
                                params))
            << db->lastError().text().toStdString();
        table = std::make_unique<DbTable>(db.get());
        table->setTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(table->open());
        InstallBrowseWindow();
    }

    void TearDown() override
    {
        // The browse window is cleared before the table is freed.
        SetBrowseWindow({});
        table.reset();
        FreeTableSettings();
        DbEngineTest::TearDown();
    }

    // Runs BrowseTable; `act` gets the window once it is shown (a window
    // still open afterwards is cancelled, so that the test always ends).
    bool browse(const QString &filter, int flags, QString &values, const std::function<void(TDBBrowserForm &)> &act)
    {
        windows = 0;
        QTimer driver;
        // The timer repeats every 10 ms because the window appears only after BrowseTable has
        // started its modal loop; it stops at the first window found, so act runs exactly once.
        driver.setSingleShot(false);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto *form = qobject_cast<TDBBrowserForm *>(QApplication::activeModalWidget());
            if (!form)
                return;
            driver.stop();
            ++windows;
            act(*form);
            // Rejecting a window left open ends the modal loop, so BrowseTable returns even when
            // act stopped early on a failed ASSERT.
            if (form->isVisible())
                form->reject();
        });
        driver.start(10);
        // The field list "KundenNummer,Ort" decides which values of the chosen row are written to
        // values.
        return BrowseTable(db.get(), table.get(), false, flags, QStringLiteral("Kunden"), &values, QString(),
                           QStringLiteral("KundenNummer,Ort"), filter, nullptr);
    }

    ProgramEnvironment env;
    std::unique_ptr<DbTable> table;
    int windows = 0;
};

// On the index ByKunde the search "K001" gives the range K001 to K001ZZZZZZ, which holds K0010 to
// K0019, so ten rows. Three Down keys move the current row from 0 to 3, which is K0013, and since
// 13 is odd its Ort is Bern.
TEST_P(BrowserFormTest, TheSearchFieldGivesARangeOnTheChosenIndexAndTheChosenRowIsTaken)
{
    QString values;
    QString counted;
    const bool taken = browse(QString(), BROWSE_SEARCH_PANEL, values, [&](TDBBrowserForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Kunden"));
        EXPECT_EQ(form.ShownRows(), kRows);
        ASSERT_TRUE(form.Frame);
        EXPECT_TRUE(form.SearchEdit->isVisible());
        const int byKunde = form.IndexBox->findText(QStringLiteral("ByKunde"));
        ASSERT_GE(byKunde, 0);
        form.IndexBox->setCurrentIndex(byKunde);
        // K001 .. K001ZZZZZZ: K0010 to K0019.
        form.SearchEdit->setText(QStringLiteral("K001"));
        EXPECT_EQ(form.ShownRows(), 10);
        counted = form.CountLabel->text();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        for (int i = 0; i < 3; ++i)
            QApplication::sendEvent(form.SearchEdit, &down);
        EXPECT_EQ(form.Frame->CurrentRow(), 3);
        form.AcceptButton->click();
    });
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(taken);
    EXPECT_EQ(values, QStringLiteral("K0013;Bern"));
    EXPECT_EQ(counted, QStringLiteral("[ 10 ]")) << "the window hears the grid's RECCOUNT";
}

// Reset brings back all 60 rows and empties the search text; Cancel then ends the window with
// false and leaves values empty.
TEST_P(BrowserFormTest, ResetAndCancelLeaveNothingTaken)
{
    QString values;
    const bool taken = browse(QString(), BROWSE_SEARCH_PANEL, values, [&](TDBBrowserForm &form) {
        form.IndexBox->setCurrentIndex(form.IndexBox->findText(QStringLiteral("ByKunde")));
        form.SearchEdit->setText(QStringLiteral("K002"));
        EXPECT_EQ(form.ShownRows(), 10);
        form.ResetButton->click();
        EXPECT_EQ(form.ShownRows(), kRows);
        EXPECT_TRUE(form.SearchEdit->text().isEmpty());
        form.CancelButton->click();
    });
    EXPECT_EQ(windows, 1);
    EXPECT_FALSE(taken);
    EXPECT_TRUE(values.isEmpty());
}

// A statement as filter shows its rows in QueryGrid instead of a frame and hides the search panel.
// The Bern rows have odd numbers, so in order they are K0001, K0003, K0005, and row 2 is K0005.
TEST_P(BrowserFormTest, TheRowsOfAStatementShowReadOnlyAndEnterTakesTheRow)
{
    QString values;
    const QString sql =
        QStringLiteral("SELECT KundenNummer, Ort FROM Adressen WHERE Ort = 'Bern' ORDER BY KundenNummer");
    const bool taken = browse(sql, 0, values, [&](TDBBrowserForm &form) {
        ASSERT_TRUE(form.QueryGrid);
        EXPECT_EQ(form.Frame, nullptr);
        EXPECT_EQ(form.ShownRows(), kRows / 2);
        EXPECT_FALSE(form.SearchEdit->isVisible());
        form.QueryGrid->setCurrentIndex(form.QueryGrid->model()->index(2, 0));
        emit form.QueryGrid->EnterPressed(form.QueryGrid->currentIndex());
    });
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(taken);
    EXPECT_EQ(values, QStringLiteral("K0005;Bern"));
}

KALVO_INSTANTIATE_ENGINES(BrowserFormTest);

} // namespace
