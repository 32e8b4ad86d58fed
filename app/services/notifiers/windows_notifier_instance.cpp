// The process-wide WindowsNotifier over this platform's implementations. Part of the UI
// library: flashing needs the main window.
#include "services/notifiers/windows_notifier.h"

#include "platform/window/windows_tray.h"
#include "services/deployment_settings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#ifdef Q_OS_WIN
#include "platform/notifications/windows/taskbar_windows.h"
#include "platform/notifications/windows/toast_presenter_windows.h"
#else
#include "platform/notifications/linux/dbus_toast_presenter.h"
#include "platform/notifications/linux/launcher_unread_indicator.h"
#include "platform/notifications/linux/window_attention.h"
#endif

namespace tamiro {

namespace {

// The window the tray manages, or else the first top-level window that is shown.
QWindow *mainWindow()
{
    if (QWindow *window = WindowsTray::instance().window())
        return window;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->isVisible() && window->type() == Qt::Window)
            return window;
    }
    return nullptr;
}

WindowsNotifier::Platform platformImplementations()
{
    const DeploymentSettings settings = DeploymentSettings::fromBuild();
    WindowsNotifier::Platform platform;
#ifdef Q_OS_WIN
    platform.toasts = std::make_unique<ToastPresenterWindows>(settings.appIdentifier);
    platform.attention = std::make_unique<FlashWindowAttention>(&mainWindow);
    platform.unread = std::make_unique<TaskbarOverlayIndicator>(&mainWindow);
#else
    platform.toasts = std::make_unique<DBusToastPresenter>(DBusToastPresenter::Options{
        QStringLiteral("タミロ"), settings.appIdentifier, settings.appIdentifier});
    platform.attention = std::make_unique<WindowAttention>(&mainWindow);
    platform.unread = std::make_unique<LauncherUnreadIndicator>(settings.appIdentifier);
#endif
    return platform;
}

} // namespace

WindowsNotifier &WindowsNotifier::instance()
{
    // Never destroyed: toasts may be activated until the very end of the run.
    static WindowsNotifier *notifier = new WindowsNotifier(platformImplementations());
    return *notifier;
}

} // namespace tamiro
