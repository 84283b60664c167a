/*
 * Prints a grouped report over a database table or query, read through a small cursor window, on
 * every engine the suite runs. The result is checked from the text of the exported PDF. SetUp
 * creates and fills "Umsatz", then opens a DbTable on the ByOrt index with a four-row window and
 * wraps it in the data set that the master band reads. buildDesign lays out the page header, group
 * header and footer on the place, a record band and a summary. The tests vary the source: a closed
 * table, a counted range with events kept open, a query, and a missing table.
 */
#include "tests/data/support/DbTestEnv.h"

#include "tests/reports/support/ReportFileTools.h"

#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTypes.h"
#include "reports/Report.h"
#include "reports/ReportDbDataSet.h"
#include "reports/ReportText.h"

#include <QTemporaryDir>

namespace {

ReportBand *addBand(ReportPage *page, ReportBand::Kind kind, const QString &name, double top, double height)
{
    // Top and height are set before the band is handed to the page, and the page's pointer is
    // returned for adding objects.
    auto band = std::make_unique<ReportBand>(kind, name);
    band->top = top;
    band->height = height;
    return page->addBand(std::move(band));
}

// Sales per place: "Umsatz" with 30 rows in three places; row i (from 0)
// is customer K<i> in place i mod 3 with the amount (i + 1) * 1.25.
class DatabaseReportTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DbTableDef def(QStringLiteral("Umsatz"));
        def.addField(QStringLiteral("DatasetID"), DbFieldType::AutoInc);
        def.addField(QStringLiteral("KundenNummer"), DbFieldType::String, 10);
        def.addField(QStringLiteral("Ort"), DbFieldType::String, 30);
        def.addMoney(QStringLiteral("Betrag"), 2);
        def.setPrimaryKey({QStringLiteral("DatasetID")});
        // The index orders by place, then customer number. Records therefore arrive grouped by
        // place, which the group band relies on.
        def.addIndex(QStringLiteral("ByOrt"), {QStringLiteral("Ort"), QStringLiteral("KundenNummer")});
        ASSERT_TRUE(db->createTable(def)) << db->lastError().text().toStdString();
        const QStringList places{QStringLiteral("Basel"), QStringLiteral("Bern"), QStringLiteral("Zürich")};
        DbTable writer(db.get());
        writer.setTableName(QStringLiteral("Umsatz"));
        ASSERT_TRUE(writer.open()) << writer.lastError().text().toStdString();
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(writer.insert());
            writer.fieldByName(QStringLiteral("KundenNummer"))
                ->setValue(QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')));
            writer.fieldByName(QStringLiteral("Ort"))->setValue(places.at(i % 3));
            writer.fieldByName(QStringLiteral("Betrag"))
                ->setValue(QVariant::fromValue(Money::fromUnits((i + 1) * 12500)));
            ASSERT_TRUE(writer.post()) << writer.lastError().text().toStdString();
        }
        writer.close();
        table = std::make_unique<DbTable>(db.get());
        table->setTableName(QStringLiteral("Umsatz"));
        // A small window: the report has to read on through the cursor.
        table->setWindowSize(4);
        // With the index set, the table is read in place order once the report opens it.
        ASSERT_TRUE(table->setIndexName(QStringLiteral("ByOrt")));
        dataSet = std::make_unique<ReportDbDataSet>(QStringLiteral("Umsatz"), table.get());
        buildDesign();
        // The data set is found by the name "Umsatz", which the bands and fields below use.
        report.addDataSet(dataSet.get());
    }

    void TearDown() override
    {
        // The data set was built with a pointer to the table, so it goes first, then the table,
        // before the base class ends the database.
        dataSet.reset();
        table.reset();
        DbEngineTest::TearDown();
    }

    // Page header with the page number, a group per place with its sum, one
    // band per record, and the total in the summary. The records need two pages.
    void buildDesign()
    {
        ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
        addText(addBand(page, ReportBand::Kind::PageHeader, QStringLiteral("PageHeader1"), 0, 30),
                QStringLiteral("Kopf"), QStringLiteral("Umsatzliste Seite [Page#]"), QRectF(0, 0, 600, 24));
        ReportBand *group = addBand(page, ReportBand::Kind::GroupHeader, QStringLiteral("GroupHeader1"), 40, 30);
        // A new group starts each time the place changes, which gives one group per place only
        // because the index sorts by place.
        group->condition = QStringLiteral("<Umsatz.\"Ort\">");
        addText(group, QStringLiteral("Gruppe"), QStringLiteral("Ort [<Umsatz.\"Ort\">]"), QRectF(0, 0, 400, 24));
        ReportBand *master = addBand(page, ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"), 80, 36);
        master->dataSetName = QStringLiteral("Umsatz");
        addText(master, QStringLiteral("Kunde"), QStringLiteral("Kunde [<Umsatz.\"KundenNummer\">]"),
                QRectF(0, 0, 300, 24));
        ReportText *amount = addText(master, QStringLiteral("Betrag"), QString(), QRectF(300, 0, 200, 24));
        amount->dataSetName = QStringLiteral("Umsatz");
        amount->dataField = QStringLiteral("Betrag");
        // Two decimals, a point as the decimal sign and an apostrophe between thousands.
        amount->displayFormat =
            DisplayFormat{DisplayFormat::Kind::Number, QStringLiteral("%0.2f"), QLatin1Char('.'), QLatin1Char('\'')};
        ReportBand *footer = addBand(page, ReportBand::Kind::GroupFooter, QStringLiteral("GroupFooter1"), 120, 30);
        ReportText *groupSum =
            addText(footer, QStringLiteral("Summe"),
                    QStringLiteral("Summe [<Umsatz.\"Ort\">] [SUM(<Umsatz.\"Betrag\">)]"), QRectF(0, 0, 500, 24));
        groupSum->displayFormat = amount->displayFormat;
        ReportBand *summary = addBand(page, ReportBand::Kind::ReportSummary, QStringLiteral("ReportSummary1"), 160, 30);
        addText(summary, QStringLiteral("Gesamt"), QStringLiteral("Gesamt [SUM(<Umsatz.\"Betrag\">)] [COUNT()]"),
                QRectF(0, 0, 500, 24))
            ->displayFormat = amount->displayFormat;
    }

    QString exportPdf()
    {
        const QString path = folder.filePath(QStringLiteral("umsatz.pdf"));
        ExportOptions options;
        options.fileName = path;
        // EXPECT rather than ASSERT, because gtest's ASSERT needs a function returning void. The
        // path is returned even on failure, so the caller's own checks then fail.
        EXPECT_TRUE(report.exportTo(QStringLiteral("PDF"), options)) << report.errors().join('\n').toStdString();
        return path;
    }

    std::unique_ptr<DbTable> table;
    std::unique_ptr<ReportDbDataSet> dataSet;
    Report report;
    QTemporaryDir folder;
};

