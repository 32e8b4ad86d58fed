// The shell's small readers: the room of a location or of the router, the banner text.
// (Lenient ids are parseInt's, tested with the other field readers.)

#include "test_main.h"

#include "routing/router.h"
#include "shell/shell_text.h"

using namespace tamiro;

using OptionalId = std::optional<qint64>;
Q_DECLARE_METATYPE(OptionalId)

class TestShellText : public QObject {
    Q_OBJECT

    static RedirectInputs signedInWithTenant()
    {
        return {.loading = false, .signedIn = true, .hasTenants = true, .hasCurrentTenant = true};
    }

private slots:
    void extractRoomId_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<OptionalId>("expected");
        QTest::newRow("room") << "/rooms/12" << OptionalId(12);
        QTest::newRow("side page") << "/rooms/12/tasks" << OptionalId(12);
        QTest::newRow("query") << "/rooms/7?message_id=3" << OptionalId(7);
        QTest::newRow("new room form") << "/rooms/new" << OptionalId();
        QTest::newRow("list") << "/rooms" << OptionalId();
        QTest::newRow("not at the start") << "/x/rooms/5" << OptionalId();
        QTest::newRow("digits only in the query") << "/search?next=/rooms/5" << OptionalId();
        QTest::newRow("digits then letters") << "/rooms/12abc" << OptionalId(12);
        QTest::newRow("too many digits") << "/rooms/99999999999999999999999" << OptionalId();
    }
    void extractRoomId()
    {
        QFETCH(QString, location);
        QFETCH(OptionalId, expected);
        QCOMPARE(shell::extractRoomId(location), expected);
    }

    // The open room as the router sees it: the same room as the location's digits wherever a
    // page shows a room; a location that reaches no room page opens none.
    void openRoomId_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<OptionalId>("expected");
        QTest::newRow("room") << "/rooms/12" << OptionalId(12);
        QTest::newRow("side page") << "/rooms/12/tasks" << OptionalId(12);
        QTest::newRow("query") << "/rooms/7?message_id=3" << OptionalId(7);
        QTest::newRow("leading zeros") << "/rooms/007" << OptionalId(7);
        QTest::newRow("new room form") << "/rooms/new" << OptionalId();
        QTest::newRow("list") << "/rooms" << OptionalId();
        QTest::newRow("digits only in the query") << "/search?next=/rooms/5" << OptionalId();
        QTest::newRow("digits then letters: not found") << "/rooms/12abc" << OptionalId();
        QTest::newRow("unknown side page: not found") << "/rooms/12/nothing" << OptionalId();
        QTest::newRow("too many digits") << "/rooms/99999999999999999999999" << OptionalId();
    }
    void openRoomId()
    {
        QFETCH(QString, location);
        QFETCH(OptionalId, expected);
        Router router([] { return signedInWithTenant(); }, location);
        QCOMPARE(shell::openRoomId(router), expected);
        // Where a page shows a room, the location names the same one.
        if (expected)
            QCOMPARE(shell::extractRoomId(router.location()), expected);
    }

    // A page pushed over a room is what the user looks at.
    void openRoomIdOfAPushedPage()
    {
        Router router([] { return signedInWithTenant(); }, QStringLiteral("/rooms/3"));
        router.push(QStringLiteral("/search"));
        QCOMPARE(shell::openRoomId(router), OptionalId());
        router.pop();
        QCOMPARE(shell::openRoomId(router), OptionalId(3));
    }

    void trimForBanner_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("runs of whitespace") << "  a \n\n b\t\tc  "
                                            << "a b c";
        QTest::newRow("only whitespace") << " \n\t "
                                         << "";
        QTest::newRow("exactly 140") << QString(140, 'x') << QString(140, 'x');
        QTest::newRow("141") << QString(141, 'x') << QString(140, 'x') + "...";
        QTest::newRow("200 after collapsing") << QString(100, 'a') + "\n\n\n" + QString(100, 'b')
                                              << QString(100, 'a') + " " + QString(39, 'b') + "...";
        QTest::newRow("ideographic space is whitespace") << "あ\u3000い"
                                                         << "あ い";
    }
    void trimForBanner()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(shell::trimForBanner(text), expected);
    }
};

TAMIRO_TEST_MAIN_CORE(TestShellText)
#include "test_shell_text.moc"
