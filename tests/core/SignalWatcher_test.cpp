// SIGTERM and SIGHUP reach the event loop; a second signal or the end of the
// time limit ends the process (the death tests run in a child process).
#include "support/BusTestSupport.h"

#include "core/Zeb_SignalWatcher.h"

#include <QList>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Passing null as the new action reads the installed handler without changing it.
void (*currentHandler(int signalNumber))(int)
{
    struct sigaction action {};
    ::sigaction(signalNumber, nullptr, &action);
    return action.sa_handler;
}

// Received is emitted later through the event loop, so the list is still empty right after raise
// and fills during WaitUntil.
TEST(SignalWatcher, EachSignalArrivesThroughTheEventLoopAndTheProcessGoesOn)
{
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(TSignalWatcher::SignalName(signalNumber).toStdString());
        TSignalWatcher watcher(0);
        ASSERT_TRUE(watcher.Installed());
        QList<int> received;
        QObject::connect(&watcher, &TSignalWatcher::Received, [&](int number) { received << number; });
        ASSERT_EQ(::raise(signalNumber), 0);
        EXPECT_TRUE(received.isEmpty()); // not from inside the handler
        EXPECT_TRUE(WaitUntil([&] { return !received.isEmpty(); }, 5000));
        EXPECT_EQ(received, QList<int>{signalNumber});
    }
}

// Only one watcher per process installs. It replaces the handlers of all three signals while it
// lives and puts the old ones back when destroyed, after which a new watcher can install again.
TEST(SignalWatcher, OneAtATimeAndThePreviousHandlersComeBack)
{
    const int watched[] = {SIGTERM, SIGHUP, SIGALRM};
    QList<void (*)(int)> before;
    for (const int signalNumber : watched)
        before << currentHandler(signalNumber);
    {
        TSignalWatcher first(5);
        TSignalWatcher second(5);
        EXPECT_TRUE(first.Installed());
        EXPECT_FALSE(second.Installed());
        for (qsizetype i = 0; i < before.size(); ++i)
            EXPECT_NE(currentHandler(watched[i]), before[i]) << watched[i];
    }
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(currentHandler(watched[i]), before[i]) << watched[i];
    TSignalWatcher again(0);
    EXPECT_TRUE(again.Installed());
}

TEST(SignalWatcher, SignalNames)
{
    EXPECT_EQ(TSignalWatcher::SignalName(SIGTERM), QStringLiteral("SIGTERM"));
    EXPECT_EQ(TSignalWatcher::SignalName(SIGHUP), QStringLiteral("SIGHUP"));
    // Signals without their own name are given as "signal " and the number.
    EXPECT_EQ(TSignalWatcher::SignalName(SIGUSR1), QStringLiteral("signal %1").arg(SIGUSR1));
}

TEST(SignalWatcherDeathTest, ASecondSignalEndsTheProcessAtOnce)
{
    // The threadsafe style re-runs the test binary for the child, instead of forking a process
    // that may already run threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit(0) is reached only if the second SIGTERM did not end the child, which EXPECT_EXIT
    // counts as a failure.
    EXPECT_EXIT(
        {
            TSignalWatcher watcher(600);
            ::raise(SIGTERM);
            ::raise(SIGTERM);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "Second request to end");
}

TEST(SignalWatcherDeathTest, TheTimeLimitEndsAnEndThatHangs)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child sleeps up to 30 seconds after SIGHUP. The watcher built with 1 must end it by
    // SIGHUP, with "took too long", before then.
    EXPECT_EXIT(
        {
            TSignalWatcher watcher(1);
            ::raise(SIGHUP);
            // An end sequence that does not come to an end.
            for (int second = 0; second < 30; ++second)
                QThread::sleep(1);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGHUP), "took too long");
}

} // namespace
