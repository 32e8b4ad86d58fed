// The view-model base against tamiro-devserver: the action runner applies an answer only while
// the screen is there, reports a failure with its prefix, does nothing without a tenant, and
// the optimistic form shows a value at once and restores it when saving fails.

#include "signed_in_container.h"

#include "models/room.h"
#include "screens/screen_state.h"
#include "services/mobile_api_service.h"
#include "task_wait.h"
#include "test_mode.h"

#include "test_main.h"

#include <QSignalSpy>

using namespace tamiro;
using namespace tamiro::testing;
using namespace std::chrono_literals;

namespace {

// Both loadRooms() and toggleSetting() end up requesting this path, so one delay or failure set on
// it steers either of them.
const QString kRoomsPath = QStringLiteral("/api/mobile/acme/rooms");
const QString kPrefix = QStringLiteral("取得失敗: ");

// A screen with one read (the room list) and one setting, shown the way a screen shows them.
class ProbeScreen : public ScreenState {
public:
    using ScreenState::ScreenState;

    QList<Room> rooms;
    // Raised by the callbacks of loadRooms() and markRead(), so it shows how often an answer
    // reached the screen.
    int applied = 0;
    bool setting = false;
    QStringList order; // what happened, in order: "show", "notice", "rollBack", "confirm"

    // The request goes in one lambda and the change to the screen in another. The second captures
    // this, so the runner must not call it once the screen is destroyed.
    QCoro::Task<bool> loadRooms()
    {
        return runAction(
            kPrefix, [](MobileApiService &api, QString tenant) { return api.fetchRooms(tenant); },
            [this](QList<Room> answer) {
                rooms = std::move(answer);
                ++applied;
            });
    }

    // A call without an answer.
    QCoro::Task<bool> markRead()
    {
        // The call yields no value, so the last callback takes no argument.
        return runAction(
            kPrefix,
            [](MobileApiService &api, QString tenant) { return api.markRead(tenant, 2, 1); },
            [this] { ++applied; });
    }

    QCoro::Task<bool> toggleSetting()
    {
        // Read once before anything changes, so showing and rolling back start from the same
        // value. With old false, the first sets true and the second sets false again, whatever
        // setting holds by then.
        const bool old = setting;
        return runOptimistic(
            kPrefix,
            [this, old] {
                setting = !old;
                order << QStringLiteral("show");
            },
            [this, old] {
                setting = old;
                // Each callback leaves its name in order, which lets a test check the sequence and
                // not just the final value.
                order << QStringLiteral("rollBack");
            },
            [](MobileApiService &api, QString tenant) { return api.fetchRooms(tenant); },
            [this](QList<Room>) { order << QStringLiteral("confirm"); });
    }

protected:
    void onStart() override { ++starts; }

public:
    int starts = 0;
};

} // namespace

// One server serves the whole class, while each test and each data row gets its own container. The
// screens are locals of the tests, so they are gone before cleanup() drops the container they
// point to.
class TestScreenState : public QObject {
    Q_OBJECT

    std::unique_ptr<devserver::DevServer> m_server;
    // Declared after the server and so destroyed before it.
    std::unique_ptr<ProviderContainer> m_container;

    static QStringList noticesOf(const QSignalSpy &spy)
    {
        QStringList out;
        for (const QList<QVariant> &args : spy)
            out << args.at(0).toString();
        return out;
    }

private slots:
    void initTestCase() { m_server = startDevServer(); }

    void init()
    {
        m_server->testMode().reset();
        m_server->testMode().clearRequests();
        m_container = signedInContainer(*m_server);
    }

    void cleanup() { m_container.reset(); }

    void startsOnce()
    {
        ProbeScreen screen(m_container.get());
        QVERIFY(!screen.isStarted());
        screen.start();
        screen.start();
        // The QML engine calls this once an element is complete. After an explicit start() it must
        // not run onStart() again.
        screen.componentComplete();
        QVERIFY(screen.isStarted());
        QCOMPARE(screen.starts, 1);
        QCOMPARE(screen.tenant(), std::optional<QString>(acme));
        QVERIFY(screen.api());
    }

    void appliesTheAnswer()
    {
        ProbeScreen screen(m_container.get());
        QSignalSpy notices(&screen, &ScreenState::notice);
        QVERIFY(await(screen.loadRooms()));
        QCOMPARE(screen.applied, 1);
        QVERIFY(!screen.rooms.isEmpty());
        QVERIFY(await(screen.markRead()));
        // The counter is shared by both actions, so it goes from 1 to 2 when the call without an
        // answer succeeds.
        QCOMPARE(screen.applied, 2);
        QCOMPARE(notices.size(), 0);
    }

