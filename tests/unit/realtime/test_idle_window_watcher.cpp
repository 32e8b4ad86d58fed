// IdleWindowWatcher: input on the main window counts as activity (pointer presses, drags,
// wheel, keys; not plain mouse movement), and hiding or minimising the window is a lifecycle
// change to hidden.

#include "services/realtime/idle_lifecycle_source.h"
#include "services/realtime/idle_window_watcher.h"
#include "test_main.h"

#include <QWindow>

using namespace tamiro;

class TestIdleWindowWatcher : public QObject {
    Q_OBJECT
private slots:
    void inputOnTheWindowIsActivity()
    {
        IdleLifecycleSource source;
        QWindow window;
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        IdleWindowWatcher watcher(&window, nullptr, &source);
        QSignalSpy activity(&source, &IdleLifecycleSource::activity);

        QTest::mouseMove(&window, QPoint(20, 20)); // no button held
        QCOMPARE(activity.count(), 0);
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(activity.count(), 1);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::keyClick(&window, Qt::Key_A);
        QVERIFY(activity.count() >= 2);
    }

    void hidingTheWindowMeansHidden()
    {
        IdleLifecycleSource source;
        QWindow window;
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        IdleWindowWatcher watcher(&window, nullptr, &source);

        window.hide();
        QTRY_COMPARE(source.state(), AppLifecycleState::Hidden);
        window.show();
        QTRY_VERIFY(source.state() != AppLifecycleState::Hidden);
        window.showMinimized();
        QTRY_COMPARE(source.state(), AppLifecycleState::Hidden);
    }
};

TAMIRO_TEST_MAIN_GUI(TestIdleWindowWatcher)
#include "test_idle_window_watcher.moc"
