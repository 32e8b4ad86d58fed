// Page hosting: which page a route's table gives for a location (the selector alone), and the
// host as its users load it: pages made anew for a new key, the open page moved for the same
// key, the default page, and the fallback for a missing or broken file.

#include "qml_test_support.h"
#include "test_main.h"

#include "routing/router.h"
#include "widgets/route_page_selector.h"

#include <QQmlComponent>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tamiro;
using namespace tamiro::test;

namespace {

// Tests page choice at two levels. Most tests move a Router and listen to a bare
// RoutePageSelector, which answers with loadRequested for a page to be made or updateRequested for
// new params to the open one. No host is present there, so the tests call setPageOpen() themselves
// to say whether a page exists. The last test loads a RoutePageHost from inline QML into a view
// and inspects the items it creates.
const QUrl kChatSource(QStringLiteral("qrc:/qt/qml/Tamiro/screens/chat/ChatScreen.qml"));

// The redirect inputs are constant, so the locations the tests ask for are reached as written.
// Callers declare the router before the selector or view that uses it, so it is destroyed after
// them.
std::unique_ptr<Router> signedInRouter(const QString &location)
{
    return std::make_unique<Router>(
        [] {
            return RedirectInputs{false, true, true, true};
        },
        location);
}

// A host in a view, its table written in QML as a frame would write it. `brokenPage` is the
// URL of a file that exists but does not load.
std::unique_ptr<QQuickView> hostView(Router *router, const QUrl &brokenPage)
{
    tamiro::applyApplicationSettings();
    auto view = std::make_unique<QQuickView>();
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(640, 480);
    QQmlComponent component(view->engine());
    // The chat entry's params hold the values used when the location has none; the page's own -1
    // would show a param that was never handed over. The dm entry names a file that fails to load,
    // the search entry one that does not exist, and other names fall to defaultPage.
    component.setData(R"(
import QtQuick
import Tamiro
RoutePageHost {
    id: host
    property url brokenPage
    loaderName: "testLoader"
    pages: ({
        "chat": { component: chat, params: { "roomId": 0, "messageId": 0 },
                  properties: { "note": "chat" } },
        "dm": { source: host.brokenPage, fallback: fallback },
        "search": { source: "qrc:/qt/qml/Tamiro/screens/none/Missing.qml", fallback: fallback }
    })
    defaultPage: ({ component: other })
    Component {
        id: chat
        Item {
            objectName: "chatPage"
            property int roomId: -1
            property int messageId: -1
            property string note
        }
    }
    Component { id: other; Item { objectName: "otherPage" } }
    Component { id: fallback; Item { objectName: "fallbackPage" } }
}
)",
                      QUrl(QStringLiteral("qrc:/qt/qml/Tamiro/widgets/RoutePageHostTest.qml")));
    // Initial properties are set before the bindings are first evaluated, so the pages table
    // already sees brokenPage and the host starts out with its router.
    QObject *host = component.createWithInitialProperties(
        {{"router", QVariant::fromValue<QObject *>(router)}, {"brokenPage", brokenPage}});
    if (!host) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    auto *item = qobject_cast<QQuickItem *>(host);
    // Two parents for two purposes: the QObject parent makes the view delete the host, the parent
    // item puts it in the scene.
    item->setParent(view.get());
    item->setParentItem(view->contentItem());
    // The view has no source of its own and so no root object to resize; the host gets its size
    // here.
    item->setSize(view->size());
    view->show();
    return view;
}

// Finds the one item that hostView() adds. value(0) gives null and does not fail when there is no
// child.
QQuickItem *hostOf(QQuickView &view)
{
    return view.contentItem()->childItems().value(0);
}

} // namespace

// There is no shared fixture: each test builds its own router and selector, so their order does
// not matter.
class RoutePageHostTest : public QObject {
    Q_OBJECT

private slots:
    void newKeyLoadsTheEntry();
    void sameKeyOnlyHandsOverTheParams();
    void missingSourceGoesStraightToTheFallback();
    void namesOutsideTheTableShowTheDefault();
    void shellLocationsAreOnePage();
    void nothingBeforeShow();

