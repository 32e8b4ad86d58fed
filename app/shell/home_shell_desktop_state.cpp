#include "shell/home_shell_desktop_state.h"

#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/unread_providers.h"
#include "routing/router_provider.h"
#include "services/auth_service.h"
#include "services/auth_state_notifier.h"
#include "services/log.h"
#include "services/notifiers/desktop_notifier.h"
#include "services/notifiers/dock_badge.h"
#include "services/notifiers/windows_notifier.h"
#include "services/realtime/realtime_service.h"
#include "shell/home_shell_options.h"
#include "shell/shell_text.h"
#include "shell/toast_decision.h"

#include <QFile>

#include <algorithm>
#include <limits>

namespace tamiro {

namespace {

const QString kBadgeTag = QStringLiteral("Badge/Desktop");

// The list a listener or the toast decision works with: the data, or the previous data while
// the list is fetched again; empty before the first answer and after a failure without data.
QList<Room> roomsOf(const AsyncValue<QList<Room>> &value)
{
    return value.valueOr({});
}

} // namespace

HomeShellDesktopState::HomeShellDesktopState(QObject *parent)
    : QObject(parent)
{
}

HomeShellDesktopState::HomeShellDesktopState(ProviderContainer *container, QObject *parent)
    : QObject(parent)
    , m_container(container)
{
    start();
}

HomeShellDesktopState::~HomeShellDesktopState()
{
    dispose();
}

QObject *HomeShellDesktopState::containerObject() const
{
    return m_container;
}

void HomeShellDesktopState::setContainerObject(QObject *container)
{
    if (m_started || m_container == container)
        return;
    m_container = qobject_cast<ProviderContainer *>(container);
    emit containerChanged();
}

void HomeShellDesktopState::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    disconnect(m_frameConnection);
    m_window = window;
    if (m_window && !m_firstFrameSeen) {
        m_frameConnection = connect(m_window, &QQuickWindow::frameSwapped, this,
                                    &HomeShellDesktopState::onFirstFrame, Qt::QueuedConnection);
    }
    emit windowChanged();
}

bool HomeShellDesktopState::hasModuleFile(const QString &relativePath)
{
    return QFile::exists(QStringLiteral(":/qt/qml/Tamiro/") + relativePath);
}

void HomeShellDesktopState::componentComplete()
{
    if (!m_container)
        m_container = AppScope::container();
    start();
}

WindowsNotifier &HomeShellDesktopState::notifier() const
{
    if (m_container) {
        if (WindowsNotifier *own = m_container->read(homeShellOptionsProvider).notifier)
            return *own;
    }
    return WindowsNotifier::instance();
}

void HomeShellDesktopState::start()
{
    if (m_started || m_disposed || !m_container)
        return;
    m_started = true;
    ProviderContainer &c = *m_container;

    // 1. The periodic refresh of the account and tenants.
    m_refreshTimer.setInterval(c.read(homeShellOptionsProvider).refreshInterval);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { refreshTenants(); });
    m_refreshTimer.start();

    // 2. Realtime events.
    try {
        m_realtime = c.read(realtimeServiceProvider);
    } catch (const std::exception &error) {
        logError(QStringLiteral("Realtime"), QStringLiteral("shell has no realtime client"), error);
    }
    if (m_realtime) {
        m_eventConnection = connect(m_realtime.get(), &RealtimeService::eventReceived, this,
                                    &HomeShellDesktopState::onRealtimeEvent);
        // 3. Presence.
        m_realtime->subscribeOnline();
    }

    // 4. The user's own channel.
    try {
        m_ownUserId = c.read(signedInUserIdProvider);
    } catch (...) {
        m_ownUserId.reset();
    }
    if (m_realtime && m_ownUserId)
        m_realtime->subscribeUser(*m_ownUserId);

    // 5., 6. Every room of both lists gets its channel.
    m_roomsListener = std::make_unique<Subscription>(c.listen(
        roomsProvider,
        [this](const AsyncValue<QList<Room>> &rooms) { syncSubscriptions(roomsOf(rooms)); }, true));
    m_dmListener = std::make_unique<Subscription>(c.listen(
        dmListProvider,
        [this](const AsyncValue<QList<Room>> &rooms) { syncSubscriptions(roomsOf(rooms)); }, true));

    // 7. The unread total for the badge.
    m_unreadListener = std::make_unique<Subscription>(c.listen(
        totalUnreadProvider, [this](qint64 count) { updateBadge(count); }, true));
}

