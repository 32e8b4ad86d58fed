// The realtime and idle cells in a real container against the devserver: the idle detector's
// wiring (presence reports, the away flag on the realtime client, the own user id) and a
// working realtime client for a later sign-in after sign-out.

#include "dev_server.h"
#include "fake_sign_in_browser.h"
#include "memory_secure_store.h"
#include "models/app_user.h"
#include "providers/auth_providers.h"
#include "providers/presence_providers.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "pusher_server.h"
#include "realtime_test_client.h"
#include "services/api_error.h"
#include "services/auth_state_notifier.h"
#include "services/realtime/idle_detector.h"
#include "services/realtime/idle_lifecycle_source.h"
#include "services/token_storage.h"
#include "test_main.h"
#include "test_mode.h"

#include <QCoroTask>
#include <QJsonDocument>

using namespace tamiro;
using namespace tamiro::testing;
using namespace std::chrono_literals;
using devserver::DevServer;

namespace {

const QString kPresencePath = QStringLiteral("/api/mobile/presence");

struct Report {
    bool away = false;
    QString deviceId;
};

} // namespace

class TestPresenceProviders : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<IdleLifecycleSource> m_lifecycle;
    std::unique_ptr<ProviderContainer> m_container;

    QList<Report> reports() const
    {
        QList<Report> out;
        for (const auto &request : m_server->testMode().requestsTo(kPresencePath)) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            out.append({body.value(QStringLiteral("away")).toBool(),
                        body.value(QStringLiteral("device_id")).toString()});
        }
        return out;
    }

    ProviderContainer &container() { return *m_container; }
    std::shared_ptr<RealtimeService> realtime()
    {
        return container().read(realtimeServiceProvider);
    }

    void makeContainer(const QString &email, std::chrono::milliseconds idle,
                       std::chrono::milliseconds reportInterval)
    {
        const DeploymentSettings settings =
            DeploymentSettings::fromBuild().withOrigin(m_server->origin());
        QHash<QString, QString> stored;
        if (!email.isEmpty())
            stored.insert(TokenStorage::tokenKey, m_server->issueToken(email));
        RealtimeOptions realtimeOptions = fastRealtimeOptions();
        IdleOptions idleOptions{idle, reportInterval, m_lifecycle.get()};
        m_container = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings),
            tokenStorageProvider.overrideWith([stored](Ref) {
                return std::make_shared<TokenStorage>(std::make_unique<MemorySecureStore>(stored));
            }),
            // Signing out at the identity provider opens the sign-in window: the user closes it.
            signInBrowserProvider.overrideWith([](Ref) -> std::shared_ptr<SignInBrowser> {
                return std::make_shared<FakeSignInBrowser>(FakeSignInBrowser::Mode::Cancel);
            }),
            realtimeOptionsProvider.overrideWithValue(realtimeOptions),
            idleOptionsProvider.overrideWithValue(idleOptions),
        });
    }

