// Sign-in at the identity provider: authorisation codes bound to client, redirect URI and the
// S256 challenge, single use and short-lived; the exchange, who-am-I and sign-out.

#include "deployment_settings_build.h"
#include "dev_server.h"
#include "devserver_test_client.h"
#include "test_main.h"

#include <QCryptographicHash>
#include <QtTest>

using namespace devserver_test;
using tamiro::devserver::DevServer;
using tamiro::devserver::DevServerOptions;

namespace {
// 64 characters drawn from letters, digits and "-", ".", "_", "~", which meets the 43 to 128
// characters and the alphabet that PKCE allows for a verifier. The refusals below therefore come
// from a mismatch and not from a malformed default.
const QString kVerifier =
    QStringLiteral("tamiro-test-verifier-0123456789-abcdefghijklmnopqrstuvwxyz.~_ABC");
// The macro has to expand to a string literal, because it is joined to the path at compile time.
// The same URI goes into the authorise request and the exchange, and the exchange is refused when
// the two differ.
const QString kRedirect = QStringLiteral(TAMIRO_APP_IDENTIFIER "://auth/callback");

// S256 transform of PKCE: SHA-256 of the ASCII verifier in URL-safe base64 with the padding
// dropped. The 32-byte digest gives 43 characters; with the trailing "=" or the ordinary alphabet
// the string would no longer equal the one the standard defines.
QString challengeFor(const QString &verifier)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
} // namespace

