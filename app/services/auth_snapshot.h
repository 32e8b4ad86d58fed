#pragma once

#include "models/app_user.h"
#include "models/app_versions.h"
#include "models/tenant.h"

#include <QList>

#include <optional>

namespace tamiro {

// Who is signed in, with their tenants and the announced client versions. Signed in exactly
// when a user is present.
struct AuthSnapshot {
    std::optional<AppUser> user;
    QList<Tenant> tenants; // in the service's order, with their unread counts
    std::optional<AppVersions> appVersions;

    bool isSignedIn() const { return user.has_value(); }

    // No user, no tenants, no versions.
    static const AuthSnapshot &signedOut()
    {
        static const AuthSnapshot snapshot;
        return snapshot;
    }

    friend bool operator==(const AuthSnapshot &, const AuthSnapshot &) = default;
};

} // namespace tamiro