private slots:
    void init()
    {
        m_server = std::make_unique<DevServer>();
        QVERIFY2(m_server->start({.seedDemo = true}), qPrintable(m_server->errorString()));
        m_lifecycle = std::make_unique<IdleLifecycleSource>();
    }
    void cleanup()
    {
        m_container.reset();
        m_lifecycle.reset();
        m_server.reset();
    }

    void firstReportGoesOutRightAwayEvenWhenSignedOut()
    {
        makeContainer(QString(), 10min, 10min);
        auto detector = container().read(idleDetectorProvider);
        QVERIFY(detector);
        QTRY_COMPARE(reports().size(), 1);
        QCOMPARE(reports()[0].away, false);
        QCOMPARE(reports()[0].deviceId, realtime()->myDeviceId());
        // The service refuses it without a sign-in (401); nothing comes of that.
        QTest::qWait(100);
        QCOMPARE(reports().size(), 1);
    }

    void awayChangesReachRealtimeAndTheService()
    {
        makeContainer(QStringLiteral("hina.sato@example.jp"), 400ms, 10min);
        auto detector = container().read(idleDetectorProvider);
        QTRY_COMPARE(reports().size(), 1);
        // The signed-in user's id reaches the realtime client once the sign-in is restored.
        QTRY_COMPARE(realtime()->myUserId(), std::optional<qint64>(1));

        // Ten minutes (here a moment) without input: away, reported once.
        QTRY_VERIFY(detector->isAway());
        QTRY_COMPARE(reports().size(), 2);
        QCOMPARE(reports()[1].away, true);
        QCOMPARE(reports()[1].deviceId, realtime()->myDeviceId());
        QVERIFY(realtime()->myAway());

        // Input brings the user back at once.
        m_lifecycle->reportActivity();
        QVERIFY(!realtime()->myAway());
        QTRY_COMPARE(reports().size(), 3);
        QCOMPARE(reports()[2].away, false);

        // Hiding the window: away at once; further input changes nothing; showing it again.
        m_lifecycle->setState(AppLifecycleState::Hidden);
        m_lifecycle->reportActivity();
        QTRY_COMPARE(reports().size(), 4);
        QCOMPARE(reports()[3].away, true);
        m_lifecycle->setState(AppLifecycleState::Resumed);
        QTRY_COMPARE(reports().size(), 5);
        QCOMPARE(reports()[4].away, false);
        QTest::qWait(100);
        QCOMPARE(reports().size(), 5);
    }

    void reportsRepeatPeriodically()
    {
        makeContainer(QStringLiteral("hina.sato@example.jp"), 10min, 150ms);
        container().read(idleDetectorProvider);
        QTRY_VERIFY_WITH_TIMEOUT(reports().size() >= 4, 10000);
        for (const Report &report : reports())
            QCOMPARE(report.away, false);
    }

    void laterSignInGetsAWorkingRealtimeClient()
    {
        makeContainer(QStringLiteral("hina.sato@example.jp"), 10min, 10min);
        container().read(idleDetectorProvider);
        QTRY_COMPARE(container().read(signedInUserIdProvider), std::optional<qint64>(1));
        const std::shared_ptr<RealtimeService> first = realtime();
        QCOMPARE(first->myUserId(), std::optional<qint64>(1));
        QCoro::waitFor(first->subscribeOnline());
        QTRY_COMPARE(m_server->realtime().presenceMembers(QStringLiteral("presence-online")).size(),
                     1);
        QSignalSpy closed(first.get(), &RealtimeService::eventsClosed);

        QCoro::waitFor(authStateProvider.notifier(container())->logout());
        QVERIFY(first->isClosed());
        QTRY_COMPARE(closed.count(), 1);
        QTRY_COMPARE(m_server->realtime().connectionCount(), 0);

        // Hiroto signs in on the same running client.
        QCoro::waitFor(
            container()
                .read(tokenStorageProvider)
                ->writeToken(m_server->issueToken(QStringLiteral("hiroto.suzuki@example.jp"))));
        const AppUser hiroto = AppUser::fromJson(
            QJsonObject{{QStringLiteral("id"), 2},
                        {QStringLiteral("name"), QStringLiteral("鈴木 大翔")},
                        {QStringLiteral("email"), QStringLiteral("hiroto.suzuki@example.jp")}});
        authStateProvider.notifier(container())->setLoggedIn(hiroto, {});
        const std::shared_ptr<RealtimeService> second = realtime();
        QVERIFY(second != first);
        QVERIFY(!second->isClosed());
        QCOMPARE(second->myUserId(), std::optional<qint64>(2));
        QCOMPARE(second->myDeviceId(), first->myDeviceId()); // still the same device

        QCoro::waitFor(second->subscribeOnline());
        QVERIFY(second->isConnected());
        QTRY_VERIFY(m_server->realtime()
                        .presenceMembers(QStringLiteral("presence-online"))
                        .contains(QStringLiteral("2")));

        // The presence cells follow the new client.
        QSet<qint64> online;
        auto subscription = container().listen(
            onlineUsersProvider, [&online](const QSet<qint64> &users) { online = users; }, true);
        QTRY_COMPARE(online, QSet<qint64>({2}));
    }
};

TAMIRO_TEST_MAIN_CORE(TestPresenceProviders)
#include "test_presence_providers.moc"
