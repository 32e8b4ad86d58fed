// Drives the real tamiro-auth window (QtWebEngine) under Xvfb against the devserver's sign-in
// and sign-out pages. The window's test hooks stand in for the user: a login hint that signs
// in directly, or closing the window after the first page.

#include "backend_fixture.h"
#include "services/api_client.h"
#include "services/auth_service.h"
#include "services/log.h"
#include "services/token_storage.h"
#include "test_main.h"

#include <QCoroTask>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tamiro;
using namespace tamiro::testing;

class TestAuthWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<devserver::DevServer> m_server;
    QTemporaryDir m_dir;
    QString m_wrapper;

private slots:
    void initTestCase()
    {
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfbRun.isEmpty())
            QSKIP("xvfb-run is not installed");
        m_server = startDevServer();
        // The window runs on its own X server; stdout (the callback line) and the exit code
        // pass through. The profile lives in the temporary folder.
        m_wrapper = m_dir.filePath(QStringLiteral("tamiro-auth-xvfb"));
        QFile script(m_wrapper);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexport HOME=\"" + m_dir.path().toUtf8() +
                     "\"\nexec xvfb-run -a -s '-screen 0 1024x768x24' \"" TAMIRO_AUTH_EXECUTABLE
                     "\" \"$@\"\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
        qunsetenv("QT_QPA_PLATFORM"); // the window runs on the X server, not offscreen
    }
    void init()
    {
        qunsetenv("TAMIRO_AUTH_TEST_LOGIN_HINT");
        qunsetenv("TAMIRO_AUTH_TEST_CLOSE_AFTER_LOAD");
    }

    void signInThroughTheWindow()
    {
        qputenv("TAMIRO_AUTH_TEST_LOGIN_HINT", sato.toUtf8());
        const DeploymentSettings settings = settingsFor(*m_server);
        auto store = std::make_unique<MemorySecureStore>();
        MemorySecureStore *raw = store.get();
        TokenStorage tokens(std::move(store));
        ApiClient api(settings, tokens);
        HelperProcessSignInBrowser browser(m_wrapper);
        AuthService auth(settings, api, tokens, browser);
        const AuthResult result =
            await(auth.login(QStringLiteral("1.0.0"), QStringLiteral("xvfb-device")));
        QCOMPARE(result.user.email(), sato);
        QVERIFY(!raw->values.value(TokenStorage::tokenKey).isEmpty());
    }

    void closingTheWindowCancels()
    {
        qputenv("TAMIRO_AUTH_TEST_CLOSE_AFTER_LOAD", "1");
        HelperProcessSignInBrowser browser(m_wrapper);
        const QUrl page(m_server->origin().toString() + QStringLiteral("/release-notes"));
        try {
            await(browser.authenticate(page, DeploymentSettings::fromBuild().appIdentifier));
            QFAIL("the window reported a callback");
        } catch (const PlatformError &error) {
            QCOMPARE(error.code(), QStringLiteral("CANCELED"));
            QCOMPARE(error.message(), QStringLiteral("User canceled"));
        }
    }

    void signOutPageReturnsToTheLogoutScheme()
    {
        const DeploymentSettings settings = settingsFor(*m_server);
        auto store = std::make_unique<MemorySecureStore>();
        store->values.insert(TokenStorage::tokenKey, m_server->issueToken(sato));
        TokenStorage tokens(std::move(store));
        ApiClient api(settings, tokens);
        HelperProcessSignInBrowser browser(m_wrapper);
        AuthService auth(settings, api, tokens, browser);
        LogCapture log;
        await(auth.logout());
        QVERIFY(
            log.linesWithTag(QStringLiteral("AuthService")).filter("cancelled/failed").isEmpty());
    }
};

TAMIRO_TEST_MAIN_CORE(TestAuthWindow)
#include "test_auth_window.moc"
