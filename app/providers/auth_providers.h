#pragma once

// The sign-in state and the small writable cells of the application core.

#include "providers/async_value.h"
#include "providers/notifier_provider.h"
#include "providers/provider.h"
#include "providers/state_provider.h"
#include "services/auth_snapshot.h"

#include <optional>

namespace tamiro {

class AuthStateNotifier;

// Loading while the stored sign-in is restored, then data with a signed-in or signed-out
// snapshot. Operations (setLoggedIn, logout, clear) through
// authStateProvider.notifier(container). Created on first read; creation starts the restore.
extern const NotifierProvider<AuthStateNotifier, AsyncValue<AuthSnapshot>> authStateProvider;

// The code of the current tenant, none at start. Written by the restore, logout, clear and
// the tenant selection screen: currentTenantCodeProvider.controller(container).set(code).
extern const StateProvider<std::optional<QString>> currentTenantCodeProvider;

// A message id handed from the pinned-messages screen to the chat screen; the chat screen
// that takes it sets the cell back to none.
extern const StateProvider<std::optional<qint64>> pendingFocusMessageProvider;

// The signed-in user's id; none while loading or signed out. Changes only when another user
// signs in or the user signs out, so cells of one session watch this instead of the whole
// sign-in state.
extern const Provider<std::optional<qint64>> signedInUserIdProvider;

} // namespace tamiro
