/*
 * Reads one search hit from a decoded object, taking the author and the room from nested objects.
 * Each field is read on its own, so a bad one leaves only itself empty and the rest of the hit
 * stays usable.
 */
#include "models/message_search_hit.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {

// The type test keeps a number or null from turning into an empty text: the caller gets none and
// picks its own fallback.
std::optional<QString> textAt(const QJsonObject &json, const char *key)
{
    const QJsonValue value = fields::at(json, key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

MessageSearchHit MessageSearchHit::fromJson(const QJsonObject &json)
{
    using namespace fields;
    MessageSearchHit hit;
    hit.m_id = parseInt(at(json, "id"));
    hit.m_chatRoomId = parseInt(at(json, "chat_room_id"));
    hit.m_body = textAt(json, "body").value_or(QString());
    hit.m_createdAt = parseDateTimeAsWritten(at(json, "created_at"));
    // Without a "user" object both author fields keep their defaults, an empty name and no avatar.
    if (const std::optional<QJsonObject> user = asMap(at(json, "user"))) {
        hit.m_userName = textAt(*user, "name").value_or(QString());
        hit.m_userAvatarUrl = textAt(*user, "avatar_url");
    }
    if (const std::optional<QJsonObject> room = asMap(at(json, "chat_room")))
        hit.m_roomName = textAt(*room, "name");
    return hit;
}

QVariant MessageSearchHit::idValue() const
{
    return fields::variantOf(m_id);
}

QVariant MessageSearchHit::chatRoomIdValue() const
{
    return fields::variantOf(m_chatRoomId);
}

QVariant MessageSearchHit::createdAtValue() const
{
    // Goes through createdAt() rather than the member, because the member holds the time as
    // written and the getter converts it to local time.
    return fields::variantOf(createdAt());
}

QVariant MessageSearchHit::userAvatarUrlValue() const
{
    return fields::variantOf(m_userAvatarUrl);
}

QVariant MessageSearchHit::roomNameValue() const
{
    return fields::variantOf(m_roomName);
}

} // namespace tamiro
