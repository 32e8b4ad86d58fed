#pragma once

#include <QString>
#include <optional>

namespace tamiro {

// What the global redirect looks at, taken from the sign-in state and the current tenant.
struct RedirectInputs {
    bool loading = true;           // the sign-in state has no snapshot yet
    bool signedIn = false;         // the snapshot has a user
    bool hasTenants = false;       // the snapshot's tenant list is not empty
    bool hasCurrentTenant = false; // a current tenant code is set
};

// The global redirect for a matched path (no query): where to go instead, or none.
// Keeps a signed-out user on "/login" and a user without a current tenant on tenant
// selection; does nothing while the sign-in state is loading.
std::optional<QString> globalRedirect(const QString &path, const RedirectInputs &inputs);

} // namespace tamiro