    void hostSwitchesPages();
};

void RoutePageHostTest::newKeyLoadsTheEntry()
{
    auto router = signedInRouter(QStringLiteral("/rooms/7?message_id=3"));
    // Plain QObjects are enough, since the selector tests only compare the pointers that come
    // back.
    QObject fallback;
    QObject shared;
    RoutePageSelector selector;
    selector.setRouterObject(router.get());
    selector.setPages(
        {{"chat", QVariantMap{{"source", kChatSource},
                              {"properties", QVariantMap{{"router", QVariant::fromValue(&shared)}}},
                              {"params", QVariantMap{{"roomId", 0}, {"messageId", 0}}},
                              {"fallback", QVariant::fromValue(&fallback)}}}});
    // The spies are attached before show(), which is the call that brings the first signal.
    QSignalSpy loads(&selector, &RoutePageSelector::loadRequested);
    QSignalSpy updates(&selector, &RoutePageSelector::updateRequested);
    selector.show();
    QCOMPARE(loads.size(), 1);
    QCOMPARE(updates.size(), 0);
    // The URL is passed on because the file is in the resources; a missing one would arrive empty,
    // as missingSourceGoesStraightToTheFallback() shows.
    QCOMPARE(loads[0][0].toUrl(), kChatSource);
    // One map carries both the entry's fixed properties and the params, with the location's values
    // put over the zeros in the table.
    const QVariantMap properties = loads[0][1].toMap();
    QCOMPARE(properties.value("roomId").toLongLong(), 7);
    QCOMPARE(properties.value("messageId").toLongLong(), 3);
    QCOMPARE(properties.value("router").value<QObject *>(), &shared);
    QCOMPARE(loads[0][2].value<QObject *>(), &fallback);
    QCOMPARE(selector.pageName(), QStringLiteral("chat"));
    // The room is part of the key but the message is not: /rooms/7 with any message_id keeps
    // page-chat-7, while /rooms/8 gets a new key.
    QCOMPARE(selector.pageKey(), QStringLiteral("page-chat-7"));

    // Another room is another page, even while one is open.
    selector.setPageOpen(true);
    router->go(QStringLiteral("/rooms/8"));
    QCOMPARE(loads.size(), 2);
    QCOMPARE(loads[1][1].toMap().value("roomId").toLongLong(), 8);
    // The 3 of the previous location is not carried over; the value is the table's again.
    QCOMPARE(loads[1][1].toMap().value("messageId").toInt(), 0); // none in the query
    QCOMPARE(updates.size(), 0);
}

void RoutePageHostTest::sameKeyOnlyHandsOverTheParams()
{
    auto router = signedInRouter(QStringLiteral("/rooms/7"));
    RoutePageSelector selector;
    selector.setRouterObject(router.get());
    selector.setPages(
        {{"chat", QVariantMap{{"source", kChatSource},
                              {"params", QVariantMap{{"roomId", 0}, {"messageId", 0}}}}}});
    QSignalSpy loads(&selector, &RoutePageSelector::loadRequested);
    QSignalSpy updates(&selector, &RoutePageSelector::updateRequested);
    selector.show();
    // An update needs an open page as well as an unchanged key. Without this call the next move
    // would ask for a load.
    selector.setPageOpen(true);

    router->go(QStringLiteral("/rooms/7?message_id=5"));
    QCOMPARE(loads.size(), 1);
    QCOMPARE(updates.size(), 1);
    // The whole map is compared, so an update carries the two params and nothing else of the
    // entry.
    QCOMPARE(updates[0][0].toMap(), (QVariantMap{{"roomId", qint64(7)}, {"messageId", qint64(5)}}));

    // No message id any more: the entry's value for it.
    router->go(QStringLiteral("/rooms/7"));
    QCOMPARE(updates.size(), 2);
    QCOMPARE(updates[1][0].toMap().value("messageId").toInt(), 0);

    // The page went away meanwhile: the same key makes it again.
    selector.setPageOpen(false);
    router->go(QStringLiteral("/rooms/7?message_id=6"));
    QCOMPARE(loads.size(), 2);
    QCOMPARE(loads[1][1].toMap().value("messageId").toLongLong(), 6);
    // Still 2: the move was answered by a load alone, not by an update as well.
    QCOMPARE(updates.size(), 2);
}

