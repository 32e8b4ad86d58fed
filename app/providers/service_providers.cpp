#include "providers/service_providers.h"

#include "platform/preferences/preferences_store.h"
#include "platform/push_platform.h"
#include "platform/sign_in_browser.h"
#include "providers/auth_providers.h"
#include "services/api_client.h"
#include "services/auth_service.h"
#include "services/auth_state_notifier.h"
#include "services/drafts/draft_storage.h"
#include "services/mobile_api_service.h"
#include "services/push_service.h"
#include "services/token_storage.h"

#include <QPointer>

namespace tamiro {

using detail::holding;

const Provider<DeploymentSettings>
    deploymentSettingsProvider(QStringLiteral("deploymentSettingsProvider"),
                               [](Ref) { return DeploymentSettings::fromBuild(); });

const Provider<std::shared_ptr<SignInBrowser>>
    signInBrowserProvider(QStringLiteral("signInBrowserProvider"),
                          [](Ref) -> std::shared_ptr<SignInBrowser> {
                              return std::make_shared<HelperProcessSignInBrowser>();
                          });

const Provider<std::shared_ptr<TokenStorage>>
    tokenStorageProvider(QStringLiteral("tokenStorageProvider"), [](Ref ref) {
        return std::make_shared<TokenStorage>(ref.watch(deploymentSettingsProvider));
    });

const Provider<std::shared_ptr<ApiClient>>
    apiClientProvider(QStringLiteral("apiClientProvider"), [](Ref ref) {
        auto tokens = ref.watch(tokenStorageProvider);
        QPointer<ProviderContainer> container(&ref.container());
        auto onUnauthorized = [container] {
            // Only a holder that exists can be signed in; creating one here would start a
            // restore in the middle of a failing request.
            if (!container || !container->exists(authStateProvider))
                return;
            try {
                authStateProvider.notifier(*container)->clear();
            } catch (const std::logic_error &) {
                // A test replaced the sign-in state with a fixed value.
            }
        };
        auto client = holding(std::make_unique<ApiClient>(ref.watch(deploymentSettingsProvider),
                                                          *tokens, onUnauthorized),
                              tokens);
        // Whoever still holds the client gets no more answers from it: its requests in flight
        // end now instead of waiting on replies that nothing will deliver.
        ref.onDispose([weak = std::weak_ptr<ApiClient>(client)] {
            if (auto client = weak.lock())
                client->close();
        });
        return client;
    });

const Provider<std::shared_ptr<MobileApiService>>
    mobileApiProvider(QStringLiteral("mobileApiProvider"), [](Ref ref) {
        auto api = ref.watch(apiClientProvider);
        return holding(std::make_unique<MobileApiService>(*api), api);
    });

const Provider<std::shared_ptr<AuthService>>
    authServiceProvider(QStringLiteral("authServiceProvider"), [](Ref ref) {
        auto api = ref.watch(apiClientProvider);
        auto tokens = ref.watch(tokenStorageProvider);
        auto browser = ref.watch(signInBrowserProvider);
        return holding(std::make_unique<AuthService>(ref.watch(deploymentSettingsProvider), *api,
                                                     *tokens, *browser),
                       api, tokens, browser);
    });

const Provider<std::shared_ptr<PushService>>
    pushServiceProvider(QStringLiteral("pushServiceProvider"), [](Ref ref) {
        auto api = ref.watch(apiClientProvider);
        return holding(std::make_unique<PushService>(ref.watch(deploymentSettingsProvider), *api),
                       api);
    });

const Provider<std::shared_ptr<PreferencesStore>>
    preferencesStoreProvider(QStringLiteral("preferencesStoreProvider"),
                             [](Ref) -> std::shared_ptr<PreferencesStore> {
                                 return std::make_shared<SettingsPreferencesStore>();
                             });

const Provider<std::shared_ptr<DraftStorage>>
    draftStorageProvider(QStringLiteral("draftStorageProvider"), [](Ref ref) {
        return std::make_shared<DraftStorage>(ref.watch(preferencesStoreProvider));
    });

} // namespace tamiro
