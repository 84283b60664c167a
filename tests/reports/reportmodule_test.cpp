/*
 * Tests the report module TFR3_DM end to end against a real table "Kunden", using doubles for its
 * collaborators: a fake grid supplies the selected rows and visible columns, recording handlers
 * stand in for business modules, and recording windows and a recording mailer stand in for the
 * designer and e-mail. Each test first calls startModule, which writes and opens the main
 * configuration and binds the module to the table. writeDocument saves a design into REPORTS, and
 * the module then loads it by name. Results are read back as words from the produced PDF, by
 * rereading the table, or from what the doubles captured. TearDown destroys the module before the
 * grid, bus and table it uses.
 */
#include "tests/data/support/DbTestEnv.h"
#include "tests/support/TestSupport.h"

#include "tests/reports/support/ReportFileTools.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTypes.h"
#include "reports/ReportMailer.h"
#include "reports/ReportText.h"
#include "reports/Zeb_FR3_DM.h"
#include "reports/Zeb_GridListLayout.h"
#include "reports/Zeb_ReportGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// A grid as the module sees it: a table, the rows selected in order and the
// visible columns.
class FakeGrid : public IReportGrid {
public:
    // The table is borrowed: the fixture's unique_ptr owns it, and TearDown resets the grid before
    // the table.
    explicit FakeGrid(DbTable *table) : table(table) {}
    DbDataSet *GridDataSet() override { return table; }
    bool GridIsQuery() const override { return false; }
    // Returns the rows exactly in the order the test stored them; the "three rows" cases rely on
    // order 7, 2, 5 surviving into the printout.
    QList<qint64> SelectedRows() override { return selected; }
    void SelectCurrentRowOnly() override
    {
        // Replaces the selection with the table's current row, or with an empty list when the
        // table reports no current row.
        const std::optional<qint64> row = table->currentRowNumber();
        selected = row ? QList<qint64>{*row} : QList<qint64>{};
    }
    QList<TReportGridColumn> VisibleColumns() override { return columns; }
    // Counted so the selection test can check that each print brackets its work with exactly one
    // BeginPrint and one EndPrint.
    void BeginPrint() override { ++begins; }
    void EndPrint() override { ++ends; }

    DbTable *table;
    QList<qint64> selected;
    QList<TReportGridColumn> columns;
    int begins = 0;
    int ends = 0;
};

// Records the commands it gets; "NESTED" prints a second report from
// inside the batch queue.
class RecordingHandler : public TAbstractHandler {
public:
    // Registering under a name makes the handler reachable by commands addressed to that name,
    // e.g. "STAMMDATEN" for GetStammData; the destructor unregisters it so no handler on a
    // finished test's stack stays registered.
    explicit RecordingHandler(const QString &name) { RegisterHandler(name); }
    ~RecordingHandler() override { ::UnregisterHandler(this); }
    // An ignored command returns false so other handlers may take it; every other command is
    // recorded and answered with true, and its result is set only when onCommand is present.
    bool Execute(const QString &command, const QString &parameters, QString &result) override
    {
        if (ignored.contains(command, Qt::CaseInsensitive))
            return false;
        // Trimming drops the trailing space when parameters are empty; e.g. "GETSTAMMDATA" with
        // "RechnungNr,1" is recorded as "GETSTAMMDATA RechnungNr,1".
        calls << (command + QLatin1Char(' ') + parameters).trimmed();
        if (onCommand)
            result = onCommand(command, parameters);
        return true;
    }
    // Commands sent to every handler that this one leaves to the others.
    QStringList ignored{QStringLiteral("SETREPORTVAR")};
    QStringList calls;
    // Optional; when unset, result is left as the caller passed it.
    std::function<QString(const QString &, const QString &)> onCommand;
};

// Creates a band at the given position and size, moves ownership to the page and returns the
// page's pointer to it, which the caller uses to add text objects.
ReportBand *addBand(ReportPage *page, ReportBand::Kind kind, const QString &name, double top, double height)
{
    auto band = std::make_unique<ReportBand>(kind, name);
    band->top = top;
    band->height = height;
    return page->addBand(std::move(band));
}

