#pragma once

// A container for screen tests: the real services pointed at an in-process devserver, with the
// two OS seams (secure store, sign-in window) replaced by small stand-ins.

#include "fake_sign_in_browser.h"
#include "memory_secure_store.h"
#include "platform/secure_store.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "services/api_error.h"
#include "services/deployment_settings.h"
#include "services/token_storage.h"

#include <QCoroNetwork>
#include <QCoroSignal>
#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace tamiro::test {

// The user's secure store, in memory (there is no keyring in every test environment).
using testing::MemorySecureStore;

// The sign-in window, asking the identity provider directly.
using testing::FakeSignInBrowser;
// Its former name, still used by some screen tests.

// Overrides for a container whose services talk to `origin`, with the store and the window
// above.
inline std::vector<Override> accountOverrides(const QUrl &origin,
                                              std::shared_ptr<QHash<QString, QString>> store,
                                              std::shared_ptr<SignInBrowser> browser)
{
    const DeploymentSettings settings = DeploymentSettings::fromBuild().withOrigin(origin);
    return {
        deploymentSettingsProvider.overrideWithValue(settings),
        signInBrowserProvider.overrideWithValue(std::move(browser)),
        tokenStorageProvider.overrideWith([store](Ref) {
            return std::make_shared<TokenStorage>(std::make_unique<MemorySecureStore>(store));
        }),
    };
}

} // namespace tamiro::test
