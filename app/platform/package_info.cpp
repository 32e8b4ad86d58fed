#include "platform/package_info.h"

#include "services/deployment_settings.h"

namespace tamiro {

std::optional<PackageInfo> PackageInfo::read()
{
    // The version and build number are compiled in from the project's version and the build
    // number the release build is configured with.
    const DeploymentSettings build = DeploymentSettings::fromBuild();
    if (build.appVersion.isEmpty() || build.buildNumber.isEmpty())
        return std::nullopt;
    return PackageInfo{build.appVersion, build.buildNumber};
}

} // namespace tamiro
