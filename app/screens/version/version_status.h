#pragma once

#include "models/app_version_info.h"

#include <QString>

#include <optional>

namespace tamiro {

// What the version screen shows for the running version against the announced Windows
// release. The same comparison decides the sidebar's update dot.
struct VersionStatus {
    QString currentText; // the running version, "取得中..." until it is known
    QString latestText;  // the latest release, "確認中..." / "不明" without an announcement
    bool showMinimum = false; // only with an announcement
    QString minimumText;
    bool updateAvailable = false;
    bool upToDate = false;   // "最新バージョンです": announced, known, and no update
    QString updateNotice;    // "新しいバージョン A → B が利用可能です"
    QString downloadUrl;     // empty when none is announced
    QString releaseNotesUrl; // empty when none is announced

    static VersionStatus of(const std::optional<QString> &current,
                            const std::optional<AppVersionInfo> &windows, bool refreshing);
};

} // namespace tamiro
