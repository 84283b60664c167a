// The windows of the article side on the demo data, grabbed to PNG files for
// looking at them (scripts/article-screenshots): the article mask's pages,
// "VK-Preise", the blend window, the blends of a base tea and the scale
// mask. The files go to $KALVO_SHOTS (a temporary folder when unset).
#include "LagerMaskFixture.h"

#include "domain/ui/Kalvo_LALagerFrame.h"
#include "domain/ui/Kalvo_MischteeForm.h"
#include "domain/ui/Kalvo_PreisstaffelFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

class ArticleScreenshots : public LagerMaskTest {
protected:
    QString path(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("KALVO_SHOTS");
        return (folder.isEmpty() ? temp.path() : folder) + QLatin1Char('/') + name + QStringLiteral(".png");
    }
    void save(QWidget &widget, const QString &name)
    {
        QCoreApplication::processEvents();
        QTest::qWait(200);
        const QString file = path(name);
        ASSERT_TRUE(widget.grab().save(file)) << file.toStdString();
        std::fprintf(stdout, "%s\n", qPrintable(file));
    }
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
    for (int page = 0; page < frame->PageControl_A->count(); ++page) {
        frame->PageControl_A->setCurrentIndex(page);
        save(window, QStringLiteral("lager-") + frame->PageControl_A->tabText(page).toLower());
    }

    frame->ShowSalePrices();
    TKalvo_VKPreiseForm *prices = TKalvo_VKPreiseForm::Instance();
    ASSERT_NE(prices, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prices));
    save(*prices, QStringLiteral("vk-preise"));
    prices->InProzent->setChecked(true);
    save(*prices, QStringLiteral("vk-preise-prozent"));
    prices->close();

    moveTo(QStringLiteral("SW-302"));
    frame->ShowBlends();
    auto *blends = window.findChild<QDialog *>(QStringLiteral("MischteesForm"));
    ASSERT_NE(blends, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(blends));
    save(*blends, QStringLiteral("mischtees-zeigen"));
    blends->close();

    moveTo(QStringLiteral("MT-201"));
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
    ASSERT_NE(dbm->OpenCatalogueTable(QStringLiteral("Preisstaffel")), nullptr);
    scales->InitMaskFrame(dbm->DataSourceOfObject(QStringLiteral("Preisstaffel")), nullptr, QString());
    scaleWindow.resize(1100, 750);
    scaleWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scaleWindow));
    save(scaleWindow, QStringLiteral("preisstaffel"));
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ArticleScreenshots, ::testing::Values(DbEngine::Sqlite));

} // namespace
