#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace tamiro {

class CancelToken;
class InstallerLauncher;

// Updates the client in place: downloads the announced installer into the temporary
// directory, writes the launcher script beside it and hands over to the platform's launcher,
// which starts the script and ends the process.
class WindowsAutoUpdater {
public:
    struct Environment {
        QString tempDir;        // where the installer, the script and its log go
        QString executablePath; // what the script starts after installing
        qint64 pid = 0;         // the process the script waits for
        // Whether the URL may be fetched (an https URL; see isAllowedInstallerUrl).
        std::function<bool(const QString &url)> allowUrl;
    };

    WindowsAutoUpdater(std::shared_ptr<InstallerLauncher> launcher, Environment environment);

    // On success the launcher ends the process. Throws UpdateError with the text to show
    // (cancelled() for a cancelled download); the process keeps running then, and no installer
    // file is left behind.
    QCoro::Task<> downloadAndInstall(QString url, std::shared_ptr<CancelToken> cancel,
                                     std::function<void(double)> onProgress);

    QString installerPath() const;
    QString scriptPath() const;
    QString logPath() const;

    // The installer must be larger than this to be taken for one.
    static constexpr qint64 kSmallestRefusedSize = 1023;

private:
    QString inTemp(const QString &name) const;

    std::shared_ptr<InstallerLauncher> m_launcher;
    Environment m_env;
};

} // namespace tamiro
