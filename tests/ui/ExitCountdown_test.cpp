/*
 * Tests the exit countdown that ExitWithCountdown starts from a parameter text. Depending on that
 * text, it exits at once by queueing EXIT on the bus, opens the one countdown form that
 * Zeb_ExitForm() returns, or cancels a running countdown. The fixture sets up a work dir for user
 * "tester", logging, a message bus and a handler named MAIN that records the commands it receives.
 * Queued messages reach MAIN only when a test calls bus.ProcessQueue(). A closed form stops being
 * returned by Zeb_ExitForm() at once, but its widget lives until deferred deletions run.
 */
#include "support/BusTestSupport.h"
#include "support/TestSupport.h"

#include "ui/Zeb_ExitForm.h"
#include "ui/Zeb_Startup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

class CountdownTest : public ::testing::Test {
protected:
    // Deletes any form a test left open, then runs deferred deletions. A closed form is only freed
    // by that step, as the QPointer checks after settle() show.
    ~CountdownTest() override
    {
        delete Zeb_ExitForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Frees closed windows, as the event loop would.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The user name "tester" is the one that appears in the traced cancel texts.
    ScopedWorkDir dir{1, QStringLiteral("tester")};
    FreshLogging logging;
    TMessageController bus;
    // Records every command delivered to the handler named MAIN, so a test can see whether EXIT
    // arrived.
    RecordingHandler main{QStringLiteral("MAIN")};
};

} // namespace

TEST(Countdown, TextShowsMinutesAndSeconds)
{
    struct Case {
        int seconds;
        QString text;
    };
    // The sign is dropped, so -30 reads 00:30. Minutes do not roll into hours, so 3600 reads 60:00
    // and 61 reads 01:01.
    const Case table[] = {{30, "00:30"}, {0, "00:00"}, {61, "01:01"}, {3599, "59:59"}, {3600, "60:00"}, {-30, "00:30"}};
    for (const Case &c : table)
        EXPECT_EQ(CountdownText(c.seconds), c.text) << c.seconds;
}

TEST_F(CountdownTest, NegativeSecondsShowTheAbsoluteTimeAndCannotBeCancelled)
{
    // A negative count opens a form that shows the absolute value, runs a one-second timer and has
    // its cancel button disabled.
    ExitWithCountdown(QStringLiteral("-30"));
    TZeb_ExitForm *form = Zeb_ExitForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kalvorix beenden"));
    EXPECT_EQ(form->CountdownLabel->text(), QStringLiteral("00:30"));
    EXPECT_EQ(form->Seconds, 30);
    EXPECT_FALSE(form->CancelButton->isEnabled());
    EXPECT_TRUE(form->Timer->isActive());
    EXPECT_EQ(form->Timer->interval(), 1000);
    // CancelExit is ignored here, so the form stays registered.
    form->CancelExit();
    EXPECT_EQ(Zeb_ExitForm(), form); // still counting
}

TEST_F(CountdownTest, PositiveSecondsCanBeCancelledByTheUserWithANote)
{
    TraceRecorder trace;
    ExitWithCountdown(QStringLiteral("45"));
    QPointer<TZeb_ExitForm> form = Zeb_ExitForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->CancelButton->isEnabled());
    EXPECT_EQ(form->CountdownLabel->text(), QStringLiteral("00:45"));
    // The note typed into ED_Info is traced as the user's answer when cancelling.
    form->ED_Info->setText(QStringLiteral("Bin mitten in einer Rechnung"));
    form->CancelButton->click();
    // Zeb_ExitForm() no longer returns the form, yet the widget itself is only gone after
    // settle().
    EXPECT_EQ(Zeb_ExitForm(), nullptr);
    settle();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(
        trace.texts().contains(QStringLiteral("Das beenden des Programms wurde vom Benutzer <tester> abgebrochen")));
    EXPECT_TRUE(trace.texts().contains(QStringLiteral("Antwort von <tester>: Bin mitten in einer Rechnung")));
    // Cancelling queues nothing, so MAIN receives no call even after the queue is processed.
    bus.ProcessQueue();
    EXPECT_TRUE(main.calls.empty());
}

