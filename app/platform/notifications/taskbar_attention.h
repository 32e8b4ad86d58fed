#pragma once

namespace tamiro {

// Asking for the user's attention through the main window's taskbar entry.
class TaskbarAttention {
public:
    virtual ~TaskbarAttention() = default;

    // Flash (or mark as urgent) until the window comes to the foreground.
    virtual void flash() = 0;
    virtual void stopFlash() = 0;
};

} // namespace tamiro
