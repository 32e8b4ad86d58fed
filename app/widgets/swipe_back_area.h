#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <algorithm>

namespace tamiro {

// The strip along a page's left edge that goes back with a horizontal swipe. It watches the
// window's mouse and touch input instead of taking it, so a tap on whatever lies under the
// strip still reaches it; only once a press that began on the strip moves sideways past the
// drag threshold does the strip take the drag over (the item that had the press is ungrabbed).
// When the drag ends, a fling faster than 350 px/s or a distance above 100 px asks to go back.
class SwipeBackArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The horizontal distance of the drag so far (0 when no drag is on).
    Q_PROPERTY(qreal distance READ distance NOTIFY distanceChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    // How much of the back distance the drag has covered, 0 to 1.
    Q_PROPERTY(qreal progress READ progress NOTIFY distanceChanged)

public:
    static constexpr qreal flingSpeed = 350; // px/s
    static constexpr qreal backDistance = 100;

    explicit SwipeBackArea(QQuickItem *parent = nullptr);
    ~SwipeBackArea() override;

    qreal distance() const { return m_distance; }
    bool dragging() const { return m_dragging; }
    qreal progress() const { return std::clamp(m_distance / backDistance, 0.0, 1.0); }

signals:
    void backRequested();
    void distanceChanged();
    void draggingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Sample {
        quint64 time;
        qreal x;
    };
    enum class Phase { Press, Move, Release, Cancel };
    // True when the event is the strip's and must not reach the items below.
    bool handle(Phase phase, QPointF scenePosition, quint64 timestamp);
    void watch(QQuickWindow *window);
    void setDistance(qreal distance);
    void setDragging(bool dragging);
    qreal releaseSpeed() const;
    void reset();

    QPointer<QQuickWindow> m_window;
    bool m_tracking = false;
    QPointF m_pressPosition;
    QList<Sample> m_samples;
    qreal m_distance = 0;
    bool m_dragging = false;
};

} // namespace tamiro
