#pragma once

// The conversation against tamiro-devserver in process: a signed-in container (by default for
// 佐藤 陽菜 on "acme"), another member's API for posting as somebody else, and the screen's
// timings for tests. (The fixture page drawn without a server is chat_page_fixture.h.)

#include "signed_in_container.h"
#include "task_wait.h"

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

// Test timings: the highlight in a fraction of a second.
inline ChatScreenOptions fastOptions()
{
    ChatScreenOptions options;
    options.highlightDuration = std::chrono::milliseconds(150);
    return options;
}

} // namespace tamiro::testing
