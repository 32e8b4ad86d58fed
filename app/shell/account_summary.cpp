#include "shell/account_summary.h"

#include "providers/auth_providers.h"
#include "providers/provider_container.h"
#include "services/auth_snapshot.h"
#include "services/auth_state_notifier.h"
#include "services/log.h"

namespace tamiro::shell {

QString AccountSummary::tenantName() const
{
    return tenant ? tenant->name() : QStringLiteral("タミロ");
}

AccountSummary summarizeAccount(const AuthSnapshot &snapshot,
                                const std::optional<QString> &currentCode)
{
    AccountSummary summary;
    summary.user = snapshot.user;
    for (const Tenant &t : snapshot.tenants) {
        if (currentCode && t.code() == *currentCode) {
            summary.tenant = t;
            break;
        }
    }
    if (!summary.tenant && !snapshot.tenants.isEmpty())
        summary.tenant = snapshot.tenants.first();
    for (const Tenant &t : snapshot.tenants) {
        if (!currentCode || t.code() != *currentCode)
            summary.otherTenantsUnread += t.unreadCount();
    }
    return summary;
}

AccountSummary readAccount(ProviderContainer &container)
{
    const AsyncValue<AuthSnapshot> state = container.read(authStateProvider);
    return summarizeAccount(state.value().value_or(AuthSnapshot::signedOut()),
                            container.read(currentTenantCodeProvider));
}

QCoro::Task<> signOut(QPointer<ProviderContainer> container)
{
    if (!container)
        co_return;
    try {
        co_await authStateProvider.notifier(*container)->logout();
    } catch (const std::exception &error) {
        logError(QStringLiteral("AuthService"), QStringLiteral("logout failed"), error);
    }
}

} // namespace tamiro::shell
