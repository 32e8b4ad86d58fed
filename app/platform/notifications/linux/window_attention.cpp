#include "window_attention.h"

namespace tamiro {

WindowAttention::WindowAttention(WindowFinder findWindow)
    : m_findWindow(std::move(findWindow))
{
}

void WindowAttention::flash()
{
    QWindow *window = m_findWindow ? m_findWindow() : nullptr;
    if (!window)
        return;
    // 0: until the window is activated.
    window->alert(0);
}

void WindowAttention::stopFlash()
{
    // Qt offers no way to withdraw an attention request; activating the window (which the
    // toast activation does right before this) clears it. Once shown and active, a new
    // zero-length alert is a no-op, so there is nothing left to do here.
}

} // namespace tamiro
