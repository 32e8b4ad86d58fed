/*
 * Tests the inputs in order of dependence, sign-in before tenant list before current tenant, so
 * each later check can rely on the earlier ones.
 */
#include "routing/redirect_rules.h"

namespace tamiro {

std::optional<QString> globalRedirect(const QString &path, const RedirectInputs &inputs)
{
    static const QString login = QStringLiteral("/login");
    static const QString tenants = QStringLiteral("/tenants");
    static const QString noTenant = QStringLiteral("/no-tenant");

    if (inputs.loading)
        return std::nullopt;
    if (!inputs.signedIn)
        return path == login ? std::nullopt : std::optional<QString>(login);
    if (path == login)
        return tenants;
    if (!inputs.hasTenants)
        return path == noTenant ? std::nullopt : std::optional<QString>(noTenant);
    // "/no-tenant" is exempt too, so someone who has tenants may still open it.
    if (!inputs.hasCurrentTenant && path != tenants && path != noTenant)
        return tenants;
    return std::nullopt;
}

} // namespace tamiro
