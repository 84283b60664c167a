// The master-data window on the demo data: its tabs in the stored order,
// the registry that replaces a name, the fixed-text rule, the tab commands,
// and the main window that puts the business frames on their tabs.
#include "DomainUiTestSupport.h"

#include "app/Kalvo_Main.h"
#include "core/Zeb_IniFiles.h"
#include "domain/Kalvo_Stammdaten.h"
#include "domain/ui/Kalvo_LAAdressenFrame.h"
#include "domain/ui/Kalvo_StammdatenFrame.h"
#include "domain/ui/Kalvo_TabFrames.h"

#include <QLabel>
#include <QLayout>
#include <QTabWidget>

namespace {

// Fixture over the demo database that opens the master-data window; TearDown destroys the window
// before the base fixture is torn down.
class StammdatenFrameTest : public DemoWindowTest {
protected:
    void TearDown() override
    {
        window.reset();
        DemoWindowTest::TearDown();
    }
    // Each call builds a fresh window on the demo database under the handler name "Stammdaten";
    // assigning to the member destroys any window opened before. The returned pointer stays owned
    // by the fixture.
    TKalvo_StammdatenFrame *open()
    {
        window = std::make_unique<TKalvo_StammdatenFrame>();
        window->Open(*dbm, QStringLiteral("Stammdaten"));
        window->resize(1200, 700);
        window->show();
        return window.get();
    }
    // Collects the caption of each tab, in the order the tab widget shows them.
    QStringList captions() const
    {
        QStringList shown;
        for (int i = 0; i < window->PageControl->count(); ++i)
            shown << window->TabCaption(i);
        return shown;
    }
    // Reads the order the window wrote back; empty when nothing is stored.
    QString pageOrder() const
    {
        return MainIniFile()->ReadString(QStringLiteral("StammDaten"), QStringLiteral("PageOrder"), QString());
    }

    std::unique_ptr<TKalvo_StammdatenFrame> window;
};

TEST_P(StammdatenFrameTest, TheTabsFollowPageOrderAndTheMissingOnesAreAppended)
{
    // One stored order, the tabs it must give and the order the window must write back.
    struct Case {
        const char *stored;
        QStringList tabs;
        const char *written;
    };
    const QStringList all{"Stammdaten", "Festtexte", "Postleitzahlen", "Preisgruppen", "Pauschsaetze"};
    // Empty gives the default order. "Postleitzahlen,festtexte" matches Festtexte despite the
    // case, keeps the stored spelling in the written list and appends the rest in default order.
    // In the third case the unknown "Gibtsnicht" makes no tab but stays in the written list, and
    // the trailing comma adds nothing.
    for (const Case &c : {Case{"", all, "Stammdaten,Festtexte,Postleitzahlen,Preisgruppen,Pauschsaetze,"},
                          Case{"Postleitzahlen,festtexte",
                               {"Postleitzahlen", "Festtexte", "Stammdaten", "Preisgruppen", "Pauschsaetze"},
                               "Postleitzahlen,festtexte,Stammdaten,Preisgruppen,Pauschsaetze,"},
                          Case{"Pauschsaetze,Gibtsnicht,Stammdaten,",
                               {"Pauschsaetze", "Stammdaten", "Festtexte", "Postleitzahlen", "Preisgruppen"},
                               "Pauschsaetze,Gibtsnicht,Stammdaten,Festtexte,Postleitzahlen,Preisgruppen,"}}) {
        // Written before open(), since the window takes the order when it opens.
        MainIniFile()->WriteString(QStringLiteral("StammDaten"), QStringLiteral("PageOrder"),
                                   QString::fromLatin1(c.stored));
        open();
        EXPECT_EQ(captions(), c.tabs) << c.stored;
        EXPECT_EQ(pageOrder(), QString::fromLatin1(c.written));
        // Each page's object name is "TS_" followed by the tab's name.
        for (int i = 0; i < window->PageControl->count(); ++i)
            EXPECT_EQ(window->PageControl->widget(i)->objectName(), QStringLiteral("TS_") + c.tabs.value(i));
        // Closes the window so the next case opens a new one on its stored order.
        window.reset();
    }

    // SETSTAMMDATTABORDER places the open window's tabs in a changed order.
    open();
    // Changing the file alone does not move the open window's tabs; the command below applies it.
    MainIniFile()->WriteString(QStringLiteral("StammDaten"), QStringLiteral("PageOrder"),
                               QStringLiteral("Preisgruppen,Stammdaten"));
    ASSERT_TRUE(send(QStringLiteral("Stammdaten"), QStringLiteral("SETSTAMMDATTABORDER")));
    // The window was opened on the last case's order (Pauschsaetze, Stammdaten, Festtexte,
    // Postleitzahlen, Preisgruppen). So after Preisgruppen and Stammdaten the others follow in
    // that current order, not the default one, and "Gibtsnicht" is gone from the written list.
    EXPECT_EQ(captions(), (QStringList{"Preisgruppen", "Stammdaten", "Pauschsaetze", "Festtexte", "Postleitzahlen"}));
    EXPECT_EQ(pageOrder(), QStringLiteral("Preisgruppen,Stammdaten,Pauschsaetze,Festtexte,Postleitzahlen,"));
}

TEST_P(StammdatenFrameTest, RegisteringATabNameAgainReplacesItsFrame)
{
    const QStringList before = StammdatenTabNames();
    // Registering under an existing name returns the factory it replaced, so a non-empty result
    // proves Postleitzahlen was registered.
    TKalvoStammdatenTabFactory replaced =
        RegisterStammdatenTab(QStringLiteral("Postleitzahlen"), [](QWidget *parent, TDBM1 &) -> QWidget * {
            return new QLabel(QStringLiteral("PLZ-Verzeichnis"), parent);
        });
    ASSERT_TRUE(replaced);
    // Replacing a name adds no second entry to the registry.
    EXPECT_EQ(StammdatenTabNames(), before);
    open();
    const int index = captions().indexOf(QStringLiteral("Postleitzahlen"));
    ASSERT_GE(index, 0);
    // TabFrame gives the widget the factory built for that tab, here the label.
    auto *label = qobject_cast<QLabel *>(window->TabFrame(index));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("PLZ-Verzeichnis"));
    EXPECT_EQ(captions().size(), before.size());
    window.reset();
    // Puts the original factory back so later tests get the built-in frame; the name list stays as
    // it was.
    RegisterStammdatenTab(QStringLiteral("Postleitzahlen"), replaced);
    EXPECT_EQ(StammdatenTabNames(), before);
}

