#include "services/updater/windows_auto_updater.h"

#include "platform/installer_launcher.h"
#include "services/api_client.h"
#include "services/log.h"
#include "services/updater/installer_download.h"
#include "services/updater/launcher_script.h"
#include "services/updater/update_error.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <chrono>

namespace tamiro {

namespace {

const QString kTag = QStringLiteral("WinUpdater");

} // namespace

WindowsAutoUpdater::WindowsAutoUpdater(std::shared_ptr<InstallerLauncher> launcher,
                                       Environment environment)
    : m_launcher(std::move(launcher))
    , m_env(std::move(environment))
{
}

QString WindowsAutoUpdater::inTemp(const QString &name) const
{
    return QDir::toNativeSeparators(QDir(m_env.tempDir).filePath(name));
}

QString WindowsAutoUpdater::installerPath() const
{
    return inTemp(QStringLiteral("tamiro-update-setup.exe"));
}

QString WindowsAutoUpdater::scriptPath() const
{
    return inTemp(QStringLiteral("tamiro-update-run.vbs"));
}

QString WindowsAutoUpdater::logPath() const
{
    return inTemp(QStringLiteral("tamiro-update.log"));
}

QCoro::Task<> WindowsAutoUpdater::downloadAndInstall(QString url,
                                                     std::shared_ptr<CancelToken> cancel,
                                                     std::function<void(double)> onProgress)
{
    // Nothing is written or fetched for a URL the client does not trust.
    if (!m_env.allowUrl || !m_env.allowUrl(url))
        throw UpdateError(QStringLiteral("インストーラの URL が https ではありません: ") + url);
    if (!m_launcher)
        throw UpdateError(QStringLiteral("この環境では自動アップデートできません"));

    const QString setup = installerPath();
    QFile::remove(setup); // a failure to delete shows up when the download writes the file
    logLine(kTag, QStringLiteral("downloading ") + url + QStringLiteral(" -> ") + setup);

    co_await downloadInstaller(QUrl(url), setup, cancel, onProgress);

    const QFileInfo downloaded(setup);
    if (!downloaded.exists() || downloaded.size() <= kSmallestRefusedSize) {
        QFile::remove(setup);
        throw UpdateError(QStringLiteral("インストーラ ダウンロード失敗 ( ファイルサイズ不足 )"));
    }
    try {
        m_launcher->verifyInstaller(setup);

        LauncherScriptInput input;
        input.logPath = logPath();
        input.pid = m_env.pid;
        input.installerPath = setup;
        input.executablePath = QDir::toNativeSeparators(m_env.executablePath);
        QSaveFile script(scriptPath());
        if (!script.open(QIODevice::WriteOnly) ||
            script.write(launcherScriptFileBytes(launcherScriptText(input))) < 0 ||
            !script.commit())
            throw UpdateError(QStringLiteral("アップデータを書き込めません: ") +
                              script.errorString());

        logLine(kTag, QStringLiteral("spawning vbs launcher (hidden), then exiting pid ") +
                          QString::number(m_env.pid));
        m_launcher->startScript(scriptPath());
    } catch (...) {
        QFile::remove(setup);
        throw;
    }
    // Give the script host a moment to start before the process goes away.
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(std::chrono::milliseconds(300));
    co_await qCoro(wait).waitForTimeout();
    m_launcher->exitProcess(0);
}

} // namespace tamiro
