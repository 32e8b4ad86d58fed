#include "widgets/start_dm_sheet_state.h"

#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "routing/router_provider.h"
#include "screens/debounced_query.h"
#include "services/api_error.h"
#include "services/log.h"
#include "services/mobile_api_service.h"

namespace tamiro {

namespace {

// Holds the service for as long as the request runs. The signed-in user is listed too:
// picking oneself opens the memo room.
QCoro::Task<QList<TenantUser>> searchPeople(std::shared_ptr<MobileApiService> api, QString tenant,
                                            QString query)
{
    co_return co_await api->searchTenantUsers(std::move(tenant), std::move(query), std::nullopt,
                                              true);
}

} // namespace

StartDmSheetState::StartDmSheetState(QObject *parent)
    : QObject(parent)
    , m_users(new TenantUserListModel(this))
    , m_search(new DebouncedQuery(defaultSearchDelay, this))
{
    // Failures are silent: the list stays as it was.
    m_search->setSearch<QList<TenantUser>>(
        [this](QString query) { return search(query); },
        [this](QList<TenantUser> users) {
            m_users->setUsers(users, m_container ? m_container->read(signedInUserIdProvider)
                                                 : std::nullopt);
        });
    connect(m_search, &DebouncedQuery::answered, this, &StartDmSheetState::searched);
}

StartDmSheetState::StartDmSheetState(ProviderContainer *container, QObject *parent)
    : StartDmSheetState(parent)
{
    m_container = container;
    begin();
}

StartDmSheetState::~StartDmSheetState() = default;

QObject *StartDmSheetState::containerObject() const
{
    return m_container;
}

void StartDmSheetState::setContainerObject(QObject *container)
{
    if (m_started || m_container == container)
        return;
    m_container = qobject_cast<ProviderContainer *>(container);
    emit containerChanged();
}

void StartDmSheetState::componentComplete()
{
    if (!m_container)
        m_container = AppScope::container();
    begin();
}

void StartDmSheetState::setSearchDelay(std::chrono::milliseconds delay)
{
    m_search->setDelay(delay);
}

void StartDmSheetState::begin()
{
    if (m_started || !m_container)
        return;
    m_started = true;
    m_search->searchNow();
}

void StartDmSheetState::setQuery(const QString &text)
{
    if (m_started)
        m_search->setQuery(text);
}

void StartDmSheetState::start(qint64 userId)
{
    doStart(userId);
}

std::optional<QCoro::Task<QList<TenantUser>>> StartDmSheetState::search(const QString &query)
{
    if (!m_container)
        return std::nullopt;
    const std::optional<QString> tenant = m_container->read(currentTenantCodeProvider);
    if (!tenant)
        return std::nullopt;
    return searchPeople(m_container->read(mobileApiProvider), *tenant, query);
}

QCoro::Task<> StartDmSheetState::doStart(qint64 userId)
{
    QPointer self(this);
    QPointer<ProviderContainer> container(m_container);
    if (!container)
        co_return;
    const std::optional<QString> tenant = container->read(currentTenantCodeProvider);
    if (!tenant)
        co_return;
    try {
        const auto api = container->read(mobileApiProvider);
        const Room room = co_await api->startDirectDm(*tenant, userId);
        if (!self || !container)
            co_return;
        container->invalidate(dmListProvider);
        emit opened(room.id());
        container->read(routerProvider)->go(QStringLiteral("/rooms/") + QString::number(room.id()));
    } catch (const std::exception &error) {
        if (self)
            emit self->failed(QStringLiteral("DM開始に失敗しました: ") + errorText(error));
    }
}

} // namespace tamiro
