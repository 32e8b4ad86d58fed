/*
 * Forwards the caption strip's requests to a QWindow and mirrors whether that window is maximised.
 * State changes arrive through the window's own signal in refresh(), which emits only when the
 * mirrored flag flips, so extra calls stay silent.
 */
#include "window_controller.h"

namespace tamiro {

WindowController::WindowController(QObject *parent)
    : QObject(parent)
{
}

void WindowController::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    // Dropped before the pointer changes, or the old window would go on triggering refresh() after
    // it is no longer tracked.
    disconnect(m_stateConnection);
    m_window = window;
    if (m_window) {
        m_stateConnection =
            connect(m_window, &QWindow::windowStateChanged, this, &WindowController::refresh);
    }
    emit windowChanged();
    refresh();
}

void WindowController::refresh()
{
    // No window counts as not maximised, so detaching a maximised one also emits maximizedChanged.
    const bool maximized = m_window && (m_window->windowStates() & Qt::WindowMaximized);
    if (maximized == m_maximized)
        return;
    m_maximized = maximized;
    emit maximizedChanged();
}

void WindowController::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

void WindowController::toggleMaximized()
{
    if (!m_window)
        return;
    if (m_window->windowStates() & Qt::WindowMaximized)
        m_window->showNormal();
    else
        m_window->showMaximized();
    // Some platforms (offscreen among them) change the state without a notification.
    refresh();
}

void WindowController::requestClose()
{
    if (m_window)
        m_window->close();
}

void WindowController::startMove()
{
    if (m_window)
        m_window->startSystemMove();
}

} // namespace tamiro
