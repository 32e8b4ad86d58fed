/*
 * Reads the package information once per call of initCurrentVersionCache and keeps the version
 * with its build number for later synchronous reads; Qt's application version gets the version
 * without the build number.
 */
#include "services/current_version.h"

#include "platform/package_info.h"

#include <QCoreApplication>

namespace tamiro {

namespace {

std::optional<QString> &cache()
{
    static std::optional<QString> value;
    return value;
}

} // namespace

QCoro::Task<> initCurrentVersionCache()
{
    try {
        if (const std::optional<PackageInfo> info = PackageInfo::read()) {
            cache() = info->versionWithBuild();
            QCoreApplication::setApplicationVersion(info->version);
        }
    } catch (...) {
        // The version stays unknown: no update is ever offered.
    }
    co_return;
}

std::optional<QString> currentVersionCache()
{
    return cache();
}

} // namespace tamiro
