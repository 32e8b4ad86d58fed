#pragma once

// tamiro-devserver: the local tenant service (REST under /api/mobile/), the OAuth identity
// provider (/oauth/authorize, PKCE) and the realtime server, on one loopback port.
// Tests start it in-process on an ephemeral port:
//
//     tamiro::devserver::DevServer server;
//     QVERIFY(server.start({.seedDemo = true}));
//     auto settings = DeploymentSettings::fromBuild().withOrigin(server.origin());

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace tamiro::devserver {

class PusherServer;
class TestMode;

struct DevServerOptions {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 0; // 0: an ephemeral port
    QString databasePath = QStringLiteral(":memory:");
    bool seedDemo = false; // fill an empty database with the demo tenants
    QString appKey;        // empty: the build's realtime app key
    QByteArray appSecret;  // empty: the devserver's default secret
    QString oauthClientId; // empty: the build's OAuth client id
    QString appIdentifier; // empty: the build's application identifier
    // Limits: a larger request body or attachment is answered with 413.
    qint64 maxRequestBytes = 32 * 1024 * 1024;
    qint64 maxAttachmentBytes = 20 * 1024 * 1024;
    int authCodeLifetimeSeconds = 120;
    // Serve the test-control routes under "/__test/" (for tests that run the executable).
    bool testControlRoutes = false;
    // Write "METHOD path -> status" for every request to stderr.
    bool logRequests = false;
};

class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(QObject *parent = nullptr);
    ~DevServer() override;

    bool start(const DevServerOptions &options = {});
    QString errorString() const;

    quint16 port() const;
    QUrl origin() const; // "http://127.0.0.1:<port>"

    PusherServer &realtime();
    // Failure injection for client tests (a path answered with a chosen status or delay,
    // dropped sockets, no connection_established, announced versions).
    TestMode &testMode();

    // For tests: an API token for the user with this e-mail, as the sign-in would issue.
    QString issueToken(const QString &email);
    // For tests: the id of the user with this e-mail, 0 when there is none.
    qint64 userId(const QString &email);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace tamiro::devserver
