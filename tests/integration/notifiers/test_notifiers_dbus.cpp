// WindowsNotifier over the real D-Bus implementations, against a fake notification service
// on a private session bus started by this test.
#include "fake_notification_server.h"
#include "test_main.h"

#include "platform/notifications/linux/dbus_toast_presenter.h"
#include "platform/notifications/linux/launcher_unread_indicator.h"
#include "services/log.h"
#include "services/notifiers/windows_notifier.h"

#include <QDBusConnection>
#include <QProcess>

#include <memory>

using namespace tamiro;

namespace {

// Goes into both the toast presenter and the launcher indicator, and comes back in the
// "desktop-entry" hint and the launcher URI that the tests compare.
const QString kAppId = QStringLiteral("jp.example.tamiro.test");

// Receives the launcher entry's "Update" signals.
class LauncherListener : public QObject {
    Q_OBJECT
public:
    struct Update {
        QString uri;
        QVariantMap properties;
    };
    QList<Update> updates;

public slots:
    // Must remain a slot with exactly these argument types, because the D-Bus connection finds it
    // through a SLOT() string and matches it to the signal's signature.
    void onUpdate(const QString &uri, const QVariantMap &properties)
    {
        updates.append({uri, properties});
    }
};

} // namespace

// One private bus serves the whole run, while each test gets a new fake server and a new notifier
// from init(). Calls and signals cross the bus asynchronously, so the tests wait with QTRY_
// macros, which keep the event loop running, before they look at received or m_taps.
class TestNotifiersDBus : public QObject {
    Q_OBJECT

private:
    QProcess m_bus;
    QString m_address;
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<WindowsNotifier> m_notifier;
    QList<NotificationPayload> m_taps;

    // Builds the notifier on the real D-Bus classes and collects its taps in m_taps. The handler
    // captures this, so the notifier must not outlive the test object; cleanup() sees to that.
    std::unique_ptr<WindowsNotifier> makeNotifier()
    {
        WindowsNotifier::Platform platform;
        platform.toasts = std::make_unique<DBusToastPresenter>(
            DBusToastPresenter::Options{QStringLiteral("タミロ"), kAppId, QString()});
        platform.unread = std::make_unique<LauncherUnreadIndicator>(kAppId);
        auto notifier = std::make_unique<WindowsNotifier>(std::move(platform));
        notifier->setTapHandler([this](const NotificationPayload &p) { m_taps.append(p); });
        return notifier;
    }

    // Qt keeps connections by name, so repeated calls return the same one. It is separate from the
    // process's session bus connection, which makes the fake a distinct peer on the bus.
    QDBusConnection serverConnection()
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("fake-notification-server"));
    }

