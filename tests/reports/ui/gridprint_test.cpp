/*
 * Tests printing a grid frame's table as a list through the report module with the installed
 * GRIDREPORT.FR3 template, once per database engine. SetUp fills "Adressen" with 30 customers,
 * opens it by the ByKunde index, copies the template into the work folder's REPORTS, installs the
 * report UI, creates the module's data sets and shows the table in a TXDGridEditFrame inside a
 * group box. Tests print to a PDF and read the customer numbers back in page and line order.
 * TearDown releases the widgets before the module, message controller and table, then frees table
 * settings and the engine.
 */
#include "tests/data/support/DbTestEnv.h"
#include "tests/support/TestSupport.h"

#include "tests/reports/support/ReportFileTools.h"

#include "core/Zeb_MessageController.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbTable.h"
#include "reports/Zeb_FR3_DM.h"
#include "reports/ui/ReportModuleUi.h"
#include "reports/ui/ReportPreviewWindow.h"
#include "ui/Zeb_EditTableFrame.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// "Adressen" with 30 customers K0000 .. K0029 in three places, shown in a
// real grid frame; the list template of the installation.
class GridPrintTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // The base fixture may skip for an unavailable engine; nothing else may run then.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->createTable(AddressTableDef())) << db->lastError().text().toStdString();
        // Rows cycle through the three towns by i % 3; customer numbers are four-digit
        // zero-padded, i = 7 giving K0007.
        const QStringList towns{QStringLiteral("Bern"), QStringLiteral("Chur"), QStringLiteral("Aarau")};
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(db->execSql(
                QStringLiteral("INSERT INTO Adressen (KundenNummer, Name, Ort, Bemerkung) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Teehaus%1").arg(i),
                 towns[i % 3], QStringLiteral("Geheimnotiz")}))
                << db->lastError().text().toStdString();
        }
        table = std::make_unique<DbTable>(db.get());
        table->setTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(table->open()) << table->lastError().text().toStdString();
        ASSERT_TRUE(table->setIndexName(QStringLiteral("ByKunde")));
        QDir(work.path()).mkpath(QStringLiteral("REPORTS"));
        ASSERT_TRUE(QFile::copy(SourceDir() + QStringLiteral("/install/REPORTS/GRIDREPORT.FR3"),
                                work.filePath(QStringLiteral("REPORTS/GRIDREPORT.FR3"))));
        bus = std::make_unique<TMessageController>();
        InstallReportUi();
        module = std::make_unique<TFR3_DM>();
        // The module gets its data sets from the open table before the frame is set up.
        module->CreateTableDatasets({table.get()});
        box = std::make_unique<QGroupBox>(QStringLiteral("Adressen"));
        frame = new TXDGridEditFrame(box.get());
        // The layout is installed on the box and the frame, parented to it, is owned by the box,
        // hence a raw pointer.
        new QVBoxLayout(box.get());
        box->layout()->addWidget(frame);
        box->resize(900, 500);
        ASSERT_TRUE(frame->InitFrame(table.get()));
        box->show();
    }

    void TearDown() override
    {
        // The box goes first, taking the frame with it while the table it was initialised with
        // still exists.
        box.reset();
        module.reset();
        bus.reset();
        table.reset();
        FreeTableSettings();
        DbEngineTest::TearDown();
    }

    // Maps a field name to a grid column; columns whose field is negative are not bound to a field
    // and are skipped. Returns -1 when none matches.
    int columnOf(const QString &field) const
    {
        const QList<TXDGridColumn> &columns = frame->GridModel()->Columns();
        const QList<DbFieldDef> fields = frame->DataSet()->fieldDefs();
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).field >= 0 && fields.at(columns.at(i).field).name == field)
                return i;
        }
        return -1;
    }

    QStringList customersIn(const QString &pdf) const
    {
        QList<PdfWord> words = pdfWords(pdf);
        // Stable, so words at the same height on one page keep their extracted order.
        std::stable_sort(words.begin(), words.end(), [](const PdfWord &a, const PdfWord &b) {
            return a.page != b.page ? a.page < b.page : a.box.top() < b.box.top();
        });
        QStringList numbers;
        for (const PdfWord &word : words) {
            // All thirty customer numbers, K0000 to K0029, start with K00.
            if (word.text.startsWith(QLatin1String("K00")))
                numbers << word.text;
        }
        return numbers;
    }

    ScopedWorkDir work;
    std::unique_ptr<DbTable> table;
    std::unique_ptr<TMessageController> bus;
    std::unique_ptr<TFR3_DM> module;
    std::unique_ptr<QGroupBox> box;
    TXDGridEditFrame *frame = nullptr;
};

