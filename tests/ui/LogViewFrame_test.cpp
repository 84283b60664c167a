#include "support/FormTestSupport.h"
#include "support/PrintQt.h"

#include "core/Zeb_IniFiles.h"
#include "ui/Zeb_ColumnGrid.h"
#include "ui/Zeb_LogViewFrame.h"
#include "ui/Zeb_StatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QString logLine(const QDate &day, const char *level, int station, const char *user, const char *text)
{
    return day.toString(QStringLiteral("yyyy.MM.dd ")) +
           QString::asprintf("10:00:00.000 [%-7s] [Station=%3d] [User=%s] %s\r\n", level, station, user, text);
}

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
        QObject::connect(&frame, &TZebLogViewFrame::Finished, &frame, [&finished] { ++finished; });
        frame.Apply();
        ASSERT_TRUE(WaitUntil([&] { return finished > 0 && !frame.IsBusy(); }));
    }

    ProgramEnvironment program;
};

TEST_F(LogViewFrameTest, StartsWithTheDefaultWindowStationsAndStoredTokens)
{
    MainIniFile()->WriteString(QStringLiteral("DEBUG"), QStringLiteral("LogViewTokens"),
                               QStringLiteral("WARNING,INFO"));
    TZebLogViewFrame frame;
    const QDate today = QDate::currentDate();
    EXPECT_EQ(frame.DateFrom->date(), today.addDays(-7));
    EXPECT_EQ(frame.DateTo->date(), today);
    EXPECT_EQ(frame.PurgeDate->date(), today.addDays(-30));
    QStringList stations;
    for (int i = 0; i < frame.StationChoice->count(); ++i)
        stations << frame.StationChoice->itemText(i);
    EXPECT_EQ(stations, (QStringList{"<Alle>", "1", "2"}));
    EXPECT_EQ(frame.UserChoice->currentText(), QStringLiteral("<Alle>"));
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
    EXPECT_EQ(gridMessages(frame.Grid), (QStringList{"erster Tag", "gestern Warnung", "heute Info"}));
    EXPECT_EQ(frame.UserChoice->count(), 3); // <Alle>, anna, bernd
    EXPECT_TRUE(frame.StatusBar->panel(0)->text().startsWith(QStringLiteral("Benötigte Zeit: ")));
    EXPECT_EQ(frame.StatusBar->panel(1)->text(), QStringLiteral("Zeilen/markiert: 3/0"));
    EXPECT_EQ(frame.Grid->GridModel()->Cell(1, 3), QVariant(2));

    frame.UserChoice->setEditText(QStringLiteral("bernd"));
    frame.StationChoice->setEditText(QStringLiteral("1"));
    applyAndWait(frame);
    EXPECT_EQ(gridMessages(frame.Grid), (QStringList{"heute Info"}));

    SelectGridRow(frame.Grid, 0, true, false);
    EXPECT_TRUE(frame.Info->toPlainText().startsWith(QStringLiteral("heute Info\n")));
    EXPECT_TRUE(frame.Info->toPlainText().endsWith(QStringLiteral("bernd")));
}

TEST_F(LogViewFrameTest, StandardAndLevelBoxesStoreTheTokens)
{
    TZebLogViewFrame frame;
    frame.TextFilter->setPlainText(QStringLiteral("Warnung"));
    frame.SetStandard();
    EXPECT_TRUE(frame.TextFilter->toPlainText().isEmpty());
    EXPECT_EQ(frame.Tokens(), (QStringList{"ERROR", "EXCEPTION", "WARNING"}));
    frame.LevelBoxes.at(8)->setChecked(true);
    EXPECT_EQ(MainIniFile()->ReadString(QStringLiteral("DEBUG"), QStringLiteral("LogViewTokens"), QString()),
              QStringLiteral("ERROR,EXCEPTION,WARNING,USER1,USER2,USER3"));
    applyAndWait(frame);
    EXPECT_EQ(gridMessages(frame.Grid), (QStringList{"erster Tag", "gestern Warnung"}));
}

TEST_F(LogViewFrameTest, PurgeKeepsTheLast30DaysAndReadsAgain)
{
    TZebLogViewFrame frame;
    frame.DateFrom->setDate(QDate::currentDate().addDays(-60));
    int finished = 0;
    QObject::connect(&frame, &TZebLogViewFrame::Finished, &frame, [&finished] { ++finished; });
    frame.Purge();
    ASSERT_TRUE(WaitUntil([&] { return finished > 0 && !frame.IsBusy(); }));
    const QString text = ReadUtf8(program.dir.filePath(QStringLiteral("Debug/Kalvorix_1.LOG")));
    EXPECT_FALSE(text.contains(QStringLiteral("sehr alt")));
    EXPECT_TRUE(text.contains(QStringLiteral("vor dem Fenster")));
    EXPECT_EQ(gridMessages(frame.Grid),
              (QStringList{"vor dem Fenster", "erster Tag", "gestern Warnung", "heute Info"}));
}

class LogViewOtherStationTest : public LogViewFrameTest {
protected:
    LogViewOtherStationTest() : LogViewFrameTest(2) {}
};

TEST_F(LogViewOtherStationTest, OnlyAdministratorsOpenTheViewerAndPurge)
{
    EXPECT_EQ(OpenLogViewer(), nullptr);
    EXPECT_EQ(LogViewerForm(), nullptr);
    TZebLogViewFrame frame;
    EXPECT_FALSE(frame.PurgeGroup->isEnabled());
    frame.Purge();
    EXPECT_FALSE(frame.IsBusy());
    EXPECT_TRUE(
        ReadUtf8(program.dir.filePath(QStringLiteral("Debug/Kalvorix_1.LOG"))).contains(QStringLiteral("sehr alt")));
}

TEST_F(LogViewFrameTest, OpenLogViewerKeepsOneWindowAndListsTheLines)
{
    TZebLogViewForm *form = OpenLogViewer();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(OpenLogViewer(), form);
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Logfile Viewer:  ")));
    EXPECT_TRUE(WaitUntil([form] { return form->Frame->Grid->RowCount() > 0 && !form->Frame->IsBusy(); }));
    EXPECT_TRUE(gridMessages(form->Frame->Grid).contains(QStringLiteral("heute Info")));
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LogViewerForm(), nullptr);
}

} // namespace
