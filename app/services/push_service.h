#pragma once

#include "services/deployment_settings.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tamiro {

class ApiClient;
class PushMessaging;
class PushPlatform;

namespace push {
// The route a tapped notification leads to: "/rooms/<room_id>" (with "?message_id=<id>" when
// given), else a "url" that begins with "/", else none.
std::optional<QString> pathFromData(const QVariantMap &data);
} // namespace push

// Registers the device's push token with the service after sign-in and removes it at sign-out;
// turns tapped notifications into routes. Where the push platform is not configured (this
// desktop build) every operation logs that it is skipped and does nothing.
class PushService {
public:
    PushService(const DeploymentSettings &settings, ApiClient &api,
                std::unique_ptr<PushPlatform> platform = {});
    ~PushService();

    QCoro::Task<> init();
    QCoro::Task<> registerToken();
    QCoro::Task<> unregisterToken();

    // Set by the application root: go to the path; add one to the unread count.
    void setTapHandler(std::function<void(const QString &path)> handler)
    {
        m_tapHandler = std::move(handler);
    }
    void setForegroundMessageHandler(std::function<void()> handler)
    {
        m_foregroundHandler = std::move(handler);
    }

    // Tests shorten the waits for the launch notification.
    void setLaunchDelays(std::chrono::milliseconds initialMessageWait,
                         std::chrono::milliseconds tapDelay);
    // The device id sent with the registration (defaults to the machine's id).
    void setDeviceIdSource(std::function<QString()> source) { m_deviceId = std::move(source); }

private:
    PushMessaging *fcm();
    void handleNotificationTap(const QVariantMap &data);
    QCoro::Task<std::optional<QVariantMap>> launchMessage(PushMessaging *messaging);
    QCoro::Task<> sendRegistration(QString token, QString deviceId);
    QJsonObject registrationBody(const QString &token, const QString &deviceId) const;

    DeploymentSettings m_settings;
    ApiClient &m_api;
    std::unique_ptr<PushPlatform> m_platform;
    PushMessaging *m_messaging = nullptr;
    std::function<void(const QString &)> m_tapHandler;
    std::function<void()> m_foregroundHandler;
    std::function<QString()> m_deviceId;
    std::chrono::milliseconds m_initialMessageWait{3000};
    std::chrono::milliseconds m_tapDelay{500};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>(); // for timers
};

} // namespace tamiro
