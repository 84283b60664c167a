/*
 * Exercises the message bus. Handlers register one or more names, and a command addressed by name
 * lists, prefixes or wildcards is offered to matching handlers in registration order until one
 * takes it. Lines can run at once or be queued; queued lines are drained in short turns by a timer
 * on the main thread, which may send each result on to a reply address. The tests also cover
 * built-in commands, trace and log output, and registration changes during a dispatch and from
 * other threads. They also check what the free functions do when no controller exists.
 */
#include "support/BusTestSupport.h"
#include "support/TestSupport.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_TextUtils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

namespace {

// Members are built in declaration order, so the controller is created after the work directory
// and logging and destroyed before them; each test gets fresh instances.
class BusTest : public ::testing::Test {
protected:
    ScopedWorkDir dir{1};
    FreshLogging logging;
    TMessageController bus;
};

// Fails every command with a std::exception whose text is expected to appear in the log.
struct ThrowingHandler : TAbstractHandler {
    explicit ThrowingHandler(const QString &names) { RegisterHandler(names); }
    bool Execute(const QString &, const QString &, QString &) override { throw std::runtime_error("kaputt"); }
};

// Unregisters in its own destructor, so that another thread's dispatch never
// reaches a half-destroyed object; keeps no state.
struct QuietHandler : TAbstractHandler {
    explicit QuietHandler(const QString &names) { RegisterHandler(names); }
    ~QuietHandler() override { ::UnregisterHandler(this); }
    bool Execute(const QString &, const QString &, QString &) override { return false; }
};

// On OUTER: frees a later handler of the same name, registers a new one, sends
// a nested command, and frees itself while the bus is still calling it.
struct SelfFreeingHandler : TAbstractHandler {
    SelfFreeingHandler(RecordingHandler *victim, std::unique_ptr<RecordingHandler> *added)
        : victim(victim), added(added)
    {
        RegisterHandler(QStringLiteral("NODE"));
    }
    bool Execute(const QString &command, const QString &, QString &) override
    {
        if (command != QLatin1String("OUTER"))
            return false;
        // The victim sits behind this handler under the same name, so the outer dispatch has not
        // reached it yet when it is freed.
        delete victim;
        *added = std::make_unique<RecordingHandler>(QStringLiteral("NODE"), true);
        nestedHandled = SendCommand(QStringLiteral("NODE"), QStringLiteral("INNER"), QString());
        // No member may be used after this, so nothing follows but the return. Returning false
        // lets the outer dispatch go on to the survivor.
        delete this;
        return false;
    }
    RecordingHandler *victim;
    std::unique_ptr<RecordingHandler> *added;
    // Static, because the object is gone by the time the test reads it.
    static inline bool nestedHandled = false;
};

// Spends `nanoseconds` of its thread's time, as a handler that draws or writes would.
void spend(qint64 nanoseconds)
{
    QElapsedTimer busy;
    busy.start();
    // The empty loop spins rather than sleeps, so the event loop gets no chance to run meanwhile.
    while (busy.nsecsElapsed() < nanoseconds) {
    }
}

} // namespace

// ---------------------------------------------------------------- registration

TEST_F(BusTest, OneObjectRegistersSeveralNamesInOrder)
{
    // Commas, semicolons and spaces all separate names. MSGCTRL is the controller's own entry and
    // stays first; PrimaryName is the first name given and Name the last.
    RecordingHandler handler(QStringLiteral("ALPHA,BETA;GAMMA DELTA"));
    EXPECT_EQ(bus.Names(), (QStringList{"MSGCTRL", "ALPHA", "BETA", "GAMMA", "DELTA"}));
    EXPECT_EQ(handler.PrimaryName(), QStringLiteral("ALPHA"));
    EXPECT_EQ(handler.Name(), QStringLiteral("DELTA"));
}

TEST_F(BusTest, DestroyedHandlerIsUnregisteredWithAllItsNames)
{
    {
        RecordingHandler handler(QStringLiteral("ALPHA,BETA"));
        RecordingHandler other(QStringLiteral("GAMMA"));
        // Four entries: MSGCTRL plus the three names of both handlers.
        EXPECT_EQ(bus.Names().size(), 4);
    }
    EXPECT_EQ(bus.Names(), QStringList{"MSGCTRL"});
    // A name whose handler is gone is simply not found, so the send reports false.
    EXPECT_FALSE(SendCommand(QStringLiteral("ALPHA"), QStringLiteral("PING"), QString()));
}

TEST_F(BusTest, SecondHandlerOfANameGetsTheCommandOnlyWhenTheFirstDeclines)
{
    // The second argument says whether the handler takes the command. Both take, so the first,
    // registered earlier, wins.
    RecordingHandler first(QStringLiteral("FRAME"), true);
    RecordingHandler second(QStringLiteral("FRAME"), true);
    EXPECT_TRUE(SendCommand(QStringLiteral("FRAME"), QStringLiteral("refresh"), QString()));
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());

    // Once the first declines, the same command falls through to the second, and the send still
    // reports true.
    first.takes = false;
    EXPECT_TRUE(SendCommand(QStringLiteral("FRAME"), QStringLiteral("refresh"), QString()));
    EXPECT_EQ(first.calls.size(), 2u);
    ASSERT_EQ(second.calls.size(), 1u);
}

TEST_F(BusTest, NamesCompareWithoutLetterCaseCommandIsCapitalisedParametersKeepCase)
{
    // Registered with mixed case. The call records that spelling, the upper-cased command and the
    // parameters with outer spaces trimmed.
    RecordingHandler handler(QStringLiteral("Adressen"));
    EXPECT_TRUE(SendCommand(QStringLiteral("ADRESSEN"), QStringLiteral("status"), QStringLiteral("  Hallo Welt  ")));
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].command, QStringLiteral("STATUS"));
    EXPECT_EQ(handler.calls[0].parameters, QStringLiteral("Hallo Welt"));
    EXPECT_EQ(handler.calls[0].name, QStringLiteral("Adressen"));
}

