/*
 * Tests the progress window driven through free functions. ShowProgress opens or reuses a single
 * window, UpdateProgress and Update move the bars, CloseProgress ends it, and ProgressForm returns
 * the current window. Each bar is labelled "caption: position (maximum)", with a rate and elapsed
 * and remaining times. An abort click makes the next update return false. The window is deleted
 * through posted DeferredDelete events, so the tests flush those and watch a QPointer become null.
 */
#include "support/FormTestSupport.h"

#include "ui/Zeb_ProgressForm.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace {

class ProgressTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Any window left by a test is closed and its deferred deletion flushed, so the next test
        // starts without a window.
        CloseProgress();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Supplies the program folder, where the message file of the last test is written.
    ProgramEnvironment program;
};

} // namespace

TEST_F(ProgressTest, ShowProgressPreparesOneOrTwoBars)
{
    ShowProgress(QStringLiteral("Import"), 500, QStringLiteral("Adressen"));
    TZeb_ProgressForm *form = ProgressForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Import"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Adressen: 0 (500)"));
    // Without a second maximum only the first bar is shown, and Close stays disabled until the run
    // completes.
    EXPECT_TRUE(form->ProgressBar2->isHidden());
    EXPECT_FALSE(form->CloseButton->isEnabled());

    // A second ShowProgress reuses the open window and shows bar 2 because a second maximum is
    // given.
    ShowProgress(QStringLiteral("Sicherung"), 10, QStringLiteral("Tabellen"), 300, QStringLiteral("Sätze"));
    EXPECT_EQ(ProgressForm(), form); // one window at a time
    EXPECT_FALSE(form->ProgressBar2->isHidden());
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Sätze: 0 (300)"));
}

TEST_F(ProgressTest, UpdateShowsRateTimesAndStatus)
{
    ShowProgress(QStringLiteral("Import"), 1000, QStringLiteral("Sätze"));
    TZeb_ProgressForm *form = ProgressForm();
    // The fourth argument is the elapsed time in seconds. 100 records in 20 s gives 5,00/sec, and
    // the 900 left at that rate take 180 s, which shows as 00:03:00. Returning true tells the
    // caller to go on.
    EXPECT_TRUE(form->Update(100, QStringLiteral("Tabelle Lager"), 0, 20.0));
    EXPECT_EQ(form->ProgressBar1->value(), 100);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Sätze: 100 (1000) 5,00/sec"));
    EXPECT_EQ(form->ElapsedLabel->text(), QStringLiteral("Dauer: 00:00:20"));
    EXPECT_EQ(form->RemainingLabel->text(), QStringLiteral("Rest: 00:03:00"));
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Tabelle Lager"));
    EXPECT_TRUE(form->AbortButton->isEnabled());
}

TEST_F(ProgressTest, RemainingTimeWaitsForFivePercent)
{
    ShowProgress(QStringLiteral("Import"), 1000, QStringLiteral("Sätze"));
    // 40 of 1000 is 4 %, below the 5 % threshold, so no remaining time is shown yet.
    ProgressForm()->Update(40, QString(), 0, 10.0);
    EXPECT_EQ(ProgressForm()->RemainingLabel->text(), QString());
}

TEST_F(ProgressTest, AbortMakesTheCallerStopAndClosesTheWindow)
{
    ShowProgress(QStringLiteral("Import"), 100);
    QPointer<TZeb_ProgressForm> form = ProgressForm();
    form->AbortButton->click();
    // After the abort click, the next update returns false and the window is scheduled for
    // deletion.
    EXPECT_FALSE(UpdateProgress(10));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(UpdateProgress(20)); // no window any more
}

TEST_F(ProgressTest, CompletionWithoutAutoCloseLeavesTheWindowForTheUser)
{
    ShowProgress(QStringLiteral("Import"), 10, QStringLiteral("A"), 5, QStringLiteral("B"));
    TZeb_ProgressForm *form = ProgressForm();
    // Bar 1 is full but bar 2 is at 4 of 5, so the run is not complete yet.
    EXPECT_TRUE(form->Update(10, QString(), 4, 1.0));
    EXPECT_FALSE(form->CloseButton->isEnabled()); // bar 2 is not complete yet
    EXPECT_TRUE(form->Update(10, QString(), 5, 2.0));
    // Once both bars are full, Close is enabled, Abort is disabled and the window stays open.
    EXPECT_TRUE(form->CloseButton->isEnabled());
    EXPECT_FALSE(form->AbortButton->isEnabled());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ProgressTest, CompletionWithAutoCloseEndsTheWindow)
{
    // The last argument turns on auto-close; the arguments between it and the first bar's caption
    // are left empty.
    ShowProgress(QStringLiteral("Import"), 10, QStringLiteral("A"), 0, QString(), 0, QString(), true);
    QPointer<TZeb_ProgressForm> form = ProgressForm();
    EXPECT_TRUE(form->Update(9, QString(), 0, 1.0));
    // Reaching the maximum with auto-close returns false and schedules the window for deletion.
    EXPECT_FALSE(form->Update(10, QString(), 0, 1.0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(ProgressTest, MaximumZeroOrNoWindowKeepsGoing)
{
    // Updates go on with no window and with a maximum of 0.
    EXPECT_TRUE(UpdateProgress(5));
    ShowProgress(QStringLiteral("Leer"), 0);
    EXPECT_TRUE(UpdateProgress(5));
}

TEST_F(ProgressTest, TheInfoTextComesFromTheMessageFileWhenNumbered)
{
    // A line of the message file starts with its number. Each "#" is filled in order with the next
    // semicolon-separated part of the info parameter. ResetMessageTexts makes the new file take
    // effect.
    WriteUtf8(program.dir.filePath(QStringLiteral("ZEB_INFO.ASC")), QStringLiteral("7777 Sichere # nach #\r\n"));
    ResetMessageTexts();
    ShowProgress(QStringLiteral("Sicherung"), 5, QStringLiteral("Records"), 0, QString(), 7777,
                 QStringLiteral("Kalvorix.db;/backup"));
    EXPECT_EQ(ProgressForm()->InfoLabel->text(), QStringLiteral("Sichere Kalvorix.db nach /backup"));
    // With number 0 the info parameter is shown as given.
    ShowProgress(QStringLiteral("Sicherung"), 5, QStringLiteral("Records"), 0, QString(), 0, QStringLiteral("frei"));
    EXPECT_EQ(ProgressForm()->InfoLabel->text(), QStringLiteral("frei"));
}
