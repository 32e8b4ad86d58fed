// タミロ as a person meets it, under X: tamiro-devserver with the demo data on an ephemeral
// loopback port, `tamiro` pointed at it, a click on the sign-in button, the real tamiro-auth
// window signing in (its login-hint hook stands in for typing), a click on a tenant, and the
// rooms page; then the window made narrow (the client runs with a lower minimum width), a tab
// of the narrow layout, and wide again. Progress is read from the client's "[main] location"
// lines; the clicks are real X input at the places the screen shows the controls. Screenshots of
// each step are saved in <build>/screenshots/e2e_*.png.

#include "e2e_session.h"
#include "test_main.h"
#include "x11_support.h"

using namespace tamiro::test;

class SignInToRoomsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void signInPickTenantReachRooms();

private:
    std::unique_ptr<E2eSession> m_session;
};

void SignInToRoomsTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run -a -s '-screen 0 1600x1000x24')");
}

void SignInToRoomsTest::cleanup()
{
    m_session.reset();
}

void SignInToRoomsTest::signInPickTenantReachRooms()
{
    QVERIFY(QFile::exists(QStringLiteral(TAMIRO_BINARY_DIR "/bin/tamiro-devserver")));
    QVERIFY(QFile::exists(QStringLiteral(TAMIRO_BINARY_DIR "/bin/tamiro")));
    QVERIFY(QFile::exists(QStringLiteral(TAMIRO_BINARY_DIR "/bin/tamiro-auth")));
    X11 x;
    QVERIFY(x.isValid());
    m_session = std::make_unique<E2eSession>();
    QVERIFY(m_session->isValid());

    const QString origin = m_session->startServer();
    if (QTest::currentTestFailed())
        return;
    // The client runs with a lower minimum width, so the window can be made narrow.
    QVERIFY(m_session->startClient(origin, {QStringLiteral("--min-width"), QStringLiteral("360")}));
    const xcb_window_t window = m_session->signInToRooms(x, origin);
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(500);
    saveScreenshot(x.grab(window), QStringLiteral("rooms"));

    QVERIFY(findRun(x.grab(window), kSidebar, 250, 270));

    // Narrow: the app bar across the window (no sidebar); the navigation's "DM" tab, the second
    // of four, goes to "/dm". Wide again: the sidebar is back, on the same page.
    const QRect wide = x.geometry(window);
    x.resize(window, QSize(420, 800));
    QTRY_VERIFY_WITH_TIMEOUT(findRun(x.grab(window), kAppBar, 400, 420), 30000);
    QVERIFY(!findRun(x.grab(window), kSidebar, 250, 270));
    QTest::qWait(300);
    saveScreenshot(x.grab(window), QStringLiteral("narrow_rooms"));
    x.click(window, QPoint(420 * 3 / 8, 800 - 36));
    QTRY_VERIFY_WITH_TIMEOUT(m_session->sawLine(QStringLiteral("[main] location /dm")), 30000);
    QTest::qWait(500);
    saveScreenshot(x.grab(window), QStringLiteral("narrow_dm"));
    x.resize(window, wide.size());
    QTRY_VERIFY_WITH_TIMEOUT(findRun(x.grab(window), kSidebar, 250, 270), 30000);
    QVERIFY(!findRun(x.grab(window), kAppBar, 400, 420));
    saveScreenshot(x.grab(window), QStringLiteral("wide_again"));

    QCOMPARE(m_session->client()->state(), QProcess::Running);
    // No sign-in failure on the way.
    QVERIFY(m_session->clientLines().filter(QStringLiteral("[Login]")).isEmpty());
}

TAMIRO_TEST_MAIN_CORE(SignInToRoomsTest)
#include "tst_sign_in_to_rooms.moc"