TEST_P(DatabaseReportTest, PrintsGroupsPageHeadersAndSummaryOverATable)
{
    // The table starts closed, so the report has to open it itself.
    ASSERT_FALSE(table->isOpen());
    ASSERT_TRUE(report.prepare()) << report.errors().join('\n').toStdString();
    const QString pdf = exportPdf();
    ASSERT_EQ(pdfPageCount(pdf), 2);
    // pdfToText ends each page with a form feed.
    const QStringList pages = pdfToText(pdf).split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Umsatzliste Seite 1"))) << pages.at(0).toStdString();
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Umsatzliste Seite 2"))) << pages.at(1).toStdString();
    // simplified joins all whitespace into single spaces, so texts spread across lines still
    // match.
    const QString text = pages.join(QLatin1Char('\n')).simplified();
    // Groups in the order of the index, each with the sum of its amounts.
    const int basel = text.indexOf(QStringLiteral("Ort Basel"));
    // Basel holds rows 0, 3, … 27, amounts 1 to 28 in steps of 3 times 1.25: 145 × 1.25 = 181.25.
    // Bern gives 155 × 1.25 and Zürich 165 × 1.25, and the total is 465 × 1.25 = 581.25.
    const int baselSum = text.indexOf(QStringLiteral("Summe Basel 181.25"));
    const int bern = text.indexOf(QStringLiteral("Ort Bern"));
    const int bernSum = text.indexOf(QStringLiteral("Summe Bern 193.75"));
    const int zurich = text.indexOf(QStringLiteral("Ort Zürich"));
    const int zurichSum = text.indexOf(QStringLiteral("Summe Zürich 206.25"));
    const int total = text.indexOf(QStringLiteral("Gesamt 581.25 30"));
    EXPECT_GE(basel, 0) << text.toStdString();
    EXPECT_LT(basel, baselSum);
    EXPECT_LT(baselSum, bern);
    EXPECT_LT(bern, bernSum);
    EXPECT_LT(bernSum, zurich);
    EXPECT_LT(zurich, zurichSum);
    EXPECT_LT(zurichSum, total);
    // First and last record of the first group, with their amounts.
    EXPECT_LT(basel, text.indexOf(QStringLiteral("Kunde K000 1.25")));
    // K027 is row 27, 28 × 1.25 = 35.00, the last Basel record.
    EXPECT_LT(text.indexOf(QStringLiteral("Kunde K027 35.00")), baselSum);
    EXPECT_EQ(text.count(QStringLiteral("Kunde K")), 30);
    // The source was opened for the report and closed after it.
    EXPECT_FALSE(table->isOpen());
}