// The list holds only visible columns, covers all rows in index order whatever the current row,
// and afterwards the grid returns to its row and repaints.
TEST_P(GridPrintTest, TheListShowsTheVisibleColumnsOfTheWholeTable)
{
    const int remark = columnOf(QStringLiteral("Bemerkung"));
    ASSERT_GE(remark, 0);
    frame->XDBGrid->setColumnHidden(remark, true);
    frame->GotoRow(4);
    TGridReportAdapter grid(frame);
    module->printToFile = work.filePath(QStringLiteral("liste.pdf"));
    ASSERT_TRUE(module->doPrintGridFR3(&grid, QStringLiteral("GRIDREPORT.FR3"), TFR3_DM::ModePrint, false, true, true))
        << module->report().errors().join('\n').toStdString();
    const QString text = pdfToText(module->printToFile);
    // The report variables reach the template's footer.
    EXPECT_TRUE(text.contains(QStringLiteral("Adressen · gedruckt von"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Geheimnotiz")));
    // The footer's record count covers the whole table, not the current row.
    EXPECT_TRUE(text.contains(QStringLiteral("30 Datensätze"))) << text.toStdString();
    QStringList all;
    for (int i = 0; i < 30; ++i)
        all << QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(customersIn(module->printToFile), all);
    // The grid is back on its row and paints again.
    QCoreApplication::processEvents();
    EXPECT_EQ(table->currentRowNumber().value_or(-1), 4);
    EXPECT_EQ(frame->CurrentRow(), 4);
    EXPECT_TRUE(frame->XDBGrid->updatesEnabled());

    const QString shots = qEnvironmentVariable("KALVO_SHOTS");
    // Screenshots only when the variable names a folder, and only for the SQLite run.
    if (!shots.isEmpty() && GetParam() == DbEngine::Sqlite) {
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), QStringLiteral("-f"),
                 QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                 module->printToFile, QDir(shots).filePath(QStringLiteral("gridlist-pdf"))});
        ReportPreviewWindow preview(module->report(), module->resources());
        preview.resize(1000, 760);
        preview.show();
        ASSERT_TRUE(preview.grab().toImage().save(QDir(shots).filePath(QStringLiteral("gridlist-preview.png"))));
    }
}

TEST_P(GridPrintTest, SeveralSelectedRowsPrintInSelectionOrder)
{
    // Selection flags that add a whole row without clearing the current selection.
    const QItemSelectionModel::SelectionFlags add = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    frame->GotoRow(7);
    frame->XDBGrid->selectionModel()->select(frame->GridModel()->index(2, 0), add);
    frame->XDBGrid->selectionModel()->select(frame->GridModel()->index(11, 0), add);
    TGridReportAdapter grid(frame);
    // The current row comes first, then the added rows in the order selected; printing keeps that
    // order.
    EXPECT_EQ(grid.SelectedRows(), (QList<qint64>{7, 2, 11}));
    module->printToFile = work.filePath(QStringLiteral("auswahl.pdf"));
    ASSERT_TRUE(module->doPrintGridFR3(&grid, QStringLiteral("GRIDREPORT.FR3"), TFR3_DM::ModePrint, false, true, true));
    EXPECT_EQ(customersIn(module->printToFile),
              (QStringList{QStringLiteral("K0007"), QStringLiteral("K0002"), QStringLiteral("K0011")}));
}

// The grid's print action goes through the installed report UI into the module, which prepares at
// least one page.
TEST_P(GridPrintTest, PrintListOfTheGridMenuRunsThroughTheModule)
{
    ASSERT_TRUE(frame->Action_Print->isEnabled());
    ASSERT_TRUE(frame->Action_PrintSelect->isEnabled());
    frame->Action_Print->trigger();
    // Without a display the preview is prepared and not shown.
    EXPECT_GT(module->report().preparedPageCount(), 0);
    EXPECT_TRUE(module->report().design().findObject(QStringLiteral("MemoHeader_1")));
    EXPECT_FALSE(module->report().design().findObject(QStringLiteral("MemoHeader")));
}

// Registers the fixture for each database engine.
KALVO_INSTANTIATE_ENGINES(GridPrintTest);

} // namespace
