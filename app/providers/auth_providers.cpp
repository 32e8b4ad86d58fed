/*
 * Defines the sign-in cell and the small cells around it. authStateProvider builds its notifier
 * from two watched services and a set of callbacks that go back to the container only when called.
 * signedInUserIdProvider watches the result and reduces it to a user id.
 */
#include "providers/auth_providers.h"

#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "services/auth_state_notifier.h"
#include "services/connectivity_monitor.h"
#include "services/drafts/draft_storage.h"
#include "services/push_service.h"
#include "services/realtime/realtime_service.h"

#include <QPointer>

namespace tamiro {

namespace {

QCoro::Task<> disconnectRealtime(QPointer<ProviderContainer> container)
{
    // Nothing to end when no realtime client was ever made.
    if (container && container->exists(realtimeServiceProvider))
        container->read(realtimeServiceProvider)->disconnect();
    co_return;
}

} // namespace

const NotifierProvider<AuthStateNotifier, AsyncValue<AuthSnapshot>>
    authStateProvider(QStringLiteral("authStateProvider"), [](Ref ref) {
        auto tokens = ref.watch(tokenStorageProvider);
        auto auth = ref.watch(authServiceProvider);
        // The callbacks below can run long after this build, so they hold a guarded pointer that
        // turns null with the container, and each use checks it first.
        QPointer<ProviderContainer> container(&ref.container());

        AuthStateNotifier::Dependencies deps;
        deps.tokens = tokens.get();
        deps.auth = auth.get();
        // The push service is looked up on each call, not during the build, and without a watch.
        // Having no null result to offer, it throws when the container is gone, where the
        // callbacks below simply do nothing.
        deps.pushService = [container]() -> PushService * {
            if (!container)
                throw std::runtime_error("application is shutting down");
            return container->read(pushServiceProvider).get();
        };
        // The pointer travels as a by-value parameter and so lives in the coroutine's frame; a
        // capture would not.
        deps.disconnectRealtime = [container] { return disconnectRealtime(container); };
        deps.forgetAccountData = [container] {
            if (container)
                container->read(draftStorageProvider)->clearAll();
        };
        deps.setCurrentTenantCode = [container](const std::optional<QString> &code) {
            if (container)
                currentTenantCodeProvider.controller(*container).set(code);
        };
        deps.connectivity = ConnectivityMonitor::instance();
        // The notifier has only raw pointers to tokens and auth, so their owners are passed along
        // with it.
        return detail::holding(std::make_unique<AuthStateNotifier>(std::move(deps)), tokens, auth);
    });

const StateProvider<std::optional<QString>>
    currentTenantCodeProvider(QStringLiteral("currentTenantCodeProvider"), std::nullopt);

const StateProvider<std::optional<qint64>>
    pendingFocusMessageProvider(QStringLiteral("pendingFocusMessageProvider"), std::nullopt);

const Provider<std::optional<qint64>>
    signedInUserIdProvider(QStringLiteral("signedInUserIdProvider"),
                           [](Ref ref) -> std::optional<qint64> {
                               const AsyncValue<AuthSnapshot> state = ref.watch(authStateProvider);
                               // Only a data state counts: if user 7 is signed in and the state
                               // goes back to loading, the kept snapshot is disregarded and the
                               // result is none. The check also guards the dereference of the
                               // optional.
                               if (!state.hasData() || !state.value()->user)
                                   return std::nullopt;
                               return state.value()->user->id();
                           });

} // namespace tamiro
