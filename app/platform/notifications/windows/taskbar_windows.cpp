#include <QtGlobal>

#ifdef Q_OS_WIN

#include "taskbar_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <shobjidl.h>
#include <windows.h>

namespace tamiro {

namespace {

HWND handleOf(const MainWindowFinder &findWindow)
{
    QWindow *window = findWindow ? findWindow() : nullptr;
    return window ? reinterpret_cast<HWND>(window->winId()) : nullptr;
}

void flashWindow(HWND hwnd, DWORD flags)
{
    if (!hwnd)
        return;
    FLASHWINFO info{};
    info.cbSize = sizeof(info);
    info.hwnd = hwnd;
    info.dwFlags = flags;
    info.uCount = 0;
    info.dwTimeout = 0;
    FlashWindowEx(&info);
}

} // namespace

FlashWindowAttention::FlashWindowAttention(MainWindowFinder findWindow)
    : m_findWindow(std::move(findWindow))
{
}

void FlashWindowAttention::flash()
{
    flashWindow(handleOf(m_findWindow), 15); // FLASHW_ALL | FLASHW_TIMERNOFG
}

void FlashWindowAttention::stopFlash()
{
    flashWindow(handleOf(m_findWindow), FLASHW_STOP);
}

TaskbarOverlayIndicator::TaskbarOverlayIndicator(MainWindowFinder findWindow)
    : m_findWindow(std::move(findWindow))
{
}

TaskbarOverlayIndicator::~TaskbarOverlayIndicator()
{
    if (m_icon)
        DestroyIcon(static_cast<HICON>(m_icon));
}

void TaskbarOverlayIndicator::setUnreadCount(int count, const QString &description)
{
    HWND hwnd = handleOf(m_findWindow);
    if (!hwnd)
        return;
    if (count > 0 && !m_icon) {
        const QString path = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("data/assets/icon/unread_overlay.ico"));
        m_icon = LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(path.utf16()), IMAGE_ICON, 16, 16,
                            LR_LOADFROMFILE);
        if (!m_icon)
            return;
    }
    ITaskbarList3 *taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&taskbar))))
        return;
    if (SUCCEEDED(taskbar->HrInit())) {
        if (count > 0)
            taskbar->SetOverlayIcon(hwnd, static_cast<HICON>(m_icon),
                                    reinterpret_cast<LPCWSTR>(description.utf16()));
        else
            taskbar->SetOverlayIcon(hwnd, nullptr, nullptr);
    }
    taskbar->Release();
}

} // namespace tamiro

#endif
