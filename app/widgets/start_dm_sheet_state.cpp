#include "widgets/start_dm_sheet_state.h"

#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "routing/router_provider.h"
#include "services/api_error.h"
#include "services/log.h"
#include "services/mobile_api_service.h"
#include "shell/home_shell_options.h"

namespace tamiro {

StartDmSheetState::StartDmSheetState(QObject *parent)
    : QObject(parent)
    , m_users(new TenantUserListModel(this))
{
    m_searchTimer.setSingleShot(true);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { load(m_query); });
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

void StartDmSheetState::begin()
{
    if (m_started || !m_container)
        return;
    m_started = true;
    m_searchTimer.setInterval(m_container->read(homeShellOptionsProvider).userSearchDebounce);
    load(QString());
}

void StartDmSheetState::setQuery(const QString &text)
{
    m_query = text;
    if (m_started)
        m_searchTimer.start();
}

void StartDmSheetState::start(qint64 userId)
{
    doStart(userId);
}

QCoro::Task<> StartDmSheetState::load(QString query)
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
        const QList<QJsonObject> users =
            co_await api->searchTenantUsers(*tenant, query, std::nullopt, true);
        if (!self || !container)
            co_return;
        m_users->setUsers(users, container->read(signedInUserIdProvider));
        emit searched(query);
    } catch (...) {
        // The previous list stays.
    }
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
