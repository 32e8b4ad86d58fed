/*
 * Turns a realtime event into a typed ChatEvent: the ending of its name picks the kind, the data
 * is decoded for that kind, and the result is stored in the block the event data shares, for later
 * listeners. Sent and updated messages are read straight from the JSON text when there is some,
 * with the decoded map as the fallback; the other kinds use the map. A std::exception thrown on
 * the way is logged and the event counts as none. Separately, roomIdOfChannel extracts the room id
 * from a channel name.
 */
#include "services/realtime/chat_event.h"

#include "models/json_reader.h"
#include "models/parse.h"
#include "models/record_source.h"
#include "services/log.h"
#include "services/realtime/realtime_event.h"

#include <array>
#include <exception>

namespace tamiro {

namespace {

struct KindName {
    QStringView dotted;
    QStringView className;
    ChatEventKind kind;
};

// Searched from the top, and the first row whose text ends the name wins. A new entry must
// therefore not be an ending of a name that belongs to another kind.
constexpr std::array<KindName, 6> kKinds{{
    {u"message.sent", u"MessageSent", ChatEventKind::MessageSent},
    {u"message.updated", u"MessageUpdated", ChatEventKind::MessageUpdated},
    {u"message.deleted", u"MessageDeleted", ChatEventKind::MessageDeleted},
    {u"reaction.toggled", u"ReactionToggled", ChatEventKind::ReactionToggled},
    {u"pin.toggled", u"PinToggled", ChatEventKind::PinToggled},
    {u"tenant.unread.changed", u"TenantUnreadChanged", ChatEventKind::TenantUnreadChanged},
}};

std::optional<ChatMessage> messageOf(const QJsonObject &data)
{
    const QJsonValue json = data.value(QStringLiteral("message"));
    if (!json.isObject())
        return std::nullopt;
    return ChatMessage::fromJson(json.toObject());
}

// The "message" of data sent as JSON text, read straight from the text: the events that carry a
// whole message are most of the stream. Throws JsonSyntaxError for text the reader refuses.
std::optional<ChatMessage> messageInText(QByteArrayView text)
{
    JsonReader reader(text);
    // Valid JSON of another kind, such as an array, holds no message. This gives none directly,
    // without a second attempt through the map.
    if (reader.peek() != JsonReader::Kind::Object)
        return std::nullopt;
    reader.beginObject();
    std::optional<ChatMessage> message;
    // As in a decoded map, a repeated member counts with its last value only.
    std::optional<JsonReadError> failure;
    QByteArrayView name;
    while (reader.nextMember(&name)) {
        if (name != QByteArrayView("message")) {
            reader.skipValue();
            continue;
        }
        fields::StreamValue value(reader);
        // Both are cleared for each "message" member, so an unreadable one followed by a good one
        // gives the good one, and the reverse order ends in the error.
        message.reset();
        failure.reset();
        try {
            message = fields::optRecordOf<ChatMessage>(value);
        } catch (const JsonReadError &error) {
            // Held back instead of thrown, so that the rest of the text is still checked. A syntax
            // error further on then comes first and sends messageOf to the map.
            failure = error;
        }
        value.finish();
    }
    // A wrong field counts only in well-formed JSON.
    reader.finish();
    if (failure)
        throw *failure;
    return message;
}

std::optional<ChatMessage> messageOf(const RealtimeEventData &data)
{
    // Only a syntax error leads on to the map. An empty result from the text is final.
    if (!data.jsonText().isEmpty()) {
        try {
            return messageInText(data.jsonText());
        } catch (const JsonSyntaxError &) {
            // Text the strict reader refuses (a lone surrogate escape, say) may still decode
            // as a map, as it always did.
        }
    }
    return messageOf(data.map());
}

std::optional<qint64> messageIdOf(const QJsonObject &data)
{
    return parseInt(data.value(QStringLiteral("message_id")));
}

std::optional<ChatEvent> decodeMap(ChatEventKind kind, const QJsonObject &data)
{
    switch (kind) {
    case ChatEventKind::MessageSent:
        if (auto message = messageOf(data))
            return MessageSentEvent{std::move(*message)};
        return std::nullopt;
    case ChatEventKind::MessageUpdated:
        if (auto message = messageOf(data))
            return MessageUpdatedEvent{std::move(*message)};
        return std::nullopt;
    case ChatEventKind::MessageDeleted:
        if (const auto id = messageIdOf(data))
            return MessageDeletedEvent{*id};
        return std::nullopt;
    case ChatEventKind::ReactionToggled: {
        const auto id = messageIdOf(data);
        const QJsonValue list = data.value(QStringLiteral("reactions"));
        // A missing or null list is accepted and stands for no reactions, but any other non-array
        // value, such as text, rejects the whole event, as does an unreadable message id.
        if (!id || !(list.isUndefined() || list.isNull() || list.isArray()))
            return std::nullopt;
        ReactionToggledEvent event{*id, {}};
        for (const QJsonObject &entry : asListOfMap(list))
            event.reactions.append(ReactionSummary::fromJson(entry));
        return event;
    }
    case ChatEventKind::PinToggled:
        // The pin details are read from the same object that holds "message_id", not from a nested
        // one.
        if (const auto id = messageIdOf(data))
            return PinToggledEvent{*id, PinChange::fromJson(data)};
        return std::nullopt;
    case ChatEventKind::TenantUnreadChanged:
        // The event is a bare signal: its data is not looked at, so it cannot be rejected for its
        // content.
        return TenantUnreadChangedEvent{};
    case ChatEventKind::Other:
        break;
    }
    return std::nullopt;
}

std::optional<ChatEvent> decodeData(ChatEventKind kind, const RealtimeEventData &eventData)
{
    // Other kinds leave here through the map. The two that go on carry a whole message, where
    // reading the text avoids building the map first.
    switch (kind) {
    case ChatEventKind::MessageSent:
    case ChatEventKind::MessageUpdated:
        break;
    default:
        return decodeMap(kind, eventData.map());
    }
    const std::optional<ChatMessage> message = messageOf(eventData);
    if (!message)
        return std::nullopt;
    if (kind == ChatEventKind::MessageSent)
        return MessageSentEvent{*message};
    return MessageUpdatedEvent{*message};
}

} // namespace

// The comparison is case-sensitive and ignores whatever precedes the ending, so
// "chat.message.sent" is MessageSent while "message.Sent" is Other.
ChatEventKind chatEventKind(QStringView eventName)
{
    for (const KindName &k : kKinds) {
        if (eventName.endsWith(k.dotted) || eventName.endsWith(k.className))
            return k.kind;
    }
    return ChatEventKind::Other;
}

std::optional<ChatEvent> decodeChatEvent(const RealtimeEvent &event)
{
    const ChatEventKind kind = chatEventKind(event.event);
    if (kind == ChatEventKind::Other)
        return std::nullopt;
    // Every listener of an event asks for it: the first decodes it for all of them.
    const std::shared_ptr<RealtimeEventData::Shared> &shared = event.data.m_shared;
    // The stored kind has to match as well, because the block belongs to the data and not to the
    // name: the same data under a name of another kind is decoded afresh.
    if (shared && shared->chatEvent && shared->chatKind == kind)
        return *shared->chatEvent;
    std::optional<ChatEvent> decoded;
    try {
        decoded = decodeData(kind, event.data);
    } catch (const std::exception &error) {
        logError(QStringLiteral("Realtime"), QStringLiteral("event ignored: ") + event.event,
                 error);
    }
    // Data without a shared block has nowhere to keep the result and is decoded again on each
    // call.
    if (shared) {
        shared->chatKind = kind;
        shared->chatEvent = decoded;
    }
    return decoded;
}

// "private-room.42" gives 42, while "private-room." and "private-room.4a" give none.
std::optional<qint64> roomIdOfChannel(QStringView channel)
{
    static constexpr QStringView prefix = u"private-room.";
    if (!channel.startsWith(prefix))
        return std::nullopt;
    const QStringView digits = channel.mid(prefix.size());
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        // isDigit also accepts digits of other scripts, such as full-width ones, so the range
        // check limits the id to ASCII. A sign is refused too.
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    }
    return parseIntegerText(digits);
}

} // namespace tamiro
