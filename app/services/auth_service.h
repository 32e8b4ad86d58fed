#pragma once

#include "services/auth_result.h"
#include "services/deployment_settings.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <utility>

namespace tamiro {

class ApiClient;
class SignInBrowser;
class TokenStorage;

// Single sign-on: the OAuth 2.0 authorisation-code flow with PKCE in the sign-in window, the
// code exchange for the service's API token, who-am-I, and sign-out at the service and at the
// identity provider. Keeps no state between calls.
class AuthService {
public:
    AuthService(const DeploymentSettings &settings, ApiClient &api, TokenStorage &tokens,
                SignInBrowser &browser);

    // Signs in through the browser window and stores the API token. Does not change the
    // sign-in state; the caller does.
    QCoro::Task<AuthResult> login(QString appVersion, QString deviceId);
    QCoro::Task<AuthResult> fetchMe();
    // Never fails.
    QCoro::Task<> logout();

    // appIdentifier + "://auth/callback"
    QString redirectUri() const;
    // appIdentifier + ".logout"
    QString logoutCallbackScheme() const;
    // The authorize URL for these PKCE values, parameters in their fixed order.
    QUrl authorizeUrl(const QString &state, const QString &challenge) const;
    // The identity provider's sign-out page with the post-logout redirect.
    QUrl logoutUrl() const;

private:
    // (code, verifier)
    QCoro::Task<std::pair<QString, QString>> authorizeWithWebAuth();

    DeploymentSettings m_settings;
    ApiClient &m_api;
    TokenStorage &m_tokens;
    SignInBrowser &m_browser;
};

} // namespace tamiro