TEST_F(BusTest, CurrentNameIsTheNameTheHandlerWasCalledUnder)
{
    RecordingHandler handler(QStringLiteral("ONE,TWO"), false);
    // Both names belong to one declining handler, so it is called twice, in the order of the
    // address list, each time under the name that matched.
    SendCommand(QStringLiteral("TWO,ONE"), QStringLiteral("X"), QString());
    ASSERT_EQ(handler.calls.size(), 2u);
    EXPECT_EQ(handler.calls[0].name, QStringLiteral("TWO"));
    EXPECT_EQ(handler.calls[1].name, QStringLiteral("ONE"));
}

// ---------------------------------------------------------------- dispatch

TEST_F(BusTest, WildcardsAndCommaListsAskTheRightHandlersInOrder)
{
    RecordingHandler main(QStringLiteral("MAIN"), false);
    RecordingHandler data(QStringLiteral("DBDATAMODUL"), false);
    RecordingHandler backup(QStringLiteral("DBBACKUPDATAMODUL"), true);
    RecordingHandler last(QStringLiteral("LAST"), true);
    std::vector<RecordingHandler *> all{&main, &data, &backup, &last};
    // Collects the names each handler was called under, handler by handler in the vector's order,
    // and clears the records for the next case.
    auto asked = [&] {
        QStringList names;
        for (RecordingHandler *handler : all) {
            for (const auto &call : handler->calls)
                names << call.name;
            handler->calls.clear();
        }
        return names.join(QLatin1Char(','));
    };

    struct Case {
        QString handlers;
        bool handled;
        QString asked;
    };
    // Each row sends PING to the given address and compares whether it was taken and who was
    // asked; only the BACKUP and LAST handlers take it.
    const Case table[] = {
        {"*", true, "MAIN,DBDATAMODUL,DBBACKUPDATAMODUL"},   // first taker wins, LAST never asked
        {"DB*", true, "DBDATAMODUL,DBBACKUPDATAMODUL"},      // prefix
        {"db*", true, "DBDATAMODUL,DBBACKUPDATAMODUL"},      // prefix without letter case
        {"DBD*", false, "DBDATAMODUL"},                      // longer prefix
        {"MAIN,LAST", true, "MAIN,LAST"},                    // comma list in order
        {"LAST,MAIN", true, "LAST"},                         // stops at the first taker
        {"@MAIN", false, "MAIN"},                            // address characters removed
        {"{MAIN},{DBDATAMODUL}", false, "MAIN,DBDATAMODUL"}, // braces removed
        {"NOBODY", false, ""},
        {"MAI", false, ""}, // plain names compare whole
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.handlers.toStdString());
        EXPECT_EQ(SendCommand(c.handlers, QStringLiteral("PING"), QString()), c.handled);
        EXPECT_EQ(asked(), c.asked);
    }
}

TEST_F(BusTest, EmptyHandlerTextIsRefused)
{
    RecordingHandler handler(QStringLiteral("MAIN"));
    QString result = QStringLiteral("old");
    // Called on the controller directly: an empty address fails before any handler is offered the
    // command.
    EXPECT_FALSE(bus.ExecCommand(QString(), QStringLiteral("PING"), QString(), result));
    EXPECT_TRUE(handler.calls.empty());
}

TEST_F(BusTest, ResultTextComesBackAndIsClearedFirst)
{
    // The third argument is the text the handler writes into the result.
    RecordingHandler handler(QStringLiteral("CALC"), true, QStringLiteral("42"));
    QString result = QStringLiteral("old");
    EXPECT_TRUE(SendCommandFull(QStringLiteral("CALC"), QStringLiteral("SUM"), QString(), result));
    EXPECT_EQ(result, QStringLiteral("42"));
    handler.answer.clear();
    // With an empty answer the old 42 must not survive, which shows the result is cleared before
    // dispatch.
    EXPECT_TRUE(SendCommandFull(QStringLiteral("CALC"), QStringLiteral("SUM"), QString(), result));
    EXPECT_TRUE(result.isEmpty());
}

TEST_F(BusTest, ExceptionOfAHandlerIsSwallowedAndTheNextOneIsAsked)
{
    // Registered first, the thrower is asked first; its exception must not stop the dispatch.
    ThrowingHandler broken(QStringLiteral("FRAME"));
    RecordingHandler good(QStringLiteral("FRAME"));
    EXPECT_TRUE(SendCommand(QStringLiteral("FRAME"), QStringLiteral("REFRESH"), QString()));
    EXPECT_EQ(good.calls.size(), 1u);
}

