// The shell's small readers: the room of a location, the banner text, lenient ids.

#include "test_main.h"

#include "shell/shell_text.h"

#include <QJsonValue>

using namespace tamiro;

using OptionalId = std::optional<qint64>;
Q_DECLARE_METATYPE(OptionalId)

class TestShellText : public QObject {
    Q_OBJECT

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

    void asInt_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<OptionalId>("expected");
        QTest::newRow("integer") << QJsonValue(42) << OptionalId(42);
        QTest::newRow("decimal text") << QJsonValue("42") << OptionalId(42);
        QTest::newRow("negative text") << QJsonValue("-3") << OptionalId(-3);
        QTest::newRow("text that is no number") << QJsonValue("4x") << OptionalId();
        QTest::newRow("empty text") << QJsonValue("") << OptionalId();
        QTest::newRow("fraction truncated") << QJsonValue(7.9) << OptionalId(7);
        QTest::newRow("negative fraction truncated") << QJsonValue(-7.9) << OptionalId(-7);
        QTest::newRow("bool") << QJsonValue(true) << OptionalId();
        QTest::newRow("null") << QJsonValue() << OptionalId();
        QTest::newRow("object") << QJsonValue(QJsonObject{{"id", 1}}) << OptionalId();
        QTest::newRow("huge") << QJsonValue(1e300) << OptionalId();
    }
    void asInt()
    {
        QFETCH(QJsonValue, value);
        QFETCH(OptionalId, expected);
        QCOMPARE(shell::asInt(value), expected);
    }
};

TAMIRO_TEST_MAIN_CORE(TestShellText)
#include "test_shell_text.moc"
