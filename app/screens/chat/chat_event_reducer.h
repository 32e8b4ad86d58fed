#pragma once

#include "models/chat_message.h"
#include "services/realtime/chat_event.h"

#include <QList>

#include <functional>
#include <optional>

namespace tamiro {

// What one room event does to a list of messages. The list's owner applies it; nothing here
// knows about screens, so every view of a room's messages (the conversation, the pinned list)
// follows the same rules.
struct TimelineChange {
    enum class Kind {
        None,    // the event changes nothing here
        Append,  // `message` is new: add it at the newest end
        Replace, // replace the entry with `message`'s id by `message`
        Remove,  // remove every entry with `messageId`
    };
    Kind kind = Kind::None;
    ChatMessage message;
    qint64 messageId = 0;

    bool isNone() const { return kind == Kind::None; }
};

// The entry with an id as the list holds it now, or none.
using MessageLookup = std::function<std::optional<ChatMessage>(qint64 id)>;

// The rules, by event:
// - sent: Append unless the id is already there (the send's own answer may have come first).
// - updated: Replace with the entry's copy taking only the body and the edited time.
// - deleted: Remove (also when no entry has the id).
// - reaction toggled: Replace with the entry's copy carrying the new reaction list.
// - pin toggled: Replace with the entry's copy carrying the pin change.
// Events for messages the list does not hold, and every other event, change nothing.
TimelineChange reduceChatEvent(const ChatEvent &event, const MessageLookup &current);
TimelineChange reduceChatEvent(const ChatEvent &event, const QList<ChatMessage> &timeline);

} // namespace tamiro
