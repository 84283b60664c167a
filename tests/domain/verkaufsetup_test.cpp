// The sales settings page as data: what each control shows, what applying
// writes back, the rounding buttons and the purchase-order folder.
#include "core/Zeb_IniFiles.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/Kalvo_VerkaufSetup.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Every "section|key=value" of the file, sections and keys folded.
QMap<QString, QString> entries(tZeb_MemIniFile &ini)
{
    // Folding to lower case lets a key written under "ET-Verkauf" match one stored under
    // "ET-VERKAUF"; if two entries fold to the same name, the later read replaces the earlier one
    // in the map.
    QMap<QString, QString> all;
    for (const QString &section : ini.ReadSections())
        for (const QString &key : ini.ReadSection(section))
            all.insert(section.toLower() + QLatin1Char('|') + key.toLower(), ini.ReadString(section, key, QString()));
    return all;
}

// Each test builds its settings from literal text through SetText, so the stored keys and values
// are exactly the ones spelled out in the test.
std::unique_ptr<tZeb_MemIniFile> iniOf(const QString &text)
{
    auto ini = std::make_unique<tZeb_MemIniFile>(QString(), false, false, false);
    ini->SetText(text);
    return ini;
}

// Compares the listed helper fields one by one, so a test can show that applying unchanged page
// values leaves the helper as it was.
bool sameHelper(const TETVerkaufSettings &a, const TETVerkaufSettings &b)
{
    return a.SetLieferAdresse == b.SetLieferAdresse && a.RechAdressDataLink == b.RechAdressDataLink &&
           a.LieferAdressDataLink == b.LieferAdressDataLink && a.UpdateAdressDataLink == b.UpdateAdressDataLink &&
           a.ETLieferNameFelder == b.ETLieferNameFelder && a.RechnungNameFelder == b.RechnungNameFelder &&
           a.RepFertigStatus == b.RepFertigStatus && a.RepEndStatus == b.RepEndStatus && a.VersandWG == b.VersandWG &&
           a.AutoUpdateLager == b.AutoUpdateLager;
}

} // namespace

TEST(VerkaufSetup, ApplyingUnchangedKeepsEveryStoredValueAndAddsOnlyThePagesKeys)
{
    // The stored text mixes page keys with a key the page does not show (Sonstwas), a foreign
    // section, and a folder written with backslashes, so the round trip is checked against all of
    // these.
    auto ini = iniOf(QStringLiteral("[ET-VERKAUF]\nRoundto10=0\nRoundto05=1\nMooswald=1647,2001\nSonstwas=bleibt\n"
                                    "[Lager]\nPDFExportFolder=Export\\PDF\\\nStueckGut=ST,PK\nAutoArtikelNr=0\n"
                                    "[Adressen]\nSetName2=Vorname,Name\n[Fremd]\nX=1\n"));
    const QMap<QString, QString> before = entries(*ini);
    TETVerkaufSettings helper;
    // These differ from the ini contents, so the shown RepEndStatus and AutoUpdateLager must come
    // from the helper rather than from the file.
    helper.RepEndStatus = QStringLiteral("RE,XX");
    helper.AutoUpdateLager = false;
    const TETVerkaufSettings helperBefore = helper;

    const VerkaufSetupValues shown = ReadVerkaufSetup(ini.get(), helper);
    EXPECT_EQ(shown.values.value(QStringLiteral("Mooswald")), QStringLiteral("1647,2001"));
    EXPECT_EQ(shown.values.value(QStringLiteral("RepEndStatus")), QStringLiteral("RE,XX"));
    EXPECT_EQ(shown.values.value(QStringLiteral("AutoUpdateLager")), QStringLiteral("0"));
    EXPECT_EQ(shown.values.value(QStringLiteral("AutoArtikelNr")), QStringLiteral("0"));
    // BerechneShopPreis is not stored, so "1" is the page's default showing through.
    EXPECT_EQ(shown.values.value(QStringLiteral("BerechneShopPreis")), QStringLiteral("1"));
    // The stored "Export\PDF\" is shown with forward slashes.
    EXPECT_EQ(shown.values.value(QStringLiteral("PDFExportFolder")), QStringLiteral("Export/PDF/"));
    EXPECT_EQ(shown.values.value(QStringLiteral("SetName2")), QStringLiteral("Vorname,Name"));
    // The group is shown here because StueckGut is stored; the empty-ini test shows it hidden.
    EXPECT_TRUE(shown.stueckGutShown);
    ASSERT_TRUE(shown.rounding.has_value());
    // Roundto10=0 together with Roundto05=1 selects the 0.05 button.
    EXPECT_EQ(*shown.rounding, VerkaufRounding::To05);

    WriteVerkaufSetup(shown, ini.get(), helper);
    EXPECT_TRUE(sameHelper(helper, helperBefore));
    const QMap<QString, QString> after = entries(*ini);
    // The page's keys are the two rounding flags plus every item that has a section; items with an
    // empty section are left out because they are not stored in the file.
    QSet<QString> pageKeys{QStringLiteral("et-verkauf|roundto10"), QStringLiteral("et-verkauf|roundto05")};
    for (const VerkaufSetupItem &item : VerkaufSetupItems())
        if (!item.section.isEmpty())
            pageKeys << item.section.toLower() + QLatin1Char('|') + item.key.toLower();
    // Nothing stored before the apply is lost or altered, apart from the folder separators.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // The folder is kept with "/"; everything else as it stood.
        const QString expected =
            it.key() == QLatin1String("lager|pdfexportfolder") ? QStringLiteral("Export/PDF/") : it.value();
        EXPECT_EQ(after.value(it.key()), expected) << it.key().toStdString();
    }
    // Any key that appears after the apply must either have existed before or belong to the page.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        EXPECT_TRUE(before.contains(it.key()) || pageKeys.contains(it.key())) << it.key().toStdString();
    // A second round changes nothing at all.
    WriteVerkaufSetup(ReadVerkaufSetup(ini.get(), helper), ini.get(), helper);
    EXPECT_EQ(entries(*ini), after);
}

