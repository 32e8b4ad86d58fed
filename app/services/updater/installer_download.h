#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace tamiro {

class CancelToken;
struct DeploymentSettings;

// Whether the client may fetch an installer from `url`: an absolute https URL. A development
// build that talks to a devserver over plain http on loopback also takes that same origin
// (the devserver serves its installer there); nothing else.
bool isAllowedInstallerUrl(const QUrl &url, const DeploymentSettings &settings);

// Downloads `url` into the file `path` with a client of its own (no base URL, none of the
// service's headers, no token). `onProgress` gets received / total for every report with a
// known total. Throws UpdateError when the download fails, answers an HTTP error, or is
// cancelled through `cancel` (then with cancelled() set); in every such case no file is left
// at `path`.
QCoro::Task<> downloadInstaller(QUrl url, QString path, std::shared_ptr<CancelToken> cancel,
                                std::function<void(double)> onProgress);

} // namespace tamiro
