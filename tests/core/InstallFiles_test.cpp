// The message and caption files that a new work directory gets.
#include "core/Zeb_Config.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"

#include "support/PrintQt.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include <map>

namespace {

// Resolves a name inside the install folder of the source tree, so the tests read the files as
// they are shipped.
QString InstallFile(const QString &name)
{
    return SourceDir() + QStringLiteral("/install/") + name;
}

// Number -> template of a message file, failing on a number given twice.
std::map<int, QString> MessageEntries(const QString &name)
{
    // Keyed by number, so later loops see the entries in ascending order.
    std::map<int, QString> entries;
    const QByteArray bytes = ReadBytes(InstallFile(name));
    // An empty read means a missing or empty file; the name is printed so the failing file is
    // known.
    EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
    // A stateless decoder turns the whole buffer in one call, and hasError afterwards reports any
    // invalid UTF-8 byte sequence anywhere in it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    EXPECT_FALSE(utf8.hasError()) << name.toStdString() << " is not UTF-8";
    // Only '\n' splits lines; trimmed() then drops the '\r' of CRLF files along with surrounding
    // blanks.
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Blank lines and lines starting with ';' carry no entry.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        bool ok = false;
        // The number is the text before the first space and the template is everything after it,
        // so "2049 Fehler" gives 2049 and "Fehler". A non-numeric first word sets ok to false and
        // yields 0.
        const int number = line.section(QLatin1Char(' '), 0, 0).toInt(&ok);
        EXPECT_TRUE(ok) << line.toStdString();
        // emplace leaves the first entry in place and reports false on a repeated number, which
        // fails the test with that number.
        EXPECT_TRUE(entries.emplace(number, line.section(QLatin1Char(' '), 1)).second)
            << name.toStdString() << ": " << number << " twice";
    }
    return entries;
}

// Core texts must stay below 20000 and business texts within 20000..20128, and every template must
// hold more than blanks.
TEST(InstallFiles, CoreAndBusinessNumbersLiveInTheirOwnFiles)
{
    const std::map<int, QString> core = MessageEntries(QStringLiteral("ZEB_INFO.ASC"));
    const std::map<int, QString> business = MessageEntries(QStringLiteral("Kalvorix.ASC"));
    ASSERT_FALSE(core.empty());
    ASSERT_FALSE(business.empty());
    for (const auto &[number, templ] : core) {
        EXPECT_LT(number, 20000);
        EXPECT_FALSE(templ.trimmed().isEmpty()) << number;
    }
    for (const auto &[number, templ] : business) {
        EXPECT_GE(number, 20000);
        EXPECT_LE(number, 20128);
        EXPECT_FALSE(templ.trimmed().isEmpty()) << number;
    }
}

// Each test starts from reset logging, message texts and resource strings, so nothing loaded by an
// earlier test is reused. The three install files are copied into the scoped work directory, where
// the lookups then find them. The destructor resets the same state again for the next test.
class InstalledMessagesTest : public ::testing::Test {
protected:
    InstalledMessagesTest()
    {
        ResetLogging();
        ResetMessageTexts();
        CloseResourceStrings();
        for (const QString name :
             {QStringLiteral("ZEB_INFO.ASC"), QStringLiteral("Kalvorix.ASC"), QStringLiteral("ENGLISH.RS")})
            EXPECT_TRUE(QFile::copy(InstallFile(name), dir.filePath(name))) << name.toStdString();
    }
    ~InstalledMessagesTest() override
    {
        ResetMessageTexts();
        CloseResourceStrings();
        ResetLogging();
    }
    ScopedWorkDir dir;
};

