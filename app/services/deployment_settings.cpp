#include "deployment_settings.h"

#include "deployment_settings_build.h"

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

} // namespace tamiro
