// The sign-in and tenant selection screens, loaded from the real QML with their view-models on
// a container whose services talk to an in-process devserver.

#include "account_test_support.h"
#include "qml_test_support.h"
#include "test_main.h"

#include "dev_server.h"
#include "test_mode.h"

#include "providers/auth_providers.h"
#include "routing/router_provider.h"
#include "screens/login/login_screen_state.h"
#include "screens/tenant_select/tenant_select_screen_state.h"
#include "services/auth_state_notifier.h"
#include "services/connectivity_monitor.h"
#include "services/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

using namespace tamiro;
using namespace tamiro::test;
using Mode = FakeSignInBrowser::Mode;

// Drives the two screens by real mouse clicks and checks what the items show together with the
// state behind them: the auth state, the router and the stored token. A test first sets up the
// store, the browser mode and any server failure, then builds a container, waits for the start-up
// sign-in check to settle, and only then loads a screen with its view-model. Items are looked up
// by objectName, so those names in the QML are part of the contract. The devserver is shared by
// the whole run, while the store and the browser are new for each test.
Q_DECLARE_METATYPE(FakeSignInBrowser::Mode)

namespace {

// A loopback port with nobody listening.
quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The listener closes when `probe` is destroyed on
    // return, and from then on connections to that number are refused.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool signedIn(ProviderContainer &container)
{
    const AsyncValue<AuthSnapshot> state = container.read(authStateProvider);
    // The value is tested before it is dereferenced, so a state that is loading or has no value
    // counts as not signed in.
    return !state.isLoading() && state.value() && state.value()->isSignedIn();
}

// True once the start-up check has settled, whatever the outcome: signed in, signed out or service
// unreachable. Use signedIn() to tell these apart.
bool restored(ProviderContainer &container)
{
    return !container.read(authStateProvider).isLoading();
}

} // namespace

// QtTest runs the private slots in the order declared here and calls a slot ending in `_data` to
// supply the rows for the test of the same name.
class AccountScreensTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginSignsIn();
    void loginFailureMessages_data();
    void loginFailureMessages();
    void loginBusyCannotBePressedTwice();
    void unreachableServiceKeepsSignInAndOffersRetry_data();
    void unreachableServiceKeepsSignInAndOffersRetry();

    void tenantTiles();
    void tenantListEmptyWhileSignedOut();
    void choosingTenantStoresItAndOpensRooms();
    void logoutGoesToLogin();

private:
    // Without an origin the services talk to m_server. The container shares the current m_store
    // and m_browser, so a test can prepare them beforehand and inspect them afterwards.
    std::unique_ptr<ProviderContainer> makeContainer(std::optional<QUrl> origin = std::nullopt);

    devserver::DevServer m_server;
    // The same map backs the container's MemorySecureStore: an entry inserted here is a sign-in
    // left from an earlier run, and what the services write shows up here.
    std::shared_ptr<QHash<QString, QString>> m_store;
    std::shared_ptr<FakeSignInBrowser> m_browser;
};

void AccountScreensTest::initTestCase()
{
    // A failure here makes QtTest skip all the tests, so none of them runs against a server that
    // did not start.
    QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
}

void AccountScreensTest::init()
{
    // Runs before every test and every data row, so a token or tenant stored by one row cannot
    // sign in the next.
    m_store = std::make_shared<QHash<QString, QString>>();
    m_browser = std::make_shared<FakeSignInBrowser>();
    m_server.testMode().reset();
}

void AccountScreensTest::cleanup()
{
    // QtTest calls this even when a check has ended the test early, so an injected failure does
    // not stay on the shared server.
    m_server.testMode().reset();
}

std::unique_ptr<ProviderContainer> AccountScreensTest::makeContainer(std::optional<QUrl> origin)
{
    return std::make_unique<ProviderContainer>(
        accountOverrides(origin.value_or(m_server.origin()), m_store, m_browser));
}

