#include "shell/shell_session_state.h"

#include "models/message_page.h"
#include "models/parse.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/unread_providers.h"
#include "routing/router_provider.h"
#include "services/auth_service.h"
#include "services/auth_state_notifier.h"
#include "services/folded_run.h"
#include "services/log.h"
#include "services/mobile_api_service.h"
#include "services/notifiers/desktop_notifier.h"
#include "services/notifiers/dock_badge.h"
#include "services/notifiers/windows_notifier.h"
#include "services/realtime/realtime_service.h"
#include "shell/home_shell_options.h"
#include "shell/shell_text.h"
#include "shell/toast_decision.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>
#include <utility>

namespace tamiro {

namespace {

// The list a listener or the toast decision works with: the data, or the previous data while
// the list is fetched again; empty before the first answer and after a failure without data.
QList<Room> roomsOf(const AsyncValue<QList<Room>> &value)
{
    return value.valueOr({});
}

// Whether the window has the focus; when the desktop cannot say, as if it had (no toast over
// what the user is looking at).
QCoro::Task<bool> windowFocused()
{
    try {
        co_return co_await DesktopNotifier::instance().isFocused();
    } catch (...) {
        co_return true;
    }
}

} // namespace

ShellSessionState::ShellSessionState(ProviderContainer *container, QObject *parent)
    : ScreenState(container, parent)
{
}

ShellSessionState::~ShellSessionState()
{
    dispose();
}

void ShellSessionState::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    disconnect(m_frameConnection);
    m_window = window;
    if (m_window && !m_firstFrameSeen) {
        m_frameConnection = connect(m_window, &QQuickWindow::frameSwapped, this,
                                    &ShellSessionState::onFirstFrame, Qt::QueuedConnection);
    }
    emit windowChanged();
}

void ShellSessionState::setBadgeLogTag(const QString &tag)
{
    if (isStarted() || tag == m_badgeLogTag)
        return;
    m_badgeLogTag = tag;
    emit parametersChanged();
}

void ShellSessionState::setShowsToasts(bool shows)
{
    if (isStarted() || shows == m_showsToasts)
        return;
    m_showsToasts = shows;
    emit parametersChanged();
}

void ShellSessionState::setPredecessor(ShellSessionState *previous)
{
    if (isStarted() || previous == m_predecessor || previous == this)
        return;
    m_predecessor = previous;
    emit parametersChanged();
}

void ShellSessionState::takeOver(ShellSessionState &previous)
{
    for (auto &[id, lease] : previous.m_roomLeases)
        m_roomLeases.emplace(id, std::move(lease));
    previous.m_roomLeases.clear();
    previous.m_userChannelHandedOver = true;
    previous.dispose();
}

QSet<qint64> ShellSessionState::subscribedRoomIds() const
{
    QSet<qint64> ids;
    for (const auto &[id, lease] : m_roomLeases)
        ids.insert(id);
    return ids;
}

WindowsNotifier &ShellSessionState::notifier() const
{
    if (ProviderContainer *c = container()) {
        if (WindowsNotifier *own = c->read(homeShellOptionsProvider).notifier)
            return *own;
    }
    return WindowsNotifier::instance();
}

void ShellSessionState::onStart()
{
    if (m_disposed)
        return;
    ProviderContainer &c = *container();
    if (m_predecessor)
        takeOver(*m_predecessor);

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
                                    &ShellSessionState::onRealtimeEvent);
        // Back after a lost connection: the lists and counts of the gap.
        m_resumedConnection =
            connect(m_realtime.get(), &RealtimeService::resumed, this, &ShellSessionState::catchUp);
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
        [this](const AsyncValue<QList<Room>> &rooms) {
            syncSubscriptions(roomsOf(rooms));
            noticeCaughtUp(m_roomsBeforeCatchUp, rooms);
            reloadIfWaiting(roomsProvider, m_roomsReloadWaiting, rooms);
        },
        true));
    m_dmListener = std::make_unique<Subscription>(c.listen(
        dmListProvider,
        [this](const AsyncValue<QList<Room>> &rooms) {
            syncSubscriptions(roomsOf(rooms));
            noticeCaughtUp(m_dmsBeforeCatchUp, rooms);
            reloadIfWaiting(dmListProvider, m_dmsReloadWaiting, rooms);
        },
        true));

    // 7. The unread total for the badge.
    m_unreadListener = std::make_unique<Subscription>(c.listen(
        totalUnreadProvider, [this](qint64 count) { updateBadge(count); }, true));
}

