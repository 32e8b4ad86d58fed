/*
 * Works out everything the version screen shows from the running version, the announcement and the
 * refreshing flag, keeping no state between calls.
 */
#include "screens/version/version_status.h"

#include "models/app_versions.h"

namespace tamiro {

VersionStatus VersionStatus::of(const std::optional<QString> &current,
                                const std::optional<AppVersionInfo> &windows, bool refreshing)
{
    VersionStatus s;
    s.currentText = current ? *current : QStringLiteral("取得中...");
    if (!windows) {
        s.latestText = refreshing ? QStringLiteral("確認中...") : QStringLiteral("不明");
        return s;
    }
    s.latestText = windows->latest();
    s.showMinimum = true;
    s.minimumText = windows->minimum();
    // Needs a known running version: with 1.2.0 against an announced 1.3.0 this is true, while
    // 1.3.0 against 1.3.0 makes upToDate true instead.
    s.updateAvailable = current && AppVersions::compare(*current, windows->latest()) < 0;
    // Only a known version can be called the latest.
    s.upToDate = current && !s.updateAvailable;
    if (s.updateAvailable) {
        s.updateNotice = QStringLiteral("新しいバージョン ") + *current + QStringLiteral(" → ") +
                         windows->latest() + QStringLiteral(" が利用可能です");
        // Both links stay empty without an update, which also turns off the update button and the
        // release notes.
        s.downloadUrl = windows->downloadUrl().value_or(QString());
        s.releaseNotesUrl = windows->releaseNotesUrl().value_or(QString());
    }
    return s;
}

} // namespace tamiro
