/*
 * Builds a room detail from an answer body by editing a copy of its room map, then reading the
 * room and its members out of that copy. The edits have to come before Room::fromJson, which sees
 * nothing of the membership map.
 */
#include "models/room_detail.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "RoomDetail";
}

RoomDetail RoomDetail::fromJson(const QJsonObject &json)
{
    using namespace fields;
    RoomDetail detail;
    const QJsonValue roomValue = at(json, "room");
    if (!roomValue.isObject())
        throw JsonReadError(kRecord, "room", "an object");
    QJsonObject roomJson = roomValue.toObject();

    // With no membership map an empty object stands in, so the room loses both defaults below.
    const QJsonObject membership =
        optMap(json, kRecord, "current_membership").value_or(QJsonObject());
    optText(membership, "RoomDetail.current_membership", "role");
    const std::optional<QString> notifyLevel =
        optText(membership, "RoomDetail.current_membership", "notify_level");

    // The level and favourite mark of the room map are the room's defaults; the user's own
    // come from the membership and replace them, absent ones included.
    if (notifyLevel)
        roomJson.insert(QLatin1StringView("notify_level"), *notifyLevel);
    else
        roomJson.remove(QLatin1StringView("notify_level"));
    // Only an undefined value removes the room's mark; a JSON null is not undefined and is
    // inserted as it is.
    const QJsonValue favoritedAt = at(membership, "favorited_at");
    if (favoritedAt.isUndefined())
        roomJson.remove(QLatin1StringView("favorited_at"));
    else
        roomJson.insert(QLatin1StringView("favorited_at"), favoritedAt);

    detail.m_room = Room::fromJson(roomJson);
    // The members sit inside the room map, hence the record name "Room" here.
    const QList<QJsonObject> members = listOfMaps(roomJson, "Room", "members");
    detail.m_members.reserve(members.size());
    for (const QJsonObject &member : members)
        detail.m_members.append(RoomMember::fromJson(member));
    detail.m_lastReadMessageId = parseInt(at(membership, "last_read_message_id"));
    return detail;
}

QVariantList RoomDetail::membersValue() const
{
    return fields::variantListOf(m_members);
}

QVariant RoomDetail::lastReadMessageIdValue() const
{
    return fields::variantOf(m_lastReadMessageId);
}

} // namespace tamiro
