/*
 * Derives one away flag from a single-shot idle timer and the application's lifecycle state. Input
 * and a return to the foreground clear the flag and restart the timer; leaving the foreground sets
 * it and stops the timer. dispose() is final: start() does nothing afterwards.
 */
#include "idle_detector.h"

namespace tamiro {

IdleDetector::IdleDetector(std::chrono::milliseconds idleThreshold, IdleLifecycleSource *lifecycle,
                           QObject *parent)
    : QObject(parent)
    , m_lifecycle(lifecycle ? lifecycle : IdleLifecycleSource::instance())
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idleThreshold);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { setAway(true); });
}

IdleDetector::~IdleDetector()
{
    dispose();
}

void IdleDetector::start()
{
    if (m_disposed)
        return;
    // A second start() finds the connection in place and only restarts the timer, so no signal is
    // handled twice.
    if (m_lifecycle && !m_stateConnection) {
        m_stateConnection = connect(m_lifecycle, &IdleLifecycleSource::stateChanged, this,
                                    &IdleDetector::handleLifecycleChange);
        m_activityConnection = connect(m_lifecycle, &IdleLifecycleSource::activity, this,
                                       &IdleDetector::recordActivity);
    }
    restartTimer();
}

void IdleDetector::recordActivity()
{
    // Input in the background must not clear the flag; only Resumed does that.
    if (m_disposed || !m_foreground)
        return;
    setAway(false);
    restartTimer();
}

void IdleDetector::handleLifecycleChange(AppLifecycleState state)
{
    if (m_disposed)
        return;
    switch (state) {
    case AppLifecycleState::Resumed:
        m_foreground = true;
        setAway(false);
        restartTimer();
        break;
    // Losing focus changes nothing, so the running timer keeps its remaining time.
    case AppLifecycleState::Inactive:
        break;
    case AppLifecycleState::Hidden:
    case AppLifecycleState::Paused:
    case AppLifecycleState::Detached:
        m_foreground = false;
        m_idleTimer.stop();
        setAway(true);
        break;
    }
}

void IdleDetector::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    QObject::disconnect(m_stateConnection);
    QObject::disconnect(m_activityConnection);
    m_idleTimer.stop();
}

void IdleDetector::restartTimer()
{
    m_idleTimer.start();
}

void IdleDetector::setAway(bool away)
{
    if (away == m_away)
        return;
    // Stored before the signal, so a slot that calls isAway() sees the new value.
    m_away = away;
    emit awayChanged(away);
}

} // namespace tamiro
