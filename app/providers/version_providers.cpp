#include "providers/version_providers.h"

#include "models/app_versions.h"
#include "providers/auth_providers.h"
#include "services/auth_snapshot.h"
#include "services/current_version.h"

namespace tamiro {

const Provider<std::optional<PackageInfo>>
    packageInfoProvider(QStringLiteral("packageInfoProvider"),
                        [](Ref) -> std::optional<PackageInfo> { return PackageInfo::read(); });

const Provider<std::optional<QString>>
    currentVersionProvider(QStringLiteral("currentVersionProvider"),
                           [](Ref) -> std::optional<QString> { return currentVersionCache(); });

const Provider<bool> hasUpdateProvider(QStringLiteral("hasUpdateProvider"), [](Ref ref) {
    const AsyncValue<AuthSnapshot> state = ref.watch(authStateProvider);
    const std::optional<QString> current = ref.watch(currentVersionProvider);
    // A sign-in state that is being replaced still counts with its previous snapshot.
    if (!current || !state.hasValue() || !state.value()->appVersions)
        return false;
    const std::optional<AppVersionInfo> windows = state.value()->appVersions->windows();
    return windows && AppVersions::compare(*current, windows->latest()) < 0;
});

} // namespace tamiro
