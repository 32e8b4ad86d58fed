/*
 * Signs in, signs out and restores a stored sign-in by running the client's own services against a
 * local devserver, with the secure store and the browser faked in memory. Most of the control sits
 * in two places: the devserver's test mode fails or delays chosen paths and records requests, and
 * Client holds the service stack of one run. A test seeds the store first and calls start()
 * afterwards, because creating the notifier is what sets the restore going. The server is shared
 * by the whole class and its overrides are reset before each test, while Client objects are built
 * anew. The restore runs on the event loop, so its results are awaited with the QTRY macros.
 */
#include "backend_fixture.h"
#include "platform/push_platform.h"
#include "services/api_client.h"
#include "services/auth_service.h"
#include "services/auth_state_notifier.h"
#include "services/connectivity_monitor.h"
#include "services/log.h"
#include "services/push_service.h"
#include "services/token_storage.h"
#include "test_main.h"

#include <QCoroTask>
#include <QTcpServer>

using namespace tamiro;
using namespace tamiro::testing;

namespace {

// Everything one run of the client holds for sign-in, against the devserver.
struct Client {
    // Borrowed pointer into the store that tokens owns. Tests use it to seed entries and to look
    // at what the services left behind, bypassing TokenStorage.
    MemorySecureStore *store;
    // The order of these members matters: api is built on tokens, and auth on api, tokens and
    // browser. Members are destroyed in reverse, so what is referred to outlives what refers to
    // it.
    std::unique_ptr<TokenStorage> tokens;
    std::unique_ptr<ApiClient> api;
    FakeSignInBrowser browser;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<PushService> push;
    // The last code handed to setCurrentTenantCode. It is nullopt before the first call as well as
    // after the tenant was cleared, so a test of clearing first waits until a value has been set.
    std::optional<QString> currentTenant;
    int tenantWrites = 0;
    // Read when the push service is asked for, not when the notifier is built, so a test can sign
    // in normally and turn push off afterwards.
    bool pushUnusable = false;
    int realtimeDisconnects = 0;
    // Network-up and wake, as the platform would announce them.
    ConnectivityMonitor connectivity;
    // Far beyond a test's patience unless a test shortens it.
    std::chrono::milliseconds retryDelay{std::chrono::minutes(5)};
    // Null until start() runs. Declared last, so it is destroyed first, while the services and the
    // monitor it was given still exist.
    std::unique_ptr<AuthStateNotifier> notifier;

    // Builds the services but no notifier, which leaves a test time to fill the store, set browser
    // answers or shorten retryDelay. The callbacks capture this, so the object has to stay at one
    // address; client() therefore hands it out by unique_ptr.
    explicit Client(const DeploymentSettings &settings)
    {
        // The raw pointer has to be taken before the move, since owned is null afterwards.
        auto owned = std::make_unique<MemorySecureStore>();
        store = owned.get();
        tokens = std::make_unique<TokenStorage>(std::move(owned));
        // This callback is how a 401 on an ordinary request reaches the sign-in state;
        // unauthorizedClearsStateButKeepsToken depends on it.
        api = std::make_unique<ApiClient>(settings, *tokens, [this] {
            // Tests that use auth directly never call start(), so there may be no notifier to
            // clear.
            if (notifier)
                notifier->clear();
        });
        auth = std::make_unique<AuthService>(settings, *api, *tokens, browser);
        push = std::make_unique<PushService>(settings, *api);
    }

