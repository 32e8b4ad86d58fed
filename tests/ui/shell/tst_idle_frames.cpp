// Nothing happening costs nothing: the real shell, signed in to the devserver's demo tenant,
// draws no frame while it sits idle, on the welcome page and with a room open. Every frame is
// rendered through the scene graph offscreen as on screen, so a running animation, a ticking
// timer that changes a bound value, a model that says a row changed when it did not, or the
// composer's cursor blinking on and on all show up as frames here.

#include "qml_test_support.h"
#include "shell_fixture.h"
#include "task_wait.h"
#include "test_main.h"

#include "providers/app_scope.h"
#include "services/current_version.h"
#include "widgets/cursor_blink_timeout.h"

#include <QQuickView>

using namespace tamiro;
using namespace tamiro::test;
using namespace tamiro::testing;

class TstIdleFrames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
        tamiro::testing::await(tamiro::initCurrentVersionCache());
    }

    void noFrameWhileIdle_data();
    void noFrameWhileIdle();

private:
    devserver::DevServer m_server;
};

void TstIdleFrames::noFrameWhileIdle_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("readyItem"); // shown once the page has what it loads
    QTest::addColumn<bool>("hasCursor");    // a focused text field that blinks after input

    QTest::newRow("welcome page") << QStringLiteral("/rooms") << QStringLiteral("message") << false;
    // Room 2 holds the demo's mix: markdown, code, images, reactions, read counts; the
    // composer has the focus.
    QTest::newRow("room open") << QStringLiteral("/rooms/2") << QStringLiteral("timeline") << true;
}

void TstIdleFrames::noFrameWhileIdle()
{
    QFETCH(QString, location);
    QFETCH(QString, readyItem);
    QFETCH(bool, hasCursor);

    auto c = signedInContainer(m_server, sato, "acme", shellOverrides());
    AppScope::setContainer(c.get());
    auto restore = qScopeGuard([] { AppScope::setContainer(nullptr); });
    Router *router = c->read(routerProvider).get();
    router->go(location);
    auto view = loadView(QStringLiteral("shell/AdaptiveHomeShell.qml"),
                         {{"router", QVariant::fromValue<QObject *>(router)},
                          {"container", QVariant::fromValue<QObject *>(c.get())}},
                         QSize(1280, 800));
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));

    int frames = 0;
    connect(view.get(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });

    QQuickItem *page = findItem(view->rootObject(), "shellPage");
    QVERIFY(page);
    const auto shown = [page] { return page->property("item").value<QQuickItem *>(); };
    QTRY_VERIFY_WITH_TIMEOUT(shown() && findItem(shown(), readyItem), kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(frames > 0, kTimeout);
    if (QObject *chat = shown()->property("viewModel").value<QObject *>()) {
        QTRY_VERIFY_WITH_TIMEOUT(!chat->property("loading").toBool(), kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!chat->property("empty").toBool(), kTimeout);
    }
    // Whatever the start-up still fetches (rooms, avatars, images, receipts) arrives and is
    // drawn, and the cursor, focused on opening, blinks its while; then the shell is left
    // alone.
    QTest::qWait(int(CursorBlinkTimeout::defaultTimeout.count()) + 1000);
    frames = 0;
    QTest::qWait(5000);
    QCOMPARE(frames, 0);

    if (hasCursor) {
        // A key press (Shift types nothing) wakes the cursor: it blinks again.
        QTest::keyClick(view.get(), Qt::Key_Shift);
        QTest::qWait(1500);
        QVERIFY2(frames >= 2, qPrintable(QString::number(frames)));
    }
    // The count sees frames when something does change.
    frames = 0;
    view->update();
    QTRY_VERIFY_WITH_TIMEOUT(frames > 0, kTimeout);
}

TAMIRO_TEST_MAIN_GUI(TstIdleFrames)
#include "tst_idle_frames.moc"