TEST_P(StammdatenFrameTest, AFixedTextWithoutInfoTakesItsDesignation)
{
    open();
    const int index = captions().indexOf(QStringLiteral("Festtexte"));
    auto *texts = qobject_cast<TKalvo_FesttexteFrame *>(window->TabFrame(index));
    ASSERT_NE(texts, nullptr);
    struct Case {
        const char *key;
        const char *info;
        const char *stored;
    };
    // With empty Info the stored fixed text is the Bezeichnung ("Niederlande"); a given Info is
    // stored as it is.
    for (const Case &c :
         {Case{"Land-NL", "", "Niederlande"}, Case{"Land-BE", "Königreich Belgien", "Königreich Belgien"}}) {
        ASSERT_TRUE(texts->InsertDataSet(texts->DataTable(), QString()));
        texts->DataTable()->findField(QStringLiteral("Schluessel"))->setValue(QString::fromLatin1(c.key));
        texts->DataTable()
            ->findField(QStringLiteral("Bezeichnung"))
            ->setValue(QString::fromLatin1(c.key) == QLatin1String("Land-NL") ? QStringLiteral("Niederlande")
                                                                              : QStringLiteral("Belgien"));
        texts->DataTable()->findField(QStringLiteral("Info"))->setValue(QString::fromUtf8(c.info));
        // The scripted user's messages are printed if the store fails.
        ASSERT_TRUE(texts->PostDataSet(texts->DataTable(), false, nullptr, false)) << user.all().toStdString();
        EXPECT_EQ(GetFesttext(*db, QString::fromLatin1(c.key), true), QString::fromUtf8(c.stored)) << c.key;
    }
}

TEST_P(StammdatenFrameTest, TabCommandsSelectAndActivateAndGetstammdataStaysWithTheMasterData)
{
    open();
    // A caption followed by a bracketed suffix still selects the tab of that caption.
    ASSERT_TRUE(send(QStringLiteral("Stammdaten"), QStringLiteral("SELECT_TS_B"), QStringLiteral("Preisgruppen [6]")));
    EXPECT_EQ(window->TabCaption(window->PageControl->currentIndex()), QStringLiteral("Preisgruppen"));
    // The tab change activated the tab's frame, which said so to the window.
    EXPECT_EQ(window->ActiveHandler(), QStringLiteral("Preisgruppen"));
    // An unknown caption is not the window's: it leaves the tab as it is.
    QString ignored;
    // Called directly rather than sent, so the false result of an unknown caption can be seen.
    EXPECT_FALSE(window->Execute(QStringLiteral("SELECT_TS_B"), QStringLiteral("Gibtsnicht"), ignored));
    EXPECT_EQ(window->TabCaption(window->PageControl->currentIndex()), QStringLiteral("Preisgruppen"));

    ASSERT_TRUE(send(QStringLiteral("Stammdaten"), QStringLiteral("ACTIVATE_TS"), QStringLiteral("Festtexte")));
    EXPECT_EQ(window->TabCaption(window->PageControl->currentIndex()), QStringLiteral("Festtexte"));
    EXPECT_EQ(window->ActiveHandler(), QStringLiteral("Festtexte"));
    // Its own name (the main tab) keeps the tab and activates its frame.
    ASSERT_TRUE(send(QStringLiteral("Stammdaten"), QStringLiteral("ACTIVATE_TS"), QStringLiteral("Stammdaten")));
    // The current tab stays Festtexte, where the previous command left it.
    EXPECT_EQ(window->TabCaption(window->PageControl->currentIndex()), QStringLiteral("Festtexte"));

    // A frame activated elsewhere brings its tab to the front.
    auto *postcodes = qobject_cast<TMaskEditBaseFrame *>(window->TabFrame(captions().indexOf("Postleitzahlen")));
    ASSERT_NE(postcodes, nullptr);
    // Activating the frame itself, not the tab, is enough to switch the window's current tab.
    postcodes->ActivateFrame(QString());
    EXPECT_EQ(window->TabCaption(window->PageControl->currentIndex()), QStringLiteral("Postleitzahlen"));

    QString value;
    // The answer comes back through the out parameter and must equal the value read directly from
    // the master data.
    ASSERT_TRUE(send(QStringLiteral("Stammdaten"), QStringLiteral("GETSTAMMDATA"), QStringLiteral("Mwst1"), &value));
    EXPECT_FALSE(value.isEmpty());
    EXPECT_EQ(value, GetStammWert(*db, QStringLiteral("Mwst1")));
}

