#pragma once

// Runs a coroutine task to its end from a test and hands back its result, or rethrows its
// failure. QCoro::waitFor of QCoro 0.8 never returns when the task throws before its first
// suspension; this one does, and it gives up after `timeout` instead of hanging the test.

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace tamiro::testing {

// The task did not finish in time. Not a std::runtime_error, so a test that expects the task
// to fail with one cannot pass by timing out.
class TaskTimeout : public std::exception {
public:
    const char *what() const noexcept override { return "task did not finish in time"; }
};

template <class T>
T await(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    // Shared with the runner: it may still finish after a time-out, when this frame is gone.
    struct State {
        QEventLoop loop;
        bool done = false;
        std::optional<Stored> result;
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>();
    [](QCoro::Task<T> t, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                s->result.emplace(true);
            } else {
                s->result.emplace(co_await std::move(t));
            }
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
        s->loop.quit();
    }(std::move(task), state);
    if (!state->done) {
        QTimer::singleShot(timeout, &state->loop, &QEventLoop::quit);
        state->loop.exec();
    }
    if (state->error)
        std::rethrow_exception(state->error);
    if (!state->done)
        throw TaskTimeout();
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}

} // namespace tamiro::testing
