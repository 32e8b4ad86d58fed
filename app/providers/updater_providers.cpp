#include "providers/updater_providers.h"

#include "platform/installer_launcher.h"
#include "providers/service_providers.h"
#include "services/updater/installer_download.h"
#include "services/updater/windows_auto_updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

namespace tamiro {

const Provider<std::shared_ptr<InstallerLauncher>>
    installerLauncherProvider(QStringLiteral("installerLauncherProvider"),
                              [](Ref) { return InstallerLauncher::forThisPlatform(); });

const Provider<std::shared_ptr<WindowsAutoUpdater>> autoUpdaterProvider(
    QStringLiteral("autoUpdaterProvider"), [](Ref ref) -> std::shared_ptr<WindowsAutoUpdater> {
        std::shared_ptr<InstallerLauncher> launcher = ref.watch(installerLauncherProvider);
        if (!launcher)
            return nullptr;
        const DeploymentSettings settings = ref.watch(deploymentSettingsProvider);
        WindowsAutoUpdater::Environment env;
        env.tempDir = QDir::tempPath();
        env.executablePath = QCoreApplication::applicationFilePath();
        env.pid = QCoreApplication::applicationPid();
        env.allowUrl = [settings](const QString &url) {
            return isAllowedInstallerUrl(QUrl(url), settings);
        };
        return std::make_shared<WindowsAutoUpdater>(std::move(launcher), std::move(env));
    });

} // namespace tamiro