// "Kunden": ten customers "Kunde 0" .. "Kunde 9" in "Basel" with amounts.
class ReportModuleTest : public DbEngineTest {
protected:
    // The application object must exist before the engine's SetUp; if the engine is skipped or
    // setup failed, no table is built.
    void SetUp() override
    {
        EnsureCoreApplication();
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DbTableDef def(QStringLiteral("Kunden"));
        def.addField(QStringLiteral("DatasetID"), DbFieldType::AutoInc);
        def.addField(QStringLiteral("Name"), DbFieldType::String, 30);
        def.addField(QStringLiteral("Ort"), DbFieldType::String, 30);
        def.addField(QStringLiteral("Aktiv"), DbFieldType::Boolean);
        // Money field with two decimals.
        def.addMoney(QStringLiteral("Betrag"), 2);
        def.setPrimaryKey({QStringLiteral("DatasetID")});
        ASSERT_TRUE(db->createTable(def)) << db->lastError().text().toStdString();
        table = std::make_unique<DbTable>(db.get());
        table->setTableName(QStringLiteral("Kunden"));
        ASSERT_TRUE(table->open()) << table->lastError().text().toStdString();
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(table->insert());
            table->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Kunde %1").arg(i));
            table->fieldByName(QStringLiteral("Ort"))->setValue(QStringLiteral("Basel"));
            // Even rows are active and odd rows inactive, so a list prints both boolean texts.
            table->fieldByName(QStringLiteral("Aktiv"))->setValue(i % 2 == 0);
            // Customer i gets i * 12500 units; customer 8 gets 100000, which the getField test
            // finds between 9.9 and 10.1, so 100000 units print as an amount of 10.
            table->fieldByName(QStringLiteral("Betrag"))->setValue(QVariant::fromValue(Money::fromUnits(i * 12500)));
            ASSERT_TRUE(table->post()) << table->lastError().text().toStdString();
        }
        // Leaves row 0 current for tests that do not move the cursor.
        ASSERT_TRUE(table->first());
        // Designs are saved here by writeDocument and looked up here by the module when given only
        // a file name.
        QDir(work.path()).mkpath(QStringLiteral("REPORTS"));
        bus = std::make_unique<TMessageController>();
        grid = std::make_unique<FakeGrid>(table.get());
    }

    // The module goes first because it still refers to the grid, bus and table; the configuration
    // is closed only after the module is gone.
    void TearDown() override
    {
        module.reset();
        grid.reset();
        bus.reset();
        table.reset();
        CloseIniVariables();
        CloseMainConfiguration();
        DbEngineTest::TearDown();
    }

    // The main configuration, then the module over the table.
    void startModule(const QString &ini = QString())
    {
        // The file must exist before OpenMainConfiguration reads it; an empty string gives a
        // configuration with no settings, and the module is created afterwards so it sees them.
        WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), ini);
        OpenMainConfiguration();
        OpenIniVariables();
        module = std::make_unique<TFR3_DM>();
        // Makes the table known to reports as dataset "Kunden", the name that bands and
        // expressions such as <Kunden."Name"> refer to.
        module->CreateTableDatasets({table.get()});
    }

    // A document over "Kunden": one line per record with the name, and the
    // given before-print script on the data band.
    QString writeDocument(const QString &name, const QString &script = QString(), const QString &extraText = QString())
    {
        Report design;
        ReportPage *page = design.design().addPage(QStringLiteral("Page1"));
        // The data band is bound to "Kunden" so it repeats once per record the module hands to the
        // report.
        ReportBand *master = addBand(page, ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"), 40, 24);
        master->dataSetName = QStringLiteral("Kunden");
        master->beforePrint = script;
        // The expression prints each record's name, e.g. "Kunde 4", which namesIn later picks out
        // of the PDF.
        addText(master, QStringLiteral("Zeile"), QStringLiteral("[<Kunden.\"Name\">]"), QRectF(0, 0, 300, 20));
        // The title band is added only when extra text is given; it sits at top 0, above the data
        // band at 40.
        if (!extraText.isEmpty()) {
            ReportBand *title = addBand(page, ReportBand::Kind::ReportTitle, QStringLiteral("Titel"), 0, 24);
            addText(title, QStringLiteral("Extra"), extraText, QRectF(0, 0, 600, 20));
        }
        const QString path = work.filePath(QStringLiteral("REPORTS/") + name);
        // EXPECT rather than ASSERT because this helper returns a value; a failed save is reported
        // and the test then fails when printing.
        EXPECT_TRUE(design.saveToFile(path));
        return path;
    }

    // Collects customer names from a PDF in vertical order by joining each "Kunde" with the word
    // after it.
    QStringList namesIn(const QString &pdf)
    {
        QList<PdfWord> words = pdfWords(pdf);
        // A stable sort by top keeps words on the same line in their extracted order, so the
        // number following "Kunde" stays next to it.
        std::stable_sort(words.begin(), words.end(),
                         [](const PdfWord &a, const PdfWord &b) { return a.box.top() < b.box.top(); });
        QStringList names;
        // The bound i + 1 < size drops a final "Kunde" that has no following word instead of
        // reading past the end.
        for (int i = 0; i + 1 < words.size(); ++i) {
            if (words.at(i).text == QLatin1String("Kunde"))
                names << QStringLiteral("Kunde ") + words.at(i + 1).text;
        }
        return names;
    }

    // Uses a separate, freshly opened table so the value comes from what is stored, not from the
    // fixture table's record buffer.
    QString fieldOf(int row, const QString &field)
    {
        DbTable reader(db.get());
        reader.setTableName(QStringLiteral("Kunden"));
        EXPECT_TRUE(reader.open());
        EXPECT_TRUE(reader.moveToRowNumber(row));
        return reader.fieldByName(field)->value().toString();
    }

    // Holds the configuration file, REPORTS and every output file the tests check.
    ScopedWorkDir work;
    std::unique_ptr<DbTable> table;
    std::unique_ptr<TMessageController> bus;
    std::unique_ptr<FakeGrid> grid;
    std::unique_ptr<TFR3_DM> module;
};