TEST_P(DatabaseReportTest, RangeByCountEventsRecordNumbersAndAnOpenSource)
{
    ASSERT_TRUE(table->open());
    dataSet->keepSourceOpen = true;
    dataSet->rangeEnd = ReportDataSet::RangeEnd::Count;
    dataSet->rangeCount = 4;
    QStringList seen;
    auto remember = [&seen](ReportDataSet &set) {
        bool found = false;
        seen << QStringLiteral("%1:%2")
                    .arg(set.recordNo())
                    .arg(set.value(QStringLiteral("kundennummer"), &found).toString());
        EXPECT_TRUE(found);
    };
    dataSet->onFirst = remember;
    dataSet->onNext = remember;
    ASSERT_TRUE(report.prepare()) << report.errors().join('\n').toStdString();
    // The events run after each move; the fifth move ends the range.
    EXPECT_EQ(seen, QStringList({QStringLiteral("0:K000"), QStringLiteral("1:K003"), QStringLiteral("2:K006"),
                                 QStringLiteral("3:K009"), QStringLiteral("4:K012")}));
    const QString text = pdfToText(exportPdf()).simplified();
    // The first four records, all in Basel, sum to 1.25 + 5.00 + 8.75 + 12.50 = 27.50. K012 was
    // reached by the fifth move but is not printed.
    EXPECT_TRUE(text.contains(QStringLiteral("Summe Basel 27.50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Gesamt 27.50 4"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("K012")));
    // keepSourceOpen leaves the table open as it was found.
    EXPECT_TRUE(table->isOpen());
}

TEST_P(DatabaseReportTest, AQueryIsReadThroughItsCursorToo)
{
    DbQuery query(db.get());
    // The query yields the ten Bern rows, K001 (2.50) up to K028 (29 × 1.25 = 36.25), read three
    // rows at a time.
    query.setSql(QStringLiteral("SELECT KundenNummer, Ort, Betrag FROM Umsatz WHERE Ort = ? ORDER BY KundenNummer"));
    query.setParams({QStringLiteral("Bern")});
    query.setWindowSize(3);
    dataSet->setSource(&query);
    ASSERT_TRUE(report.prepare()) << report.errors().join('\n').toStdString();
    const QString text = pdfToText(exportPdf()).simplified();
    EXPECT_EQ(text.count(QStringLiteral("Kunde K")), 10) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("Kunde K001 2.50")), text.indexOf(QStringLiteral("Kunde K028 36.25")));
    EXPECT_TRUE(text.contains(QStringLiteral("Summe Bern 193.75"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Basel")));
    // The report opened the query and closed it again.
    EXPECT_FALSE(query.isOpen());
}

TEST_P(DatabaseReportTest, AMissingTableIsReportedAndPrintsNoRecords)
{
    table->setTableName(QStringLiteral("Fehlt"));
    // The renamed table cannot be opened, so prepare fails with an error naming the band and the
    // data set. One page is still prepared.
    EXPECT_FALSE(report.prepare());
    const QString errors = report.errors().join('\n');
    EXPECT_TRUE(errors.contains(QStringLiteral("Masterdata1: data set \"Umsatz\" cannot be opened")))
        << errors.toStdString();
    EXPECT_EQ(report.preparedPageCount(), 1);
    // found starts true so the check proves that value() sets it to false.
    bool found = true;
    EXPECT_FALSE(dataSet->value(QStringLiteral("Betrag"), &found).isValid());
    EXPECT_FALSE(found);
}

KALVO_INSTANTIATE_ENGINES(DatabaseReportTest);

} // namespace