void RoutePageHostTest::missingSourceGoesStraightToTheFallback()
{
    auto router = signedInRouter(QStringLiteral("/search"));
    QObject fallback;
    RoutePageSelector selector;
    selector.setRouterObject(router.get());
    selector.setPages(
        {{"search",
          QVariantMap{{"source", QUrl(QStringLiteral("qrc:/qt/qml/Tamiro/screens/no/Such.qml"))},
                      {"fallback", QVariant::fromValue(&fallback)}}}});
    QSignalSpy loads(&selector, &RoutePageSelector::loadRequested);
    selector.show();
    QCOMPARE(loads.size(), 1);
    // The URL is dropped and the fallback arrives in the component argument, so a host is never
    // asked to try the missing file.
    QVERIFY(loads[0][0].toUrl().isEmpty());
    QCOMPARE(loads[0][2].value<QObject *>(), &fallback);
}

void RoutePageHostTest::namesOutsideTheTableShowTheDefault()
{
    auto router = signedInRouter(QStringLiteral("/settings"));
    QObject placeholder;
    RoutePageSelector selector;
    selector.setRouterObject(router.get());
    QSignalSpy loads(&selector, &RoutePageSelector::loadRequested);
    // No default: no page.
    selector.show();
    // A load is signalled even with nothing to show, its URL empty and its component invalid.
    QCOMPARE(loads.size(), 1);
    QVERIFY(loads[0][0].toUrl().isEmpty());
    QVERIFY(!loads[0][2].isValid());

    selector.setDefaultPage({{"component", QVariant::fromValue(&placeholder)}});
    router->go(QStringLiteral("/version"));
    // Setting the default and moving to /version add one load between them.
    QCOMPARE(loads.size(), 2);
    QCOMPARE(loads[1][2].value<QObject *>(), &placeholder);
    // The route's own name is kept even though the default page is what gets shown.
    QCOMPARE(selector.pageName(), QStringLiteral("version"));
}

void RoutePageHostTest::shellLocationsAreOnePage()
{
    auto router = signedInRouter(QStringLiteral("/rooms"));
    QObject shell;
    QObject tenants;
    RoutePageSelector selector;
    selector.setRouterObject(router.get());
    // Routes that count as shell locations share this one table entry and do not need entries of
    // their own.
    selector.setShellPage(QStringLiteral("shell"));
    selector.setPages({{"shell", QVariantMap{{"component", QVariant::fromValue(&shell)}}},
                       {"tenants", QVariantMap{{"component", QVariant::fromValue(&tenants)}}}});
    QSignalSpy loads(&selector, &RoutePageSelector::loadRequested);
    QSignalSpy updates(&selector, &RoutePageSelector::updateRequested);
    selector.show();
    selector.setPageOpen(true);
    // Four locations with different names and rooms, yet none causes a load or an update, because
    // their key stays the same.
    for (const char *location : {"/rooms/3", "/dm", "/rooms/3/tasks", "/settings"})
        router->go(QString::fromLatin1(location));
    QCOMPARE(loads.size(), 1);
    QCOMPARE(loads[0][2].value<QObject *>(), &shell);
    QCOMPARE(updates.size(), 0);
    // The bare entry name, with no room in it; a chat page outside a shell would have a key such
    // as page-chat-3.
    QCOMPARE(selector.pageKey(), QStringLiteral("shell"));

    // Not a shell location, so its own entry is used and the key changes.
    router->go(QStringLiteral("/tenants"));
    QCOMPARE(loads.size(), 2);
    QCOMPARE(loads[1][2].value<QObject *>(), &tenants);
}

