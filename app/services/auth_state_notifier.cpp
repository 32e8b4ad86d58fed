/*
 * Restores the stored sign-in at start-up, repeats the check while the service does not answer,
 * and publishes the outcome as the sign-in state. The constructor starts bootstrap, which hands a
 * non-empty token to checkStoredSignIn, and that check ends as refused, unreachable or signed in.
 * An unreachable outcome arms the retry timer; the timer or the connectivity monitor then leads
 * through retryRestore back to the same check. setLoggedIn and logout raise m_generation, which a
 * repeated check compares after its wait to see whether its answer is outdated. The coroutines can
 * outlive the object, so they test a QPointer after a wait before touching members again.
 */
#include "services/auth_state_notifier.h"

#include "services/api_error.h"
#include "services/auth_service.h"
#include "services/connectivity_monitor.h"
#include "services/log.h"
#include "services/push_service.h"
#include "services/token_storage.h"

#include <QPointer>

namespace tamiro {

namespace {
const QString kBootstrapTag = QStringLiteral("AuthBootstrap");

// Rethrows the exception being handled to find its type, so it may be called only inside a catch
// block: a bare throw with no current exception ends the process.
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
    , m_backoff(m_deps.retryDelay, m_deps.retryMaxDelay)
{
    // Single shot, because each failed check starts the timer again with its own delay.
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &AuthStateNotifier::retryRestore);
    if (m_deps.connectivity)
        connect(m_deps.connectivity, &ConnectivityMonitor::reachable, this,
                &AuthStateNotifier::retryRestore);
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

void AuthStateNotifier::setUnreachable(bool unreachable)
{
    // Done before the comparison below, so the timer stops and the count resets even when the flag
    // was already false. The next outage then starts again from failure 0.
    if (!unreachable) {
        m_retryTimer.stop();
        m_failures = 0;
    }
    if (m_unreachable == unreachable)
        return;
    m_unreachable = unreachable;
    emit reachabilityChanged();
}

void AuthStateNotifier::setRetrying(bool retrying)
{
    if (m_retrying == retrying)
        return;
    m_retrying = retrying;
    emit reachabilityChanged();
}

QCoro::Task<> AuthStateNotifier::bootstrap()
{
    QPointer<AuthStateNotifier> self(this);
    setState(AsyncValue<AuthSnapshot>::loading());

    const std::optional<QString> token = co_await m_deps.tokens->readToken();
    if (!self)
        co_return;
    // An empty token counts as none, so no request is made for it.
    if (!token || token->isEmpty()) {
        setState(AsyncValue<AuthSnapshot>::data(AuthSnapshot::signedOut()));
        co_return;
    }
    co_await checkStoredSignIn();
}

void AuthStateNotifier::retryRestore()
{
    // The timer and the connectivity signal both arrive here. Calls are dropped unless a check is
    // waiting and none is running, so a burst of signals starts one check.
    if (!m_unreachable || m_retrying)
        return;
    // An early retry replaces the timed one; if it fails too, the check arms the timer afresh.
    m_retryTimer.stop();
    retryStoredSignIn();
}

QCoro::Task<> AuthStateNotifier::retryStoredSignIn()
{
    QPointer<AuthStateNotifier> self(this);
    // Set before the first wait, so a trigger that arrives during the check already finds it and
    // is dropped.
    setRetrying(true);
    co_await checkStoredSignIn();
    if (self)
        setRetrying(false);
}

QCoro::Task<> AuthStateNotifier::checkStoredSignIn()
{
    QPointer<AuthStateNotifier> self(this);
    // A repeated check yields to a sign-in or sign-out made while it ran; the first check
    // at start-up writes its answer whatever happened meanwhile, as it always has.
    const bool repeated = !m_state.isLoading();
    const int generation = m_generation;
    std::optional<AuthResult> result;
    bool refused = false;
    QString failure;
    try {
        result = co_await m_deps.auth->fetchMe();
    } catch (const ApiError &error) {
        // Only 401 is a refusal. With a 503, for example, refused stays false and result stays
        // empty, which leads to the unreachable branch below.
        refused = error.status() == 401;
        failure = errorText(error);
    } catch (...) {
        failure = currentExceptionText();
    }
    if (!self)
        co_return;
    if (repeated && generation != m_generation)
        co_return;

    if (refused) {
        // The service no longer accepts the token: forget it, so the next start does not try
        // again, and show sign-in.
        setUnreachable(false);
        co_await m_deps.tokens->clear();
        if (!self)
            co_return;
        setState(AsyncValue<AuthSnapshot>::data(AuthSnapshot::signedOut()));
        co_return;
    }
    if (!result) {
        // The count is raised after use: the first failure asks for delay(0), the second for
        // delay(1), until setUnreachable(false) resets it.
        const std::chrono::milliseconds delay = m_backoff.delay(m_failures++);
        logLine(kBootstrapTag,
                QStringLiteral("service unreachable, keeping the stored sign-in (next try in "
                               "%1 ms): %2")
                    .arg(qint64(delay.count()))
                    .arg(failure));
        // Only the start-up check is still loading here, and this ends the loading. Later failures
        // leave the state as it is, so stateChanged is not emitted on each retry.
        if (m_state.isLoading())
            setState(AsyncValue<AuthSnapshot>::data(AuthSnapshot::signedOut()));
        setUnreachable(true);
        m_retryTimer.start(delay);
        co_return;
    }

    // The signed-in state is published before push setup and the tenant lookup, so neither a slow
    // nor a failing one holds it back.
    setUnreachable(false);
    setState(AsyncValue<AuthSnapshot>::data(
        AuthSnapshot{result->user, result->tenants, result->appVersions}));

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

    std::optional<QString> stored;
    try {
        stored = co_await m_deps.tokens->readTenant();
    } catch (...) {
        logLine(kBootstrapTag,
                QStringLiteral("stored tenant unreadable: ") + currentExceptionText());
    }
    if (!self)
        co_return;
    // A stored code counts only if the account still has that tenant. With "b" stored and tenants
    // "a" and "c", nothing matches and no tenant is chosen; with "a" alone, the single-tenant rule
    // below picks "a".
    if (stored) {
        for (const Tenant &tenant : result->tenants) {
            if (tenant.code() == *stored) {
                setCurrentTenantCode(tenant.code());
                co_return;
            }
        }
    }
    if (result->tenants.size() == 1)
        setCurrentTenantCode(result->tenants.first().code());
}

void AuthStateNotifier::setLoggedIn(const AppUser &user, const QList<Tenant> &tenants,
                                    std::optional<AppVersions> appVersions)
{
    // Raised first, so a repeated check still waiting for its answer drops it instead of
    // overwriting this sign-in.
    ++m_generation;
    setUnreachable(false);
    if (!appVersions && m_state.hasData())
        appVersions = m_state.value()->appVersions;
    setState(AsyncValue<AuthSnapshot>::data(AuthSnapshot{user, tenants, appVersions}));
}

// Each clean-up step has its own try block, so a failure in one does not keep the later ones or
// the service sign-out from running.
QCoro::Task<> AuthStateNotifier::logout()
{
    QPointer<AuthStateNotifier> self(this);
    ++m_generation;
    setUnreachable(false);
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
    // A check begun during the waits above has taken the number raised at the start; raising it
    // again makes that check outdated too.
    ++m_generation;
    setUnreachable(false);
    // Cleared before the state changes, so listeners to stateChanged no longer find the old
    // tenant.
    setCurrentTenantCode(std::nullopt);
    setState(AsyncValue<AuthSnapshot>::data(AuthSnapshot::signedOut()));
}

void AuthStateNotifier::clear()
{
    setUnreachable(false);
    setCurrentTenantCode(std::nullopt);
    setState(AsyncValue<AuthSnapshot>::data(AuthSnapshot::signedOut()));
}

} // namespace tamiro
