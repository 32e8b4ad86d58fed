#pragma once

#include <QString>

#include <optional>

namespace tamiro {

// What the installed package says about itself: its version ("1.0.2") and build number ("63").
struct PackageInfo {
    QString version;
    QString buildNumber;

    // "1.0.2+63".
    QString versionWithBuild() const { return version + QLatin1Char('+') + buildNumber; }

    // The running client's; none when the build carries no version.
    static std::optional<PackageInfo> read();

    friend bool operator==(const PackageInfo &, const PackageInfo &) = default;
};

} // namespace tamiro