void AccountScreensTest::loginSignsIn()
{
    auto container = makeContainer();
    QTRY_VERIFY_WITH_TIMEOUT(restored(*container), 10000);
    auto *state = new LoginScreenState(container.get());
    auto view = loadView(QStringLiteral("screens/login/LoginScreen.qml"),
                         {{"viewModel", QVariant::fromValue(state)}});
    QVERIFY(view);
    // The view now owns the view-model. As `view` is declared after `container`, it is destroyed
    // first, and the view-model goes with it while the container it points to still exists.
    state->setParent(view.get());
    QQuickItem *root = view->rootObject();
    QCOMPARE(textOf(findItem(root, "loginLabel")), QStringLiteral("ヨルネプロジェクトでログイン"));
    QVERIFY(!isShown(findItem(root, "errorText")));
    QCOMPARE(findItem(root, "logo")->height(), 56.0);
    saveScreenshot(*view, QStringLiteral("login"));

    click(view.get(), findItem(root, "loginButton"));
    // The sign-in state and the busy flag are awaited separately, so the test does not depend on
    // which of them changes first.
    QTRY_VERIFY_WITH_TIMEOUT(signedIn(*container), 15000);
    QTRY_VERIFY(!state->busy());
    QCOMPARE(state->errorText(), QString());
    QCOMPARE(m_browser->calls(), 1);
    // The token of the sign-in is kept for the next start.
    QVERIFY(!m_store->value(TokenStorage::tokenKey).isEmpty());
}

void AccountScreensTest::loginFailureMessages_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("exchangeStatus"); // 0: the exchange answers normally
    QTest::addColumn<bool>("unreachable");
    // An empty message means that the error line must stay hidden.
    QTest::addColumn<QString>("message");

    // Closing the window is the user's own choice and not an error, hence no message.
    QTest::newRow("window closed") << Mode::Cancel << 0 << false << QString();
    QTest::newRow("provider error")
        << Mode::ProviderError << 0 << false
        << QStringLiteral("ログインに失敗しました: Exception: 認可エラー: access_denied");
    QTest::newRow("422") << Mode::SignIn << 422 << false
                         << QStringLiteral(
                                "認証に失敗しました。 少し時間をおいてから再度お試しください。");
    QTest::newRow("429") << Mode::SignIn << 429 << false
                         << QStringLiteral("試行回数が多すぎます。 数分後に再度お試しください。");
    // The 500 row expects the status in the text, whereas 422 and 429 have wording of their own.
    QTest::newRow("500") << Mode::SignIn << 500 << false
                         << QStringLiteral("ログインに失敗しました (HTTP 500)");
    QTest::newRow("unreachable")
        << Mode::CallbackOnly << 0 << true
        << QStringLiteral("サーバーに接続できません。 ネットワークを確認してください。");
}

void AccountScreensTest::loginFailureMessages()
{
    QFETCH(Mode, mode);
    QFETCH(int, exchangeStatus);
    QFETCH(bool, unreachable);
    QFETCH(QString, message);

    // The browser is shared with the container, so the mode has to be set before the click that
    // opens the window.
    m_browser->mode = mode;
    if (exchangeStatus)
        m_server.testMode().failPath(QStringLiteral("/api/mobile/auth/exchange"), exchangeStatus);
    // Left empty, the origin falls back to the devserver in makeContainer(); only the
    // "unreachable" row replaces it with a closed port.
    std::optional<QUrl> origin;
    if (unreachable)
        origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    auto container = makeContainer(origin);
    QTRY_VERIFY_WITH_TIMEOUT(restored(*container), 10000);

    auto *state = new LoginScreenState(container.get());
    auto view = loadView(QStringLiteral("screens/login/LoginScreen.qml"),
                         {{"viewModel", QVariant::fromValue(state)}});
    QVERIFY(view);
    state->setParent(view.get());
    // The spy and the log capture are both in place before the click, so nothing this attempt
    // emits is missed.
    QSignalSpy finished(state, &LoginScreenState::finished);
    LogCapture log;
    click(view.get(), findItem(view->rootObject(), "loginButton"));
    // `finished` ends the attempt in every row, the cancelled one included, so the checks below
    // look at a settled screen.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);

    QCOMPARE(state->errorText(), message);
    QVERIFY(!state->busy());
    QVERIFY(!signedIn(*container));
    QQuickItem *error = findItem(view->rootObject(), "errorText");
    // For "window closed" the message is empty and the line must be hidden; for 429 it must be
    // visible, with the text and colour checked below.
    QCOMPARE(isShown(error), !message.isEmpty());
    if (!message.isEmpty()) {
        QCOMPARE(textOf(error), message);
        QCOMPARE(error->property("color").value<QColor>(), QColor("#DC2626"));
    }
    // The button works again.
    QVERIFY(findItem(view->rootObject(), "loginButton")->isEnabled());
    // One attempt leaves exactly one "Login" line, even when the user only closed the window.
    QCOMPARE(log.linesWithTag(QStringLiteral("Login")).size(), 1);
    if (exchangeStatus == 429)
        saveScreenshot(*view, QStringLiteral("login_error"));
}