TEST_F(BusTest, ExceptionOfAHandlerIsLoggedWithHandlerNameAndCommand)
{
    // Throws an int rather than a std::exception, so the log can only call the exception unknown.
    struct UnknownThrower : TAbstractHandler {
        UnknownThrower() { RegisterHandler(QStringLiteral("KASSE")); }
        bool Execute(const QString &, const QString &, QString &) override { throw 42; }
    };
    ThrowingHandler broken(QStringLiteral("FRAME"));
    UnknownThrower unknown;
    SendCommand(QStringLiteral("FRAME"), QStringLiteral("refresh"), QStringLiteral("Kunde 4711"));
    SendCommand(QStringLiteral("KASSE"), QStringLiteral("buchen"), QStringLiteral("12,50"));
    const QString log = ReadUtf8(DefaultLogFileName());
    EXPECT_TRUE(log.contains(QStringLiteral("[EXCEPTION] [Station=  1] [User=tester] "
                                            "Handler:<FRAME> CMD:REFRESH raised an exception: kaputt")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Handler:<KASSE> CMD:BUCHEN raised an unknown exception")));
    // Parameters are left out of the exception log line; 4711 only occurs in them.
    EXPECT_FALSE(log.contains(QStringLiteral("4711")));
}

TEST_F(BusTest, SendCommandLineSplitsCommandAndParameters)
{
    RecordingHandler handler(QStringLiteral("MAIN"));
    QString result;
    // The first word becomes the upper-cased command and the remainder, trimmed, the parameters.
    EXPECT_TRUE(SendCommandLine(QStringLiteral("MAIN"), QStringLiteral("   status  Teil 1;clRed;2 "), result));
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0].command, QStringLiteral("STATUS"));
    EXPECT_EQ(handler.calls[0].parameters, QStringLiteral("Teil 1;clRed;2"));
}

TEST(CommandLineSplit, FirstWordIsTheCommand)
{
    struct Case {
        QString line, command, parameters;
    };
    // The split drops leading spaces and only the single separator after the command. The second
    // row keeps " hallo", which dispatch trims later.
    const Case table[] = {
        {"STATUS hallo welt", "STATUS", "hallo welt"},
        {"   STATUS  hallo", "STATUS", " hallo"},
        {"EXIT", "EXIT", ""},
        {"", "", ""},
        {"   ", "", ""},
    };
    for (const Case &c : table) {
        const CommandLineParts parts = SplitCommandLine(c.line);
        EXPECT_EQ(parts.command, c.command) << c.line.toStdString();
        EXPECT_EQ(parts.parameters, c.parameters) << c.line.toStdString();
    }
}

// ---------------------------------------------------------------- not-found warnings

TEST_F(BusTest, NotFoundWarningOnlyForAPlainLastNameOtherThanTrace)
{
    TraceRecorder trace;
    RecordingHandler main(QStringLiteral("MAIN"), false);
    struct Case {
        QString handlers;
        bool warned;
    };
    // A warning is expected only when the last listed name is plain and nobody is registered under
    // it. Wildcards never warn, and a found but declining handler does not either.
    const Case table[] = {
        {"NOBODY", true},      {"nobody,OTHER", true},   {"*", false},
        {"NOBODY*", false},    {"OTHER,NOBODY*", false}, {"MAIN", false}, // found but declined: no warning
        {"OTHER,MAIN", false},
    };
    for (const Case &c : table) {
        trace.lines.clear();
        SendCommand(c.handlers, QStringLiteral("ping"), QString());
        // The warning quotes the address exactly as sent, with the command upper-cased.
        const QString expected = QStringLiteral("Handler:<") + c.handlers + QStringLiteral("> not found, CMD:PING");
        EXPECT_EQ(trace.has(expected), c.warned) << c.handlers.toStdString();
        if (c.warned)
            EXPECT_TRUE(trace.has(QStringLiteral("[*WARNING*]")));
    }
}

TEST_F(BusTest, SendingToTraceWithoutTraceWindowIsSilent)
{
    // No viewer: a warning would be written to the log file.
    SendCommand(QStringLiteral("TRACE"), QStringLiteral("TRACETIME"), QStringLiteral("x"));
    SendCommand(QStringLiteral("NOBODY"), QStringLiteral("PING"), QString());
    const QString log = ReadUtf8(DefaultLogFileName());
    // A send to TRACE with no trace viewer leaves no not-found line, while any other unknown name
    // still does.
    EXPECT_FALSE(log.contains(QStringLiteral("Handler:<TRACE>")));
    EXPECT_TRUE(log.contains(QStringLiteral("Handler:<NOBODY> not found, CMD:PING")));
}

TEST_F(BusTest, MultiHandlerCallIsTraced)
{
    TraceRecorder trace;
    RecordingHandler main(QStringLiteral("MAIN"));
    SendCommand(QStringLiteral("OTHER,MAIN"), QStringLiteral("ping"), QString());
    // Only an address listing several names produces the MultiHandler trace line.
    EXPECT_TRUE(trace.texts().contains(QStringLiteral("MultiHandler Call:<OTHER,MAIN: PING")));
    trace.lines.clear();
    SendCommand(QStringLiteral("MAIN"), QStringLiteral("ping"), QString());
    EXPECT_FALSE(trace.has(QStringLiteral("MultiHandler")));
}

// ---------------------------------------------------------------- addresses

TEST(CommandAddress, ResolvesAtAndBraceFormsAndKeepsParameters)
{
    struct Case {
        QString line, handler, rest;
    };
    // 300 characters, cut to 254 in the resolved handler name.
    const QString longName(300, QLatin1Char('N'));
    // Only a leading @ followed by a point, or a leading brace pair, yields an address. Otherwise
    // the handler is * and the line is untouched, as with MAIN.STATUS, or @MAIN STATUS, which has
    // no point.
    const Case table[] = {
        {"@MAIN.STATUS Hallo. Welt", "MAIN", "STATUS Hallo. Welt"},
        {"{MAIN}STATUS Hallo. Welt", "MAIN", "STATUS Hallo. Welt"},
        {"MAIN.STATUS Hallo", "*", "MAIN.STATUS Hallo"},
        {"@MAIN STATUS", "*", "@MAIN STATUS"},
        {"@A,B.REFRESH", "A,B", "REFRESH"},
        {"@DB*.BULKUPDATE TRUE", "DB*", "BULKUPDATE TRUE"},
        {"@.STATUS", "", "STATUS"},
        {"SHOWINFO 0;Hallo{Color=clRed}", "*", "SHOWINFO 0;Hallo{Color=clRed}"},
        {"@" + longName + ".X", QString(254, QLatin1Char('N')), "X"},
    };
    for (const Case &c : table) {
        const CommandAddress address = ResolveAddress(c.line);
        EXPECT_EQ(address.handler, c.handler) << c.line.toStdString();
        EXPECT_EQ(address.line, c.rest) << c.line.toStdString();
    }
}

