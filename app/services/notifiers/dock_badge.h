#pragma once

#include <QCoroTask>

namespace tamiro {

// The dock badge of platforms with a dock. The desktop platforms show the unread total on the
// taskbar/launcher instead (WindowsNotifier::setUnreadOverlay), so this completes at once.
class DockBadge {
public:
    static QCoro::Task<> setBadge(int count);
};

} // namespace tamiro
