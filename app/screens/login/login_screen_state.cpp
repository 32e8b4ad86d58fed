#include "screens/login/login_screen_state.h"

#include "providers/provider_container.h"
#include "screens/login/account_access.h"
#include "screens/login/login_failure.h"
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

void LoginScreenState::login()
{
    if (m_busy)
        return;
    doLogin();
}

QCoro::Task<> LoginScreenState::doLogin()
{
    QPointer self(this);
    setBusy(true);
    setErrorText({});
    const QString deviceId = QString::fromUtf8(QSysInfo::machineUniqueId());
    const QString appVersion = DeploymentSettings::fromBuild().appVersion;
    std::exception_ptr failure;
    try {
        if (!container())
            throw std::runtime_error("no application container");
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
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (const std::optional<QString> message = loginFailureMessage(failure))
            setErrorText(*message);
    }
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