TEST_F(BusTest, AtAndBraceAddressesReachTheSameHandlerAndBroadcastWithoutAtReachesNobody)
{
    TraceRecorder trace;
    RecordingHandler main(QStringLiteral("MAIN"));
    RecordingHandler other(QStringLiteral("OTHER"), false);

    // The second argument false runs the line at once instead of queueing it.
    EXPECT_TRUE(PostLine(QStringLiteral("@MAIN.STATUS Lager 12"), false));
    EXPECT_TRUE(PostLine(QStringLiteral("{MAIN}STATUS Lager 12"), false));
    ASSERT_EQ(main.calls.size(), 2u);
    for (const auto &call : main.calls) {
        EXPECT_EQ(call.command, QStringLiteral("STATUS"));
        EXPECT_EQ(call.parameters, QStringLiteral("Lager 12"));
    }
    EXPECT_TRUE(other.calls.empty());

    // Without "@" the whole first word is the command, offered to everybody.
    main.takes = false;
    main.calls.clear();
    EXPECT_TRUE(PostLine(QStringLiteral("MAIN.STATUS Lager 12"), false));
    ASSERT_EQ(main.calls.size(), 1u);
    EXPECT_EQ(main.calls[0].command, QStringLiteral("MAIN.STATUS"));
    // The other handler declines, yet it is offered the broadcast too.
    EXPECT_EQ(other.calls.size(), 1u);
    // Broadcasting to * does not trigger the not-found warning.
    EXPECT_FALSE(trace.has(QStringLiteral("not found")));
}

// ---------------------------------------------------------------- DELAY

TEST(DelayCommand, StepsOfHundredMilliseconds)
{
    struct Case {
        QString parameters;
        int steps;
    };
    // Milliseconds are divided by 100 and rounded down, with spaces trimmed: 250 gives 2, 99 gives
    // 0. Text, empty and negative values give 0.
    const Case table[] = {{"250", 2}, {"99", 0}, {"100", 1},  {"1000", 10},
                          {"abc", 0}, {"", 0},   {"-500", 0}, {" 300 ", 3}};
    for (const Case &c : table)
        EXPECT_EQ(DelaySteps(c.parameters), c.steps) << c.parameters.toStdString();
}

TEST_F(BusTest, DelayIsHandledForAnyHandlerAndProcessesEventsWhileWaiting)
{
    RecordingHandler sink(QStringLiteral("SINK"));
    PostLine(QStringLiteral("@SINK.QUEUED"), true);
    ASSERT_TRUE(sink.calls.empty());
    // The queue timer can only fire while DELAY processes events.
    EXPECT_TRUE(SendCommand(QStringLiteral("NOBODY"), QStringLiteral("delay"), QStringLiteral("200")));
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].command, QStringLiteral("QUEUED"));
}

// ---------------------------------------------------------------- queue

TEST_F(BusTest, QueuedLinesWaitForTheTimerAndRunInPostingOrder)
{
    RecordingHandler sink(QStringLiteral("SINK"));
    // The timer runs only while lines wait.
    EXPECT_FALSE(bus.Timer()->isActive());
    EXPECT_TRUE(PostLine(QStringLiteral("@SINK.ONE a"), true));
    EXPECT_TRUE(PostLine(QStringLiteral("{SINK}TWO b"), true));
    // Any character of the separator string splits, and empty pieces are skipped. So this adds two
    // lines, and FOUR gets just d.
    EXPECT_TRUE(PostLines(QStringLiteral("@SINK.THREE c;@SINK.FOUR d||;"), true, QStringLiteral(";|")));
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_TRUE(bus.Timer()->isActive());
    EXPECT_EQ(bus.QueuedCount(), 4);

    // The queued lines run only while WaitUntil waits, not during the posts.
    ASSERT_TRUE(WaitUntil([&] { return sink.calls.size() == 4; }));
    EXPECT_EQ(sink.commands(), (QStringList{"ONE", "TWO", "THREE", "FOUR"}));
    EXPECT_EQ(sink.calls[3].parameters, QStringLiteral("d"));
    EXPECT_EQ(bus.QueuedCount(), 0);
    // Once the queue is empty the timer is stopped again.
    EXPECT_FALSE(bus.Timer()->isActive());
}

TEST_F(BusTest, PostLinesWithoutQueueRunsAtOnce)
{
    RecordingHandler sink(QStringLiteral("SINK"));
    // Not queued: both lines have run, in order, before PostLines returns.
    EXPECT_TRUE(PostLines(QStringLiteral("@SINK.PROGRESS 0;@SINK.RECORDS 12"), false, QStringLiteral(";")));
    EXPECT_EQ(sink.commands(), (QStringList{"PROGRESS", "RECORDS"}));
}

