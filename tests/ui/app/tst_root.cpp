// The application root: which page each location shows, notification taps, the unread overlay
// and the activity hooks, with the real QML and services against an in-process devserver.

#include "account_test_support.h"
#include "qml_test_support.h"
#include "test_main.h"

#include "dev_server.h"

#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "providers/unread_providers.h"
#include "root_controller.h"
#include "routing/router_provider.h"

using namespace tamiro;
using namespace tamiro::test;

// Loads the application's root QML with a RootController and watches it from outside: the router's
// location, items found in the scene, and counters raised by the controller's hooks.
// initTestCase() starts one server for all tests, while makeRoot() builds a new container,
// controller and view for each. init() gives every test an empty token store and fresh counters,
// and cleanup() takes the container out of AppScope. Signed-in tests have their token stored
// before the container exists and wait for the restored tenant before they navigate.
class RootTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signedOutShowsLogin();
    void unknownLocationLeadsBackToRooms();
    void toastTapOpensRoomAndShowsWindow();
    void overlayAfterFirstFrame();
    void inputCountsAsActivityWithoutBeingTaken();

private:
    // Destroyed in reverse order: the view goes first and takes the controller, its child, with
    // it, while the container both work with is still alive. The controller is a plain pointer
    // because the view owns it.
    struct Root {
        std::unique_ptr<ProviderContainer> container;
        RootController *controller = nullptr;
        std::unique_ptr<QQuickView> view;
    };
    Root makeRoot(bool signedIn);

    devserver::DevServer m_server;
    std::shared_ptr<QHash<QString, QString>> m_store;
    int m_badgeCalls = 0;
    // Starts at -1 so that a reported total of 0 can be told from no report.
    qint64 m_lastBadge = -1;
    int m_activity = 0;
    int m_shown = 0;
    int m_flashStops = 0;
};

void RootTest::initTestCase()
{
    QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
}

// A new map and not a cleared one, so whatever still holds the previous test's store cannot reach
// into this one.
void RootTest::init()
{
    m_store = std::make_shared<QHash<QString, QString>>();
    m_badgeCalls = 0;
    m_lastBadge = -1;
    m_activity = 0;
    m_shown = 0;
    m_flashStops = 0;
}

// The test's Root, and the container in it, are gone by now, so AppScope must not carry that
// pointer into the next test.
void RootTest::cleanup()
{
    AppScope::setContainer(nullptr);
}

RootTest::Root RootTest::makeRoot(bool signedIn)
{
    // Both keys have to be stored before the container is made, so that the restore at start finds
    // a user and a tenant. Without them it ends on /login.
    if (signedIn) {
        m_store->insert(TokenStorage::tokenKey, m_server.issueToken("hina.sato@example.jp"));
        m_store->insert(TokenStorage::tenantKey, QStringLiteral("acme"));
    }
    Root root;
    root.container = std::make_unique<ProviderContainer>(
        accountOverrides(m_server.origin(), m_store, std::make_shared<FakeSignInBrowser>()));
    // The screens' view-models are created by QML and find the container the way the
    // application's do.
    AppScope::setContainer(root.container.get());
    root.controller = new RootController(root.container.get());
    // Set before the QML loads, so calls made during loading are counted too. The lambdas capture
    // the test object and not the local root, which is handed to the caller.
    root.controller->setHooks({
        .updateAppBadge =
            [this](qint64 total) {
                ++m_badgeCalls;
                m_lastBadge = total;
            },
        .recordActivity = [this] { ++m_activity; },
        .showWindow = [this] { ++m_shown; },
        .stopFlash = [this] { ++m_flashStops; },
    });
    root.view = loadView(QStringLiteral("TamiroApp.qml"),
                         {{"controller", QVariant::fromValue(root.controller)}});
    // The view is null when the QML did not load, which is why each test checks it first.
    if (root.view) {
        // From here on the view deletes the controller.
        root.controller->setParent(root.view.get());
        root.controller->setWindow(root.view.get());
    }
    return root;
}

void RootTest::signedOutShowsLogin()
{
    Root root = makeRoot(false);
    QVERIFY(root.view);
    // While the restore runs the tenant screen shows; with no token it ends on sign-in.
    QTRY_VERIFY_WITH_TIMEOUT(findItem(root.view->rootObject(), "loginButton"), 10000);
    QCOMPARE(root.controller->router()->location(), QStringLiteral("/login"));
    saveScreenshot(*root.view, QStringLiteral("root_login"));
}