    // Wires the notifier to the fakes and creates it, after which the restore proceeds without a
    // further call. The store and retryDelay must be set before this. The returned reference lives
    // as long as the Client, or until start() is called again.
    AuthStateNotifier &start()
    {
        AuthStateNotifier::Dependencies deps;
        deps.tokens = tokens.get();
        deps.auth = auth.get();
        // A function instead of a pointer lets the lookup itself throw, which is how
        // logoutWithUnusablePushStillSignsOut makes push fail in the middle of a sign-out.
        deps.pushService = [this]() -> PushService * {
            if (pushUnusable)
                throw std::runtime_error("push service unavailable");
            return push.get();
        };
        // Stands in for closing the realtime connection: it finishes at once and leaves only a
        // count behind.
        deps.disconnectRealtime = [this]() -> QCoro::Task<> {
            ++realtimeDisconnects;
            co_return;
        };
        deps.setCurrentTenantCode = [this](const std::optional<QString> &code) {
            currentTenant = code;
            ++tenantWrites;
        };
        deps.connectivity = &connectivity;
        // The delay is taken over here, so changing the field after start() has no effect on this
        // notifier. First and longest delay are the same value, which leaves no room for the
        // interval to grow: 100 ms stays 100 ms.
        deps.retryDelay = retryDelay;
        deps.retryMaxDelay = retryDelay;
        notifier = std::make_unique<AuthStateNotifier>(deps);
        return *notifier;
    }
};

// Both helpers require data, so a state without data, as during loading, satisfies neither of
// them. Waiting for signedOut() is therefore stronger than waiting for signedIn() to be false.
bool signedIn(const AuthStateNotifier &n)
{
    return n.state().hasData() && n.state().value()->isSignedIn();
}
bool signedOut(const AuthStateNotifier &n)
{
    return n.state().hasData() && !n.state().value()->isSignedIn();
}

// A loopback port with nobody listening.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port. The probe stops listening when it goes out of
    // scope, so a connection to the returned port finds no listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Counts the failed restore checks made so far, since each of them logs this sentence once. Tests
// use the number to tell a repeated check from the first one.
int unreachableLines(const LogCapture &log)
{
    return int(log.linesWithTag(QStringLiteral("AuthBootstrap"))
                   .filter(QStringLiteral("service unreachable, keeping the stored sign-in"))
                   .size());
}

} // namespace

// One devserver serves all the tests here, while each test makes its own Client, so nothing stored
// or signed in on the client side passes from one test to the next.
class TestAuthFlow : public QObject {
    Q_OBJECT
    std::unique_ptr<devserver::DevServer> m_server;
    devserver::TestMode &testMode() { return m_server->testMode(); }
    // Every call gives an independent client with an empty store, so a test can run two of them
    // side by side against the same server.
    std::unique_ptr<Client> client() { return std::make_unique<Client>(settingsFor(*m_server)); }

private slots:
    void initTestCase() { m_server = startDevServer(); }
    void init()
    {
        // Failures and delays set by one test must not reach the next. The recorded requests are
        // emptied too, because tests assert absolute numbers, such as exactly one exchange or none
        // at all.
        testMode().reset();
        testMode().clearRequests();
    }