TEST_F(BusTest, QueuedReplyPassesTheResultToTheReplyAddress)
{
    TraceRecorder trace;
    RecordingHandler worker(QStringLiteral("WORKER"), true, QStringLiteral("fertig 12"));
    const int sender = 0;
    // The fifth argument is the reply address. With a sender given, the worker's result text goes
    // there, here to the trace.
    PostLine(QStringLiteral("@WORKER.COUNT"), true, &sender, 0, QStringLiteral("TRACE.TRACETIME"));
    bus.ProcessQueue();
    EXPECT_EQ(worker.calls.size(), 1u);
    EXPECT_TRUE(trace.lines.contains(QStringLiteral("fertig 12")));

    // Without a sender there is no reply.
    trace.lines.clear();
    PostLine(QStringLiteral("@WORKER.COUNT"), true, nullptr, 0, QStringLiteral("TRACE.TRACETIME"));
    bus.ProcessQueue();
    EXPECT_FALSE(trace.lines.contains(QStringLiteral("fertig 12")));
}

TEST_F(BusTest, ReplyWithoutPointGoesToEveryHandlerAndNoResultMeansNoReply)
{
    // The listener comes first: the worker would take the broadcast reply too.
    RecordingHandler listener(QStringLiteral("LISTENER"), false);
    RecordingHandler worker(QStringLiteral("WORKER"), true, QStringLiteral("42"));
    const int sender = 0;
    // A reply address without a point is used as a command sent to every handler, with the result
    // as its parameters.
    PostLine(QStringLiteral("@WORKER.COUNT"), true, &sender, 0, QStringLiteral("ANSWER"));
    bus.ProcessQueue();
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].command, QStringLiteral("ANSWER"));
    EXPECT_EQ(listener.calls[0].parameters, QStringLiteral("42"));

    worker.answer.clear();
    // An empty result sends no reply, so the listener's count stays at one.
    PostLine(QStringLiteral("@WORKER.COUNT"), true, &sender, 0, QStringLiteral("ANSWER"));
    bus.ProcessQueue();
    EXPECT_EQ(listener.calls.size(), 1u);
}

TEST_F(BusTest, QueueRunIsNotReenteredFromAHandlerThatProcessesEvents)
{
    RecordingHandler sink(QStringLiteral("SINK"));
    QStringList order;
    // FIRST posts THIRD and re-runs the queue from inside the handler; the nested run must return
    // without executing anything.
    sink.onExecute = [&](const QString &command, const QString &) {
        order << command;
        if (command == QLatin1String("FIRST")) {
            PostLine(QStringLiteral("@SINK.THIRD"), true);
            bus.ProcessQueue(); // a nested timer event: must do nothing
            EXPECT_EQ(order, QStringList{"FIRST"});
        }
    };
    PostLine(QStringLiteral("@SINK.FIRST"), true);
    PostLine(QStringLiteral("@SINK.SECOND"), true);
    bus.ProcessQueue();
    // A turn may end early on a busy machine: the rest follows at the next turn.
    ASSERT_TRUE(WaitUntil([&] { return order.size() == 3; }));
    // THIRD was posted during the run, so it comes after SECOND.
    EXPECT_EQ(order, (QStringList{"FIRST", "SECOND", "THIRD"}));
}

TEST_F(BusTest, LinesPostedFromThreadsArriveCompleteAndInOrderPerThread)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 5000;
    // next[t] is the number expected next from thread t; any jump or foreign thread number clears
    // ordered.
    std::vector<int> next(kThreads, 0);
    int received = 0;
    bool ordered = true;
    RecordingHandler sink(QStringLiteral("SINK"));
    sink.calls.reserve(kThreads * kLines);
    sink.onExecute = [&](const QString &, const QString &parameters) {
        // Parameters are "t i": word 1 is the thread, word 2 the line number.
        const int thread = ExtractWord(1, parameters, QStringLiteral(" ")).toInt();
        const int number = ExtractWord(2, parameters, QStringLiteral(" ")).toInt();
        if (thread < 0 || thread >= kThreads || next[thread] != number)
            ordered = false;
        else
            ++next[thread];
        ++received;
    };

    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread posts its lines queued, numbered from 0, without waiting for them to run.
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < kLines; ++i)
                PostLine(QStringLiteral("@SINK.ADD %1 %2").arg(t).arg(i), true);
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        ASSERT_TRUE(thread->wait(QDeadlineTimer(30000)));
    // Lines of different threads may interleave; only the total and each thread's own order are
    // checked.
    ASSERT_TRUE(WaitUntil([&] { return received == kThreads * kLines; }, 30000)) << received;
    EXPECT_TRUE(ordered);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kLines);
}

TEST_F(BusTest, OneTurnOfTheQueueEndsAfterItsTimeAndTheRestFollowsWithoutANewPost)
{
    constexpr int kLines = 1000; // 100 ms of handler time, far more than one turn
    RecordingHandler sink(QStringLiteral("SINK"));
    sink.calls.reserve(kLines);
    sink.onExecute = [](const QString &, const QString &) { spend(100000); };
    for (int i = 0; i < kLines; ++i)
        PostLine(QStringLiteral("@SINK.ADD %1").arg(i), true);

    // One direct run must stop after at least one line and well before half of them, leaving the
    // rest counted in the queue.
    bus.ProcessQueue();
    const int firstTurn = static_cast<int>(sink.calls.size());
    EXPECT_GE(firstTurn, 1);
    EXPECT_LT(firstTurn, kLines / 2);
    EXPECT_EQ(bus.QueuedCount(), kLines - firstTurn);

    // The remainder runs on later timer turns without any further post, still in posting order.
    ASSERT_TRUE(WaitUntil([&] { return sink.calls.size() == static_cast<size_t>(kLines); }, 30000))
        << sink.calls.size();
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(sink.calls[i].parameters, QString::number(i));
    EXPECT_EQ(bus.QueuedCount(), 0);
    EXPECT_FALSE(bus.Timer()->isActive());
}

