/*
 * Connects presence to whichever realtime client the session currently has. The two user-set cells
 * watch that client and are built again with it, so their notifiers are replaced too. The idle
 * detector cell only reads its inputs, so a new client does not rebuild it; listeners pass the
 * user id and the new client along instead. The reporter follows the detector and looks the client
 * up through a function.
 */
#include "providers/presence_providers.h"

#include "providers/auth_providers.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "services/mobile_api_service.h"
#include "services/realtime/idle_detector.h"
#include "services/realtime/idle_presence_reporter.h"

namespace tamiro {

namespace {

std::shared_ptr<PresenceSetNotifier> follow(Ref ref, PresenceSetNotifier::Kind kind)
{
    // Watched rather than read, so that a new client rebuilds the cell and the notifier never
    // stays tied to the old one.
    const std::shared_ptr<RealtimeService> service = ref.watch(realtimeServiceProvider);
    // The notifier must not outlive the client it listens to.
    return std::shared_ptr<PresenceSetNotifier>(new PresenceSetNotifier(service.get(), kind),
                                                [service](PresenceSetNotifier *p) { delete p; });
}

} // namespace

const NotifierProvider<PresenceSetNotifier, QSet<qint64>>
    onlineUsersProvider(QStringLiteral("onlineUsersProvider"),
                        [](Ref ref) { return follow(ref, PresenceSetNotifier::Kind::Online); });

const NotifierProvider<PresenceSetNotifier, QSet<qint64>>
    awayUsersProvider(QStringLiteral("awayUsersProvider"),
                      [](Ref ref) { return follow(ref, PresenceSetNotifier::Kind::Away); });

const Provider<IdleOptions> idleOptionsProvider(QStringLiteral("idleOptionsProvider"),
                                                [](Ref) { return IdleOptions(); });

const Provider<std::shared_ptr<IdleDetector>>
    idleDetectorProvider(QStringLiteral("idleDetectorProvider"), [](Ref ref) {
        // Both inputs are read once: a later change to either does not rebuild the detector.
        const IdleOptions options = ref.read(idleOptionsProvider);
        const std::shared_ptr<MobileApiService> api = ref.read(mobileApiProvider);
        auto detector = std::make_shared<IdleDetector>(options.idleThreshold, options.lifecycle);

        // Each sign-in has its own realtime client: look it up whenever it is needed.
        ProviderContainer *container = &ref.container();
        auto realtime = [container]() -> RealtimeService * {
            return container->read(realtimeServiceProvider).get();
        };
        auto reporter = std::make_shared<IdlePresenceReporter>(*detector, realtime, *api,
                                                               options.reportInterval);

        // Also fires at once, so a user who is already signed in gets the id set without waiting
        // for the next change.
        ref.listen(
            authStateProvider,
            [realtime](const AsyncValue<AuthSnapshot> &state) {
                if (state.hasData() && state.value()->user)
                    realtime()->setMyUserId(state.value()->user->id());
            },
            true);
        // A client made for a new session starts out present; tell it how things are.
        ref.listen(realtimeServiceProvider,
                   [reporter](const std::shared_ptr<RealtimeService> &service) {
                       reporter->adoptRealtime(service.get());
                   });

        // Callbacks run in the order they were registered, so both subscriptions above are closed
        // before the reporter stops. Capturing api keeps the service alive until then, since the
        // reporter was given only the dereferenced object.
        ref.onDispose([reporter, detector, api] {
            reporter->stop();
            detector->dispose();
        });
        detector->start();
        reporter->start();
        // The reporter lives as long as the detector that it follows.
        return std::shared_ptr<IdleDetector>(detector.get(),
                                             [detector, reporter](IdleDetector *) {});
    });

} // namespace tamiro
