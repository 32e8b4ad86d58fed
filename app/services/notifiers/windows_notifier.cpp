/*
 * Passes toasts, window flashing and the unread count to the platform parts it was given, and
 * brings toast clicks back to the tap handler. A missing part turns its calls into no-ops, and
 * exceptions from the parts or the handler are swallowed. Showing a toast registers the click
 * callback first if that has not happened yet.
 */
#include "windows_notifier.h"

#include <exception>

namespace tamiro {

namespace {

// Notification failures must never reach the caller or the log.
template <typename F> void quietly(F &&f)
{
    try {
        f();
    } catch (...) {
    }
}

} // namespace

WindowsNotifier::WindowsNotifier(Platform platform)
    : m_platform(std::move(platform))
{
}

WindowsNotifier::~WindowsNotifier() = default;

QString WindowsNotifier::overlayDescription(int count)
{
    return QStringLiteral("未読 ") + QString::number(count) + QStringLiteral(" 件");
}

void WindowsNotifier::ensureInitialized()
{
    if (m_initialized)
        return;
    // Set before registering, so a failed registration is not tried again.
    m_initialized = true;
    if (!m_platform.toasts)
        return;
    quietly([this] {
        m_platform.toasts->registerActivation(
            [this](const QVariantMap &payload) { onActivated(payload); });
    });
}

void WindowsNotifier::show(const QString &title, const QString &body,
                           const NotificationPayload &payload)
{
    ensureInitialized();
    // Makes each toast's id distinct within this notifier: room_id 42 gives "42-1", and a
    // following toast without a room gives "room-2".
    ++m_toastCounter;
    const QString room = payload.contains(QStringLiteral("room_id"))
                             ? payload.value(QStringLiteral("room_id"))
                             : QStringLiteral("room");
    ToastRequest toast{title, body, room + QLatin1Char('-') + QString::number(m_toastCounter),
                       payload};
    if (!m_platform.toasts)
        return;
    quietly([&] { m_platform.toasts->show(toast); });
}

void WindowsNotifier::flash()
{
    if (m_platform.attention)
        quietly([this] { m_platform.attention->flash(); });
}

void WindowsNotifier::stopFlash()
{
    if (m_platform.attention)
        quietly([this] { m_platform.attention->stopFlash(); });
}

void WindowsNotifier::setUnreadOverlay(int count)
{
    if (!m_platform.unread)
        return;
    // Zero and negative counts both clear the overlay, with count 0 and no description.
    const QString description = count > 0 ? overlayDescription(count) : QString();
    quietly([&] { m_platform.unread->setUnreadCount(count > 0 ? count : 0, description); });
}

void WindowsNotifier::onActivated(const QVariantMap &payload)
{
    if (!m_tapHandler)
        return;
    // Copy first: the handler may replace itself.
    const NotificationTapHandler handler = m_tapHandler;
    quietly([&] { handler(payloadFromVariantMap(payload)); });
}

} // namespace tamiro
