/*
 * Builds the settings from compile-time macros and lets an environment variable move both origins
 * to a loopback address. withOriginOverrideFromEnvironment passes the variable's text through
 * loopbackOrigin and applies an accepted origin with withOrigin; otherwise the settings come back
 * unchanged.
 */
#include "deployment_settings.h"

#include "deployment_settings_build.h"
#include "log.h"

#include <QtGlobal>

namespace tamiro {

DeploymentSettings DeploymentSettings::fromBuild()
{
    DeploymentSettings s;
    s.serviceBaseUrl = QUrl(QStringLiteral(TAMIRO_SERVICE_BASE_URL));
    s.identityProviderOrigin = QUrl(QStringLiteral(TAMIRO_IDENTITY_PROVIDER_ORIGIN));
    s.oauthClientId = QStringLiteral(TAMIRO_OAUTH_CLIENT_ID);
    s.appIdentifier = QStringLiteral(TAMIRO_APP_IDENTIFIER);
    s.realtimeAppKey = QStringLiteral(TAMIRO_REALTIME_APP_KEY);
    s.tenantHostSuffix = QStringLiteral(TAMIRO_TENANT_HOST_SUFFIX);
    s.appVersion = QStringLiteral(TAMIRO_APP_VERSION);
    s.buildNumber = QStringLiteral(TAMIRO_BUILD_NUMBER);
    return s;
}

DeploymentSettings DeploymentSettings::withOrigin(const QUrl &origin) const
{
    DeploymentSettings s = *this;
    s.serviceBaseUrl = origin;
    s.identityProviderOrigin = origin;
    return s;
}

std::optional<QUrl> DeploymentSettings::loopbackOrigin(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http"))
        return std::nullopt;
    const QString host = url.host();
    if (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost") &&
        host != QLatin1String("::1"))
        return std::nullopt;
    if (url.port() < 1 || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return std::nullopt;
    // Rebuilt from the three checked parts alone, so a trailing slash is dropped.
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(host);
    origin.setPort(url.port());
    return origin;
}

DeploymentSettings DeploymentSettings::withOriginOverrideFromEnvironment() const
{
    // A variable that is set but empty goes on to the check and is refused with a log line.
    if (!qEnvironmentVariableIsSet(originOverrideVariable))
        return *this;
    const QString tag = QStringLiteral("main");
    const QString value = qEnvironmentVariable(originOverrideVariable);
    const std::optional<QUrl> origin = loopbackOrigin(value);
    if (!origin) {
        // The value is not echoed: it is not ours to print, and it is refused anyway.
        logLine(tag, QString::fromLatin1(originOverrideVariable) +
                         QStringLiteral(" refused (only http://127.0.0.1, localhost or [::1] "
                                        "with a port); using ") +
                         serviceBaseUrl.toString());
        return *this;
    }
    logLine(tag, QStringLiteral("service origin from ") +
                     QString::fromLatin1(originOverrideVariable) + QStringLiteral(": ") +
                     origin->toString());
    return withOrigin(*origin);
}

} // namespace tamiro
