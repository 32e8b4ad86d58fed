/*
 * Signs the user in and out through the browser and the service's API. login() gets a code from
 * the browser, exchanges it through the API client, stores the returned token and gives back the
 * account data, which fetchMe() can ask for again. logout() tells the service, clears the token,
 * then opens the logout page in the browser. These three are coroutines that use members after a
 * wait, so the object must outlive a running login() or logout().
 */
#include "services/auth_service.h"

#include "models/json_read_error.h"
#include "platform/sign_in_browser.h"
#include "services/api_client.h"
#include "services/log.h"
#include "services/pkce.h"
#include "services/token_storage.h"

namespace tamiro {

namespace {
const QString kTag = QStringLiteral("AuthService");

// Spaces are exempted from percent-encoding and then become plus signs. A plus in the text is
// already %2B by then, so the two stay distinct: "a b+c" gives "a+b%2Bc".
QByteArray formEncode(const QString &text)
{
    return QUrl::toPercentEncoding(text, " ").replace(' ', '+');
}

QString origin(const QUrl &url)
{
    QString text = url.toString(QUrl::FullyEncoded);
    // The callers append a path that starts with a slash, so a trailing one would double it.
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QJsonObject requireObject(const ApiResponse &response, const char *what)
{
    if (!response.isObject())
        throw JsonReadError(what, "(body)", "a map");
    return response.object();
}
} // namespace

AuthService::AuthService(const DeploymentSettings &settings, ApiClient &api, TokenStorage &tokens,
                         SignInBrowser &browser)
    : m_settings(settings)
    , m_api(api)
    , m_tokens(tokens)
    , m_browser(browser)
{
}

QString AuthService::redirectUri() const
{
    return m_settings.appIdentifier + QStringLiteral("://auth/callback");
}

QString AuthService::logoutCallbackScheme() const
{
    return m_settings.appIdentifier + QStringLiteral(".logout");
}

QUrl AuthService::authorizeUrl(const QString &state, const QString &challenge) const
{
    const QList<std::pair<QString, QString>> params{
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("client_id"), m_settings.oauthClientId},
        {QStringLiteral("redirect_uri"), redirectUri()},
        {QStringLiteral("scope"), QStringLiteral("openid profile email")},
        {QStringLiteral("state"), state},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
    };
    QByteArray query;
    for (const auto &[key, value] : params) {
        if (!query.isEmpty())
            query += '&';
        query += formEncode(key) + '=' + formEncode(value);
    }
    // The query is already encoded; strict parsing takes it without the repairs of tolerant mode.
    return QUrl(origin(m_settings.identityProviderOrigin) + QStringLiteral("/oauth/authorize?") +
                    QString::fromLatin1(query),
                QUrl::StrictMode);
}

QUrl AuthService::logoutUrl() const
{
    // The scheme here must match logoutCallbackScheme(), which logout() hands to the browser. The
    // whole address is one query value, so its "://" is sent as "%3A%2F%2F".
    const QString redirect = m_settings.appIdentifier + QStringLiteral(".logout://logout-complete");
    return QUrl(origin(m_settings.identityProviderOrigin) +
                    QStringLiteral("/auth/mobile-logout?post_logout_redirect_uri=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(redirect)),
                QUrl::StrictMode);
}

QCoro::Task<std::pair<QString, QString>> AuthService::authorizeWithWebAuth()
{
    // Only the challenge derived from the verifier goes into the URL. The verifier is held back
    // until login() sends it with the code, which lets the service tie the exchange to this
    // authorization request.
    const QString verifier = pkce::randomUrlSafe(64);
    const QString challenge = pkce::s256Challenge(verifier);
    const QString state = pkce::randomUrlSafe(32);
    const QUrl url = authorizeUrl(state, challenge);
    logLine(kTag, QStringLiteral("desktop authorize: ") + url.toString(QUrl::FullyEncoded));

    // The scheme passed is the one redirectUri() starts with; the two must change together.
    const QUrl callback = co_await m_browser.authenticate(url, m_settings.appIdentifier);
    const QString code = pkce::codeFromCallback(callback, state);
    co_return std::pair{code, verifier};
}

QCoro::Task<AuthResult> AuthService::login(QString appVersion, QString deviceId)
{
    const auto [code, verifier] = co_await authorizeWithWebAuth();
    // The redirect address must repeat the one in the authorize request, so both come from
    // redirectUri().
    OrderedJsonObject body{{
        {QStringLiteral("code"), code},
        {QStringLiteral("code_verifier"), verifier},
        {QStringLiteral("redirect_uri"), redirectUri()},
        {QStringLiteral("device_id"), deviceId},
        {QStringLiteral("platform"), QStringLiteral("windows")},
        {QStringLiteral("app_version"), appVersion},
    }};
    const ApiResponse response =
        co_await m_api.post(QStringLiteral("/api/mobile/auth/exchange"), std::move(body));
    const QJsonObject json = requireObject(response, "AuthExchange");
    const QJsonValue token = json.value(QStringLiteral("token"));
    // Checked before storing, since toString() would turn a missing or non-string token into an
    // empty one.
    if (!token.isString())
        throw JsonReadError("AuthExchange", "token", "a string");
    co_await m_tokens.writeToken(token.toString());
    co_return AuthResult::fromJson(json);
}

QCoro::Task<AuthResult> AuthService::fetchMe()
{
    const ApiResponse response = co_await m_api.get(QStringLiteral("/api/mobile/auth/me"));
    co_return AuthResult::fromJson(requireObject(response, "AuthResult"));
}

QCoro::Task<> AuthService::logout()
{
    // First, while the token is still stored, so that the request carries it.
    try {
        co_await m_api.post(QStringLiteral("/api/mobile/auth/logout"));
    } catch (const std::exception &) {
        // The service forgets the token on its own in time; the local sign-out goes on.
    }
    co_await m_tokens.clear();

    const QUrl url = logoutUrl();
    logLine(kTag, QStringLiteral("SSO logout: ") + url.toString(QUrl::FullyEncoded));
    try {
        // The returned address is not used. A failure is only logged, as the stored token has
        // already been cleared.
        co_await m_browser.authenticate(url, logoutCallbackScheme());
    } catch (const std::exception &error) {
        logError(kTag, QStringLiteral("SSO logout cancelled/failed"), error);
    }
}

} // namespace tamiro
