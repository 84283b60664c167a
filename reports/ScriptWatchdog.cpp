/*
 * Times script runs on a thread of its own: arm stores a deadline and starts a new generation, and
 * watch sleeps until that deadline. A newer generation or stopping wakes it early, and an expiry
 * interrupts the engine. disarm reports whether that happened and clears the engine's interrupt
 * flag. One mutex guards every shared field.
 */
#include "reports/ScriptWatchdog.h"

#include <QJSEngine>

ScriptWatchdog::ScriptWatchdog(QJSEngine *engine) : engine(engine), thread([this] { watch(); })
{
}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void ScriptWatchdog::arm(int limitMs)
{
    if (limitMs <= 0)
        return;
    {
        std::lock_guard lock(mutex);
        armed = true;
        fired = false;
        ++generation;
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    }
    wake.notify_all();
}

bool ScriptWatchdog::disarm()
{
    bool interrupted = false;
    {
        std::lock_guard lock(mutex);
        interrupted = fired;
        armed = false;
        fired = false;
        ++generation;
    }
    wake.notify_all();
    if (interrupted)
        engine->setInterrupted(false);
    return interrupted;
}

void ScriptWatchdog::watch()
{
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (!armed) {
            wake.wait(lock);
            continue;
        }
        // Remembering the generation lets a re-arm or disarm during the wait cancel this deadline
        // instead of firing it.
        const unsigned run = generation;
        if (wake.wait_until(lock, deadline, [&] { return stopping || generation != run; }))
            continue;
        fired = true;
        armed = false;
        engine->setInterrupted(true);
    }
}
