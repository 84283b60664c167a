/*
 * Implements a process-wide command bus: handlers register under one or more names, and a command
 * addressed to a comma list of names (a "*" makes a name a prefix) is offered to each matching
 * handler in registration order until one returns true. Commands run at once through ExecCommand
 * and the free Send functions, or are posted from any thread into a queue that a timer on the
 * controller's thread works off in time slices, optionally passing the result on to a reply
 * address. The controller is itself a handler, named MSGCTRL, for trace levels, message boxes and
 * help output. A recursive mutex guards the handler list, so a handler may dispatch again from
 * inside a dispatch; a plain mutex guards the queue.
 */
#include "core/Zeb_MessageController.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that
// instance; the free functions read it and do nothing while it is null.
std::atomic<TMessageController *> globalController{nullptr};
// Only incremented, so the first controller gets InstanceNumber 1, the next 2, and so on.
std::atomic<int> controllerInstances{0};

const QString kSource = QStringLiteral("MSGCTRL");
const QString kHelpSource = QStringLiteral("Help");
const QString kNoHelp = QStringLiteral("no help available");
constexpr int kMaxNameLength = 254;
// How long one turn of the queue may run before the event loop gets its turn
// (other timers, painting, input); the rest follows at the loop's next turn.
constexpr qint64 kQueueSliceNs = 5'000'000;

const QString kControllerHelp = QStringLiteral(
    "TRACELEVEL   <[-]Tracelevel>|SHOWERROR    <ErrorNr>;<ErrorText>|SHOWWARNING  <WarnungNr>;<WarningText>|"
    "SHOWINFO     <InfoNr>;<InfoText>|HELP         [Topic]  show help text|SHOWHANDLERLIST list all handlernames");

void traceCommand(const QString &text)
{
    Trace(text, kSource, TRACE_CMD, LOG_NONE);
}

