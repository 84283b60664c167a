/*
 * Covers the trace viewer from end to end. TTraceFrame buffers lines up to a limit, cleans control
 * characters, and listens for trace commands on the bus. It filters the shown lines by a
 * normalised expression and switches trace categories from a menu. Its command line runs bus
 * commands only at the administrator station or after the administrator password, asked once per
 * frame. OpenTraceWindow keeps a single window, which on closing saves the trace file, the command
 * history and its desktop settings.
 */
#include "support/FormTestSupport.h"

#include "core/Zeb_Startup.h"
#include "ui/Zeb_MaskEdit.h"
#include "ui/Zeb_TraceForm.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Makes station 1 the administrator station; tests run as station 2 to be refused or asked for a
// password, and as station 1 to be allowed.
const QString kAdminStationTwo = QStringLiteral("[SECURITY]\r\nADMINSTATION=1\r\n");

// Runs pending deleteLater() deletions, so a window closed through the bus is really destroyed
// before the test checks for it.
void drainDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(TraceFrame, TheLineAfterTheLimitDropsTheOldest)
{
    ProgramEnvironment program;
    TTraceFrame frame(nullptr, QStringLiteral("TRACEFORM"), QString());
    ASSERT_EQ(frame.MaxTraceItems(), 500);
    // With a limit of 500, the 501st line pushes out the first; the shown lines follow
    // asynchronously, hence WaitUntil.
    for (int i = 1; i <= 501; ++i)
        frame.AddLine(QStringLiteral("Zeile %1").arg(i));
    const QStringList buffered = frame.BufferedLines();
    ASSERT_EQ(buffered.size(), 500);
    EXPECT_EQ(buffered.first(), QStringLiteral("Zeile 2"));
    EXPECT_EQ(buffered.last(), QStringLiteral("Zeile 501"));
    ASSERT_TRUE(WaitUntil([&] { return frame.ShownLines().size() == 500; }, 2000));
    EXPECT_EQ(frame.LogGroup->title(), QStringLiteral("Trace Log [500]"));
    // ESC is shown as "<ESC>" and CR and LF are removed, so "a ESC [1mb CR LF c" becomes one line
    // "a<ESC>[1mbc".
    frame.AddLine(QStringLiteral("a\x1b[1mb\r\nc"));
    EXPECT_EQ(frame.BufferedLines().last(), QStringLiteral("a<ESC>[1mbc"));
}

TEST(TraceFrame, BusCommandsReachEveryTraceHandler)
{
    ProgramEnvironment program;
    const int viewers = TraceViewerCount();
    {
        TTraceFrame frame(nullptr, QStringLiteral("TRACEFORM"), QString());
        // A frame counts as a trace viewer while it exists and stops counting once destroyed.
        EXPECT_EQ(TraceViewerCount(), viewers + 1);
        RecordingHandler other(QStringLiteral("TRACE"), false);
        EXPECT_FALSE(SendCommand(QStringLiteral("TRACE"), QStringLiteral("TRACE"), QStringLiteral("eins")));
        EXPECT_FALSE(SendCommand(QStringLiteral("TRACE"), QStringLiteral("TRACETIME"), QStringLiteral("zwei")));
        ASSERT_EQ(other.calls.size(), 2u);
        const QStringList lines = frame.BufferedLines();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines.at(0), QStringLiteral("eins"));
        // TRACETIME puts a time of the form hh:mm:ss.zzz and two spaces in front of the text.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  zwei$"))
                        .match(lines.at(1))
                        .hasMatch())
            << lines.at(1).toStdString();
        // CLOSEBTN with "0" disables the close button, and CLEAR empties the buffer.
        EXPECT_FALSE(SendCommand(QStringLiteral("TRACE"), QStringLiteral("CLOSEBTN"), QStringLiteral("0")));
        EXPECT_FALSE(frame.CloseButton->isEnabled());
        EXPECT_FALSE(SendCommand(QStringLiteral("TRACE"), QStringLiteral("CLEAR"), QString()));
        EXPECT_TRUE(frame.BufferedLines().isEmpty());
    }
    EXPECT_EQ(TraceViewerCount(), viewers);
}

