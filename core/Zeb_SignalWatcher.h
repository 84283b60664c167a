#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// SIGTERM (shutdown, logout, a service manager) and SIGHUP (the terminal or
// the session went away) as an event of the event loop: the handler itself
// only writes the signal number into a pipe, whose reading end the event loop
// watches. The first of them starts a time limit for the end of the process;
// a second one, or the end of that time, ends the process at once with the
// signal's default action, so that a hanging end sequence never keeps the
// machine from shutting down. Only one watcher can be installed at a time.
class TSignalWatcher : public QObject {
    Q_OBJECT
public:
    // Installs the handlers (sigaction) for SIGTERM, SIGHUP and, for the time
    // limit, SIGALRM. A limit of 0 seconds or less sets no limit.
    explicit TSignalWatcher(int timeLimitSeconds, QObject *parent = nullptr);
    // Puts the previous handlers back and stops a running time limit.
    ~TSignalWatcher() override;
    TSignalWatcher(const TSignalWatcher &) = delete;
    TSignalWatcher &operator=(const TSignalWatcher &) = delete;

    // False when another watcher was installed already or the pipe could not be made.
    bool Installed() const { return installed_; }

    // "SIGTERM", "SIGHUP", or "signal <n>".
    static QString SignalName(int signalNumber);

signals:
    // The first SIGTERM or SIGHUP, delivered by the event loop of the watcher's thread.
    void Received(int signalNumber);

private:
    void readPipe();

    bool installed_ = false;
    QSocketNotifier *notifier_ = nullptr;
};