void RoutePageHostTest::nothingBeforeShow()
{
    auto router = signedInRouter(QStringLiteral("/rooms"));
    RoutePageSelector selector;
    selector.setRouterObject(router.get());
    QSignalSpy loads(&selector, &RoutePageSelector::loadRequested);
    // A move before show() is not queued: the single load afterwards is for /dm, not for the
    // starting /rooms.
    router->go(QStringLiteral("/dm"));
    QCOMPARE(loads.size(), 0);
    selector.show();
    QCOMPARE(loads.size(), 1);
    QCOMPARE(selector.pageName(), QStringLiteral("dm"));
}

void RoutePageHostTest::hostSwitchesPages()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("Broken.qml"));
    {
        // The inner scope closes the file, so its text is on disk before the engine reads it.
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Valid syntax, but Item has no such property, so the file is found and then fails to
        // load.
        file.write("import QtQuick\nItem { notAProperty: 1 }\n");
    }
    auto router = signedInRouter(QStringLiteral("/rooms/7?message_id=3"));
    auto view = hostView(router.get(), QUrl::fromLocalFile(broken));
    QVERIFY(view);
    QQuickItem *host = hostOf(*view);
    QVERIFY(findItem(host, "testLoader"));

    // Read without waiting: the first page is made while the host itself is being created.
    auto *chat = host->property("item").value<QQuickItem *>();
    QVERIFY(chat);
    QCOMPARE(chat->objectName(), QStringLiteral("chatPage"));
    QCOMPARE(chat->property("roomId").toInt(), 7);
    QCOMPARE(chat->property("messageId").toInt(), 3);
    QCOMPARE(chat->property("note").toString(), QStringLiteral("chat"));
    QCOMPARE(chat->size(), host->size());

    // The same room with another message: the same page, moved.
    router->go(QStringLiteral("/rooms/7?message_id=9"));
    // The same pointer shows that the page was kept and not made again with equal values.
    QCOMPARE(host->property("item").value<QQuickItem *>(), chat);
    QCOMPARE(chat->property("messageId").toInt(), 9);

    // Another room: a new page.
    router->go(QStringLiteral("/rooms/8"));
    // The old page may be deleted by now, so chat is only compared here and not read until the
    // next line replaces it.
    QTRY_VERIFY(host->property("item").value<QQuickItem *>() != chat);
    chat = host->property("item").value<QQuickItem *>();
    QCOMPARE(chat->property("roomId").toInt(), 8);
    QCOMPARE(chat->property("messageId").toInt(), 0);

    router->go(QStringLiteral("/settings"));
    QCOMPARE(host->property("item").value<QQuickItem *>()->objectName(),
             QStringLiteral("otherPage"));
    QCOMPARE(host->property("pageName").toString(), QStringLiteral("settings"));

    // A file that fails to load, and one that is not there: the fallback either way.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Broken\\.qml"));
    // The test fails if the announced warning never comes, so this also shows that the broken file
    // was tried before the fallback appeared.
    router->go(QStringLiteral("/dm"));
    QCOMPARE(host->property("item").value<QQuickItem *>()->objectName(),
             QStringLiteral("fallbackPage"));
    router->go(QStringLiteral("/search"));
    QCOMPARE(host->property("item").value<QQuickItem *>()->objectName(),
             QStringLiteral("fallbackPage"));
    // Both entries use the same fallback, so the object name alone cannot tell them apart; the
    // page name shows that the host moved on to search.
    QCOMPARE(host->property("pageName").toString(), QStringLiteral("search"));
}

TAMIRO_TEST_MAIN_GUI(RoutePageHostTest)
#include "tst_route_page_host.moc"