TEST(TraceFrame, TheFilterIsNormalisedTracedAndApplied)
{
    ProgramEnvironment program;
    SetTraceLevels(QStringLiteral("-ALL")); // the frame's own trace of the filter stays out
    TTraceFrame frame(nullptr, QStringLiteral("TRACEFORM"), QString());
    for (const char *line : {"[INFO] Start", "[CMD] Senden", "[CMD] DEBUG x", "[ERROR] kaputt"})
        frame.AddLine(QString::fromLatin1(line));
    // "or", "and" and "not" become '|', '&' and '!' in upper case; the two INFO and CMD lines
    // pass, "DEBUG" shuts out the third, and ERROR matches nothing; the history keeps the text as
    // typed.
    frame.FilterEdit->SetText(QStringLiteral("info or cmd and not debug"));
    QTest::keyClick(frame.FilterEdit, Qt::Key_Return);
    EXPECT_EQ(frame.Filter(), QStringLiteral("INFO | CMD &  !DEBUG"));
    ASSERT_TRUE(WaitUntil([&] { return frame.ShownLines().size() == 2; }, 2000));
    EXPECT_EQ(frame.ShownLines(), (QStringList{"[INFO] Start", "[CMD] Senden"}));
    EXPECT_EQ(frame.FilterEdit->History().value(0), QStringLiteral("info or cmd and not debug"));
    frame.ClearFilterButton->click();
    ASSERT_TRUE(WaitUntil([&] { return frame.ShownLines().size() == 4; }, 2000));
    // Stop keeps the view as it is.
    frame.StopButton->setChecked(true);
    frame.AddLine(QStringLiteral("neu"));
    frame.Refresh();
    EXPECT_EQ(frame.ShownLines().size(), 4);
    // Trace levels are global, so they are set back for the tests that follow.
    SetTraceLevels(QStringLiteral("ERROR,WARNING"));
}

TEST(TraceFrame, CategoryMenuShowsAndSwitchesTheTraceWords)
{
    ProgramEnvironment program;
    TTraceFrame frame(nullptr, QStringLiteral("TRACEFORM"), QString());
    SetTraceLevels(QStringLiteral("-ALL,ERROR,CMD"));
    // The menu fills its entries when aboutToShow fires, reflecting the current levels; triggering
    // an entry flips that category at once.
    emit frame.CategoryMenu->aboutToShow();
    const QList<QAction *> items = frame.CategoryMenu->actions();
    ASSERT_EQ(items.size(), 9);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("Trace ERROR"));
    EXPECT_TRUE(items.at(0)->isChecked());
    EXPECT_FALSE(items.at(2)->isChecked()); // INFO
    EXPECT_TRUE(items.at(5)->isChecked());  // CMD
    items.at(2)->trigger();
    EXPECT_TRUE(IsCategoryOn(TRACE_INFO));
    items.at(0)->trigger();
    EXPECT_FALSE(IsCategoryOn(TRACE_ERROR));
    SetTraceLevels(QStringLiteral("-ALL,ERROR,WARNING"));
}

