// The narrow shell's app bar: which locations are a tab's own page (no back button) and where
// the back button leads when the router has nothing to pop.

#include "test_main.h"

#include "shell/narrow/narrow_routes.h"

using namespace tamiro;

// Feeds each location of one table to shell::isTopLevel and shell::parentPathOf and compares both
// answers with the row's. The two take the bare location string, so the rows need no router, and
// what they share is the path: the query and surplus slashes must not change either answer.
class TestNarrowRoutes : public QObject {
    Q_OBJECT
private slots:
    void backNavigation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("topLevel");
        QTest::addColumn<QString>("parent");

        QTest::newRow("root") << "/" << true << "/";
        QTest::newRow("empty") << "" << true << "/";
        QTest::newRow("rooms") << "/rooms" << true << "/rooms";
        QTest::newRow("rooms, trailing slash") << "/rooms/" << true << "/rooms";
        QTest::newRow("dm") << "/dm" << true << "/dm";
        QTest::newRow("search with query") << "/search?q=abc" << true << "/search";
        QTest::newRow("settings") << "/settings" << true << "/settings";
        QTest::newRow("tenants") << "/tenants" << true << "/tenants";
        // One segment leaves nothing to go up to, so the parent is the location itself although
        // the page is not top level.
        QTest::newRow("version is no tab") << "/version" << false << "/version";
        QTest::newRow("room") << "/rooms/12" << false << "/rooms";
        QTest::newRow("room with query") << "/rooms/12?message_id=3" << false << "/rooms";
        QTest::newRow("room's tasks") << "/rooms/12/tasks" << false << "/rooms/12";
        // Empty segments drop out before the last one is cut: rooms, 12, pinned becomes /rooms/12,
        // joined with single slashes.
        QTest::newRow("empty segments") << "//rooms//12///pinned/" << false << "/rooms/12";
        QTest::newRow("new group") << "/rooms/new" << false << "/rooms";
        QTest::newRow("query holds a path") << "/dm?next=/rooms/12" << true << "/dm";
    }
    void backNavigation()
    {
        QFETCH(QString, location);
        QFETCH(bool, topLevel);
        QFETCH(QString, parent);
        QCOMPARE(shell::isTopLevel(location), topLevel);
        QCOMPARE(shell::parentPathOf(location), parent);
    }
};

TAMIRO_TEST_MAIN_CORE(TestNarrowRoutes)
#include "test_narrow_routes.moc"
