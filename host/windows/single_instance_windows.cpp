#include "single_instance.h"

#include <windows.h>

namespace tamiro::host {

namespace {

constexpr wchar_t kWindowTitle[] = L"\u30BF\u30DF\u30ED"; // タミロ

HWND findRunningWindow()
{
    // Qt names its window classes itself; the title is what identifies ours.
    return FindWindowW(nullptr, kWindowTitle);
}

} // namespace

class SingleInstance::Impl {
public:
    HANDLE mutex = nullptr;
};

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , d(std::make_unique<Impl>())
{
}

SingleInstance::~SingleInstance()
{
    if (d->mutex)
        CloseHandle(d->mutex);
}

bool SingleInstance::becomePrimary()
{
    const std::wstring mutexName = (QStringLiteral("Global\\") + m_name).toStdWString();
    // Only tests whether the name exists; the handle is kept for the life of the process.
    d->mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    if (d->mutex == nullptr)
        return true; // no guard available: run as the single instance
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return false;
    return true;
}

bool SingleInstance::activateRunningInstance()
{
    HWND window = findRunningWindow();
    if (window) {
        if (IsIconic(window))
            ShowWindow(window, SW_RESTORE);
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
    }
    if (d->mutex) {
        CloseHandle(d->mutex);
        d->mutex = nullptr;
    }
    return window != nullptr;
}

} // namespace tamiro::host
