#pragma once

#include "platform/notifications/notification_payload.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

namespace tamiro {

// Notification taps that native code may report on the bridge channel "<appIdentifier>/notify"
// ("onNotificationTap" with a map), and the focus question of the toast decision. Nothing on
// the desktop platforms sends on that channel today, so the tap handler stays idle; the
// channel's messages are delivered through handleChannelCall by whatever bridge exists.
class DesktopNotifier {
public:
    static DesktopNotifier &instance();

    DesktopNotifier() = default;
    DesktopNotifier(const DesktopNotifier &) = delete;
    DesktopNotifier &operator=(const DesktopNotifier &) = delete;

    // Once per run: opens the channel `appIdentifier` + "/notify".
    void ensureInitialized(const QString &appIdentifier);
    bool isInitialized() const { return m_initialized; }
    QString channelName() const { return m_channelName; }

    // One call on the channel. Only "onNotificationTap" with a map argument reaches the tap
    // handler (keys and values as text); anything else is ignored. Nothing arrives before
    // ensureInitialized.
    void handleChannelCall(const QString &method, const QVariant &argument);

    // The window always counts as focused here: a message in the open room never toasts.
    QCoro::Task<bool> isFocused();

    void setTapHandler(NotificationTapHandler handler) { m_tapHandler = std::move(handler); }

private:
    bool m_initialized = false;
    QString m_channelName;
    NotificationTapHandler m_tapHandler;
};

} // namespace tamiro