    // Follows one sign-in from the authorize URL through the code exchange to the stored token,
    // then uses that token for a further request.
    void signInThroughTheIdentityProvider()
    {
        auto c = client();
        c->browser.loginHint = sato;
        LogCapture log;
        const AuthResult result =
            await(c->auth->login(QStringLiteral("1.4.0"), QStringLiteral("device-42")));
        QCOMPARE(result.user.email(), sato);
        QCOMPARE(result.tenants.size(), 2);
        QCOMPARE(result.tenants.first().code(), QStringLiteral("acme"));
        // Read from the fake store directly, so this proves that login() saved the token. The
        // value is needed again below to search the log for it.
        const QString token = c->store->values.value(TokenStorage::tokenKey);
        QVERIFY(!token.isEmpty());

        // The authorize URL carries the PKCE challenge; the exchange its verifier, in order.
        QCOMPARE(c->browser.opened.size(), 1);
        const QUrlQuery authorize(c->browser.opened.first());
        QCOMPARE(authorize.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
        const auto exchange = testMode().requestsTo(QStringLiteral("/api/mobile/auth/exchange"));
        QCOMPARE(exchange.size(), 1);
        // The parsed object is enough for checking values, but the order of the fields can only be
        // seen in the raw bytes, which are checked further down.
        const QJsonObject body = QJsonDocument::fromJson(exchange.first().body).object();
        QCOMPARE(body.value("platform").toString(), QStringLiteral("windows"));
        QCOMPARE(body.value("device_id").toString(), QStringLiteral("device-42"));
        QCOMPARE(body.value("app_version").toString(), QStringLiteral("1.4.0"));
        QCOMPARE(body.value("redirect_uri").toString(), c->auth->redirectUri());
        const QString verifier = body.value("code_verifier").toString();
        // PKCE allows verifiers of 43 to 128 characters; this client uses 64.
        QCOMPARE(verifier.size(), 64);
        // Recomputes the challenge from the verifier that was sent, which ties the two requests
        // together. A SHA-256 hash has 32 bytes, which gives 43 base64url characters once the
        // padding is left off.
        QCOMPARE(
            authorize.queryItemValue("code_challenge"),
            QString::fromLatin1(
                QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
        // QJsonObject keeps its keys sorted, so a body written from one would begin with
        // app_version. These checks on positions in the bytes pin the order code, code_verifier,
        // redirect_uri and platform before app_version.
        QVERIFY(exchange.first().body.startsWith("{\"code\":"));
        QVERIFY(exchange.first().body.indexOf("\"code_verifier\"") <
                exchange.first().body.indexOf("\"redirect_uri\""));
        QVERIFY(exchange.first().body.indexOf("\"platform\"") <
                exchange.first().body.indexOf("\"app_version\""));

        // Secrets never reach the log.
        const QString code = body.value("code").toString();
        // Every captured line is searched, whatever its tag, for the token, the one-time code and
        // the verifier.
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(token), qPrintable(line));
            QVERIFY2(!line.contains(code), qPrintable(line));
            QVERIFY2(!line.contains(verifier), qPrintable(line));
        }
        QCOMPARE(log.linesWithTag(QStringLiteral("AuthService")).size(), 1);
        // Compared only up to the question mark, because the query that follows holds values that
        // differ from run to run.
        QVERIFY(log.linesWithTag(QStringLiteral("AuthService"))
                    .first()
                    .startsWith(QStringLiteral("[AuthService] desktop authorize: ") +
                                m_server->origin().toString() +
                                QStringLiteral("/oauth/authorize?")));

        // Nothing is passed along here: the request has to find the token that login() stored, and
        // must describe the same user and tenants as the exchange did.
        const AuthResult me = await(c->auth->fetchMe());
        QCOMPARE(me.user, result.user);
        QCOMPARE(me.tenants, result.tenants);
    }

    // Each row is a redirect the browser could come back with. The placeholder {state} is replaced
    // by the state of the running sign-in, so a row can match it, forge it or leave it out.
    void signInFailures_data()
    {
        QTest::addColumn<QString>("callbackQuery"); // appended to the redirect URI
        QTest::addColumn<QString>("text");
        QTest::newRow("provider error") << QStringLiteral("?error=access_denied&state={state}")
                                        << QStringLiteral("Exception: 認可エラー: access_denied");
        QTest::newRow("forged state")
            << QStringLiteral("?code=abc&state=forged")
            << QStringLiteral("Exception: state が一致しません (CSRF の可能性)");
        QTest::newRow("no state") << QStringLiteral("?code=abc")
                                  << QStringLiteral(
                                         "Exception: state が一致しません (CSRF の可能性)");
        QTest::newRow("empty code")
            << QStringLiteral("?code=&state={state}")
            << QStringLiteral("Exception: authorization code が取得できませんでした");
    }
    // Every row has to be refused before the code exchange, so the checks at the end look for an
    // empty store and for no exchange request.
    void signInFailures()
    {
        QFETCH(QString, callbackQuery);
        QFETCH(QString, text);
        auto c = client();
        // Acts as the provider: it takes the state out of the authorize URL and puts it into the
        // row's query. The replacement works on a copy, since QString::replace changes the string
        // it is called on.
        c->browser.answer = [&](const QUrl &url) {
            const QString state = QUrlQuery(url).queryItemValue(QStringLiteral("state"));
            return QUrl(c->auth->redirectUri() +
                        QString(callbackQuery).replace(QStringLiteral("{state}"), state));
        };
        try {
            await(c->auth->login(QStringLiteral("1.0.0"), QStringLiteral("d")));
            QFAIL("sign-in succeeded");
        } catch (const AppException &error) {
            // what() returns bytes, and the expected texts contain Japanese, so they are decoded
            // as UTF-8 before comparing.
            QCOMPARE(QString::fromUtf8(error.what()), text);
        }
        QVERIFY(c->store->values.isEmpty());
        QVERIFY(testMode().requestsTo(QStringLiteral("/api/mobile/auth/exchange")).isEmpty());
    }

    // Unlike the rows above, the browser part succeeds here and the service fails afterwards. The
    // status must reach the caller as an ApiError, and no partial sign-in may stay in the store.
    void failedExchangeStoresNothing()
    {
        auto c = client();
        c->browser.loginHint = sato;
        testMode().failPath(QStringLiteral("/api/mobile/auth/exchange"), 500);
        try {
            await(c->auth->login(QStringLiteral("1.0.0"), QStringLiteral("d")));
            QFAIL("sign-in succeeded");
        } catch (const ApiError &error) {
            QCOMPARE(error.status(), 500);
        }
        QVERIFY(c->store->values.isEmpty());
    }

    // Pins the sequence of a sign-out. Three hooks, in the server, the store and the browser,
    // append to one list, so the list shows the order across all of them.
    void logoutOrder()
    {
        auto c = client();
        const QString token = m_server->issueToken(sato);
        c->store->values.insert(TokenStorage::tokenKey, token);
        c->store->values.insert(TokenStorage::tenantKey, QStringLiteral("acme"));
        QStringList order;
        // Other store operations also pass through this hook; filtering for removeAll keeps reads
        // of the token out of the list.
        c->store->onCall = [&](const QString &op) {
            if (op == QLatin1String("removeAll"))
                order.append(op);
        };
        // The server announces each request by signal. Only the sign-out request is of interest,
        // and its method is recorded along with the path.
        connect(&testMode(), &devserver::TestMode::requestReceived, this,
                [&](const QString &method, const QString &path) {
                    if (path == QLatin1String("/api/mobile/auth/logout"))
                        order.append(method + QLatin1Char(' ') + path);
                });
        QUrl signOutPage;
        c->browser.answer = [&](const QUrl &url) -> QUrl {
            // The user closes the sign-out page. At this point the local sign-in is already gone,
            // so the cancellation is logged and logout() still completes normally.
            order.append(QStringLiteral("browser"));
            signOutPage = url;
            throw PlatformError(QStringLiteral("CANCELED"), QStringLiteral("User canceled"));
        };
        LogCapture log;
        await(c->auth->logout());
        // The connected lambda refers to the local list while this test object lives on, so the
        // connection has to end before the function returns.
        disconnect(&testMode(), nullptr, this, nullptr);
        // The request comes first because it needs the stored token as its Authorization header;
        // emptying the store earlier would leave nothing to send. The browser comes last, so
        // cancelling there cannot keep the token.
        QCOMPARE(order, (QStringList{QStringLiteral("POST /api/mobile/auth/logout"),
                                     QStringLiteral("removeAll"), QStringLiteral("browser")}));
        QCOMPARE(testMode()
                     .requestsTo(QStringLiteral("/api/mobile/auth/logout"))
                     .first()
                     .header("Authorization"),
                 "Bearer " + token.toUtf8());
        QVERIFY(c->store->values.isEmpty());
        QVERIFY(log.contains(QStringLiteral("[AuthService] SSO logout cancelled/failed: "
                                            "PlatformException(CANCELED, User canceled)")));
    }

    // The browser fake has no prepared answer here and goes through the devserver's sign-out page.
    // The sign-out request fails with 500, yet the store must still be emptied and the page must
    // complete without the cancelled/failed line.
    void logoutFollowsTheRealSignOutPage()
    {
        auto c = client();
        c->store->values.insert(TokenStorage::tokenKey, m_server->issueToken(sato));
        testMode().failPath(QStringLiteral("/api/mobile/auth/logout"), 500);
        LogCapture log;
        await(c->auth->logout());
        QVERIFY(c->store->values.isEmpty());
        QVERIFY(
            log.linesWithTag(QStringLiteral("AuthService")).filter("cancelled/failed").isEmpty());
    }

    // Restore at start-up -------------------------------------------------------------------

    void restoreWithoutToken_data()
    {
        // A null value means that no token entry is written at all, which is why the test below
        // asks isNull() and not isEmpty().
        QTest::addColumn<QString>("stored");
        QTest::newRow("none") << QString();
        QTest::newRow("empty") << QStringLiteral("");
    }
    // Without a usable token there is nothing to ask the service, so the restore ends signed out
    // with no request. It must not clean the store either: the remembered tenant stays for the
    // next sign-in.
    void restoreWithoutToken()
    {
        QFETCH(QString, stored);
        auto c = client();
        if (!stored.isNull())
            c->store->values.insert(TokenStorage::tokenKey, stored);
        c->store->values.insert(TokenStorage::tenantKey, QStringLiteral("acme"));
        AuthStateNotifier &n = c->start();
        QTRY_VERIFY(signedOut(n));
        QVERIFY(testMode().requests().isEmpty());
        QCOMPARE(c->store->removeAllCalls, 0);
        QCOMPARE(c->store->values.value(TokenStorage::tenantKey), QStringLiteral("acme"));
        QCOMPARE(c->currentTenant, std::nullopt);
    }

    // The rows follow one rule: a stored tenant counts if the user belongs to it, otherwise a sole
    // tenant is taken, otherwise none. With "gone" stored, sato has two tenants and gets none,
    // while tanaka has one and gets acme.
    void restoreChoosesTenant_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("storedTenant");
        QTest::addColumn<QString>("current"); // null: none
        QTest::addColumn<int>("tenants");
        QTest::newRow("stored among several") << sato << "sakura"
                                              << "sakura" << 2;
        QTest::newRow("stored unknown, several") << sato << "gone" << QString() << 2;
        QTest::newRow("nothing stored, several") << sato << QString() << QString() << 2;
        QTest::newRow("stored unknown, one") << tanaka << "gone"
                                             << "acme" << 1;
        QTest::newRow("nothing stored, one") << tanaka << QString() << "acme" << 1;
        QTest::newRow("no tenants") << yoshida << QString() << QString() << 0;
    }
    // Restores with the row's token and stored tenant, then compares the tenant that was handed
    // out with the expected one.
    void restoreChoosesTenant()
    {
        QFETCH(QString, email);
        QFETCH(QString, storedTenant);
        QFETCH(QString, current);
        QFETCH(int, tenants);
        auto c = client();
        c->store->values.insert(TokenStorage::tokenKey, m_server->issueToken(email));
        if (!storedTenant.isNull())
            c->store->values.insert(TokenStorage::tenantKey, storedTenant);
        LogCapture log;
        AuthStateNotifier &n = c->start();
        // Checked before the event loop runs again, so the restore cannot have finished yet.
        QVERIFY(n.state().isLoading());
        QTRY_VERIFY(signedIn(n));
        // The push line marks that work following the sign-in has been reached. The short wait
        // after it gives late writes a chance to show, without which the checks for unchanged
        // values would prove little.
        QTRY_VERIFY(!log.linesWithTag(QStringLiteral("PushService")).isEmpty());
        QTest::qWait(50);
        QCOMPARE(n.snapshot()->user->email(), email);
        QCOMPARE(n.snapshot()->tenants.size(), tenants);
        QCOMPARE(c->currentTenant.has_value(), !current.isNull());
        if (!current.isNull())
            QCOMPARE(*c->currentTenant, current);
        // The choice is not written back: the store keeps what it had.
        QCOMPARE(c->store->values.value(TokenStorage::tenantKey), storedTenant);
        QVERIFY(
            log.contains(QStringLiteral("[PushService] init skipped: Firebase not configured")));
    }

