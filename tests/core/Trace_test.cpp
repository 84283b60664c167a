/*
 * Checks the trace: which categories are on, how typed words change that set, how a line is
 * formatted, and where it goes. A line can go to the log file at a log level, to a forwarder while
 * viewers are open, or to a box function. The TraceLevel setting is loaded from and written back
 * to the main configuration. The set, the viewer count, the forwarder and the bound options are
 * kept between calls of free functions, so every fixture test starts and ends with ResetLogging.
 * Assertions on output read the log file the trace writes in the scoped work directory.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"

#include "support/PrintQt.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <utility>
#include <vector>

namespace {

// Resetting in both the constructor and the destructor keeps a test's trace set, viewers and
// callbacks from reaching the next test in the same process.
class TraceTest : public ::testing::Test {
protected:
    TraceTest() { ResetLogging(); }
    ~TraceTest() override { ResetLogging(); }
    // The log is read back as text after the Trace calls, so each assertion sees every line
    // written so far in this test.
    QString log() const { return ReadUtf8(dir.filePath(QStringLiteral("Debug/Kalvorix_1.LOG"))); }
    ScopedWorkDir dir;
};

TEST_F(TraceTest, InitialSetIsCategoriesZeroToSix)
{
    // 0x7F has bits 0 to 6 set, which are the seven names of the expected text in that order, so
    // ERROR is bit 0 and CMD is bit 6.
    EXPECT_EQ(GetTraceSet(), 0x7F);
    EXPECT_EQ(GetTraceLevelText(), QStringLiteral("ERROR,WARNING,INFO,DEBUG,INVOC,FASTREPORT,CMD,"));
    EXPECT_FALSE(IsCategoryOn(TRACE_IMPORT));
    // Numbers outside the categories, 16 and -1, give false rather than failing, just as IMPORT
    // does while it is off.
    EXPECT_FALSE(IsCategoryOn(16));
    EXPECT_FALSE(IsCategoryOn(-1));
}

struct TraceWordsCase {
    const char *startWords;
    const char *words;
    eTraceLevel expected;
};

// Google Test prints a parameter through this overload in test names and failures, and only the
// start words are shown.
void PrintTo(const TraceWordsCase &c, std::ostream *os)
{
    *os << '"' << c.startWords << '"';
}

class TraceWordsTest : public ::testing::TestWithParam<TraceWordsCase> {};

TEST_P(TraceWordsTest, AppliesWordsByTheirFirstThreeLetters)
{
    // The set is cleared, including IMPORT and USER, which -ALL alone leaves on, and checked to be
    // 0, so the start words and then the words of the case apply to a known empty set.
    ResetLogging();
    SetTraceLevels(QStringLiteral("-ALL,-IMP,-USE"));
    ASSERT_EQ(GetTraceSet(), 0);
    SetTraceLevels(QString::fromUtf8(GetParam().startWords));
    SetTraceLevels(QString::fromUtf8(GetParam().words));
    EXPECT_EQ(GetTraceSet(), GetParam().expected) << GetParam().words;
    ResetLogging();
}

// For example, "ALL,IMP,USE" gives 0x1FF and "-ALL" clears bits 0 to 6, which leaves 0x180.
// "&Error" then sets bit 0 and "fastreport" sets bit 5, giving 0x180 + 0x01 + 0x20 = 0x1A1.
// "warnings debugging user" on an empty set gives 0x02 + 0x08 + 0x100 = 0x10A, and "-cmd" on 0x7F
// clears bit 6 to give 0x3F, while "xx" changes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, TraceWordsTest,
                         ::testing::Values(TraceWordsCase{"ALL", "-ALL,STD", 0x03},
                                           TraceWordsCase{"ALL,IMP,USE", "-ALL,&Error, fastreport", 0x1A1},
                                           TraceWordsCase{"ALL", "IMPORT", 0xFF},
                                           TraceWordsCase{"ALL,IMP,USE", "-ALL", 0x180}, // IMPORT, USER not in ALL
                                           TraceWordsCase{"", "+ERR", 0},                // there is no "+"
                                           TraceWordsCase{"", "warnings debugging user", 0x10A},
                                           TraceWordsCase{"ALL", "-cmd xx", 0x3F}));

TEST_F(TraceTest, LinesCarryTheTagAndAGrowingSourceColumn)
{
    // USER is not part of ALL, so it is switched on by its own word for the third line to be
    // written.
    SetTraceLevels(QStringLiteral("ALL,USE"));
    Trace(QStringLiteral("eins"), QStringLiteral("Main"), TRACE_INFO, LOG_ERROR);
    Trace(QStringLiteral("zwei"), QStringLiteral("AdressenFrame"), TRACE_CMD, LOG_ERROR);
    Trace(QStringLiteral("drei"), QStringLiteral("Main"), TRACE_USER, LOG_ERROR);
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("] [INFO     ]<Main> eins\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("] [CMD      ]<AdressenFrame> zwei\r\n"))) << text.toStdString();
    // The source column widens to the longest tag seen so far. "Main" is written bare at first,
    // but after the 13-letter "AdressenFrame" it is padded with nine spaces to 13 characters,
    // while the category column always has a fixed width.
    EXPECT_TRUE(text.contains(QStringLiteral("] [USER     ]<Main         > drei\r\n"))) << text.toStdString();
}

TEST_F(TraceTest, ErrorsAndWarningsAreLoggedAtTheirLevelOthersAtTheGivenLevel)
{
    Trace(QStringLiteral("fehler"), QStringLiteral("S"), TRACE_ERROR);
    Trace(QStringLiteral("warnung"), QStringLiteral("S"), TRACE_WARNING);
    // Without a log level an INFO line is not written to the file, while ERROR and WARNING lines
    // are written at their own level whatever level is given.
    Trace(QStringLiteral("nur trace"), QStringLiteral("S"), TRACE_INFO);
    Trace(QStringLiteral("geloggt"), QStringLiteral("S"), TRACE_DEBUG, LOG_DELETE);
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("[ERROR  ] [Station=  1] [User=tester] [**ERROR**]<S> fehler\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("[WARNING] [Station=  1] [User=tester] [*WARNING*]<S> warnung\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("nur trace")));
    EXPECT_TRUE(text.contains(QStringLiteral("[DELETE ] [Station=  1] [User=tester] [DEBUG    ]<S> geloggt\r\n")));
}

TEST_F(TraceTest, CategoryOutsideTheSetIsDropped)
{
    SetTraceLevels(QStringLiteral("-ALL,ALL"));
    Trace(QStringLiteral("import eins"), QStringLiteral("Import"), TRACE_IMPORT, LOG_ERROR);
    SetTraceLevels(QStringLiteral("IMPORT"));
    Trace(QStringLiteral("import zwei"), QStringLiteral("Import"), TRACE_IMPORT, LOG_ERROR);
    const QString text = log();
    EXPECT_FALSE(text.contains(QStringLiteral("import eins")));
    EXPECT_TRUE(text.contains(QStringLiteral("[IMPORT   ]<Import> import zwei")));
}

TEST_F(TraceTest, OpenViewersGetTheLineAndTheLogGetsItAtTheGivenLevel)
{
    QStringList forwarded;
    // The forwarder collects the lines that would go to open viewers; they carry only the category
    // tag, source and text, without the log file's station and user columns.
    SetTraceForwarder([&](const QString &line) { forwarded << line; });
    AddTraceViewers(1);
    EXPECT_EQ(TraceViewerCount(), 1);
    Trace(QStringLiteral("an viewer"), QStringLiteral("Src"), TRACE_ERROR);
    Trace(QStringLiteral("auch geloggt"), QStringLiteral("Src"), TRACE_INFO, LOG_WARNING);
    AddTraceViewers(-1);
    // With the count back at zero this line is no longer forwarded, and without a log level it is
    // not written either.
    Trace(QStringLiteral("nicht mehr"), QStringLiteral("Src"), TRACE_INFO);
    EXPECT_EQ(forwarded, (QStringList{QStringLiteral("[**ERROR**]<Src> an viewer"),
                                      QStringLiteral("[INFO     ]<Src> auch geloggt")}));
    const QString text = log();
    EXPECT_FALSE(text.contains(QStringLiteral("an viewer"))); // level NONE while a viewer is open
    EXPECT_TRUE(text.contains(QStringLiteral("[WARNING] [Station=  1] [User=tester] [INFO     ]<Src> auch geloggt")));
}

TEST_F(TraceTest, BoxOptionsRouteErrorsAndWarningsToTheBoxFunction)
{
    // The options live in an INI file of their own in the work directory, so the test's settings
    // do not touch the main configuration.
    tIniVarFile options(dir.filePath(QStringLiteral("options.ini")), 4, false, false);
    tBoolean showTraceError(&options, false, false, false, QString(), QStringLiteral("1,0"),
                            QStringLiteral("ShowTraceError"), QStringLiteral("DEBUG"));
    tBoolean beepOnError(&options, false, false, false, QString(), QStringLiteral("1"), QStringLiteral("BeepOnError"),
                         QStringLiteral("DEBUG"));
    // The outcomes below show the error box on and the warning box off until index 1 of the show
    // option is set.
    BindTraceOptions(&beepOnError, &showTraceError);

    Trace(QStringLiteral("ohne Box"), QStringLiteral("S"), TRACE_ERROR); // no box function yet
    std::vector<std::pair<int, QString>> boxes;
    SetTraceBoxFunction([&](int category, const QString &line) { boxes.emplace_back(category, line); });
    Trace(QStringLiteral("in Box"), QStringLiteral("S"), TRACE_ERROR);
    Trace(QStringLiteral("Warnung geloggt"), QStringLiteral("S"), TRACE_WARNING);
    // Setting index 1 turns on the box for warnings, so the next warning goes to the box and is
    // not logged.
    showTraceError.SetValue(1, true);
    Trace(QStringLiteral("Warnung in Box"), QStringLiteral("S"), TRACE_WARNING);
    // The two options are locals of this test, so they are unbound before they go out of scope;
    // otherwise the trace would hold pointers to destroyed objects.
    BindTraceOptions(nullptr, nullptr);

    // Only the two lines given to the box are recorded. The box gets the category number, 0 for
    // the error and 1 for the warning, and the forwarded form of the line.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], std::make_pair(0, QStringLiteral("[**ERROR**]<S> in Box")));
    EXPECT_EQ(boxes[1], std::make_pair(1, QStringLiteral("[*WARNING*]<S> Warnung in Box")));
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("ohne Box")));
    // Lines that went to the box are not also logged, while the warning that had no box was
    // logged.
    EXPECT_FALSE(text.contains(QStringLiteral("in Box\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Warnung geloggt")));
}

TEST_F(TraceTest, TraceLevelSettingReplacesAllAndIsWrittenBack)
{
    // The INI file is written before the configuration is opened, so OpenMainConfiguration reads
    // this TraceLevel value.
    WriteUtf8(dir.filePath(QStringLiteral("Kalvorix.INI")), QStringLiteral("[DEBUG]\nTraceLevel=ERROR,CMD,\n"));
    OpenMainConfiguration();
    SetTraceLevels(QStringLiteral("IMP"));
    LoadTraceLevelSetting();
    // 0xC1 is bit 0 (ERROR) plus bit 6 (CMD) plus bit 7 (IMPORT). Loading the setting replaces the
    // categories of ALL but keeps IMPORT, which was switched on just before.
    EXPECT_EQ(GetTraceSet(), 0xC1); // ERROR, CMD and the IMPORT that was on before
    SetTraceLevels(QStringLiteral("WAR"));
    // WARNING is added to the loaded set, and saving writes the names of every category that is
    // on, each followed by a comma.
    SaveTraceLevelSetting();
    EXPECT_EQ(MainIniFile()->ReadString(QStringLiteral("DEBUG"), QStringLiteral("TraceLevel"), QString()),
              QStringLiteral("ERROR,WARNING,CMD,IMPORT,"));
    CloseMainConfiguration();
}

} // namespace
