/*
 * Connects the platform's push messaging to the application. init installs the message callbacks
 * and replays the notification that launched the application, registerToken and unregisterToken
 * tell the server about the device token, and tapped notifications become routes for the tap
 * handler. These operations begin with fcm() and stop there when it gives null. The installed
 * callbacks hold a weak pointer to m_alive, and the delayed launch tap is tied to m_context, so
 * that neither acts on a destroyed service.
 */
#include "services/push_service.h"

#include "platform/push_platform.h"
#include "services/api_client.h"
#include "services/log.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QJsonDocument>
#include <QSysInfo>
#include <QTimer>

namespace tamiro {

namespace {
const QString kTag = QStringLiteral("PushService");

// Log text in key order, as QVariantMap is sorted: "{message_id: 34, room_id: 12}". A value
// without a text form, such as a nested map, prints as nothing.
QString dataText(const QVariantMap &data)
{
    QStringList parts;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it)
        parts.append(it.key() + QStringLiteral(": ") + it.value().toString());
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}
} // namespace

// A room takes precedence over a "url". Ids may be numbers or text, as QVariant turns both into a
// string: room_id 12 with message_id 34 gives "/rooms/12?message_id=34". A message_id without a
// room_id is ignored.
std::optional<QString> push::pathFromData(const QVariantMap &data)
{
    const QString roomId = data.value(QStringLiteral("room_id")).toString();
    if (!roomId.isEmpty()) {
        QString path = QStringLiteral("/rooms/") + roomId;
        const QString messageId = data.value(QStringLiteral("message_id")).toString();
        if (!messageId.isEmpty())
            path += QStringLiteral("?message_id=") + messageId;
        return path;
    }
    const QString url = data.value(QStringLiteral("url")).toString();
    if (!url.isEmpty() && url.startsWith(QLatin1Char('/')))
        return url;
    return std::nullopt;
}

// The settings are copied, but the API client is kept by reference and must outlive the service.
PushService::PushService(const DeploymentSettings &settings, ApiClient &api,
                         std::unique_ptr<PushPlatform> platform)
    : m_settings(settings)
    , m_api(api)
    , m_platform(platform ? std::move(platform) : PushPlatform::createDefault())
    , m_deviceId([] { return QString::fromLatin1(QSysInfo::machineUniqueId()); })
{
}

PushService::~PushService()
{
    *m_alive = false;
}

void PushService::setLaunchDelays(std::chrono::milliseconds initialMessageWait,
                                  std::chrono::milliseconds tapDelay)
{
    m_initialMessageWait = initialMessageWait;
    m_tapDelay = tapDelay;
}

// Only a successful look-up is remembered. After a failure the pointer stays null, so the next
// operation asks the platform again and logs again if that fails too.
PushMessaging *PushService::fcm()
{
    if (m_messaging)
        return m_messaging;
    try {
        m_messaging = &m_platform->messaging();
    } catch (const std::exception &error) {
        logError(kTag, QStringLiteral("Firebase not initialized, FCM disabled"), error);
    }
    return m_messaging;
}

QCoro::Task<> PushService::init()
{
    PushMessaging *messaging = fcm();
    if (!messaging) {
        logLine(kTag, QStringLiteral("init skipped: Firebase not configured"));
        co_return;
    }
    co_await messaging->requestPermission();
    co_await messaging->initLocalNotifications();
    // A callback that runs after the service is gone finds that the weak pointer no longer locks,
    // and returns before it touches a member.
    std::weak_ptr<bool> alive = m_alive;
    messaging->onForegroundMessage = [this, alive] {
        if (alive.lock() && m_foregroundHandler)
            m_foregroundHandler();
    };
    messaging->onMessageOpened = [this, alive](const QVariantMap &data) {
        if (alive.lock())
            handleNotificationTap(data);
    };
    std::weak_ptr<bool> launchAlive = m_alive;
    const std::optional<QVariantMap> initial = co_await launchMessage(messaging);
    // No launch notification, a failed look-up and one that missed the deadline all arrive here as
    // none, and no tap is replayed.
    if (!launchAlive.lock() || !initial)
        co_return;
    // Give the router a moment to settle on its first page before going elsewhere.
    QTimer::singleShot(m_tapDelay, m_context.get(),
                       [this, data = *initial] { handleNotificationTap(data); });
}

