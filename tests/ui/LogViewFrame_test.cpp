/*
 * Tests TZebLogViewFrame against a work directory whose Debug folder holds log files for stations
 * 1 and 2, with lines dated relative to today. Apply reads the files off the window thread and
 * emits Finished; applyAndWait counts that signal and waits until IsBusy is false. The filters are
 * a date window of seven days by default, station, user, level boxes whose tokens are stored under
 * DEBUG/LogViewTokens, and a text filter with a history. Purge drops lines older than 30 days and
 * reads again. Only the station named by ADMINSTATION may open the viewer or purge.
 */
#include "support/FormTestSupport.h"
#include "support/PrintQt.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_UserInterface.h"
#include "ui/Zeb_ColumnGrid.h"
#include "ui/Zeb_LogViewFrame.h"
#include "ui/Zeb_MaskEdit.h"
#include "ui/Zeb_StatusBar.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

// Builds one log line: the day as yyyy.MM.dd, a fixed time, the level left-aligned in 7 places,
// the station right-aligned in 3, then user and text. Example: "[ERROR  ] [Station=  1]
// [User=anna] erster Tag".
QString logLine(const QDate &day, const char *level, int station, const char *user, const char *text)
{
    return day.toString(QStringLiteral("yyyy.MM.dd ")) +
           QString::asprintf("10:00:00.000 [%-7s] [Station=%3d] [User=%s] %s\r\n", level, station, user, text);
}

// Column 5 holds the message text that the expected lists compare.
QStringList gridMessages(TColumnGrid *grid)
{
    QStringList messages;
    for (int row = 0; row < grid->RowCount(); ++row)
        messages << grid->GridModel()->CellText(row, 5);
    return messages;
}

// The log directory of a work directory with two stations' files.
class LogViewFrameTest : public ::testing::Test {
protected:
    // Station 1 is the administrator station. The dates are chosen against the limits: -40 falls
    // outside the 30-day purge, -8 survives the purge but is outside the 7-day window, and -7 is
    // the window's first day.
    explicit LogViewFrameTest(int station = 1) : program({QStringLiteral("[SECURITY]\r\nADMINSTATION=1\r\n")}, station)
    {
        const QDate today = QDate::currentDate();
        QDir().mkpath(program.dir.filePath(QStringLiteral("Debug")));
        WriteUtf8(program.dir.filePath(QStringLiteral("Debug/Kalvorix_1.LOG")),
                  logLine(today.addDays(-40), "ERROR", 1, "anna", "sehr alt") +
                      logLine(today.addDays(-8), "ERROR", 1, "anna", "vor dem Fenster") +
                      logLine(today.addDays(-7), "ERROR", 1, "anna", "erster Tag") +
                      logLine(today, "INFO", 1, "bernd", "heute Info"));
        WriteUtf8(program.dir.filePath(QStringLiteral("Debug/Kalvorix_2.LOG")),
                  logLine(today.addDays(-1), "WARNING", 2, "bernd", "gestern Warnung"));
    }

    void applyAndWait(TZebLogViewFrame &frame)
    {
        int finished = 0;
        // The counter is connected before Apply, so a quick Finished is not missed; the wait also
        // needs IsBusy to turn false before the grid is checked.
        QObject::connect(&frame, &TZebLogViewFrame::Finished, &frame, [&finished] { ++finished; });
        frame.Apply();
        ASSERT_TRUE(WaitUntil([&] { return finished > 0 && !frame.IsBusy(); }));
    }

    ProgramEnvironment program;
};

