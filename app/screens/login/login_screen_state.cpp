/*
 * Runs one sign-in at a time and exposes its progress and error text to QML. login() starts
 * doLogin(), which signs in, publishes the result to the sign-in state, sets up push and then
 * reports the end. The reachability properties hold no state here: they are worked out from the
 * notifier fetched in onStart(), whose signal is passed on.
 */
#include "screens/login/login_screen_state.h"

#include "format/connection_text.h"
#include "providers/auth_providers.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "screens/login/account_access.h"
#include "screens/login/login_failure.h"
#include "services/auth_state_notifier.h"
#include "services/deployment_settings.h"

#include <QSysInfo>

namespace tamiro {

LoginScreenState::LoginScreenState(QObject *parent)
    : ScreenState(nullptr, parent)
{
}

LoginScreenState::LoginScreenState(ProviderContainer *container, QObject *parent)
    : ScreenState(container, parent)
{
    start();
}

void LoginScreenState::onStart()
{
    m_auth = authStateProvider.notifier(*container());
    m_service = container()->read(deploymentSettingsProvider).serviceBaseUrl;
    connect(m_auth.get(), &AuthStateNotifier::reachabilityChanged, this,
            &LoginScreenState::reachabilityChanged);
    // Until now m_auth was null and the getters gave their empty defaults, so bindings made
    // earlier must read again.
    emit reachabilityChanged();
}

QString LoginScreenState::unreachableText() const
{
    if (!m_auth || !m_auth->isServiceUnreachable())
        return {};
    return connection_text::serviceUnreachable(m_service);
}

bool LoginScreenState::retrying() const
{
    return m_auth && m_auth->isRetrying();
}

QString LoginScreenState::retryLabel() const
{
    return retrying() ? connection_text::retrying() : connection_text::retryButton();
}

void LoginScreenState::retry()
{
    if (m_auth)
        m_auth->retryRestore();
}

void LoginScreenState::login()
{
    if (m_busy)
        return;
    // doLogin() sets m_busy before its first wait, so a second call during the sign-in stops at
    // the check above.
    doLogin();
}

QCoro::Task<> LoginScreenState::doLogin()
{
    // The screen can be destroyed during a wait; after one, members may be touched only once this
    // pointer has been checked.
    QPointer self(this);
    setBusy(true);
    setErrorText({});
    const QString deviceId = QString::fromUtf8(QSysInfo::machineUniqueId());
    const QString appVersion = DeploymentSettings::fromBuild().appVersion;
    std::exception_ptr failure;
    try {
        if (!container())
            throw std::runtime_error("no application container");
        // The container can also go away during the wait, and then the result is dropped without
        // counting as a failure.
        QPointer<ProviderContainer> container(this->container());
        const AuthResult result = co_await account::signIn(*container, appVersion, deviceId);
        if (container) {
            account::setLoggedIn(*container, result);
            // Push registration problems never fail a sign-in.
            try {
                co_await account::setUpPush(*container);
            } catch (...) {
            }
        }
    } catch (...) {
        // Only stored here, because the message is set on members and the check for a destroyed
        // screen has to come first.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (const std::optional<QString> message = loginFailureMessage(failure))
            setErrorText(*message);
    }
    // Reached after success, failure and cancel alike, and after push setup has ended, so the
    // button stays busy until then.
    setBusy(false);
    emit finished();
}

void LoginScreenState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void LoginScreenState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

} // namespace tamiro
