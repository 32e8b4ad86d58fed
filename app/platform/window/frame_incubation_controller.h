#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPointer>
#include <QQmlIncubationController>

class QQmlEngine;
class QQuickWindow;

namespace tamiro {

// Paces the objects QML builds ahead of time (the rows a list makes before they scroll into
// view, and whatever they load) by `window`'s frames.
//
// Without a controller the engine builds everything at once, inside the frame that asks for it.
// Qt's own controller of a window lets that work interleave with frames only while an animation
// runs; a list moved by a touchpad, a wheel or its scroll bar runs none, and Qt then builds in
// stretches of two thirds of a frame that hold the next frame back. This one watches the frames
// themselves: while the window draws, it builds for a third of a frame right after each frame
// is handed to the render thread; once the window has drawn nothing for two frames, it builds
// in the same stretches as Qt, a third of a frame apart so that input is still read.
class FrameIncubationController : public QObject, public QQmlIncubationController {
public:
    explicit FrameIncubationController(QQuickWindow *window, QObject *parent = nullptr);

    // Gives `engine` a controller paced by `window`; the engine owns it.
    static void install(QQmlEngine &engine, QQuickWindow &window);

protected:
    void incubatingObjectCountChanged(int count) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void frameSynchronized();
    void waitForFrames();

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    // Fires when the window has stopped drawing while objects still wait to be built.
    QBasicTimer m_noFrames;
    int m_frameMs = 16;
    int m_sliceMs = 5;
};

} // namespace tamiro
