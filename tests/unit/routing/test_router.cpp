/*
 * Checks how a router turns a requested location and the current sign-in state into a final
 * location, a stack of pages and their parameters. The tests hand the router a callable that
 * builds its RedirectInputs from an Auth value, so one variable selects the sign-in state. They
 * then drive it through go, push, pop or refresh and read the result back through its getters.
 * Tests that change the state midway capture that variable by reference and call refresh to have
 * it evaluated again. Every test builds its own router, so no state passes from one to the next.
 */
#include "routing/router.h"

#include "test_main.h"

using namespace tamiro;

namespace {

// From SignedOut on, each state sets one flag more in inputsFor than the state before it; Loading
// stands apart with a flag of its own.
enum class Auth { Loading, SignedOut, NoTenants, NoCurrentTenant, Ready };

// Fills RedirectInputs by position, so the braces depend on the order of its fields. The first
// flag is true for Loading alone; the others come on from left to right, so NoCurrentTenant gives
// {false, true, true, false}.
RedirectInputs inputsFor(Auth auth)
{
    // There is no default label, so a compiler can warn when a new enumerator has no case.
    switch (auth) {
    case Auth::Loading:
        return {true, false, false, false};
    case Auth::SignedOut:
        return {false, false, false, false};
    case Auth::NoTenants:
        return {false, true, false, false};
    case Auth::NoCurrentTenant:
        return {false, true, true, false};
    case Auth::Ready:
        return {false, true, true, true};
    }
    // Reached only with a value outside the enumerators; it keeps every path returning something.
    return {};
}

// Keeps the order of pages(), bottom page first, so /rooms/12 reads as rooms, chat and the last
// name is the visible page.
QStringList pageNames(const Router &router)
{
    QStringList names;
    for (const RoutePage &page : router.pages())
        names.append(page.name);
    return names;
}

} // namespace

// Lets QVariant carry Auth, which the test table needs to store the column and fetch it again. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Auth)

