#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace tamiro {

// Whether a folded job runs, and whether it was asked for again meanwhile.
struct FoldedRun {
    bool running = false;
    bool again = false;
};

// Runs `job` (a callable returning a QCoro::Task<>) one at a time: asked while it runs, it runs
// once more after that run, however often it was asked meanwhile. A burst of triggers (events
// from a busy room, a slow server) thus costs the run in flight and one after it. `state`
// belongs to `owner`; once the owner is gone, nothing of it is touched again.
template <class Job> QCoro::Task<> runFolded(QObject *owner, FoldedRun &state, Job job)
{
    if (state.running) {
        state.again = true;
        co_return;
    }
    QPointer guard(owner);
    state.running = true;
    do {
        state.again = false;
        co_await job();
        if (!guard)
            co_return;
    } while (state.again);
    state.running = false;
}

} // namespace tamiro
