/*
 * Checks that forms derived from TBaseForm write their position and size into the saved desktop
 * text, and take them back when shown. Each section is named after the form's object name in upper
 * case. Each test builds a ProgramEnvironment, whose second list entry is the desktop text to
 * start from, then shows a NamedForm and compares its geometry or the text SavedDesktop returns.
 * Restored forms are fitted into the primary screen's available area, and fixed-size forms keep
 * their size. Maximised forms add WindowState=Maximized beside their earlier normal geometry.
 * Forms that opt out, and programs whose settings turn the desktop file off, write nothing.
 */
#include "support/FormTestSupport.h"

#include "ui/Zeb_BaseForm.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The available geometry of the primary screen, which is the area the fitting and centring tests
// expect forms to stay inside.
QRect desktop()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The object name picks the section, so "Artikelform" reads and writes [ARTIKELFORM]. The 300x200
// default is only the starting size, which a restored section replaces.
class NamedForm : public TBaseForm {
public:
    explicit NamedForm(const QString &name, QSize size = QSize(300, 200))
    {
        setObjectName(name);
        resize(size);
    }
};

} // namespace

TEST(FormPosition, PositionAndSizeAreSavedInTheFormsSection)
{
    ProgramEnvironment program;
    {
        // The form lives only in this block, so it is gone before SavedDesktop reads the text, and
        // the values checked are the ones written as it went away.
        NamedForm form(QStringLiteral("Artikelform"));
        form.show();
        // Moving and resizing after show makes the stored values differ from the constructor's
        // 300x200, so the checks prove that the live geometry was saved.
        form.move(120, 90);
        form.resize(320, 210);
    }
    const QString saved = program.SavedDesktop();
    EXPECT_TRUE(saved.contains(QStringLiteral("[ARTIKELFORM]"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("WIDTH=320")));
    EXPECT_TRUE(saved.contains(QStringLiteral("HEIGHT=210")));
    EXPECT_TRUE(saved.contains(QStringLiteral("Top=90")));
    EXPECT_TRUE(saved.contains(QStringLiteral("Left=120")));
    // A form in normal state writes no WindowState key at all.
    EXPECT_FALSE(saved.contains(QStringLiteral("WindowState")));
}

TEST(FormPosition, AFormComesBackWhereItWas)
{
    ProgramEnvironment program(
        {QString(), QStringLiteral("[ARTIKELFORM]\r\nWIDTH=333\r\nHEIGHT=222\r\nTop=44\r\nLeft=55\r\n")});
    NamedForm form(QStringLiteral("Artikelform"));
    form.show();
    EXPECT_EQ(form.pos(), QPoint(55, 44));
    EXPECT_EQ(form.size(), QSize(333, 222));
}

TEST(FormPosition, RestoredFormsAreFittedToTheDesktop)
{
    const QRect screen = desktop();
    // Worked example with a 1920-pixel-wide screen: WeitForm asks for 2420x100 at Top -20 and is
    // expected to end up 1919 wide at (1,0). RechtsForm at Left 1870 would overhang by 150, so it
    // is expected at 1720 with its Top of 10 kept.
    const QString dsk = QStringLiteral("[WEITFORM]\r\nWIDTH=%1\r\nHEIGHT=100\r\nTop=-20\r\nLeft=40\r\n"
                                       "[RECHTSFORM]\r\nWIDTH=200\r\nHEIGHT=100\r\nTop=10\r\nLeft=%2\r\n")
                            .arg(screen.width() + 500)
                            .arg(screen.width() - 50);
    ProgramEnvironment program({QString(), dsk});
    NamedForm wide(QStringLiteral("WeitForm"));
    wide.show();
    EXPECT_EQ(wide.width(), screen.width() - 1);
    EXPECT_EQ(wide.pos(), QPoint(1, 0));
    NamedForm right(QStringLiteral("RechtsForm"));
    right.show();
    EXPECT_EQ(right.pos(), QPoint(screen.width() - 200, 10));
}

TEST(FormPosition, FixedSizeFormsKeepTheirSize)
{
    ProgramEnvironment program(
        {QString(), QStringLiteral("[FESTFORM]\r\nWIDTH=500\r\nHEIGHT=400\r\nTop=30\r\nLeft=20\r\n")});
    NamedForm form(QStringLiteral("FestForm"));
    // The fixed size is set before show, so the stored 500x400 must be ignored while the stored
    // Left 20 and Top 30 still apply.
    form.setFixedSize(250, 150);
    form.show();
    EXPECT_EQ(form.size(), QSize(250, 150));
    EXPECT_EQ(form.pos(), QPoint(20, 30));
}

TEST(FormPosition, MaximisedFormsStoreOnlyTheirState)
{
    ProgramEnvironment program(
        {QString(), QStringLiteral("[GROSSFORM]\r\nWIDTH=310\r\nHEIGHT=220\r\nTop=33\r\nLeft=22\r\n")});
    {
        NamedForm form(QStringLiteral("GrossForm"));
        form.show();
        form.showMaximized();
        // Maximising goes through the window system, so the test polls for up to 5000 ms instead
        // of checking at once.
        ASSERT_TRUE(WaitUntil([&] { return form.isMaximized(); }, 5000));
    }
    const QString saved = program.SavedDesktop();
    EXPECT_TRUE(saved.contains(QStringLiteral("WindowState=Maximized"))) << saved.toStdString();
    // The normal geometry from the section is kept next to the maximised state, so a later restore
    // has a size to return to.
    EXPECT_TRUE(saved.contains(QStringLiteral("WIDTH=310")));
    EXPECT_TRUE(saved.contains(QStringLiteral("Left=22")));

    // A second form with the same name, shown in the same environment, must come back maximised
    // from the state just saved.
    NamedForm again(QStringLiteral("GrossForm"));
    again.show();
    EXPECT_TRUE(WaitUntil([&] { return again.isMaximized(); }, 5000));
}

TEST(FormPosition, WithoutSectionTheFormIsCentredWhenAsked)
{
    ProgramEnvironment program;
    NamedForm form(QStringLiteral("NeuForm"), QSize(200, 100));
    // With no NeuForm section, this flag makes show centre the 200x100 form. Its centre is x+100,
    // y+50, and a one-pixel tolerance covers odd halves.
    form.SetCenteredByDefault(true);
    form.show();
    const QPoint centre = desktop().center();
    EXPECT_LE(std::abs(form.x() + 100 - centre.x()), 1);
    EXPECT_LE(std::abs(form.y() + 50 - centre.y()), 1);
}

TEST(FormPosition, FormsThatDoNotSavePositionLeaveTheDesktopFileAlone)
{
    ProgramEnvironment program;
    {
        NamedForm form(QStringLiteral("FluechtigForm"));
        // Turned off before show, so neither showing nor destroying the form writes a
        // FLUECHTIGFORM section.
        form.SetFormSavePosition(false);
        form.show();
    }
    EXPECT_FALSE(program.SavedDesktop().contains(QStringLiteral("FLUECHTIGFORM")));
}

TEST(FormPosition, WithoutDesktopFileNothingIsStored)
{
    // The first list entry is the main settings text; SAVEDESKTOP=0 leaves no desktop ini file to
    // write to.
    ProgramEnvironment program({QStringLiteral("[DEFAULT]\r\nSAVEDESKTOP=0\r\n")});
    ASSERT_EQ(DesktopIniFile(), nullptr);
    NamedForm form(QStringLiteral("OhneForm"));
    form.show();
    form.move(10, 10);
    // Even an explicit SavePosition call must not create the desktop file.
    form.SavePosition(QStringLiteral("OhneForm"));
    EXPECT_FALSE(QFile::exists(program.dir.filePath(QStringLiteral("Kalvorix_1.DSK"))));
}