TEST_F(CountdownTest, CountdownEndsWithExitToEveryHandler)
{
    TraceRecorder trace;
    ExitWithCountdown(QStringLiteral("2"));
    QPointer<TZeb_ExitForm> form = Zeb_ExitForm();
    ASSERT_TRUE(form);
    // With the timer stopped, each manual Tick() call is exactly one second of the countdown.
    form->Timer->stop(); // the test drives the seconds itself
    form->ED_Info->setText(QStringLiteral("Wartung"));
    QStringList shown;
    // The loop ends once the form is unregistered or freed. The bound of 10 only keeps a countdown
    // that never ends from looping forever.
    for (int tick = 0; tick < 10 && form && Zeb_ExitForm(); ++tick) {
        form->Tick();
        if (form)
            shown << form->CountdownLabel->text();
    }
    // Starting at 2, three Tick() calls show 00:02, 00:01 and 00:00, and the third call ends the
    // countdown.
    EXPECT_EQ(shown, (QStringList{"00:02", "00:01", "00:00"}));
    EXPECT_EQ(Zeb_ExitForm(), nullptr);
    ASSERT_TRUE(form);
    // The widget still exists here because deferred deletion has not run yet.
    EXPECT_TRUE(form->ResultOk);
    EXPECT_TRUE(trace.texts().contains(QStringLiteral("Kalvorix wird beendet Wartung")));
    // Exactly one message is waiting, and it reaches MAIN only on ProcessQueue().
    EXPECT_EQ(bus.QueuedCount(), 1);
    bus.ProcessQueue();
    EXPECT_EQ(main.commands(), QStringList{"EXIT"});
    settle();
    EXPECT_TRUE(form.isNull());
}

TEST_F(CountdownTest, ExitNowPostsExitAndCloses)
{
    ExitWithCountdown(QStringLiteral("-10"));
    ASSERT_NE(Zeb_ExitForm(), nullptr);
    // "Exit now" works even though this countdown cannot be cancelled.
    Zeb_ExitForm()->ExitNowButton->click();
    EXPECT_EQ(Zeb_ExitForm(), nullptr);
    bus.ProcessQueue();
    EXPECT_EQ(main.commands(), QStringList{"EXIT"});
}

TEST_F(CountdownTest, ZeroOrTextOrEmptyExitsAtOnceWithoutWindow)
{
    // "0", an empty text and a non-number all exit at once without a window. Calls are cleared
    // each round, so each EXIT is checked on its own.
    for (const QString &parameters : {QStringLiteral("0"), QString(), QStringLiteral("bald")}) {
        main.calls.clear();
        ExitWithCountdown(parameters);
        EXPECT_EQ(Zeb_ExitForm(), nullptr) << parameters.toStdString();
        bus.ProcessQueue();
        EXPECT_EQ(main.commands(), QStringList{"EXIT"}) << parameters.toStdString();
    }
}

TEST_F(CountdownTest, CancelClosesARunningCountdownAndOtherwiseDoesNothing)
{
    // CANCEL with no countdown running opens nothing and queues nothing.
    ExitWithCountdown(QStringLiteral("CANCEL"));
    EXPECT_EQ(Zeb_ExitForm(), nullptr);
    EXPECT_EQ(bus.QueuedCount(), 0);

    ExitWithCountdown(QStringLiteral("-60"));
    ASSERT_NE(Zeb_ExitForm(), nullptr);
    // "cancel" anywhere in the list, in any case, wins over a number and closes the running
    // countdown without exiting.
    ExitWithCountdown(QStringLiteral("20, cancel"));
    EXPECT_EQ(Zeb_ExitForm(), nullptr);
    EXPECT_EQ(bus.QueuedCount(), 0);
}

TEST_F(CountdownTest, ASecondCountdownLeavesTheRunningOne)
{
    ExitWithCountdown(QStringLiteral("-60"));
    TZeb_ExitForm *form = Zeb_ExitForm();
    ASSERT_NE(form, nullptr);
    // A second request is ignored while a countdown runs, so the form keeps its 60 seconds and its
    // disabled cancel button.
    ExitWithCountdown(QStringLiteral("5"));
    EXPECT_EQ(Zeb_ExitForm(), form);
    EXPECT_EQ(form->Seconds, 60);
    EXPECT_FALSE(form->CancelButton->isEnabled());
}
