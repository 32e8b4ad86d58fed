#pragma once

#include "models/app_version_info.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// The client releases the service announces. Only the Windows entry is kept; the others are
// read (so a malformed one still fails) and dropped.
class AppVersions {
    Q_GADGET
    Q_PROPERTY(QVariant windows READ windowsValue CONSTANT)

public:
    AppVersions() = default;
    static AppVersions fromJson(const QJsonObject &json);

    std::optional<AppVersionInfo> windows() const { return m_windows; }

    // Negative, zero or positive as version `a` is older than, equal to or newer than `b`.
    // A version is "major.minor.patch" with an optional "+build"; text after that is ignored,
    // and a text that does not start that way counts as the oldest version.
    static int compare(QStringView a, QStringView b);
    // major * 10^9 + minor * 10^6 + patch * 10^3 + build; 0 when the text is not a version.
    // Saturates at the 64-bit maximum instead of overflowing.
    static qint64 versionNumber(QStringView text);

    friend bool operator==(const AppVersions &, const AppVersions &) = default;

private:
    QVariant windowsValue() const;

    std::optional<AppVersionInfo> m_windows;
};

} // namespace tamiro
