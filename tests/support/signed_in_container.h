#pragma once

// A container signed in to an in-process devserver, as the application is after a restart
// with a stored token: the real services and the router, with the OS seams replaced (the
// secure store and the preferences in memory, a sign-in window that the user closes).

#include "devserver_fixture.h"
#include "fake_sign_in_browser.h"
#include "memory_preferences.h"
#include "memory_secure_store.h"

#include "providers/auth_providers.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "routing/router_provider.h"
#include "services/token_storage.h"

#include <QHash>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace tamiro::testing {

// Signed in as `email`, with `tenant` current when one is given (none: the user has still to
// choose). `extra` overrides come first, so they win over the ones made here. When this
// returns, the stored sign-in has been restored; when it cannot be, the test fails.
inline std::unique_ptr<ProviderContainer> signedInContainer(devserver::DevServer &server,
                                                            const QString &email = sato,
                                                            std::optional<QString> tenant = acme,
                                                            std::vector<Override> extra = {})
{
    QHash<QString, QString> stored{{TokenStorage::tokenKey, server.issueToken(email)}};
    if (tenant)
        stored.insert(TokenStorage::tenantKey, *tenant);
    std::vector<Override> overrides = std::move(extra);
    overrides.push_back(deploymentSettingsProvider.overrideWithValue(settingsFor(server)));
    overrides.push_back(signInBrowserProvider.overrideWithValue(
        std::make_shared<FakeSignInBrowser>(FakeSignInBrowser::Mode::Cancel)));
    overrides.push_back(
        preferencesStoreProvider.overrideWithValue(std::make_shared<MemoryPreferences>()));
    overrides.push_back(tokenStorageProvider.overrideWith([stored](Ref) {
        return std::make_shared<TokenStorage>(std::make_unique<MemorySecureStore>(stored));
    }));
    auto c = std::make_unique<ProviderContainer>(std::move(overrides));
    // The router lives from the start, as in the application: it holds the sign-in state.
    c->read(routerProvider);
    const auto restored = [&] {
        const AsyncValue<AuthSnapshot> state = c->read(authStateProvider);
        return state.hasData() && state.value()->isSignedIn() &&
               (!tenant || c->read(currentTenantCodeProvider) == tenant);
    };
    if (!QTest::qWaitFor(restored, kTimeout))
        QTest::qFail("the sign-in against the devserver was not restored", __FILE__, __LINE__);
    return c;
}

} // namespace tamiro::testing
