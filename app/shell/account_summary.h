#pragma once

// What both shells show of the account: the current tenant, the other tenants' unread and the
// signed-in user; and signing out from either shell.

#include "models/app_user.h"
#include "models/tenant.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

namespace tamiro {
class ProviderContainer;
struct AuthSnapshot;
} // namespace tamiro

namespace tamiro::shell {

struct AccountSummary {
    // The tenant whose code is the current one, else the first; none without tenants.
    std::optional<Tenant> tenant;
    // The unread of every tenant but the current one (all of them without a current code).
    qint64 otherTenantsUnread = 0;
    std::optional<AppUser> user;

    // The tenant's name, or the product's without a tenant.
    QString tenantName() const;
};

AccountSummary summarizeAccount(const AuthSnapshot &snapshot,
                                const std::optional<QString> &currentCode);
// The same from the container's sign-in state and current tenant.
AccountSummary readAccount(ProviderContainer &container);

// Signs out everywhere (a failure is logged; the sign-in state is cleared either way).
QCoro::Task<> signOut(QPointer<ProviderContainer> container);

} // namespace tamiro::shell
