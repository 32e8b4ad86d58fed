#pragma once

#include "platform/notifications/notification_payload.h"
#include "platform/notifications/taskbar_attention.h"
#include "platform/notifications/toast_presenter.h"
#include "platform/notifications/unread_indicator.h"

#include <QString>

#include <memory>

namespace tamiro {

// Toasts for new messages, taskbar flashing for mentions and the unread total on the taskbar
// or launcher. Every operation swallows its failures silently: a toast, flash or count that
// cannot be shown leaves no trace and is not retried.
class WindowsNotifier {
public:
    struct Platform {
        std::unique_ptr<ToastPresenter> toasts;
        std::unique_ptr<TaskbarAttention> attention;
        std::unique_ptr<UnreadIndicator> unread;
    };

    // The process-wide instance over this platform's implementations (created on first use;
    // lives in the UI library because flashing needs the main window).
    static WindowsNotifier &instance();

    explicit WindowsNotifier(Platform platform);
    ~WindowsNotifier();
    WindowsNotifier(const WindowsNotifier &) = delete;
    WindowsNotifier &operator=(const WindowsNotifier &) = delete;

    // Once per run: routes toast activations to the tap handler. The flag is set before the
    // attempt, so a failed registration is not retried.
    void ensureInitialized();
    bool isInitialized() const { return m_initialized; }

    // Shows one toast tagged "<room_id>-<n>" ("room-<n>" without a room id), n counting the
    // toasts of this run from 1.
    void show(const QString &title, const QString &body, const NotificationPayload &payload);

    // Flash the taskbar entry until the window comes to the foreground.
    void flash();
    void stopFlash();

    // Above 0: the unread indicator with the description "未読 N 件"; otherwise removed.
    void setUnreadOverlay(int count);

    // Called with the payload of an activated toast.
    void setTapHandler(NotificationTapHandler handler) { m_tapHandler = std::move(handler); }

    static QString overlayDescription(int count);

private:
    void onActivated(const QVariantMap &payload);

    Platform m_platform;
    bool m_initialized = false;
    quint64 m_toastCounter = 0;
    NotificationTapHandler m_tapHandler;
};

} // namespace tamiro