void ShellSessionState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_frameConnection);
    if (!isStarted())
        return;
    // 1. Timer, events and the three listeners.
    m_refreshTimer.stop();
    disconnect(m_eventConnection);
    disconnect(m_resumedConnection);
    m_roomsListener.reset();
    m_dmListener.reset();
    m_unreadListener.reset();
    // 2., 3. The room channels (each goes once no other holder is left) and the own channel;
    // "presence-online" stays.
    m_roomLeases.clear();
    if (m_realtime && m_ownUserId && !m_userChannelHandedOver)
        m_realtime->unsubscribeUser(*m_ownUserId);
    m_realtime.reset();
}

void ShellSessionState::syncSubscriptions(const QList<Room> &rooms)
{
    if (m_disposed)
        return;
    for (const Room &room : rooms) {
        if (m_roomLeases.contains(room.id()))
            continue;
        m_roomLeases.emplace(room.id(),
                             m_realtime ? m_realtime->acquireRoom(room.id()) : RoomLease());
    }
}

void ShellSessionState::onRealtimeEvent(const RealtimeEvent &event)
{
    // Events from every channel count alike.
    const ChatEventKind kind = event.kind();
    const bool messageEvent =
        kind == ChatEventKind::MessageSent || kind == ChatEventKind::MessageDeleted;
    const bool unreadEvent = kind == ChatEventKind::TenantUnreadChanged;
    ProviderContainer *c = container();
    if (m_disposed || !c || (!messageEvent && !unreadEvent))
        return;
    reloadList(roomsProvider, m_roomsReloadWaiting);
    reloadList(dmListProvider, m_dmsReloadWaiting);
    if (unreadEvent)
        refreshTenants();
    if (kind == ChatEventKind::MessageSent && m_showsToasts)
        maybeShowDesktopNotification(event);
}

QCoro::Task<> ShellSessionState::refreshTenants()
{
    return runFolded(this, m_tenantsRefresh, [this] { return refreshTenantsOnce(); });
}

QCoro::Task<> ShellSessionState::refreshTenantsOnce()
{
    QPointer self(this);
    if (m_disposed || !container())
        co_return;
    QPointer<ProviderContainer> scope(container());
    try {
        const std::shared_ptr<AuthService> auth = scope->read(authServiceProvider);
        const AuthResult result = co_await auth->fetchMe();
        if (!self || self->m_disposed || !scope)
            co_return;
        authStateProvider.notifier(*scope)->setLoggedIn(result.user, result.tenants,
                                                        result.appVersions);
    } catch (...) {
        // The next tick tries again.
    }
}

void ShellSessionState::reloadList(const FutureProvider<QList<Room>> &list, bool &waiting)
{
    ProviderContainer *c = container();
    if (m_disposed || !c)
        return;
    if (c->read(list).isLoading()) {
        waiting = true;
        return;
    }
    waiting = false;
    c->invalidate(list);
}

void ShellSessionState::reloadIfWaiting(const FutureProvider<QList<Room>> &list, bool &waiting,
                                        const AsyncValue<QList<Room>> &value)
{
    if (value.isLoading() || !waiting)
        return;
    waiting = false;
    // Not from inside the cell's own change notification.
    QMetaObject::invokeMethod(
        this, [this, &list, &waiting] { reloadList(list, waiting); }, Qt::QueuedConnection);
}

void ShellSessionState::updateBadge(qint64 count)
{
    logLine(m_badgeLogTag, QStringLiteral("-> ") + QString::number(count));
    DockBadge::setBadge(int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max())));
    if (!container())
        return;
    const HomeShellOptions options = container()->read(homeShellOptionsProvider);
    try {
        if (options.appBadgeSupported && options.appBadgeSupported() && options.setAppBadge)
            options.setAppBadge(count);
    } catch (const std::exception &error) {
        logError(m_badgeLogTag, QStringLiteral("app badge failed"), error);
    } catch (...) {
        logLine(m_badgeLogTag, QStringLiteral("app badge failed: unknown error"));
    }
}

void ShellSessionState::onFirstFrame()
{
    disconnect(m_frameConnection);
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    if (m_disposed || !isStarted() || !container())
        return;
    container()->invalidate(roomsProvider);
    container()->invalidate(dmListProvider);
    emit firstFrameReload();
}

QCoro::Task<> ShellSessionState::maybeShowDesktopNotification(RealtimeEvent event)
{
    QPointer self(this);
    const QJsonObject data = event.data.map();
    if (!data.value(QStringLiteral("message")).isObject()) {
        emit toastDecided(false);
        co_return;
    }
    if (shell::ToastDecision::isOwnMessage(data, m_ownUserId)) {
        emit toastDecided(false);
        co_return;
    }
    const bool focused = co_await windowFocused();
    if (!self || m_disposed || !container())
        co_return;

    const std::optional<shell::PlannedToast> toast =
        shell::ToastDecision::decide(data, toastInputs(focused));
    // Bounded: a catch-up only needs the recent ones.
    if (m_decidedMessageIds.size() > 1000)
        m_decidedMessageIds.clear();
    const QJsonObject message = data.value(QStringLiteral("message")).toObject();
    if (const std::optional<qint64> id = parseInt(message.value(QStringLiteral("id"))))
        m_decidedMessageIds.insert(*id);
    present(toast);
}