// The clock's and the trace window's own traffic is never traced, or every
// trace line would produce another one.
bool isSelfTraffic(const QString &line)
{
    // The separators "@", blank and "=" split "@CLOCK.CLOCK x" into "CLOCK.CLOCK" and "x"; only
    // whole words are compared, case-insensitive.
    const QStringList words = WordList(line, QStringLiteral("@ ="));
    for (const QString &word : words) {
        if (word.compare(QLatin1String("CLOCK.CLOCK"), Qt::CaseInsensitive) == 0 ||
            word.compare(QLatin1String("TRACE.TRACETIME"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// "number;text": the number before the first separator, the text after it.
struct NumberedText {
    int number = 0;
    QString text;
};

NumberedText splitNumberedText(const QString &parameters, const QString &separators)
{
    // The earliest position of any separator wins: "12|a;b" with ";|" is cut at "|", giving 12 and
    // "a;b".
    qsizetype cut = -1;
    for (QChar separator : separators) {
        const qsizetype at = parameters.indexOf(separator);
        if (at >= 0 && (cut < 0 || at < cut))
            cut = at;
    }
    NumberedText parts;
    // Without a separator the whole text is read as the number and the text stays empty; a number
    // that is not numeric becomes 0.
    parts.number = TextToInt(cut < 0 ? parameters : parameters.left(cut), 0);
    parts.text = cut < 0 ? QString() : parameters.mid(cut + 1);
    return parts;
}

QString demangledName(const std::type_info &type)
{
    int status = 0;
    // __cxa_demangle returns a malloc'ed name and status 0 on success; otherwise the mangled name
    // from type.name() is used, and std::free of a null result does nothing.
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString text = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(type.name());
    std::free(name);
    return text;
}

// The parameters stay out of the line: they may carry customer data or passwords.
void logHandlerException(const QString &handlerName, const QString &command, const QString &message)
{
    Log(0,
        QStringLiteral("Handler:<") + handlerName + QStringLiteral("> CMD:") + command +
            (message.isEmpty() ? QStringLiteral(" raised an unknown exception")
                               : QStringLiteral(" raised an exception: ") + message),
        LOG_EXCEPTION);
}

void forwardTraceLine(const QString &line)
{
    // Installed by the constructor through SetTraceForwarder and removed by the destructor; it
    // does nothing while no controller exists.
    TMessageController *controller = MessageController();
    if (!controller)
        return;
    // Trace viewers are widgets: a line traced on a worker thread reaches them
    // through the queue instead of a direct call.
    if (QThread::currentThread() == controller->thread())
        SendCommand(QStringLiteral("TRACE"), QStringLiteral("TRACETIME"), line);
    else
        controller->PostQueued(QStringLiteral("@TRACE.TRACETIME ") + line, nullptr, QString());
}

} // namespace

// ---------------------------------------------------------------- handlers

QString IMessageHandler::Help(int) const
{
    return kNoHelp;
}

void IMessageHandler::HandlerNameAdded(const QString &)
{
}

TAbstractHandler::~TAbstractHandler()
{
    ::UnregisterHandler(this);
}

QString TAbstractHandler::ClassName() const
{
    // typeid on *this yields the dynamic type, so each subclass reports its own name without
    // overriding ClassName.
    return demangledName(typeid(*this));
}

void TAbstractHandler::HandlerNameAdded(const QString &name)
{
    // name_ follows the latest registered name, while primaryName_ keeps the first one.
    name_ = name;
    if (primaryName_.isEmpty())
        primaryName_ = name;
}

void TAbstractHandler::RegisterHandler(const QString &names)
{
    ::RegisterHandler(this, names);
}

// ---------------------------------------------------------------- controller

TMessageController::TMessageController(tIniVarFile *variables)
{
    LogObject(0, QString(), QStringLiteral("--> Zeb_MessageController Unit init()"),
              LogOptions{LOG_CREATE, true, false, QString()});
    instanceNumber_ = ++controllerInstances;
    createVariables(variables);

    LoadTraceLevelSetting();

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("MessageControllerTimer"));
    // The timer fires every 10 ms only between armTimer starting it and ProcessQueue stopping it.
    timer_->setInterval(10);
    connect(timer_, &QTimer::timeout, this, &TMessageController::ProcessQueue);

    fileName_ = Identity().workDir + QStringLiteral("MessageCtrl.LOG");
    // The command log file of an earlier run is deleted; fileName_ is otherwise only handed out by
    // FileName.
    QFile::remove(fileName_);

    // From here MessageController() returns this instance, replacing any earlier one.
    globalController.store(this);
    // Registered under MSGCTRL, so "@MSGCTRL.TRACELEVEL 3" reaches this class's Execute.
    RegisterHandler(this, QStringLiteral("MSGCTRL"));
    SetTraceForwarder(forwardTraceLine);
    LogObject(0, QString(), QStringLiteral("<-- Zeb_MessageController Unit init()"),
              LogOptions{LOG_CREATE, true, false, QString()});
}

TMessageController::~TMessageController()
{
    SaveTraceLevelSetting();
    SetTraceForwarder(nullptr);
    BindTraceOptions(nullptr, nullptr);
    TMessageController *self = this;
    // The global is cleared only when it still points here, so destroying an older controller
    // after a newer one took over leaves the newer one in place.
    globalController.compare_exchange_strong(self, nullptr);
    timer_->stop();
    // Only variables that were changed are written back.
    for (const std::unique_ptr<tBoolean> &variable : ownVariables_) {
        if (variable->Modified())
            variable->Save();
    }
}

void TMessageController::createVariables(tIniVarFile *variables)
{
    // Without any file no variables are made: messageCtrlLog_ stays null, so CommandLogOn stays
    // false and the trace options stay unbound.
    tIniVarFile *file = variables ? variables : GlobalIniVars();
    if (!file) {
        BindTraceOptions(nullptr, nullptr);
        return;
    }
    const QString debug = QStringLiteral("DEBUG");
    const QString comma = QStringLiteral(",");
    auto make = [&](const QString &key, const QString &def) {
        // Each variable is owned by ownVariables_ and lives in the DEBUG section; the lambda
        // returns a raw pointer that stays valid as long as the controller.
        ownVariables_.push_back(std::make_unique<tBoolean>(file, true, true, true, comma, def, key, debug));
        return ownVariables_.back().get();
    };
    messageCtrlLog_ = make(QStringLiteral("MessageCtrlLog"), QStringLiteral("0"));
    tBoolean *beepOnError = make(QStringLiteral("BeepOnError"), QStringLiteral("0"));
    tBoolean *showTraceError = make(QStringLiteral("ShowTraceError"), QStringLiteral("0,0"));
    BindTraceOptions(beepOnError, showTraceError);
}

bool TMessageController::CommandLogOn() const
{
    // Index 0 is the first comma-separated value of the variable.
    return messageCtrlLog_ && messageCtrlLog_->Value(0);
}

void TMessageController::RegisterHandler(IMessageHandler *handler, const QString &names)
{
    if (!handler)
        return;
    // Each name becomes its own entry, so one handler can answer to several names; a name
    // registered twice gets two entries and is asked twice.
    const QStringList list = WordList(names, QStringLiteral(",; "));
    QStringList traces;
    {
        QMutexLocker locker(&handlerLock_);
        for (const QString &name : list) {
            // The case-folded name is stored once, so each dispatch compares case-insensitively
            // without folding every entry again.
            entries_.push_back(Entry{name, name.toCaseFolded(), handler});
            handler->HandlerNameAdded(name);
            // Names() locks handlerLock_ again, which the recursive mutex allows; the number is
            // the count of live names including this one, so the first registration traces
            // "AddHandler(1) NAME".
            traces << QStringLiteral("AddHandler(%1) %2 ").arg(Names().size()).arg(name);
        }
        // Traced once the list is consistent again: a trace may dispatch.
        if (CommandLogOn()) {
            for (const QString &line : std::as_const(traces))
                traceCommand(line);
        }
    }
}

void TMessageController::UnregisterHandler(IMessageHandler *handler)
{
    // The controller never removes itself, so MSGCTRL stays registered as long as it exists.
    if (!handler || handler == static_cast<IMessageHandler *>(this))
        return;
    QMutexLocker locker(&handlerLock_);
    QStringList traces;
    // Counts only live entries of other handlers, so nulled slots and entries of this handler
    // removed earlier in the loop are not counted.
    int liveIndex = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->handler) {
            ++it;
            continue;
        }
        if (it->handler != handler) {
            ++liveIndex;
            ++it;
            continue;
        }
        traces << QStringLiteral("DelHandler(%1): %2").arg(liveIndex).arg(it->name);
        if (dispatchDepth_ > 0) {
            // A dispatch is walking the list by index: leave the slot, so the
            // walk neither skips an entry nor calls the removed handler.
            it->handler = nullptr;
            entriesRemoved_ = true;
            ++it;
        } else {
            // erase returns the next entry, so the loop goes on without skipping one.
            it = entries_.erase(it);
        }
    }
    if (CommandLogOn()) {
        for (const QString &line : std::as_const(traces))
            traceCommand(line);
    }
}

void TMessageController::compactEntries()
{
    if (!entriesRemoved_)
        return;
    // Runs only when the outermost dispatch ends, when no walk by index is in progress.
    std::erase_if(entries_, [](const Entry &entry) { return entry.handler == nullptr; });
    entriesRemoved_ = false;
}

bool TMessageController::dispatchName(const QString &name, const QString &command, const QString &parameters,
                                      QString &result, bool *matched)
{
    // "ABC*" matches every name starting with "abc", and text after the star is ignored; without a
    // star the first 254 characters are compared exactly, case-folded.
    const qsizetype star = name.indexOf(QLatin1Char('*'));
    const bool prefixOnly = star >= 0;
    const QString key = (prefixOnly ? name.left(star) : name.left(kMaxNameLength)).toCaseFolded();
    // Handlers registered during this dispatch are not asked by it.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        IMessageHandler *handler = entries_[i].handler;
        if (!handler)
            continue;
        const QStringView folded(entries_[i].foldedName);
        const bool hit = prefixOnly ? folded.startsWith(key) : folded.left(kMaxNameLength) == key;
        if (!hit)
            continue;
        *matched = true;
        // Lets a handler registered under several names learn through CurrentName which one was
        // addressed.
        currentName_ = entries_[i].name;
        // A failing handler must not end the dispatch: the next one is asked,
        // and the log keeps which handler failed on which command.
        try {
            // True ends the whole dispatch; false passes the command on to the next matching entry
            // and then to the next name in ExecCommand.
            if (handler->Execute(command, parameters, result))
                return true;
        } catch (const std::exception &error) {
            logHandlerException(entries_[i].name, command, QString::fromLocal8Bit(error.what()));
        } catch (...) {
            logHandlerException(entries_[i].name, command, QString());
        }
    }
    return false;
}

