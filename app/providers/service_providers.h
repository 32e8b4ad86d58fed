#pragma once

// The service cells: each service object is created once, on first read, and lives as long
// as the container. Tests point them at a devserver by overriding deploymentSettingsProvider
// (and signInBrowserProvider / tokenStorageProvider for the OS seams).

#include "providers/provider.h"
#include "services/deployment_settings.h"

namespace tamiro {

class ApiClient;
class AuthService;
class DraftStorage;
class MobileApiService;
class PreferencesStore;
class PushService;
class SignInBrowser;
class TokenStorage;

// The values this build is made for (DeploymentSettings::fromBuild()).
extern const Provider<DeploymentSettings> deploymentSettingsProvider;
// The sign-in window (the tamiro-auth helper process).
extern const Provider<std::shared_ptr<SignInBrowser>> signInBrowserProvider;

extern const Provider<std::shared_ptr<TokenStorage>> tokenStorageProvider;
// Its 401 hook clears the sign-in state (authStateProvider's clear()).
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;
extern const Provider<std::shared_ptr<MobileApiService>> mobileApiProvider;
extern const Provider<std::shared_ptr<AuthService>> authServiceProvider;
extern const Provider<std::shared_ptr<PushService>> pushServiceProvider;
// The platform's preferences store (the application's own settings).
extern const Provider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider;
// The composer drafts, kept in preferencesStoreProvider's store.
extern const Provider<std::shared_ptr<DraftStorage>> draftStorageProvider;

namespace detail {
// Wraps `object` so that `dependencies` (shared pointers of the services it holds by
// reference) outlive it, whatever order the container lets its values go in.
template <class T, class... Dependencies>
std::shared_ptr<T> holding(std::unique_ptr<T> object, Dependencies... dependencies)
{
    return std::shared_ptr<T>(object.release(), [dependencies...](T *p) { delete p; });
}
} // namespace detail

} // namespace tamiro
