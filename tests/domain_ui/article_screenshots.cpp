// The windows of the article side on the demo data, grabbed to PNG files for
// looking at them (scripts/article-screenshots): the article mask's pages,
// "VK-Preise", the blend window, the blends of a base tea, the scale mask,
// the supplier-order lists and the stock receipt. The files go to $KALVO_SHOTS (a temporary folder when unset).
#include "LagerMaskFixture.h"

#include "domain/ui/Kalvo_LALagerFrame.h"
#include "domain/ui/Kalvo_LALagerLieferscheinFrame.h"
#include "domain/ui/Kalvo_LagerzugangForm.h"
#include "domain/ui/Kalvo_MischteeForm.h"
#include "domain/ui/Kalvo_PreisstaffelFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

class ArticleScreenshots : public LagerMaskTest {
protected:
    // Builds the target file from KALVO_SHOTS, or from the temporary folder when that variable is
    // unset or empty; e.g. KALVO_SHOTS=/tmp/s and name "vk-preise" give /tmp/s/vk-preise.png.
    QString path(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("KALVO_SHOTS");
        return (folder.isEmpty() ? temp.path() : folder) + QLatin1Char('/') + name + QStringLiteral(".png");
    }
    void save(QWidget &widget, const QString &name)
    {
        // Pending events are processed and 200 ms waited so layout and painting after the last
        // change are done before the grab.
        QCoreApplication::processEvents();
        QTest::qWait(200);
        const QString file = path(name);
        // ASSERT_TRUE here only returns from save, not from the calling test, so later shots are
        // still attempted; each written path is printed on stdout, one per line.
        ASSERT_TRUE(widget.grab().save(file)) << file.toStdString();
        std::fprintf(stdout, "%s\n", qPrintable(file));
    }
    // Unless KALVO_SHOTS is set, shots land in this folder, which QTemporaryDir removes when the
    // fixture is destroyed.
    QTemporaryDir temp;
};

TEST_P(ArticleScreenshots, WindowsOfTheArticleSide)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kalvorix - Lager"));
    auto *frame = new TKalvo_LALagerFrame(&window);
    (new QVBoxLayout(&window))->addWidget(frame);
    frame->InitMaskFrame(source, nullptr, QString());
    window.resize(1500, 950);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    moveTo(QStringLiteral("GT-101"));
    // One PNG per tab, named from the lowercased tab text, e.g. a tab "Preise" gives
    // lager-preise.png.
    for (int page = 0; page < frame->PageControl_A->count(); ++page) {
        frame->PageControl_A->setCurrentIndex(page);
        save(window, QStringLiteral("lager-") + frame->PageControl_A->tabText(page).toLower());
    }

    frame->ShowSalePrices();
    // The window opened by ShowSalePrices is reached through Instance(), which must not be null
    // here.
    TKalvo_VKPreiseForm *prices = TKalvo_VKPreiseForm::Instance();
    ASSERT_NE(prices, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prices));
    save(*prices, QStringLiteral("vk-preise"));
    // The same window is shot a second time with InProzent checked.
    prices->InProzent->setChecked(true);
    save(*prices, QStringLiteral("vk-preise-prozent"));
    prices->close();

    moveTo(QStringLiteral("SW-302"));
    frame->ShowBlends();
    // findChild searches only below window, so the blends dialog is found only if it is parented
    // to it and named MischteesForm.
    auto *blends = window.findChild<QDialog *>(QStringLiteral("MischteesForm"));
    ASSERT_NE(blends, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(blends));
    save(*blends, QStringLiteral("mischtees-zeigen"));
    blends->close();

    moveTo(QStringLiteral("MT-201"));
    // The blend form is shot from within the hook, which receives it; an ASSERT inside the lambda
    // ends only the lambda, and the hook is cleared right after OpenBlend.
    SetBlendWindowHook([&](TKalvo_MischteeForm &form) {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        save(form, QStringLiteral("mischtee"));
    });
    frame->OpenBlend();
    SetBlendWindowHook({});

    QWidget scaleWindow;
    auto *scales = new TKalvo_PreisstaffelFrame(&scaleWindow);
    (new QVBoxLayout(&scaleWindow))->addWidget(scales);
    // The Preisstaffel table must be opened before its data source is handed to the scale mask.
    ASSERT_NE(dbm->OpenCatalogueTable(QStringLiteral("Preisstaffel")), nullptr);
    scales->InitMaskFrame(dbm->DataSourceOfObject(QStringLiteral("Preisstaffel")), nullptr, QString());
    scaleWindow.resize(1100, 750);
    scaleWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scaleWindow));
    save(scaleWindow, QStringLiteral("preisstaffel"));
}

TEST_P(ArticleScreenshots, SupplierOrdersAndStockReceipt)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kalvorix - Lager"));
    auto *frame = new TKalvo_LALagerFrame(&window);
    (new QVBoxLayout(&window))->addWidget(frame);
    frame->InitMaskFrame(source, nullptr, QString());
    window.resize(1500, 950);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Checked first because the following steps dereference OrderList.
    ASSERT_NE(frame->OrderList, nullptr);
    moveTo(QStringLiteral("GT-101"));
    auto *pages = frame->findChild<QTabWidget *>(QStringLiteral("DetailPages"));
    ASSERT_NE(pages, nullptr);
    pages->setCurrentWidget(frame->OrderList);
    // Moves the order list to a row whose Kontrakt field is true before the shot.
    frame->OrderList->DataTable()->locate({QStringLiteral("Kontrakt")}, {true}, false);
    save(window, QStringLiteral("bestellungen"));
    frame->OrderList->ShowSearchList(QStringLiteral("2025/0"));
    save(window, QStringLiteral("bestellungen-suchliste"));
    // ShowArticleRows follows the search list before the page is switched to CallOffList.
    frame->OrderList->ShowArticleRows();
    pages->setCurrentWidget(frame->CallOffList);
    moveTo(QStringLiteral("SW-301"));
    save(window, QStringLiteral("lagerabruf"));

    pages->setCurrentWidget(frame->OrderList);
    // The order B-2025/014 is located before OpenReceipt.
    frame->OrderList->DataTable()->locate({QStringLiteral("Bestellref")}, {QStringLiteral("B-2025/014")}, false);
    frame->OpenReceipt();
    TKALVO_LagerzugangForm *receipt = TKALVO_LagerzugangForm::Instance();
    ASSERT_NE(receipt, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(receipt));
    // Each Hinzufuegen click adds what is in the fields: first the delivery note number, then
    // article GT-101 with quantity 2.
    receipt->Frame->LieferscheinNr->setText(QStringLiteral("LS-HH-2299"));
    receipt->Frame->Hinzufuegen->click();
    receipt->Frame->ArtikelNr->setText(QStringLiteral("GT-101"));
    receipt->Frame->Menge->setValue(2);
    receipt->Frame->Hinzufuegen->click();
    save(*receipt, QStringLiteral("lagerzugang"));
    // Installed before close, so any question asked while closing the receipt gets Yes.
    SetQuestionAnswerHook([](int, const QString &) { return std::optional<MsgButton>(MsgButton::Yes); });
    receipt->close();
}

// The suite is instantiated for one engine only, SQLite.
INSTANTIATE_TEST_SUITE_P(Sqlite, ArticleScreenshots, ::testing::Values(DbEngine::Sqlite));

} // namespace