TEST(VerkaufSetup, RoundingButtonsFollowBothKeysAndWriteThemAsPairs)
{
    struct Case {
        const char *stored;
        std::optional<VerkaufRounding> shown;
    };
    // A missing Roundto10 counts as on, and a missing Roundto05 also counts as on: "Roundto10=0"
    // alone gives To05. Only when both are 0 is no button selected.
    const Case shownCases[] = {
        {"", VerkaufRounding::To10},
        {"Roundto10=1\nRoundto05=0\n", VerkaufRounding::To10},
        {"Roundto10=0\n", VerkaufRounding::To05},
        {"Roundto10=0\nRoundto05=1\n", VerkaufRounding::To05},
        {"Roundto10=0\nRoundto05=0\n", std::nullopt},
    };
    TETVerkaufSettings helper;
    for (const Case &c : shownCases) {
        auto ini = iniOf(QStringLiteral("[ET-VERKAUF]\n") + QString::fromLatin1(c.stored));
        EXPECT_EQ(ReadVerkaufSetup(ini.get(), helper).rounding, c.shown) << c.stored;
    }

    struct Written {
        std::optional<VerkaufRounding> chosen;
        bool to05;
        bool to10;
    };
    // To10 writes both flags true and To05 writes only Roundto05 true; None and an empty choice
    // both write both flags false.
    const Written writtenCases[] = {
        {VerkaufRounding::To10, true, true},
        {VerkaufRounding::To05, true, false},
        {VerkaufRounding::None, false, false},
        {std::nullopt, false, false},
    };
    for (const Written &w : writtenCases) {
        // Both flags start at 1, so every false in the cases has to be actively written.
        auto ini = iniOf(QStringLiteral("[ET-VERKAUF]\nRoundto10=1\nRoundto05=1\n"));
        VerkaufSetupValues values = ReadVerkaufSetup(ini.get(), helper);
        values.rounding = w.chosen;
        WriteVerkaufSetup(values, ini.get(), helper);
        // The default is the opposite of the expected value, so a key that was never written fails
        // the check.
        EXPECT_EQ(ini->ReadBool(QStringLiteral("ET-Verkauf"), QStringLiteral("Roundto05"), !w.to05), w.to05);
        EXPECT_EQ(ini->ReadBool(QStringLiteral("ET-Verkauf"), QStringLiteral("Roundto10"), !w.to10), w.to10);
    }

    // Unchanged without either key: both are written true.
    auto fresh = iniOf(QString());
    // Both flags are checked as the string "1", which is the form the write stores.
    WriteVerkaufSetup(ReadVerkaufSetup(fresh.get(), helper), fresh.get(), helper);
    EXPECT_EQ(fresh->ReadString(QStringLiteral("ET-VERKAUF"), QStringLiteral("Roundto10"), QString()),
              QStringLiteral("1"));
    EXPECT_EQ(fresh->ReadString(QStringLiteral("ET-VERKAUF"), QStringLiteral("Roundto05"), QString()),
              QStringLiteral("1"));
}

