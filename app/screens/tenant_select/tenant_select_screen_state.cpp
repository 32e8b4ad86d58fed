#include "screens/tenant_select/tenant_select_screen_state.h"

#include "providers/app_scope.h"
#include "providers/provider_container.h"
#include "screens/login/account_access.h"
#include "services/deployment_settings.h"
#include "services/log.h"

namespace tamiro {

TenantSelectScreenState::TenantSelectScreenState(QObject *parent)
    : TenantSelectScreenState(AppScope::container(), parent)
{
}

TenantSelectScreenState::TenantSelectScreenState(ProviderContainer *container, QObject *parent)
    : QObject(parent)
    , m_container(container)
    , m_tenants(new TenantListModel(this))
{
    m_tenants->setHostSuffix(DeploymentSettings::fromBuild().tenantHostSuffix);
    attach();
}

TenantSelectScreenState::~TenantSelectScreenState() = default;

void TenantSelectScreenState::attach()
{
    if (!m_container)
        return;
    m_tenants->setTenants(account::tenants(*m_container));
    m_authSubscription = account::listenTenants(
        *m_container, [this](const QList<Tenant> &tenants) { m_tenants->setTenants(tenants); });
}

void TenantSelectScreenState::refresh()
{
    doRefresh();
}

void TenantSelectScreenState::selectTenant(const QString &code)
{
    doSelect(code);
}

void TenantSelectScreenState::logout()
{
    if (m_busy)
        return;
    doLogout();
}

QCoro::Task<> TenantSelectScreenState::doRefresh()
{
    QPointer self(this);
    if (!m_container)
        co_return;
    try {
        const AuthResult result = co_await account::fetchMe(*m_container);
        if (!self || !m_container)
            co_return;
        account::setLoggedIn(*m_container, result);
    } catch (...) {
        // A failed refresh keeps what is shown.
    }
}

QCoro::Task<> TenantSelectScreenState::doSelect(QString code)
{
    QPointer self(this);
    if (!m_container)
        co_return;
    QPointer container(m_container);
    account::setCurrentTenant(*container, code);
    co_await account::storeTenant(*container, code);
    if (!self || !container)
        co_return;
    account::go(*container, QStringLiteral("/rooms"));
}

QCoro::Task<> TenantSelectScreenState::doLogout()
{
    QPointer self(this);
    if (!m_container)
        co_return;
    QPointer container(m_container);
    setBusy(true);
    co_await account::logout(*container);
    if (!self || !container)
        co_return;
    setBusy(false);
    account::go(*container, QStringLiteral("/login"));
}

void TenantSelectScreenState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

} // namespace tamiro
