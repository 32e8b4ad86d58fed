#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace tamiro {

class TimelineModel;

// Brings one message of a timeline into view and marks it for a while: fetches older pages (up
// to a limit) until the message is loaded, asks the view to scroll its row to the middle and
// highlights it. The same target twice in a row is done once; a message that cannot be found
// is given up silently. One highlight at a time: a new one restarts the timer.
class MessageJump : public QObject {
    Q_OBJECT

public:
    // The page before the oldest loaded message. `canLoadOlder` is false when the service has
    // no more or a page is already on its way.
    struct OlderPages {
        std::function<bool()> canLoadOlder;
        std::function<QCoro::Task<>()> loadOlder;
    };

    MessageJump(TimelineModel *timeline, OlderPages pages, std::chrono::milliseconds highlight,
                int maxOlderPages, QObject *parent = nullptr);

    void jumpTo(qint64 messageId);
    // A highlight showing now lasts this long from now.
    void setHighlightDuration(std::chrono::milliseconds duration)
    {
        m_highlightTimer.setInterval(duration);
    }
    std::optional<qint64> highlighted() const { return m_highlighted; }

signals:
    // Bring this model row into view, centred.
    void scrollToRowRequested(int row, bool animated);
    void highlightedChanged();

private:
    QCoro::Task<> run(qint64 messageId);
    void setHighlighted(std::optional<qint64> id);

    QPointer<TimelineModel> m_timeline;
    OlderPages m_pages;
    int m_maxOlderPages;
    std::optional<qint64> m_lastTarget;
    std::optional<qint64> m_highlighted;
    QTimer m_highlightTimer;
};

} // namespace tamiro
