#pragma once

// Runs the event loop until a condition holds, for benchmarks: the loop sleeps in its own wait
// (so that the thread's CPU time is the work being measured, not polling), and a short tick
// wakes it for conditions that change on other threads or in another process.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace tamiro::bench {

// True once `done` holds; false when `timeoutMs` passed first.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace tamiro::bench
