#pragma once

#include <QObject>

namespace tamiro {

// The application lifecycle as the idle detector sees it.
enum class AppLifecycleState {
    Detached, // no window any more
    Resumed,  // window shown and active
    Inactive, // shown but without focus
    Hidden,   // minimised or hidden (to the tray)
    Paused,   // suspended by the platform
};

// The process-wide source of lifecycle changes and user input for IdleDetector. The
// platform side (the main window, see IdleWindowWatcher) feeds it; detectors listen to it.
// Tests create their own instance and hand it to the detector.
class IdleLifecycleSource : public QObject {
    Q_OBJECT
public:
    explicit IdleLifecycleSource(QObject *parent = nullptr);

    static IdleLifecycleSource *instance();

    // The lifecycle state for the platform's application state and the main window: a
    // minimised or hidden window means hidden; otherwise an active application is resumed, an
    // unfocused one inactive, a suspended one paused.
    static AppLifecycleState fromPlatform(Qt::ApplicationState applicationState, bool windowShown,
                                          bool windowMinimized);

    AppLifecycleState state() const { return m_state; }
    // Tells listeners of a change (only of a real one).
    void setState(AppLifecycleState state);
    void setPlatformState(Qt::ApplicationState applicationState, bool windowShown,
                          bool windowMinimized)
    {
        setState(fromPlatform(applicationState, windowShown, windowMinimized));
    }

    // User input anywhere in the application (pointer press or drag, wheel, key, composer
    // typing).
    void reportActivity() { emit activity(); }

signals:
    void stateChanged(tamiro::AppLifecycleState state);
    void activity();

private:
    AppLifecycleState m_state = AppLifecycleState::Resumed;
};

} // namespace tamiro
