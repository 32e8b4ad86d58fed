// What one room event does to a list of messages: appended once, only the body and edit time
// updated, removed by id, reactions and pins replaced, and nothing for messages not held.

#include "test_main.h"

#include "screens/chat/chat_event_reducer.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace tamiro;

// Feeds one ChatEvent at a time to reduceChatEvent, along with a list of two messages, and checks
// the TimelineChange it returns: its kind, then the message or message id it carries. Nothing here
// applies a change to a list. timeline() builds an equal list on each call, so a test passes one
// copy in and reads expected values from another. The data rows carry events inside QVariant,
// hence the metatype declared first.
Q_DECLARE_METATYPE(tamiro::ChatEvent)

namespace {

// A parse failure yields an empty object, so a typo in a test's JSON shows up as a message with
// its fields missing, not as a parse error.
ChatMessage message(const char *json)
{
    return ChatMessage::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
}

// 41: pinned, with a reaction and an attachment; 42: plain.
QList<ChatMessage> timeline()
{
    // Tests refer to these by position as well as by id: at(0) is 41 and at(1) is 42, so a new
    // entry belongs at the end.
    return {
        message(R"({"id":41,"user_id":2,"body":"元の文","created_at":"2026-12-01T09:00:00Z",
                        "pinned_at":"2026-12-01T10:00:00Z","pinned_by":5,
                        "reaction_summary":[{"emoji":"👍","count":2}],
                        "attachments":[{"id":7,"original_name":"a.txt"}]})"),
        message(R"({"id":42,"user_id":1,"body":"二つ目","created_at":"2026-12-01T09:01:00Z"})")};
}

} // namespace

class TestChatEventReducer : public QObject {
    Q_OBJECT

private slots:
    // Events about messages the list does not hold, and the known message sent again.
    void nothingChanges_data()
    {
        QTest::addColumn<ChatEvent>("event");
        // Id 42 is already in the list, so appending it would show the same message twice.
        QTest::newRow("sent again") << ChatEvent(MessageSentEvent{timeline().at(1)});
        QTest::newRow("updated, unknown")
            << ChatEvent(MessageUpdatedEvent{message(R"({"id":99,"body":"x"})")});
        QTest::newRow("reactions, unknown") << ChatEvent(ReactionToggledEvent{99, {}});
        QTest::newRow("pin, unknown") << ChatEvent(PinToggledEvent{99, PinChange()});
        // This event concerns no message at all, so it must leave the list as it is.
        QTest::newRow("unread counts") << ChatEvent(TenantUnreadChangedEvent{});
    }
    void nothingChanges()
    {
        QFETCH(ChatEvent, event);
        QVERIFY(reduceChatEvent(event, timeline()).isNone());
    }

    void newMessageIsAppended()
    {
        // Id 43 is not in the list; with 41 or 42 the answer would be no change, as in the "sent
        // again" row.
        const ChatMessage fresh = message(R"({"id":43,"body":"新着"})");
        const TimelineChange change = reduceChatEvent(MessageSentEvent{fresh}, timeline());
        QCOMPARE(change.kind, TimelineChange::Kind::Append);
        QCOMPARE(change.message, fresh);
    }

