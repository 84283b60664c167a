/*
 * Turns SIGTERM and SIGHUP into a Qt signal through a pipe: the handler records the first signal
 * number in an atomic, starts the alarm for the time limit and writes one byte to a non-blocking
 * pipe. A QSocketNotifier on the reading end calls readPipe in the event loop, which emits
 * Received. A second signal, or SIGALRM after the limit, restores the default action and raises
 * the first signal again. The state lives at file level so the handlers can reach it, and a flag
 * allows one watcher at a time.
 */
#include "core/Zeb_SignalWatcher.h"

#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What the handlers use: lock-free atomics and plain values set before the
// handlers are installed; nothing that allocates or locks.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<bool> watcherInstalled{false};
std::atomic<int> firstSignal{0};
int timeLimit = 0;
int pipeEnds[2] = {-1, -1};

struct sigaction previousTerm {};
struct sigaction previousHup {};
struct sigaction previousAlarm {};

void writeNote(const char *text)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// The signal's default action; a handler of the same signal sees it
// delivered as soon as it returns.
void endWith(int signalNumber)
{
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signalNumber, &standard, nullptr);
    ::raise(signalNumber);
}

void onSignal(int signalNumber)
{
    int none = 0;
    // Succeeds only while firstSignal is still 0, so only the first signal is queued for the event
    // loop.
    if (!firstSignal.compare_exchange_strong(none, signalNumber)) {
        writeNote("Second request to end: the program ends at once.\n");
        endWith(signalNumber);
        return;
    }
    if (timeLimit > 0)
        ::alarm(static_cast<unsigned>(timeLimit));
    // write may change errno, and the interrupted code may be reading it.
    const int savedErrno = errno;
    // One byte holds the signal number, for example 15 for SIGTERM.
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

void onAlarm(int)
{
    const int signalNumber = firstSignal.load();
    // An alarm before any end request is not the time limit and is ignored.
    if (signalNumber == 0)
        return;
    writeNote("The end sequence took too long: the program ends at once.\n");
    endWith(signalNumber);
}

void install(int signalNumber, void (*handler)(int), struct sigaction *previous)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, previous);
}

} // namespace

TSignalWatcher::TSignalWatcher(int timeLimitSeconds, QObject *parent) : QObject(parent)
{
    // exchange returns the previous flag: true means another watcher exists, installed_ stays
    // false and the destructor does nothing.
    if (watcherInstalled.exchange(true))
        return;
    // Non-blocking ends keep the handler's write and the read loop in readPipe from ever waiting.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        watcherInstalled.store(false);
        return;
    }
    firstSignal.store(0);
    timeLimit = std::max(timeLimitSeconds, 0);
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TSignalWatcher::readPipe);
    if (timeLimit > 0)
        install(SIGALRM, onAlarm, &previousAlarm);
    // The handlers come last, after the pipe and notifier they write to exist.
    install(SIGTERM, onSignal, &previousTerm);
    install(SIGHUP, onSignal, &previousHup);
    installed_ = true;
}

TSignalWatcher::~TSignalWatcher()
{
    if (!installed_)
        return;
    ::sigaction(SIGHUP, &previousHup, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    if (timeLimit > 0) {
        ::alarm(0);
        ::sigaction(SIGALRM, &previousAlarm, nullptr);
    }
    delete notifier_;
    for (int &end : pipeEnds) {
        ::close(end);
        end = -1;
    }
    watcherInstalled.store(false);
}

QString TSignalWatcher::SignalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signalNumber);
    }
}

void TSignalWatcher::readPipe()
{
    char bytes[16];
    int signalNumber = 0;
    ssize_t count = 0;
    // Drains every pending byte so the notifier does not fire again; only the first byte counts,
    // because later signals end the process.
    while ((count = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0) {
        if (signalNumber == 0)
            signalNumber = bytes[0];
    }
    if (signalNumber != 0)
        emit Received(signalNumber);
}
