#pragma once

// The presence and idle cells that follow the realtime client of realtime_providers.h.

#include "providers/notifier_provider.h"
#include "providers/provider.h"
#include "services/realtime/presence_set_notifier.h"

#include <QSet>

#include <chrono>
#include <memory>

namespace tamiro {

class IdleDetector;
class IdleLifecycleSource;

// Users online on "presence-online": the current set first, then every change. Follows the
// realtime client of the current session (a new sign-in starts from that client's set).
extern const NotifierProvider<PresenceSetNotifier, QSet<qint64>> onlineUsersProvider;
// Users counted away (every device of theirs away), the same way.
extern const NotifierProvider<PresenceSetNotifier, QSet<qint64>> awayUsersProvider;

// Timings of the idle detection (tests shorten them; the defaults are the product's).
struct IdleOptions {
    std::chrono::milliseconds idleThreshold{600000};
    std::chrono::milliseconds reportInterval{60000};
    // Lifecycle changes and input; null: the process-wide IdleLifecycleSource.
    IdleLifecycleSource *lifecycle = nullptr;
};
extern const Provider<IdleOptions> idleOptionsProvider;

// The idle detector of this run, wired up: its away flag goes to the realtime client of the
// current session and to the presence report (at once, then every minute), and the
// signed-in user's id is set on the realtime client. The application root watches it so that
// it lives for the whole run; composer typing calls recordActivity() on it.
extern const Provider<std::shared_ptr<IdleDetector>> idleDetectorProvider;

} // namespace tamiro
