#include "shell/sidebar_state.h"

#include "format/badge_text.h"
#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/presence_providers.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "providers/version_providers.h"
#include "routing/router_provider.h"
#include "services/auth_state_notifier.h"
#include "services/log.h"
#include "services/mobile_api_service.h"
#include "shell/account_summary.h"
#include "shell/home_shell_options.h"
#include "shell/shell_text.h"
#include "widgets/start_dm_sheet_state.h"

namespace tamiro {

SidebarState::SidebarState(QObject *parent)
    : QObject(parent)
    , m_favorites(new SidebarRoomListModel(true, this))
    , m_others(new SidebarRoomListModel(true, this))
    , m_dms(new SidebarRoomListModel(false, this))
{
}

SidebarState::SidebarState(ProviderContainer *container, QObject *parent)
    : SidebarState(parent)
{
    m_container = container;
    start();
}

SidebarState::~SidebarState() = default;

QObject *SidebarState::containerObject() const
{
    return m_container;
}

void SidebarState::setContainerObject(QObject *container)
{
    if (m_started || m_container == container)
        return;
    m_container = qobject_cast<ProviderContainer *>(container);
    emit containerChanged();
}

void SidebarState::componentComplete()
{
    if (!m_container)
        m_container = AppScope::container();
    start();
}

QString SidebarState::otherTenantsBadge() const
{
    return format::unreadBadgeText(m_otherTenantsUnread);
}

void SidebarState::start()
{
    if (m_started || !m_container)
        return;
    m_started = true;
    ProviderContainer &c = *m_container;

    // Read once, when the footer is first shown.
    const DeploymentSettings settings = c.read(deploymentSettingsProvider);
    m_versionText =
        QStringLiteral("v") + settings.appVersion + QStringLiteral("+") + settings.buildNumber;

    auto keep = [this](Subscription subscription) {
        m_subscriptions.push_back(std::make_unique<Subscription>(std::move(subscription)));
    };
    keep(c.listen(roomsProvider, [this](const AsyncValue<QList<Room>> &) { updateRooms(); }));
    keep(c.listen(dmListProvider,
                  [this](const AsyncValue<QList<Room>> &) { updateDirectMessages(); }));
    keep(
        c.listen(authStateProvider, [this](const AsyncValue<AuthSnapshot> &) { updateAccount(); }));
    keep(c.listen(currentTenantCodeProvider,
                  [this](const std::optional<QString> &) { updateAccount(); }));
    keep(c.listen(hasUpdateProvider, [this](bool hasUpdate) { setHasUpdate(hasUpdate); }));
    try {
        keep(c.listen(onlineUsersProvider, [this](const QSet<qint64> &) { updatePresence(); }));
        keep(c.listen(awayUsersProvider, [this](const QSet<qint64> &) { updatePresence(); }));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Realtime"), QStringLiteral("sidebar without presence"), error);
    }
    try {
        m_router = c.read(routerProvider);
        connect(m_router.get(), &Router::locationChanged, this, &SidebarState::updateLocation);
    } catch (const std::exception &error) {
        logError(QStringLiteral("main"), QStringLiteral("sidebar without router"), error);
    }

    updateLocation();
    updateAccount();
    setHasUpdate(c.read(hasUpdateProvider));
    updateRooms();
    updateDirectMessages();
    updatePresence();
}

void SidebarState::updateRooms()
{
    if (!m_container)
        return;
    const AsyncValue<QList<Room>> value = m_container->read(roomsProvider);
    QList<Room> favorites;
    QList<Room> others;
    for (const Room &room : value.valueOr({})) {
        if (room.type() != QLatin1String("group"))
            continue;
        (room.isFavorite() ? favorites : others).append(room);
    }
    m_favorites->setRooms(favorites);
    m_others->setRooms(others);
    const bool loading = value.isLoading() && favorites.isEmpty() && others.isEmpty();
    if (loading != m_roomsLoading) {
        m_roomsLoading = loading;
        emit listsChanged();
    }
}

void SidebarState::updateDirectMessages()
{
    if (!m_container)
        return;
    const AsyncValue<QList<Room>> value = m_container->read(dmListProvider);
    const QList<Room> rooms = value.valueOr({});
    m_dms->setRooms(rooms);
    const bool loading = value.isLoading() && rooms.isEmpty();
    if (loading != m_dmsLoading) {
        m_dmsLoading = loading;
        emit listsChanged();
    }
}

void SidebarState::updateAccount()
{
    if (!m_container)
        return;
    const shell::AccountSummary account = shell::readAccount(*m_container);
    const std::optional<Tenant> &tenant = account.tenant;
    const DeploymentSettings settings = m_container->read(deploymentSettingsProvider);
    m_tenantCode = tenant ? std::optional<QString>(tenant->code()) : std::nullopt;
    m_tenantName = account.tenantName();
    m_tenantHost = tenant ? tenant->code() + settings.tenantHostSuffix : QString();
    m_tenantLogoUrl = tenant ? tenant->logoUrl().value_or(QString()) : QString();
    m_otherTenantsUnread = account.otherTenantsUnread;
    m_hasUser = account.user.has_value();
    m_userName = account.user ? account.user->name() : QString();
    m_userEmail = account.user ? account.user->email() : QString();
    m_userAvatarUrl = account.user ? account.user->avatarUrl().value_or(QString()) : QString();
    emit accountChanged();
}

void SidebarState::setHasUpdate(bool hasUpdate)
{
    if (hasUpdate == m_hasUpdate)
        return;
    m_hasUpdate = hasUpdate;
    emit hasUpdateChanged();
}

void SidebarState::updatePresence()
{
    if (!m_container)
        return;
    try {
        m_dms->setPresence(m_container->read(onlineUsersProvider),
                           m_container->read(awayUsersProvider));
    } catch (...) {
        // No realtime client: nobody shows as online.
    }
}

void SidebarState::updateLocation()
{
    const QString location = m_router ? m_router->location() : QString();
    const std::optional<qint64> roomId = m_router ? shell::openRoomId(*m_router) : std::nullopt;
    m_favorites->setCurrentRoomId(roomId);
    m_others->setCurrentRoomId(roomId);
    m_dms->setCurrentRoomId(roomId);
    if (location != m_location) {
        m_location = location;
        emit locationChanged();
    }
}

void SidebarState::go(const QString &location)
{
    try {
        if (m_router)
            m_router->go(location);
    } catch (const std::exception &error) {
        logError(QStringLiteral("main"), QStringLiteral("navigation failed"), error);
    }
}

void SidebarState::openRoom(qint64 roomId)
{
    go(QStringLiteral("/rooms/") + QString::number(roomId));
}

void SidebarState::moveGroup(bool favorites, int oldIndex, int newIndex)
{
    SidebarRoomListModel *list = favorites ? m_favorites : m_others;
    if (!list->move(oldIndex, newIndex) || !m_container)
        return;
    const std::optional<QString> tenant = m_container->read(currentTenantCodeProvider);
    if (tenant)
        saveOrder(*tenant, list->ids());
}

QCoro::Task<> SidebarState::saveOrder(QString tenant, QList<qint64> ids)
{
    QPointer self(this);
    QPointer<ProviderContainer> container(m_container);
    try {
        const std::shared_ptr<MobileApiService> api = container->read(mobileApiProvider);
        co_await api->reorderRooms(tenant, ids);
        if (self)
            emit self->reorderSaved(ids);
    } catch (...) {
        if (self)
            emit self->notice(QStringLiteral("並び順の保存に失敗しました"), 4000);
    }
}

void SidebarState::logout()
{
    doLogout();
}

QCoro::Task<> SidebarState::doLogout()
{
    QPointer self(this);
    if (!m_container)
        co_return;
    co_await shell::signOut(m_container);
    if (!self)
        co_return;
    self->go(QStringLiteral("/login"));
}

StartDmSheetState *SidebarState::createStartDmState()
{
    return StartDmSheetState::forShell(m_container);
}

} // namespace tamiro
