// The main window on the demo data with the business tabs, grabbed to PNG
// per window and tab: for looking at them as a clerk does. The files go to
// $KALVO_SHOT_DIR (scripts/window-screenshots), else into the work folder.
#include "DomainUiTestSupport.h"

#include "app/Kalvo_Main.h"
#include "core/Zeb_IniFiles.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/ui/Kalvo_LAAdressenFrame.h"
#include "domain/ui/Kalvo_LAAuftragPosFrame.h"
#include "domain/ui/Kalvo_LAVerkaufFrame.h"
#include "domain/ui/Kalvo_StammdatenFrame.h"

#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

namespace {

class WindowScreenshots : public DemoWindowTest {
protected:
    // Waits 150 ms so pending layout and paint events run, then grabs the whole window and saves
    // it as name.png. The folder is KALVO_SHOT_DIR, or the test's work folder when that variable
    // is unset. A failed save is a non-fatal failure that prints the path, and the path is
    // returned either way.
    QString shot(QWidget &window, const QString &name)
    {
        QTest::qWait(150);
        const QString folder = qEnvironmentVariable("KALVO_SHOT_DIR", work.path());
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        const QImage image = window.grab().toImage();
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }
};

TEST_P(WindowScreenshots, BusinessTabsOnTheDemoData)
{
    // Each entry pairs a tab name with a number. The order is only written when the list exists,
    // so the main window built next opens with these tabs.
    const QString order = QStringLiteral("Adressen:30,Lager:40,FestTexte:50,Stammdaten:60");
    if (CoreVars().tabSheetOrder)
        CoreVars().tabSheetOrder->SetCommaText(order);
    TKalvo_Main main;
    main.resize(1500, 900);
    main.show();
    // Lets the shown window finish its first layout before any tab is switched.
    QTest::qWait(300);

    ASSERT_TRUE(main.ActivateTab(QStringLiteral("Adressen")));
    auto *addresses = main.findChild<TKalvo_LAAdressenFrame *>();
    ASSERT_NE(addresses, nullptr);
    // Selects the address with this first name, so the lower pages show that customer's data. The
    // test stops here if the demo data lacks the row.
    ASSERT_TRUE(addresses->DataTable()->locate({QStringLiteral("Vorname")}, {QStringLiteral("Regula")}, false));
    addresses->PageControl_3->setCurrentIndex(2);
    shot(main, QStringLiteral("adressen-gekaufte-artikel"));
    ASSERT_TRUE(
        addresses->DataTable()->locate({QStringLiteral("Name")}, {QStringLiteral("Hamburger Teekontor GmbH")}, false));
    addresses->PageControl_3->setCurrentIndex(0);
    shot(main, QStringLiteral("adressen-ansprechpartner"));
    addresses->PageControl_A->setCurrentIndex(2);
    shot(main, QStringLiteral("adressen-konditionen"));
    // Puts the upper control back on its first page, so the frame is left as it opened.
    addresses->PageControl_A->setCurrentIndex(0);

    ASSERT_TRUE(main.ActivateTab(QStringLiteral("FestTexte")));
    shot(main, QStringLiteral("festtexte"));

    ASSERT_TRUE(main.ActivateTab(QStringLiteral("Stammdaten")));
    auto *masterData = main.findChild<TKalvo_StammdatenFrame *>();
    ASSERT_NE(masterData, nullptr);
    // One picture per page of the master data control, each named after its caption in lower case.
    // A new page therefore gets its own file without a change here.
    for (int i = 0; i < masterData->PageControl->count(); ++i) {
        masterData->PageControl->setCurrentIndex(i);
        shot(main, QStringLiteral("stammdaten-") + masterData->TabCaption(i).toLower());
    }
}

TEST_P(WindowScreenshots, OrderMaskOnTheDemoData)
{
    const QString tabs = QStringLiteral("Aufträge:90");
    if (CoreVars().tabSheetOrder)
        CoreVars().tabSheetOrder->SetCommaText(tabs);
    // Both the stored tab order and the settings' tab list name only the orders tab.
    MutableSettings().tabSheets = tabs;
    // Created before the window and kept alive for the whole test.
    TETVerkauf helper;
    TKalvo_Main main;
    main.resize(1500, 950);
    main.show();
    QTest::qWait(300);
    // The tab's caption carries the count of its list.
    const QStringList captions = main.TabCaptions();
    const auto tab = std::find_if(captions.cbegin(), captions.cend(), [](const QString &caption) {
        return caption.startsWith(QStringLiteral("Aufträge"));
    });
    ASSERT_NE(tab, captions.cend()) << captions.join(QLatin1Char(',')).toStdString();
    // Activated by the full caption found above, since the bare name does not match a caption that
    // carries a count.
    ASSERT_TRUE(main.ActivateTab(*tab));
    auto *orders = main.findChild<TKalvo_LAVerkaufFrame *>();
    ASSERT_NE(orders, nullptr);
    // Picks an order whose RepStatus is AN before the pictures are taken.
    ASSERT_TRUE(orders->DataTable()->locate({QStringLiteral("RepStatus")}, {QStringLiteral("AN")}, false));
    orders->SelectLowerTab(QStringLiteral("Statusverlauf"));
    shot(main, QStringLiteral("domain7a-verkauf-auftrag"));
    orders->SelectLowerTab(QStringLiteral("Lager"));
    // The upper control's second page is shown after the lower control has been switched to Lager.
    orders->PageControl_A->setCurrentIndex(1);
    shot(main, QStringLiteral("domain7a-verkauf-sonstiges"));
}

// At the main window's own size the order's fields and totals and the
// line's fields fit without scrolling.
TEST_P(WindowScreenshots, OrderMaskAtTheDefaultSize)
{
    const QString tabs = QStringLiteral("Aufträge:90");
    if (CoreVars().tabSheetOrder)
        CoreVars().tabSheetOrder->SetCommaText(tabs);
    MutableSettings().tabSheets = tabs;
    TETVerkauf helper;
    TKalvo_Main main;
    main.show();
    QTest::qWait(300);
    // No resize here, so the window's own default size, 1024 by 740, is what is checked and
    // captured.
    EXPECT_EQ(main.size(), QSize(1024, 740));
    const QStringList captions = main.TabCaptions();
    const auto tab = std::find_if(captions.cbegin(), captions.cend(), [](const QString &caption) {
        return caption.startsWith(QStringLiteral("Aufträge"));
    });
    ASSERT_NE(tab, captions.cend()) << captions.join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(main.ActivateTab(*tab));
    auto *orders = main.findChild<TKalvo_LAVerkaufFrame *>();
    ASSERT_NE(orders, nullptr);
    ASSERT_TRUE(orders->DataTable()->locate({QStringLiteral("RepStatus")}, {QStringLiteral("AN")}, false));
    orders->SelectLowerTab(QStringLiteral("Statusverlauf"));
    shot(main, QStringLiteral("domain7rest-verkauf-auftrag"));
    // Nothing of the page nor of the line's fields is scrolled away.
    for (QTabWidget *mask : {orders->PageControl_A, orders->ETMaterialFrame1->PageControl_A}) {
        // Each control's current page must be a scroll area. Hidden scroll bars mean its content
        // fits, and the parent's object name tells which control failed.
        auto *page = qobject_cast<QScrollArea *>(mask->currentWidget());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->verticalScrollBar()->isVisible()) << mask->parentWidget()->objectName().toStdString();
        EXPECT_FALSE(page->horizontalScrollBar()->isVisible()) << mask->parentWidget()->objectName().toStdString();
    }
}

// Runs this suite on SQLite only; EngineParamName names the instance.
INSTANTIATE_TEST_SUITE_P(Sqlite, WindowScreenshots, ::testing::Values(DbEngine::Sqlite), EngineParamName);

} // namespace
