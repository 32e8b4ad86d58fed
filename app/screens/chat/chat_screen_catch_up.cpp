// ChatScreenState's catch-up after a lost connection: what the room got meanwhile is read
// back page by page and merged into the timeline by id.

#include "screens/chat/chat_screen_state.h"

#include "screens/chat/chat_event_reducer.h"
#include "screens/chat/timeline_model.h"
#include "services/log.h"

#include <algorithm>
#include <utility>

namespace tamiro {

void ChatScreenState::catchUp()
{
    catchUpNow();
}

QCoro::Task<> ChatScreenState::catchUpNow()
{
    if (m_catchingUp) {
        m_catchUpAgain = true;
        co_return;
    }
    const std::optional<QString> tenant = this->tenant();
    if (!tenant || !isStarted())
        co_return;
    // The first page is on its way: catch up once it is in (it may have been read before
    // the connection went).
    if (m_loading) {
        m_catchUpAfterLoad = true;
        co_return;
    }
    QPointer self(this);
    m_catchingUp = true;
    const bool wasEmpty = empty();
    QList<qint64> added;
    do {
        m_catchUpAgain = false;
        try {
            added += co_await catchUpOnce(*tenant);
            if (!self)
                co_return;
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            // The next reconnect catches up again; live events still apply below.
            logError(QStringLiteral("Chat"), QStringLiteral("catch-up failed"), error);
        } catch (...) {
            if (!self)
                co_return;
            logLine(QStringLiteral("Chat"), QStringLiteral("catch-up failed"));
        }
        added += applyHeldBackEvents();
    } while (m_catchUpAgain);
    m_catchingUp = false;
    if (empty() != wasEmpty)
        emit emptyChanged();
    emit caughtUp(added);
    if (!added.isEmpty()) {
        markRead();
        loadReceipts();
    }
}

QList<qint64> ChatScreenState::applyHeldBackEvents()
{
    // Events that came in meanwhile carry their whole state (the body, the reactions, the
    // pin), so applying one the read already saw changes nothing.
    QList<qint64> added;
    const QList<ChatEvent> events = std::exchange(m_heldBackEvents, {});
    for (const ChatEvent &event : events) {
        const TimelineChange change = reduce(event);
        if (apply(change))
            added.append(change.message.id());
    }
    return added;
}

QCoro::Task<QList<qint64>> ChatScreenState::catchUpOnce(QString tenant)
{
    QPointer self(this);
    const HeldSpan held{m_timeline->oldestId(), m_timeline->largestId()};
    const CatchUpRead read =
        co_await readSinceHeld(api(), std::move(tenant), m_roomId, held, m_options.catchUp);
    if (!self)
        co_return {};
    // Held entries newer than the read (an own send that was answered meanwhile) stay.
    std::optional<qint64> readUpTo = held.newest;
    if (!read.messages.isEmpty())
        readUpTo =
            std::max(readUpTo.value_or(read.messages.last().id()), read.messages.last().id());
    const TimelineModel::MergeOutcome outcome =
        m_timeline->merge(read.messages, read.older, readUpTo);
    if (read.hasMore)
        setHasMore(*read.hasMore);
    // A quoted message deleted while the connection was away leaves the composer too.
    if (m_quoteTarget && !m_timeline->contains(m_quoteTarget->id()))
        clearQuoteTarget();
    logLine(QStringLiteral("Chat"),
            QStringLiteral("caught up room %1: %2 pages, %3 new, %4 changed, %5 gone")
                .arg(m_roomId)
                .arg(read.pages)
                .arg(outcome.addedIds.size())
                .arg(outcome.updated)
                .arg(outcome.removed));
    co_return outcome.addedIds;
}

} // namespace tamiro