class TestRouter : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before redirects() and then calls that slot once per row. Column names and
    // types must match the QFETCH lines there, and each row must stream its values in column
    // order.
    void redirects_data()
    {
        QTest::addColumn<Auth>("auth");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");

        // The bare root has no page of its own, so it moves on even while the state is loading;
        // the next row shows another location staying put.
        QTest::newRow("loading: / leads to tenant selection") << Auth::Loading << "/"
                                                              << "/tenants";
        QTest::newRow("loading: no redirect") << Auth::Loading << "/rooms/3"
                                              << "/rooms/3";
        QTest::newRow("signed out at /") << Auth::SignedOut << "/"
                                         << "/login";
        QTest::newRow("signed out at /rooms") << Auth::SignedOut << "/rooms"
                                              << "/login";
        QTest::newRow("signed out at /tenants") << Auth::SignedOut << "/tenants"
                                                << "/login";
        // A redirect target has to be a resting point: the rule that sends signed-out users to
        // /login must leave /login itself alone.
        QTest::newRow("signed out stays at /login") << Auth::SignedOut << "/login"
                                                    << "/login";
        // The sign-in rule comes before route matching here, so a signed-out user sees the login
        // page and not the not-found page.
        QTest::newRow("signed out at unknown") << Auth::SignedOut << "/nowhere"
                                               << "/login";
        QTest::newRow("signed in at /login") << Auth::Ready << "/login"
                                             << "/tenants";
        QTest::newRow("signed in at /") << Auth::Ready << "/"
                                        << "/tenants";
        QTest::newRow("tenant switcher stays") << Auth::Ready << "/tenants"
                                               << "/tenants";
        QTest::newRow("ready at a chat") << Auth::Ready << "/rooms/12"
                                         << "/rooms/12";
        // Without tenants, each location tried ends at /no-tenant, /login and the tenant selection
        // included, as there is nothing to select.
        QTest::newRow("no tenants at /rooms") << Auth::NoTenants << "/rooms"
                                              << "/no-tenant";
        QTest::newRow("no tenants at /tenants") << Auth::NoTenants << "/tenants"
                                                << "/no-tenant";
        QTest::newRow("no tenants at /login") << Auth::NoTenants << "/login"
                                              << "/no-tenant";
        QTest::newRow("no tenants stays") << Auth::NoTenants << "/no-tenant"
                                          << "/no-tenant";
        QTest::newRow("no current tenant at /search") << Auth::NoCurrentTenant << "/search"
                                                      << "/tenants";
        QTest::newRow("no current tenant at /") << Auth::NoCurrentTenant << "/"
                                                << "/tenants";
        // Having tenants does not force a user off /no-tenant, although /search in the same state
        // is sent to /tenants.
        QTest::newRow("no current tenant may stay at /no-tenant")
            << Auth::NoCurrentTenant << "/no-tenant"
            << "/no-tenant";
        QTest::newRow("ready may stay at /no-tenant") << Auth::Ready << "/no-tenant"
                                                      << "/no-tenant";
        // An unknown location is kept as it is; routes_data() shows that it resolves to the
        // notFound page, not to a redirect.
        QTest::newRow("ready at unknown") << Auth::Ready << "/nowhere"
                                          << "/nowhere";
    }

    void redirects()
    {
        QFETCH(Auth, auth);
        QFETCH(QString, location);
        QFETCH(QString, expected);

        // A fresh router per row, so no row depends on where the previous one ended. The state is
        // fixed for the row, hence the capture by value.
        Router router([auth] { return inputsFor(auth); });
        router.go(location);
        QCOMPARE(router.path(), expected);
    }

    void startWithoutTokenEndsAtLogin()
    {
        // Declared before the router, and so destroyed after it, because the lambda below holds a
        // reference to it.
        Auth auth = Auth::Loading;
        Router router([&auth] { return inputsFor(auth); });
        // No go() has been called yet: construction alone already leads to the tenant selection.
        QCOMPARE(router.location(), QStringLiteral("/tenants"));
        QCOMPARE(router.routeName(), QStringLiteral("tenants"));

        // Attached after construction, so that it counts only the move caused by refresh() below.
        QSignalSpy moved(&router, &Router::locationChanged);
        auth = Auth::SignedOut;
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QCOMPARE(router.refreshCount(), 1);
        // One refresh that redirects must announce one move, not one for each rule it passes.
        QCOMPARE(moved.size(), 1);
    }

    // Counterpart of the test above: when loading ends in Ready, the user remains on the tenant
    // selection and enters /rooms only through an explicit go().
    void restoredSessionStaysOnTenantSelection()
    {
        Auth auth = Auth::Loading;
        Router router([&auth] { return inputsFor(auth); });
        auth = Auth::Ready; // restore found the token and the stored tenant
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/tenants"));
        router.go(QStringLiteral("/rooms"));
        QCOMPARE(router.location(), QStringLiteral("/rooms"));
    }

    // Sign-in changes must take effect without navigation, so after the first go() the location
    // moves through refresh() alone.
    void refreshAloneRedirects()
    {
        Auth auth = Auth::Ready;
        Router router([&auth] { return inputsFor(auth); });
        router.go(QStringLiteral("/rooms/5/tasks"));

        // Nothing changed: counted, but no move.
        QSignalSpy moved(&router, &Router::locationChanged);
        router.refresh();
        QCOMPARE(moved.size(), 0);
        // Still 1 after construction and a go(): neither of them counts as a refresh.
        QCOMPARE(router.refreshCount(), 1);

        auth = Auth::NoCurrentTenant;
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/tenants"));

        auth = Auth::SignedOut; // sign-out or a 401 from anywhere
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/login"));
        // Three calls, of which two moved the router; the count follows calls, not moves.
        QCOMPARE(router.refreshCount(), 3);
    }

    // Each row pairs a location with the stack from bottom to top, the key of the top page, the
    // room id and whether the page sits in the shell. The login, noTenant and notFound rows are
    // the ones outside it.
    void routes_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("routeName");
        QTest::addColumn<QStringList>("stack");
        QTest::addColumn<QString>("pageKey");
        QTest::addColumn<QVariant>("roomId");
        QTest::addColumn<bool>("inShell");

        // An invalid QVariant, the same value QVariantMap::value returns for a missing key, so it
        // stands for "no roomId parameter".
        const QVariant none;
        QTest::newRow("login") << "/login"
                               << "login" << QStringList{"login"} << "page-/login" << none << false;
        QTest::newRow("no tenant")
            << "/no-tenant"
            << "noTenant" << QStringList{"noTenant"} << "page-/no-tenant" << none << false;
        QTest::newRow("rooms") << "/rooms"
                               << "rooms" << QStringList{"rooms"} << "page-/rooms" << none << true;
        // The slash at the end is dropped before the key is made, so both spellings share one
        // page.
        QTest::newRow("trailing slash")
            << "/rooms/"
            << "rooms" << QStringList{"rooms"} << "page-/rooms" << none << true;
        // The fixed word has to win over the room id pattern, or /rooms/new would end as notFound
        // like /rooms/abc.
        QTest::newRow("new is not a room id") << "/rooms/new"
                                              << "roomCreate" << QStringList{"rooms", "roomCreate"}
                                              << "page-/rooms/new" << none << true;
        // The chat key is built from the room id and not from the path, unlike its neighbours;
        // pageKeysDecideReuse() relies on that.
        QTest::newRow("chat") << "/rooms/12"
                              << "chat" << QStringList{"rooms", "chat"} << "page-chat-12"
                              << QVariant(qint64(12)) << true;
        QTest::newRow("pinned") << "/rooms/12/pinned"
                                << "pinned" << QStringList{"rooms", "chat", "pinned"}
                                << "page-/rooms/12/pinned" << QVariant(qint64(12)) << true;
        QTest::newRow("tasks") << "/rooms/7/tasks"
                               << "tasks" << QStringList{"rooms", "chat", "tasks"}
                               << "page-/rooms/7/tasks" << QVariant(qint64(7)) << true;
        QTest::newRow("files") << "/rooms/7/files"
                               << "files" << QStringList{"rooms", "chat", "files"}
                               << "page-/rooms/7/files" << QVariant(qint64(7)) << true;
        QTest::newRow("dm") << "/dm"
                            << "dm" << QStringList{"dm"} << "page-/dm" << none << true;
        QTest::newRow("search") << "/search"
                                << "search" << QStringList{"search"} << "page-/search" << none
                                << true;
        QTest::newRow("settings") << "/settings"
                                  << "settings" << QStringList{"settings"} << "page-/settings"
                                  << none << true;
        QTest::newRow("version") << "/version"
                                 << "version" << QStringList{"version"} << "page-/version" << none
                                 << true;
        QTest::newRow("room id not decimal")
            << "/rooms/abc"
            << "notFound" << QStringList{"notFound"} << "page-not-found" << none << false;
        // A plain integer conversion would accept -3, so the id has to be checked for digits only.
        QTest::newRow("signed room id")
            << "/rooms/-3"
            << "notFound" << QStringList{"notFound"} << "page-not-found" << none << false;
        // A bad last segment discards the whole match: the stack is notFound alone, without rooms
        // and chat below it, and no roomId is left.
        QTest::newRow("unknown below a room")
            << "/rooms/12/members"
            << "notFound" << QStringList{"notFound"} << "page-not-found" << none << false;
        QTest::newRow("unknown") << "/nowhere"
                                 << "notFound" << QStringList{"notFound"} << "page-not-found"
                                 << none << false;
    }

    void routes()
    {
        QFETCH(QString, location);
        QFETCH(QString, routeName);
        QFETCH(QStringList, stack);
        QFETCH(QString, pageKey);
        QFETCH(QVariant, roomId);
        QFETCH(bool, inShell);

        // While the sign-in state loads nothing is redirected: the table alone decides.
        Router router([] { return inputsFor(Auth::Loading); });
        router.go(location);
        QCOMPARE(router.routeName(), routeName);
        QCOMPARE(pageNames(router), stack);
        QCOMPARE(router.pageKey(), pageKey);
        QCOMPARE(router.params().value(QStringLiteral("roomId")), roomId);
        QCOMPARE(router.inShell(), inShell);
        // The last entry is the page on top. The stack comparison above has already returned on a
        // mismatch, so the list has an entry here.
        const QVariantMap top = router.pagesAsVariant().last().toMap();
        QCOMPARE(top.value(QStringLiteral("transition")).toString(),
                 inShell ? QStringLiteral("none") : QStringLiteral("default"));
        // The notFound page receives the location as it was requested, for example /rooms/abc.
        if (routeName == QLatin1String("notFound"))
            QCOMPARE(router.params().value(QStringLiteral("location")).toString(), location);
    }

    // A message id that does not parse leaves the parameter invalid but must not cost the user the
    // chat page: all rows expect the route chat for room 12.
    void chatArguments_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("messageId");

        QTest::newRow("message to focus") << "/rooms/12?message_id=345" << QVariant(qint64(345));
        QTest::newRow("not an integer") << "/rooms/12?message_id=abc" << QVariant();
        // Must be refused as a whole, not cut down to 3.
        QTest::newRow("decimal fraction") << "/rooms/12?message_id=3.5" << QVariant();
        QTest::newRow("empty") << "/rooms/12?message_id=" << QVariant();
        QTest::newRow("absent") << "/rooms/12" << QVariant();
        QTest::newRow("other parameters kept apart")
            << "/rooms/12?x=1&message_id=9" << QVariant(qint64(9));
    }

    void chatArguments()
    {
        QFETCH(QString, location);
        QFETCH(QVariant, messageId);

        Router router([] { return inputsFor(Auth::Ready); });
        router.go(location);
        QCOMPARE(router.routeName(), QStringLiteral("chat"));
        QCOMPARE(router.params().value(QStringLiteral("roomId")), QVariant(qint64(12)));
        QCOMPARE(router.params().value(QStringLiteral("messageId")), messageId);
        QCOMPARE(router.params().value(QStringLiteral("screenKey")).toString(),
                 QStringLiteral("chat-12"));
        // The query stays in the location untouched, even when its message id was refused.
        QCOMPARE(router.location(), location);
    }

    // The page key decides whether an open screen is kept. A new message_id changes the parameters
    // but not the key, while a new room changes both.
    void pageKeysDecideReuse()
    {
        Router router([] { return inputsFor(Auth::Ready); });
        router.go(QStringLiteral("/rooms/12"));
        const QString first = router.pageKey();
        router.go(QStringLiteral("/rooms/12?message_id=8"));
        QCOMPARE(router.pageKey(), first); // same room: the open screen is reused
        QCOMPARE(router.params().value(QStringLiteral("messageId")), QVariant(qint64(8)));
        router.go(QStringLiteral("/rooms/13"));
        QVERIFY(router.pageKey() != first); // another room: a new screen

        QSignalSpy moved(&router, &Router::locationChanged);
        router.go(QStringLiteral("/rooms/13"));
        QCOMPARE(moved.size(), 0); // already there
    }

    // The stack for /rooms/12/tasks is rooms, chat, tasks, so two pops lead to /rooms. With one
    // page left, a further pop changes nothing.
    void popWalksUpNestedRoutes()
    {
        Router router([] { return inputsFor(Auth::Ready); });
        router.go(QStringLiteral("/rooms/12/tasks"));
        QVERIFY(router.canPop());
        router.pop();
        QCOMPARE(router.location(), QStringLiteral("/rooms/12"));
        router.pop();
        QCOMPARE(router.location(), QStringLiteral("/rooms"));
        QVERIFY(!router.canPop());
        router.pop();
        QCOMPARE(router.location(), QStringLiteral("/rooms"));
    }

    void pushAddsOnTop()
    {
        Router router([] { return inputsFor(Auth::Ready); });
        router.go(QStringLiteral("/dm"));
        router.push(QStringLiteral("/rooms/4"));
        // Only the chat page is added, without the rooms page that go() would put below it. The
        // extra parentheses keep the preprocessor from splitting the braces at the comma.
        QCOMPARE(pageNames(router), (QStringList{"dm", "chat"}));
        QCOMPARE(router.location(), QStringLiteral("/rooms/4"));
        router.pop();
        QCOMPARE(router.location(), QStringLiteral("/dm"));
        QCOMPARE(pageNames(router), QStringList{"dm"});

        // A push that is redirected replaces the stack instead.
        Auth auth = Auth::SignedOut;
        Router signedOut([&auth] { return inputsFor(auth); });
        signedOut.push(QStringLiteral("/search"));
        // Had the push stacked the login page on top, pop() could lead back behind the sign-in.
        QCOMPARE(pageNames(signedOut), QStringList{"login"});
    }
};

TAMIRO_TEST_MAIN_CORE(TestRouter)
#include "test_router.moc"
