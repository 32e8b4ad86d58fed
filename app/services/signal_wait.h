#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>

namespace tamiro {

namespace signal_wait_detail {

// What one wait shares with the connections that may end it. The signal, the time limit and
// the object going away race to settle it; only the first counts, and it resumes the waiting
// coroutine once, from the event loop (never from inside the emitter's signal): as a queued
// call on the object while it lives, so that the object's owner can deliver it at once with
// QCoreApplication::sendPostedEvents(object, QEvent::MetaCall). Connections hold the state
// weakly, the queued resumption strongly, so a late signal or timer never touches a wait that
// is over.
struct State {
    QPointer<QObject> object;
    std::coroutine_handle<> waiter;
    bool settled = false;
    bool arrived = false;
    QMetaObject::Connection signalConnection;
    QMetaObject::Connection destroyedConnection;
    QTimer timer;

    ~State()
    {
        QObject::disconnect(signalConnection);
        QObject::disconnect(destroyedConnection);
    }

    static void settle(const std::shared_ptr<State> &state, bool signalArrived)
    {
        if (state->settled)
            return;
        state->settled = true;
        state->arrived = signalArrived;
        QObject::disconnect(state->signalConnection);
        state->timer.stop();
        resumeLater(state, state->object ? state->object.data() : QCoreApplication::instance());
    }

    // A resumption queued on an object that is then destroyed would be dropped with it.
    static void objectDestroyed(const std::shared_ptr<State> &state)
    {
        if (!state->settled)
            settle(state, false);
        else if (state->waiter)
            resumeLater(state, QCoreApplication::instance());
    }

    static void resumeLater(const std::shared_ptr<State> &state, QObject *context)
    {
        QMetaObject::invokeMethod(
            context,
            [state] {
                if (std::coroutine_handle<> waiter = std::exchange(state->waiter, {}))
                    waiter.resume();
            },
            Qt::QueuedConnection);
    }
};

} // namespace signal_wait_detail

// `co_await waitForSignal(object, &T::signal, limit)`: true when the signal came, false when
// the limit passed first or the object went away. QCoro's own timed signal wait can resume
// its coroutine a second time, after the frame is gone, when the signal and the time limit
// land in the same turn of the event loop; this one cannot.
template <typename T, typename Signal> class SignalWait {
public:
    SignalWait(T *object, Signal signal, std::chrono::milliseconds limit)
        : m_object(object)
        , m_signal(signal)
        , m_limit(limit)
    {
    }

    bool await_ready() const noexcept { return m_object.isNull(); }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        using signal_wait_detail::State;
        const std::shared_ptr<State> state = m_state;
        state->object = m_object.data();
        state->waiter = waiter;
        const std::weak_ptr<State> weak = state;
        const auto settleWith = [weak](bool arrived) {
            if (const std::shared_ptr<State> live = weak.lock())
                State::settle(live, arrived);
        };
        state->signalConnection = QObject::connect(m_object.data(), m_signal, m_object.data(),
                                                   [settleWith](auto &&...) { settleWith(true); });
        state->destroyedConnection = QObject::connect(m_object.data(), &QObject::destroyed, [weak] {
            if (const std::shared_ptr<State> live = weak.lock())
                State::objectDestroyed(live);
        });
        QObject::connect(&state->timer, &QTimer::timeout, [settleWith] { settleWith(false); });
        state->timer.setSingleShot(true);
        state->timer.start(m_limit);
    }

    bool await_resume() const noexcept { return m_state->arrived; }

private:
    QPointer<T> m_object;
    Signal m_signal;
    std::chrono::milliseconds m_limit;
    std::shared_ptr<signal_wait_detail::State> m_state =
        std::make_shared<signal_wait_detail::State>();
};

template <typename T, typename Signal>
SignalWait<T, Signal> waitForSignal(T *object, Signal signal, std::chrono::milliseconds limit)
{
    return SignalWait<T, Signal>(object, signal, limit);
}

} // namespace tamiro
