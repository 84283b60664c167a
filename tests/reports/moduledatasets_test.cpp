#include "tests/data/support/DbmModuleFixture.h"

#include "reports/Zeb_FR3_DM.h"

namespace {

// The report module over the database module of the fixture.
class ReportDatasetsTest : public ModuleTest {
protected:
    QStringList dataSetNames() const
    {
        QStringList names;
        for (const auto &dataSet : fr3->TableDatasets())
            names << dataSet->userName;
        return names;
    }
    std::unique_ptr<TFR3_DM> fr3;
};

TEST_P(ReportDatasetsTest, InitFrxDatasetsMakesTheDataSetsOfTheTablesKnownNow)
{
    writeIni();
    module = std::make_unique<CountingModule>();
    addTable(QStringLiteral("Kunden"));
    addTable(QStringLiteral("Lager"), false);
    ASSERT_TRUE(module->StartUp());
    fr3 = std::make_unique<TFR3_DM>();
    SendCommand(QStringLiteral("FASTREPORT"), QStringLiteral("INITFrxDatasets"), QString());
    QStringList names = dataSetNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Kunden"), QStringLiteral("Lager")}));

    // A table added later gets its data set with the next command, and the
    // report knows it by name; the old sets are replaced, not doubled.
    DbTable *orders = addTable(QStringLiteral("Bestellungen"));
    ASSERT_TRUE(orders->open()) << orders->lastError().text().toStdString();
    SendCommand(QStringLiteral("FASTREPORT"), QStringLiteral("initfrxdatasets"), QString());
    names = dataSetNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Bestellungen"), QStringLiteral("Kunden"), QStringLiteral("Lager")}));
    ReportDbDataSet *set = fr3->FindTableDataset(QStringLiteral("Bestellungen"));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->source(), orders);
    int inReport = 0;
    for (ReportDataSet *dataSet : fr3->report().dataSets())
        inReport += dataSet->userName == QLatin1String("Kunden");
    EXPECT_EQ(inReport, 1);
}

KALVO_INSTANTIATE_ENGINES(ReportDatasetsTest);

} // namespace
