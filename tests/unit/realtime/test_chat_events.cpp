// Decoding the realtime stream's application events once, for every listener: which names
// count as which event (both forms the server sends), which data makes an event count for
// nothing, and the room of a channel name.

#include "services/log.h"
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
    // Data arrives as JSON text (read straight from the text where it can be) or as a decoded
    // map (frames out of the ordinary): both must come to the same event.
    void decoding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("decoded");

        QTest::newRow("sent") << "message.sent" << QByteArray(kMessage) << true;
        QTest::newRow("sent without message")
            << "message.sent" << QByteArray(R"({"id":41})") << false;
        QTest::newRow("sent with a message that cannot be read")
            << "message.sent" << QByteArray(R"({"message":{"id":41,"body":5}})") << false;
        QTest::newRow("sent with a message that is not a map")
            << "message.sent" << QByteArray(R"({"message":[41]})") << false;
        QTest::newRow("sent twice in one map: the last counts")
            << "message.sent"
            << QByteArray(R"({"message":{"id":41,"body":5},"message":{"id":42,"body":"b"}})")
            << true;
        QTest::newRow("sent, a bad message after a good one")
            << "message.sent"
            << QByteArray(R"({"message":{"id":42,"body":"b"},"message":{"id":41,"body":5}})")
            << false;
        QTest::newRow("sent with a lone surrogate escape")
            << "message.sent" << QByteArray(R"({"message":{"id":41,"body":"a\ud83d b"}})")
            << true;
        QTest::newRow("sent, text that is not JSON")
            << "message.sent" << QByteArray(R"({"message":{"id":41})") << false;
        QTest::newRow("sent, text with more after the map")
            << "message.sent" << QByteArray(R"({"message":{"id":41}} x)") << false;
        QTest::newRow("sent, text of a list")
            << "message.sent" << QByteArray(R"([{"message":{"id":41}}])") << false;
        QTest::newRow("updated") << "MessageUpdated" << QByteArray(kMessage) << true;
        QTest::newRow("deleted") << "message.deleted" << QByteArray(R"({"message_id":41})")
                                 << true;
        QTest::newRow("deleted, id as text")
            << "message.deleted" << QByteArray(R"({"message_id":"41"})") << true;
        QTest::newRow("deleted without id") << "message.deleted" << QByteArray("{}") << false;
        QTest::newRow("reactions")
            << "reaction.toggled"
            << QByteArray(R"({"message_id":41,"reactions":[{"emoji":"👍","count":2}]})") << true;
        QTest::newRow("reactions absent: none left")
            << "reaction.toggled" << QByteArray(R"({"message_id":41})") << true;
        QTest::newRow("reactions not a list")
            << "reaction.toggled" << QByteArray(R"({"message_id":41,"reactions":"👍"})")
            << false;
        QTest::newRow("pin") << "pin.toggled"
                             << QByteArray(R"({"message_id":41,"pinned_at":"2026-12-01T09:00:00Z"})")
                             << true;
        QTest::newRow("pin without id") << "pin.toggled" << QByteArray("{}") << false;
        QTest::newRow("unread") << "tenant.unread.changed" << QByteArray("{}") << true;
        QTest::newRow("other") << "client-typing" << QByteArray(kMessage) << false;
    }
    void decoding()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(bool, decoded);
        const QString channel = QStringLiteral("private-room.2");
        const auto fromText =
            decodeChatEvent({channel, name, RealtimeEventData::fromJsonText(data)});
        const auto fromMap = decodeChatEvent(
            {channel, name, RealtimeEventData(QJsonDocument::fromJson(data).object())});
        QCOMPARE(fromText.has_value(), decoded);
        QCOMPARE(fromMap.has_value(), decoded);
        if (decoded)
            QVERIFY(*fromText == *fromMap);
    }

    // Every listener of an event decodes it; the first does it for all the copies.
    void decodedOnceForAllListeners()
    {
        const RealtimeEvent event{
            QStringLiteral("private-room.2"), QStringLiteral("message.sent"),
            RealtimeEventData::fromJsonText(R"({"message":{"id":41,"body":5}})")};
        const RealtimeEvent copy = event;
        LogCapture log;
        QVERIFY(!decodeChatEvent(event));
        QVERIFY(!decodeChatEvent(copy));
        QCOMPARE(log.linesWithTag(QStringLiteral("Realtime")).size(), 1);
    }

    void decodedValues()
    {
        const auto sent = decodeChatEvent(
            {"private-room.2", "message.sent", RealtimeEventData(json(kMessage))});
        QVERIFY(sent && std::holds_alternative<MessageSentEvent>(*sent));
        QCOMPARE(std::get<MessageSentEvent>(*sent).message.id(), 41);
        QCOMPARE(std::get<MessageSentEvent>(*sent).message.body(), QStringLiteral("こんにちは"));

        const auto reactions = decodeChatEvent(
            {"private-room.2", "reaction.toggled",
             RealtimeEventData(
                 json(R"({"message_id":"41","reactions":[{"emoji":"👍","count":2},"x"]})"))});
        QVERIFY(reactions && std::holds_alternative<ReactionToggledEvent>(*reactions));
        const auto &toggled = std::get<ReactionToggledEvent>(*reactions);
        QCOMPARE(toggled.messageId, 41);
        QCOMPARE(toggled.reactions.size(), 1);
        QCOMPARE(toggled.reactions.at(0).count(), 2);

        const auto unpinned =
            decodeChatEvent(
            {"private-room.2", "pin.toggled", RealtimeEventData(json(R"({"message_id":41})"))});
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
