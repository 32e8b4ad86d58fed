/*
 * Exercises the push service without a real messaging platform, first the mapping from
 * notification data to a path inside the app, then the service itself against fakes. FakePlatform
 * lends the service a FakeMessaging that the test keeps, so the test can raise the platform's
 * callbacks itself and watch what reaches the tap and foreground handlers. Handlers are set before
 * init(), and callbacks are raised after it. Results are also read back from captured log lines,
 * so the exact wording of those lines is part of what is checked.
 */
#include "platform/push_platform.h"
#include "services/api_client.h"
#include "services/log.h"
#include "services/push_service.h"
#include "services/token_storage.h"
#include "test_main.h"

#include <QCoroTask>

using namespace tamiro;

namespace {
// Behaves as a store that is empty for good: reads find nothing and writes are dropped, so no test
// depends on tokens saved on the machine.
class NoStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> removeAll() override { co_return; }
};

// Stands in for the mobile push platform, which does not exist on this desktop.
class FakeMessaging final : public PushMessaging {
public:
    // Data of the notification that started the app, handed out by initialMessage(); left empty,
    // it stands for an ordinary start.
    std::optional<QVariantMap> launch;
    QCoro::Task<> requestPermission() override { co_return; }
    QCoro::Task<> initLocalNotifications() override { co_return; }
    QCoro::Task<std::optional<QString>> token() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QVariantMap>> initialMessage() override { co_return launch; }
};

// Does not own the messaging object it returns. The service owns this platform, so a test must
// declare its FakeMessaging before the service to have it destroyed after.
class FakePlatform final : public PushPlatform {
public:
    explicit FakePlatform(FakeMessaging *messaging)
        : m_messaging(messaging)
    {
    }
    PushMessaging &messaging() override { return *m_messaging; }

private:
    FakeMessaging *m_messaging;
};

DeploymentSettings unreachable()
{
    // Nothing listens on port 1; a request would show up as an "[API]" line.
    return DeploymentSettings::fromBuild().withOrigin(QUrl(QStringLiteral("http://127.0.0.1:1")));
}
} // namespace

class TestPushService : public QObject {
    Q_OBJECT
private slots:
    void pathFromData_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("path"); // null: no path
        QTest::newRow("room and message")
            << QVariantMap{{"room_id", 12}, {"message_id", 340}} << "/rooms/12?message_id=340";
        QTest::newRow("room as text") << QVariantMap{{"room_id", "7"}} << "/rooms/7";
        QTest::newRow("room wins over url")
            << QVariantMap{{"room_id", 3}, {"url", "/tasks"}} << "/rooms/3";
        QTest::newRow("empty room, url")
            << QVariantMap{{"room_id", ""}, {"url", "/tasks"}} << "/tasks";
        QTest::newRow("empty message id ignored")
            << QVariantMap{{"room_id", 5}, {"message_id", ""}} << "/rooms/5";
        // The null QString means that no path is expected, which is different from an empty path.
        QTest::newRow("url not starting with slash")
            << QVariantMap{{"url", "https://evil.example/x"}} << QString();
        QTest::newRow("nothing") << QVariantMap{} << QString();
    }
    void pathFromData()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QString, path);
        const std::optional<QString> got = push::pathFromData(data);
        // Presence is compared first: a failure returns here, and the check below keeps an empty
        // optional from being dereferenced.
        QCOMPARE(got.has_value(), !path.isNull());
        if (got)
            QCOMPARE(*got, path);
    }

    void unconfiguredPlatformOnlyLogs()
    {
        TokenStorage tokens(std::make_unique<NoStore>());
        ApiClient api(unreachable(), tokens);
        // No platform is passed here, unlike in the tests below, so this runs with what the
        // service has by default.
        PushService service(unreachable(), api);
        // Capturing starts after construction, so the three platform messages counted below belong
        // to the three calls that follow.
        LogCapture log;
        QCoro::waitFor(service.init());
        QCoro::waitFor(service.registerToken());
        QCoro::waitFor(service.unregisterToken());
        const QStringList lines = log.linesWithTag(QStringLiteral("PushService"));
        QVERIFY(
            lines.contains(QStringLiteral("[PushService] init skipped: Firebase not configured")));
        QVERIFY(lines.contains(
            QStringLiteral("[PushService] registerToken skipped: Firebase not configured")));
        // The platform is asked again on every use, and says why it is not there.
        QCOMPARE(lines.filter(QStringLiteral("Firebase not initialized, FCM disabled: ")).size(),
                 3);
        // A skipped call must stop before the network: an attempted request would have left a line
        // with this tag.
        QVERIFY(log.linesWithTag(QStringLiteral("API")).isEmpty());
    }

    void tappedNotificationGoesToItsRoute()
    {
        TokenStorage tokens(std::make_unique<NoStore>());
        ApiClient api(unreachable(), tokens);
        FakeMessaging messaging;
        PushService service(unreachable(), api, std::make_unique<FakePlatform>(&messaging));
        QStringList paths;
        int foreground = 0;
        service.setTapHandler([&](const QString &path) { paths.append(path); });
        service.setForegroundMessageHandler([&] { ++foreground; });
        QCoro::waitFor(service.init());

        // Started after init(), so that its log lines stay out of the exact comparison at the end.
        LogCapture log;
        messaging.onMessageOpened(QVariantMap{{"room_id", 12}, {"message_id", 340}});
        // This url has no leading slash, so it gives no route: the tap is logged as null and the
        // handler is not called, leaving one entry in paths.
        messaging.onMessageOpened(QVariantMap{{"url", "nowhere"}});
        messaging.onForegroundMessage();
        QCOMPARE(paths, QStringList{QStringLiteral("/rooms/12?message_id=340")});
        QCOMPARE(foreground, 1);
        // QVariantMap keeps its keys sorted, so message_id is printed before room_id although it
        // was inserted second.
        QCOMPARE(log.linesWithTag(QStringLiteral("PushService")),
                 QStringList({QStringLiteral("[PushService] notification tap → "
                                             "/rooms/12?message_id=340 (data={message_id: 340, "
                                             "room_id: 12})"),
                              QStringLiteral("[PushService] notification tap → null (data={url: "
                                             "nowhere})")}));
    }

    void launchNotificationIsOpenedAfterStart()
    {
        TokenStorage tokens(std::make_unique<NoStore>());
        ApiClient api(unreachable(), tokens);
        FakeMessaging messaging;
        // Has to be in place before init() runs, since the test raises no tap itself and this is
        // the only source of the path.
        messaging.launch = QVariantMap{{"room_id", 2}};
        PushService service(unreachable(), api, std::make_unique<FakePlatform>(&messaging));
        service.setLaunchDelays(std::chrono::milliseconds(2000), std::chrono::milliseconds(10));
        QStringList paths;
        service.setTapHandler([&](const QString &path) { paths.append(path); });
        QCoro::waitFor(service.init());
        // The path may arrive after init() has returned, so this keeps the event loop running and
        // compares again until it matches or ten seconds pass.
        QTRY_COMPARE_WITH_TIMEOUT(paths, QStringList{QStringLiteral("/rooms/2")}, 10000);
    }
};

TAMIRO_TEST_MAIN_CORE(TestPushService)
#include "test_push_service.moc"
