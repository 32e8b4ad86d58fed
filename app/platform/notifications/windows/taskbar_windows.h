#pragma once

// Q_OS_WIN comes from here; without it this header would be empty wherever it is included first.
#include <QtGlobal>

#ifdef Q_OS_WIN

#include "platform/notifications/taskbar_attention.h"
#include "platform/notifications/unread_indicator.h"

#include <QWindow>

#include <functional>

namespace tamiro {

using MainWindowFinder = std::function<QWindow *()>;

// FlashWindowEx with FLASHW_ALL | FLASHW_TIMERNOFG (15): caption and taskbar button flash
// until the window comes to the foreground.
class FlashWindowAttention : public TaskbarAttention {
public:
    explicit FlashWindowAttention(MainWindowFinder findWindow);
    void flash() override;
    void stopFlash() override;

private:
    MainWindowFinder m_findWindow;
};

// The unread overlay icon on the taskbar button (ITaskbarList3::SetOverlayIcon), with the
// overlay asset delivered beside the application.
class TaskbarOverlayIndicator : public UnreadIndicator {
public:
    explicit TaskbarOverlayIndicator(MainWindowFinder findWindow);
    ~TaskbarOverlayIndicator() override;
    void setUnreadCount(int count, const QString &description) override;

private:
    MainWindowFinder m_findWindow;
    void *m_icon = nullptr; // HICON, loaded on first use
};

} // namespace tamiro

#endif