// Runs the authorisation code flow over HTTP against a real DevServer. authorizePath() builds the
// request, authorize() and code() take the redirect apart, and exchange() turns the code into a
// token, so a test changes one input and leaves the rest valid. init() gives every test function
// and data row a new server, which keeps spent codes and revoked tokens from leaking into the next
// one.
class TestDevserverAuth : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServer> m_server;
    // Bound to the origin of the running m_server, so it has to be rebuilt whenever the server is
    // replaced.
    std::unique_ptr<TestHttp> m_http;

    // Also called from inside a test to swap the server made by init() for one with another code
    // lifetime, since the lifetime is an option handed over at start. A failed QVERIFY2 returns
    // from this helper before the client is created.
    void startServer(int codeLifetime = 120)
    {
        m_http.reset();
        // The assignment destroys a previous server before start() is called on the new one, so
        // the two are not running side by side.
        m_server = std::make_unique<DevServer>();
        DevServerOptions options;
        options.seedDemo = true;
        options.authCodeLifetimeSeconds = codeLifetime;
        QVERIFY2(m_server->start(options), qPrintable(m_server->errorString()));
        // The origin is read after start() has succeeded, when the server is up at its address.
        m_http = std::make_unique<TestHttp>(m_server->origin());
    }

    // Builds a valid sign-in request for Ren and applies the overrides: a non-null value replaces
    // the parameter, a null QString removes it. For example {"login_hint", QString()} leaves seven
    // of the eight parameters, while {"code_challenge_method", "plain"} keeps eight with one
    // changed.
    QString authorizePath(const QList<QPair<QString, QString>> &overrides)
    {
        QList<QPair<QString, QString>> params = {
            {QStringLiteral("response_type"), QStringLiteral("code")},
            {QStringLiteral("client_id"), QStringLiteral(TAMIRO_OAUTH_CLIENT_ID)},
            {QStringLiteral("redirect_uri"), kRedirect},
            {QStringLiteral("scope"), QStringLiteral("openid profile email")},
            {QStringLiteral("state"), QStringLiteral("state-123")},
            {QStringLiteral("code_challenge"), challengeFor(kVerifier)},
            {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
            {QStringLiteral("login_hint"), QStringLiteral("ren.tanaka@example.jp")}};
        for (const auto &o : overrides) {
            // Dropping the default first keeps a replaced parameter from appearing twice in the
            // query.
            params.erase(std::remove_if(params.begin(), params.end(),
                                        [&](const auto &p) { return p.first == o.first; }),
                         params.end());
            // isNull() and not isEmpty(): an empty but non-null string is still sent, as a
            // parameter without content.
            if (!o.second.isNull())
                params.append(o);
        }
        QUrlQuery query;
        // Values are percent-encoded before they enter the query, so a delimiter such as "&" or
        // "=" inside a value cannot split it into further parameters.
        for (const auto &p : params)
            query.addQueryItem(p.first, QString::fromLatin1(QUrl::toPercentEncoding(p.second)));
        return QStringLiteral("/oauth/authorize?") + query.toString(QUrl::FullyEncoded);
    }

    // The callback URL the provider redirects to.
    QUrl authorize(const QList<QPair<QString, QString>> &overrides = {})
    {
        // The login hint lets the provider answer with a redirect at once, without a page in
        // between. The 302 itself is inspected here, as its target is an app scheme that HTTP
        // could not follow.
        const HttpResult r = m_http->get(authorizePath(overrides));
        if (r.status != 302)
            return {};
        // The header holds an already encoded URL, hence fromEncoded(). Any status but 302 gives
        // an empty QUrl instead, in which the callers find no code.
        return QUrl::fromEncoded(r.header("Location"));
    }

    // Runs a complete authorise request per call and returns the code fully decoded, ready for a
    // JSON body. The result is empty when the sign-in did not redirect, so tests that expect a
    // refusal check for that first.
    QString code()
    {
        return QUrlQuery(authorize()).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    }

    // The defaults match what authorizePath() sent, so exchange(c) is the valid call and a test
    // overrides just the part it wants refused. No client_id is sent; the exchange succeeds
    // without one, though unknownCodeAndBadBodies() shows that one in the body is checked.
    HttpResult exchange(const QString &code, const QString &verifier = kVerifier,
                        const QString &redirect = kRedirect)
    {
        return m_http->post(QStringLiteral("/api/mobile/auth/exchange"),
                            {{QStringLiteral("code"), code},
                             {QStringLiteral("code_verifier"), verifier},
                             {QStringLiteral("redirect_uri"), redirect},
                             {QStringLiteral("device_id"), QStringLiteral("test-device")},
                             {QStringLiteral("platform"), QStringLiteral("windows")},
                             {QStringLiteral("app_version"), QStringLiteral("0.1.0")}});
    }

private slots:
    // QtTest calls this before each test function and each data row, and skips the test when it
    // fails.
    void init() { startServer(); }
    void cleanup()
    {
        // The client goes first, while the server it talks to still exists.
        m_http.reset();
        m_server.reset();
    }

    // The whole successful path: redirect, exchange, who-am-I, sign-out. The token from the
    // exchange is carried through to the end, which proves that it works and later that it stops
    // working.
    void signInWithLoginHintAndExchange()
    {
        const QUrl callback = authorize();
        QCOMPARE(callback.scheme(), QStringLiteral(TAMIRO_APP_IDENTIFIER));
        const QUrlQuery query(callback);
        // state has to come back unchanged, because the app uses it to match the callback to its
        // own request.
        QCOMPARE(query.queryItemValue(QStringLiteral("state")), QStringLiteral("state-123"));
        QVERIFY(!query.queryItemValue(QStringLiteral("code")).isEmpty());

        const HttpResult r =
            exchange(query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded));
        QCOMPARE(r.status, 200);
        const QString token = r.json.value(QStringLiteral("token")).toString();
        // A lower bound on the length, so the token format may change without breaking the test.
        QVERIFY(token.size() >= 32);
        QCOMPARE(r.json.value(QStringLiteral("user"))
                     .toObject()
                     .value(QStringLiteral("email"))
                     .toString(),
                 QStringLiteral("ren.tanaka@example.jp"));
        QCOMPARE(r.json.value(QStringLiteral("tenants")).toArray().size(), 1);
        QVERIFY(r.json.value(QStringLiteral("app_versions"))
                    .toObject()
                    .contains(QStringLiteral("windows")));

        const HttpResult me = m_http->get(QStringLiteral("/api/mobile/auth/me"), token);
        QCOMPARE(me.status, 200);
        QCOMPARE(me.json.value(QStringLiteral("user"))
                     .toObject()
                     .value(QStringLiteral("name"))
                     .toString(),
                 QStringLiteral("田中 蓮"));
        const QJsonObject tenant =
            me.json.value(QStringLiteral("tenants")).toArray().first().toObject();
        QCOMPARE(tenant.value(QStringLiteral("code")).toString(), QStringLiteral("acme"));
        QCOMPARE(tenant.value(QStringLiteral("role")).toString(), QStringLiteral("member"));
        // JSON numbers are doubles in Qt, so this checks that the count is present as a number,
        // whatever the demo data makes it.
        QVERIFY(tenant.value(QStringLiteral("unread_count")).isDouble());

        // Signing out revokes exactly this token.
        const QString other = m_server->issueToken(QStringLiteral("ren.tanaka@example.jp"));
        QCOMPARE(m_http->post(QStringLiteral("/api/mobile/auth/logout"), {}, token).status, 200);
        QCOMPARE(m_http->get(QStringLiteral("/api/mobile/auth/me"), token).status, 401);
        QCOMPARE(m_http->get(QStringLiteral("/api/mobile/auth/me"), other).status, 200);
    }

    void exchangeRefusals_data()
    {
        QTest::addColumn<QString>("verifier");
        QTest::addColumn<QString>("redirect");
        // Long enough for a PKCE verifier, so the refusal has to come from the comparison with the
        // challenge.
        QTest::newRow("wrong verifier") << QStringLiteral("x").repeated(64) << kRedirect;
        // Three characters, below the minimum of 43.
        QTest::newRow("short verifier") << QStringLiteral("abc") << kRedirect;
        // The verifier is right here, which leaves the redirect URI as the sole reason for the
        // refusal.
        QTest::newRow("another redirect uri")
            << kVerifier << QStringLiteral("https://evil.example/cb");
    }

    // Each row spends a fresh code on one bad exchange, then repeats the exchange with correct
    // values to show that a failed attempt uses the code up.
    void exchangeRefusals()
    {
        QFETCH(QString, verifier);
        QFETCH(QString, redirect);
        const QString c = code();
        // An empty code would be refused too, and the test would pass for the wrong reason.
        QVERIFY(!c.isEmpty());
        const HttpResult refused = exchange(c, verifier, redirect);
        QCOMPARE(refused.status, 400);
        QVERIFY(!refused.json.contains(QStringLiteral("token")));
        QVERIFY(refused.json.value(QStringLiteral("message"))
                    .toString()
                    .startsWith(QStringLiteral("invalid_grant")));
        // The refused attempt spent the code: the right verifier no longer works either.
        QCOMPARE(exchange(c).status, 400);
    }

    void reusedCodeIsRefused()
    {
        const QString c = code();
        QCOMPARE(exchange(c).status, 200);
        const HttpResult again = exchange(c);
        QCOMPARE(again.status, 400);
        // The message tells this 400 apart from the one for an unknown or expired code.
        QVERIFY(again.json.value(QStringLiteral("message"))
                    .toString()
                    .contains(QStringLiteral("already used")));
    }

    void unknownCodeAndBadBodies()
    {
        QCOMPARE(exchange(QStringLiteral("made-up")).status, 400);
        // Sent through request() because the body has to be broken JSON, which post() with its key
        // and value pairs cannot express.
        QCOMPARE(m_http->request("POST", QStringLiteral("/api/mobile/auth/exchange"), {}, "{oops")
                     .status,
                 400);
        // This body parses but its code is a number, so the answer is 422 for a failed validation
        // and not 400.
        QCOMPARE(
            m_http->post(QStringLiteral("/api/mobile/auth/exchange"), {{QStringLiteral("code"), 5}})
                .status,
            422);
        // Code, verifier and redirect URI are all right; the client_id in the body is what makes
        // the exchange fail, as codes are bound to the client that asked for them.
        const QString c = code();
        const HttpResult otherClient =
            m_http->post(QStringLiteral("/api/mobile/auth/exchange"),
                         {{QStringLiteral("code"), c},
                          {QStringLiteral("code_verifier"), kVerifier},
                          {QStringLiteral("redirect_uri"), kRedirect},
                          {QStringLiteral("client_id"),
                           QStringLiteral("00000000-0000-0000-0000-000000000000")}});
        QCOMPARE(otherClient.status, 400);
    }

    void expiredCodeIsRefused()
    {
        // With a lifetime of 0 seconds a code has run out by the time it is exchanged, so the test
        // needs no waiting. The code is still handed out, as the check below confirms.
        startServer(0);
        const QString c = code();
        QVERIFY(!c.isEmpty());
        const HttpResult r = exchange(c);
        QCOMPARE(r.status, 400);
        QVERIFY(
            r.json.value(QStringLiteral("message")).toString().contains(QStringLiteral("expired")));
    }

    // The rows fall into two groups. While the client or the redirect URI is not accepted there is
    // no address to send the browser to, so the answer is a plain 400. Once both are accepted,
    // other errors go back to the app as a 302 with an error parameter.
    void authorizeRequestChecks_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>(
            "error"); // the error sent to the redirect URI; empty: no redirect
        QTest::newRow("unknown client") << "client_id"
                                        << "00000000-0000-0000-0000-000000000000" << 400 << "";
        QTest::newRow("unregistered redirect") << "redirect_uri"
                                               << "https://evil.example/cb" << 400 << "";
        QTest::newRow("plain challenge method") << "code_challenge_method"
                                                << "plain" << 302 << "invalid_request";
        // The null QString makes authorizePath() leave the parameter out; "" would send it empty.
        QTest::newRow("no challenge") << "code_challenge" << QString() << 302 << "invalid_request";
        QTest::newRow("token response type") << "response_type"
                                             << "token" << 302 << "unsupported_response_type";
    }

    void authorizeRequestChecks()
    {
        QFETCH(QString, param);
        QFETCH(QString, value);
        QFETCH(int, status);
        QFETCH(QString, error);
        const HttpResult r = m_http->get(authorizePath({{param, value}}));
        QCOMPARE(r.status, status);
        if (error.isEmpty()) {
            QVERIFY(r.header("Location").isEmpty());
            return;
        }
        const QUrlQuery query(QUrl::fromEncoded(r.header("Location")));
        QCOMPARE(query.queryItemValue(QStringLiteral("error")), error);
        // Errors carry the state too, so the app can match a failure to the request it made.
        QCOMPARE(query.queryItemValue(QStringLiteral("state")), QStringLiteral("state-123"));
        QVERIFY(!query.hasQueryItem(QStringLiteral("code")));
    }

    void signInPageListsTheDemoUsers()
    {
        // Without a login hint the provider cannot pick a user, so it answers with the page
        // instead of a redirect.
        const HttpResult page =
            m_http->get(authorizePath({{QStringLiteral("login_hint"), QString()}}));
        QCOMPARE(page.status, 200);
        QVERIFY(page.header("Content-Type").startsWith("text/html"));
        const QString html = QString::fromUtf8(page.body);
        QVERIFY(html.contains(QStringLiteral("佐藤 陽菜")));
        // "@" becomes %40 when encoded once and %2540 when that "%" is encoded again; either form
        // of the link is accepted.
        QVERIFY(html.contains(QStringLiteral("login_hint=hina.sato%2540example.jp")) ||
                html.contains(QStringLiteral("login_hint=hina.sato%40example.jp")));
        // An unknown hint shows the page again instead of signing anybody in.
        const HttpResult unknown = m_http->get(
            authorizePath({{QStringLiteral("login_hint"), QStringLiteral("<b>x@y</b>")}}));
        QCOMPARE(unknown.status, 200);
        // The hint contains markup, so the page must not repeat it verbatim. An escaped copy would
        // pass this check.
        QVERIFY(!unknown.body.contains("<b>x@y</b>"));
    }

    void mobileLogoutRedirectsOnlyToTheRegisteredUri()
    {
        const QString registered =
            QStringLiteral(TAMIRO_APP_IDENTIFIER ".logout://logout-complete");
        // The URI is itself a query value, so its ":" and "/" are encoded; the Location header
        // must then give back the decoded original.
        const HttpResult ok =
            m_http->get(QStringLiteral("/auth/mobile-logout?post_logout_redirect_uri=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(registered)));
        QCOMPARE(ok.status, 302);
        QCOMPARE(QString::fromUtf8(ok.header("Location")), registered);
        const HttpResult other = m_http->get(QStringLiteral(
            "/auth/mobile-logout?post_logout_redirect_uri=https%3A%2F%2Fevil.example"));
        // An unregistered target still gets a normal 200 page, just without a redirect.
        QCOMPARE(other.status, 200);
        QVERIFY(other.header("Location").isEmpty());
    }
};

// Q_OBJECT is used in a .cpp file, so the generated meta-object code is included below, after the
// class it refers to.
TAMIRO_TEST_MAIN_CORE(TestDevserverAuth)
#include "test_devserver_auth.moc"
