#include "models/message_user.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "MessageUser";
}

MessageUser MessageUser::fromJson(const QJsonObject &json)
{
    using namespace fields;
    MessageUser user;
    user.m_name = textOr(json, kRecord, "name", QString());
    user.m_avatarUrl = optText(json, kRecord, "avatar_url");
    user.m_isBot = parseBool(at(json, "is_bot"));
    return user;
}

QVariant MessageUser::avatarUrlValue() const
{
    return fields::variantOf(m_avatarUrl);
}

} // namespace tamiro
