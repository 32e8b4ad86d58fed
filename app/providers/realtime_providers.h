#pragma once

// The realtime cells.

#include "providers/provider.h"
#include "services/realtime/realtime_service.h"

namespace tamiro {

// The realtime client of the current session, not connected until the shell subscribes.
// A RealtimeService that was disconnected (sign-out) never connects again, so the cell
// makes a fresh one whenever another user signs in or the user signs out; holders reach it
// through this cell instead of keeping a pointer across sessions. The signed-in user's id is
// set on it at creation.
extern const Provider<std::shared_ptr<RealtimeService>> realtimeServiceProvider;

// Timings of the realtime client (tests shorten them).
extern const Provider<RealtimeOptions> realtimeOptionsProvider;

// The presence cells (onlineUsersProvider, awayUsersProvider) and idleDetectorProvider follow
// this client; they are in presence_providers.h.

} // namespace tamiro
