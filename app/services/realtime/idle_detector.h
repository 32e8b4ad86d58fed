#pragma once

#include "services/realtime/idle_lifecycle_source.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace tamiro {

// Decides whether the user of this device is away: after ten minutes without input, or as
// soon as the application leaves the foreground (window minimised or hidden). Coming back to
// the foreground, or input while in the foreground, makes the user present again at once. A
// window that is merely unfocused keeps counting towards the idle limit.
class IdleDetector : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool away READ isAway NOTIFY awayChanged)
public:
    static constexpr std::chrono::milliseconds defaultIdleThreshold{600000};

    // `lifecycle`: where lifecycle changes and input come from; null means the process-wide
    // IdleLifecycleSource::instance().
    explicit IdleDetector(std::chrono::milliseconds idleThreshold = defaultIdleThreshold,
                          IdleLifecycleSource *lifecycle = nullptr, QObject *parent = nullptr);
    ~IdleDetector() override;

    // Starts observing the lifecycle and input, and starts the idle timer.
    void start();
    // Input from the user. Only counts in the foreground.
    Q_INVOKABLE void recordActivity();
    void handleLifecycleChange(tamiro::AppLifecycleState state);
    // Stops observing and timing; `awayChanged` is not emitted any more.
    void dispose();

    bool isAway() const { return m_away; }
    bool isForeground() const { return m_foreground; }
    bool isIdleTimerActive() const { return m_idleTimer.isActive(); }

signals:
    // Only on a real change.
    void awayChanged(bool away);

private:
    void restartTimer();
    void setAway(bool away);

    QPointer<IdleLifecycleSource> m_lifecycle;
    QTimer m_idleTimer;
    bool m_away = false;
    bool m_foreground = true;
    bool m_disposed = false;
    QMetaObject::Connection m_stateConnection;
    QMetaObject::Connection m_activityConnection;
};

} // namespace tamiro