TEST_F(BusTest, AFloodPostedFromThreadsLeavesAMainThreadTimerOnTime)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 2000;          // per thread: 0.8 s of handler time in all
    constexpr qint64 kLongestGapMs = 100; // one turn is a few ms
    std::vector<int> next(kThreads, 0);
    int received = 0;
    bool ordered = true;
    RecordingHandler sink(QStringLiteral("SINK"));
    sink.onExecute = [&](const QString &, const QString &parameters) {
        spend(100000);
        const int thread = ExtractWord(1, parameters, QStringLiteral(" ")).toInt();
        const int number = ExtractWord(2, parameters, QStringLiteral(" ")).toInt();
        if (thread < 0 || thread >= kThreads || next[thread] != number)
            ordered = false;
        else
            ++next[thread];
        ++received;
    };
    sink.calls.reserve(kThreads * kLines);

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    // A 1 ms precise timer on the main thread records the longest gap between its ticks; long gaps
    // would mean queue turns held the event loop too long.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    tick.start();
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < kLines; ++i)
                PostLine(QStringLiteral("@SINK.ADD %1 %2").arg(t).arg(i), true);
        }));
        threads.back()->start();
    }
    ASSERT_TRUE(WaitUntil([&] { return received == kThreads * kLines; }, 60000)) << received;
    // A timer starved to the end never ticked late: the wait since its last tick counts too.
    longestGap = std::max(longestGap, clock.elapsed() - lastTick);
    for (auto &thread : threads)
        ASSERT_TRUE(thread->wait(QDeadlineTimer(30000)));
    // 4 threads × 2000 lines × 0.1 ms is 0.8 s of handler work, yet no gap may exceed 100 ms.
    EXPECT_LE(longestGap, kLongestGapMs);
    EXPECT_TRUE(ordered);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kLines);
}

TEST_F(BusTest, PostFromAnotherThreadStartsTheTimerOnTheMainThread)
{
    RecordingHandler sink(QStringLiteral("SINK"));
    // The thread only posts; the line runs later on the main thread.
    std::unique_ptr<QThread> thread(QThread::create([] { PostLine(QStringLiteral("@SINK.FROMWORKER 1"), true); }));
    thread->start();
    ASSERT_TRUE(thread->wait(QDeadlineTimer(10000)));
    // Even after the thread has ended, nothing has run until the main thread's event loop gets a
    // turn.
    EXPECT_TRUE(sink.calls.empty());
    ASSERT_TRUE(WaitUntil([&] { return !sink.calls.empty(); }));
    EXPECT_EQ(sink.calls[0].command, QStringLiteral("FROMWORKER"));
}

// ---------------------------------------------------------------- changes during a dispatch

TEST_F(BusTest, HandlerMayUnregisterAndFreeHandlersDuringADispatch)
{
    std::unique_ptr<RecordingHandler> added;
    auto *victim = new RecordingHandler(QStringLiteral("NODE"), true);
    // Owned by nobody: it deletes itself inside Execute.
    new SelfFreeingHandler(victim, &added);
    // Registered before the victim is moved behind it: order is self, victim, survivor.
    UnregisterHandler(victim);
    RegisterHandler(victim, QStringLiteral("NODE"));
    RecordingHandler survivor(QStringLiteral("NODE"), true);

    // True because the survivor takes OUTER after the self-freeing handler declines.
    EXPECT_TRUE(SendCommand(QStringLiteral("NODE"), QStringLiteral("OUTER"), QString()));
    EXPECT_TRUE(SelfFreeingHandler::nestedHandled);
    // The freed victim was asked by neither dispatch; the survivor got both commands.
    EXPECT_EQ(survivor.commands(), (QStringList{"INNER", "OUTER"}));
    // The handler registered during the dispatch was not asked by it, but is by the next one.
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->calls.empty());
    // The two NODE entries are the survivor and the handler added during dispatch; the victim and
    // the self-freeing handler are gone.
    EXPECT_EQ(bus.Names(), (QStringList{"MSGCTRL", "NODE", "NODE"}));
    // With the survivor declining, the next dispatch reaches the added handler.
    survivor.takes = false;
    SendCommand(QStringLiteral("NODE"), QStringLiteral("AGAIN"), QString());
    EXPECT_EQ(added->commands(), QStringList{"AGAIN"});
}

TEST_F(BusTest, HandlerMayRegisterNamesForItselfDuringADispatch)
{
    RecordingHandler handler(QStringLiteral("FIRST"));
    handler.onExecute = [&](const QString &command, const QString &) {
        // The handler adds a second name to itself while being called and answers under that name
        // afterwards.
        if (command == QLatin1String("GROW"))
            handler.RegisterHandler(QStringLiteral("SECOND"));
    };
    EXPECT_TRUE(SendCommand(QStringLiteral("FIRST"), QStringLiteral("GROW"), QString()));
    EXPECT_TRUE(SendCommand(QStringLiteral("SECOND"), QStringLiteral("HELLO"), QString()));
    // Name follows the latest registration, while PrimaryName keeps the first.
    EXPECT_EQ(handler.Name(), QStringLiteral("SECOND"));
    EXPECT_EQ(handler.PrimaryName(), QStringLiteral("FIRST"));
}

