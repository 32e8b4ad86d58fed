/*
 * Checks how chat messages with their nested records, message pages and read receipts are read
 * from JSON, and how copyWith derives one message from another. In a message, ids, counts, flags
 * and times are lenient: what cannot be read becomes zero, false or nothing. Text fields are
 * strict, and a value of another type throws with the class and field name. A nested value of the
 * wrong shape is dropped without an error. Most tests use small literals, some in tables filled by
 * _data slots; one reads a stored page of fifty messages.
 */
#include "json_literal.h"
#include "models/json_read_error.h"
#include "models/message_page.h"
#include "models/read_receipt.h"
#include "test_main.h"

#include <QFile>

using namespace tamiro;

namespace {

ChatMessage message(const QByteArray &json)
{
    return ChatMessage::fromJson(jsonObject(json));
}

// Year and month are fixed to December 2026, where the times compared with it lie, so calls name
// only the day and the time.
QDateTime utc(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second), Qt::UTC);
}

} // namespace

class TestMessageRecords : public QObject {
    Q_OBJECT
private slots:
    void defaultsOfAnEmptyMap()
    {
        // No member is required, not even the id, which becomes 0. This differs from AppUser,
        // where a missing id throws.
        const ChatMessage m = ChatMessage::fromJson(QJsonObject());
        QCOMPARE(m.id(), 0);
        QCOMPARE(m.chatRoomId(), 0);
        QCOMPARE(m.userId(), 0);
        QCOMPARE(m.type(), QStringLiteral("normal"));
        QVERIFY(!m.isSystem());
        QVERIFY(!m.user());
        QVERIFY(!m.body());
        QVERIFY(m.attachments().isEmpty());
        QVERIFY(m.mentions().isEmpty());
        QVERIFY(m.reactionSummary().isEmpty());
        QVERIFY(!m.quotedMessage());
        QVERIFY(!m.poll());
        QVERIFY(m.linkPreviews().isEmpty());
        QVERIFY(!m.editedAt() && !m.pinnedAt() && !m.pinnedBy() && !m.createdAt() &&
                !m.updatedAt());
    }

