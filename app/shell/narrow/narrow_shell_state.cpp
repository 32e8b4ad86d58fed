#include "shell/narrow/narrow_shell_state.h"

#include "format/badge_text.h"
#include "models/room_detail.h"
#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "providers/unread_providers.h"
#include "routing/router.h"
#include "routing/router_provider.h"
#include "services/log.h"
#include "shell/account_summary.h"
#include "shell/narrow/narrow_routes.h"
#include "shell/shell_text.h"

namespace tamiro {

NarrowShellState::NarrowShellState(QObject *parent)
    : QObject(parent)
{
}

NarrowShellState::NarrowShellState(ProviderContainer *container, QObject *parent)
    : QObject(parent)
    , m_container(container)
{
    start();
}

NarrowShellState::~NarrowShellState() = default;

QObject *NarrowShellState::containerObject() const
{
    return m_container;
}

void NarrowShellState::setContainerObject(QObject *container)
{
    if (m_started || m_container == container)
        return;
    m_container = qobject_cast<ProviderContainer *>(container);
    emit containerChanged();
}

void NarrowShellState::componentComplete()
{
    if (!m_container)
        m_container = AppScope::container();
    start();
}

void NarrowShellState::start()
{
    if (m_started || !m_container)
        return;
    m_started = true;
    ProviderContainer &c = *m_container;
    auto keep = [this](Subscription subscription) {
        m_subscriptions.push_back(std::make_unique<Subscription>(std::move(subscription)));
    };
    keep(
        c.listen(authStateProvider, [this](const AsyncValue<AuthSnapshot> &) { updateAccount(); }));
    keep(c.listen(currentTenantCodeProvider,
                  [this](const std::optional<QString> &) { updateAccount(); }));
    keep(c.listen(groupUnreadProvider, [this](qint64) { updateUnread(); }));
    keep(c.listen(dmUnreadProvider, [this](qint64) { updateUnread(); }));
    try {
        m_router = c.read(routerProvider);
        connect(m_router.get(), &Router::locationChanged, this, &NarrowShellState::updateLocation);
    } catch (const std::exception &error) {
        logError(QStringLiteral("main"), QStringLiteral("narrow shell without router"), error);
    }
    updateAccount();
    updateUnread();
    updateLocation();
}

void NarrowShellState::updateAccount()
{
    if (!m_container)
        return;
    const shell::AccountSummary account = shell::readAccount(*m_container);
    m_tenantName = account.tenantName();
    m_otherTenantsUnread = account.otherTenantsUnread;
    m_userName = account.user ? account.user->name() : QString();
    m_userEmail = account.user ? account.user->email() : QString();
    emit accountChanged();
}

void NarrowShellState::updateUnread()
{
    if (!m_container)
        return;
    m_groupUnread = m_container->read(groupUnreadProvider);
    m_dmUnread = m_container->read(dmUnreadProvider);
    emit unreadChanged();
}

void NarrowShellState::updateLocation()
{
    const QString location = m_router ? m_router->location() : QString();
    const std::optional<qint64> roomId = m_router ? shell::openRoomId(*m_router) : std::nullopt;
    const int tabBefore = selectedTab();
    const bool roomChanged = roomId != m_roomId;
    m_location = location;
    m_roomId = roomId;
    if (roomChanged)
        watchRoomDetail();
    emit locationChanged();
    if (selectedTab() != tabBefore)
        emit selectedTabChanged();
}

void NarrowShellState::watchRoomDetail()
{
    m_detailListener.reset();
    m_roomIsDm = false;
    if (!m_roomId || !m_container)
        return;
    m_detailListener = std::make_unique<Subscription>(m_container->listen(
        roomDetailProvider(*m_roomId),
        [this](const AsyncValue<RoomDetail> &detail) {
            if (detail.hasValue())
                setRoomIsDm(detail.value()->room().isDmFamily());
        },
        true));
}

void NarrowShellState::setRoomIsDm(bool isDm)
{
    if (isDm == m_roomIsDm)
        return;
    const int tabBefore = selectedTab();
    m_roomIsDm = isDm;
    if (selectedTab() != tabBefore)
        emit selectedTabChanged();
}

QString NarrowShellState::otherTenantsBadge() const
{
    return format::unreadBadgeText(m_otherTenantsUnread);
}

QString NarrowShellState::groupBadge() const
{
    return format::unreadBadgeText(m_groupUnread);
}

QString NarrowShellState::dmBadge() const
{
    return format::unreadBadgeText(m_dmUnread);
}

bool NarrowShellState::showBack() const
{
    return !shell::isTopLevel(m_location);
}

int NarrowShellState::selectedTab() const
{
    if (m_location.startsWith(QLatin1String("/dm")))
        return DmTab;
    if (m_location.startsWith(QLatin1String("/search")))
        return SearchTab;
    if (m_location.startsWith(QLatin1String("/settings")))
        return SettingsTab;
    if (m_roomId && m_roomIsDm)
        return DmTab;
    return ChatTab;
}

void NarrowShellState::go(const QString &location)
{
    try {
        if (m_router)
            m_router->go(location);
    } catch (const std::exception &error) {
        logError(QStringLiteral("main"), QStringLiteral("navigation failed"), error);
    }
}

void NarrowShellState::back()
{
    if (!m_router)
        return;
    if (m_router->canPop())
        m_router->pop();
    else
        go(shell::parentPathOf(m_router->location()));
}

void NarrowShellState::selectTab(int tab)
{
    static const char *const locations[] = {"/rooms", "/dm", "/search", "/settings"};
    if (tab >= ChatTab && tab <= SettingsTab)
        go(QLatin1String(locations[tab]));
}

void NarrowShellState::switchTenant()
{
    go(QStringLiteral("/tenants"));
}

void NarrowShellState::logout()
{
    [](QPointer<NarrowShellState> self, QPointer<ProviderContainer> container) -> QCoro::Task<> {
        co_await shell::signOut(container);
        if (self)
            self->go(QStringLiteral("/login"));
    }(QPointer(this), m_container);
}

} // namespace tamiro