private slots:
    void initTestCase()
    {
        // Our own bus, so a real notification daemon on the developer's desktop never
        // receives test toasts and the well-known name is always free.
        m_bus.setProgram(QStringLiteral("dbus-daemon"));
        // With --nofork the daemon stays our child process, so terminate() reaches it.
        // --print-address=1 writes its address to standard output, where the first line is read
        // below.
        m_bus.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        m_bus.start();
        QVERIFY2(m_bus.waitForStarted(10000), "dbus-daemon did not start");
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
        // Before the first use of the session bus in this process.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        // Qt opens the session bus once and keeps it, so connecting here fixes it to the private
        // bus for the rest of the process.
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(serverConnection().isConnected());
    }

    void cleanupTestCase()
    {
        // Notifier and fake go first, while the bus they talk over is still running. The named
        // connection is closed next and the daemon is stopped last.
        m_notifier.reset();
        m_server.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-server"));
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    void init()
    {
        m_taps.clear();
        // The service has to be up before the notifier is made, because the notifier asks it for
        // its capabilities. A new fake also starts with an empty list and its ids back at 101.
        m_server = std::make_unique<FakeNotificationServer>(serverConnection());
        QVERIFY(m_server->start());
        m_notifier = makeNotifier();
    }

    void cleanup()
    {
        m_notifier.reset();
        // The named connection lives on between tests, so deleting the fake would not give up the
        // service name. stop() releases it for the next init().
        if (m_server)
            m_server->stop();
        m_server.reset();
    }

    void toastsReachTheNotificationService()
    {
        const NotificationPayload payload{{QStringLiteral("room_id"), QStringLiteral("12")},
                                          {QStringLiteral("message_id"), QStringLiteral("345")}};
        m_notifier->show(QStringLiteral("[開発] 山田"), QStringLiteral("こんにちは"), payload);
        m_notifier->show(QStringLiteral("[開発] 山田"), QStringLiteral("二通目"), payload);

        // show() does not wait for the service, so both calls are awaited here before their
        // contents are read.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->received.size(), 2, 10000);
        // A reference into the list, valid as long as no further toast is appended while it is in
        // use.
        const auto &first = m_server->received.at(0);
        QCOMPARE(first.summary, QStringLiteral("[開発] 山田"));
        QCOMPARE(first.body, QStringLiteral("こんにちは"));
        QCOMPARE(first.appName, QStringLiteral("タミロ"));
        QCOMPARE(first.hints.value(QStringLiteral("desktop-entry")).toString(), kAppId);
        QVERIFY(first.actions.contains(QStringLiteral("default")));
        // The tag joins the room id and a running count: the first toast for room 12 gets "12-1",
        // the second "12-2". Equal payloads therefore still give different tags.
        QCOMPARE(first.hints.value(QStringLiteral("x-tamiro-tag")).toString(),
                 QStringLiteral("12-1"));
        const auto &second = m_server->received.at(1);
        QCOMPARE(second.body, QStringLiteral("二通目"));
        QCOMPARE(second.hints.value(QStringLiteral("x-tamiro-tag")).toString(),
                 QStringLiteral("12-2"));
        // Neither replaces the other: both stay in the notification centre.
        QCOMPARE(first.replacesId, 0u);
        QCOMPARE(second.replacesId, 0u);
    }

    // A message is shown as typed: a server that reads the body as markup gets it escaped (no
    // link or image of the sender's choosing), a plain one gets it unchanged.
    void toastBodyIsNeverMarkup_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        const QStringList plain{QStringLiteral("actions"), QStringLiteral("body")};
        const QString typed = QStringLiteral("<a href=\"file:///etc\">見て</a> & <img src=x>");
        QTest::newRow("plain server") << plain << typed;
        // Announcing "body-markup" is the only difference between the rows. It turns <, > and &
        // into entities, while the double quotes stay as they are.
        QTest::newRow("markup server")
            << (plain + QStringList{QStringLiteral("body-markup")})
            << QStringLiteral("&lt;a href=\"file:///etc\"&gt;見て&lt;/a&gt; &amp; &lt;img src=x&gt;");
    }
    void toastBodyIsNeverMarkup()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        // Has to be set before the new notifier is made, since the one from init() has already met
        // a server without markup.
        m_server->capabilities = capabilities;
        m_notifier = makeNotifier(); // asks the server afresh
        m_notifier->show(QStringLiteral("<b>山田</b>"),
                         QStringLiteral("<a href=\"file:///etc\">見て</a> & <img src=x>"),
                         {{QStringLiteral("room_id"), QStringLiteral("12")}});
        QTRY_COMPARE_WITH_TIMEOUT(m_server->received.size(), 1, 10000);
        QCOMPARE(m_server->received.first().body, body);
        // The summary is expected unescaped in both rows: only the body is treated as markup.
        QCOMPARE(m_server->received.first().summary, QStringLiteral("<b>山田</b>"));
    }

    void activationCallsTheTapHandlerWithThePayload_data()
    {
        QTest::addColumn<NotificationPayload>("payload");
        QTest::newRow("room") << NotificationPayload{
            {QStringLiteral("room_id"), QStringLiteral("12")},
            {QStringLiteral("message_id"), QStringLiteral("345")}};
        // Empty values must not be mistaken for a missing payload: the click still counts as a tap
        // and both keys come back with their empty strings.
        QTest::newRow("empty room id") << NotificationPayload{
            {QStringLiteral("room_id"), QString()}, {QStringLiteral("message_id"), QString()}};
    }

    void activationCallsTheTapHandlerWithThePayload()
    {
        QFETCH(NotificationPayload, payload);
        m_notifier->ensureInitialized();
        m_notifier->show(QStringLiteral("t"), QStringLiteral("b"), payload);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->received.size(), 1, 10000);

        // The id is the one the fake returned from Notify. The notifier has to map it back to the
        // payload, because the signal carries only the id and the action key.
        m_server->invokeAction(m_server->received.at(0).id, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(m_taps.size(), 1, 10000);
        QCOMPARE(m_taps.at(0), payload);
    }

    void onlyTheDefaultActionOfOwnToastsIsATap()
    {
        const NotificationPayload a{{QStringLiteral("room_id"), QStringLiteral("1")}};
        const NotificationPayload b{{QStringLiteral("room_id"), QStringLiteral("2")}};
        m_notifier->show(QStringLiteral("a"), QString(), a);
        // Waiting for the first toast before showing the second makes sure that index 0 belongs to
        // a and index 1 to b.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->received.size(), 1, 10000);
        m_notifier->show(QStringLiteral("b"), QString(), b);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->received.size(), 2, 10000);
        // The fake counts up from 100, so these are 101 and 102, and idB + 50 below is 152, an id
        // that was never handed out.
        const uint idA = m_server->received.at(0).id;
        const uint idB = m_server->received.at(1).id;

        // Another application's toast, another action, then a real click: signals from one
        // sender arrive in order, so only the last may reach the handler.
        m_server->invokeAction(idB + 50, QStringLiteral("default"));
        m_server->invokeAction(idA, QStringLiteral("reply"));
        m_server->invokeAction(idB, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(m_taps.size(), 1, 10000);
        // Had one of the two earlier signals been accepted, it would have arrived first and the
        // first entry would not be b's only tap.
        QCOMPARE(m_taps.at(0), b);

        // A closed toast no longer routes (its payload is gone).
        m_server->close(idA, 2);
        m_server->invokeAction(idA, QStringLiteral("default"));
        m_server->invokeAction(idB, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(m_taps.size(), 2, 10000);
        // The signal for the closed toast was sent before this one, so a payload still kept for it
        // would stand at index 1. It also shows that a tap does not use up the payload: b's toast
        // routes a second time.
        QCOMPARE(m_taps.at(1), b);
    }

    // A second ensureInitialized() must not connect the signal again, or each click would call the
    // handler twice.
    void ensureInitializedTwiceRoutesEachTapOnce()
    {
        m_notifier->ensureInitialized();
        m_notifier->ensureInitialized();
        QVERIFY(m_notifier->isInitialized());
        const NotificationPayload p{{QStringLiteral("room_id"), QStringLiteral("7")}};
        m_notifier->show(QStringLiteral("t"), QString(), p);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->received.size(), 1, 10000);
        const uint id = m_server->received.at(0).id;
        // Two clicks on the same toast are two taps, so the right total is 2 and a doubled
        // connection would give 4.
        m_server->invokeAction(id, QStringLiteral("default"));
        m_server->invokeAction(id, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(m_taps.size(), 2, 10000);
        // One more round trip: a doubled registration would have delivered 4 by now.
        m_notifier->show(QStringLiteral("sentinel"), QString(), p);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->received.size(), 2, 10000);
        // Delivers whatever is already queued for this process, so that a late extra tap would be
        // counted by the check below.
        QCoreApplication::processEvents();
        QCOMPARE(m_taps.size(), 2);
    }

    void withoutAServiceToastsFailSilently()
    {
        // Takes away the name and the object while the bus itself keeps running, so the toast is
        // sent but nobody takes it.
        m_server->stop();
        // Collects log output from here to the end of the test. It must stay empty, so the failed
        // toast may not even leave a warning.
        LogCapture log;
        const NotificationPayload p{{QStringLiteral("room_id"), QStringLiteral("12")}};
        m_notifier->show(QStringLiteral("lost"), QStringLiteral("nobody listens"), p);

        // The service comes (back); the next toast is shown, and the lost one left no trace
        // but its place in the run's count.
        QVERIFY(m_server->start());
        m_notifier->show(QStringLiteral("shown"), QStringLiteral("b"), p);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->received.size(), 1, 10000);
        QCOMPARE(m_server->received.at(0).summary, QStringLiteral("shown"));
        // The lost toast took number 1 although it was never shown, so this one is "12-2".
        QCOMPARE(m_server->received.at(0).hints.value(QStringLiteral("x-tamiro-tag")).toString(),
                 QStringLiteral("12-2"));
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
    }

    void unreadTotalGoesToTheLauncherEntry()
    {
        LauncherListener listener;
        // The empty service name accepts the signal from any sender, which is needed because the
        // indicator sends from a different connection than the one listening here.
        QVERIFY(serverConnection().connect(QString(), LauncherUnreadIndicator::objectPath(),
                                           QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                           QStringLiteral("Update"), &listener,
                                           SLOT(onUpdate(QString, QVariantMap))));
        m_notifier->setUnreadOverlay(3);
        m_notifier->setUnreadOverlay(0);
        // Both updates must arrive, in the order they were sent: 3 gives count 3 with the badge
        // visible, 0 gives count 0 with the badge hidden.
        QTRY_COMPARE_WITH_TIMEOUT(listener.updates.size(), 2, 10000);
        const QString uri = QStringLiteral("application://") + kAppId + QStringLiteral(".desktop");
        QCOMPARE(listener.updates.at(0).uri, uri);
        QCOMPARE(listener.updates.at(0).properties.value(QStringLiteral("count")).toLongLong(), 3);
        QCOMPARE(listener.updates.at(0).properties.value(QStringLiteral("count-visible")).toBool(),
                 true);
        QCOMPARE(listener.updates.at(1).properties.value(QStringLiteral("count-visible")).toBool(),
                 false);
        QCOMPARE(listener.updates.at(1).properties.value(QStringLiteral("count")).toLongLong(), 0);
        // The listener is a local variable and the connection outlives it, so the link is removed
        // before the function ends. The arguments must repeat those of connect() for the match to
        // be found.
        serverConnection().disconnect(QString(), LauncherUnreadIndicator::objectPath(),
                                      QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                      QStringLiteral("Update"), &listener,
                                      SLOT(onUpdate(QString, QVariantMap)));
    }
};

// The include below also covers LauncherListener, since moc handles every Q_OBJECT class in this
// source.
TAMIRO_TEST_MAIN_CORE(TestNotifiersDBus)
#include "test_notifiers_dbus.moc"