bool TMessageController::ExecCommand(const QString &handlers, const QString &command, const QString &parameters,
                                     QString &result)
{
    // An empty handler list returns at once: nothing is traced and result is left as it was.
    if (handlers.isEmpty())
        return false;
    const QString params = parameters.trimmed();
    // Commands are upper-cased, so handlers compare against upper-case words; parameters keep
    // their case and only lose surrounding blanks.
    const QString cmd = command.toUpper();
    result.clear();

    if (CommandLogOn()) {
        const QString line = QLatin1Char('@') + handlers + QLatin1Char('.') + cmd + QLatin1Char(' ') + params;
        if (!isSelfTraffic(line))
            traceCommand(line);
    }

    // DELAY is answered by the bus itself for any handler name: "DELAY 250" sleeps two 100 ms
    // steps, processing events after each, and reports handled.
    if (cmd == QLatin1String("DELAY")) {
        const int steps = DelaySteps(params);
        for (int step = 0; step < steps; ++step) {
            QThread::msleep(100);
            QCoreApplication::processEvents();
        }
        return true;
    }

    // The lock is held across every handler call; being recursive, it lets a handler on the same
    // thread send commands or register handlers from Execute.
    QMutexLocker locker(&handlerLock_);
    // While this is above zero, UnregisterHandler only nulls slots, so index walks of outer
    // dispatches stay valid.
    ++dispatchDepth_;
    // Braces and "@" are stripped, so "{A},B" names A and B; names are tried in the given order
    // until one is handled.
    const QStringList names = WordList(RemoveChars(handlers, QStringLiteral("{}@")), QStringLiteral(","));
    bool handled = false;
    bool matched = false;
    for (const QString &name : names) {
        if (dispatchName(name, cmd, params, result, &matched)) {
            handled = true;
            break;
        }
    }

    if (names.size() > 1)
        traceCommand(QStringLiteral("MultiHandler Call:<") + handlers + QStringLiteral(": ") + cmd);
    // No warning when the last name holds a star or is TRACE, so broadcasts and forwarded trace
    // lines stay quiet when nothing answers.
    if (!matched && !names.isEmpty()) {
        const QString &last = names.last();
        if (!last.contains(QLatin1Char('*')) && last.compare(QLatin1String("TRACE"), Qt::CaseInsensitive) != 0)
            Trace(QStringLiteral("Handler:<") + handlers + QStringLiteral("> not found, CMD:") + cmd, kSource,
                  TRACE_WARNING, LOG_NONE);
    }

    // Only the outermost dispatch compacts, after all nested walks have ended.
    if (--dispatchDepth_ == 0)
        compactEntries();
    return handled;
}