TEST_F(LogViewFrameTest, StartsWithTheDefaultWindowStationsAndStoredTokens)
{
    // Stored tokens WARNING,INFO check boxes 1 and 6 but not box 0 (ERROR,EXCEPTION), so only the
    // warning and the info line are shown.
    MainIniFile()->WriteString(QStringLiteral("DEBUG"), QStringLiteral("LogViewTokens"),
                               QStringLiteral("WARNING,INFO"));
    TZebLogViewFrame frame;
    const QDate today = QDate::currentDate();
    EXPECT_EQ(frame.DateFrom->text(), today.addDays(-7).toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(frame.DateFrom->Value().value.toDate(), today.addDays(-7));
    EXPECT_EQ(frame.DateTo->Value().value.toDate(), today);
    EXPECT_EQ(frame.PurgeDate->Value().value.toDate(), today.addDays(-30));
    // Stations come from the log file names, with "<Alle>" first.
    EXPECT_EQ(frame.StationChoice->DefaultList(), (QStringList{"<Alle>", "1", "2"}));
    EXPECT_EQ(frame.StationChoice->text(), QStringLiteral("<Alle>"));
    EXPECT_EQ(frame.UserChoice->text(), QStringLiteral("<Alle>"));
    ASSERT_EQ(frame.LevelBoxes.size(), 9);
    EXPECT_FALSE(frame.LevelBoxes.at(0)->isChecked());
    EXPECT_TRUE(frame.LevelBoxes.at(1)->isChecked());
    EXPECT_TRUE(frame.LevelBoxes.at(6)->isChecked());
    EXPECT_EQ(frame.LevelBoxes.at(0)->toolTip(), QStringLiteral("ERROR,EXCEPTION"));
    EXPECT_EQ(frame.Grid->ColumnCount(), 6);
    EXPECT_TRUE(frame.PurgeGroup->isEnabled());

    applyAndWait(frame);
    EXPECT_EQ(gridMessages(frame.Grid), (QStringList{"gestern Warnung", "heute Info"}));
}

TEST_F(LogViewFrameTest, ApplyReadsOffTheWindowThreadAndFillsTheGridAndTheUsers)
{
    TZebLogViewFrame frame;
    frame.CheckAllLevels();
    applyAndWait(frame);
    // With all levels checked, only the two old lines outside the seven-day window are missing.
    EXPECT_EQ(gridMessages(frame.Grid), (QStringList{"erster Tag", "gestern Warnung", "heute Info"}));
    EXPECT_EQ(frame.UserChoice->DefaultList(), (QStringList{"<Alle>", "anna", "bernd"}));
    EXPECT_TRUE(frame.StatusBar->panel(0)->text().startsWith(QStringLiteral("Benötigte Zeit: ")));
    // Three rows read and none marked.
    EXPECT_EQ(frame.StatusBar->panel(1)->text(), QStringLiteral("Zeilen/markiert: 3/0"));
    // Row 1 is yesterday's warning from station 2, so its station column holds the number 2.
    EXPECT_EQ(frame.Grid->GridModel()->Cell(1, 3), QVariant(2));

    frame.UserChoice->SetText(QStringLiteral("bernd"));
    frame.StationChoice->SetText(QStringLiteral("1"));
    applyAndWait(frame);
    // User bernd on station 1 leaves only today's info line.
    EXPECT_EQ(gridMessages(frame.Grid), (QStringList{"heute Info"}));

    SelectGridRow(frame.Grid, 0, true, false);
    // Selecting a row shows its message first and its user last in the info text.
    EXPECT_TRUE(frame.Info->toPlainText().startsWith(QStringLiteral("heute Info\n")));
    EXPECT_TRUE(frame.Info->toPlainText().endsWith(QStringLiteral("bernd")));
}

TEST_F(LogViewFrameTest, StandardAndLevelBoxesStoreTheTokens)
{
    TZebLogViewFrame frame;
    frame.TextFilter->SetText(QStringLiteral("Warnung"));
    // SetStandard clears the text filter and sets the tokens ERROR, EXCEPTION and WARNING.
    frame.SetStandard();
    EXPECT_TRUE(frame.TextFilter->text().isEmpty());
    EXPECT_EQ(frame.Tokens(), (QStringList{"ERROR", "EXCEPTION", "WARNING"}));
    // Checking a box writes the tokens at once; box 8 adds USER1 to USER3.
    frame.LevelBoxes.at(8)->setChecked(true);
    EXPECT_EQ(MainIniFile()->ReadString(QStringLiteral("DEBUG"), QStringLiteral("LogViewTokens"), QString()),
              QStringLiteral("ERROR,EXCEPTION,WARNING,USER1,USER2,USER3"));
    applyAndWait(frame);
    EXPECT_EQ(gridMessages(frame.Grid), (QStringList{"erster Tag", "gestern Warnung"}));
}

TEST_F(LogViewFrameTest, PurgeKeepsTheLast30DaysAndReadsAgain)
{
    TZebLogViewFrame frame;
    // Starting the window 60 days back lets the grid show every line the purge kept.
    frame.DateFrom->SetValue(QDate::currentDate().addDays(-60));
    int finished = 0;
    QObject::connect(&frame, &TZebLogViewFrame::Finished, &frame, [&finished] { ++finished; });
    frame.Purge();
    ASSERT_TRUE(WaitUntil([&] { return finished > 0 && !frame.IsBusy(); }));
    const QString text = ReadUtf8(program.dir.filePath(QStringLiteral("Debug/Kalvorix_1.LOG")));
    // The 40-day-old line is gone and the 8-day-old one stays.
    EXPECT_FALSE(text.contains(QStringLiteral("sehr alt")));
    EXPECT_TRUE(text.contains(QStringLiteral("vor dem Fenster")));
    EXPECT_EQ(gridMessages(frame.Grid),
              (QStringList{"vor dem Fenster", "erster Tag", "gestern Warnung", "heute Info"}));
}

TEST_F(LogViewFrameTest, StationAndUserArePickedFromTheirListsAndTheTextFilterKeepsAHistory)
{
    TZebLogViewFrame frame;
    frame.CheckAllLevels();
    applyAndWait(frame);
    QStringList offered;
    QString pick;
    // The hook stands in for the list dialog: it records the items offered and returns the index
    // of pick, or no choice if pick is absent.
    SetListChoiceHook([&](QStringList &items, const QString &) -> std::optional<int> {
        offered = items;
        const qsizetype row = items.indexOf(pick);
        return row < 0 ? std::nullopt : std::optional<int>(int(row));
    });
    pick = QStringLiteral("2");
    // Shift+Down opens the list for the field.
    QTest::keyClick(frame.StationChoice, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(offered, (QStringList{"<Alle>", "1", "2"}));
    EXPECT_EQ(frame.StationChoice->text(), QStringLiteral("2"));
    pick = QStringLiteral("bernd");
    QTest::keyClick(frame.UserChoice, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(offered, (QStringList{"<Alle>", "anna", "bernd"}));
    EXPECT_EQ(frame.UserChoice->text(), QStringLiteral("bernd"));
    // Two comma-separated terms, one quoted, applied together with station 2 and user bernd.
    frame.TextFilter->SetText(QStringLiteral("warnung, \"nichts\""));
    applyAndWait(frame);
    EXPECT_EQ(gridMessages(frame.Grid), (QStringList{"gestern Warnung"}));

    frame.TextFilter->SetText(QStringLiteral("Info"));
    frame.StationChoice->SetText(frame.AllEntry());
    frame.UserChoice->SetText(frame.AllEntry());
    applyAndWait(frame);
    EXPECT_EQ(gridMessages(frame.Grid), (QStringList{"heute Info"}));
    pick = QStringLiteral("warnung, \"nichts\"");
    // Ctrl+Down offers the text filter history, newest entry first.
    QTest::keyClick(frame.TextFilter, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(offered, (QStringList{"Info", "warnung, \"nichts\""}));
    EXPECT_EQ(frame.TextFilter->text(), pick);
    SetListChoiceHook({});
}

TEST_F(LogViewFrameTest, DatesAreTypedUnderTheDateMaskAndAnInvalidDateReadsNothing)
{
    TZebLogViewFrame frame;
    frame.CheckAllLevels();
    const QDate yesterday = QDate::currentDate().addDays(-1);
    frame.DateFrom->SetText(QString());
    frame.DateFrom->setFocus();
    frame.DateFrom->setCursorPosition(0);
    // Only digits are typed; the date mask inserts the dots.
    QTest::keyClicks(frame.DateFrom, yesterday.toString(QStringLiteral("ddMMyyyy")));
    EXPECT_EQ(frame.DateFrom->text(), yesterday.toString(QStringLiteral("dd.MM.yyyy")));
    applyAndWait(frame);
    EXPECT_EQ(gridMessages(frame.Grid), (QStringList{"gestern Warnung", "heute Info"}));

    int finished = 0;
    QObject::connect(&frame, &TZebLogViewFrame::Finished, &frame, [&finished] { ++finished; });
    // An impossible date stops Apply before any read, so nothing is busy, no Finished is sent, and
    // the grid keeps its rows.
    frame.DateTo->SetText(QStringLiteral("31.02.2020"));
    frame.Apply();
    EXPECT_FALSE(frame.IsBusy());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(gridMessages(frame.Grid), (QStringList{"gestern Warnung", "heute Info"}));
}

class LogViewOtherStationTest : public LogViewFrameTest {
protected:
    // Runs as station 2, which is not the administrator station.
    LogViewOtherStationTest() : LogViewFrameTest(2) {}
};

TEST_F(LogViewOtherStationTest, OnlyAdministratorsOpenTheViewerAndPurge)
{
    EXPECT_EQ(OpenLogViewer(), nullptr);
    EXPECT_EQ(LogViewerForm(), nullptr);
    TZebLogViewFrame frame;
    EXPECT_FALSE(frame.PurgeGroup->isEnabled());
    // For a non-administrator station Purge does nothing; the oldest line is still in the file.
    frame.Purge();
    EXPECT_FALSE(frame.IsBusy());
    EXPECT_TRUE(
        ReadUtf8(program.dir.filePath(QStringLiteral("Debug/Kalvorix_1.LOG"))).contains(QStringLiteral("sehr alt")));
}

TEST_F(LogViewFrameTest, OpenLogViewerKeepsOneWindowAndListsTheLines)
{
    TZebLogViewForm *form = OpenLogViewer();
    ASSERT_NE(form, nullptr);
    // A second call returns the window that is already open.
    EXPECT_EQ(OpenLogViewer(), form);
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Logfile Viewer:  ")));
    EXPECT_TRUE(WaitUntil([form] { return form->Frame->Grid->RowCount() > 0 && !form->Frame->IsBusy(); }));
    EXPECT_TRUE(gridMessages(form->Frame->Grid).contains(QStringLiteral("heute Info")));
    form->close();
    // Closing schedules deletion; sending the deferred deletes destroys the form, after which
    // LogViewerForm must be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LogViewerForm(), nullptr);
}

TEST_F(LogViewFrameTest, TheWindowOpensWithTheGridAtItsFirstColumn)
{
    TZebLogViewForm *form = OpenLogViewer();
    ASSERT_NE(form, nullptr);
    TColumnGrid *grid = form->Frame->Grid;
    ASSERT_TRUE(WaitUntil([&] { return grid->RowCount() > 0 && !form->Frame->IsBusy(); }));
    // Lets the layout and scroll position settle before they are read.
    QCoreApplication::processEvents();
    // The message column is wider than the grid: it must not push the first columns out of sight.
    ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(grid->columnViewportPosition(0), 0);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
