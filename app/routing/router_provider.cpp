/*
 * Ties the router to the provider container in both directions: the router pulls fresh inputs
 * through a callback at each redirect check, and two listeners tell it when to check again.
 */
#include "routing/router_provider.h"

#include "providers/auth_providers.h"

#include <QPointer>

namespace tamiro {

RedirectInputs redirectInputsOf(ProviderContainer &container)
{
    RedirectInputs inputs;
    const AsyncValue<AuthSnapshot> state = container.read(authStateProvider);
    // Loading carries no snapshot: nothing is redirected until the restore has ended.
    if (!state.hasData() || !state.value())
        return inputs;
    const AuthSnapshot &snapshot = *state.value();
    inputs.loading = false;
    inputs.signedIn = snapshot.isSignedIn();
    inputs.hasTenants = !snapshot.tenants.isEmpty();
    inputs.hasCurrentTenant = container.read(currentTenantCodeProvider).has_value();
    return inputs;
}

const Provider<std::shared_ptr<Router>>
    routerProvider(QStringLiteral("routerProvider"), [](Ref ref) {
        // The pointer turns null when the container is destroyed. The router then gets default
        // inputs, which count as loading and redirect nothing.
        QPointer<ProviderContainer> container(&ref.container());
        auto router = std::make_shared<Router>(
            [container] { return container ? redirectInputsOf(*container) : RedirectInputs(); });
        // The refresh signal: every change of either input re-evaluates the redirect.
        std::weak_ptr<Router> weak = router;
        // The listeners hold the router weakly, so they do not keep it alive, and a change after
        // its end is ignored.
        auto refresh = [weak](const auto &) {
            if (auto r = weak.lock())
                r->refresh();
        };
        ref.listen(authStateProvider, refresh);
        ref.listen(currentTenantCodeProvider, refresh);
        return router;
    });

} // namespace tamiro
