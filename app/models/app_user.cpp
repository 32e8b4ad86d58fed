#include "models/app_user.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "AppUser";
}

AppUser AppUser::fromJson(const QJsonObject &json)
{
    using namespace fields;
    AppUser user;
    user.m_id = requireInt(json, kRecord, "id");
    user.m_name = textOr(json, kRecord, "name", QString());
    user.m_email = textOr(json, kRecord, "email", QString());
    user.m_avatarUrl = optText(json, kRecord, "avatar_url");
    user.m_dndUntil = parseDateTimeAsWritten(at(json, "dnd_until"));
    // Not kept, but a settings value of the wrong shape means the answer is not what we expect.
    optMap(json, kRecord, "notification_settings");
    return user;
}

bool AppUser::isInDnd() const
{
    return isInDnd(QDateTime::currentDateTimeUtc());
}

bool AppUser::isInDnd(const QDateTime &now) const
{
    return m_dndUntil && *m_dndUntil > now;
}

QVariant AppUser::avatarUrlValue() const
{
    return fields::variantOf(m_avatarUrl);
}

QVariant AppUser::dndUntilValue() const
{
    return fields::variantOf(m_dndUntil);
}

} // namespace tamiro
