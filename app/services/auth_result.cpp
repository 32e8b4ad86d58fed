/*
 * Turns the sign-in answer into typed values, checking the shape of each JSON value before
 * converting it, so a wrong shape throws instead of yielding a partly filled result.
 */
#include "services/auth_result.h"

#include "models/json_read_error.h"

#include <QJsonArray>

namespace tamiro {

AuthResult AuthResult::fromJson(const QJsonObject &json)
{
    AuthResult result;
    const QJsonValue user = json.value(QStringLiteral("user"));
    // A missing key reads as undefined and fails here just as null does.
    if (!user.isObject())
        throw JsonReadError("AuthResult", "user", "a map");
    result.user = AppUser::fromJson(user.toObject());

    const QJsonValue tenants = json.value(QStringLiteral("tenants"));
    // An empty list passes and gives no tenants.
    if (!tenants.isArray())
        throw JsonReadError("AuthResult", "tenants", "a list");
    for (const QJsonValue &tenant : tenants.toArray()) {
        if (!tenant.isObject())
            throw JsonReadError("AuthResult", "tenants", "a list of maps");
        result.tenants.append(Tenant::fromJson(tenant.toObject()));
    }

    const QJsonValue versions = json.value(QStringLiteral("app_versions"));
    if (versions.isObject())
        result.appVersions = AppVersions::fromJson(versions.toObject());
    return result;
}

} // namespace tamiro
