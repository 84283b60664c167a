#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QJSEngine;

// Stops a script that runs too long: while armed, a thread of its own waits
// for the time limit and then interrupts the engine (the engine ends the
// running code with an error). One watchdog serves one engine.
class ScriptWatchdog {
public:
    explicit ScriptWatchdog(QJSEngine *engine);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog &) = delete;
    ScriptWatchdog &operator=(const ScriptWatchdog &) = delete;

    // Starts timing a run; limitMs <= 0 means no limit.
    void arm(int limitMs);
    // Ends the timing; true when the run was interrupted. The engine is
    // ready for the next run afterwards.
    bool disarm();

private:
    void watch();

    QJSEngine *engine;
    std::mutex mutex;
    std::condition_variable wake;
    bool armed = false;
    bool fired = false;
    bool stopping = false;
    unsigned generation = 0;
    std::chrono::steady_clock::time_point deadline;
    std::thread thread;
};