TEST_P(ReportModuleTest, SelectionDecidesTheRecordsOfDocumentsAndLists)
{
    startModule();
    writeDocument(QStringLiteral("DOC.FR3"));
    struct Case {
        const char *name;
        qint64 current;
        QList<qint64> selected;
        bool listFlag;
        QStringList expected;
    };
    QStringList all;
    for (int i = 0; i < 10; ++i)
        all << QStringLiteral("Kunde %1").arg(i);
    // Without a selection the document prints the current row; the list flag with a single
    // selected row prints all ten; three selected rows print just those rows, in selection order,
    // for both documents and lists.
    const QList<Case> cases{
        {"one row, document", 4, {4}, false, {QStringLiteral("Kunde 4")}},
        {"no selection, document", 6, {}, false, {QStringLiteral("Kunde 6")}},
        {"one row, list", 4, {4}, true, all},
        {"three rows, document",
         0,
         {7, 2, 5},
         false,
         {QStringLiteral("Kunde 7"), QStringLiteral("Kunde 2"), QStringLiteral("Kunde 5")}},
        {"three rows, list",
         0,
         {7, 2, 5},
         true,
         {QStringLiteral("Kunde 7"), QStringLiteral("Kunde 2"), QStringLiteral("Kunde 5")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(table->moveToRowNumber(c.current));
        grid->selected = c.selected;
        module->printToFile = work.filePath(QStringLiteral("out.pdf"));
        // Removes the previous case's output so namesIn reads only what this case produced.
        QFile::remove(module->printToFile);
        ASSERT_TRUE(module->doPrintFR3(grid.get(), QStringLiteral("doc"), QString(), TFR3_DM::ModePrint, 1, QString(),
                                       true, false, c.listFlag))
            << module->report().errors().join('\n').toStdString();
        EXPECT_EQ(namesIn(module->printToFile), c.expected);
        // The user's row stays current, whichever records the report visited.
        EXPECT_EQ(table->currentRowNumber().value_or(-1), c.current);
    }
    // The grid stopped repainting for every document and started again.
    EXPECT_EQ(grid->begins, 5);
    // Five cases, so five begins and five ends.
    EXPECT_EQ(grid->ends, 5);
}

TEST_P(ReportModuleTest, SetFieldChangesDataOnlyWhenThePrintIsLive)
{
    // noEditinPreview=1 is set in this test's configuration.
    startModule(QStringLiteral("[FASTREPORT]\nnoEditinPreview=1\n"));
    writeDocument(QStringLiteral("SETORT.FR3"), QStringLiteral("setField('<Kunden.\"Ort\">', 'Bern', '', '');"));
    RecordingHandler master(QStringLiteral("STAMMDATEN"));
    // Every STAMMDATEN command answers "1001", which the live print must show as "Nr 1001".
    master.onCommand = [](const QString &, const QString &) { return QStringLiteral("1001"); };
    writeDocument(QStringLiteral("NUMMER.FR3"), QString(), QStringLiteral("Nr [GetStammData('RechnungNr', 1)]"));
    ASSERT_TRUE(table->moveToRowNumber(3));
    grid->selected = {3};

    // A preview is a test print: nothing changes and no number is drawn.
    ASSERT_TRUE(module->doPrintFR3(grid.get(), QStringLiteral("SETORT.FR3"), QString(), TFR3_DM::ModePreview, 1,
                                   QString(), true, false, false));
    // The preview ran setField, yet the stored row still reads Basel.
    EXPECT_EQ(fieldOf(3, QStringLiteral("Ort")), QStringLiteral("Basel"));
    ASSERT_TRUE(module->doPrintFR3(grid.get(), QStringLiteral("NUMMER.FR3"), QString(), TFR3_DM::ModePreview, 1,
                                   QString(), true, false, false));
    // In a preview GetStammData reaches the handler without its second argument; a live print
    // passes it as ",1".
    EXPECT_EQ(master.calls, QStringList{QStringLiteral("GETSTAMMDATA RechnungNr")});
    // After the preview the module is back in live mode for the next print.
    EXPECT_TRUE(module->LivePrint());

    module->printToFile = work.filePath(QStringLiteral("druck.pdf"));
    ASSERT_TRUE(module->doPrintFR3(grid.get(), QStringLiteral("SETORT.FR3"), QString(), TFR3_DM::ModePrint, 1,
                                   QString(), true, false, false));
    EXPECT_EQ(fieldOf(3, QStringLiteral("Ort")), QStringLiteral("Bern"))
        << module->report().errors().join('\n').toStdString();
    // Only the selected row 3 was changed; its neighbour row 2 keeps Basel.
    EXPECT_EQ(fieldOf(2, QStringLiteral("Ort")), QStringLiteral("Basel"));
    // Cleared so the live call below is compared alone.
    master.calls.clear();
    ASSERT_TRUE(module->doPrintFR3(grid.get(), QStringLiteral("NUMMER.FR3"), QString(), TFR3_DM::ModePrint, 1,
                                   QString(), true, false, false));
    EXPECT_EQ(master.calls, QStringList{QStringLiteral("GETSTAMMDATA RechnungNr,1")});
    EXPECT_TRUE(pdfToText(module->printToFile).contains(QStringLiteral("Nr 1001")));
}

TEST_P(ReportModuleTest, ReportVariablesReachTheBusinessHandlersAndPrint)
{
    startModule();
    RecordingHandler helper(QStringLiteral("TESTVERKAUF"));
    // RecordingHandler ignores SETREPORTVAR by default; clearing the list makes this handler
    // receive it.
    helper.ignored.clear();
    // The handler answers SETREPORTVAR by setting RepEndStatus to "ER" through ReportLink, which
    // the document then prints.
    helper.onCommand = [](const QString &command, const QString &) {
        if (command == QLatin1String("SETREPORTVAR"))
            ReportLink()->SetReportVariable(QStringLiteral("RepEndStatus"), QStringLiteral("ER"));
        return QString();
    };
    writeDocument(QStringLiteral("VARS.FR3"), QString(),
                  QStringLiteral("[TABLENAME] Status [RepEndStatus] Param [Parameter]"));
    grid->selected = {0};
    ASSERT_TRUE(table->first());
    module->printToFile = work.filePath(QStringLiteral("vars.pdf"));
    // The second string argument is what the document prints as [Parameter].
    ASSERT_TRUE(module->doPrintFR3(grid.get(), QStringLiteral("VARS"), QStringLiteral("  Kopie  "), TFR3_DM::ModePrint,
                                   1, QString(), true, false, false));
    // SETREPORTVAR reached the handlers exactly once, with the table name as its parameter.
    EXPECT_EQ(helper.calls, QStringList{QStringLiteral("SETREPORTVAR Kunden")});
    // [TABLENAME] printed as "Kunden", together with the variable set by the handler and the
    // passed parameter.
    EXPECT_TRUE(pdfToText(module->printToFile).contains(QStringLiteral("Kunden Status ER Param Kopie")))
        << pdfToText(module->printToFile).toStdString();
}

TEST_P(ReportModuleTest, TheBatchQueueRunsAfterPrintingInOrderAndOnce)
{
    startModule();
    RecordingHandler queued(QStringLiteral("NACHHER"));
    QStringList existedWhenCalled;
    // Records for each queued command whether the output PDF already existed, showing that the
    // queue runs only after printing.
    queued.onCommand = [&](const QString &command, const QString &) {
        existedWhenCalled << (QFile::exists(module->printToFile) ? QStringLiteral("gedruckt")
                                                                 : QStringLiteral("vorher"));
        // "NESTED" starts a second print from inside the queue, without a grid; that print queues
        // "C 3" of its own.
        if (command == QLatin1String("NESTED"))
            module->doPrintFR3(nullptr, QStringLiteral("INNER.FR3"), QString(), TFR3_DM::ModePrint, 1, QString(), true,
                               false, false);
        return QString();
    };
    writeDocument(QStringLiteral("INNER.FR3"), QString(), QStringLiteral("[CMDExecuteBatch('NACHHER', 'C 3')]"));
    writeDocument(QStringLiteral("OUTER.FR3"), QString(),
                  QStringLiteral("[CMDExecuteBatch('NACHHER', 'NESTED x')][CMDExecuteBatch('NACHHER', 'B 2')]"));
    grid->selected = {0};
    module->printToFile = work.filePath(QStringLiteral("batch.pdf"));
    ASSERT_TRUE(module->doPrintFR3(grid.get(), QStringLiteral("OUTER.FR3"), QString(), TFR3_DM::ModePrint, 1, QString(),
                                   true, false, false));
    // The nested print does not drain the queue again: its command waits
    // behind the outer ones.
    EXPECT_EQ(queued.calls, (QStringList{QStringLiteral("NESTED x"), QStringLiteral("B 2"), QStringLiteral("C 3")}));
    EXPECT_EQ(existedWhenCalled, (QStringList(3, QStringLiteral("gedruckt"))));
    // The queue is left empty, so later prints start with nothing pending.
    EXPECT_TRUE(module->batchQueue().isEmpty());
}

TEST_P(ReportModuleTest, ExportsCreateTheirFolderAndKeepTheNameInside)
{
    startModule();
    // A viewer and the ALL level make trace lines be produced, and the forwarder collects them;
    // both are undone at the end of the test.
    AddTraceViewers(1);
    SetTraceLevels(QStringLiteral("ALL"));
    QStringList traces;
    SetTraceForwarder([&traces](const QString &line) { traces << line; });
    writeDocument(QStringLiteral("EXP.FR3"));
    grid->selected = {};
    // Prepare mode with the list flag and no selection builds all ten records without writing
    // output, ready for the export below.
    ASSERT_TRUE(module->doPrintFR3(grid.get(), QStringLiteral("EXP.FR3"), QString(), TFR3_DM::ModePrepare, 1, QString(),
                                   true, false, true));
    ASSERT_GT(module->report().preparedPageCount(), 0);

    QString answer;
    // Sent through the message bus to the FASTREPORT handler; the test expects the backslashes to
    // become created folders and the slash in "1/2026" to become an underscore in the file name.
    SendCommandFull(QStringLiteral("FASTREPORT"), QStringLiteral("EXPORT"),
                    QStringLiteral("pdf,Ablage\\Neu\\Rechnung 1/2026"), answer);
    const QString written = work.filePath(QStringLiteral("Ablage/Neu/Rechnung 1_2026.pdf"));
    ASSERT_TRUE(QFile::exists(written));
    EXPECT_EQ(namesIn(written).size(), 10);

    // Each of these formats is refused with a trace message naming it, and no file is written.
    for (const QString &format : {QStringLiteral("XLS"), QStringLiteral("RTF"), QStringLiteral("ODS")}) {
        traces.clear();
        EXPECT_FALSE(module->ExportReport(format, QStringLiteral("Ablage/Liste"), false, false, QString()));
        EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("Ablage/Liste.") + format.toLower())));
        EXPECT_TRUE(traces.join('\n').contains(QStringLiteral("FR.doExport: <") + format +
                                               QStringLiteral("> unknown export type")))
            << traces.join('\n').toStdString();
    }
    SetTraceForwarder(nullptr);
    AddTraceViewers(-1);
}

