/*
 * Any application or window signal leads to update(), which works the whole state out from current
 * values, so it does not matter which signal came first. Input takes a separate path through the
 * event filter and never changes the lifecycle state. The window's destruction bypasses update()
 * and sets Detached directly.
 */
#include "idle_window_watcher.h"

#include <QGuiApplication>
#include <QMouseEvent>

namespace tamiro {

IdleWindowWatcher::IdleWindowWatcher(QWindow *window, QObject *parent, IdleLifecycleSource *source)
    : QObject(parent)
    , m_window(window)
    , m_source(source ? source : IdleLifecycleSource::instance())
{
    // The cast gives null under a plain QCoreApplication; the window's own signals then still
    // drive the updates.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &IdleWindowWatcher::update);
    if (m_window) {
        connect(m_window, &QWindow::visibilityChanged, this, &IdleWindowWatcher::update);
        connect(m_window, &QWindow::windowStateChanged, this, &IdleWindowWatcher::update);
        // QObject emits destroyed before it deletes its children, so a watcher parented to the
        // window is still alive to report this.
        connect(m_window, &QObject::destroyed, this, [this] {
            if (m_source)
                m_source->setState(AppLifecycleState::Detached);
        });
        m_window->installEventFilter(this);
    }
}

IdleWindowWatcher::~IdleWindowWatcher()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

bool IdleWindowWatcher::isActivity(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
        return true;
    case QEvent::MouseMove:
        // Moving the mouse over the window without a button held is not activity.
        return static_cast<const QMouseEvent *>(event)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

bool IdleWindowWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && m_source && isActivity(event))
        m_source->reportActivity();
    return false;
}

void IdleWindowWatcher::update()
{
    if (!m_window || !m_source)
        return;
    const QWindow::Visibility visibility = m_window->visibility();
    const bool shown = m_window->isVisible() && visibility != QWindow::Hidden;
    // Visibility is a single value while the window states are flags, so the mask also catches a
    // window that is both maximised and minimised.
    const bool minimized =
        visibility == QWindow::Minimized || (m_window->windowStates() & Qt::WindowMinimized);
    m_source->setPlatformState(QGuiApplication::applicationState(), shown, minimized);
}

} // namespace tamiro