TEST_F(BusTest, RegistrationOnAnotherThreadDuringDispatchesNeitherDeadlocksNorCorrupts)
{
    constexpr int kRounds = 2000;
    RecordingHandler main(QStringLiteral("STEADY"), false);
    std::atomic<bool> stop{false};
    // The worker repeatedly creates and destroys handlers named TEMP0 to TEMP6 and sends to TEMP*
    // while the main thread broadcasts.
    std::unique_ptr<QThread> thread(QThread::create([&stop] {
        for (int i = 0; i < kRounds && !stop.load(); ++i) {
            QuietHandler temporary(QStringLiteral("TEMP%1").arg(i % 7));
            SendCommand(QStringLiteral("TEMP*"), QStringLiteral("PING"), QString());
        }
    }));
    thread->start();
    int dispatches = 0;
    // Broadcasts until the worker is done, capped at 100000 so the loop ends even if the worker
    // stalls.
    while (!thread->isFinished() && dispatches < 100000) {
        SendCommand(QStringLiteral("*"), QStringLiteral("PING"), QString());
        ++dispatches;
    }
    // Stops the worker early if the cap was reached first.
    stop = true;
    ASSERT_TRUE(thread->wait(QDeadlineTimer(30000)));
    // STEADY declines, so every broadcast reached it exactly once; afterwards no temporary name
    // remains.
    EXPECT_EQ(main.calls.size(), static_cast<size_t>(dispatches));
    EXPECT_EQ(bus.Names(), (QStringList{"MSGCTRL", "STEADY"}));
}

// ---------------------------------------------------------------- built-in commands

TEST_F(BusTest, HelpWritesTheHelpOfMatchingHandlers)
{
    TraceRecorder trace;
    RecordingHandler other(QStringLiteral("OTHER"));
    // The topic MSG selects MSGCTRL but not OTHER. HELP is not taken, so the send reports false.
    EXPECT_FALSE(SendCommand(QStringLiteral("MSGCTRL"), QStringLiteral("HELP"), QStringLiteral("MSG")));
    const QStringList expected{
        "Help for handler:MSGCTRL  class:TMessageController",
        QString(44, QLatin1Char('-')),
        "   TRACELEVEL   <[-]Tracelevel>",
        "   SHOWERROR    <ErrorNr>;<ErrorText>",
        "   SHOWWARNING  <WarnungNr>;<WarningText>",
        "   SHOWINFO     <InfoNr>;<InfoText>",
        "   HELP         [Topic]  show help text",
        "   SHOWHANDLERLIST list all handlernames",
    };
    QStringList texts = trace.texts();
    // The last help line is empty; the bus trims parameters, so only the tag and source remain.
    ASSERT_EQ(texts.size(), expected.size() + 1) << texts.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(texts[i], expected[i]);
    // Whole trace lines also carry a <Help marker that texts() leaves out.
    EXPECT_TRUE(trace.lines.first().contains(QStringLiteral("<Help")));

    trace.lines.clear();
    // Without a topic every handler is listed, and one without help text gets a placeholder line.
    SendCommand(QStringLiteral("MSGCTRL"), QStringLiteral("HELP"), QString());
    EXPECT_TRUE(trace.has(QStringLiteral("Help for handler:OTHER  class:RecordingHandler")));
    EXPECT_TRUE(trace.has(QStringLiteral("   no help available")));
}

TEST_F(BusTest, HandlerListNamesEveryEntryWithItsClass)
{
    TraceRecorder trace;
    RecordingHandler other(QStringLiteral("OTHER,SECOND"));
    EXPECT_TRUE(SendCommand(QStringLiteral("MSGCTRL"), QStringLiteral("SHOWHANDLERLIST"), QString()));
    const QStringList texts = trace.texts();
    // A header plus one line per registered name, in registration order.
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[0], QStringLiteral("------------- Handler List ---------------"));
    EXPECT_EQ(texts.mid(1), (QStringList{"MSGCTRL", "TRACE", "OTHER", "SECOND"}));
    // Whole lines also name the class owning each entry, and the header is logged at INFO level.
    EXPECT_TRUE(trace.lines[1].contains(QStringLiteral("<TMessageController")));
    EXPECT_TRUE(trace.lines[3].contains(QStringLiteral("<RecordingHandler")));
    EXPECT_TRUE(trace.lines[0].startsWith(QStringLiteral("[INFO     ]")));
}

TEST_F(BusTest, TraceLevelAndTraceRefChangeTheTraceStateAndAreNotTaken)
{
    // -ALL clears every level and ERR adds the error level back, read back as ERROR,.
    EXPECT_FALSE(SendCommand(QStringLiteral("MSGCTRL"), QStringLiteral("tracelevel"), QStringLiteral("-ALL,ERR")));
    EXPECT_EQ(GetTraceLevelText(), QStringLiteral("ERROR,"));
    const int viewers = TraceViewerCount();
    // TRACEREF adds its number to the viewer count, so 1 then -1 leaves it as before; neither is
    // taken.
    EXPECT_FALSE(SendCommand(QStringLiteral("MSGCTRL"), QStringLiteral("TRACEREF"), QStringLiteral("1")));
    EXPECT_EQ(TraceViewerCount(), viewers + 1);
    SendCommand(QStringLiteral("MSGCTRL"), QStringLiteral("TRACEREF"), QStringLiteral("-1"));
    EXPECT_EQ(TraceViewerCount(), viewers);
}

TEST_F(BusTest, MessageBoxCommandsAreTakenAndLogged)
{
    // Number and text may be separated by | or ;. Only the first separator splits, so the warning
    // text keeps A;B.
    EXPECT_TRUE(SendCommand(QStringLiteral("MSGCTRL"), QStringLiteral("SHOWERROR"), QStringLiteral("0|Platte voll")));
    EXPECT_TRUE(SendCommand(QStringLiteral("MSGCTRL"), QStringLiteral("SHOWWARNING"), QStringLiteral("0;Warnung A;B")));
    EXPECT_TRUE(SendCommand(QStringLiteral("MSGCTRL"), QStringLiteral("SHOWINFO"), QStringLiteral("0;Nur Info")));
    // Commands MSGCTRL does not know are declined.
    EXPECT_FALSE(SendCommand(QStringLiteral("MSGCTRL"), QStringLiteral("UNKNOWN"), QString()));
    const QString log = ReadUtf8(DefaultLogFileName());
    EXPECT_TRUE(log.contains(QStringLiteral("[ERROR  ] [Station=  1] [User=tester] Platte voll")));
    EXPECT_TRUE(log.contains(QStringLiteral("[WARNING] [Station=  1] [User=tester] Warnung A;B")));
}