TEST_P(StammdatenFrameTest, OpeningAndClosingTheWindowLeavesEachHandlerOnce)
{
    // Two rounds show that reopening does not pile up registrations left from the window before.
    for (int round = 0; round < 2; ++round) {
        open();
        for (const char *name : {"Festtexte", "Postleitzahlen", "Preisgruppen", "Pauschsaetze"})
            EXPECT_EQ(registrations(QString::fromLatin1(name)), 1) << name << " round " << round;
        // The window and its tab of the table Stammdaten, beside the master-data handler.
        EXPECT_EQ(registrations(QStringLiteral("Stammdaten")), 3) << round;
        window.reset();
        for (const char *name : {"Festtexte", "Postleitzahlen", "Preisgruppen", "Pauschsaetze"})
            EXPECT_EQ(registrations(QString::fromLatin1(name)), 0) << name << " round " << round;
        // After closing, only the master-data handler outside the window is left under
        // "Stammdaten".
        EXPECT_EQ(registrations(QStringLiteral("Stammdaten")), 1) << round;
    }
}

TEST_P(StammdatenFrameTest, TheMainWindowPutsTheBusinessFramesOnTheirTabsAndTheGenericMaskOnTheOthers)
{
    // The order is written to the file and, when the loaded list exists, set there too, so both
    // sources give the same tabs.
    MainIniFile()->WriteString(QStringLiteral("DEFAULT"), QStringLiteral("TABSHEETORDER"),
                               QStringLiteral("Adressen:30,Lager:40,FestTexte:50,Stammdaten:60"));
    if (CoreVars().tabSheetOrder)
        CoreVars().tabSheetOrder->SetCommaText(QStringLiteral("Adressen:30,Lager:40,FestTexte:50,Stammdaten:60"));
    // Whatever frame the article tab may get: here it has none.
    const TKalvoTabFrameFactory article = RegisterTabFrame(40, {});
    {
        // A block of its own, so the main window is destroyed before the article factory is put
        // back.
        TKalvo_Main main;
        // Finds a tab's page by its object name "TS_" plus the tab name anywhere below the tab
        // widget.
        auto page = [&main](const QString &name) {
            return main.PageControl->findChild<QWidget *>(QStringLiteral("TS_") + name);
        };
        ASSERT_NE(page(QStringLiteral("Adressen")), nullptr);
        EXPECT_NE(page(QStringLiteral("Adressen"))->findChild<TKalvo_LAAdressenFrame *>(), nullptr);
        EXPECT_NE(page(QStringLiteral("FestTexte"))->findChild<TKalvo_FesttexteFrame *>(), nullptr);
        auto *masterData = page(QStringLiteral("Stammdaten"))->findChild<TKalvo_StammdatenFrame *>();
        ASSERT_NE(masterData, nullptr);
        EXPECT_EQ(masterData->HandlerName(), QStringLiteral("Stammdaten"));
        // Tab 40 has no registered factory now, so the generic mask fills it under the tab's name.
        auto *generic = page(QStringLiteral("Lager"))->findChild<TZeb_DB_GenericMaskFrame *>();
        ASSERT_NE(generic, nullptr);
        EXPECT_EQ(generic->HandlerName(), QStringLiteral("Lager"));
        // The Festtexte tab of the master-data window answers under a name of its own.
        EXPECT_EQ(registrations(QStringLiteral("FestTexte")), 1);
        // The master-data window's Festtexte tab answers as "Festtexte_2", beside the main
        // window's own "FestTexte" tab.
        EXPECT_EQ(registrations(QStringLiteral("Festtexte_2")), 1);
    }
    // Restores whatever factory tab 40 had before the test.
    RegisterTabFrame(40, article);
}

KALVO_INSTANTIATE_ENGINES(StammdatenFrameTest);

} // namespace