TEST(TraceFrame, ANonAdministratorsCommandIsRefused)
{
    // As station 2 the command is not run, nothing reaches MAIN, and the log records the refusal
    // but no executed command.
    ProgramEnvironment program({kAdminStationTwo}, 2);
    ASSERT_FALSE(IsAdmin());
    RecordingHandler main(QStringLiteral("MAIN"));
    TTraceFrame frame(nullptr, QStringLiteral("TRACEFORM"), QString());
    EXPECT_FALSE(frame.ExecuteCommandLine(QStringLiteral("@MAIN.STATUS Hallo")));
    EXPECT_TRUE(main.calls.empty());
    const QString log = ReadUtf8(DefaultLogFileName());
    EXPECT_TRUE(log.contains(QStringLiteral("Befehl abgelehnt"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Tracer-Befehl:")));
}

TEST(TraceFrame, AnAdministratorsCommandLinesArePostedAndLogged)
{
    ProgramEnvironment program({kAdminStationTwo}, 1);
    ASSERT_TRUE(IsAdmin());
    RecordingHandler main(QStringLiteral("MAIN"));
    TTraceFrame frame(nullptr, QStringLiteral("TRACEFORM"), QString());
    // '|' separates commands; "@MAIN.STATUS Hallo" goes to target MAIN as command STATUS with
    // parameters "Hallo"; the history keeps the whole line.
    frame.CommandEdit->SetText(QStringLiteral("@MAIN.STATUS Hallo|@MAIN.REFRESH"));
    QTest::keyClick(frame.CommandEdit, Qt::Key_Return);
    ASSERT_EQ(main.calls.size(), 2u);
    EXPECT_EQ(main.calls[0].command, QStringLiteral("STATUS"));
    EXPECT_EQ(main.calls[0].parameters, QStringLiteral("Hallo"));
    EXPECT_EQ(main.calls[1].command, QStringLiteral("REFRESH"));
    EXPECT_TRUE(ReadUtf8(DefaultLogFileName())
                    .contains(QStringLiteral("Tracer-Befehl: @MAIN.STATUS Hallo User=tester Station=1")))
        << ReadUtf8(DefaultLogFileName()).toStdString();
    EXPECT_EQ(frame.CommandEdit->History().value(0), QStringLiteral("@MAIN.STATUS Hallo|@MAIN.REFRESH"));
    // Up and Down step through the history.
    frame.CommandEdit->SetText(QStringLiteral("x"));
    // History is newest first: Up steps to older entries and Down back to newer ones.
    frame.CommandEdit->SetHistory({"neu", "alt"});
    QTest::keyClick(frame.CommandEdit, Qt::Key_Up);
    EXPECT_EQ(frame.CommandEdit->text(), QStringLiteral("neu"));
    QTest::keyClick(frame.CommandEdit, Qt::Key_Up);
    EXPECT_EQ(frame.CommandEdit->text(), QStringLiteral("alt"));
    QTest::keyClick(frame.CommandEdit, Qt::Key_Down);
    EXPECT_EQ(frame.CommandEdit->text(), QStringLiteral("neu"));
}

TEST(TraceFrame, TheAdministratorPasswordUnlocksTheCommandLineOncePerWindow)
{
    ProgramEnvironment program({kAdminStationTwo}, 2);
    // Station 2 is not the administrator station, so the command line needs the administrator
    // password; the hook always gives the right one.
    MutableSecurity().adminPasswordScrambled =
        Scramble(QStringLiteral("Tee42"), SecretKeyFor(QStringLiteral("ADMINPW")));
    int asked = 0;
    SetPasswordEntryFunction([&asked](const QString &) -> std::optional<QString> {
        ++asked;
        return QStringLiteral("Tee42");
    });
    RecordingHandler main(QStringLiteral("MAIN"));
    TTraceFrame frame(nullptr, QStringLiteral("TRACEFORM"), QString());
    EXPECT_TRUE(frame.ExecuteCommandLine(QStringLiteral("@MAIN.STATUS eins")));
    EXPECT_TRUE(frame.ExecuteCommandLine(QStringLiteral("@MAIN.STATUS zwei")));
    // Two commands, one prompt: once accepted, the frame does not ask again.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(main.calls.size(), 2u);
    // The hook is cleared so later tests do not get this answer.
    SetPasswordEntryFunction({});
}

TEST(TraceForm, OneWindowItsCommandsAndWhatItLeavesBehind)
{
    ProgramEnvironment program;
    TTraceForm *window =
        OpenTraceWindow(QStringLiteral("Kalvorix Tracer"), QStringLiteral("TRACE"), 0, false, QStringLiteral("<app>"));
    ASSERT_NE(window, nullptr);
    // A second call returns the window already open rather than making another.
    EXPECT_EQ(OpenTraceWindow(QString(), QStringLiteral("TRACE"), 0, false, QString()), window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kalvorix Tracer"));
    // CAPTION appends its text to the window title.
    EXPECT_TRUE(SendCommand(QStringLiteral("TRACEFORM"), QStringLiteral("CAPTION"), QStringLiteral("(Test)")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kalvorix Tracer (Test)"));
    EXPECT_EQ(window->Frame->TraceFileName(), QFileInfo(DefaultLogFileName()).path() + QStringLiteral("/Kalvorix.TRC"));
    // These settings decide what closing saves: the trace file next to the default log file, the
    // command history file, and the desktop's command line state with its last command.
    window->Frame->SaveTraceBox->setChecked(true);
    window->Frame->CommandLineBox->setChecked(true);
    window->Frame->CommandEdit->SetText(QStringLiteral("@MAIN.REFRESH"));
    window->Frame->CommandEdit->PushHistory();
    SendCommand(QStringLiteral("TRACE"), QStringLiteral("TRACE"), QStringLiteral("letzte Zeile"));
    ASSERT_TRUE(WaitUntil([&] { return window->Frame->ShownLines().contains(QStringLiteral("letzte Zeile")); }, 2000));
    // CLOSE only schedules the deletion; drainDeletes carries it out so TraceWindow() can return
    // nullptr.
    EXPECT_TRUE(SendCommand(QStringLiteral("TRACEFORM"), QStringLiteral("CLOSE"), QString()));
    drainDeletes();
    EXPECT_EQ(TraceWindow(), nullptr);
    EXPECT_TRUE(ReadUtf8(QFileInfo(DefaultLogFileName()).path() + QStringLiteral("/Kalvorix.TRC"))
                    .contains(QStringLiteral("letzte Zeile")));
    EXPECT_EQ(ReadUtf8(program.dir.filePath(QStringLiteral("TraceHistory.txt"))), QStringLiteral("@MAIN.REFRESH\n"));
    const QString desktop = program.SavedDesktop();
    EXPECT_TRUE(desktop.contains(QStringLiteral("CommandLine=1"))) << desktop.toStdString();
    EXPECT_TRUE(desktop.contains(QStringLiteral("Command=@MAIN.REFRESH")));
}
