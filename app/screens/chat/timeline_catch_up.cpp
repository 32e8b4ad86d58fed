#include "screens/chat/timeline_catch_up.h"

#include "models/message_page.h"
#include "services/mobile_api_service.h"

namespace tamiro {

QCoro::Task<CatchUpRead> readSinceHeld(std::shared_ptr<MobileApiService> api, QString tenant,
                                       qint64 roomId, HeldSpan held, CatchUpLimits limits)
{
    CatchUpRead read;
    std::optional<qint64> before;
    int gapPages = 0;
    int rereadPages = 0;
    for (;;) {
        const MessagePage page = co_await api->fetchMessages(tenant, roomId, before);
        ++read.pages;
        const QList<ChatMessage> messages = page.messages();
        read.messages = messages + read.messages;
        if (messages.isEmpty() || !page.hasMore()) {
            // The conversation's start: whatever is held and not read is gone.
            read.older = TimelineModel::OlderHeld::Drop;
            read.hasMore = false;
            co_return read;
        }
        const qint64 oldestRead = messages.first().id();
        if (!held.oldest) {
            read.hasMore = true;
            co_return read;
        }
        if (oldestRead <= *held.oldest) {
            // Keep: the read reached everything held. What lies below it is not new; it stays
            // for the older pages to bring.
            const qint64 oldestHeld = *held.oldest;
            read.messages.removeIf(
                [oldestHeld](const ChatMessage &m) { return m.id() < oldestHeld; });
            co_return read;
        }
        if (held.newest && oldestRead <= *held.newest)
            ++rereadPages;
        else
            ++gapPages;
        if (gapPages >= limits.gapPages || rereadPages >= limits.rereadPages) {
            read.older = TimelineModel::OlderHeld::Drop;
            read.hasMore = true;
            co_return read;
        }
        before = oldestRead;
    }
}

} // namespace tamiro
