#pragma once

#include "models/app_user.h"
#include "models/app_versions.h"
#include "models/tenant.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace tamiro {

// Who signed in: the answer of the code exchange and of the who-am-I call.
struct AuthResult {
    AppUser user;
    QList<Tenant> tenants; // in the service's order
    std::optional<AppVersions> appVersions;

    // "user" must be a map, "tenants" a list of maps; "app_versions" is read when it is a map.
    // Throws JsonReadError for an answer of the wrong shape.
    static AuthResult fromJson(const QJsonObject &json);

    friend bool operator==(const AuthResult &, const AuthResult &) = default;
};

} // namespace tamiro
