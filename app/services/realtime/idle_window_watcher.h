#pragma once

#include "services/realtime/idle_lifecycle_source.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace tamiro {

// Feeds IdleLifecycleSource from the main window: the application state and the window's
// visibility become lifecycle changes, and user input on the window (pointer press or drag,
// wheel, keys, touch) counts as activity. Input is only observed, never consumed.
//
// The application root creates one for its window:  new IdleWindowWatcher(window, window);
class IdleWindowWatcher : public QObject {
    Q_OBJECT
public:
    // `source`: null means IdleLifecycleSource::instance().
    explicit IdleWindowWatcher(QWindow *window, QObject *parent = nullptr,
                               IdleLifecycleSource *source = nullptr);
    ~IdleWindowWatcher() override;

    // Whether this event counts as the user's activity.
    static bool isActivity(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QPointer<QWindow> m_window;
    QPointer<IdleLifecycleSource> m_source;
};

} // namespace tamiro