void RootTest::unknownLocationLeadsBackToRooms()
{
    Root root = makeRoot(true);
    QVERIFY(root.view);
    Router *router = root.controller->router();
    // The restore is asynchronous. Navigating before the tenant is known would leave the location
    // open to the router's redirects.
    QTRY_COMPARE_WITH_TIMEOUT(root.container->read(currentTenantCodeProvider),
                              std::optional<QString>("acme"), 10000);
    router->go(QStringLiteral("/no/such/place"));
    QTRY_VERIFY(findItem(root.view->rootObject(), "backButton"));
    QCOMPARE(textOf(findItem(root.view->rootObject(), "location")),
             QStringLiteral("/no/such/place"));
    saveScreenshot(*root.view, QStringLiteral("root_not_found"));

    QQuickItem *back = findItem(root.view->rootObject(), "backButton");
    // The event goes to the view, so the button's centre is turned into scene coordinates: a
    // button of 80 x 40 at (100, 200) is clicked at (140, 220).
    QTest::mouseClick(root.view.get(), Qt::LeftButton, {},
                      back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
    QTRY_COMPARE(router->location(), QStringLiteral("/rooms"));
    // The location changes before the old page is sure to have left the scene, so its removal is
    // polled for.
    QTRY_VERIFY(!findItem(root.view->rootObject(), "backButton"));
}

void RootTest::toastTapOpensRoomAndShowsWindow()
{
    Root root = makeRoot(true);
    QVERIFY(root.view);
    Router *router = root.controller->router();
    QTRY_COMPARE_WITH_TIMEOUT(root.container->read(currentTenantCodeProvider),
                              std::optional<QString>("acme"), 10000);
    // Starts in another room, so that arriving in 42 can only come from the tap.
    router->go(QStringLiteral("/rooms/1"));

    // Here the id is text, while the notification below carries a number; both have to end in a
    // room location.
    root.controller->openFromToast({{"room_id", QStringLiteral("42")}});
    QCOMPARE(router->location(), QStringLiteral("/rooms/42"));
    QCOMPARE(m_shown, 1);
    QCOMPARE(m_flashStops, 1);

    // Without a room only the window comes forward and the flashing stops.
    root.controller->openFromToast({{"room_id", QString()}});
    QCOMPARE(router->location(), QStringLiteral("/rooms/42"));
    QCOMPARE(m_shown, 2);
    QCOMPARE(m_flashStops, 2);

    // Opening from a notification only moves the router: the count of window calls stays at 2.
    root.controller->openFromNotification({{"room_id", 7}});
    QCOMPARE(router->location(), QStringLiteral("/rooms/7"));
    QCOMPARE(m_shown, 2);
}

void RootTest::overlayAfterFirstFrame()
{
    Root root = makeRoot(false);
    QVERIFY(root.view);
    // Signed out the total never changes, yet the overlay is set once the first frame is up.
    QTRY_VERIFY_WITH_TIMEOUT(m_badgeCalls >= 1, 10000);
    // 0 and not the initial -1, so the hook was given an actual total.
    QCOMPARE(m_lastBadge, qint64(0));
}

void RootTest::inputCountsAsActivityWithoutBeingTaken()
{
    Root root = makeRoot(false);
    QVERIFY(root.view);
    QTRY_VERIFY_WITH_TIMEOUT(findItem(root.view->rootObject(), "loginButton"), 10000);
    const QPoint inside(400, 400);

    // Drops whatever was counted during loading, since the checks below expect exact numbers.
    m_activity = 0;
    QTest::mouseMove(root.view.get(), inside);
    QCOMPARE(m_activity, 0); // moving without a pressed button is not activity

    QTest::mousePress(root.view.get(), Qt::LeftButton, {}, inside);
    QCOMPARE(m_activity, 1);
    QTest::mouseRelease(root.view.get(), Qt::LeftButton, {}, inside);

    // An angle delta of -120 is one wheel step down. sendEvent() delivers it at once, so the count
    // can be compared right after.
    QWheelEvent wheel(inside, root.view->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(root.view.get(), &wheel);
    // One press and one wheel step make 2, so the release in between added nothing.
    QCOMPARE(m_activity, 2);

    QTest::keyClick(root.view.get(), Qt::Key_A);
    // A key click is a press and a release; the test leaves open whether both count.
    QVERIFY(m_activity >= 3);

    // A click still reaches the controls: the sign-in button starts an attempt...
    QQuickItem *button = findItem(root.view->rootObject(), "loginButton");
    QVERIFY(button);
    // The store held no tenant either, so a successful sign-in ends on the choice of tenant and
    // not in the rooms.
    QTest::mouseClick(
        root.view.get(), Qt::LeftButton, {},
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    // ...which signs in, and the router moves on to tenant selection.
    QTRY_COMPARE_WITH_TIMEOUT(root.controller->router()->location(), QStringLiteral("/tenants"),
                              15000);
}

TAMIRO_TEST_MAIN_GUI(RootTest)
#include "tst_root.moc"
