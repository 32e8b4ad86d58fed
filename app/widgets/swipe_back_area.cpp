/*
 * Turns the mouse and touch events of the window into a horizontal back gesture. watch() keeps
 * this item installed as an event filter on the window it sits in, eventFilter() reduces the
 * events to four phases, and handle() takes a gesture from idle through tracking (pressed on the
 * strip) to dragging. Positions are kept in scene coordinates with their timestamps, so that
 * releaseSpeed() can tell a fling from a slow drag. reset() brings the state back to idle, and it
 * also runs when the item is hidden, disabled or moved to another window.
 */
#include "widgets/swipe_back_area.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTouchEvent>

#include <cmath>

namespace tamiro {

namespace {

// The fling speed is read over the last this many milliseconds of the drag.
constexpr quint64 speedWindowMs = 100;

} // namespace

SwipeBackArea::SwipeBackArea(QQuickItem *parent)
    : QQuickItem(parent)
{
    // With a parent already in a window, the scene change happens inside the base constructor,
    // where this class's itemChange() is not called yet, so the window is picked up here.
    watch(window());
}

SwipeBackArea::~SwipeBackArea()
{
    watch(nullptr);
}

void SwipeBackArea::itemChange(ItemChange change, const ItemChangeData &value)
{
    // value.window is null when the item leaves its window, which takes the filter off. Hiding or
    // disabling the item drops a drag in progress, so distance and dragging do not stay set.
    if (change == ItemSceneChange)
        watch(value.window);
    else if ((change == ItemVisibleHasChanged || change == ItemEnabledHasChanged) &&
             !(isVisible() && isEnabled()))
        reset();
    QQuickItem::itemChange(change, value);
}

void SwipeBackArea::watch(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // m_window is a QPointer: a window that has been destroyed reads as null here and is skipped.
    if (m_window)
        m_window->removeEventFilter(this);
    reset();
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool SwipeBackArea::eventFilter(QObject *watched, QEvent *event)
{
    // Only input reaches m_window: a window on its way out still sends other events, and
    // reading m_window then would treat what is left of it as a QQuickWindow.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::FocusOut:
        if (watched != m_window)
            return false;
        break;
    default:
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press or move counts only with the left button involved, so hovering is ignored. A
        // release passes whatever its button, since buttons() no longer holds the one let go.
        if (mouse->button() != Qt::LeftButton && !(mouse->buttons() & Qt::LeftButton) &&
            event->type() != QEvent::MouseButtonRelease)
            return false;
        const Phase phase = event->type() == QEvent::MouseButtonPress ? Phase::Press
                            : event->type() == QEvent::MouseMove      ? Phase::Move
                                                                      : Phase::Release;
        return handle(phase, mouse->scenePosition(), mouse->timestamp());
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        // first() needs at least one point. Only the first point is followed; further fingers do
        // not change the gesture.
        if (touch->points().isEmpty())
            return false;
        const Phase phase = event->type() == QEvent::TouchBegin    ? Phase::Press
                            : event->type() == QEvent::TouchUpdate ? Phase::Move
                                                                   : Phase::Release;
        return handle(phase, touch->points().first().scenePosition(), touch->timestamp());
    }
    case QEvent::TouchCancel:
    case QEvent::FocusOut:
        // Cancel uses neither position nor time. The event itself goes on to the window.
        handle(Phase::Cancel, {}, 0);
        return false;
    default:
        return false;
    }
}

// Returns true only for moves during a drag, which the event filter then keeps from the window.
// Presses and releases pass through, so a tap works as if the strip were not there.
bool SwipeBackArea::handle(Phase phase, QPointF scenePosition, quint64 timestamp)
{
    switch (phase) {
    case Phase::Press: {
        // A press starts afresh even if the previous gesture never saw its release.
        reset();
        const QPointF local = mapFromScene(scenePosition);
        if (!isVisible() || !isEnabled() || !contains(local))
            return false;
        m_tracking = true;
        m_pressPosition = scenePosition;
        m_samples = {{timestamp, scenePosition.x()}};
        return false;
    }
    case Phase::Move: {
        if (!m_tracking)
            return false;
        m_samples.append({timestamp, scenePosition.x()});
        const QPointF moved = scenePosition - m_pressPosition;
        if (!m_dragging) {
            const int threshold = QGuiApplication::styleHints()->startDragDistance();
            // With a threshold of 10, a move of (6, 12) is vertical and ends tracking until the
            // next press, while (14, 12) goes on as horizontal. A tie counts as vertical.
            if (std::abs(moved.y()) > threshold && std::abs(moved.y()) >= std::abs(moved.x())) {
                m_tracking = false; // a vertical gesture: the page's
                return false;
            }
            if (std::abs(moved.x()) <= threshold)
                return false;
            // Take the drag over: whoever had the press lets it go.
            if (m_window) {
                if (QQuickItem *grabber = m_window->mouseGrabberItem(); grabber && grabber != this)
                    grabber->ungrabMouse();
            }
            // Dragging is set before the distance, and reset() clears them in the opposite order,
            // so listeners see a distance only while dragging is true.
            setDragging(true);
        }
        // Counted from the press, not from where the drag was taken over, so the first value
        // already exceeds the threshold. A drag to the left gives a negative distance, which
        // progress() clamps to 0.
        setDistance(moved.x());
        return true;
    }
    case Phase::Release: {
        if (!m_tracking)
            return false;
        const bool wasDragging = m_dragging;
        if (wasDragging) {
            m_samples.append({timestamp, scenePosition.x()});
            setDistance(scenePosition.x() - m_pressPosition.x());
        }
        // Decided before reset() clears the samples and the distance. Either condition is enough:
        // 60 px at 400 px/s goes back, 100 px at rest does not. The signal comes after the reset,
        // so its handlers find the strip idle.
        const bool goBack =
            wasDragging && (releaseSpeed() > flingSpeed || m_distance > backDistance);
        reset();
        if (goBack)
            emit backRequested();
        // The release still reaches a handler that saw the press, which ends its gesture
        // past the drag threshold without acting.
        return false;
    }
    case Phase::Cancel:
        reset();
        return false;
    }
    return false;
}

// Speed in px/s from the oldest sample within the window to the last one; negative to the left.
// With samples (0 ms, 0), (150 ms, 60) and (200 ms, 90), the first is too old, giving (90 - 60) *
// 1000 / 50 = 600.
qreal SwipeBackArea::releaseSpeed() const
{
    if (m_samples.size() < 2)
        return 0;
    const Sample &last = m_samples.last();
    const Sample *first = &m_samples.first();
    for (const Sample &sample : m_samples) {
        if (last.time - sample.time <= speedWindowMs) {
            first = &sample;
            break;
        }
    }
    // Equal times would divide by zero, as when only the last sample falls within the window.
    if (last.time <= first->time)
        return 0;
    return (last.x - first->x) * 1000.0 / qreal(last.time - first->time);
}

void SwipeBackArea::reset()
{
    m_tracking = false;
    m_samples.clear();
    setDistance(0);
    setDragging(false);
}

void SwipeBackArea::setDistance(qreal distance)
{
    // qFuzzyCompare() compares relative to the values and does not work against 0, the resting
    // distance; adding 1 to both sides avoids that.
    if (qFuzzyCompare(distance + 1, m_distance + 1))
        return;
    m_distance = distance;
    emit distanceChanged();
}

void SwipeBackArea::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    emit draggingChanged();
}

} // namespace tamiro
