#include "services/auth_state_notifier.h"

#include "services/auth_service.h"
#include "services/log.h"
#include "services/push_service.h"
#include "services/token_storage.h"

#include <QPointer>

namespace tamiro {

namespace {
const QString kBootstrapTag = QStringLiteral("AuthBootstrap");

QString currentExceptionText()
{
    try {
        throw;
    } catch (const std::exception &error) {
        return errorText(error);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
} // namespace

AuthStateNotifier::AuthStateNotifier(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_state(AsyncValue<AuthSnapshot>::data(AuthSnapshot::signedOut()))
{
    // Runs synchronously up to its first wait, so nobody sees the signed-out value above.
    bootstrap();
}

AuthStateNotifier::~AuthStateNotifier() = default;

void AuthStateNotifier::setCurrentTenantCode(const std::optional<QString> &code)
{
    if (m_deps.setCurrentTenantCode)
        m_deps.setCurrentTenantCode(code);
}

void AuthStateNotifier::setState(AsyncValue<AuthSnapshot> state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<> AuthStateNotifier::bootstrap()
{
    QPointer<AuthStateNotifier> self(this);
    setState(AsyncValue<AuthSnapshot>::loading());

    const std::optional<QString> token = co_await m_deps.tokens->readToken();
    if (!self)
        co_return;
    if (!token || token->isEmpty()) {
        setState(AsyncValue<AuthSnapshot>::data(AuthSnapshot::signedOut()));
        co_return;
    }

    bool failed = false;
    try {
        const AuthResult result = co_await m_deps.auth->fetchMe();
        if (!self)
            co_return;
        setState(AsyncValue<AuthSnapshot>::data(
            AuthSnapshot{result.user, result.tenants, result.appVersions}));

        try {
            PushService *push = m_deps.pushService ? m_deps.pushService() : nullptr;
            if (push) {
                co_await push->init();
                co_await push->registerToken();
            }
        } catch (...) {
            logLine(kBootstrapTag, QStringLiteral("push setup failed: ") + currentExceptionText());
        }
        if (!self)
            co_return;

        const std::optional<QString> stored = co_await m_deps.tokens->readTenant();
        if (!self)
            co_return;
        if (stored) {
            for (const Tenant &tenant : result.tenants) {
                if (tenant.code() == *stored) {
                    setCurrentTenantCode(tenant.code());
                    co_return;
                }
            }
        }
        if (result.tenants.size() == 1)
            setCurrentTenantCode(result.tenants.first().code());
    } catch (...) {
        failed = true;
    }
    if (!failed || !self)
        co_return;
    // A token the service no longer accepts (or an answer we cannot read): forget it, so the
    // next start does not try again, and show sign-in.
    co_await m_deps.tokens->clear();
    if (!self)
        co_return;
    setState(AsyncValue<AuthSnapshot>::data(AuthSnapshot::signedOut()));
}

void AuthStateNotifier::setLoggedIn(const AppUser &user, const QList<Tenant> &tenants,
                                    std::optional<AppVersions> appVersions)
{
    if (!appVersions && m_state.hasData())
        appVersions = m_state.value()->appVersions;
    setState(AsyncValue<AuthSnapshot>::data(AuthSnapshot{user, tenants, appVersions}));
}

QCoro::Task<> AuthStateNotifier::logout()
{
    QPointer<AuthStateNotifier> self(this);
    try {
        PushService *push = m_deps.pushService ? m_deps.pushService() : nullptr;
        if (push)
            co_await push->unregisterToken();
    } catch (...) {
    }
    if (!self)
        co_return;
    try {
        if (m_deps.disconnectRealtime)
            co_await m_deps.disconnectRealtime();
    } catch (...) {
    }
    if (!self)
        co_return;
    try {
        if (m_deps.forgetAccountData)
            m_deps.forgetAccountData();
    } catch (...) {
    }
    co_await m_deps.auth->logout();
    if (!self)
        co_return;
    setCurrentTenantCode(std::nullopt);
    setState(AsyncValue<AuthSnapshot>::data(AuthSnapshot::signedOut()));
}

void AuthStateNotifier::clear()
{
    setCurrentTenantCode(std::nullopt);
    setState(AsyncValue<AuthSnapshot>::data(AuthSnapshot::signedOut()));
}

} // namespace tamiro
