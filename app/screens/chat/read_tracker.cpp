/*
 * Reports the room as read and fetches the read receipts, each as a coroutine behind its own
 * FoldedRun, so one kind of request does not hold up the other. Objects that may vanish during a
 * request are held by QPointer and tested again after it. Without a container or a tenant both do
 * nothing.
 */
#include "screens/chat/read_tracker.h"

#include "models/read_receipt.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "screens/chat/timeline_model.h"
#include "services/folded_run.h"
#include "services/mobile_api_service.h"

namespace tamiro {

ReadTracker::ReadTracker(ProviderContainer *container, qint64 roomId, TimelineModel *timeline,
                         std::chrono::milliseconds pollInterval, QObject *parent)
    : QObject(parent)
    , m_container(container)
    , m_roomId(roomId)
    , m_timeline(timeline)
{
    m_pollTimer.setInterval(pollInterval);
    // The returned task is dropped; a QCoro task starts at once and runs on without it.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { loadReceipts(); });
}

void ReadTracker::startPolling()
{
    // No request goes out here: the first comes one interval later.
    m_pollTimer.start();
}

QCoro::Task<> ReadTracker::markRead()
{
    return runFolded(this, m_markRead, [this] { return markReadOnce(); });
}

QCoro::Task<> ReadTracker::markReadOnce()
{
    // A copy in the coroutine's frame: this tracker may be gone after the request, and the lists
    // are still refreshed through scope without touching a member.
    QPointer<ProviderContainer> scope(m_container);
    if (!scope || !m_timeline)
        co_return;
    const std::optional<QString> tenant = scope->read(currentTenantCodeProvider);
    const std::optional<qint64> largest = m_timeline->largestId();
    if (!tenant || !largest)
        co_return;
    try {
        co_await scope->read(mobileApiProvider)->markRead(*tenant, m_roomId, *largest);
        // The unread counts elsewhere changed at the service, open screen or not.
        if (scope) {
            scope->invalidate(roomsProvider);
            scope->invalidate(dmListProvider);
        }
    } catch (...) {
        // Silent by design: the next new message marks read again.
    }
}

QCoro::Task<> ReadTracker::loadReceipts()
{
    return runFolded(this, m_loadReceipts, [this] { return loadReceiptsOnce(); });
}

QCoro::Task<> ReadTracker::loadReceiptsOnce()
{
    QPointer self(this);
    if (!m_container)
        co_return;
    const std::optional<QString> tenant = m_container->read(currentTenantCodeProvider);
    if (!tenant)
        co_return;
    try {
        const QList<ReadReceipt> answer =
            co_await m_container->read(mobileApiProvider)->fetchReceipts(*tenant, m_roomId);
        // The result goes into a member's model, so unlike in markReadOnce() the tracker itself
        // must still exist.
        if (!self || !m_timeline)
            co_return;
        // Built whole, so a user missing from the answer loses the old receipt.
        QHash<qint64, qint64> receipts;
        for (const ReadReceipt &receipt : answer)
            receipts.insert(receipt.userId, receipt.lastReadMessageId);
        m_timeline->setReceipts(receipts);
    } catch (...) {
        // Silent: the previous receipts remain.
    }
}

} // namespace tamiro
