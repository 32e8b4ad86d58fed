#include "services/realtime/chat_event.h"

#include "models/parse.h"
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

std::optional<qint64> messageIdOf(const QJsonObject &data)
{
    return parseInt(data.value(QStringLiteral("message_id")));
}

std::optional<ChatEvent> decode(ChatEventKind kind, const QJsonObject &data)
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
        if (!id || !(list.isUndefined() || list.isNull() || list.isArray()))
            return std::nullopt;
        ReactionToggledEvent event{*id, {}};
        for (const QJsonObject &entry : asListOfMap(list))
            event.reactions.append(ReactionSummary::fromJson(entry));
        return event;
    }
    case ChatEventKind::PinToggled:
        if (const auto id = messageIdOf(data))
            return PinToggledEvent{*id, PinChange::fromJson(data)};
        return std::nullopt;
    case ChatEventKind::TenantUnreadChanged:
        return TenantUnreadChangedEvent{};
    case ChatEventKind::Other:
        break;
    }
    return std::nullopt;
}

} // namespace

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
    try {
        return decode(kind, event.data);
    } catch (const std::exception &error) {
        logError(QStringLiteral("Realtime"), QStringLiteral("event ignored: ") + event.event,
                 error);
    }
    return std::nullopt;
}

std::optional<qint64> roomIdOfChannel(QStringView channel)
{
    static constexpr QStringView prefix = u"private-room.";
    if (!channel.startsWith(prefix))
        return std::nullopt;
    const QStringView digits = channel.mid(prefix.size());
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    }
    return parseIntegerText(digits);
}

} // namespace tamiro