    void failureShowsItsPrefixAndAppliesNothing()
    {
        m_server->testMode().failPath(kRoomsPath, 500);
        ProbeScreen screen(m_container.get());
        QSignalSpy notices(&screen, &ScreenState::notice);
        QVERIFY(!await(screen.loadRooms()));
        QCOMPARE(screen.applied, 0);
        QCOMPARE(notices.size(), 1);
        const QString text = notices.at(0).at(0).toString();
        // The prefix alone isn't enough: a reason has to follow it.
        QVERIFY2(text.startsWith(kPrefix) && text.size() > kPrefix.size(), qPrintable(text));
        QCOMPARE(notices.at(0).at(1).toInt(), 0); // the usual duration
    }

    void withoutTenantNothingIsAsked()
    {
        auto noTenant = signedInContainer(*m_server, sato, std::nullopt);
        // Cleared again because signing in the second container may itself have made requests.
        m_server->testMode().clearRequests();
        ProbeScreen screen(noTenant.get());
        QSignalSpy notices(&screen, &ScreenState::notice);
        QVERIFY(!screen.tenant());
        QVERIFY(!await(screen.loadRooms()));
        // Unlike loadRooms(), this would change the screen before asking the service, so the
        // tenant has to be checked before the show callback runs.
        QVERIFY(!await(screen.toggleSetting()));
        QCOMPARE(screen.applied, 0);
        QVERIFY(screen.order.isEmpty()); // not even shown
        QCOMPARE(notices.size(), 0);
        QVERIFY(m_server->testMode().requestsTo(kRoomsPath).isEmpty());
    }

    // Closed while the service is still answering: nothing is applied, nothing shown, and the
    // task ends instead of touching a dead screen.
    void closedScreenIsLeftAlone_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("answer") << false;
        QTest::newRow("failure") << true;
    }
    void closedScreenIsLeftAlone()
    {
        QFETCH(bool, fails);
        // The delay keeps the request open long enough for the screen to be destroyed in between.
        // In the failure row it holds back the error answer in the same way.
        m_server->testMode().delayPath(kRoomsPath, 300ms);
        if (fails)
            m_server->testMode().failPath(kRoomsPath, 500);
        auto screen = std::make_unique<ProbeScreen>(m_container.get());
        QObject watcher;
        int notices = 0;
        // The connection belongs to watcher and counts into a local variable, so the count can
        // still be read after the screen is gone.
        connect(screen.get(), &ScreenState::notice, &watcher, [&notices] { ++notices; });
        QCoro::Task<bool> task = screen->loadRooms();
        // Waits until the server has seen the request. Destroying the screen earlier might test a
        // call that was never sent.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->testMode().requestsTo(kRoomsPath).size(), 1, kTimeout);
        screen.reset();
        // The test owns the task, so it outlives the screen and can still be awaited. Its result
        // is false even when the service answered well.
        QVERIFY(!await(std::move(task)));
        QCOMPARE(notices, 0);
    }

    void optimisticShowsAtOnceAndRollsBackOnFailure()
    {
        ProbeScreen screen(m_container.get());
        QSignalSpy notices(&screen, &ScreenState::notice);
        // Adds the notice to the same list as the callbacks, which makes its place between them
        // visible.
        connect(&screen, &ScreenState::notice, &screen,
                [&screen] { screen.order << QStringLiteral("notice"); });

        m_server->testMode().delayPath(kRoomsPath, 200ms);
        m_server->testMode().failPath(kRoomsPath, 500);
        // The task runs at once up to its first suspension, so the new value is already set when
        // the call returns, with the answer still 200 ms or more away.
        QCoro::Task<bool> failing = screen.toggleSetting();
        QVERIFY(screen.setting); // before the service has answered
        QCOMPARE(screen.order, QStringList{QStringLiteral("show")});
        QVERIFY(!await(std::move(failing)));
        QVERIFY(!screen.setting);
        // The notice comes before the old value is restored.
        QCOMPARE(screen.order, (QStringList{QStringLiteral("show"), QStringLiteral("notice"),
                                            QStringLiteral("rollBack")}));
        QVERIFY(notices.at(0).at(0).toString().startsWith(kPrefix));

        // Removes the delay and the failure. The setting is back at false, so the second toggle
        // makes the same change, this time with success.
        m_server->testMode().reset();
        screen.order.clear();
        QVERIFY(await(screen.toggleSetting()));
        QVERIFY(screen.setting);
        QCOMPARE(screen.order, (QStringList{QStringLiteral("show"), QStringLiteral("confirm")}));
        // Still the one notice from the failed attempt, so a successful save reports nothing.
        QCOMPARE(notices.size(), 1);
    }
};

TAMIRO_TEST_MAIN_GUI(TestScreenState)
#include "test_screen_state.moc"
