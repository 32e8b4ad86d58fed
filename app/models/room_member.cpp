/*
 * Reads a room member from its JSON map and wraps the two optional texts as QVariant for the
 * properties.
 */
#include "models/room_member.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "RoomMember";
}

RoomMember RoomMember::fromJson(const QJsonObject &json)
{
    using namespace fields;
    RoomMember member;
    // The id is the one required field; name and role have fallbacks, avatar and e-mail may stay
    // unset.
    member.m_id = requireInt(json, kRecord, "id");
    member.m_name = textOr(json, kRecord, "name", QString());
    member.m_avatarUrl = optText(json, kRecord, "avatar_url");
    member.m_email = optText(json, kRecord, "email");
    member.m_role = textOr(json, kRecord, "role", QStringLiteral("member"));
    return member;
}

QVariant RoomMember::avatarUrlValue() const
{
    return fields::variantOf(m_avatarUrl);
}

QVariant RoomMember::emailValue() const
{
    return fields::variantOf(m_email);
}

} // namespace tamiro
