// A toast of the desktop shell on a fake notification service on a private session bus, and
// its activation routed through the application root: the room opens, the window comes
// forward and the flashing stops.

#include "fake_notification_server.h"
#include "shell_fixture.h"
#include "test_main.h"

#include "platform/notifications/linux/dbus_toast_presenter.h"
#include "root_controller.h"
#include "shell/shell_session_state.h"

#include <QDBusConnection>
#include <QProcess>

using namespace tamiro;
using namespace tamiro::testing;

// Drives one toast through its whole round trip. initTestCase starts a private dbus-daemon, points
// the process at it, puts the fake notification service on it and then starts the devserver, and
// the test relies on that order. The test lets another member post into a room that is not open,
// reads the toast from the fake's list, and sends the click back through the fake, which must end
// in the root controller's router and hooks.
class TestShellToastsDBus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_bus.setProgram(QStringLiteral("dbus-daemon"));
        // --nofork keeps the daemon as the direct child, so terminate() reaches it, and
        // --print-address=1 writes the bus address to standard output, where it is read below.
        m_bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        m_bus.start();
        QVERIFY2(m_bus.waitForStarted(10000), "dbus-daemon did not start");
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        // Before the first use of the session bus in this process: no desktop ever sees these.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // The fake has a named connection of its own, which cleanupTestCase closes by that same
        // name.
        m_fake = std::make_unique<FakeNotificationServer>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("fake-notifications")));
        QVERIFY(m_fake->start());
        QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
    }

    void cleanupTestCase()
    {
        // Taken down in reverse order: the fake, then its connection, then the daemon that serves
        // both.
        m_fake->stop();
        m_fake.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    void toastActivationOpensTheRoom()
    {
        WindowsNotifier::Platform platform;
        platform.toasts = std::make_unique<DBusToastPresenter>(DBusToastPresenter::Options{
            QStringLiteral("タミロ"), QStringLiteral("jp.example.tamiro.test"), QString()});
        // Declared before the container, which is given its address through the setup, so it is
        // destroyed later.
        WindowsNotifier notifier(std::move(platform));

        ShellSetup setup;
        setup.options.notifier = &notifier;
        auto c = signedInContainer(m_server, sato, "acme", shellOverrides(std::move(setup)));
        int shown = 0;
        int flashStops = 0;
        // The hooks capture the two counters by reference, so the counters are declared first.
        RootController root(c.get());
        root.setHooks({.updateAppBadge = [](qint64) {},
                       .recordActivity = [] {},
                       .showWindow = [&] { ++shown; },
                       .stopFlash = [&] { ++flashStops; }});
        ShellSessionState shell(c.get());
        shell.start();
        Router *router = root.router();
        // Room 2 is open, so a message in room 1 is not on screen and the later move to /rooms/1
        // is visible.
        router->go(QStringLiteral("/rooms/2"));
        QTRY_COMPARE_WITH_TIMEOUT(shell.subscribedRoomIds().size(), 8, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(c->read(realtimeServiceProvider)->isConnected(), kTimeout);

        // 鈴木 writes in 全社連絡 until the shell hears it (its channel may still be joining).
        OtherMember suzukiClient(m_server, suzuki);
        // Up to 40 posts with at most 500 ms after each, about 20 seconds in all. Several may get
        // through, so the first toast is the one examined.
        for (int i = 0; i < 40 && m_fake->received.isEmpty(); ++i) {
            suzukiClient.post(1, QStringLiteral("全員 確認してください"));
            QTest::qWaitFor([&] { return !m_fake->received.isEmpty(); }, 500);
        }
        QVERIFY(!m_fake->received.isEmpty());
        const FakeNotificationServer::Notification toast = m_fake->received.first();
        QCOMPARE(toast.summary, QStringLiteral("[全社連絡] 鈴木 大翔"));
        QCOMPARE(toast.body, QStringLiteral("全員 確認してください"));
        // The tag begins with the id of the room posted to.
        QVERIFY(toast.hints.value(QStringLiteral("x-tamiro-tag")).toString().startsWith("1-"));

        // The user clicks it.
        m_fake->invokeAction(toast.id, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/rooms/1"), kTimeout);
        QCOMPARE(shown, 1);
        QCOMPARE(flashStops, 1);
    }

private:
    QProcess m_bus;
    QString m_address;
    std::unique_ptr<FakeNotificationServer> m_fake;
    devserver::DevServer m_server;
};

TAMIRO_TEST_MAIN_GUI(TestShellToastsDBus)
#include "test_shell_toasts_dbus.moc"
