#include "platform/window/frame_incubation_controller.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimerEvent>

#include <algorithm>

namespace tamiro {

FrameIncubationController::FrameIncubationController(QQuickWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    const QScreen *screen = window && window->screen() ? window->screen()
                                                        : QGuiApplication::primaryScreen();
    const qreal rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    m_frameMs = std::max(1, int(1000 / rate));
    m_sliceMs = std::max(1, m_frameMs / 3);
}

void FrameIncubationController::install(QQmlEngine &engine, QQuickWindow &window)
{
    engine.setIncubationController(new FrameIncubationController(&window, &engine));
}

void FrameIncubationController::incubatingObjectCountChanged(int count)
{
    if (count == 0) {
        QObject::disconnect(m_frames);
        m_frames = {};
        m_noFrames.stop();
        return;
    }
    if (!m_frames && m_window) {
        // Queued: the render thread emits this while the GUI thread waits for the sync, and
        // the basic render loop emits it before drawing; either way the work comes after.
        m_frames = connect(m_window, &QQuickWindow::afterSynchronizing, this,
                           &FrameIncubationController::frameSynchronized, Qt::QueuedConnection);
    }
    if (!m_noFrames.isActive())
        waitForFrames();
}

void FrameIncubationController::frameSynchronized()
{
    incubateFor(m_sliceMs);
    if (incubatingObjectCount() > 0)
        waitForFrames();
}

void FrameIncubationController::waitForFrames()
{
    m_noFrames.start(2 * m_frameMs, this);
}

void FrameIncubationController::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_noFrames.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_noFrames.stop();
    incubateFor(2 * m_sliceMs);
    if (incubatingObjectCount() > 0)
        m_noFrames.start(m_sliceMs, this);
}

} // namespace tamiro
