/*
 * Translates a room event into one TimelineChange without touching the list itself. The visitor
 * picks a branch by the event's type at compile time, asks the lookup for the current entry where
 * the rule depends on it, and returns the change for the owner to apply. The list overload wraps a
 * search in such a lookup, so both overloads share the same rules.
 */
#include "screens/chat/chat_event_reducer.h"

#include <type_traits>

namespace tamiro {

namespace {

TimelineChange replaced(ChatMessage message)
{
    return {.kind = TimelineChange::Kind::Replace, .message = std::move(message)};
}

} // namespace

TimelineChange reduceChatEvent(const ChatEvent &event, const MessageLookup &current)
{
    return std::visit(
        [&current](const auto &e) -> TimelineChange {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, MessageSentEvent>) {
                if (current(e.message.id()))
                    return {};
                return {.kind = TimelineChange::Kind::Append, .message = e.message};
            } else if constexpr (std::is_same_v<E, MessageUpdatedEvent>) {
                const auto entry = current(e.message.id());
                if (!entry)
                    return {};
                // The copy starts from the held entry, so its other fields, such as reactions,
                // survive whatever the event's message carries.
                return replaced(
                    entry->copyWith({.body = e.message.body(), .editedAt = e.message.editedAt()}));
            } else if constexpr (std::is_same_v<E, MessageDeletedEvent>) {
                // No lookup is needed, since removing an absent id leaves the list as it was.
                return {.kind = TimelineChange::Kind::Remove, .messageId = e.messageId};
            } else if constexpr (std::is_same_v<E, ReactionToggledEvent>) {
                const auto entry = current(e.messageId);
                if (!entry)
                    return {};
                return replaced(entry->copyWith({.reactionSummary = e.reactions}));
            } else if constexpr (std::is_same_v<E, PinToggledEvent>) {
                const auto entry = current(e.messageId);
                if (!entry)
                    return {};
                return replaced(e.pin.applyTo(*entry));
            } else {
                // A new event type added to the variant compiles without a branch of its own and
                // lands here, changing nothing.
                return {};
            }
        },
        event);
}

TimelineChange reduceChatEvent(const ChatEvent &event, const QList<ChatMessage> &timeline)
{
    // Capturing the list by reference is enough because the lookup is used before this call
    // returns. The first match wins.
    return reduceChatEvent(event, [&timeline](qint64 id) -> std::optional<ChatMessage> {
        for (const ChatMessage &message : timeline) {
            if (message.id() == id)
                return message;
        }
        return std::nullopt;
    });
}

} // namespace tamiro
