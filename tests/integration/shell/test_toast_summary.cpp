// The toast of what one room got while the connection was lost: the messages go through the
// live toast decision one by one, and at most one toast comes out.

#include "shell/toast_decision.h"

#include "test_main.h"

#include <QJsonArray>
#include <QTest>

using namespace tamiro;
using namespace tamiro::shell;

namespace {

// Checks ToastDecision::summarize on lists of message events from a single room. Each row gives
// the events, the open room and the expected toast; the helpers build the events and rooms as
// JSON, and summarize() adds the same three rooms and a focused window to every row. This constant
// is the user on whose behalf the decision is made: it is the author of the "own" messages, the id
// in the mention lists and the ownUserId of the inputs, so the three must agree.
constexpr qint64 self = 1;

// Wraps the message in an object under "message". The author's name is the same for every userId,
// so only the id tells an own message from another's. A mention comes from mentionsMe alone: an @
// name in the body does not add to mentioned_user_ids.
QJsonObject sent(qint64 id, qint64 roomId, qint64 userId, const QString &body,
                 bool mentionsMe = false)
{
    QJsonObject message{{"id", id},
                        {"chat_room_id", roomId},
                        {"user_id", userId},
                        {"body", body},
                        {"user", QJsonObject{{"id", userId}, {"name", "鈴木 大翔"}}}};
    if (mentionsMe)
        message["mentioned_user_ids"] = QJsonArray{self};
    return {{"message", message}};
}

Room room(qint64 id, const QString &name, const QString &level)
{
    return Room::fromJson({{"id", id}, {"name", name}, {"notify_level", level}});
}

} // namespace

class TestToastSummary : public QObject {
    Q_OBJECT

private slots:
    void summarize_data()
    {
        QTest::addColumn<QList<QJsonObject>>("messages");
        QTest::addColumn<std::optional<qint64>>("openRoom");
        // Empty title: no toast.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("messageId");
        QTest::addColumn<bool>("flash");

        const QString group = QStringLiteral("[全社連絡] 鈴木 大翔");
        QTest::newRow("one message: the live toast")
            << QList<QJsonObject>{sent(10, 1, 2, "おはよう")} << std::optional<qint64>() << group
            << "おはよう"
            << "10" << false;
        // Three messages count, so the body gets the prefix with 3, while text and id come from
        // the newest, 12.
        QTest::newRow("several: one toast, the newest with the count")
            << QList<QJsonObject>{sent(10, 1, 2, "一"), sent(11, 1, 2, "二"), sent(12, 1, 2, "三")}
            << std::optional<qint64>() << group << "新着 3 件: 三"
            << "12" << false;
        // Message 11 is the user's own, which leaves 2 of 3 in the count.
        QTest::newRow("own messages do not count")
            << QList<QJsonObject>{sent(10, 1, 2, "一"), sent(11, 1, self, "自分"),
                                  sent(12, 1, 2, "三")}
            << std::optional<qint64>() << group << "新着 2 件: 三"
            << "12" << false;
        // Dropping 11 leaves one message, so the toast is that of 10, without a count.
        QTest::newRow("own message is the newest")
            << QList<QJsonObject>{sent(10, 1, 2, "一"), sent(11, 1, self, "自分")}
            << std::optional<qint64>() << group << "一"
            << "10" << false;
        // The mention is in 10 but the toast shows 11: the flash is gathered over all counted
        // messages, not taken from the newest.
        QTest::newRow("a mention among several flashes")
            << QList<QJsonObject>{sent(10, 1, 2, "@佐藤 見て", true), sent(11, 1, 2, "二")}
            << std::optional<qint64>() << group << "新着 2 件: 二"
            << "11" << true;
        // Room 4 has the level "mention", so 10 and 12 fall away and 11 stands alone, with no
        // count.
        QTest::newRow("mention level: only the mention counts")
            << QList<QJsonObject>{sent(10, 4, 2, "一"), sent(11, 4, 2, "@佐藤 確認を", true),
                                  sent(12, 4, 2, "三")}
            << std::optional<qint64>() << "[営業企画] 鈴木 大翔"
            << "@佐藤 確認を"
            << "11" << true;
        // Room 3 has the level "none", which silences even the mention in 10.
        QTest::newRow("muted room")
            << QList<QJsonObject>{sent(10, 3, 2, "一", true), sent(11, 3, 2, "二")}
            << std::optional<qint64>() << ""
            << ""
            << "" << false;
        QTest::newRow("the room the user looks at")
            << QList<QJsonObject>{sent(10, 1, 2, "一"), sent(11, 1, 2, "二")}
            << std::optional<qint64>(1) << ""
            << ""
            << "" << false;
        QTest::newRow("nothing came in") << QList<QJsonObject>{} << std::optional<qint64>() << ""
                                         << ""
                                         << "" << false;
    }

    void summarize()
    {
        QFETCH(QList<QJsonObject>, messages);
        QFETCH(std::optional<qint64>, openRoom);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, messageId);
        QFETCH(bool, flash);

        ToastDecision::Inputs inputs;
        inputs.ownUserId = self;
        inputs.rooms = {room(1, "全社連絡", "all"), room(3, "雑談", "none"),
                        room(4, "営業企画", "mention")};
        inputs.openRoomId = openRoom;
        // Focused in every row, so the open room alone decides whether the user is looking at the
        // messages.
        inputs.windowFocused = true;
        const std::optional<PlannedToast> toast = ToastDecision::summarize(messages, inputs);
        // An empty title stands for "no toast"; the remaining columns are then not compared.
        QCOMPARE(toast.has_value(), !title.isEmpty());
        if (!toast)
            return;
        QCOMPARE(toast->title, title);
        QCOMPARE(toast->body, body);
        QCOMPARE(toast->payload.value("message_id"), messageId);
        QCOMPARE(toast->flash, flash);
    }
};

TAMIRO_TEST_MAIN_CORE(TestToastSummary)
#include "test_toast_summary.moc"
