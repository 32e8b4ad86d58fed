#pragma once

// The self-update's parts, as the version screen reaches them.

#include "providers/provider.h"

#include <memory>

namespace tamiro {

class InstallerLauncher;
class WindowsAutoUpdater;

// This platform's installer hand-over; null where the client cannot install itself (then no
// update is started, only announced). Tests override it with a recorder.
extern const Provider<std::shared_ptr<InstallerLauncher>> installerLauncherProvider;

// The updater over the launcher above, the temporary directory and this process; null without
// a launcher.
extern const Provider<std::shared_ptr<WindowsAutoUpdater>> autoUpdaterProvider;

} // namespace tamiro
