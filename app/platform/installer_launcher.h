#pragma once

#include <QString>

#include <memory>

namespace tamiro {

// Hands the downloaded installer over to the operating system: the part of the self-update
// that only exists where the client can install itself (Windows). Everything before it (the
// download, the checks, the script) is portable.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;

    // Refuses an installer that this build does not trust; throws UpdateError saying why.
    // Does nothing when the build names no publisher.
    virtual void verifyInstaller(const QString &installerPath) = 0;
    // Starts the launcher script without a window; throws UpdateError with the cause when it
    // cannot be started.
    virtual void startScript(const QString &scriptPath) = 0;
    // Ends the client with `code` so that the installer can replace it.
    virtual void exitProcess(int code) = 0;

    // This platform's launcher; none where the client cannot install itself.
    static std::shared_ptr<InstallerLauncher> forThisPlatform();
};

} // namespace tamiro
