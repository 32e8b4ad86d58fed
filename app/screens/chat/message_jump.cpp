/*
 * Carries a jump request through a page-loading loop to a scroll request and a timed highlight.
 * The loop looks into the timeline before each fetch, so a message already loaded costs no
 * request. Setting and clearing the highlight share one method, which keeps the timeline and the
 * signal in step.
 */
#include "screens/chat/message_jump.h"

#include "screens/chat/timeline_model.h"

namespace tamiro {

MessageJump::MessageJump(TimelineModel *timeline, OlderPages pages,
                         std::chrono::milliseconds highlight, int maxOlderPages, QObject *parent)
    : QObject(parent)
    , m_timeline(timeline)
    , m_pages(std::move(pages))
    , m_maxOlderPages(maxOlderPages)
{
    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(highlight);
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] { setHighlighted(std::nullopt); });
}

void MessageJump::jumpTo(qint64 messageId)
{
    run(messageId);
}

QCoro::Task<> MessageJump::run(qint64 messageId)
{
    QPointer self(this);
    if (m_lastTarget == messageId || !m_timeline)
        co_return;
    m_lastTarget = messageId;
    for (int page = 0; page < m_maxOlderPages; ++page) {
        if (m_timeline->contains(messageId) || !m_pages.canLoadOlder())
            break;
        co_await m_pages.loadOlder();
        // Either object may be destroyed while the page loads; self is tested first because
        // m_timeline is a member of this one.
        if (!self || !m_timeline)
            co_return;
    }
    // Asked afresh, since the last permitted page may have brought the message: with a limit of 3,
    // the third fetch ends the loop without another contains().
    const int row = m_timeline->rowOf(messageId);
    if (row < 0)
        co_return;
    // The list positions any model row directly, so one request replaces estimating offsets.
    emit scrollToRowRequested(row, true);
    setHighlighted(messageId);
    m_highlightTimer.start();
}

void MessageJump::setHighlighted(std::optional<qint64> id)
{
    if (m_highlighted == id)
        return;
    m_highlighted = id;
    if (m_timeline)
        m_timeline->setHighlightedId(id);
    emit highlightedChanged();
}

} // namespace tamiro