    // Only the service refusing the token ends the stored sign-in.
    void restoreRefusedTokenClearsStore()
    {
        // A 401 is the service's own verdict on the token, so the whole store is emptied, the
        // remembered tenant included.
        auto c = client();
        c->store->values.insert(TokenStorage::tokenKey, m_server->issueToken(sato));
        c->store->values.insert(TokenStorage::tenantKey, QStringLiteral("acme"));
        testMode().failPath(QStringLiteral("/api/mobile/auth/me"), 401);
        AuthStateNotifier &n = c->start();
        QTRY_COMPARE_WITH_TIMEOUT(c->store->removeAllCalls, 1, 10000);
        QTRY_VERIFY(signedOut(n));
        QVERIFY(c->store->values.isEmpty());
        QCOMPARE(c->currentTenant, std::nullopt);
        // A refusal is an answer, so it must not be reported as an unreachable service.
        QVERIFY(!n.isServiceUnreachable());
    }

    // A laptop started without a network (or against a service that is down, or behind a
    // portal that answers in its place) keeps its sign-in: signed out for now, the token
    // kept, and the check repeats until the service answers.
    void restoreWithoutAnswerKeepsToken_data()
    {
        // These rows share one outcome although their causes differ. Even a 200 belongs here when
        // its body is not what the service would send.
        QTest::addColumn<int>("status"); // 0: time-out
        QTest::addColumn<QString>("body");
        QTest::newRow("server error") << 500 << QString();
        QTest::newRow("service unavailable") << 503 << QString();
        QTest::newRow("forbidden by a proxy") << 403 << QString();
        QTest::newRow("answer that is not the service's") << 200 << QStringLiteral("portal");
        QTest::newRow("time-out") << 0 << QString();
    }
    void restoreWithoutAnswerKeepsToken()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        const QString mePath = QStringLiteral("/api/mobile/auth/me");
        auto c = client();
        const QString token = m_server->issueToken(sato);
        c->store->values.insert(TokenStorage::tokenKey, token);
        c->store->values.insert(TokenStorage::tenantKey, QStringLiteral("acme"));
        if (status == 0) {
            // The second limit, 300 ms, is far below the 3 s delay, so the client gives up long
            // before the answer arrives.
            c->api->setTimeouts(std::chrono::seconds(15), std::chrono::milliseconds(300));
            testMode().delayPath(mePath, std::chrono::seconds(3));
        } else {
            // Rows without a body of their own get a plain word, which is not JSON either.
            testMode().failPath(mePath, status, {}, body.isEmpty() ? QStringLiteral("down") : body);
        }
        LogCapture log;
        AuthStateNotifier &n = c->start();
        // Attached after start() but before control returns to the event loop, so the first change
        // is still caught.
        QSignalSpy reachability(&n, &AuthStateNotifier::reachabilityChanged);
        QTRY_VERIFY_WITH_TIMEOUT(n.isServiceUnreachable(), 10000);
        // The two flags are independent: the user counts as signed out while the token waits in
        // the store for a later check.
        QVERIFY(signedOut(n));
        QCOMPARE(c->store->removeAllCalls, 0);
        QCOMPARE(c->store->values.value(TokenStorage::tokenKey), token);
        QCOMPARE(c->store->values.value(TokenStorage::tenantKey), QStringLiteral("acme"));
        QCOMPARE(c->currentTenant, std::nullopt);
        // The default delay is five minutes, so one line means that the first check failed and no
        // repeat has run yet.
        QCOMPARE(unreachableLines(log), 1);
        QVERIFY(log.lines().filter(token).isEmpty()); // tokens never enter the log