TEST_P(ReportModuleTest, GridListsTakeTheVisibleColumnsUntilThePageIsFull)
{
    // fkBoolean gives the texts printed for false and true in the list.
    startModule(QStringLiteral("[FASTREPORT]\nfkBoolean=nein,ja\n"));
    // The list template: header and data samples in their bands.
    Report design;
    ReportPage *page = design.design().addPage(QStringLiteral("Page1"));
    ReportBand *header = addBand(page, ReportBand::Kind::ColumnHeader, QStringLiteral("ColumnHeader1"), 0, 24);
    ReportText *headerSample =
        addText(header, QStringLiteral("MemoHeader"), QStringLiteral("Kopf"), QRectF(0, 0, 50, 20));
    headerSample->font.bold = true;
    headerSample->font.size = 10;
    ReportBand *master = addBand(page, ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"), 40, 24);
    addText(master, QStringLiteral("MemoData"), QStringLiteral("Muster"), QRectF(0, 0, 50, 20));
    ASSERT_TRUE(design.saveToFile(work.filePath(QStringLiteral("REPORTS/GRIDREPORT.FR3"))));

    // Ort with width 0 is hidden, Fehlt names no field, and Zuviel at 2000 does not fit on the
    // page; Betragspalte comes after it and is also absent, so only Kundenname and Aktivkunde
    // print.
    grid->columns = {
        {QStringLiteral("Name"), QStringLiteral("Kundenname"), 200, 10, 0},
        {QStringLiteral("Ort"), QStringLiteral("Versteckt"), 0, 10, 0},
        {QStringLiteral("Fehlt"), QStringLiteral("Gibtsnicht"), 100, 10, 0},
        {QStringLiteral("Aktiv"), QStringLiteral("Aktivkunde"), 100, 10, 0},
        {QStringLiteral("Ort"), QStringLiteral("Zuviel"), 2000, 10, 0},
        {QStringLiteral("Betrag"), QStringLiteral("Betragspalte"), 100, 10, 1},
    };
    grid->selected = {};
    module->printToFile = work.filePath(QStringLiteral("liste.pdf"));
    ASSERT_TRUE(
        module->doPrintGridFR3(grid.get(), QStringLiteral("GRIDREPORT.FR3"), TFR3_DM::ModePrint, false, true, true))
        << module->report().errors().join('\n').toStdString();

    const QList<PdfWord> words = pdfWords(module->printToFile);
    const auto find = [&words](const QString &text) {
        const auto it = std::find_if(words.cbegin(), words.cend(), [&](const PdfWord &w) { return w.text == text; });
        return it == words.cend() ? QRectF() : it->box;
    };
    const QRectF name = find(QStringLiteral("Kundenname"));
    const QRectF active = find(QStringLiteral("Aktivkunde"));
    ASSERT_FALSE(name.isNull());
    ASSERT_FALSE(active.isNull());
    // Hidden and unknown columns leave no gap: the next header starts one
    // column width (200 px = 150 pt) after the first.
    EXPECT_NEAR(active.left() - name.left(), 150.75, 8.0);
    const QString text = pdfToText(module->printToFile);
    for (const char *absent : {"Versteckt", "Gibtsnicht", "Zuviel", "Betragspalte", "Muster", "Kopf"})
        EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent;
    // With no selection, all ten records are listed.
    EXPECT_EQ(namesIn(module->printToFile).size(), 10);
    // Booleans print with the configured texts.
    EXPECT_TRUE(text.contains(QStringLiteral("ja")));
    EXPECT_TRUE(text.contains(QStringLiteral("nein")));
    // Every cell of the list is cut at its column, so that a narrow
    // right-aligned caption does not run into its neighbour.
    int cells = 0;
    // Generated cells are named after their sample plus "_" and a number from 1; at least two
    // header and two data cells must exist and be clipped.
    for (const char *name : {"MemoHeader_", "MemoData_"}) {
        for (int i = 1; i <= 3; ++i) {
            const auto *cell = dynamic_cast<const ReportText *>(
                module->report().design().findObject(QLatin1String(name) + QString::number(i)));
            if (!cell)
                continue;
            ++cells;
            EXPECT_TRUE(cell->clipped) << name << i;
        }
    }
    EXPECT_GE(cells, 4);
}

TEST_P(ReportModuleTest, GetFieldReadsThroughABoundConditionOrRefusesIt)
{
    startModule();
    writeDocument(QStringLiteral("GETFIELD.FR3"), QString(),
                  QStringLiteral("Treffer <[getField('<Kunden.\"Name\">', 'Betrag > 9.9 and Betrag < 10.1')]> "
                                 "Aktuell <[getField('<Kunden.Name>', '')]> "
                                 "Abgelehnt <[getField('<Kunden.Name>', 'Name=''x''; DELETE FROM Kunden')]>"));
    ASSERT_TRUE(table->moveToRowNumber(2));
    grid->selected = {2};
    module->printToFile = work.filePath(QStringLiteral("getfield.pdf"));
    ASSERT_TRUE(module->doPrintFR3(grid.get(), QStringLiteral("GETFIELD.FR3"), QString(), TFR3_DM::ModePrint, 1,
                                   QString(), true, false, false));
    const QString text = pdfToText(module->printToFile);
    // The bound condition selects the record whose amount is 10, which is customer 8, independent
    // of the current row 2.
    EXPECT_TRUE(text.contains(QStringLiteral("Treffer <Kunde 8>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Abgelehnt <>"))) << text.toStdString();
    // The refused condition did not run: every customer is still there.
    DbTable reader(db.get());
    reader.setTableName(QStringLiteral("Kunden"));
    ASSERT_TRUE(reader.open());
    // Ten records remain, so the DELETE in the refused condition never ran.
    EXPECT_EQ(reader.recordCount(), 10);
}

TEST_P(ReportModuleTest, ScriptsOpenSettingsFilesOnlyInTheWorkDirectory)
{
    startModule();
    // A file next to the work directory, reachable from it only through "../".
    const QString outside = QFileInfo(work.path()).absolutePath() + QStringLiteral("/") +
                            QFileInfo(work.path()).fileName() + QStringLiteral("-draussen.INI");
    Report design;
    design.design().addPage(QStringLiteral("Page1"));
    // The script bumps a counter in a settings file under the work directory: with no file yet it
    // reads the default 41 and writes 42; it then stores the file name in Datei and tries to open
    // the outside file.
    design.design().script =
        QStringLiteral("var f = tZeb_IniFile.Create('Etiketten/LETZTE.INI', false);\n"
                       "f.WriteInteger('Druck', 'Nummer', f.ReadInteger('Druck', 'Nummer', 41) + 1);\n"
                       "Set('Datei', f.FileName);\n"
                       "f.Free();\n"
                       "var g = tZeb_IniFile.Create('../%1', false);\n")
            .arg(QFileInfo(outside).fileName());
    ASSERT_TRUE(design.saveToFile(work.filePath(QStringLiteral("REPORTS/INI.FR3"))));
    QDir(work.path()).mkpath(QStringLiteral("Etiketten"));
    module->printToFile = work.filePath(QStringLiteral("ini.pdf"));
    // The result is not checked; the test inspects the written file, the report variables and the
    // errors instead.
    module->doPrintFR3(nullptr, QStringLiteral("INI.FR3"), QString(), TFR3_DM::ModePrint, 1, QString(), true, false,
                       false);
    EXPECT_EQ(tZeb_IniFile(work.filePath(QStringLiteral("Etiketten/LETZTE.INI")), false, true, false)
                  .ReadInteger(QStringLiteral("Druck"), QStringLiteral("Nummer"), 0),
              42);
    EXPECT_TRUE(module->report()
                    .variables()
                    .value(QStringLiteral("Datei"))
                    .toString()
                    .endsWith(QStringLiteral("/Etiketten/LETZTE.INI")));
    // The file outside is refused with a script error and never written.
    EXPECT_TRUE(module->report().errors().join('\n').contains(QStringLiteral("tZeb_IniFile.Create failed")))
        << module->report().errors().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(outside));
}

