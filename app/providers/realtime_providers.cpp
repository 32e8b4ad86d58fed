#include "providers/realtime_providers.h"

#include "providers/auth_providers.h"
#include "providers/service_providers.h"
#include "services/api_client.h"
#include "services/connectivity_monitor.h"
#include "services/realtime/realtime_service.h"
#include "services/token_storage.h"

namespace tamiro {

const Provider<RealtimeOptions> realtimeOptionsProvider(QStringLiteral("realtimeOptionsProvider"),
                                                        [](Ref) { return RealtimeOptions(); });

const Provider<std::shared_ptr<RealtimeService>>
    realtimeServiceProvider(QStringLiteral("realtimeServiceProvider"), [](Ref ref) {
        const std::optional<qint64> userId = ref.watch(signedInUserIdProvider);
        auto api = ref.watch(apiClientProvider);
        auto tokens = ref.watch(tokenStorageProvider);
        auto service = detail::holding(
            std::make_unique<RealtimeService>(*api, *tokens, ref.watch(deploymentSettingsProvider),
                                              ref.watch(realtimeOptionsProvider)),
            api, tokens);
        if (userId)
            service->setMyUserId(*userId);
        QObject::connect(ConnectivityMonitor::instance(), &ConnectivityMonitor::reachable,
                         service.get(), &RealtimeService::reconnectNow);
        return service;
    });

} // namespace tamiro
