#include "root_controller.h"

#include "providers/app_scope.h"
#include "providers/presence_providers.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "providers/unread_providers.h"
#include "routing/router_provider.h"
#include "services/log.h"
#include "services/notifiers/desktop_notifier.h"
#include "services/notifiers/windows_notifier.h"
#include "services/push_service.h"
#include "services/realtime/idle_detector.h"
#include "shell/home_shell_options.h"

#include <algorithm>
#include <limits>

#include <QMouseEvent>

namespace tamiro {

namespace {

RootController::Hooks &defaultHooks()
{
    static RootController::Hooks hooks;
    return hooks;
}

QString roomIdOf(const QVariantMap &payload)
{
    const QVariant value = payload.value(QStringLiteral("room_id"));
    return value.isNull() ? QString() : value.toString();
}

QVariantMap toVariantMap(const NotificationPayload &payload)
{
    QVariantMap map;
    for (auto it = payload.cbegin(); it != payload.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

} // namespace

void RootController::setDefaultHooks(Hooks hooks)
{
    defaultHooks() = std::move(hooks);
}

RootController::RootController(QObject *parent)
    : RootController(AppScope::container(), parent)
{
}

RootController::RootController(ProviderContainer *container, QObject *parent)
    : QObject(parent)
    , m_container(container)
    , m_hooks(defaultHooks())
{
    if (!m_container)
        return;
    // Creating the router also creates the sign-in state and starts its restore.
    router();

    // Push taps go to their path; each root replaces the previous handler.
    try {
        QPointer self(this);
        m_container->read(pushServiceProvider)->setTapHandler([self](const QString &path) {
            if (self)
                self->go(path);
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("main"), QStringLiteral("push tap handler not set"), error);
    }

    installNotificationHandlers();

    m_unreadSubscription = std::make_unique<Subscription>(
        m_container->listen(totalUnreadProvider, [this](qint64 total) { updateAppBadge(total); }));

    // Kept for the whole run: the idle detector reports presence from the first frame on.
    try {
        m_idleDetector = m_container->read(idleDetectorProvider);
    } catch (const std::exception &error) {
        logError(QStringLiteral("main"), QStringLiteral("idle detector unavailable"), error);
    }
}

RootController::~RootController()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

Router *RootController::router() const
{
    if (!m_container)
        return nullptr;
    return m_container->read(routerProvider).get();
}

QObject *RootController::routerObject() const
{
    return router();
}

QObject *RootController::containerObject() const
{
    return m_container;
}

WindowsNotifier &RootController::notifier() const
{
    if (m_container) {
        if (WindowsNotifier *own = m_container->read(homeShellOptionsProvider).notifier)
            return *own;
    }
    return WindowsNotifier::instance();
}

void RootController::installNotificationHandlers()
{
    // Taps on the bridge channel open the room; taps on a toast also bring the window forward
    // and stop the flashing. Each root replaces the handlers of the previous one.
    QPointer self(this);
    try {
        const DeploymentSettings settings = m_container->read(deploymentSettingsProvider);
        DesktopNotifier::instance().ensureInitialized(settings.appIdentifier);
        DesktopNotifier::instance().setTapHandler([self](const NotificationPayload &payload) {
            if (self)
                self->openFromNotification(toVariantMap(payload));
        });
        WindowsNotifier &toasts = notifier();
        toasts.setTapHandler([self](const NotificationPayload &payload) {
            if (self)
                self->openFromToast(toVariantMap(payload));
        });
        toasts.ensureInitialized();
    } catch (const std::exception &error) {
        logError(QStringLiteral("main"), QStringLiteral("notification taps not routed"), error);
    }
}

void RootController::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_frameConnection);
    }
    m_window = window;
    if (m_window) {
        // Watches input on its way to the controls without taking any of it.
        m_window->installEventFilter(this);
        // The overlay also reflects the total after the first frame, when no change has been
        // reported yet.
        m_frameConnection = connect(
            m_window, &QQuickWindow::frameSwapped, this,
            [this] {
                disconnect(m_frameConnection);
                if (m_container)
                    updateAppBadge(m_container->read(totalUnreadProvider));
            },
            Qt::QueuedConnection);
    }
    emit windowChanged();
}

void RootController::updateAppBadge(qint64 total)
{
    if (m_hooks.updateAppBadge) {
        m_hooks.updateAppBadge(total);
        return;
    }
    notifier().setUnreadOverlay(int(std::clamp<qint64>(total, 0, std::numeric_limits<int>::max())));
}

void RootController::recordActivity()
{
    if (m_hooks.recordActivity)
        m_hooks.recordActivity();
    else if (m_idleDetector)
        m_idleDetector->recordActivity();
}

bool RootController::eventFilter(QObject *watched, QEvent *event)
{
    // The kind of event first: a window on its way out still sends events (its surface goes),
    // and reading m_window then would treat what is left of it as a QQuickWindow.
    bool activity = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        activity = true;
        break;
    case QEvent::MouseMove:
        activity = static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton;
        break;
    default:
        break;
    }
    if (activity && watched == m_window)
        recordActivity();
    return false;
}

void RootController::go(const QString &location)
{
    try {
        if (Router *r = router())
            r->go(location);
    } catch (const std::exception &error) {
        logError(QStringLiteral("main"), QStringLiteral("navigation failed"), error);
    }
}

void RootController::openFromNotification(const QVariantMap &payload)
{
    const QString roomId = roomIdOf(payload);
    if (!roomId.isEmpty())
        go(QStringLiteral("/rooms/") + roomId);
}

void RootController::openFromToast(const QVariantMap &payload)
{
    openFromNotification(payload);
    if (m_hooks.showWindow)
        m_hooks.showWindow();
    if (m_hooks.stopFlash)
        m_hooks.stopFlash();
    else
        notifier().stopFlash();
}

} // namespace tamiro