void TMessageController::PostQueued(const QString &line, const void *sender, const QString &replyAddress)
{
    auto descriptor = std::make_unique<TCMDDescriptor>();
    const CommandLineParts parts = SplitCommandLine(line);
    // The line is cut at the first blank, then the command word is resolved: "@EDIT.SAVE 5" gives
    // handler EDIT, command SAVE and parameters "5".
    const CommandAddress address = ResolveAddress(parts.command);
    descriptor->Handler = address.handler;
    descriptor->Command = address.line;
    descriptor->Parameters = parts.parameters;
    descriptor->Sender = sender;
    // "H.CMD" splits at the first dot; without a dot only the command is set, and runQueued then
    // sends the reply to "*".
    const qsizetype dot = replyAddress.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        descriptor->ReplyHandler = replyAddress.left(dot);
        descriptor->ReplyCommand = replyAddress.mid(dot + 1);
    } else {
        descriptor->ReplyCommand = replyAddress;
    }
    {
        QMutexLocker locker(&queueLock_);
        // The queue owns the descriptor; it is popped only after it has run.
        queue_.push_back(std::move(descriptor));
    }
    armTimer();
}

void TMessageController::armTimer()
{
    // Only the first post after a queue run starts the timer; the others find
    // it armed, which keeps posting cheap for busy worker threads.
    if (timerArmed_.exchange(true))
        return;
    // A QTimer is started on its own thread, so a post from a worker queues the start to the
    // timer's thread instead.
    if (QThread::currentThread() == timer_->thread())
        timer_->start();
    else
        QMetaObject::invokeMethod(timer_, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void TMessageController::ProcessQueue()
{
    // A queued command that processes events (DELAY, for one) could let the timer or a queued call
    // enter here again; the flag makes that inner call return at once.
    if (processingQueue_)
        return;
    processingQueue_ = true;
    // Cleared before the run, so a post during this turn arms the timer again for the next one.
    timerArmed_.store(false);
    timer_->stop();
    QElapsedTimer slice;
    slice.start();
    bool rest = false;
    try {
        // At least one command per turn, however slow it is, so the queue always moves.
        for (bool first = true;; first = false) {
            TCMDDescriptor *descriptor = nullptr;
            {
                QMutexLocker locker(&queueLock_);
                if (queue_.empty())
                    break;
                // Time is checked only between commands, so one slow command can run past the 5 ms
                // but is never cut short.
                if (!first && slice.nsecsElapsed() >= kQueueSliceNs) {
                    rest = true;
                    break;
                }
                // Only a pointer leaves the lock; the entry stays at the front while it runs, so
                // QueuedCount still counts it, and a command that throws is not popped.
                descriptor = queue_.front().get();
            }
            runQueued(*descriptor);
            QMutexLocker locker(&queueLock_);
            queue_.pop_front();
        }
    } catch (...) {
        // The entries left stay queued until the next post arms the timer.
    }
    processingQueue_ = false;
    // A turn that stopped for time continues at once through continueQueue instead of waiting for
    // the timer.
    if (rest)
        continueQueue();
}

void TMessageController::runQueued(TCMDDescriptor &descriptor)
{
    ExecCommand(descriptor.Handler, descriptor.Command, descriptor.Parameters, descriptor.Result);
    // A reply is sent only with a sender, a reply command and a non-empty result; the result
    // becomes the reply's parameters and the reply's own result is dropped.
    if (descriptor.Sender && !descriptor.ReplyCommand.isEmpty() && !descriptor.Result.isEmpty()) {
        QString replyResult;
        const QString replyHandler = descriptor.ReplyHandler.isEmpty() ? QStringLiteral("*") : descriptor.ReplyHandler;
        ExecCommand(replyHandler, descriptor.ReplyCommand, descriptor.Result, replyResult);
    }
}

void TMessageController::continueQueue()
{
    // Posted, not timed: the rest runs right after what waits in the event
    // loop now, without the timer's 10 ms pause. Posts meanwhile find the
    // queue armed and leave the timer alone.
    timerArmed_.store(true);
    // A queued call to this object runs ProcessQueue on the controller's thread at the event
    // loop's next turn.
    QMetaObject::invokeMethod(this, &TMessageController::ProcessQueue, Qt::QueuedConnection);
}

int TMessageController::QueuedCount() const
{
    QMutexLocker locker(&queueLock_);
    return static_cast<int>(queue_.size());
}

QString TMessageController::CurrentName() const
{
    QMutexLocker locker(&handlerLock_);
    return currentName_;
}

QStringList TMessageController::Names() const
{
    QMutexLocker locker(&handlerLock_);
    QStringList names;
    for (const Entry &entry : entries_) {
        if (entry.handler)
            names << entry.name;
    }
    return names;
}

QString TMessageController::ClassName() const
{
    return QStringLiteral("TMessageController");
}

QString TMessageController::Help(int) const
{
    return kControllerHelp;
}

bool TMessageController::Execute(const QString &command, const QString &parameters, QString &)
{
    // Only SHOWERROR, SHOWWARNING, SHOWINFO and SHOWHANDLERLIST report handled; TRACELEVEL,
    // TRACEREF and HELP return false, so other handlers matching the same name are asked too.
    const QString cmd = command.toUpper();
    if (cmd == QLatin1String("TRACELEVEL")) {
        SetTraceLevels(parameters);
        return false;
    }
    if (cmd == QLatin1String("TRACEREF")) {
        AddTraceViewers(TextToInt(parameters, 0));
        return false;
    }
    if (cmd == QLatin1String("SHOWERROR")) {
        // SHOWERROR also takes "|" as the separator: "17|Disk full" gives number 17 and text "Disk
        // full".
        const NumberedText message = splitNumberedText(parameters, QStringLiteral(";|"));
        ShowError(message.number, message.text, nullptr, true);
        return true;
    }
    if (cmd == QLatin1String("SHOWWARNING")) {
        const NumberedText message = splitNumberedText(parameters, QStringLiteral(";"));
        ShowWarning(message.number, message.text, nullptr, true);
        return true;
    }
    if (cmd == QLatin1String("SHOWINFO")) {
        const NumberedText message = splitNumberedText(parameters, QStringLiteral(";"));
        ShowInfo(message.number, message.text, nullptr, false);
        return true;
    }
    if (cmd == QLatin1String("HELP")) {
        traceHelp(parameters.trimmed());
        return false;
    }
    if (cmd == QLatin1String("SHOWHANDLERLIST")) {
        traceHandlerList();
        return true;
    }
    return false;
}

void TMessageController::traceHelp(const QString &prefix)
{
    // A copy is walked, since the Trace calls below may dispatch and change entries_.
    std::vector<Entry> snapshot;
    {
        QMutexLocker locker(&handlerLock_);
        snapshot = entries_;
    }
    for (const Entry &entry : snapshot) {
        // The prefix is compared case-insensitively; an empty prefix lists every live handler
        // name.
        if (!entry.handler || !entry.name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        QMutexLocker locker(&handlerLock_);
        // The handler may have gone while an earlier help line was dispatched.
        const bool alive = std::any_of(entries_.begin(), entries_.end(),
                                       [&](const Entry &live) { return live.handler == entry.handler; });
        if (!alive)
            continue;
        Trace(QStringLiteral("Help for handler:") + entry.name + QStringLiteral("  class:") +
                  entry.handler->ClassName(),
              kHelpSource, TRACE_CMD, LOG_NONE);
        Trace(QString(44, QLatin1Char('-')), kHelpSource, TRACE_CMD, LOG_NONE);
        const QStringList items = WordList(entry.handler->Help(0), QStringLiteral("|"));
        for (const QString &item : items)
            Trace(QStringLiteral("   ") + item, kHelpSource, TRACE_CMD, LOG_NONE);
        Trace(QString(), kHelpSource, TRACE_CMD, LOG_NONE);
    }
}

void TMessageController::traceHandlerList()
{
    std::vector<Entry> snapshot;
    {
        QMutexLocker locker(&handlerLock_);
        snapshot = entries_;
    }
    // Each live name is traced with its handler's class name passed as the trace source.
    Trace(QStringLiteral("------------- Handler List ---------------"), QString(), TRACE_INFO, LOG_NONE);
    for (const Entry &entry : snapshot) {
        QMutexLocker locker(&handlerLock_);
        const bool alive = std::any_of(entries_.begin(), entries_.end(),
                                       [&](const Entry &live) { return live.handler == entry.handler; });
        if (alive)
            Trace(entry.name, entry.handler->ClassName(), TRACE_INFO, LOG_NONE);
    }
}

// ---------------------------------------------------------------- free functions

TMessageController *MessageController()
{
    return globalController.load();
}

bool RegisterHandler(IMessageHandler *handler, const QString &names)
{
    // False only without a controller; registration itself reports no failure.
    TMessageController *controller = MessageController();
    if (!controller)
        return false;
    controller->RegisterHandler(handler, names);
    return true;
}

void UnregisterHandler(IMessageHandler *handler)
{
    if (TMessageController *controller = MessageController())
        controller->UnregisterHandler(handler);
}

bool SendCommandFull(const QString &handlers, const QString &command, const QString &parameters, QString &result)
{
    TMessageController *controller = MessageController();
    // False both when no controller exists and when no handler took the command.
    return controller && controller->ExecCommand(handlers, command, parameters, result);
}

bool SendCommand(const QString &handlers, const QString &command, const QString &parameters)
{
    QString result;
    return SendCommandFull(handlers, command, parameters, result);
}

bool SendCommandLine(const QString &handlers, const QString &line, QString &result)
{
    // The line holds only command and parameters, as in "SAVE 5"; the handlers come separately.
    const CommandLineParts parts = SplitCommandLine(line);
    return SendCommandFull(handlers, parts.command, parts.parameters, result);
}

bool SendCommandLine(const QString &handlers, const QString &line)
{
    QString result;
    return SendCommandLine(handlers, line, result);
}

bool PostLine(const QString &line, bool queued, const void *sender, int waitMilliseconds, const QString &replyAddress)
{
    TMessageController *controller = MessageController();
    if (!controller)
        return false;
    // A queued post returns at once, after an optional sleep of the calling thread that does not
    // wait for the command; a direct post runs synchronously, ignores sender and reply address,
    // and returns true whether or not any handler took it.
    if (queued) {
        controller->PostQueued(line, sender, replyAddress);
        if (waitMilliseconds > 0)
            QThread::msleep(static_cast<unsigned long>(waitMilliseconds));
        return true;
    }
    const CommandAddress address = ResolveAddress(line);
    SendCommandLine(address.handler, address.line);
    return true;
}

bool PostLines(const QString &text, bool queued, const QString &separators, const void *sender)
{
    if (!MessageController())
        return false;
    // Each line is posted on its own; the results of direct posts are dropped.
    const QStringList lines = WordList(text, separators);
    for (const QString &line : lines)
        PostLine(line, queued, sender, 0, QString());
    return true;
}

CommandAddress ResolveAddress(const QString &line)
{
    QString text = line;
    // Only an address at the front is rewritten: braces further on belong to
    // the parameters (message box options) and must reach the handler intact.
    if (text.startsWith(QLatin1Char('{')) && text.contains(QLatin1Char('}'))) {
        // "{EDIT}SAVE 5" becomes "@EDIT.SAVE 5"; only the first "}" is replaced.
        text[0] = QLatin1Char('@');
        text[text.indexOf(QLatin1Char('}'))] = QLatin1Char('.');
    }
    if (text.startsWith(QLatin1Char('@'))) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        // The handler name is cut to 254 characters like names in a dispatch; "@EDIT" without a
        // dot falls through and the whole text goes to "*".
        if (dot >= 1)
            return {text.mid(1, dot - 1).left(kMaxNameLength), text.mid(dot + 1)};
    }
    // "*" is a star with an empty prefix, so every registered name matches and the handlers are
    // asked in registration order until one handles.
    return {QStringLiteral("*"), text};
}

CommandLineParts SplitCommandLine(const QString &line)
{
    qsizetype start = 0;
    // Only blanks are skipped, not tabs; the parameters keep everything after the first blank that
    // follows the command word, further blanks included.
    while (start < line.size() && line.at(start) == QLatin1Char(' '))
        ++start;
    const qsizetype blank = line.indexOf(QLatin1Char(' '), start);
    if (blank < 0)
        return {line.mid(start), QString()};
    return {line.mid(start, blank - start), line.mid(blank + 1)};
}

int DelaySteps(const QString &parameters)
{
    const int milliseconds = TextToInt(parameters.trimmed(), 0);
    // Integer division: 250 gives 2 steps (200 ms) and 99 gives none; zero, negative or
    // non-numeric text gives 0.
    return milliseconds > 0 ? milliseconds / 100 : 0;
}