void AccountScreensTest::loginBusyCannotBePressedTwice()
{
    // Hold keeps the sign-in pending until closeHeldWindow(), which gives the test time to look at
    // the busy screen.
    m_browser->mode = Mode::Hold;
    auto container = makeContainer();
    QTRY_VERIFY_WITH_TIMEOUT(restored(*container), 10000);
    auto *state = new LoginScreenState(container.get());
    auto view = loadView(QStringLiteral("screens/login/LoginScreen.qml"),
                         {{"viewModel", QVariant::fromValue(state)}});
    QVERIFY(view);
    state->setParent(view.get());
    QQuickItem *root = view->rootObject();
    QQuickItem *button = findItem(root, "loginButton");

    click(view.get(), button);
    QTRY_VERIFY(state->busy());
    QCOMPARE(textOf(findItem(root, "loginLabel")), QStringLiteral("ログイン中..."));
    QVERIFY(!button->isEnabled());
    QVERIFY(isShown(findItem(root, "busySpinner")));
    // click() requires the item to be visible but not enabled, so this sends a real mouse press to
    // the disabled button.
    click(view.get(), button);
    state->login(); // also from code: one attempt at a time
    // Two clicks and one direct login() must add up to a single browser call.
    QTRY_COMPARE(m_browser->calls(), 1);
    saveScreenshot(*view, QStringLiteral("login_busy"));

    // The user closes the window: no message, the button is back.
    m_browser->closeHeldWindow();
    QTRY_VERIFY(!state->busy());
    QCOMPARE(state->errorText(), QString());
    QVERIFY(button->isEnabled());
    QCOMPARE(textOf(findItem(root, "loginLabel")), QStringLiteral("ヨルネプロジェクトでログイン"));
}

// Started with a stored sign-in while the service does not answer: the sign-in screen says
// so, with the address, instead of spinning or signing out; the retry button and a
// network-up announcement check again, and the stored sign-in carries on once it answers.
void AccountScreensTest::unreachableServiceKeepsSignInAndOffersRetry_data()
{
    QTest::addColumn<bool>("nobodyListening"); // else the service answers 503
    QTest::addColumn<bool>("byButton");        // else by network-up
    QTest::newRow("503, retry button") << false << true;
    QTest::newRow("503, network up") << false << false;
    QTest::newRow("connection refused") << true << true;
}

