#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace tamiro {

// The push messaging platform's client (FCM): permission, token, and the messages that reach
// the application.
class PushMessaging {
public:
    virtual ~PushMessaging() = default;

    virtual QCoro::Task<> requestPermission() = 0;
    virtual QCoro::Task<> initLocalNotifications() = 0;
    // The registration token; none when the platform has none yet.
    virtual QCoro::Task<std::optional<QString>> token() = 0;
    // The data of the notification that started the application, if any.
    virtual QCoro::Task<std::optional<QVariantMap>> initialMessage() = 0;

    // Set by PushService; the platform calls them.
    std::function<void()> onForegroundMessage;
    std::function<void(const QVariantMap &data)> onMessageOpened;
    std::function<void(const QString &token)> onTokenRefresh;
};

// Where the messaging client comes from.
class PushPlatform {
public:
    virtual ~PushPlatform() = default;
    // The messaging client of the default push application. Throws when the platform was not
    // initialised at start-up.
    virtual PushMessaging &messaging() = 0;

    // The platform of this build: the desktop client has no push platform configured, so
    // messaging() always throws.
    static std::unique_ptr<PushPlatform> createDefault();
};

} // namespace tamiro
