/*
 * Reads a tenant from JSON, requiring code and name while the other fields may be missing.
 */
#include "models/tenant.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "Tenant";
}

Tenant Tenant::fromJson(const QJsonObject &json)
{
    using namespace fields;
    Tenant tenant;
    tenant.m_code = requireText(json, kRecord, "code");
    tenant.m_name = requireText(json, kRecord, "name");
    tenant.m_role = textOr(json, kRecord, "role", QStringLiteral("member"));
    tenant.m_logoUrl = optText(json, kRecord, "logo_url");
    // A count that does not parse becomes 0 and does not fail the tenant.
    tenant.m_unreadCount = parseInt(at(json, "unread_count")).value_or(0);
    return tenant;
}

QVariant Tenant::logoUrlValue() const
{
    return fields::variantOf(m_logoUrl);
}

} // namespace tamiro