void HomeShellDesktopState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_frameConnection);
    if (!m_started)
        return;
    // 1. Timer, events and the three listeners.
    m_refreshTimer.stop();
    disconnect(m_eventConnection);
    m_roomsListener.reset();
    m_dmListener.reset();
    m_unreadListener.reset();
    // 2., 3. The room channels and the own channel; "presence-online" stays.
    if (m_realtime) {
        for (qint64 id : std::as_const(m_subscribedRoomIds))
            m_realtime->unsubscribeRoom(id);
        if (m_ownUserId)
            m_realtime->unsubscribeUser(*m_ownUserId);
    }
    m_subscribedRoomIds.clear();
    m_realtime.reset();
}

void HomeShellDesktopState::syncSubscriptions(const QList<Room> &rooms)
{
    if (m_disposed)
        return;
    for (const Room &room : rooms) {
        if (m_subscribedRoomIds.contains(room.id()))
            continue;
        m_subscribedRoomIds.insert(room.id());
        if (m_realtime)
            m_realtime->subscribeRoom(room.id());
    }
}

void HomeShellDesktopState::onRealtimeEvent(const RealtimeEvent &event)
{
    const bool messageEvent = event.isEvent(u"message.sent", u"MessageSent") ||
                              event.isEvent(u"message.deleted", u"MessageDeleted");
    const bool unreadEvent = event.isEvent(u"tenant.unread.changed", u"TenantUnreadChanged");
    if (m_disposed || !m_container || (!messageEvent && !unreadEvent))
        return;
    m_container->invalidate(roomsProvider);
    m_container->invalidate(dmListProvider);
    if (unreadEvent)
        refreshTenants();
    if (event.isEvent(u"message.sent", u"MessageSent"))
        maybeShowDesktopNotification(event);
}

QCoro::Task<> HomeShellDesktopState::refreshTenants()
{
    QPointer self(this);
    if (m_disposed || !m_container)
        co_return;
    QPointer<ProviderContainer> container(m_container);
    try {
        const std::shared_ptr<AuthService> auth = container->read(authServiceProvider);
        const AuthResult result = co_await auth->fetchMe();
        if (!self || self->m_disposed || !container)
            co_return;
        authStateProvider.notifier(*container)
            ->setLoggedIn(result.user, result.tenants, result.appVersions);
    } catch (...) {
        // The next tick tries again.
    }
}

void HomeShellDesktopState::updateBadge(qint64 count)
{
    logLine(kBadgeTag, QStringLiteral("-> ") + QString::number(count));
    DockBadge::setBadge(int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max())));
    if (!m_container)
        return;
    const HomeShellOptions options = m_container->read(homeShellOptionsProvider);
    try {
        if (options.appBadgeSupported && options.appBadgeSupported() && options.setAppBadge)
            options.setAppBadge(count);
    } catch (const std::exception &error) {
        logError(kBadgeTag, QStringLiteral("app badge failed"), error);
    } catch (...) {
        logLine(kBadgeTag, QStringLiteral("app badge failed: unknown error"));
    }
}

void HomeShellDesktopState::onFirstFrame()
{
    disconnect(m_frameConnection);
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    if (m_disposed || !m_started || !m_container)
        return;
    m_container->invalidate(roomsProvider);
    m_container->invalidate(dmListProvider);
    emit firstFrameReload();
}

QCoro::Task<> HomeShellDesktopState::maybeShowDesktopNotification(RealtimeEvent event)
{
    QPointer self(this);
    if (!event.data.value(QStringLiteral("message")).isObject()) {
        emit toastDecided(false);
        co_return;
    }
    if (shell::ToastDecision::isOwnMessage(event.data, m_ownUserId)) {
        emit toastDecided(false);
        co_return;
    }
    bool focused = true;
    try {
        focused = co_await DesktopNotifier::instance().isFocused();
    } catch (...) {
    }
    if (!self || m_disposed || !m_container)
        co_return;

    shell::ToastDecision::Inputs inputs;
    inputs.ownUserId = m_ownUserId;
    inputs.windowFocused = focused;
    try {
        inputs.rooms = roomsOf(m_container->read(roomsProvider));
        inputs.dms = roomsOf(m_container->read(dmListProvider));
        inputs.openRoomId = shell::extractRoomId(m_container->read(routerProvider)->location());
    } catch (...) {
        // Without the lists or the router the message still counts as from an unknown room.
    }
    const std::optional<shell::PlannedToast> toast =
        shell::ToastDecision::decide(event.data, inputs);
    if (toast) {
        WindowsNotifier &n = notifier();
        n.show(toast->title, toast->body, toast->payload);
        if (toast->flash)
            n.flash();
    }
    emit toastDecided(toast.has_value());
}

} // namespace tamiro
