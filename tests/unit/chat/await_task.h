#pragma once

// Runs a task to its end from a test, rethrowing its failure. (QCoro::waitFor never returns
// when a task fails before its first suspension.)

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>

#include <exception>
#include <optional>
#include <stdexcept>

namespace tamiro::test {

template <class T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 20000)
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [](QCoro::Task<T> t, std::optional<T> &r, std::exception_ptr &e,
                     bool &d) -> QCoro::Task<> {
        try {
            r = co_await std::move(t);
        } catch (...) {
            e = std::current_exception();
        }
        d = true;
    };
    runner(std::move(task), result, error, done);
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (error)
        std::rethrow_exception(error);
    if (!done)
        throw std::runtime_error("task did not finish in time");
    return std::move(*result);
}

inline void awaitTask(QCoro::Task<> task, int timeoutMs = 20000)
{
    auto wrap = [](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    awaitTask<bool>(wrap(std::move(task)), timeoutMs);
}

} // namespace tamiro::test