// Windows that record what the designer was given.
class RecordingWindows : public IReportWindows {
public:
    // Preview does nothing and Print reports failure; only Design matters to these tests.
    void Preview(Report &, const ReportResources &) override {}
    bool Print(Report &, QString *) override { return false; }
    bool PrinterSetup() override { return true; }
    bool Design(Report &report, const ReportResources &) override
    {
        designedFile = report.fileName();
        // Captures the module-wide live flag at the moment the designer is open.
        liveWhileDesigning = ::LivePrint();
        inDesigner = report.variables().value(QStringLiteral("inDesigner")).toBool();
        hasTemplateTitle = report.design().findObject(QStringLiteral("Vorlagentitel")) != nullptr;
        return true;
    }
    QStringList InstalledPrinters() const override { return {}; }
    int CurrentPrinterIndex() const override { return -1; }

    QString designedFile;
    // Starts true so that the expectation of false fails if Design is never called.
    bool liveWhileDesigning = true;
    bool inDesigner = false;
    bool hasTemplateTitle = false;
};

TEST_P(ReportModuleTest, ANewFormIsDesignedFromTheTemplateUnderItsOwnName)
{
    startModule();
    writeDocument(QStringLiteral("NEWFORM.FR3"), QString(), QStringLiteral("Vorlage"));
    Report templ;
    ASSERT_TRUE(templ.loadFromFile(work.filePath(QStringLiteral("REPORTS/NEWFORM.FR3"))));
    // The title is renamed so its presence in the designed report proves the template was copied.
    templ.design().findObject(QStringLiteral("Extra"))->name = QStringLiteral("Vorlagentitel");
    ASSERT_TRUE(templ.saveToFile(work.filePath(QStringLiteral("REPORTS/NEWFORM.FR3"))));
    RecordingWindows windows;
    // Installed only around DesignReport and removed before windows goes out of scope.
    InstallReportWindows(&windows);
    grid->selected = {};
    EXPECT_TRUE(module->DesignReport(grid.get(), QStringLiteral("Kunden_Brief"), QStringLiteral("NEWFORM.FR3"), false,
                                     true, true, QString()));
    InstallReportWindows(nullptr);
    // The designer receives the new name under REPORTS, not the template's file name.
    EXPECT_EQ(windows.designedFile, work.filePath(QStringLiteral("REPORTS/Kunden_Brief.FR3")));
    EXPECT_TRUE(windows.hasTemplateTitle);
    EXPECT_TRUE(windows.inDesigner);
    // The designer shows data without changing it.
    EXPECT_FALSE(windows.liveWhileDesigning);
    // Once the designer closes, the module is back in live mode and no longer designing.
    EXPECT_TRUE(module->LivePrint());
    EXPECT_FALSE(module->designing());
}