void AccountScreensTest::unreachableServiceKeepsSignInAndOffersRetry()
{
    QFETCH(bool, nobodyListening);
    QFETCH(bool, byButton);
    const QString mePath = QStringLiteral("/api/mobile/auth/me");
    // The devserver issues this token itself, so it is accepted as soon as the path answers again.
    const QString token = m_server.issueToken(QStringLiteral("ren.tanaka@example.jp"));
    m_store->insert(TokenStorage::tokenKey, token);
    QUrl origin = m_server.origin();
    if (nobodyListening)
        origin.setPort(closedPort());
    else
        m_server.testMode().failPath(mePath, 503);
    auto container = makeContainer(origin);
    QTRY_VERIFY_WITH_TIMEOUT(restored(*container), 10000);
    QVERIFY(!signedIn(*container));
    // Not being able to check the token is not a rejection: the user is not signed in, yet the
    // token must still be stored.
    QCOMPARE(m_store->value(TokenStorage::tokenKey), token);

    auto *state = new LoginScreenState(container.get());
    auto view = loadView(QStringLiteral("screens/login/LoginScreen.qml"),
                         {{"viewModel", QVariant::fromValue(state)}});
    QVERIFY(view);
    state->setParent(view.get());
    QQuickItem *root = view->rootObject();
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(origin.port());
    const QString expected = QStringLiteral("サーバー（%1）に接続できません。\nネットワークを確認し"
                                            "てください。接続できるまで自動で再試行します。")
                                 .arg(address);
    QTRY_VERIFY(isShown(findItem(root, "unreachableNotice")));
    QCOMPARE(textOf(findItem(root, "unreachableText")), expected);
    QQuickItem *retry = findItem(root, "retryButton");
    QVERIFY(retry->isEnabled());
    QCOMPARE(retry->property("text").toString(), QStringLiteral("再試行"));
    // Nothing spins: the sign-in button is ready and the error line stays for sign-in errors.
    QVERIFY(!isShown(findItem(root, "busySpinner")));
    QVERIFY(findItem(root, "loginButton")->isEnabled());
    QVERIFY(!isShown(findItem(root, "errorText")));
    if (!nobodyListening && byButton)
        saveScreenshot(*view, QStringLiteral("login_unreachable"));

    if (nobodyListening) {
        // Still nobody there: the retry fails again and the notice stays.
        LogCapture log;
        click(view.get(), retry);
        // Right after the click retrying() may still be false, so that flag alone could pass
        // before the retry has begun. The log line shows that the check ran, and the flag that it
        // is over.
        QTRY_VERIFY_WITH_TIMEOUT(!log.linesWithTag(QStringLiteral("AuthBootstrap")).isEmpty() &&
                                     !state->retrying(),
                                 10000);
        QVERIFY(isShown(findItem(root, "unreachableNotice")));
        QCOMPARE(m_store->value(TokenStorage::tokenKey), token);
        // Nothing will ever answer on this port, so the recovery steps below apply only to the 503
        // rows.
        return;
    }

    // The path has to work again before the retry is triggered, or the new check would get another
    // 503.
    m_server.testMode().clearPath(mePath);
    if (byButton)
        click(view.get(), retry);
    else
        ConnectivityMonitor::instance()->notifyReachable(QStringLiteral("network up"));
    QTRY_VERIFY_WITH_TIMEOUT(signedIn(*container), 10000);
    QTRY_VERIFY(!isShown(findItem(root, "unreachableNotice")));
    // The token is unchanged: the stored sign-in was resumed and not replaced by a new one.
    QCOMPARE(m_store->value(TokenStorage::tokenKey), token);
}

