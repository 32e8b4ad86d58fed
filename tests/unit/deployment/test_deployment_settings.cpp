// The environment override of the service origin: only a loopback http origin with a port is
// taken; anything that could carry the token elsewhere is refused and the built-in settings stay.

#include "services/deployment_settings.h"
#include "services/log.h"
#include "test_main.h"

using namespace tamiro;

// Checks how the service origin can be overridden through an environment variable, at two levels.
// A table of texts goes straight into the parser, which gives back either a normalised origin or
// nothing. The remaining tests put a value in the process environment, build the settings, apply
// the override and compare the outcome with the built settings and with the captured log lines.
// The environment is shared by the whole process, so it has to be cleared between tests.
class TestDeploymentSettings : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot after each test function and data row, also after a failed one, so a
    // value set by one test cannot reach unsetLeavesEverythingAsBuilt.
    void cleanup() { qunsetenv(DeploymentSettings::originOverrideVariable); }

    void loopbackOrigin_data()
    {
        QTest::addColumn<QString>("text");
        // The second column is both the expected text and the accept or refuse flag, so an
        // accepted row must have a non-empty origin.
        QTest::addColumn<QString>("origin"); // empty: refused
        QTest::newRow("ipv4") << "http://127.0.0.1:8787"
                              << "http://127.0.0.1:8787";
        QTest::newRow("localhost") << "http://localhost:41000"
                                   << "http://localhost:41000";
        QTest::newRow("ipv6") << "http://[::1]:5000"
                              << "http://[::1]:5000";
        // A lone slash is accepted but dropped from the result, while the "path" row below, with
        // /api, is refused.
        QTest::newRow("trailing slash") << "http://127.0.0.1:8787/"
                                        << "http://127.0.0.1:8787";
        QTest::newRow("spaces around") << " http://127.0.0.1:8787\n"
                                       << "http://127.0.0.1:8787";
        QTest::newRow("upper-case scheme") << "HTTP://127.0.0.1:8787"
                                           << "http://127.0.0.1:8787";
        QTest::newRow("no port") << "http://127.0.0.1"
                                 << "";
        QTest::newRow("port 0") << "http://127.0.0.1:0"
                                << "";
        QTest::newRow("https") << "https://127.0.0.1:8787"
                               << "";
        QTest::newRow("websocket") << "ws://127.0.0.1:8787"
                                   << "";
        QTest::newRow("other host") << "http://chat.example.com:8787"
                                    << "";
        QTest::newRow("private address") << "http://10.0.0.5:8787"
                                         << "";
        // The host here is the whole of 127.0.0.1.example.com, so a check that only looked at the
        // start of the text would wrongly accept it.
        QTest::newRow("other loopback-looking host") << "http://127.0.0.1.example.com:80"
                                                     << "";
        QTest::newRow("user info hides the host") << "http://127.0.0.1:80@example.com:8787"
                                                  << "";
        // The host and port are acceptable here, so this row shows that user info alone is enough
        // for a refusal.
        QTest::newRow("credentials") << "http://user:pw@127.0.0.1:8787"
                                     << "";
        QTest::newRow("path") << "http://127.0.0.1:8787/api"
                              << "";
        QTest::newRow("query") << "http://127.0.0.1:8787?x=1"
                               << "";
        QTest::newRow("fragment") << "http://127.0.0.1:8787#x"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("garbage") << "not a url"
                                 << "";
    }
    void loopbackOrigin()
    {
        QFETCH(QString, text);
        QFETCH(QString, origin);
        const std::optional<QUrl> result = DeploymentSettings::loopbackOrigin(text);
        if (origin.isEmpty()) {
            // The conditional keeps the message from dereferencing an empty optional, should the
            // macro build it for a passing check too.
            QVERIFY2(!result, qPrintable(result ? result->toString() : QString()));
        } else {
            // QVERIFY leaves the function on failure, so the dereference on the next line is only
            // reached with a value.
            QVERIFY(result);
            QCOMPARE(result->toString(), origin);
        }
    }

    void overrideMovesBothOrigins()
    {
        qputenv(DeploymentSettings::originOverrideVariable, "http://127.0.0.1:45678");
        // The capture has to exist before the override is applied, because the log line checked at
        // the end is written during that call.
        LogCapture log;
        const DeploymentSettings built = DeploymentSettings::fromBuild();
        const DeploymentSettings run = built.withOriginOverrideFromEnvironment();
        QCOMPARE(run.serviceBaseUrl, QUrl(QStringLiteral("http://127.0.0.1:45678")));
        QCOMPARE(run.identityProviderOrigin, QUrl(QStringLiteral("http://127.0.0.1:45678")));
        // Only the two origins follow the variable; the client id, app identifier and realtime key
        // stay those of the build.
        QCOMPARE(run.oauthClientId, built.oauthClientId);
        QCOMPARE(run.appIdentifier, built.appIdentifier);
        QCOMPARE(run.realtimeAppKey, built.realtimeAppKey);
        QVERIFY(log.contains(QStringLiteral(
            "[main] service origin from TAMIRO_DEV_SERVICE_ORIGIN: http://127.0.0.1:45678")));
    }

    void refusedOverrideKeepsTheBuiltInSettings()
    {
        qputenv(DeploymentSettings::originOverrideVariable, "https://chat.example.com");
        LogCapture log;
        const DeploymentSettings built = DeploymentSettings::fromBuild();
        const DeploymentSettings run = built.withOriginOverrideFromEnvironment();
        QCOMPARE(run.serviceBaseUrl, built.serviceBaseUrl);
        QCOMPARE(run.identityProviderOrigin, built.identityProviderOrigin);
        const QStringList lines = log.linesWithTag(QStringLiteral("main"));
        // Exactly one line is expected, and this check also keeps first() below from running on an
        // empty list.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(
            lines.first().startsWith(QStringLiteral("[main] TAMIRO_DEV_SERVICE_ORIGIN refused")),
            qPrintable(lines.first()));
        // The refusal is logged without the refused text, so whatever was put in the variable does
        // not end up in the log.
        QVERIFY(!lines.first().contains(QStringLiteral("chat.example.com")));
    }

    void unsetLeavesEverythingAsBuilt()
    {
        LogCapture log;
        const DeploymentSettings built = DeploymentSettings::fromBuild();
        QCOMPARE(built.withOriginOverrideFromEnvironment().serviceBaseUrl, built.serviceBaseUrl);
        // With the variable unset, not even a notice is logged; a refused value, in contrast,
        // leaves one line.
        QVERIFY(log.lines().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included at the end, after the class definition.
TAMIRO_TEST_MAIN_CORE(TestDeploymentSettings)
#include "test_deployment_settings.moc"