// Stands in for the e-mail module.
class RecordingMailer : public IReportMailer {
public:
    // Keeps every request and returns an empty string, which ExportAndSendEMail then treats as
    // success.
    QString SendMailText(const TReportMailRequest &mail) override
    {
        sent << mail;
        return QString();
    }
    QList<TReportMailRequest> sent;
};

TEST_P(ReportModuleTest, ExportAndSendEMailHandsTheDocumentToTheEMailModule)
{
    startModule();
    writeDocument(QStringLiteral("MAIL.FR3"));
    grid->selected = {};
    ASSERT_TRUE(module->doPrintFR3(grid.get(), QStringLiteral("MAIL.FR3"), QString(), TFR3_DM::ModePrepare, 1,
                                   QString(), true, false, true));
    // Calls a report script function by name and fails the test if the report does not know it.
    const auto call = [this](const QString &name, const QVariantList &args) {
        bool found = false;
        const QVariant answer = module->report().functions().call(name, args, &found);
        EXPECT_TRUE(found) << name.toStdString();
        return answer;
    };
    // The first line of the recipient field is the address; in the text, semicolons act as line
    // breaks.
    const QVariantList args{QStringLiteral("kunde@example.org\nzweite Zeile"),
                            QStringLiteral("Ihre Liste"),
                            QStringLiteral(";Guten Tag;;Freundliche Grüsse;"),
                            QStringLiteral("cc@example.org"),
                            QString(),
                            QStringLiteral("Teehaus Kalvorix"),
                            QStringLiteral("pdf"),
                            QStringLiteral("Mail\\Liste 12/2026"),
                            QString(),
                            QString(),
                            false,
                            true};

    // Without the e-mail module nothing is sent.
    EXPECT_FALSE(call(QStringLiteral("ExportAndSendEMail"), args).toBool());

    RecordingMailer mailer;
    // Registered after the first call has shown that nothing is sent without a mailer, and removed
    // before the mailer is destroyed.
    RegisterReportMailer(&mailer);
    call(QStringLiteral("SetEmailSignatur"), {QStringLiteral("Teehaus;;Bern")});
    EXPECT_TRUE(call(QStringLiteral("ExportAndSendEMail"), args).toBool());
    RegisterReportMailer(nullptr);
    ASSERT_EQ(mailer.sent.size(), 1);
    const TReportMailRequest &mail = mailer.sent.first();
    // Only the first line of the recipient argument is used.
    EXPECT_EQ(mail.recipient, QStringLiteral("kunde@example.org"));
    EXPECT_EQ(mail.cc, QStringLiteral("cc@example.org"));
    EXPECT_EQ(mail.subject, QStringLiteral("Ihre Liste"));
    // Runs of separators make no empty lines.
    EXPECT_EQ(mail.text, QStringLiteral("Guten Tag\nFreundliche Grüsse\nTeehaus\nBern"));
    EXPECT_TRUE(mail.confirmReading);
    EXPECT_EQ(mail.historyKey, QStringLiteral("|"));
    // The document went into the export folder, the name part kept in it.
    const QString attachment = work.filePath(QStringLiteral("Export/Mail/Liste 12_2026.pdf"));
    EXPECT_EQ(mail.attachments, QStringList{attachment});
    EXPECT_EQ(namesIn(attachment).size(), 10);
}

// Instantiates this fixture's TEST_P cases for the engines the macro provides.
KALVO_INSTANTIATE_ENGINES(ReportModuleTest);

} // namespace