void AccountScreensTest::tenantTiles()
{
    // Nobody answers the refresh, so the tiles show exactly the tenants given here.
    auto container = makeContainer(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())));
    QTRY_VERIFY_WITH_TIMEOUT(restored(*container), 10000);
    const QString brokenLogo = QStringLiteral("http://127.0.0.1:%1/logo.png").arg(closedPort());
    // The unread counts sit around the limit of the pill: 120 is shown as "99+", 99 as "99", and 0
    // gives no pill. Only the last tenant has a logo, at an address that cannot load.
    const QJsonArray tenantsJson = QJsonDocument::fromJson(QStringLiteral(R"([
        {"code": "big", "name": "株式会社ビッグ", "role": "owner", "unread_count": 120},
        {"code": "n99", "name": "九十九商店", "role": "admin", "unread_count": 99},
        {"code": "zero", "name": "ゼロ工業", "role": "guest", "unread_count": 0,
         "logo_url": "%1"}
    ])")
                                                               .arg(brokenLogo)
                                                               .toUtf8())
                                       .array();
    QList<Tenant> tenants;
    for (const QJsonValue &value : tenantsJson)
        tenants << Tenant::fromJson(value.toObject());
    const AppUser user =
        AppUser::fromJson(QJsonObject{{"id", 1}, {"name", QStringLiteral("佐藤 陽菜")}});
    // Puts the user and tenants straight into the auth state, without a browser or a server. It
    // comes after restored(), when the start-up check has already settled.
    authStateProvider.notifier(*container)->setLoggedIn(user, tenants);

    auto *state = new TenantSelectScreenState(container.get());
    auto view = loadView(QStringLiteral("screens/tenant_select/TenantSelectScreen.qml"),
                         {{"viewModel", QVariant::fromValue(state)}});
    QVERIFY(view);
    state->setParent(view.get());
    QQuickItem *root = view->rootObject();
    QCOMPARE(textOf(findItem(root, "title")), QStringLiteral("テナント選択"));
    QCOMPARE(textOf(findItem(root, "subtitle")),
             QStringLiteral("ログインするテナントを選択してください"));
    QVERIFY(!isShown(findItem(root, "emptyText")));

    struct Expected {
        QString code, pill, chip;
        QColor chipColor, chipText, background, border;
        qreal borderWidth;
    };
    // Unread messages decide the tile: "big" and "n99" have the tinted background and the 1.2
    // border, "zero" is white with 1.0. The role decides the chip: the owner has its own colours,
    // while admin and guest share one pair and differ in the label.
    const QList<Expected> expected = {
        {"big", "99+", "オーナー", QColor("#F6EAC9"), QColor("#5E4419"), QColor("#FBF5E6"),
         QColor("#DFBE76"), 1.2},
        {"n99", "99", "管理者", QColor("#E3E8EA"), QColor("#3A4649"), QColor("#FBF5E6"),
         QColor("#DFBE76"), 1.2},
        {"zero", "", "メンバー", QColor("#E3E8EA"), QColor("#3A4649"), QColor("#FFFFFF"),
         QColor("#E3E8EA"), 1.0},
    };
    for (const Expected &e : expected) {
        QQuickItem *tile = findItem(root, QStringLiteral("tenantTile_") + e.code);
        QVERIFY2(tile, qPrintable(e.code));
        QCOMPARE(textOf(findItem(tile, "tenantHost")),
                 e.code + QStringLiteral(".tamiro.localhost"));
        // The search starts at the tile and not at the root, because the tiles use the same
        // objectNames inside and findItem() returns the first match.
        QQuickItem *pill = findItem(tile, "unreadPill");
        QCOMPARE(isShown(pill), !e.pill.isEmpty());
        if (!e.pill.isEmpty()) {
            // The label is the pill's first child item. Without children value(0) is null and
            // textOf() gives an empty string, so the comparison fails instead of crashing.
            QCOMPARE(textOf(pill->childItems().value(0)), e.pill);
            QCOMPARE(pill->property("color").value<QColor>(), QColor("#DC2626"));
        }
        QQuickItem *chip = findItem(tile, "roleChip");
        QCOMPARE(textOf(chip->childItems().value(0)), e.chip);
        QCOMPARE(chip->property("color").value<QColor>(), e.chipColor);
        QCOMPARE(chip->childItems().value(0)->property("color").value<QColor>(), e.chipText);
        QCOMPARE(tile->property("color").value<QColor>(), e.background);
        // `border` is a grouped property, so its colour and width are read through the object it
        // returns.
        QCOMPARE(tile->property("border").value<QObject *>()->property("color").value<QColor>(),
                 e.border);
        QVERIFY(
            qFuzzyCompare(tile->property("border").value<QObject *>()->property("width").toReal(),
                          e.borderWidth));
    }
    // A logo that does not load shows the building icon.
    QQuickItem *zero = findItem(root, "tenantTile_zero");
    // The image fails asynchronously, so the icon has to be waited for.
    QTRY_VERIFY_WITH_TIMEOUT(isShown(findItem(zero, "buildingIcon")), 10000);
    QVERIFY(!findItem(zero, "logoImage")->isVisible());
    saveScreenshot(*view, QStringLiteral("tenant_select"));
}

