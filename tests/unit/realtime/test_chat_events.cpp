// Decoding the realtime stream's application events once, for every listener: which names
// count as which event (both forms the server sends), which data makes an event count for
// nothing, and the room of a channel name.

#include "services/realtime/chat_event.h"
#include "services/realtime/realtime_event.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace tamiro;

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

const char *kMessage = R"({"message":{"id":41,"room_id":2,"body":"こんにちは",
    "created_at":"2026-12-01T09:00:00+09:00","user":{"id":5,"name":"鈴木"}}})";

} // namespace

class TestChatEvents : public QObject {
    Q_OBJECT

private slots:
    void kindByEnding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        const auto add = [](const char *name, ChatEventKind kind) {
            QTest::newRow(name) << QString::fromUtf8(name) << int(kind);
        };
        add("message.sent", ChatEventKind::MessageSent);
        add("App\\Events\\Chat\\MessageSent", ChatEventKind::MessageSent);
        add("message.updated", ChatEventKind::MessageUpdated);
        add("App\\Events\\Chat\\MessageUpdated", ChatEventKind::MessageUpdated);
        add("message.deleted", ChatEventKind::MessageDeleted);
        add("MessageDeleted", ChatEventKind::MessageDeleted);
        add("reaction.toggled", ChatEventKind::ReactionToggled);
        add("App\\Events\\Chat\\PinToggled", ChatEventKind::PinToggled);
        add("tenant.unread.changed", ChatEventKind::TenantUnreadChanged);
        add("App\\Events\\TenantUnreadChanged", ChatEventKind::TenantUnreadChanged);
        add("message.sent.later", ChatEventKind::Other);
        add("MessageSentx", ChatEventKind::Other);
        add("pusher:subscription_succeeded", ChatEventKind::Other);
        add("", ChatEventKind::Other);
    }
    void kindByEnding()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QCOMPARE(int(chatEventKind(name)), kind);
        QCOMPARE(int(RealtimeEvent{QStringLiteral("private-room.2"), name, {}}.kind()), kind);
    }

    // What each event carries once decoded, and the data that makes it count for nothing.
    void decoding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<bool>("decoded");

        QTest::newRow("sent") << "message.sent" << json(kMessage) << true;
        QTest::newRow("sent without message") << "message.sent" << json(R"({"id":41})") << false;
        QTest::newRow("sent with a message that cannot be read")
            << "message.sent" << json(R"({"message":{"id":41,"body":5}})") << false;
        QTest::newRow("updated") << "MessageUpdated" << json(kMessage) << true;
        QTest::newRow("deleted") << "message.deleted" << json(R"({"message_id":41})") << true;
        QTest::newRow("deleted, id as text")
            << "message.deleted" << json(R"({"message_id":"41"})") << true;
        QTest::newRow("deleted without id") << "message.deleted" << json("{}") << false;
        QTest::newRow("reactions")
            << "reaction.toggled"
            << json(R"({"message_id":41,"reactions":[{"emoji":"👍","count":2}]})") << true;
        QTest::newRow("reactions absent: none left")
            << "reaction.toggled" << json(R"({"message_id":41})") << true;
        QTest::newRow("reactions not a list")
            << "reaction.toggled" << json(R"({"message_id":41,"reactions":"👍"})") << false;
        QTest::newRow("pin") << "pin.toggled"
                             << json(R"({"message_id":41,"pinned_at":"2026-12-01T09:00:00Z"})")
                             << true;
        QTest::newRow("pin without id") << "pin.toggled" << json("{}") << false;
        QTest::newRow("unread") << "tenant.unread.changed" << json("{}") << true;
        QTest::newRow("other") << "client-typing" << json(kMessage) << false;
    }
    void decoding()
    {
        QFETCH(QString, name);
        QFETCH(QJsonObject, data);
        QFETCH(bool, decoded);
        const auto event = decodeChatEvent({QStringLiteral("private-room.2"), name, data});
        QCOMPARE(event.has_value(), decoded);
    }

    void decodedValues()
    {
        const auto sent = decodeChatEvent({"private-room.2", "message.sent", json(kMessage)});
        QVERIFY(sent && std::holds_alternative<MessageSentEvent>(*sent));
        QCOMPARE(std::get<MessageSentEvent>(*sent).message.id(), 41);
        QCOMPARE(std::get<MessageSentEvent>(*sent).message.body(), QStringLiteral("こんにちは"));

        const auto reactions = decodeChatEvent(
            {"private-room.2", "reaction.toggled",
             json(R"({"message_id":"41","reactions":[{"emoji":"👍","count":2},"x"]})")});
        QVERIFY(reactions && std::holds_alternative<ReactionToggledEvent>(*reactions));
        const auto &toggled = std::get<ReactionToggledEvent>(*reactions);
        QCOMPARE(toggled.messageId, 41);
        QCOMPARE(toggled.reactions.size(), 1);
        QCOMPARE(toggled.reactions.at(0).count(), 2);

        const auto unpinned =
            decodeChatEvent({"private-room.2", "pin.toggled", json(R"({"message_id":41})")});
        QVERIFY(unpinned && std::holds_alternative<PinToggledEvent>(*unpinned));
        QVERIFY(std::get<PinToggledEvent>(*unpinned).pin.unpins());
    }

    // No (or a null) pin time unpins; an unreadable one keeps the time the message had.
    void pinChange()
    {
        const ChatMessage pinned =
            ChatMessage::fromJson(json(R"({"id":1,"created_at":"2026-12-01T09:00:00Z",
                "pinned_at":"2026-12-01T10:00:00Z","pinned_by":5})"));
        QVERIFY(pinned.isPinned());

        QVERIFY(!PinChange::fromJson(json(R"({"pinned_at":null})")).applyTo(pinned).isPinned());
        QVERIFY(!PinChange::fromJson({}).applyTo(pinned).isPinned());

        const ChatMessage unreadable =
            PinChange::fromJson(json(R"({"pinned_at":"soon","pinned_by":7})")).applyTo(pinned);
        QCOMPARE(unreadable.pinnedAt(), pinned.pinnedAt());
        QCOMPARE(unreadable.pinnedBy(), std::optional<qint64>(7));

        const ChatMessage repinned =
            PinChange::fromJson(json(R"({"pinned_at":"2026-12-02T10:00:00Z","pinned_by":"8"})"))
                .applyTo(pinned);
        QCOMPARE(repinned.pinnedAt()->toUTC(),
                 QDateTime(QDate(2026, 12, 2), QTime(10, 0), Qt::UTC));
        QCOMPARE(repinned.pinnedBy(), std::optional<qint64>(8));
    }

    void roomOfChannel_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<qint64>("room");
        QTest::newRow("room") << "private-room.12" << qint64(12);
        QTest::newRow("user channel") << "private-user.12" << qint64(0);
        QTest::newRow("presence") << "presence-online" << qint64(0);
        QTest::newRow("no id") << "private-room." << qint64(0);
        QTest::newRow("not digits") << "private-room.12a" << qint64(0);
        QTest::newRow("sign") << "private-room.-3" << qint64(0);
        QTest::newRow("full-width digits") << "private-room.１２" << qint64(0);
    }
    void roomOfChannel()
    {
        QFETCH(QString, channel);
        QFETCH(qint64, room);
        QCOMPARE(roomIdOfChannel(channel).value_or(0), room);
    }
};

TAMIRO_TEST_MAIN_CORE(TestChatEvents)
#include "test_chat_events.moc"