TEST_F(InstalledMessagesTest, EveryNumberTheProgramUsesHasAText)
{
    // Every message number the program passes to the lookup; each must resolve to a text in one of
    // the two copied files.
    const int used[] = {
        1000,  1002,  1018,  1181,  1208,  1216,  1289,  1291,  2000,  2001,  2002,  2003,  2004,  2005,  2006,
        2007,  2008,  2009,  2010,  2014,  2015,  2016,  2017,  2018,  2020,  2023,  2024,  2025,  2026,  2028,
        2029,  2030,  2039,  2040,  2042,  2043,  2044,  2047,  2048,  2049,  2050,  2051,  2053,  2063,  2071,
        2080,  2085,  2086,  2100,  2101,  2103,  2105,  2110,  2125,  2126,  2127,  2128,  2129,  2151,  2201,
        2202,  2301,  2305,  2306,  2308,  2309,  2505,  2900,  2902,  2903,  3000,  3001,  3002,  3003,  3004,
        3005,  3006,  3007,  3008,  3009,  3010,  3011,  3012,  3013,  3015,  4000,  4001,  4003,  4004,  4005,
        4006,  4007,  4008,  4009,  4010,  4011,  4012,  4013,  4014,  4015,  4016,  4017,  4020,  9729,  10010,
        10011, 10012, 10013, 10020, 11010, 11011, 11012, 11013, 11014, 11015, 11016, 11017, 20001, 20004, 20010,
        20011, 20012, 20014, 20015, 20016, 20017, 20022, 20025, 20026, 20029, 20033, 20034, 20036, 20040, 20050,
        20101, 20102, 20104, 20105, 20106, 20107, 20108, 20110, 20111, 20115, 20123, 20126, 20127, 20128};
    for (int number : used) {
        // Six semicolon-separated arguments are passed, enough for every number listed here.
        const QString text = MessageText(number, QStringLiteral("A;B;C;D;E;F"));
        // A result beginning with "Messagenumber" counts as a number with no text.
        EXPECT_FALSE(text.startsWith(QStringLiteral("Messagenumber"))) << number;
        EXPECT_FALSE(text.isEmpty()) << number;
        // With arguments supplied, the filled text must contain no '#'; the failure output shows
        // the text.
        EXPECT_FALSE(text.contains(QLatin1Char('#'))) << number << ": " << text.toStdString();
    }
}

// One number, its semicolon-separated arguments and the exact text expected after filling.
struct FilledCase {
    int number;
    const char *args;
    const char *expected;
};

// Names each case by its message number in gtest output.
void PrintTo(const FilledCase &c, std::ostream *os)
{
    *os << c.number;
}

// Reuses the copying fixture, so each parameter runs against freshly installed files.
class InstalledMessageArgumentsTest : public InstalledMessagesTest, public ::testing::WithParamInterface<FilledCase> {};

TEST_P(InstalledMessageArgumentsTest, ArgumentsLandInTheText)
{
    EXPECT_EQ(MessageText(GetParam().number, QString::fromUtf8(GetParam().args)),
              QString::fromUtf8(GetParam().expected));
}

// 20128 shows four arguments filled in order. 2125 shows a single argument, "Lager", landing in
// three places of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstalledMessageArgumentsTest,
    ::testing::Values(
        FilledCase{1002, "Kalvorix.INI",
                   "Die Konfigurationsdatei Kalvorix.INI wurde nicht gefunden. Das Programm startet mit den "
                   "Standardeinstellungen."},
        FilledCase{10010, "tester", "Falsches Passwort für Benutzer tester."}, FilledCase{2049, "5", "Fehler Nr. 5:"},
        FilledCase{20128, "A-1;WS-77;1001;T-42",
                   "Auftrag A-1 (WS-77): Die Position 1001 mit Artikel T-42 ist bereits vorhanden."},
        FilledCase{2125, "Import;Lager;Lager;Lager",
                   "Import Sollen die vorhandenen Datensätze der Tabelle Lager behalten werden? Ja: behalten, Nein: "
                   "Tabelle Lager zuerst leeren, Abbrechen: Tabelle Lager nicht importieren."}));

// ENGLISH.RS maps German captions to English ones. The German caption is passed both as key and as
// third argument, under the section "MAIN" or a form name.
TEST_F(InstalledMessagesTest, CaptionsTranslateThroughTheInstalledFile)
{
    EXPECT_EQ(TranslateCaption(QStringLiteral("MAIN"), QStringLiteral("Aufträge"), QStringLiteral("Aufträge")),
              QStringLiteral("Orders"));
    EXPECT_EQ(TranslateCaption(QStringLiteral("MAIN"), QStringLiteral("OP-Liste"), QStringLiteral("OP-Liste")),
              QStringLiteral("Open items"));
    EXPECT_EQ(TranslateCaptionPlain(QStringLiteral("TZeb_ExitForm"), QStringLiteral("jetzt beenden"),
                                    QStringLiteral("jetzt beenden")),
              QStringLiteral("Quit now"));
}

} // namespace
