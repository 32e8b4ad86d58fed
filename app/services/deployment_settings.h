#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tamiro {

// The values a build is made for. Services take them at construction so that tests can point
// them at a devserver on an ephemeral port.
struct DeploymentSettings {
    QUrl serviceBaseUrl;         // REST base, attachment URLs and the WebSocket host
    QUrl identityProviderOrigin; // OAuth authorisation and sign-out pages
    QString oauthClientId;       // public client id (UUID)
    QString appIdentifier;       // reverse-domain id: redirect schemes, single instance, toasts
    QString realtimeAppKey;      // channel server application key
    QString tenantHostSuffix;    // shown after a tenant code on tenant tiles
    QString appVersion;          // this client's version, "1.2.3"
    QString buildNumber;         // this client's build number

    // The values compiled into this build.
    static DeploymentSettings fromBuild();

    // The same settings with both origins moved to another origin (tests, a devserver on
    // another port).
    DeploymentSettings withOrigin(const QUrl &origin) const;

    // The environment variable that may point a development or test run at a devserver on
    // another loopback port.
    static constexpr const char *originOverrideVariable = "TAMIRO_DEV_SERVICE_ORIGIN";

    // `text` as an origin a run may be pointed at: plain http on the loopback interface
    // (127.0.0.1, localhost or [::1]) with an explicit port, nothing else (no user, path,
    // query or fragment). Anything that could send the token to another machine gives none.
    static std::optional<QUrl> loopbackOrigin(const QString &text);

    // These settings, or, when TAMIRO_DEV_SERVICE_ORIGIN is set, the same with both origins
    // moved to that loopback origin. A value that is not one is refused with a log line and
    // these settings are kept.
    DeploymentSettings withOriginOverrideFromEnvironment() const;

    // "jp.example.app" -> the sign-in redirect "jp.example.app://callback" uses this scheme.
    QString callbackScheme() const { return appIdentifier; }
};

} // namespace tamiro