TEST(VerkaufSetup, ShownDefaultsAreTheOnesTheProgramUsesAndHelperEditsReachTheHelper)
{
    auto ini = iniOf(QString());
    TETVerkaufSettings helper;
    VerkaufSetupValues values = ReadVerkaufSetup(ini.get(), helper);
    // With an empty ini every shown value is a default, so these checks pin the defaults the page
    // offers.
    EXPECT_EQ(values.values.value(QStringLiteral("HighLightSonderPreis")), QStringLiteral("1"));
    EXPECT_EQ(values.values.value(QStringLiteral("ColorSonderpreis")), QStringLiteral("clYellow"));
    EXPECT_EQ(values.values.value(QStringLiteral("PDFExportFolder")), QStringLiteral("BestellPDF/"));
    EXPECT_TRUE(
        values.values.value(QStringLiteral("BerechnePreise")).startsWith(QStringLiteral("ListenpreisMitMwst,")));
    // RepFertigStatus is taken from the helper's own value, not from the file.
    EXPECT_EQ(values.values.value(QStringLiteral("RepFertigStatus")), helper.RepFertigStatus);
    // No stored piece units: the group is hidden and nothing is stored for it.
    EXPECT_FALSE(values.stueckGutShown);

    values.values[QStringLiteral("RepEndStatus")] = QStringLiteral("RE,SA");
    values.values[QStringLiteral("AutoUpdateLager")] = QStringLiteral("0");
    // A backslash path with no trailing separator is stored as "D:/Belege/": the separators become
    // forward slashes and a trailing "/" is added.
    values.values[QStringLiteral("PDFExportFolder")] = QStringLiteral("D:\\Belege");
    WriteVerkaufSetup(values, ini.get(), helper);
    EXPECT_EQ(helper.RepEndStatus, QStringLiteral("RE,SA"));
    EXPECT_FALSE(helper.AutoUpdateLager);
    EXPECT_FALSE(ini->ValueExists(QStringLiteral("ET-VERKAUF"), QStringLiteral("RepEndStatus")))
        << "helper values are written by the helper";
    EXPECT_EQ(ini->ReadString(QStringLiteral("Lager"), QStringLiteral("PDFExportFolder"), QString()),
              QStringLiteral("D:/Belege/"));
    // The piece-unit group stayed hidden, so applying writes no StueckGut key.
    EXPECT_FALSE(ini->ValueExists(QStringLiteral("Lager"), QStringLiteral("StueckGut")));
}

TEST(VerkaufSetup, AChosenFolderInsideTheProgramFolderIsKeptRelative)
{
    struct Case {
        const char *chosen;
        const char *kept;
    };
    // Only a folder under "/opt/kalvorix/" has that prefix cut off. "/opt/kalvorix-alt" starts
    // with the same text but is a different folder, so it stays absolute. Every result ends in
    // "/".
    const Case cases[] = {
        {"/opt/kalvorix/BestellPDF", "BestellPDF/"},
        {"/opt/kalvorix/Export/PDF/", "Export/PDF/"},
        {"/opt/kalvorix-alt/PDF", "/opt/kalvorix-alt/PDF/"},
        {"/srv/belege", "/srv/belege/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChosenFolderSetting(QString::fromLatin1(c.chosen), QStringLiteral("/opt/kalvorix/")),
                  QString::fromLatin1(c.kept))
            << c.chosen;
}
