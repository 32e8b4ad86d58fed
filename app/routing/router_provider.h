#pragma once

#include "providers/provider.h"
#include "routing/router.h"

namespace tamiro {

// The router of the application (kept). It starts at "/" and evaluates its redirect again
// whenever the sign-in state or the current tenant code changes (its refresh signal).
extern const Provider<std::shared_ptr<Router>> routerProvider;

// The redirect inputs as the container holds them now.
RedirectInputs redirectInputsOf(ProviderContainer &container);

} // namespace tamiro
