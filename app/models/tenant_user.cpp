/*
 * Reads a directory user leniently, replacing each unusable value with a default where the
 * stricter record readers would throw.
 */
#include "models/tenant_user.h"

#include "models/json_fields.h"
#include "models/parse.h"

namespace tamiro {

namespace {

// Text as sent; anything else (none included) is empty text.
QString textOrEmpty(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

} // namespace

TenantUser TenantUser::fromJson(const QJsonObject &json)
{
    using fields::at;
    TenantUser user;
    user.m_id = parseInt(at(json, "id")).value_or(0);
    user.m_name = textOrEmpty(at(json, "name"));
    user.m_email = textOrEmpty(at(json, "email"));
    // An empty address counts as no avatar, so m_avatarUrl is either unset or holds some text.
    const QJsonValue avatar = at(json, "avatar_url");
    if (avatar.isString() && !avatar.toString().isEmpty())
        user.m_avatarUrl = avatar.toString();
    return user;
}

QVariant TenantUser::avatarUrlValue() const
{
    return fields::variantOf(m_avatarUrl);
}

} // namespace tamiro