    void updateTakesOnlyBodyAndEditTime()
    {
        // The update carries an empty reaction list, a null pin time and no attachments. Taking
        // over the whole received message would wipe all three from entry 41, and the checks below
        // would fail.
        const ChatMessage received = message(R"({"id":41,"body":"直した文",
            "edited_at":"2026-12-01T11:00:00Z","reaction_summary":[],"pinned_at":null})");
        const TimelineChange change = reduceChatEvent(MessageUpdatedEvent{received}, timeline());
        QCOMPARE(change.kind, TimelineChange::Kind::Replace);
        const ChatMessage &m = change.message;
        QCOMPARE(m.id(), 41);
        QCOMPARE(m.body(), std::optional<QString>(QStringLiteral("直した文")));
        QCOMPARE(m.editedAt(), received.editedAt());
        // Everything else is the entry's.
        QCOMPARE(m.reactionSummary(), timeline().at(0).reactionSummary());
        QCOMPARE(m.attachments(), timeline().at(0).attachments());
        QVERIFY(m.isPinned());
        QCOMPARE(m.pinnedBy(), std::optional<qint64>(5));
    }

    void deletionRemovesByIdEvenWhenAbsent_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::newRow("held") << qint64(42);
        // Unlike an update, reaction or pin for an unknown message, a deletion of 99 still gives
        // Remove, so the change can name an id the list does not have.
        QTest::newRow("not held") << qint64(99);
    }
    void deletionRemovesByIdEvenWhenAbsent()
    {
        QFETCH(qint64, id);
        const TimelineChange change = reduceChatEvent(MessageDeletedEvent{id}, timeline());
        QCOMPARE(change.kind, TimelineChange::Kind::Remove);
        QCOMPARE(change.messageId, id);
    }

    void reactionsAreReplacedInOrder()
    {
        // Entry 41 holds only 👍 with count 2. The result must be exactly 🎉 1, then 👍 3, so old
        // counts are not added in and the received order stands.
        const QList<ReactionSummary> reactions{
            ReactionSummary::fromJson({{"emoji", "🎉"}, {"count", 1}}),
            ReactionSummary::fromJson({{"emoji", "👍"}, {"count", 3}})};
        const TimelineChange change =
            reduceChatEvent(ReactionToggledEvent{41, reactions}, timeline());
        QCOMPARE(change.kind, TimelineChange::Kind::Replace);
        QCOMPARE(change.message.reactionSummary(), reactions);
        QCOMPARE(change.message.body(), timeline().at(0).body());
    }

    void pinChanges_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<qint64>("pinnedBy");
        // The user id alone does not make a pin: pinned_by is 5 here, yet both the pin and its
        // user are expected to go. 0 stands for no user.
        QTest::newRow("no pin time unpins") << QByteArray(R"({"pinned_by":5})") << false << 0LL;
        QTest::newRow("null pin time unpins")
            << QByteArray(R"({"pinned_at":null})") << false << 0LL;
        QTest::newRow("pinned by another")
            << QByteArray(R"({"pinned_at":"2026-12-02T10:00:00Z","pinned_by":8})") << true << 8LL;
        // A time that is present but unparsable differs from a missing one: the message stays
        // pinned with its earlier time, while the user still changes from 5 to 8.
        QTest::newRow("unreadable time keeps the pin")
            << QByteArray(R"({"pinned_at":"soon","pinned_by":8})") << true << 8LL;
    }
    void pinChanges()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, pinned);
        QFETCH(qint64, pinnedBy);
        const PinChange pin = PinChange::fromJson(QJsonDocument::fromJson(data).object());
        const TimelineChange change = reduceChatEvent(PinToggledEvent{41, pin}, timeline());
        QCOMPARE(change.kind, TimelineChange::Kind::Replace);
        QCOMPARE(change.message.isPinned(), pinned);
        QCOMPARE(change.message.pinnedBy().value_or(0), pinnedBy);
        // Picks out the unreadable-time row, the one row where the earlier pin time must survive.
        if (pinned && data.contains("soon"))
            QCOMPARE(change.message.pinnedAt(), timeline().at(0).pinnedAt());
    }

    // A list that looks its messages up some other way (the conversation's model) gets the
    // same answers.
    void lookupGivesTheSameAnswers()
    {
        const QList<ChatMessage> list = timeline();
        int lookups = 0;
        // Returning nullopt is how a lookup says that the message is not held; a hit is returned
        // as a copy.
        const MessageLookup lookup = [&](qint64 id) -> std::optional<ChatMessage> {
            ++lookups;
            for (const ChatMessage &m : list) {
                if (m.id() == id)
                    return m;
            }
            return std::nullopt;
        };
        const ChatEvent event = ReactionToggledEvent{42, {}};
        const TimelineChange viaLookup = reduceChatEvent(event, lookup);
        const TimelineChange viaList = reduceChatEvent(event, list);
        // The list overload does not touch this counter, so 1 means the reducer asked for the
        // message a single time.
        QCOMPARE(lookups, 1);
        QCOMPARE(viaLookup.kind, viaList.kind);
        QCOMPARE(viaLookup.message, viaList.message);
    }
};

TAMIRO_TEST_MAIN_CORE(TestChatEventReducer)
#include "test_chat_event_reducer.moc"
