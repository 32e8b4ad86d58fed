#pragma once

#include <QString>
#include <QUrl>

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

    // "jp.example.app" -> the sign-in redirect "jp.example.app://callback" uses this scheme.
    QString callbackScheme() const { return appIdentifier; }
};

} // namespace tamiro
