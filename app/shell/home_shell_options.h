#pragma once

#include "providers/provider.h"

#include <chrono>
#include <functional>

namespace tamiro {

class WindowsNotifier;

// What the signed-in shells use besides the shared data: their timings and the notification
// surfaces. The defaults are the product's; tests override the cell to shorten the refresh
// and to watch toasts on their own notifier.
struct HomeShellOptions {
    std::chrono::milliseconds refreshInterval{30000};
    // Toasts and flashing; null: the process-wide WindowsNotifier.
    WindowsNotifier *notifier = nullptr;
    // The platform's application badge, where one exists (none on the desktop platforms).
    std::function<bool()> appBadgeSupported;
    std::function<void(qint64 count)> setAppBadge;
    // Waits between the sidebar's search-as-you-type and the query (start-DM picker).
    std::chrono::milliseconds userSearchDebounce{350};
};

extern const Provider<HomeShellOptions> homeShellOptionsProvider;

} // namespace tamiro
