#pragma once

// The application events the client acts on, decoded once from the realtime stream into typed
// values, so that no listener matches event names or reads JSON of its own.

#include "models/chat_message.h"
#include "models/pin_change.h"
#include "models/reaction_summary.h"

#include <QList>
#include <QStringView>

#include <optional>
#include <variant>

namespace tamiro {

struct RealtimeEvent;

// Which application event a name stands for. The server sends a dotted form ("message.sent")
// or a class-name form ("App\Events\Chat\MessageSent"); both are recognised by their ending.
enum class ChatEventKind {
    Other,
    MessageSent,
    MessageUpdated,
    MessageDeleted,
    ReactionToggled,
    PinToggled,
    TenantUnreadChanged,
};

ChatEventKind chatEventKind(QStringView eventName);

struct MessageSentEvent {
    ChatMessage message;
    friend bool operator==(const MessageSentEvent &, const MessageSentEvent &) = default;
};
struct MessageUpdatedEvent {
    ChatMessage message; // only the body and the edited time are taken from it
    friend bool operator==(const MessageUpdatedEvent &, const MessageUpdatedEvent &) = default;
};
struct MessageDeletedEvent {
    qint64 messageId = 0;
    friend bool operator==(const MessageDeletedEvent &, const MessageDeletedEvent &) = default;
};
struct ReactionToggledEvent {
    qint64 messageId = 0;
    QList<ReactionSummary> reactions;
    friend bool operator==(const ReactionToggledEvent &, const ReactionToggledEvent &) = default;
};
struct PinToggledEvent {
    qint64 messageId = 0;
    PinChange pin;
    friend bool operator==(const PinToggledEvent &, const PinToggledEvent &) = default;
};
struct TenantUnreadChangedEvent {
    friend bool operator==(const TenantUnreadChangedEvent &, const TenantUnreadChangedEvent &) = default;
};

using ChatEvent = std::variant<MessageSentEvent, MessageUpdatedEvent, MessageDeletedEvent,
                               ReactionToggledEvent, PinToggledEvent, TenantUnreadChangedEvent>;

// The typed event, or none for a name the client does not act on and for data that cannot be
// read (such an event counts for nothing; the reason is logged under "[Realtime]").
std::optional<ChatEvent> decodeChatEvent(const RealtimeEvent &event);

// The room of a "private-room.<id>" channel; none for every other channel.
std::optional<qint64> roomIdOfChannel(QStringView channel);

} // namespace tamiro
