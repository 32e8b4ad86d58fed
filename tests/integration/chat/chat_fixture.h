#pragma once

// The conversation against tamiro-devserver in process: a signed-in container for 佐藤 陽菜
// on "acme", another member's API for posting as somebody else, and a way to wait until the
// open screen's live channel is really subscribed.

#include "backend_fixture.h"

#include "platform/preferences/preferences_store.h"
#include "providers/auth_providers.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "services/api_client.h"
#include "services/auth_state_notifier.h"
#include "services/log.h"
#include "services/mobile_api_service.h"
#include "services/token_storage.h"

#include <QTest>

namespace tamiro::testing {

inline constexpr int kTimeout = 20000;
inline const QString acme = QStringLiteral("acme");
inline const QString suzuki = QStringLiteral("hiroto.suzuki@example.jp");

// Drafts stay in memory: tests never write the user's preferences.
class MemoryPreferences final : public PreferencesStore {
public:
    std::optional<QString> stringValue(const QString &key) override
    {
        return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    void setString(const QString &key, const QString &value) override { values.insert(key, value); }
    void remove(const QString &key) override { values.remove(key); }
    QHash<QString, QString> values;
};

// The service as another user sees it.
struct OtherUser {
    OtherUser(devserver::DevServer &server, const QString &email)
        : tokens([&] {
            auto store = std::make_unique<MemorySecureStore>();
            store->values.insert(TokenStorage::tokenKey, server.issueToken(email));
            return std::make_unique<TokenStorage>(std::move(store));
        }())
        , client(settingsFor(server), *tokens)
        , api(client)
    {
    }
    std::unique_ptr<TokenStorage> tokens;
    ApiClient client;
    MobileApiService api;
};

inline std::unique_ptr<ProviderContainer> signedInContainer(devserver::DevServer &server,
                                                            const QString &email = sato,
                                                            std::optional<QString> tenant = acme)
{
    QHash<QString, QString> values;
    values.insert(TokenStorage::tokenKey, server.issueToken(email));
    if (tenant)
        values.insert(TokenStorage::tenantKey, *tenant);
    auto c = std::make_unique<ProviderContainer>(std::vector<Override>{
        deploymentSettingsProvider.overrideWithValue(settingsFor(server)),
        signInBrowserProvider.overrideWithValue(std::make_shared<FakeSignInBrowser>()),
        preferencesStoreProvider.overrideWithValue(std::make_shared<MemoryPreferences>()),
        tokenStorageProvider.overrideWith([values](Ref) {
            auto store = std::make_unique<MemorySecureStore>();
            store->values = values;
            return std::make_shared<TokenStorage>(std::move(store));
        }),
    });
    auto auth = c->listen(authStateProvider, [](const AsyncValue<AuthSnapshot> &) {});
    const bool signedIn = QTest::qWaitFor(
        [&] {
            const AsyncValue<AuthSnapshot> state = c->read(authStateProvider);
            return state.hasData() && state.value()->isSignedIn();
        },
        kTimeout);
    if (!signedIn)
        qFatal("sign-in against the devserver did not finish");
    return c;
}

// Test timings: the highlight in a fraction of a second.
inline ChatScreenOptions fastOptions()
{
    ChatScreenOptions options;
    options.highlightDuration = std::chrono::milliseconds(150);
    return options;
}

} // namespace tamiro::testing
