#pragma once

// One signed-in realtime client against an in-process devserver: a token store holding the
// user's API token, the real ApiClient and a RealtimeService with short test timings.
//
//     DevServer server; server.start({.seedDemo = true});
//     auto hina = RealtimeTestClient::create(server, "hina.sato@example.jp");
//     hina->service->subscribeRoom(1);

#include "memory_secure_store.h"
#include "dev_server.h"
#include "services/api_client.h"
#include "services/realtime/realtime_service.h"
#include "services/token_storage.h"

#include <memory>

namespace tamiro::testing {

// Short enough that nothing waits through real seconds, long enough for a loaded machine.
inline RealtimeOptions fastRealtimeOptions()
{
    using namespace std::chrono_literals;
    RealtimeOptions options;
    options.connectTimeout = 3000ms;
    options.reconnectDelay = 200ms;
    options.reconnectMaxDelay = 800ms;
    options.statusBroadcastDelay = 50ms;
    options.typingRepublishDelay = 300ms;
    options.deviceId = RealtimeService::generateDeviceId(); // each test client is a device
    return options;
}

struct RealtimeTestClient {
    std::unique_ptr<TokenStorage> tokens;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<RealtimeService> service;
    qint64 userId = 0;

    static std::unique_ptr<RealtimeTestClient>
    create(devserver::DevServer &server, const QString &email,
           RealtimeOptions options = fastRealtimeOptions())
    {
        auto client = std::make_unique<RealtimeTestClient>();
        const DeploymentSettings settings =
            DeploymentSettings::fromBuild().withOrigin(server.origin());
        QHash<QString, QString> stored;
        if (!email.isEmpty())
            stored.insert(TokenStorage::tokenKey, server.issueToken(email));
        client->tokens =
            std::make_unique<TokenStorage>(std::make_unique<MemorySecureStore>(stored));
        client->api = std::make_unique<ApiClient>(settings, *client->tokens);
        client->service = std::make_unique<RealtimeService>(*client->api, *client->tokens, settings,
                                                            std::move(options));
        if (!email.isEmpty()) {
            client->userId = server.userId(email);
            client->service->setMyUserId(client->userId);
        }
        return client;
    }
};

} // namespace tamiro::testing
