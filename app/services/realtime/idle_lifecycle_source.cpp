/*
 * Reduces application and window facts to one lifecycle state and signals it only when it differs
 * from the stored one, which starts as Resumed.
 */
#include "idle_lifecycle_source.h"

namespace tamiro {

IdleLifecycleSource::IdleLifecycleSource(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<AppLifecycleState>();
}

IdleLifecycleSource *IdleLifecycleSource::instance()
{
    static IdleLifecycleSource source;
    return &source;
}

AppLifecycleState IdleLifecycleSource::fromPlatform(Qt::ApplicationState applicationState,
                                                    bool windowShown, bool windowMinimized)
{
    // The window is tested before the application state, so an active application whose window is
    // minimised gives Hidden, not Resumed.
    if (!windowShown || windowMinimized)
        return AppLifecycleState::Hidden;
    switch (applicationState) {
    case Qt::ApplicationActive:
        return AppLifecycleState::Resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::Inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::Hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::Paused;
    }
    return AppLifecycleState::Inactive;
}

void IdleLifecycleSource::setState(AppLifecycleState state)
{
    if (state == m_state)
        return;
    // Stored before the signal goes out, so a listener that calls state() already reads the new
    // value.
    m_state = state;
    emit stateChanged(state);
}

} // namespace tamiro
