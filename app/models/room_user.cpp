/*
 * Reads a room user from JSON: the id is required, the name falls back to empty text and the
 * avatar may stay unset.
 */
#include "models/room_user.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "RoomUser";
}

RoomUser RoomUser::fromJson(const QJsonObject &json)
{
    using namespace fields;
    RoomUser user;
    user.m_id = requireInt(json, kRecord, "id");
    user.m_name = textOr(json, kRecord, "name", QString());
    user.m_avatarUrl = optText(json, kRecord, "avatar_url");
    return user;
}

QVariant RoomUser::avatarUrlValue() const
{
    return fields::variantOf(m_avatarUrl);
}

} // namespace tamiro