void ShellSessionState::present(const std::optional<shell::PlannedToast> &toast)
{
    if (toast) {
        WindowsNotifier &n = notifier();
        n.show(toast->title, toast->body, toast->payload);
        if (toast->flash)
            n.flash();
    }
    emit toastDecided(toast.has_value());
}

shell::ToastDecision::Inputs ShellSessionState::toastInputs(bool focused) const
{
    shell::ToastDecision::Inputs inputs;
    inputs.ownUserId = m_ownUserId;
    inputs.windowFocused = focused;
    try {
        inputs.rooms = roomsOf(container()->read(roomsProvider));
        inputs.dms = roomsOf(container()->read(dmListProvider));
        inputs.openRoomId = shell::openRoomId(*container()->read(routerProvider));
    } catch (...) {
        // Without the lists or the router the message still counts as from an unknown room.
    }
    return inputs;
}

// --- catching up after a lost connection ------------------------------------------------------

void ShellSessionState::catchUp()
{
    ProviderContainer *c = container();
    if (m_disposed || !isStarted() || !c)
        return;
    const auto unreadBy = [](const AsyncValue<QList<Room>> &list) {
        QHash<qint64, qint64> counts;
        for (const Room &room : roomsOf(list))
            counts.insert(room.id(), room.unreadCount());
        return counts;
    };
    if (m_showsToasts) {
        // A catch-up while the previous one still waits for its lists keeps the older counts.
        if (!m_roomsBeforeCatchUp)
            m_roomsBeforeCatchUp = unreadBy(c->read(roomsProvider));
        if (!m_dmsBeforeCatchUp)
            m_dmsBeforeCatchUp = unreadBy(c->read(dmListProvider));
    }
    c->invalidate(roomsProvider);
    c->invalidate(dmListProvider);
    refreshTenants();
}

void ShellSessionState::noticeCaughtUp(std::optional<QHash<qint64, qint64>> &before,
                                       const AsyncValue<QList<Room>> &list)
{
    if (!before || !list.hasData() || m_disposed)
        return;
    const QHash<qint64, qint64> counts = *std::exchange(before, std::nullopt);
    for (const Room &room : roomsOf(list)) {
        const qint64 rose = room.unreadCount() - counts.value(room.id(), 0);
        if (rose > 0)
            toastCaughtUp(room.id(), rose);
    }
}

QCoro::Task<> ShellSessionState::toastCaughtUp(qint64 roomId, qint64 rose)
{
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    if (!tenant)
        co_return;
    MessagePage page;
    try {
        const std::shared_ptr<MobileApiService> service = api();
        page = co_await service->fetchMessages(*tenant, roomId);
    } catch (...) {
        co_return; // no toast rather than a wrong one
    }
    if (!self || m_disposed || !container())
        co_return;
    // The newest messages of others that the count rose by, oldest first.
    QList<QJsonObject> arrived;
    const QList<ChatMessage> messages = page.messages();
    for (auto it = messages.crbegin(); it != messages.crend() && arrived.size() < rose; ++it) {
        if (it->isSystem() || (m_ownUserId && it->userId() == *m_ownUserId))
            continue;
        if (m_decidedMessageIds.contains(it->id()))
            continue;
        QJsonArray mentioned;
        for (const qint64 id : it->mentions())
            mentioned.append(id);
        const QJsonObject user{
            {QStringLiteral("name"), it->user() ? it->user()->name() : QString()}};
        arrived.prepend({{QStringLiteral("message"),
                          QJsonObject{{QStringLiteral("id"), it->id()},
                                      {QStringLiteral("chat_room_id"), it->chatRoomId()},
                                      {QStringLiteral("user_id"), it->userId()},
                                      {QStringLiteral("body"), it->body().value_or(QString())},
                                      {QStringLiteral("user"), user},
                                      {QStringLiteral("mentioned_user_ids"), mentioned}}}});
        m_decidedMessageIds.insert(it->id());
    }
    if (arrived.isEmpty())
        co_return;
    const bool focused = co_await windowFocused();
    if (!self || m_disposed || !container())
        co_return;
    const std::optional<shell::PlannedToast> toast =
        shell::ToastDecision::summarize(arrived, toastInputs(focused));
    present(toast);
}

} // namespace tamiro
