/*
 * Wraps the providers and services behind sign-in as plain functions, so the screens calling them
 * need not know which provider holds what. The coroutines fetch their service or notifier from the
 * container first and hold it in a local shared_ptr, which keeps it alive across the wait.
 */
#include "screens/login/account_access.h"

#include "providers/auth_providers.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "routing/router_provider.h"
#include "services/auth_service.h"
#include "services/auth_state_notifier.h"
#include "services/push_service.h"
#include "services/token_storage.h"

namespace tamiro::account {

namespace {

QList<Tenant> tenantsOf(const AsyncValue<AuthSnapshot> &state)
{
    // A state that is loading gives no tenants even if it still carries an earlier value.
    if (state.isLoading() || !state.value())
        return {};
    return state.value()->tenants;
}

} // namespace

QCoro::Task<AuthResult> signIn(ProviderContainer &container, QString appVersion, QString deviceId)
{
    // The container is used only before the first wait, so the caller's reference need not outlive
    // the request.
    std::shared_ptr<AuthService> auth = container.read(authServiceProvider);
    co_return co_await auth->login(appVersion, deviceId);
}

QCoro::Task<AuthResult> fetchMe(ProviderContainer &container)
{
    std::shared_ptr<AuthService> auth = container.read(authServiceProvider);
    co_return co_await auth->fetchMe();
}

void setLoggedIn(ProviderContainer &container, const AuthResult &result)
{
    authStateProvider.notifier(container)->setLoggedIn(result.user, result.tenants,
                                                       result.appVersions);
}

QCoro::Task<> setUpPush(ProviderContainer &container)
{
    std::shared_ptr<PushService> push = container.read(pushServiceProvider);
    // The token is registered only after init() has finished; if init() throws, registration is
    // skipped and the caller gets the exception.
    co_await push->init();
    co_await push->registerToken();
}

QList<Tenant> tenants(ProviderContainer &container)
{
    return tenantsOf(container.read(authStateProvider));
}

std::unique_ptr<Subscription> listenTenants(ProviderContainer &container,
                                            std::function<void(const QList<Tenant> &)> changed)
{
    // The callback goes through tenantsOf() as well, so listeners and tenants() agree on when the
    // list is empty. Destroying the returned object ends the listening.
    return std::make_unique<Subscription>(
        container.listen(authStateProvider, [changed](const AsyncValue<AuthSnapshot> &state) {
            changed(tenantsOf(state));
        }));
}

void setCurrentTenant(ProviderContainer &container, const QString &code)
{
    currentTenantCodeProvider.controller(container).set(code);
}

QCoro::Task<> storeTenant(ProviderContainer &container, QString code)
{
    std::shared_ptr<TokenStorage> tokens = container.read(tokenStorageProvider);
    co_await tokens->writeTenant(code);
}

QCoro::Task<> logout(ProviderContainer &container)
{
    std::shared_ptr<AuthStateNotifier> notifier = authStateProvider.notifier(container);
    co_await notifier->logout();
}

void go(ProviderContainer &container, const QString &location)
{
    container.read(routerProvider)->go(location);
}

} // namespace tamiro::account