QCoro::Task<std::optional<QVariantMap>> PushService::launchMessage(PushMessaging *messaging)
{
    // The look-up and the deadline run side by side; whichever ends first decides. The
    // look-up owns its result holder, so it may outlive this wait.
    auto result = std::make_shared<std::pair<bool, std::optional<QVariantMap>>>();
    // The coroutine gets its values as parameters, not captures: parameters are copied into its
    // frame, while the captures would vanish with this temporary lambda at the first suspension.
    [](PushMessaging *m,
       std::shared_ptr<std::pair<bool, std::optional<QVariantMap>>> state) -> QCoro::Task<> {
        try {
            state->second = co_await m->initialMessage();
        } catch (...) {
            state->second = std::nullopt; // a failure counts as none
        }
        // Set after the result and on failure too, so the loop below never reads a half-finished
        // look-up and does not wait out the deadline for a failed one.
        state->first = true;
    }(messaging, result);
    // The wait is counted in steps, not measured: the default 3000 ms allows at most 150 sleeps of
    // 20 ms. With a wait of 0 the result is used only if the look-up finished without suspending.
    constexpr std::chrono::milliseconds step{20};
    for (std::chrono::milliseconds waited{0}; !result->first && waited < m_initialMessageWait;
         waited += step)
        co_await QCoro::sleepFor(step);
    if (!result->first)
        co_return std::nullopt;
    co_return result->second;
}

QCoro::Task<> PushService::registerToken()
{
    PushMessaging *messaging = fcm();
    if (!messaging) {
        logLine(kTag, QStringLiteral("registerToken skipped: Firebase not configured"));
        co_return;
    }
    std::optional<QString> token;
    try {
        token = co_await messaging->token();
    } catch (const std::exception &error) {
        logError(kTag, QStringLiteral("FCM getToken() threw"), error);
        co_return;
    }
    if (!token || token->isEmpty())
        co_return;
    // Read once here and captured below, so a later token refresh registers under the same device
    // id.
    const QString deviceId = m_deviceId();
    try {
        co_await sendRegistration(*token, deviceId);
    } catch (const std::exception &error) {
        logError(kTag, QStringLiteral("register failed"), error);
    }
    // Reached after a failed registration as well, so a token refresh gives another chance to
    // register.
    std::weak_ptr<bool> alive = m_alive;
    messaging->onTokenRefresh = [this, alive, deviceId](const QString &fresh) {
        if (!alive.lock())
            return;
        // The token is copied into the coroutine's frame because the callback's reference may be
        // gone by the time the request resumes.
        [](PushService *self, QString token, QString device) -> QCoro::Task<> {
            try {
                co_await self->sendRegistration(token, device);
            } catch (...) {
                // A refresh that fails is picked up by the next sign-in.
            }
        }(this, fresh, deviceId);
    };
}

QJsonObject PushService::registrationBody(const QString &token, const QString &deviceId) const
{
    return QJsonObject{{QStringLiteral("token"), token},
                       {QStringLiteral("platform"), QStringLiteral("android")},
                       {QStringLiteral("device_id"), deviceId},
                       {QStringLiteral("app_version"), m_settings.appVersion}};
}

// Both texts are taken by value so that they live in the coroutine's frame for as long as the
// request is pending.
QCoro::Task<> PushService::sendRegistration(QString token, QString deviceId)
{
    co_await m_api.post(QStringLiteral("/api/mobile/push/register"),
                        registrationBody(token, deviceId));
}

QCoro::Task<> PushService::unregisterToken()
{
    PushMessaging *messaging = fcm();
    if (!messaging)
        co_return;
    const std::optional<QString> token = co_await messaging->token();
    if (!token || token->isEmpty())
        co_return;
    // A failed request is not reported to the caller, so the end of this task does not prove that
    // the server has dropped the token.
    try {
        QJsonObject body;
        body.insert(QStringLiteral("token"), *token);
        co_await m_api.deleteRequest(QStringLiteral("/api/mobile/push/unregister"), body);
    } catch (...) {
    }
}

// A tap without a route, or one that comes before a handler is set, is logged and then dropped,
// not queued. The tap handler must therefore be in place before the launch notification is
// replayed.
void PushService::handleNotificationTap(const QVariantMap &data)
{
    const std::optional<QString> path = push::pathFromData(data);
    logLine(kTag, QStringLiteral("notification tap → ") + path.value_or(QStringLiteral("null")) +
                      QStringLiteral(" (data=") + dataText(data) + QLatin1Char(')'));
    if (path && m_tapHandler)
        m_tapHandler(*path);
}

} // namespace tamiro
