// IdleDetector: the idle limit, activity, and the lifecycle states mapped from the platform.
// The idle limit is shortened so that nothing waits ten minutes.

#include "services/realtime/idle_detector.h"
#include "services/realtime/idle_lifecycle_source.h"
#include "test_main.h"

using namespace tamiro;
using namespace std::chrono_literals;

// The platform mapping test keeps this enum in a data column, and QTest::addColumn and QFETCH
// accept only types known to the meta-type system.
Q_DECLARE_METATYPE(Qt::ApplicationState)

class TestIdleDetector : public QObject {
    Q_OBJECT
private slots:
    void defaultLimitIsTenMinutes() { QCOMPARE(IdleDetector::defaultIdleThreshold, 600000ms); }

    // Runs a full cycle on a real 150 ms timer: away when the limit passes, present again on
    // input, away once more. The spy count goes 1, 2, 3 along the way.
    void idleLimitMakesAwayOnceAndActivityEndsIt()
    {
        IdleLifecycleSource source;
        IdleDetector detector(150ms, &source);
        QSignalSpy changes(&detector, &IdleDetector::awayChanged);
        // Construction alone does not count towards the limit; the timer runs only from start().
        QVERIFY(!detector.isIdleTimerActive());
        detector.start();
        QVERIFY(detector.isIdleTimerActive());
        // Polls for up to 5 s but goes on as soon as the count is 1, so a slow machine does not
        // fail a 150 ms limit.
        QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 5000);
        QCOMPARE(changes.at(0).at(0).toBool(), true);
        QVERIFY(detector.isAway());
        // The timer stops once the user is away, so away is reported once and not every 150 ms.
        QVERIFY(!detector.isIdleTimerActive());

        // Input through the shared source (a pointer press on the window).
        source.reportActivity();
        // Checked without turning the event loop: the change must be emitted before
        // reportActivity() returns.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.at(1).at(0).toBool(), false);
        QVERIFY(detector.isIdleTimerActive()); // the limit counts again
        QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 3, 5000);
    }

    void activityKeepsThePresentUserPresent()
    {
        IdleLifecycleSource source;
        // Ten minutes cannot pass during the test, so a change seen here could come only from
        // recordActivity().
        IdleDetector detector(10min, &source);
        QSignalSpy changes(&detector, &IdleDetector::awayChanged);
        detector.start();
        detector.recordActivity();
        detector.recordActivity();
        QCOMPARE(changes.count(), 0); // unchanged values notify nobody
        QVERIFY(detector.isIdleTimerActive());
    }

    void backgroundMakesAwayAtOnceAndIgnoresInput_data()
    {
        QTest::addColumn<AppLifecycleState>("state");
        QTest::newRow("hidden") << AppLifecycleState::Hidden;
        QTest::newRow("paused") << AppLifecycleState::Paused;
        QTest::newRow("detached") << AppLifecycleState::Detached;
    }
    // The limit is ten minutes, so the change to away can come only from the lifecycle state. It
    // must be there when setState() returns, with no waiting.
    void backgroundMakesAwayAtOnceAndIgnoresInput()
    {
        QFETCH(AppLifecycleState, state);
        IdleLifecycleSource source;
        IdleDetector detector(10min, &source);
        QSignalSpy changes(&detector, &IdleDetector::awayChanged);
        detector.start();
        source.setState(state);
        QCOMPARE(changes.count(), 1);
        QVERIFY(detector.isAway());
        QVERIFY(!detector.isForeground());
        QVERIFY(!detector.isIdleTimerActive());

        source.reportActivity(); // input while hidden does not count
        QVERIFY(detector.isAway());
        QCOMPARE(changes.count(), 1);

        // Resuming is enough to end away, without any input, and it starts the idle timer again.
        // That is the second change.
        source.setState(AppLifecycleState::Resumed);
        QVERIFY(!detector.isAway());
        QVERIFY(detector.isForeground());
        QVERIFY(detector.isIdleTimerActive());
        QCOMPARE(changes.count(), 2);
    }

    // Inactive stands between the other states: it does not make the user away at once as Hidden
    // does, and the idle timer runs on until the limit.
    void inactiveKeepsCounting()
    {
        IdleLifecycleSource source;
        IdleDetector detector(150ms, &source);
        QSignalSpy changes(&detector, &IdleDetector::awayChanged);
        detector.start();
        source.setState(AppLifecycleState::Inactive);
        QVERIFY(!detector.isAway());
        QVERIFY(detector.isIdleTimerActive());
        QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 5000);
        // Still in the foreground: input brings the user back.
        source.reportActivity();
        QVERIFY(!detector.isAway());
    }

    void disposeStopsEverything()
    {
        IdleLifecycleSource source;
        IdleDetector detector(50ms, &source);
        QSignalSpy changes(&detector, &IdleDetector::awayChanged);
        detector.start();
        // Comes before the 50 ms limit can be reached, so neither the timer, a state change nor
        // input may report anything afterwards.
        detector.dispose();
        QVERIFY(!detector.isIdleTimerActive());
        source.setState(AppLifecycleState::Hidden);
        source.reportActivity();
        // Three times the limit, so a timer that was still running would have fired by now.
        QTest::qWait(150);
        QCOMPARE(changes.count(), 0);
    }

    void platformStatesMapToLifecycle_data()
    {
        QTest::addColumn<Qt::ApplicationState>("appState");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<AppLifecycleState>("expected");
        QTest::newRow("shown and active")
            << Qt::ApplicationActive << true << false << AppLifecycleState::Resumed;
        QTest::newRow("unfocused")
            << Qt::ApplicationInactive << true << false << AppLifecycleState::Inactive;
        QTest::newRow("minimised")
            << Qt::ApplicationInactive << true << true << AppLifecycleState::Hidden;
        // The window counts before the application state: minimised or not shown gives Hidden even
        // while the platform still says active.
        QTest::newRow("minimised but reported active")
            << Qt::ApplicationActive << true << true << AppLifecycleState::Hidden;
        QTest::newRow("hidden to the tray")
            << Qt::ApplicationActive << false << false << AppLifecycleState::Hidden;
        QTest::newRow("application hidden")
            << Qt::ApplicationHidden << true << false << AppLifecycleState::Hidden;
        QTest::newRow("suspended")
            << Qt::ApplicationSuspended << true << false << AppLifecycleState::Paused;
    }
    void platformStatesMapToLifecycle()
    {
        QFETCH(Qt::ApplicationState, appState);
        QFETCH(bool, shown);
        QFETCH(bool, minimized);
        QFETCH(AppLifecycleState, expected);
        QCOMPARE(IdleLifecycleSource::fromPlatform(appState, shown, minimized), expected);
    }

    void sourceReportsOnlyRealChanges()
    {
        IdleLifecycleSource source;
        QSignalSpy spy(&source, &IdleLifecycleSource::stateChanged);
        // A new source starts out as Resumed, and active, shown and not minimised maps to Resumed
        // too, so nothing is emitted.
        source.setPlatformState(Qt::ApplicationActive, true, false); // already resumed
        QCOMPARE(spy.count(), 0);
        source.setPlatformState(Qt::ApplicationInactive, true, true);
        // The arguments differ from the call before, but both map to Hidden. The mapped states are
        // compared, not the platform values, so the count stays at 1.
        source.setPlatformState(Qt::ApplicationInactive, false, false);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(source.state(), AppLifecycleState::Hidden);
    }
};

TAMIRO_TEST_MAIN_CORE(TestIdleDetector)
#include "test_idle_detector.moc"
