#pragma once

#include "platform/notifications/taskbar_attention.h"

#include <QWindow>

#include <functional>

namespace tamiro {

// Flashing through the window system's attention request (the urgency hint on X11, the
// activation request on Wayland). The window system clears it when the window is activated.
class WindowAttention : public TaskbarAttention {
public:
    using WindowFinder = std::function<QWindow *()>;

    // `findWindow` answers the main window at the time of the request (it may not exist yet).
    explicit WindowAttention(WindowFinder findWindow);

    void flash() override;
    void stopFlash() override;

private:
    WindowFinder m_findWindow;
};

} // namespace tamiro