        // The service is back: the retry signs in with the kept token and stored tenant.
        testMode().clearPath(mePath);
        // The failure has to be lifted before this call, or the retry would meet it again. With
        // the long default delay, the sign-in below can only come from this explicit retry.
        n.retryRestore();
        // Set at once, before any answer, so the state of a running retry can be seen from the
        // moment it was requested.
        QVERIFY(n.isRetrying());
        QTRY_VERIFY_WITH_TIMEOUT(signedIn(n), 10000);
        QVERIFY(!n.isServiceUnreachable());
        QVERIFY(!n.isRetrying());
        QCOMPARE(n.snapshot()->user->email(), sato);
        QTRY_COMPARE(c->currentTenant, std::optional<QString>(QStringLiteral("acme")));
        // At least one change for becoming unreachable and one for being reachable again.
        QVERIFY(reachability.count() >= 2);
    }

    // Nobody listening at the address: kept too; a network-up announcement tries again at
    // once, and a failed retry waits for the next one without signing out.
    void restoreWithServiceDownRetriesOnNetworkUp()
    {
        // Built by hand instead of through client(), because the address must be one where no
        // server listens. The token's text does not matter, as no service gets to see it.
        QUrl origin = m_server->origin();
        origin.setPort(closedPort());
        auto c = std::make_unique<Client>(DeploymentSettings::fromBuild().withOrigin(origin));
        c->store->values.insert(TokenStorage::tokenKey, QStringLiteral("kept-token"));
        LogCapture log;
        AuthStateNotifier &n = c->start();
        QTRY_VERIFY_WITH_TIMEOUT(n.isServiceUnreachable(), 10000);
        QCOMPARE(unreachableLines(log), 1);

        // The regular repeat is five minutes away, so a second failure line within ten seconds
        // shows that the announcement itself started a check.
        c->connectivity.notifyReachable(QStringLiteral("network up"));
        QTRY_COMPARE_WITH_TIMEOUT(unreachableLines(log), 2, 10000);
        // The line is logged before the retry has necessarily wound up, so the end of the retry is
        // waited for separately.
        QTRY_VERIFY(!n.isRetrying());
        QVERIFY(n.isServiceUnreachable());
        QVERIFY(signedOut(n));
        QCOMPARE(c->store->values.value(TokenStorage::tokenKey), QStringLiteral("kept-token"));
        QCOMPARE(c->store->removeAllCalls, 0);
    }

    // Without anybody pressing anything, the repeated check signs in once the service answers;
    // a sign-in made meanwhile stops the checks.
    void unreachableServiceIsCheckedAgainByItself()
    {
        const QString mePath = QStringLiteral("/api/mobile/auth/me");
        auto c = client();
        // Must come before start(), which passes the delay on to the notifier.
        c->retryDelay = std::chrono::milliseconds(100);
        c->store->values.insert(TokenStorage::tokenKey, m_server->issueToken(tanaka));
        testMode().failPath(mePath, 503);
        LogCapture log;
        AuthStateNotifier &n = c->start();
        // Three lines mean the check at start-up and at least two repeats that no call in this
        // test asked for.
        QTRY_VERIFY_WITH_TIMEOUT(unreachableLines(log) >= 3, 10000);
        QVERIFY(signedOut(n));
        testMode().clearPath(mePath);
        QTRY_VERIFY_WITH_TIMEOUT(signedIn(n), 10000);
        QCOMPARE(n.snapshot()->user->email(), tanaka);

        // Signed in by hand while the service was unreachable: no check runs after that.
        auto other = client();
        other->retryDelay = std::chrono::milliseconds(100);
        other->store->values.insert(TokenStorage::tokenKey, m_server->issueToken(tanaka));
        testMode().failPath(mePath, 503);
        AuthStateNotifier &m = other->start();
        QTRY_VERIFY_WITH_TIMEOUT(m.isServiceUnreachable(), 10000);
        // Takes the user and tenants from the first client, which saves a second pass through the
        // browser. This has to cancel the pending check as well as change the state.
        m.setLoggedIn(n.snapshot()->user.value(), n.snapshot()->tenants);
        QVERIFY(!m.isServiceUnreachable());
        // Earlier checks are dropped from the record, then four intervals of 100 ms pass. The
        // first client is alive too and shares this server, so an empty record shows that neither
        // of them is still checking.
        testMode().clearRequests();
        QTest::qWait(400);
        QVERIFY(testMode().requestsTo(mePath).isEmpty());
        QVERIFY(signedIn(m));
    }

    // A 401 on an ordinary request ends the sign-in in memory but leaves the token in the store.
    // This differs from a 401 during the restore, which empties the store.
    void unauthorizedClearsStateButKeepsToken()
    {
        auto c = client();
        const QString token = m_server->issueToken(tanaka);
        c->store->values.insert(TokenStorage::tokenKey, token);
        AuthStateNotifier &n = c->start();
        QTRY_VERIFY(signedIn(n));
        // Waits for the tenant to be set, otherwise finding it unset below would prove nothing.
        QTRY_COMPARE(c->currentTenant, std::optional<QString>(QStringLiteral("acme")));
        testMode().failPath(QStringLiteral("/api/mobile/acme/rooms"), 401);
        try {
            await(c->api->get(QStringLiteral("/api/mobile/acme/rooms")));
            QFAIL("no failure");
        } catch (const ApiError &error) {
            QCOMPARE(error.status(), 401);
        }
        // No waiting here: by the time the error reaches the caller, the state must already be
        // cleared.
        QVERIFY(signedOut(n));
        QCOMPARE(c->currentTenant, std::nullopt);
        QCOMPARE(c->store->values.value(TokenStorage::tokenKey), token);
    }

    // setLoggedIn() receives no app versions, so it keeps those already in the state, or has none
    // while nothing is loaded.
    void setLoggedInKeepsOrTakesVersions()
    {
        const QString token = m_server->issueToken(tanaka);
        // Fetched by a client of its own, before the delay below is set, so this request is not
        // slowed down. The lambda returns the result and lets that client go.
        const AuthResult result = [&] {
            auto other = client();
            other->store->values.insert(TokenStorage::tokenKey, token);
            return await(other->auth->fetchMe());
        }();
        QVERIFY(result.appVersions.has_value());

        auto c = client();
        c->store->values.insert(TokenStorage::tokenKey, token);
        // Two seconds keep the restore in flight while setLoggedIn() is called, which is the
        // overlap this test is about.
        testMode().delayPath(QStringLiteral("/api/mobile/auth/me"), std::chrono::seconds(2));
        AuthStateNotifier &n = c->start();
        QVERIFY(n.state().isLoading());
        QVERIFY(!n.state().hasValue());
        // While loading there are no versions to keep.
        n.setLoggedIn(result.user, result.tenants);
        QCOMPARE(n.snapshot()->appVersions, std::nullopt);
        // The restore then writes its whole snapshot, versions included.
        QTRY_VERIFY_WITH_TIMEOUT(n.snapshot()->appVersions.has_value(), 10000);
        const auto versions = n.snapshot()->appVersions;
        // The tenants are replaced even by an empty list, while the versions stay as the restore
        // left them.
        n.setLoggedIn(result.user, {});
        QCOMPARE(n.snapshot()->appVersions, versions);
        QVERIFY(n.snapshot()->tenants.isEmpty());
    }

    // Push is one step of the notifier's sign-out. When its lookup throws, the remaining steps
    // must still run: the realtime connection ended, the store emptied and the state cleared.
    void logoutWithUnusablePushStillSignsOut()
    {
        auto c = client();
        c->store->values.insert(TokenStorage::tokenKey, m_server->issueToken(tanaka));
        c->store->values.insert(TokenStorage::tenantKey, QStringLiteral("acme"));
        AuthStateNotifier &n = c->start();
        QTRY_VERIFY(signedIn(n));
        QTRY_VERIFY(c->currentTenant.has_value());
        // Switched only after the restore has signed in, so the failure hits the sign-out and not
        // the start-up.
        c->pushUnusable = true;
        c->browser.answer = [](const QUrl &) -> QUrl {
            throw PlatformError(QStringLiteral("CANCELED"), QStringLiteral("User canceled"));
        };
        await(n.logout());
        QVERIFY(signedOut(n));
        QCOMPARE(c->currentTenant, std::nullopt);
        QVERIFY(c->store->values.isEmpty());
        QCOMPARE(c->realtimeDisconnects, 1);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
TAMIRO_TEST_MAIN_CORE(TestAuthFlow)
#include "test_auth_flow.moc"
