#pragma once

// The running version and whether the service announces a newer one.

#include "platform/package_info.h"
#include "providers/provider.h"

#include <QString>

#include <optional>

namespace tamiro {

// The installed package's version and build number, as the version screen and both version
// footers show them; none when they cannot be read (tests override it).
extern const Provider<std::optional<PackageInfo>> packageInfoProvider;

// The running client's version and build number joined by "+" ("1.0.2+63"), as start-up put it
// into the current-version cache; none when the cache is empty. Fixed for the run (tests
// override it).
extern const Provider<std::optional<QString>> currentVersionProvider;

// True exactly when the sign-in state announces a Windows release, the running version is
// known and it is older than that release's latest version. Follows the sign-in state, so it
// changes with every who-am-I answer (the shell's periodic refresh, the version screen).
extern const Provider<bool> hasUpdateProvider;

} // namespace tamiro
