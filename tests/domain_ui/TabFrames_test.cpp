// The main window puts the registered business frame on a tab's page and
// keeps the generic mask for the others.
#include "support/FormTestSupport.h"

#include "app/Kalvo_Main.h"
#include "domain/ui/Kalvo_TabFrames.h"

#include <QLabel>
#include <QLayout>
#include <QTabWidget>

namespace {

// Registers a factory for the test's duration and puts back what it replaced.
class ScopedTabFrame {
public:
    // Registers at construction and keeps what was replaced; number_ is declared first, so it is
    // set before replaced_ is filled.
    ScopedTabFrame(int number, TKalvoTabFrameFactory factory)
        : number_(number), replaced_(RegisterTabFrame(number, std::move(factory)))
    {
    }
    // Re-registers the replaced factory; an empty one removes the number again, as an empty
    // registration does.
    ~ScopedTabFrame() { RegisterTabFrame(number_, replaced_); }

private:
    int number_;
    TKalvoTabFrameFactory replaced_;
};

// Linear search of the tab pages by object name; null when no page has that name.
QWidget *pageNamed(TKalvo_Main &main, const QString &name)
{
    for (int i = 0; i < main.PageControl->count(); ++i) {
        if (main.PageControl->widget(i)->objectName() == name)
            return main.PageControl->widget(i);
    }
    return nullptr;
}

} // namespace

TEST(TabFrames, TheRegisteredFrameFillsItsTabAndAFailedFactoryLeavesThePageToTheFallback)
{
    // The tab order names Lager (40), Adressen (30) and OP-Liste (80); only the first two get a
    // factory here.
    ProgramEnvironment program(
        {QStringLiteral("[DEFAULT]\r\nTABSHEETORDER=Lager:40,Adressen:30,OP-Liste:80\r\n"), {}, {}});
    QStringList calls;
    // Records "caption/table" for each call and returns a label parented to the page.
    ScopedTabFrame lager(40, [&calls](QWidget *page, const QString &caption, const QString &table) -> QWidget * {
        calls << caption + QLatin1Char('/') + table;
        auto *frame = new QLabel(QStringLiteral("Artikel"), page);
        frame->setObjectName(QStringLiteral("ArticleFrame"));
        return frame;
    });
    // Returns null, so the page falls back to the generic frame.
    ScopedTabFrame adressen(30, [&calls](QWidget *, const QString &caption, const QString &table) -> QWidget * {
        calls << caption + QLatin1Char('/') + table;
        return nullptr;
    });
    TKalvo_Main main;
    // The factories are called in the stored tab order, each with the tab's name as both caption
    // and table; OP-Liste has no factory and records nothing.
    EXPECT_EQ(calls, (QStringList{"Lager/Lager", "Adressen/Adressen"}));
    QWidget *lagerPage = pageNamed(main, QStringLiteral("TS_Lager"));
    ASSERT_NE(lagerPage, nullptr);
    auto *frame = lagerPage->findChild<QLabel *>(QStringLiteral("ArticleFrame"));
    ASSERT_NE(frame, nullptr);
    // The frame is laid out on the page, so it takes the page's room.
    ASSERT_NE(lagerPage->layout(), nullptr);
    // indexOf is -1 for a widget outside the layout, so a non-negative index proves the frame was
    // added to it.
    EXPECT_GE(lagerPage->layout()->indexOf(frame), 0);
    // Without a database the fallback has no table: the page stays empty.
    QWidget *adressenPage = pageNamed(main, QStringLiteral("TS_Adressen"));
    ASSERT_NE(adressenPage, nullptr);
    EXPECT_TRUE(adressenPage->findChildren<QWidget *>().isEmpty());
}

TEST(TabFrames, RegisteringAgainReplacesAndAnEmptyFactoryRemoves)
{
    // A number no tab uses, so the registry starts without it.
    const int number = 4711;
    EXPECT_FALSE(HasTabFrame(number));
    // An unregistered number makes no frame and returns null.
    EXPECT_EQ(CreateTabFrame(number, nullptr, QStringLiteral("X"), QStringLiteral("X")), nullptr);
    QWidget page;
    auto first = [](QWidget *parent, const QString &, const QString &) -> QWidget * {
        auto *frame = new QLabel(QStringLiteral("first"), parent);
        return frame;
    };
    auto second = [](QWidget *parent, const QString &, const QString &) -> QWidget * {
        return new QLabel(QStringLiteral("second"), parent);
    };
    // The first registration replaces nothing and returns an empty factory.
    EXPECT_FALSE(RegisterTabFrame(number, first));
    TKalvoTabFrameFactory replaced = RegisterTabFrame(number, second);
    ASSERT_TRUE(replaced);
    // Calling the returned factory shows it is the first one; the label it makes is parented to
    // page and goes with it.
    EXPECT_EQ(static_cast<QLabel *>(replaced(&page, {}, {}))->text(), QStringLiteral("first"));
    auto *made = qobject_cast<QLabel *>(CreateTabFrame(number, &page, QStringLiteral("X"), QStringLiteral("X")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->text(), QStringLiteral("second"));
    // The frame is parented to the page given to CreateTabFrame.
    EXPECT_EQ(made->parentWidget(), &page);
    // An empty factory removes the entry and returns the removed one, which is non-empty.
    EXPECT_TRUE(RegisterTabFrame(number, {}));
    EXPECT_FALSE(HasTabFrame(number));
}
