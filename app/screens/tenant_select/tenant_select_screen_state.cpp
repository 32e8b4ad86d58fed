/*
 * Drives the screen where a signed-in user picks a tenant, asks for fresh data or signs out.
 * onStart() copies the current tenants into the model and subscribes to later changes; a refresh
 * writes to the sign-in state and not to the model. The public methods start coroutines without
 * awaiting them, so after a suspension each coroutine checks that the screen and the container
 * still exist.
 */
#include "screens/tenant_select/tenant_select_screen_state.h"

#include "providers/provider_container.h"
#include "screens/login/account_access.h"
#include "services/deployment_settings.h"
#include "services/log.h"

namespace tamiro {

TenantSelectScreenState::TenantSelectScreenState(QObject *parent)
    : ScreenState(nullptr, parent)
    , m_tenants(new TenantListModel(this))
{
    m_tenants->setHostSuffix(DeploymentSettings::fromBuild().tenantHostSuffix);
}

TenantSelectScreenState::TenantSelectScreenState(ProviderContainer *container, QObject *parent)
    : TenantSelectScreenState(parent)
{
    // The delegated constructor has already made the model, so it is there when the start fills
    // it.
    setContainerObject(container);
    start();
}

// Defined here because the header only forward-declares Subscription, and unique_ptr needs the
// full type to delete it.
TenantSelectScreenState::~TenantSelectScreenState() = default;

void TenantSelectScreenState::onStart()
{
    m_tenants->setTenants(account::tenants(*container()));
    m_authSubscription = account::listenTenants(
        *container(), [this](const QList<Tenant> &tenants) { m_tenants->setTenants(tenants); });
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
    // doLogout() sets the flag before it first suspends, so a second tap is ignored while the
    // first sign-out runs.
    if (m_busy)
        return;
    doLogout();
}

QCoro::Task<> TenantSelectScreenState::doRefresh()
{
    QPointer self(this);
    if (!container())
        co_return;
    try {
        const AuthResult result = co_await account::fetchMe(*container());
        if (!self || !container())
            co_return;
        account::setLoggedIn(*container(), result);
    } catch (...) {
        // A failed refresh keeps what is shown.
    }
}

// Takes the code by value: the caller's string may be gone when the coroutine resumes.
QCoro::Task<> TenantSelectScreenState::doSelect(QString code)
{
    QPointer self(this);
    if (!container())
        co_return;
    QPointer<ProviderContainer> container(this->container());
    // Made current before the await, so the choice already applies while the code is being stored.
    account::setCurrentTenant(*container, code);
    co_await account::storeTenant(*container, code);
    if (!self || !container)
        co_return;
    account::go(*container, QStringLiteral("/rooms"));
}

QCoro::Task<> TenantSelectScreenState::doLogout()
{
    QPointer self(this);
    if (!container())
        co_return;
    QPointer<ProviderContainer> container(this->container());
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
