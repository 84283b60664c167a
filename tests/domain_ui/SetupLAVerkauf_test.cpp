// The sales settings page in the settings window's order: the controls show
// the stored settings, an edit marks the page changed, applying writes the
// file and the helper's keys through the helper.
#include "tests/domain/DomainTestSupport.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_ProcessIdentity.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/ui/Kalvo_Setup_LAVerkauf.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Fixture that starts the module on a given ini text, then builds the sales helper and the
// settings page over it; each test calls start() itself so it can choose the stored settings
// first.
class SetupLAVerkaufTest : public DomainModuleTest {
protected:
    // The order is fixed: module first, then the helper, then the page, whose Activate must
    // succeed before any control is read.
    void start(const QString &ini)
    {
        startModule(ini);
        // An ASSERT failing inside startModule only returns from that call, so this check keeps
        // the fixture from building the helper and page on a module that did not start.
        if (HasFatalFailure())
            return;
        helper = std::make_unique<TETVerkauf>();
        page = std::make_unique<TSetup_LAVerkauf>(nullptr);
        ASSERT_TRUE(page->Activate());
    }
    void TearDown() override
    {
        // Destroys the page before the helper and both before the module's own teardown, the
        // reverse of the order start() built them.
        page.reset();
        helper.reset();
        DomainModuleTest::TearDown();
    }
    QLineEdit *edit(const char *name) const
    {
        // Looks the control up by its name on the page; qobject_cast gives null when no control
        // has that name or it is not a line edit.
        return qobject_cast<QLineEdit *>(page->Control(QString::fromLatin1(name)));
    }
    QCheckBox *check(const char *name) const
    {
        return qobject_cast<QCheckBox *>(page->Control(QString::fromLatin1(name)));
    }
    // Reads the main ini file with "<fehlt>" as default, so a key the page never wrote shows as
    // "<fehlt>" rather than as an empty string.
    QString stored(const char *section, const char *key)
    {
        return MainIniFile()->ReadString(QString::fromLatin1(section), QString::fromLatin1(key),
                                         QStringLiteral("<fehlt>"));
    }

    std::unique_ptr<TETVerkauf> helper;
    std::unique_ptr<TSetup_LAVerkauf> page;
};

TEST_P(SetupLAVerkaufTest, TheTabsShowTheStoredSettingsAndApplyingWritesEditsBack)
{
    // Roundto10=0 with no Roundto05 key shows as Round05, while the empty ini in the next test
    // shows Round10; the folder is stored with a backslash and shown with forward slashes and a
    // trailing slash.
    start(QStringLiteral("[ET-VERKAUF]\nRoundto10=0\nRepEndStatus=RE,SA,XX\nCOLOR-Sonderpreis=keineFarbe\n"
                         "[Lager]\nStueckGut=ST,PK\nAutoArtikelNr=0\nPDFExportFolder=Belege\\PDF\n"));
    QStringList tabs;
    for (int i = 0; i < page->PageControl->count(); ++i)
        tabs << page->PageControl->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Verkauf", "Lager", "Adressen"}));
    EXPECT_EQ(edit("RepEndStatus")->text(), QStringLiteral("RE,SA,XX"));
    EXPECT_FALSE(check("AutoArtikelNr")->isChecked());
    EXPECT_TRUE(check("HighLightSonderPreis")->isChecked());
    EXPECT_TRUE(page->Round05->isChecked());
    // StueckGut holds units here, so the group is shown; with no StueckGut key it is hidden.
    EXPECT_FALSE(page->StueckGutGroup->isHidden());
    EXPECT_EQ(edit("PDFExportFolder")->text(), QStringLiteral("Belege/PDF/"));
    // A colour text that names no colour shows white.
    EXPECT_EQ(edit("ColorSonderpreis")->palette().color(QPalette::Base), QColor(Qt::white));
    // Filling the controls from the stored values must not count as an edit.
    EXPECT_FALSE(page->Changed);

    // click() rather than setChecked, so the page reacts as it would to the user.
    check("AutoArtikelNr")->click();
    EXPECT_TRUE(page->Changed);
    edit("RepEndStatus")->setText(QStringLiteral("RE,SA"));
    page->Round10->click();
    // A folder inside the work directory is shown relative to it, with a trailing slash.
    page->ChooseFolder(Identity().workDir + QStringLiteral("Bestellungen"));
    EXPECT_EQ(edit("PDFExportFolder")->text(), QStringLiteral("Bestellungen/"));
    page->ApplyValues(true);

    EXPECT_EQ(helper->Settings().RepEndStatus, QStringLiteral("RE,SA"));
    EXPECT_EQ(stored("ET-VERKAUF", "RepEndStatus"), QStringLiteral("RE,SA"));
    EXPECT_EQ(stored("Lager", "AutoArtikelNr"), QStringLiteral("1"));
    // Choosing Round10 stores both rounding keys as "1"; choosing RoundNone stores both as "0".
    EXPECT_EQ(stored("ET-VERKAUF", "Roundto10"), QStringLiteral("1"));
    EXPECT_EQ(stored("ET-VERKAUF", "Roundto05"), QStringLiteral("1"));
    EXPECT_EQ(stored("Lager", "PDFExportFolder"), QStringLiteral("Bestellungen/"));
    // The colour text that names no colour is written back unchanged, although the edit shows
    // white.
    EXPECT_EQ(stored("ET-VERKAUF", "COLOR-Sonderpreis"), QStringLiteral("keineFarbe"));
    // The helper flushed the file: another reader sees the edits.
    tZeb_IniFile reread(MainIniFile()->FileName(), false, true, false);
    EXPECT_EQ(reread.ReadString(QStringLiteral("Lager"), QStringLiteral("AutoArtikelNr"), QString()),
              QStringLiteral("1"));
}

TEST_P(SetupLAVerkaufTest, WithoutPieceUnitsTheGroupIsHiddenAndNotRoundingWritesBothKeysFalse)
{
    // An empty ini text: no setting is stored.
    start(QString());
    EXPECT_TRUE(page->StueckGutGroup->isHidden());
    // Neither key stored: "auf .10 runden".
    EXPECT_TRUE(page->Round10->isChecked());
    page->RoundNone->click();
    page->ApplyValues(false);
    EXPECT_EQ(stored("ET-VERKAUF", "Roundto10"), QStringLiteral("0"));
    EXPECT_EQ(stored("ET-VERKAUF", "Roundto05"), QStringLiteral("0"));
    // The "<fehlt>" default shows that applying did not write a StueckGut key when there were no
    // units.
    EXPECT_EQ(stored("Lager", "StueckGut"), QStringLiteral("<fehlt>"));
}

// Instantiates the fixture's parameterised tests through the project macro.
KALVO_INSTANTIATE_ENGINES(SetupLAVerkaufTest);

} // namespace