void AccountScreensTest::tenantListEmptyWhileSignedOut()
{
    auto container = makeContainer();
    QTRY_VERIFY_WITH_TIMEOUT(restored(*container), 10000);
    auto *state = new TenantSelectScreenState(container.get());
    auto view = loadView(QStringLiteral("screens/tenant_select/TenantSelectScreen.qml"),
                         {{"viewModel", QVariant::fromValue(state)}});
    QVERIFY(view);
    state->setParent(view.get());
    QQuickItem *empty = findItem(view->rootObject(), "emptyText");
    // Checked without waiting: the store is empty and the start-up check is over, so the text must
    // be there as soon as the view has loaded.
    QVERIFY(isShown(empty));
    QCOMPARE(textOf(empty), QStringLiteral("所属するテナントがありません"));
}

void AccountScreensTest::choosingTenantStoresItAndOpensRooms()
{
    // Only the token is stored, without a tenant, which is why the router must stop at /tenants
    // below.
    m_store->insert(TokenStorage::tokenKey, m_server.issueToken("hina.sato@example.jp"));
    auto container = makeContainer();
    std::shared_ptr<Router> router = container->read(routerProvider);
    QTRY_VERIFY_WITH_TIMEOUT(signedIn(*container), 10000);
    QCOMPARE(router->location(), QStringLiteral("/tenants"));

    auto *state = new TenantSelectScreenState(container.get());
    auto view = loadView(QStringLiteral("screens/tenant_select/TenantSelectScreen.qml"),
                         {{"viewModel", QVariant::fromValue(state)}});
    QVERIFY(view);
    state->setParent(view.get());
    QQuickItem *root = view->rootObject();
    QTRY_VERIFY(findItem(root, "tenantTile_acme"));
    QVERIFY(findItem(root, "tenantTile_sakura"));
    // Both lookups are repeated on every try, so the check still works if the tile is rebuilt
    // while the tenant list refreshes.
    QTRY_COMPARE(textOf(findItem(findItem(root, "tenantTile_acme"), "tenantName")),
                 QStringLiteral("株式会社アクメ"));
    saveScreenshot(*view, QStringLiteral("tenant_select_demo"));

    click(view.get(), findItem(root, "tenantTile_acme"));
    QTRY_COMPARE(router->location(), QStringLiteral("/rooms"));
    // Only the route is waited for; by the time it changes, the current tenant and the stored one
    // must already be set.
    QCOMPARE(container->read(currentTenantCodeProvider), std::optional<QString>("acme"));
    QCOMPARE(m_store->value(TokenStorage::tenantKey), QStringLiteral("acme"));
}

void AccountScreensTest::logoutGoesToLogin()
{
    m_store->insert(TokenStorage::tokenKey, m_server.issueToken("hina.sato@example.jp"));
    auto container = makeContainer();
    std::shared_ptr<Router> router = container->read(routerProvider);
    QTRY_VERIFY_WITH_TIMEOUT(signedIn(*container), 10000);

    auto *state = new TenantSelectScreenState(container.get());
    auto view = loadView(QStringLiteral("screens/tenant_select/TenantSelectScreen.qml"),
                         {{"viewModel", QVariant::fromValue(state)}});
    QVERIFY(view);
    state->setParent(view.get());
    click(view.get(), findItem(view->rootObject(), "logoutButton"));
    QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/login"), 15000);
    QVERIFY(!signedIn(*container));
    // Logging out must also remove the stored token, or the next start would sign the user in
    // again.
    QVERIFY(!m_store->contains(TokenStorage::tokenKey));
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in this .cpp and
// not in a header.
TAMIRO_TEST_MAIN_GUI(AccountScreensTest)
#include "tst_account_screens.moc"