// ---------------------------------------------------------------- without controller, creation and end

TEST(BusAbsent, FreeFunctionsReturnFalseWithoutController)
{
    ScopedWorkDir dir;
    // No controller exists in this test, so every free function fails, registration included, and
    // no handler is called.
    ASSERT_EQ(MessageController(), nullptr);
    RecordingHandler handler(QStringLiteral("MAIN"));
    EXPECT_FALSE(SendCommand(QStringLiteral("MAIN"), QStringLiteral("PING"), QString()));
    EXPECT_FALSE(SendCommandLine(QStringLiteral("MAIN"), QStringLiteral("PING x")));
    EXPECT_FALSE(PostLine(QStringLiteral("@MAIN.PING"), true));
    EXPECT_FALSE(PostLine(QStringLiteral("@MAIN.PING"), false));
    EXPECT_FALSE(PostLines(QStringLiteral("@MAIN.PING;@MAIN.PONG"), false, QStringLiteral(";")));
    EXPECT_FALSE(RegisterHandler(&handler, QStringLiteral("OTHER")));
    EXPECT_TRUE(handler.calls.empty());
}

TEST(BusLifecycle, CreationDeletesTheControllerFileAndRegistersMsgctrl)
{
    ScopedWorkDir dir;
    // A leftover controller file must be deleted when the controller is created.
    WriteUtf8(dir.filePath(QStringLiteral("MessageCtrl.LOG")), QStringLiteral("alt"));
    {
        TMessageController bus;
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("MessageCtrl.LOG"))));
        EXPECT_EQ(bus.FileName(), dir.filePath(QStringLiteral("MessageCtrl.LOG")));
        EXPECT_EQ(MessageController(), &bus);
        EXPECT_EQ(bus.Names(), QStringList{"MSGCTRL"});
        EXPECT_EQ(bus.Timer()->objectName(), QStringLiteral("MessageControllerTimer"));
        // The controller's queue timer is named and ticks every 10 ms.
        EXPECT_EQ(bus.Timer()->interval(), 10);
    }
    // Destroying the controller clears the global pointer.
    EXPECT_EQ(MessageController(), nullptr);
}

TEST(BusLifecycle, CommandLogTracesCommandsAndRegistrationsButNotTraceTraffic)
{
    ScopedWorkDir dir;
    // MessageCtrlLog=1 in the DEBUG section turns the command log on.
    WriteUtf8(dir.filePath(QStringLiteral("Bus.INI")), QStringLiteral("[DEBUG]\r\nMessageCtrlLog=1\r\n"));
    tIniVarFile variables(dir.filePath(QStringLiteral("Bus.INI")), 10, false, false);
    TMessageController bus(&variables);
    ASSERT_TRUE(bus.CommandLogOn());
    TraceRecorder trace;
    {
        RecordingHandler main(QStringLiteral("MAIN,ALSO"));
        // Each added name is traced with a number in brackets.
        EXPECT_TRUE(trace.has(QStringLiteral("AddHandler(3) MAIN")));
        EXPECT_TRUE(trace.has(QStringLiteral("AddHandler(4) ALSO")));
        SendCommand(QStringLiteral("MAIN"), QStringLiteral("status"), QStringLiteral("Hallo"));
        // Commands are traced in address form, @name.COMMAND followed by the parameters, at CMD
        // level.
        EXPECT_TRUE(trace.texts().contains(QStringLiteral("@MAIN.STATUS Hallo")));
        EXPECT_TRUE(trace.lines.last().startsWith(QStringLiteral("[CMD      ]")));
        trace.lines.clear();
    }
    // Destroying the handler traces one DelHandler line per name.
    EXPECT_TRUE(trace.has(QStringLiteral("DelHandler(2): MAIN")));
    EXPECT_TRUE(trace.has(QStringLiteral("DelHandler(2): ALSO")));
    // The forwarded trace lines themselves are never traced again.
    for (const QString &line : trace.lines)
        EXPECT_FALSE(line.contains(QStringLiteral("TRACE.TRACETIME"))) << line.toStdString();
    trace.lines.clear();
    // Even with the log on, this CLOCK command to CLOCK must leave no trace entry.
    SendCommand(QStringLiteral("CLOCK"), QStringLiteral("CLOCK"), QStringLiteral("12:00"));
    EXPECT_FALSE(trace.has(QStringLiteral("@CLOCK.CLOCK")));
}

TEST(BusLifecycle, CommandLogIsOffByDefault)
{
    ScopedWorkDir dir;
    // The INI file was never written, so the command log stays off.
    tIniVarFile variables(dir.filePath(QStringLiteral("Bus.INI")), 10, false, false);
    TMessageController bus(&variables);
    EXPECT_FALSE(bus.CommandLogOn());
    TraceRecorder trace;
    RecordingHandler main(QStringLiteral("MAIN"));
    SendCommand(QStringLiteral("MAIN"), QStringLiteral("status"), QStringLiteral("x"));
    EXPECT_FALSE(trace.has(QStringLiteral("@MAIN.STATUS")));
    EXPECT_FALSE(trace.has(QStringLiteral("AddHandler")));
}