    void lenientNumbersAndTimes()
    {
        // One message mixes the conversions: text "41" gives 41, 3.9 is cut to 3 and true gives 0.
        // Times that are empty, not a date or a number leave the optional empty.
        const ChatMessage m = message(R"({"id":"41","chat_room_id":3.9,"user_id":true,
            "pinned_by":"12","pinned_at":"2026-12-14T09:00:00Z","edited_at":"",
            "created_at":"bad","updated_at":42})");
        QCOMPARE(m.id(), 41);
        QCOMPARE(m.chatRoomId(), 3);
        QCOMPARE(m.userId(), 0);
        QCOMPARE(m.pinnedBy(), std::optional<qint64>(12));
        QVERIFY(m.isPinned());
        QCOMPARE(m.pinnedAt()->toUTC(), utc(14, 9, 0));
        QVERIFY(!m.editedAt());
        QVERIFY(!m.createdAt());
        QVERIFY(!m.updatedAt());
    }

    void systemType()
    {
        QVERIFY(message(R"({"type":"system"})").isSystem());
        // A null type is treated like an absent one and becomes "normal", so it cannot turn a
        // message into a system line.
        QVERIFY(!message(R"({"type":null})").isSystem());
        QCOMPARE(message(R"({"type":null})").type(), QStringLiteral("normal"));
    }

    void strictFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The rows below may pass plain literals, because QTest stores a const char * as a
        // QString, which is the declared column type.
        QTest::addColumn<QString>("error");
        QTest::newRow("type as number")
            << QByteArray(R"({"type":1})") << "ChatMessage.type: expected a string or null";
        QTest::newRow("body as list")
            << QByteArray(R"({"body":["x"]})") << "ChatMessage.body: expected a string or null";
        // A failure in a nested record carries the name of that record's own class, not the path
        // from the message, so this is MessageUser.name and not a field of ChatMessage.
        QTest::newRow("author name as number") << QByteArray(R"({"user":{"name":5}})")
                                               << "MessageUser.name: expected a string or null";
        QTest::newRow("attachment path as number")
            << QByteArray(R"({"attachments":[{"path":5}]})")
            << "MessageAttachment.path: expected a string or null";
        QTest::newRow("attachment name as map")
            << QByteArray(R"({"attachments":[{"original_name":{}}]})")
            << "MessageAttachment.original_name: expected a string or null";
        QTest::newRow("quote body as number") << QByteArray(R"({"quoted_message":{"body":1}})")
                                              << "QuotedMessage.body: expected a string or null";
        QTest::newRow("preview title as bool")
            << QByteArray(R"({"link_previews":[{"url":"u","title":true}]})")
            << "LinkPreview.title: expected a string or null";
        QTest::newRow("reaction emoji as number")
            << QByteArray(R"({"reaction_summary":[{"emoji":1}]})")
            << "ReactionSummary.emoji: expected a string or null";
        QTest::newRow("poll question as number") << QByteArray(R"({"poll":{"question":1}})")
                                                 << "Poll.question: expected a string or null";
    }
    void strictFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        const QJsonObject object = jsonObject(json);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, ChatMessage::fromJson(object));
        QCOMPARE(failureOf([&] { ChatMessage::fromJson(object); }), error);
    }

    // Members a message does not read, however their names sort among the ones it does,
    // change nothing: each field is found, and only its own member is taken for it.
    void unknownMembersChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("plain");
        // Holds a value for each field a message reads; a field added to ChatMessage should be
        // added here too, or a mix-up with it would go unnoticed.
        const QByteArray full =
            R"({"id":7,"chat_room_id":3,"user_id":2,"type":"system","body":"b",
            "user":{"name":"n","is_bot":true},"attachments":[{"id":1,"original_name":"a.png"}],
            "mentions":[2],"reaction_summary":[{"emoji":"👍","count":2}],
            "quoted_message":{"body":"q"},"poll":{"id":9,"question":"?","options":["x"]},
            "link_previews":[{"url":"u","title":"t"}],"edited_at":"2026-12-14T09:00:00Z",
            "pinned_at":"2026-12-14T09:01:00Z","pinned_by":2,
            "created_at":"2026-12-14T08:00:00Z","updated_at":"2026-12-14T08:30:00Z"})";
        const auto with = [&](const QByteArray &extra) {
            // Puts the extra members right after the opening brace: `{"id":7` becomes
            // `{"aaa":1,"id":7`. The copy is needed because insert changes the array in place.
            // QJsonObject orders members by name, so the names decide where they land, not this
            // position.
            return QByteArray(full).insert(1, extra + ',');
        };
        QTest::newRow("names before and after all") << with(R"("aaa":1,"zzz":{"id":99})") << full;
        // These names sort close to the ones that are read, "id2" right after "id" for instance,
        // and hold values that would change the message if taken for them.
        QTest::newRow("names next to the read ones")
            << with(R"("id2":5,"ids":[1],"user_ids":[8],"users":{"name":"x"},"types":"normal")")
            << full;
        // Each of these names is the beginning of a real one. Matching by prefix would let
        // "pinned" stand in for pinned_at, or "us" for user.
        QTest::newRow("prefixes of read names")
            << with(R"("i":1,"us":2,"bod":"x","pinned":true,"created":"2026-12-01T00:00:00Z")")
            << full;
        QTest::newRow("empty and non-ASCII names") << with(R"("":1,"本文":"x","ïd":3)") << full;
        // Names that mean something inside a reaction, a poll or a preview must have no effect on
        // the message itself.
        QTest::newRow("names of nested fields at the top")
            << with(R"("name":"x","emoji":"y","question":"z","url":"w","count":4)") << full;
        QTest::newRow("only unknown members")
            << QByteArray(R"({"foo":1,"bar":[1],"baz":{"id":3}})") << QByteArray("{}");
    }
    void unknownMembersChangeNothing()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, plain);
        const ChatMessage expected = message(plain);
        // Compares whole messages, so a change in any field that equality covers fails the row.
        QCOMPARE(message(json), expected);
        if (plain != "{}") // the fixture reads every field, so the comparison has teeth
            QVERIFY(expected.user() && expected.poll() && expected.quotedMessage() &&
                    !expected.linkPreviews().isEmpty() && expected.isPinned());
    }

    // With several odd strict fields, the one reported is the first in a fixed order, not
    // the first in the order of member names.
    void firstOddFieldIsReported_data()
    {
        // The rows together fix this order: type and author before body, body before attachments,
        // attachments before reactions and quote, quote before poll and previews. They leave open
        // which of type and author comes first, or of poll and previews.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        // By name, body sorts before type, so a reader that walked the members in their stored
        // order would report body here.
        QTest::newRow("type before body") << QByteArray(R"({"body":1,"type":2})")
                                          << "ChatMessage.type: expected a string or null";
        QTest::newRow("author before body") << QByteArray(R"({"body":1,"user":{"name":2}})")
                                            << "MessageUser.name: expected a string or null";
        QTest::newRow("body before attachments")
            << QByteArray(R"({"attachments":[{"path":1}],"body":[]})")
            << "ChatMessage.body: expected a string or null";
        QTest::newRow("attachments before reactions and quote")
            << QByteArray(R"({"attachments":[{"path":1}],"reaction_summary":[{"emoji":1}],
                "quoted_message":{"body":1}})")
            << "MessageAttachment.path: expected a string or null";
        QTest::newRow("quote before poll and previews")
            << QByteArray(R"({"link_previews":[{"url":"u","title":1}],"poll":{"question":1},
                "quoted_message":{"body":1}})")
            << "QuotedMessage.body: expected a string or null";
    }
    void firstOddFieldIsReported()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        const QJsonObject object = jsonObject(json);
        QCOMPARE(failureOf([&] { ChatMessage::fromJson(object); }), error);
    }

    void mentions_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<qint64>>("expected");
        // Three forms give an id: a number, a numeric text and a map with mentioned_user_id. The 0
        // and the "x", which reads as 0, are dropped because only positive ids are kept.
        QTest::newRow("mixed forms")
            << QByteArray(R"([3,"4",{"mentioned_user_id":5},0,"x"])") << QList<qint64>{3, 4, 5};
        QTest::newRow("duplicates stay") << QByteArray("[7,7]") << QList<qint64>{7, 7};
        // -2 is dropped for its sign, 9.8 is cut to 9, and the id inside the map may itself be
        // text.
        QTest::newRow("negative and float")
            << QByteArray(R"([-2,9.8,{"mentioned_user_id":"6"}])") << QList<qint64>{9, 6};
        // Only mentioned_user_id is looked up in a map, so user_id does not count, and a nested
        // list is not searched.
        QTest::newRow("map without id")
            << QByteArray(R"([{"user_id":5},null,[1]])") << QList<qint64>{};
        // The map form is accepted as an entry of the list but not in place of the list.
        QTest::newRow("a map") << QByteArray(R"({"mentioned_user_id":5})") << QList<qint64>{};
        QTest::newRow("a text") << QByteArray(R"("@u12")") << QList<qint64>{};
    }
    void mentions()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(message("{\"mentions\":" + json + "}").mentions(), expected);
    }

    void attachments()
    {
        // Entries that are not maps disappear and the rest close up: of five entries three remain,
        // and id 2 moves from position 3 to index 1. An index in the result is therefore no index
        // into the JSON list.
        const ChatMessage m = message(R"({"attachments":[
            {"id":1,"original_name":"a.png","mime_type":"IMAGE/PNG","size_bytes":"2048","message_id":9,"path":"p"},
            "not a map", null,
            {"id":2,"original_name":null,"mime_type":null,"size_bytes":1.5},
            {"id":3,"original_name":"b.pdf","mime_type":"application/pdf"}], "user":"someone"})");
        QCOMPARE(m.attachments().size(), 3);
        const MessageAttachment image = m.attachments().at(0);
        QCOMPARE(image.id(), 1);
        QCOMPARE(image.originalName(), QStringLiteral("a.png"));
        QCOMPARE(image.sizeBytes(), 2048);
        // The type is sent as "IMAGE/PNG", so the image check must ignore case.
        QVERIFY(image.isImage());
        QCOMPARE(m.attachments().at(1).originalName(), QString());
        QCOMPARE(m.attachments().at(1).sizeBytes(), 1);
        // A null type means no image; the type is not guessed from the file name.
        QVERIFY(!m.attachments().at(1).isImage());
        QVERIFY(!m.attachments().at(2).isImage());
        QCOMPARE(m.attachments().at(2).id(), 3);
        // A user that is not a map is no user rather than a failure.
        QVERIFY(!m.user());
    }

    // A preview is kept when it has a non-empty url and at least one of title, description or
    // image. A site name alone is too little to show, and an empty title counts as none.
    void linkPreviewFilter_data()
    {
        QTest::addColumn<QByteArray>("preview");
        QTest::addColumn<bool>("kept");
        QTest::newRow("url and only an empty title")
            << QByteArray(R"({"url":"https:\/\/a","title":""})") << false;
        QTest::newRow("title without url") << QByteArray(R"({"title":"T"})") << false;
        QTest::newRow("empty url with title") << QByteArray(R"({"url":"","title":"T"})") << false;
        QTest::newRow("url and image")
            << QByteArray(R"({"url":"https:\/\/a","image":"https:\/\/a/i.png"})") << true;
        QTest::newRow("url and description")
            << QByteArray(R"({"url":"https:\/\/a","description":"D"})") << true;
        QTest::newRow("url and site name only")
            << QByteArray(R"({"url":"https:\/\/a","site_name":"S"})") << false;
        QTest::newRow("not a map") << QByteArray(R"("https:\/\/a")") << false;
    }
    void linkPreviewFilter()
    {
        QFETCH(QByteArray, preview);
        QFETCH(bool, kept);
        // A valid preview follows the one under test, so the expected size is 2 or 1, and the
        // check of the last url proves that a dropped entry does not end the reading.
        const ChatMessage m =
            message("{\"link_previews\":[" + preview + R"(,{"url":"https:\/\/z","title":"Z"}]})");
        QCOMPARE(m.linkPreviews().size(), kept ? 2 : 1);
        QCOMPARE(m.linkPreviews().last().url(), QStringLiteral("https://z"));
    }

    void reactions()
    {
        const ChatMessage m = message(R"({"reaction_summary":[
            {"emoji":"👍","count":"3","user_ids":[1,"2",0]}, 5, {"count":null}]})");
        // The bare 5 is skipped, but the map without an emoji stays, with empty text and a count
        // of 0. Code using the list has to cope with such an entry.
        QCOMPARE(m.reactionSummary().size(), 2);
        QCOMPARE(m.reactionSummary().at(0).emoji(), QStringLiteral("👍"));
        QCOMPARE(m.reactionSummary().at(0).count(), 3);
        QCOMPARE(m.reactionSummary().at(1).emoji(), QString());
        QCOMPARE(m.reactionSummary().at(1).count(), 0);
    }

    void quotedMessage()
    {
        // The unreadable id and room id do not cost the quote its body or author. The flag is
        // lenient too: the text "yes" counts as true.
        const ChatMessage m = message(R"({"quoted_message":{"id":"x","chat_room_id":[],
            "body":"元の発言","user":{"id":7,"name":"田中","is_bot":"yes"}}})");
        QVERIFY(m.quotedMessage());
        QCOMPARE(m.quotedMessage()->body(), std::optional(QStringLiteral("元の発言")));
        QCOMPARE(m.quotedMessage()->user()->name(), QStringLiteral("田中"));
        QVERIFY(m.quotedMessage()->user()->isBot());
        QVERIFY(!message(R"({"quoted_message":"x"})").quotedMessage());
        // A user that is no map is left out of the quote, while the quote itself stays.
        QVERIFY(!message(R"({"quoted_message":{"user":1}})").quotedMessage()->user());
    }

    void pollFields()
    {
        const ChatMessage m = message(R"({"poll":{"id":"55","question":"いつ?",
            "options":["A",2,2.5,true,null,{"k":1}],"multiple":"1","closes_at":"2026-12-17T09:00:00Z"}})");
        QVERIFY(m.poll());
        const Poll poll = *m.poll();
        QCOMPARE(poll.id(), 55);
        QCOMPARE(poll.question(), QStringLiteral("いつ?"));
        // Every option is turned into text, even null and a map, which becomes compact JSON.
        // Dropping one would shift those behind it away from the tally, which refers to options by
        // index.
        QCOMPARE(poll.options(), QStringList({"A", "2", "2.5", "true", "null", R"({"k":1})"}));
        QVERIFY(poll.multiple());
        QCOMPARE(poll.closesAt()->toUTC(), utc(17, 9, 0));
        QVERIFY(poll.tally().isEmpty());
        // Options in one text are not split at commas; anything but a list gives no options, and
        // the poll is still kept.
        QVERIFY(message(R"({"poll":{"options":"A,B"}})").poll()->options().isEmpty());
        QVERIFY(!message(R"({"poll":[1]})").poll());
    }

    // A tally comes as a list, where the position is the option index, or as a map, where the key
    // is. Both end up keyed by number, and keys that are not numbers or are negative are dropped.
    void tally_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<qint64>>("indexes");
        QTest::addColumn<QList<qint64>>("counts");
        QTest::newRow("list of two maps") << QByteArray(R"([{"count":2},{"count":1}])")
                                          << QList<qint64>{0, 1} << QList<qint64>{2, 1};
        QTest::newRow("map with keys 0, 2 and x")
            << QByteArray(R"({"0":{"count":4},"2":{"count":"5"},"x":{"count":6}})")
            << QList<qint64>{0, 2} << QList<qint64>{4, 5};
        // The skipped entry still uses up its position: the third one keeps index 2 and does not
        // slide to 1, so its votes stay with the right option.
        QTest::newRow("entry not a map is skipped") << QByteArray(R"([{"count":1},3,{"count":2}])")
                                                    << QList<qint64>{0, 2} << QList<qint64>{1, 2};
        QTest::newRow("negative key skipped") << QByteArray(R"({"-1":{"count":1},"1":{"count":2}})")
                                              << QList<qint64>{1} << QList<qint64>{2};
        // Only two options exist in this poll, yet index 7 is kept, with a count of 0 for the
        // empty map. Code that uses a key to pick an option must check its range.
        QTest::newRow("index beyond the options is kept")
            << QByteArray(R"({"7":{}})") << QList<qint64>{7} << QList<qint64>{0};
        QTest::newRow("a text") << QByteArray(R"("0:1")") << QList<qint64>{} << QList<qint64>{};
        QTest::newRow("null") << QByteArray("null") << QList<qint64>{} << QList<qint64>{};
    }
    void tally()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<qint64>, indexes);
        QFETCH(QList<qint64>, counts);
        const Poll poll =
            Poll::fromJson(jsonObject(R"({"options":["a","b"],"tally":)" + json + "}"));
        // The keys come out in ascending order, and the loop below gathers the counts in that same
        // order, so the two expected lists line up.
        QCOMPARE(poll.tally().keys(), indexes);
        QList<qint64> actualCounts;
        for (const PollOption &option : poll.tally())
            actualCounts.append(option.count());
        QCOMPARE(actualCounts, counts);
    }

    void tallyVoters()
    {
        const Poll poll = Poll::fromJson(jsonObject(
            R"({"tally":{"1":{"count":3,"user_ids":[7,"12",null,"x"]},"0":{"count":1,"user_ids":"7"}}})"));
        // Voter ids that cannot be read stay as 0, so the list keeps its length. Mentions work
        // differently and drop them.
        QCOMPARE(poll.optionTally(1).userIds(), (QList<qint64>{7, 12, 0, 0}));
        QCOMPARE(poll.optionTally(0).userIds(), QList<qint64>{});
        // Asking for an index without an entry gives an empty tally with count 0, so callers need
        // not look for the key first.
        QCOMPARE(poll.optionTally(5).count(), 0);
    }

    void copyWithClearPinWins()
    {
        const ChatMessage pinned =
            message(R"({"id":1,"pinned_at":"2026-12-14T09:00:00Z","pinned_by":12})");
        // A field left out of the change set means "keep", so an empty pinnedAt could not express
        // unpinning; clearPin does that and wins over the pin values given beside it. Designated
        // initializers must follow the declaration order of the members.
        const ChatMessage copy =
            pinned.copyWith({.pinnedAt = utc(15, 0, 0), .pinnedBy = 5, .clearPin = true});
        QVERIFY(!copy.pinnedAt());
        QVERIFY(!copy.pinnedBy());
        QVERIFY(!copy.isPinned());
        // The original is a value and stays as it was.
        QVERIFY(pinned.isPinned());
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        const ChatMessage original = message(R"({"id":1,"chat_room_id":3,"user_id":7,"body":"本文",
            "attachments":[{"id":4}],"poll":{"id":9},"mentions":[12],"quoted_message":{"body":"q"},
            "link_previews":[{"url":"https:\/\/a","title":"A"}],
            "pinned_at":"2026-12-14T09:00:00Z","pinned_by":12,"edited_at":"2026-12-14T08:00:00Z",
            "created_at":"2026-12-14T07:00:00Z","updated_at":"2026-12-14T08:00:00Z",
            "reaction_summary":[{"emoji":"👍","count":1}]})");
        // Taken from a parsed message, so the list holds the same kind of values a real one would.
        const QList<ReactionSummary> reactions =
            message(R"({"reaction_summary":[{"emoji":"🎉","count":2}]})").reactionSummary();
        const ChatMessage copy = original.copyWith({.reactionSummary = reactions});
        QCOMPARE(copy.reactionSummary(), reactions);
        QCOMPARE(copy.body(), original.body());
        QCOMPARE(copy.attachments(), original.attachments());
        QCOMPARE(copy.poll(), original.poll());
        QCOMPARE(copy.pinnedAt(), original.pinnedAt());
        QCOMPARE(copy.pinnedBy(), original.pinnedBy());
        QCOMPARE(copy.editedAt(), original.editedAt());
        // Everything except the reactions is the same.
        QCOMPARE(copy.copyWith({.reactionSummary = original.reactionSummary()}), original);

        // pinnedBy is replaced alone and pinnedAt stays: the two are copied independently, and
        // only clearPin acts on both.
        const ChatMessage edited = original.copyWith(
            {.body = QStringLiteral("直した"), .editedAt = utc(14, 10, 0), .pinnedBy = 44});
        QCOMPARE(edited.body(), std::optional(QStringLiteral("直した")));
        QCOMPARE(edited.editedAt(), std::optional(utc(14, 10, 0)));
        QCOMPARE(edited.pinnedBy(), std::optional<qint64>(44));
        QCOMPARE(edited.pinnedAt(), original.pinnedAt());
        QCOMPARE(edited.id(), 1);
        QCOMPARE(edited.mentions(), QList<qint64>{12});
        QCOMPARE(edited.quotedMessage(), original.quotedMessage());
        QCOMPARE(edited.linkPreviews(), original.linkPreviews());
        QCOMPARE(edited.createdAt(), original.createdAt());
    }

    // The flag accepts the text "1" as well as true, and an absent flag means there is nothing
    // more to load.
    void pageHasMore_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hasMore");
        QTest::newRow("missing") << QByteArray("{}") << false;
        QTest::newRow("text 1") << QByteArray(R"({"has_more":"1"})") << true;
        QTest::newRow("true") << QByteArray(R"({"has_more":true})") << true;
        QTest::newRow("number 0") << QByteArray(R"({"has_more":0})") << false;
    }
    void pageHasMore()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, hasMore);
        QCOMPARE(MessagePage::fromJson(jsonObject(json)).hasMore(), hasMore);
    }

    void pageDropsNonMaps()
    {
        // The two maps keep the order in which they were sent, 2 before 1; a page is not sorted by
        // id.
        const MessagePage page =
            MessagePage::fromJson(jsonObject(R"({"messages":[{"id":2},7,null,{"id":1}]})"));
        QCOMPARE(page.messages().size(), 2);
        QCOMPARE(page.messages().at(0).id(), 2);
        QCOMPARE(page.messages().at(1).id(), 1);
        QVERIFY(MessagePage::fromJson(jsonObject(R"({"messages":{"id":1}})")).messages().isEmpty());
    }

    void pageFailsOnAStrictField()
    {
        // One bad message fails the whole page. The readable one before it is not returned, so a
        // caller gets either all the maps in the list or an exception.
        QCOMPARE(failureOf([] {
                     MessagePage::fromJson(
                         jsonObject(R"({"messages":[{"id":1},{"id":2,"body":3}]})"));
                 }),
                 QStringLiteral("ChatMessage.body: expected a string or null"));
    }

    void fixturePage()
    {
        // The directory macro must be a string literal, since it is joined to the file name by
        // literal concatenation.
        QFile file(QStringLiteral(TAMIRO_TEST_DATA_DIR "/messages_page_50.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Text that is not valid JSON would give an empty object here, and the hasMore check below
        // would then fail, as an absent flag reads as false.
        const MessagePage page =
            MessagePage::fromJson(QJsonDocument::fromJson(file.readAll()).object());
        QVERIFY(page.hasMore());
        // Held in a local because the references taken below point into this list.
        const QList<ChatMessage> messages = page.messages();
        QCOMPARE(messages.size(), 50);
        for (qsizetype i = 0; i < messages.size(); ++i) {
            // The ids run without a gap from 10401 to 10450, which shows at once that no entry was
            // dropped or moved.
            QCOMPARE(messages.at(i).id(), 10401 + i);
            QCOMPARE(messages.at(i).chatRoomId(), 3);
            QVERIFY(messages.at(i).createdAt());
        }

        const ChatMessage &first = messages.at(0);
        QCOMPARE(first.userId(), 12);
        QCOMPARE(first.user()->name(), QStringLiteral("佐藤 花子"));
        QCOMPARE(first.user()->avatarUrl(),
                 std::optional(QStringLiteral("https://files.example.test/avatars/12.png")));
        QCOMPARE(first.body(), std::optional(QStringLiteral(
                                   "おはようございます！今日の **定例** は 10:00 からです。")));
        // Local time means the text had no zone designator. The UTC value on the next line
        // therefore holds only when the test runs in the time zone the fixture expects.
        QCOMPARE(first.createdAt()->timeSpec(), Qt::LocalTime);
        QCOMPARE(first.createdAt()->toUTC(), utc(14, 0, 30));
        QVERIFY(!first.editedAt());

        const ChatMessage &mention = messages.at(1);
        QVERIFY(mention.body()->startsWith(u"@u12 "));
        QCOMPARE(mention.mentions(), QList<qint64>{12});
        QVERIFY(!mention.user()->avatarUrl());

        const ChatMessage &reacted = messages.at(2);
        QCOMPARE(reacted.reactionSummary().size(), 2);
        QCOMPARE(reacted.reactionSummary().at(0).emoji(), QStringLiteral("👍"));
        QCOMPARE(reacted.reactionSummary().at(0).count(), 3);

        // The body addresses the whole channel while the list of mentions is empty, so such a
        // message cannot be found through mentions().
        const ChatMessage &channel = messages.at(3);
        QVERIFY(channel.body()->startsWith(u"@channel "));
        QVERIFY(channel.mentions().isEmpty());

        // This message quotes the one at index 2, and the quote carries its own copy of body and
        // author, so it can be shown without looking up the original.
        const ChatMessage &quoting = messages.at(4);
        QVERIFY(quoting.quotedMessage());
        QCOMPARE(quoting.quotedMessage()->body(), messages.at(2).body());
        QCOMPARE(quoting.quotedMessage()->user()->name(), QStringLiteral("Kenji Watanabe"));

        // One preview has content, the empty one is dropped.
        const ChatMessage &linked = messages.at(5);
        QCOMPARE(linked.linkPreviews().size(), 1);
        QCOMPARE(linked.linkPreviews().at(0).title(),
                 std::optional(QStringLiteral("セットアップガイド")));
        QCOMPARE(linked.linkPreviews().at(0).siteName(), std::optional(QStringLiteral("Docs")));

        QVERIFY(messages.at(6).isEdited());
        QCOMPARE(messages.at(6).editedAt()->toUTC(), utc(14, 1, 15, 6));

        const ChatMessage &pinned = messages.at(9);
        QVERIFY(pinned.isPinned());
        QCOMPARE(pinned.pinnedBy(), std::optional<qint64>(12));

        QCOMPARE(messages.at(10).mentions(), (QList<qint64>{7, 31}));

        const ChatMessage &withFiles = messages.at(12);
        QCOMPARE(withFiles.attachments().size(), 2);
        QVERIFY(withFiles.attachments().at(0).isImage());
        QCOMPARE(withFiles.attachments().at(0).originalName(),
                 QStringLiteral("スクリーンショット 2026-12-14.png"));
        QCOMPARE(withFiles.attachments().at(0).sizeBytes(), 482133);
        QVERIFY(!withFiles.attachments().at(1).isImage());
        QCOMPARE(withFiles.attachments().at(1).mimeType(),
                 std::optional(QStringLiteral("application/pdf")));

        QVERIFY(messages.at(16).user()->isBot());

        const ChatMessage &withPoll = messages.at(20);
        QVERIFY(withPoll.poll());
        QCOMPARE(withPoll.poll()->options().size(), 3);
        QVERIFY(withPoll.poll()->multiple());
        // The poll has three options but only two tally entries; index 1 has none and must not be
        // filled in, though optionTally would give it a count of 0.
        QCOMPARE(withPoll.poll()->tally().keys(), (QList<qint64>{0, 2}));
        QCOMPARE(withPoll.poll()->optionTally(0).userIds(), (QList<qint64>{7, 12}));
        QCOMPARE(withPoll.poll()->closesAt()->toUTC(), utc(17, 9, 0));

        // A system line has no author, so code that shows messages must check user() before using
        // it.
        const ChatMessage &system = messages.at(30);
        QVERIFY(system.isSystem());
        QVERIFY(!system.user());

        // Counts over the full page catch a wrong reading in messages not examined above. Adding a
        // bool adds 1 or 0.
        int systemLines = 0;
        int withQuotes = 0;
        for (const ChatMessage &m : messages) {
            systemLines += m.isSystem();
            withQuotes += m.quotedMessage().has_value();
        }
        QCOMPARE(systemLines, 1);
        QCOMPARE(withQuotes, 6);
    }

    void readReceipts_data()
    {
        // An entry is kept only with both ids; -1 marks an entry that is skipped.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("user");
        QTest::addColumn<qint64>("lastRead");
        // The LL suffix matters: QTest compares the type of a value with its column, and a plain
        // int would not match qint64.
        QTest::newRow("integers") << QByteArray(
                                         R"({"user_id":3,"last_read_message_id":40,"name":"x"})")
                                  << 3LL << 40LL;
        // Blanks around the digits are ignored, so " 40 " gives 40.
        QTest::newRow("ids as text")
            << QByteArray(R"({"user_id":"3","last_read_message_id":" 40 "})") << 3LL << 40LL;
        // Someone who has read nothing has no receipt at all, rather than one with a marker of 0.
        QTest::newRow("never read")
            << QByteArray(R"({"user_id":3,"last_read_message_id":null})") << -1LL << -1LL;
        QTest::newRow("no user") << QByteArray(R"({"last_read_message_id":40})") << -1LL << -1LL;
        // Unlike the ids of a message, an unreadable id here does not become 0, since a receipt
        // under user 0 would belong to nobody.
        QTest::newRow("user as word")
            << QByteArray(R"({"user_id":"me","last_read_message_id":40})") << -1LL << -1LL;
        QTest::newRow("marker as list")
            << QByteArray(R"({"user_id":3,"last_read_message_id":[40]})") << -1LL << -1LL;
    }

    void readReceipts()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, user);
        QFETCH(qint64, lastRead);
        const std::optional<ReadReceipt> receipt = ReadReceipt::fromJson(jsonObject(json));
        // Skipped entries end here, because the checks below dereference the receipt.
        if (user < 0) {
            QVERIFY(!receipt);
            return;
        }
        QVERIFY(receipt);
        QCOMPARE(receipt->userId, user);
        QCOMPARE(receipt->lastReadMessageId, lastRead);
    }
};

// The class is declared in a .cpp file, so its generated meta-object code is included below, after
// the full declaration.
TAMIRO_TEST_MAIN_CORE(TestMessageRecords)
#include "test_message_records.moc"
