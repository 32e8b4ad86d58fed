#include "models/task_user.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "TaskUser";
}

TaskUser TaskUser::fromJson(const QJsonObject &json)
{
    using namespace fields;
    // The id is not kept, but a user without one is not a user.
    requireInt(json, kRecord, "id");
    TaskUser user;
    user.m_name = textOr(json, kRecord, "name", QString());
    user.m_avatarUrl = optText(json, kRecord, "avatar_url");
    return user;
}

QVariant TaskUser::avatarUrlValue() const
{
    return fields::variantOf(m_avatarUrl);
}

} // namespace tamiro
