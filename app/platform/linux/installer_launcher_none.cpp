#include "platform/installer_launcher.h"

namespace tamiro {

// The Linux package is updated by the system's package manager, not by the client.
std::shared_ptr<InstallerLauncher> InstallerLauncher::forThisPlatform()
{
    return nullptr;
}

} // namespace tamiro
