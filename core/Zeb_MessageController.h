#pragma once

#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

class QTimer;
class tBoolean;
class tIniVarFile;

// A receiver of bus commands. Handlers live as long as their owner object and
// are never reference-counted by the bus.
class IMessageHandler {
public:
    virtual ~IMessageHandler() = default;
    // True means handled: the dispatch stops. `result` may carry an answer.
    virtual bool Execute(const QString &command, const QString &parameters, QString &result) = 0;
    // The implementing class's name (handler list and help output).
    virtual QString ClassName() const = 0;
    // Help items separated by "|".
    virtual QString Help(int index) const;
    // Called by the bus for every name registered for this handler, in order.
    virtual void HandlerNameAdded(const QString &name);
};

// Base of plain objects that take part in the bus. Unregisters itself when
// destroyed; a subclass whose Execute may run on another thread than its
// destructor should unregister in its own destructor.
class TAbstractHandler : public IMessageHandler {
public:
    TAbstractHandler() = default;
    ~TAbstractHandler() override;
    TAbstractHandler(const TAbstractHandler &) = delete;
    TAbstractHandler &operator=(const TAbstractHandler &) = delete;

    QString ClassName() const override;
    void HandlerNameAdded(const QString &name) override;

    // Registers the names (separated by any of ",; ") on the bus.
    void RegisterHandler(const QString &names);
    QString Name() const { return name_; }
    QString PrimaryName() const { return primaryName_; }

private:
    QString name_;
    QString primaryName_;
};

// One queued command.
struct TCMDDescriptor {
    QString Handler;
    QString Command;
    QString Parameters;
    const void *Sender = nullptr; // only its presence matters: a reply needs a sender
    QString ReplyHandler;
    QString ReplyCommand;
    QString Result;
};

// The process-wide command bus. Created on the main thread; its queue is
// worked off there by a 10 ms timer that runs only while commands wait. One
// turn runs for a few milliseconds at most, then the event loop runs and the
// queue goes on at its next turn, so a flood of posts cannot starve the window.
class TMessageController : public QObject, public TAbstractHandler {
    Q_OBJECT
public:
    // The variables [DEBUG] MessageCtrlLog, BeepOnError and ShowTraceError are
    // created in `variables` (the global ini variable file when null and
    // present). The new controller becomes the global one.
    explicit TMessageController(tIniVarFile *variables = nullptr);
    ~TMessageController() override;

    void RegisterHandler(IMessageHandler *handler, const QString &names);
    void UnregisterHandler(IMessageHandler *handler);

    bool ExecCommand(const QString &handlers, const QString &command, const QString &parameters, QString &result);
    // Appends a command line to the queue; callable from any thread.
    void PostQueued(const QString &line, const void *sender, const QString &replyAddress);
    // One turn of the queue (the timer event): commands in posting order, at
    // least one, until the queue is empty or the turn's time is used up; the
    // rest then runs at the event loop's next turn. Public so that tests can
    // run a turn without waiting for the timer.
    void ProcessQueue();

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString ClassName() const override;
    QString Help(int index) const override;

    QString CurrentName() const;
    QStringList Names() const;
    int QueuedCount() const;
    bool CommandLogOn() const;
    QString FileName() const { return fileName_; }
    int InstanceNumber() const { return instanceNumber_; }
    QTimer *Timer() const { return timer_; }

private:
    struct Entry {
        QString name;
        QString foldedName;
        IMessageHandler *handler;
    };

    void createVariables(tIniVarFile *variables);
    void armTimer();
    void runQueued(TCMDDescriptor &descriptor);
    void continueQueue();
    bool dispatchName(const QString &name, const QString &command, const QString &parameters, QString &result,
                      bool *matched);
    void compactEntries();
    void traceHelp(const QString &prefix);
    void traceHandlerList();

    QString fileName_;
    mutable QRecursiveMutex handlerLock_;
    std::vector<Entry> entries_; // registration order; null handler = removed during a dispatch
    int dispatchDepth_ = 0;
    bool entriesRemoved_ = false;
    QString currentName_;

    mutable QMutex queueLock_;
    std::deque<std::unique_ptr<TCMDDescriptor>> queue_;
    QTimer *timer_ = nullptr;
    std::atomic<bool> timerArmed_{false};
    bool processingQueue_ = false;
    int instanceNumber_ = 0;

    std::vector<std::unique_ptr<tBoolean>> ownVariables_;
    tBoolean *messageCtrlLog_ = nullptr;
};

// The global controller; null before it is created and after it is freed.
TMessageController *MessageController();

// Free forms; all return false and do nothing when the controller does not exist.
bool RegisterHandler(IMessageHandler *handler, const QString &names);
void UnregisterHandler(IMessageHandler *handler);
bool SendCommand(const QString &handlers, const QString &command, const QString &parameters);
bool SendCommandFull(const QString &handlers, const QString &command, const QString &parameters, QString &result);
bool SendCommandLine(const QString &handlers, const QString &line);
bool SendCommandLine(const QString &handlers, const QString &line, QString &result);
bool PostLine(const QString &line, bool queued, const void *sender = nullptr, int waitMilliseconds = 0,
              const QString &replyAddress = QString());
bool PostLines(const QString &text, bool queued, const QString &separators, const void *sender = nullptr);

// The handler and the rest of a posted line: "@HANDLER.COMMAND params" and
// "{HANDLER}COMMAND params" address HANDLER; anything else is for "*".
struct CommandAddress {
    QString handler;
    QString line;
};
CommandAddress ResolveAddress(const QString &line);

// Command word and parameters of a command line (leading blanks skipped).
struct CommandLineParts {
    QString command;
    QString parameters;
};
CommandLineParts SplitCommandLine(const QString &line);

// Number of 100 ms steps that "DELAY <parameters>" sleeps.
int DelaySteps(const QString &parameters);
