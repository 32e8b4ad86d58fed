/*
 * Checks the parts of the browser sign-in that need no network. Random text serves as verifier and
 * state, the challenge is derived from the verifier, and the state comes back in the callback,
 * where it has to match before the code is accepted. The last test builds an AuthService from
 * fixed settings and compares the complete sign-in and sign-out addresses, since the order and
 * encoding of their parameters are part of what is checked.
 */
#include "fake_sign_in_browser.h"
#include "services/api_client.h"
#include "services/api_error.h"
#include "services/auth_service.h"
#include "services/pkce.h"
#include "services/token_storage.h"
#include "test_main.h"

#include <QUrlQuery>

using namespace tamiro;

namespace {
// A store that holds nothing and forgets what it is given. TokenStorage has to be built on some
// store, and this one keeps the tests away from the system's real one.
class NoStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> removeAll() override { co_return; }
};
} // namespace

class TestPkce : public QObject {
    Q_OBJECT
private slots:
    void randomTextHasLengthAndAlphabet_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("verifier") << 64;
        QTest::newRow("state") << 32;
        // A length of zero gives an empty text, and the loop over its characters then has nothing
        // to check.
        QTest::newRow("empty") << 0;
    }
    void randomTextHasLengthAndAlphabet()
    {
        QFETCH(int, length);
        const QString text = pkce::randomUrlSafe(length);
        QCOMPARE(text.size(), length);
        for (QChar c : text)
            QVERIFY2(pkce::alphabet.contains(c), qPrintable(text));
    }

    void randomTextUsesWholeAlphabetAndDiffers()
    {
        // PKCE allows 66 characters in a verifier: 52 letters, 10 digits and 4 marks.
        QCOMPARE(pkce::alphabet.size(), 66);
        QSet<QChar> seen;
        const QString a = pkce::randomUrlSafe(4000);
        for (QChar c : a)
            seen.insert(c);
        // 4000 uniform draws over 66 characters miss one with probability ~1e-25.
        QCOMPARE(seen.size(), 66);
        QVERIFY(pkce::randomUrlSafe(64) != pkce::randomUrlSafe(64));
    }

    void challengeFollowsS256()
    {
        // Expected value from Python's hashlib and base64.urlsafe_b64encode, padding removed.
        QCOMPARE(pkce::s256Challenge(QStringLiteral("dBjftJeZ4CVP-mJ92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("ngF5GsXcbwljx6u133FFr3Xht9xooA_DuaX_3QwODtc"));
        // SHA-256 gives 32 bytes, which is 44 characters in base64 with one "=" at the end, so 43
        // remain. It takes many rounds because about one digest in four has neither "+" nor "/" in
        // plain base64, and a single try could miss a wrong alphabet.
        for (int i = 0; i < 200; ++i) {
            const QString challenge = pkce::s256Challenge(pkce::randomUrlSafe(64));
            QCOMPARE(challenge.size(), 43);
            QVERIFY(!challenge.contains(QLatin1Char('=')));
            QVERIFY(!challenge.contains(QLatin1Char('+')));
            QVERIFY(!challenge.contains(QLatin1Char('/')));
        }
    }

    void callbackIsChecked_data()
    {
        QTest::addColumn<QString>("callback");
        QTest::addColumn<QString>("expected"); // code, or the error's text form
        const QString ok = QStringLiteral("jp.tamiro.desktop://auth/callback?");
        // The code is decoded: %2B becomes a real plus. Together with the row that turns
        // "server+error" into "server error", this fixes the order: pluses become spaces before
        // the percent signs are decoded, or this code would come out as "abc 1".
        QTest::newRow("code and state") << ok + "code=abc%2B1&state=S1"
                                        << "abc+1";
        // An error wins over a matching state and a code that is present, so the user sees the
        // provider's reason.
        QTest::newRow("error first, even with matching state")
            << ok + "error=access_denied&state=S1&code=abc"
            << QStringLiteral("Exception: 認可エラー: access_denied");
        QTest::newRow("error with form-encoded space")
            << ok + "error=server+error&state=S1"
            << QStringLiteral("Exception: 認可エラー: server error");
        // A missing state is treated as a wrong one, and the code beside it isn't used.
        QTest::newRow("no state") << ok + "code=abc"
                                  << QStringLiteral(
                                         "Exception: state が一致しません (CSRF の可能性)");
        QTest::newRow("other state")
            << ok + "code=abc&state=S2"
            << QStringLiteral("Exception: state が一致しません (CSRF の可能性)");
        // An empty code gives the same message as no code; the state matches here, so the check
        // gets as far as the code.
        QTest::newRow("empty code")
            << ok + "code=&state=S1"
            << QStringLiteral("Exception: authorization code が取得できませんでした");
        QTest::newRow("no code") << ok + "state=S1"
                                 << QStringLiteral(
                                        "Exception: authorization code が取得できませんでした");
        // Nothing can be read from this text, neither an error nor a state, so it ends at the
        // state check and needs no message of its own.
        QTest::newRow("malformed URL")
            << QStringLiteral("::not a url::")
            << QStringLiteral("Exception: state が一致しません (CSRF の可能性)");
    }
    void callbackIsChecked()
    {
        QFETCH(QString, callback);
        QFETCH(QString, expected);
        QString got;
        try {
            got = pkce::codeFromCallback(QUrl(callback), QStringLiteral("S1"));
        } catch (const AppException &error) {
            // The code and the error's text go into the same variable, so one column covers
            // success and failure. An exception of another type isn't caught here and fails the
            // test.
            got = QString::fromUtf8(error.what());
        }
        QCOMPARE(got, expected);
    }

    void authorizeUrlHasFixedParameterOrder()
    {
        // The other settings come from the build; the three replaced below are the ones written
        // out in the expected addresses, which therefore hold for any build.
        DeploymentSettings settings = DeploymentSettings::fromBuild();
        settings.identityProviderOrigin = QUrl(QStringLiteral("https://id.example.jp"));
        settings.oauthClientId = QStringLiteral("5f0c7a52-3b9e-4d61-9a8f-2c4e7b1d0a93");
        settings.appIdentifier = QStringLiteral("jp.tamiro.desktop");
        // Built in the order in which they are handed on, so the storage, client and browser are
        // destroyed after the AuthService that was given them.
        TokenStorage tokens(std::make_unique<NoStore>());
        ApiClient api(settings, tokens);
        // Never asked: these tests build URLs only.
        testing::FakeSignInBrowser browser(testing::FakeSignInBrowser::Mode::Cancel);
        AuthService auth(settings, api, tokens, browser);

        // Compared in fully encoded form, as it is sent. The marks in "st.~-_" stay as they are,
        // the redirect address has its colon and slashes escaped, and the spaces in the scope
        // become pluses.
        QCOMPARE(auth.authorizeUrl(QStringLiteral("st.~-_"), QStringLiteral("ch"))
                     .toString(QUrl::FullyEncoded),
                 QStringLiteral("https://id.example.jp/oauth/authorize?response_type=code"
                                "&client_id=5f0c7a52-3b9e-4d61-9a8f-2c4e7b1d0a93"
                                "&redirect_uri=jp.tamiro.desktop%3A%2F%2Fauth%2Fcallback"
                                "&scope=openid+profile+email&state=st.~-_&code_challenge=ch"
                                "&code_challenge_method=S256"));
        // Signing out returns to a scheme of its own, the app identifier with ".logout" added, so
        // its callback can be told from the sign-in's.
        QCOMPARE(auth.logoutUrl().toString(QUrl::FullyEncoded),
                 QStringLiteral("https://id.example.jp/auth/mobile-logout?post_logout_redirect_uri="
                                "jp.tamiro.desktop.logout%3A%2F%2Flogout-complete"));
        QCOMPARE(auth.redirectUri(), QStringLiteral("jp.tamiro.desktop://auth/callback"));
        QCOMPARE(auth.logoutCallbackScheme(), QStringLiteral("jp.tamiro.desktop.logout"));
    }
};

TAMIRO_TEST_MAIN_CORE(TestPkce)
#include "test_pkce.moc"
