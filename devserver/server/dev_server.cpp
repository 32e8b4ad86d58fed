/*
 * Builds the devserver from its parts and controls their lifetime. start() opens the store,
 * creates the realtime server, builds the service on top of both, seeds the data if asked, then
 * registers the routes and listens last. Requests then reach the HTTP front, whose handlers call
 * into the service and the test mode. Lambdas in the front keep plain pointers and references to
 * those parts, so the destructor takes the front down first. The test mode exists from
 * construction on, the realtime server, service and front only once start() has created them.
 */
#include "dev_server.h"

#include "demo_seed.h"
#include "deployment_settings_build.h"
#include "http_front.h"
#include "pusher_server.h"
#include "service.h"
#include "store.h"
#include "test_mode.h"

#include <QJsonArray>

#include <chrono>
#include <cstdio>

namespace tamiro::devserver {

namespace {
// The secret that signs channel authorisations unless the devserver is told another one
// (--app-secret). It only protects the local devserver.
constexpr char kDefaultAppSecret[] = "tamiro-devserver-secret";
} // namespace

class DevServer::Private {
public:
    DevServerOptions options;
    // Set on each path where start() returns false, so read it only after such a return.
    QString error;
    Store store;
    std::unique_ptr<PusherServer> realtime;
    std::unique_ptr<TestMode> testMode;
    std::unique_ptr<Service> service;
    std::unique_ptr<HttpFront> front;
    // 0 until listening has succeeded.
    quint16 port = 0;
    // Set as the last step of start(), so a failed attempt does not count as started.
    bool started = false;
};

DevServer::DevServer(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    // Created here rather than in start(), so that testMode() has an object to return before the
    // server runs. The realtime server is attached to it later.
    d->testMode = std::make_unique<TestMode>(nullptr);
}

DevServer::~DevServer()
{
    // The front and its sockets go before the realtime server and the store they use.
    d->front.reset();
    // The service was given pointers to the test mode and the realtime server, so it goes before
    // them. The store is a plain member of Private and outlives all four.
    d->service.reset();
    d->testMode.reset();
    d->realtime.reset();
}

// The handlers capture the service and the test mode by reference, so both must outlive the front.
// Each route passes false as its last argument and therefore answers without a bearer token.
static void registerTestControl(HttpFront &front, Service &s, TestMode &testMode)
{
    const QString prefix = QStringLiteral("/__test/");
    front.addRoute(
        QStringLiteral("POST"), prefix + QStringLiteral("reset"),
        [&testMode](Request &) {
            testMode.reset();
            return Reply::json({});
        },
        false);
    front.addRoute(
        QStringLiteral("POST"), prefix + QStringLiteral("path"),
        [&testMode](Request &r) {
            const QJsonObject body = r.jsonBody();
            const QString path = requireString(body, QStringLiteral("path"));
            const QString method =
                optionalString(body, QStringLiteral("method")).value_or(QString());
            // Status and delay are independent: {"path": "/x", "status": 503, "delay_ms": 200}
            // makes both calls. A missing method is passed on as an empty string.
            if (const auto status = optionalInt(body, QStringLiteral("status")))
                testMode.failPath(path, int(*status), method);
            if (const auto delay = optionalInt(body, QStringLiteral("delay_ms")))
                testMode.delayPath(path, std::chrono::milliseconds(*delay), method);
            // Handled after the other two, so in a body that also sets a status or delay the clear
            // comes last.
            if (optionalBool(body, QStringLiteral("clear")).value_or(false))
                testMode.clearPath(path);
            return Reply::json({});
        },
        false);
    front.addRoute(
        QStringLiteral("POST"), prefix + QStringLiteral("drop-sockets"),
        [&testMode](Request &) {
            testMode.dropAllWebSockets();
            return Reply::json({});
        },
        false);
    front.addRoute(
        QStringLiteral("POST"), prefix + QStringLiteral("connection-established"),
        [&testMode](Request &r) {
            testMode.setSendConnectionEstablished(
                requireBool(r.jsonBody(), QStringLiteral("send")));
            return Reply::json({});
        },
        false);
    front.addRoute(
        QStringLiteral("POST"), prefix + QStringLiteral("answer-pings"),
        [&testMode](Request &r) {
            testMode.setAnswerPings(requireBool(r.jsonBody(), QStringLiteral("answer")));
            return Reply::json({});
        },
        false);
    front.addRoute(
        QStringLiteral("POST"), prefix + QStringLiteral("app-versions"),
        [&testMode](Request &r) {
            testMode.setAppVersions(r.jsonBody());
            return Reply::json({});
        },
        false);
    front.addRoute(
        QStringLiteral("POST"), prefix + QStringLiteral("token"),
        [&s](Request &r) {
            const QString email = requireString(r.jsonBody(), QStringLiteral("email"));
            // A result that does not convert to a number becomes 0, which counts as no such user.
            // The HttpError thrown for it is turned into the 404 reply by HttpFront::dispatch().
            const qint64 id =
                s.db.scalar(QStringLiteral("SELECT id FROM users WHERE email = ?"), {email})
                    .toLongLong();
            if (!id)
                throw HttpError(404, QStringLiteral("No such user"));
            return Reply::json(
                {{QStringLiteral("token"), s.issueToken(id)}, {QStringLiteral("user_id"), id}});
        },
        false);
    front.addRoute(
        QStringLiteral("GET"), prefix + QStringLiteral("requests"),
        [&testMode](Request &r) {
            QJsonArray out;
            const QString path = r.queryValue(QStringLiteral("path"));
            for (const auto &rec : testMode.requests()) {
                // The filter compares the whole decoded path, not a prefix: "/a" does not select
                // "/a/b".
                if (!path.isEmpty() && rec.path != path)
                    continue;
                // Headers as sent (lower-case names): a test of another process needs the
                // credentials that process used.
                QJsonObject headers;
                // insert() replaces an existing key, so of a header sent twice only the last value
                // is listed.
                for (const auto &[name, value] : rec.headers)
                    headers.insert(QString::fromLatin1(name.toLower()), QString::fromUtf8(value));
                // HttpFront records a body above 64 KiB as empty, so such a request shows "" here.
                out.append(
                    QJsonObject{{QStringLiteral("method"), rec.method},
                                {QStringLiteral("path"), rec.path},
                                {QStringLiteral("query"), rec.query.toString(QUrl::FullyEncoded)},
                                {QStringLiteral("headers"), headers},
                                {QStringLiteral("body"), QString::fromUtf8(rec.body)}});
            }
            return Reply::json({{QStringLiteral("requests"), out}});
        },
        false);
}

bool DevServer::start(const DevServerOptions &options)
{
    if (d->started) {
        d->error = QStringLiteral("already started");
        return false;
    }
    d->options = options;
    const QString appKey =
        options.appKey.isEmpty() ? QStringLiteral(TAMIRO_REALTIME_APP_KEY) : options.appKey;
    // Key and secret are settled once and given to both the realtime server and the service, so
    // the two agree on them.
    const QByteArray secret =
        options.appSecret.isEmpty() ? QByteArray(kDefaultAppSecret) : options.appSecret;

    if (!d->store.open(options.databasePath)) {
        d->error = QStringLiteral("cannot open the database %1: %2")
                       .arg(options.databasePath, d->store.errorString());
        return false;
    }

    d->realtime = std::make_unique<PusherServer>(appKey, secret);
    d->testMode->attachRealtime(d->realtime.get());

    ServiceConfig config;
    config.appKey = appKey;
    config.appSecret = secret;
    config.oauthClientId = options.oauthClientId.isEmpty() ? QStringLiteral(TAMIRO_OAUTH_CLIENT_ID)
                                                           : options.oauthClientId;
    config.appIdentifier = options.appIdentifier.isEmpty() ? QStringLiteral(TAMIRO_APP_IDENTIFIER)
                                                           : options.appIdentifier;
    config.appVersion = QStringLiteral(TAMIRO_APP_VERSION);
    config.buildNumber = QStringLiteral(TAMIRO_BUILD_NUMBER);
    config.maxAttachmentBytes = options.maxAttachmentBytes;
    config.authCodeLifetimeSeconds = options.authCodeLifetimeSeconds;
    d->service = std::make_unique<Service>(d->store, d->realtime.get(), d->testMode.get(), config);

    try {
        // A database file that already holds data is left as it is. Seeding works through the
        // service, so it has to follow its creation, and an exception from it becomes an ordinary
        // failed start.
        if (options.seedDemo && d->store.isEmpty())
            seedDemo(*d->service);
    } catch (const std::exception &e) {
        d->error = QStringLiteral("seeding the demo data failed: ") + QString::fromUtf8(e.what());
        return false;
    }

    d->front = std::make_unique<HttpFront>(d->testMode.get());
    d->front->setMaxRequestBytes(options.maxRequestBytes);
    if (options.logRequests)
        d->front->setLogger([](const QString &method, const QString &path, int status) {
            std::fprintf(stderr, "%s %s -> %d\n", qPrintable(method), qPrintable(path), status);
        });
    Service *service = d->service.get();
    // The raw pointer stays valid because the front is destroyed before the service.
    // HttpFront::dispatch() answers 401 when the returned id is 0 or less.
    d->front->setAuthenticator(
        [service](const QByteArray &token) { return service->userForToken(token); });
    // Order matters: dispatch() takes the first route that fits, so a literal path must be
    // registered before a placeholder pattern of the same length and method that would also match
    // it.
    registerAuthRoutes(*d->front, *service);
    registerRoomRoutes(*d->front, *service);
    registerMessageRoutes(*d->front, *service);
    registerMiscRoutes(*d->front, *service);
    if (options.testControlRoutes)
        registerTestControl(*d->front, *service, *d->testMode);
    d->realtime->attach(d->front.get());
    // One presence channel serves every tenant; a user sees only people they share one with.
    d->realtime->setPresenceVisibility(
        [service](const QString &, const QString &viewerId, const QString &memberId) {
            // The ids arrive as strings: viewer "7" and member "12" become sharesTenant(7, 12).
            return service->sharesTenant(viewerId.toLongLong(), memberId.toLongLong());
        });

    // Comes after the routes, authenticator and presence rule, so no request meets a
    // half-configured front. The result is the real port even if port 0 was asked for; 0 means
    // failure.
    d->port = d->front->listenBounded(options.address, options.port);
    if (d->port == 0) {
        d->error = QStringLiteral("cannot listen on %1:%2")
                       .arg(options.address.toString())
                       .arg(options.port);
        return false;
    }
    QString host = options.address.toString();
    if (options.address == QHostAddress::LocalHost || options.address == QHostAddress::Any)
        host = QStringLiteral("127.0.0.1");
    else if (options.address.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // Set only now because an ephemeral port is unknown until the socket listens.
    d->service->origin = QUrl(QStringLiteral("http://%1:%2").arg(host).arg(d->port));
    d->started = true;
    return true;
}

QString DevServer::errorString() const
{
    return d->error;
}

quint16 DevServer::port() const
{
    return d->port;
}

QUrl DevServer::origin() const
{
    // An empty URL until start() has created the service.
    return d->service ? d->service->origin : QUrl();
}

PusherServer &DevServer::realtime()
{
    // Call this only after a successful start(); the assertion is compiled out of release builds.
    Q_ASSERT(d->realtime);
    return *d->realtime;
}

TestMode &DevServer::testMode()
{
    return *d->testMode;
}

QString DevServer::issueToken(const QString &email)
{
    const qint64 id = userId(email);
    // userId() returns 0 when there is no service yet, so the service is not touched before it
    // exists. An empty string means no token was issued.
    return id ? d->service->issueToken(id) : QString();
}

qint64 DevServer::userId(const QString &email)
{
    if (!d->service)
        return 0;
    return d->service->db
        .scalar(QStringLiteral("SELECT id FROM users WHERE email = ? COLLATE NOCASE"), {email})
        .toLongLong();
}

} // namespace tamiro::devserver
