/*
 * Tests TFR3_DM::ShowUserDataReport on a label report whose band runs over the module's user data
 * set for three records. The fixture opens the configuration and ini variables before building the
 * module and closes them after resetting it. printed() exports a PDF and reads its text back. One
 * test first runs with a pass handler that calls the method again, then with the data set's own
 * onGetValue handler.
 */
#include "tests/reports/support/ReportFileTools.h"
#include "tests/support/TestSupport.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "reports/ReportBand.h"
#include "reports/ReportPage.h"
#include "reports/Zeb_FR3_DM.h"

#include <gtest/gtest.h>

namespace {

// Labels over the module's user data set: one line per record.
class UserDataReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), QString());
        OpenMainConfiguration();
        OpenIniVariables();
        module = std::make_unique<TFR3_DM>();
        ReportUserDataSet &data = module->userDataSet();
        data.fields = {QStringLiteral("Etikett")};
        data.rangeEnd = ReportDataSet::RangeEnd::Count;
        data.rangeCount = 3;
        // Added only when not already listed, so the set is never registered twice.
        if (!module->report().dataSets().contains(&data))
            module->report().addDataSet(&data);
        ReportPage *page = module->report().design().addPage(QStringLiteral("Page1"));
        auto band = std::make_unique<ReportBand>(ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"));
        band->height = 24;
        // The band and the text expression both use data.userName, so the field "Etikett" is
        // looked up in this set.
        band->dataSetName = data.userName;
        addText(page->addBand(std::move(band)), QStringLiteral("Zeile"),
                QStringLiteral("Etikett [<%1.\"Etikett\">]").arg(data.userName), QRectF(0, 0, 400, 20));
    }

    void TearDown() override
    {
        // The module is reset before the ini variables and configuration it was built on are
        // closed.
        module.reset();
        CloseIniVariables();
        CloseMainConfiguration();
    }

    QString printed()
    {
        ExportOptions options;
        options.fileName = work.filePath(QStringLiteral("etiketten.pdf"));
        EXPECT_TRUE(module->report().exportTo(QStringLiteral("PDF"), options));
        return pdfToText(options.fileName);
    }

    ScopedWorkDir work;
    std::unique_ptr<TFR3_DM> module;
};

TEST_F(UserDataReportTest, ShowsTheUserDataOnceAndIgnoresANestedCall)
{
    module->report().variables().set(QStringLiteral("Etikett"), QStringLiteral("Grüntee"));
    int passes = 0;
    bool nested = true;
    const auto pass = [&](Report &, int number, const QString &parameter, int mode) {
        ++passes;
        EXPECT_EQ(number, 0);
        EXPECT_TRUE(parameter.isEmpty());
        EXPECT_EQ(mode, TFR3_DM::ModePreview);
        // Called while a run is active, the method returns false, which the test expects in
        // nested.
        nested = module->ShowUserDataReport(&module->userDataSet(), TFR3_DM::ModePreview);
        return false;
    };
    ASSERT_TRUE(module->ShowUserDataReport(&module->userDataSet(), TFR3_DM::ModePreview, pass))
        << module->report().errors().join('\n').toStdString();
    // The handler ran once, with number 0, an empty parameter and preview mode.
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(nested);
    // Without a handler of its own the data set answers from the variables.
    EXPECT_EQ(printed().count(QStringLiteral("Etikett Grüntee")), 3);
    EXPECT_TRUE(module->LivePrint());

    // A data set's own handler stays, and the next call runs again.
    module->userDataSet().onGetValue = [](const QString &, int record) { return QStringLiteral("Nr%1").arg(record); };
    ASSERT_TRUE(module->ShowUserDataReport(&module->userDataSet(), TFR3_DM::ModePreview));
    const QString text = printed();
    for (const char *line : {"Etikett Nr0", "Etikett Nr1", "Etikett Nr2"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
}

} // namespace
