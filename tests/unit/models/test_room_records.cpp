/*
 * Pins down which parts of a room's JSON may be absent or odd and which make reading fail.
 * Room::fromJson and RoomDetail::fromJson throw JsonReadError for a wrong structure or a bad id,
 * while counts, dates and a few extras fall back quietly. The failure tables compare the exact
 * message, obtained through failureOf, so a message's wording and the record and key it names are
 * part of the contract. RoomDetail adds a rule of its own: the notification level and favourite
 * time come from current_membership, not from the room's own JSON.
 */
#include "json_literal.h"
#include "models/json_read_error.h"
#include "models/room.h"
#include "models/room_detail.h"
#include "test_main.h"

using namespace tamiro;

class TestRoomRecords : public QObject {
    Q_OBJECT
private slots:
    void roomReadsEveryField()
    {
        const Room room = Room::fromJson(jsonObject(R"({
            "id": 3, "type": "group", "name": "開発チーム", "description": "日々の連絡",
            "last_message_at": "2026-12-14T00:30:00.000000Z", "last_message_excerpt": "了解です",
            "unread_count": 4, "partner": null, "partners": [], "notify_level": "mention",
            "favorited_at": "2026-12-01T00:00:00Z", "is_self_dm": false, "icon_path": null,
            "role": "owner", "last_read_message_id": 10400, "sort_order": "2"})"));
        QCOMPARE(room.id(), 3);
        QCOMPARE(room.type(), QStringLiteral("group"));
        QCOMPARE(room.name(), std::optional(QStringLiteral("開発チーム")));
        QCOMPARE(room.description(), std::optional(QStringLiteral("日々の連絡")));
        QVERIFY(room.lastMessageAt());
        // Comparing instants would pass in any zone, so the conversion to local time is checked
        // separately from the moment itself.
        QCOMPARE(room.lastMessageAt()->timeSpec(), Qt::LocalTime);
        QCOMPARE(room.lastMessageAt()->toUTC(),
                 QDateTime(QDate(2026, 12, 14), QTime(0, 30), Qt::UTC));
        QCOMPARE(room.lastMessageExcerpt(), std::optional(QStringLiteral("了解です")));
        QCOMPARE(room.unreadCount(), 4);
        // A null partner and an empty partners list are both valid and simply mean that there is
        // nobody to show.
        QVERIFY(!room.partner());
        QVERIFY(room.partners().isEmpty());
        QCOMPARE(room.notifyLevel(), std::optional(QStringLiteral("mention")));
        QVERIFY(room.favoritedAt());
        QVERIFY(!room.isMuted());
        QCOMPARE(room.displayName(), QStringLiteral("開発チーム"));
    }

    void roomDefaults()
    {
        // An id is the one thing a room cannot do without. With nothing else given, the type falls
        // back to group, the count to 0, and the display name to the placeholder for an untitled
        // room.
        const Room room = Room::fromJson(jsonObject(R"({"id": 9})"));
        QCOMPARE(room.type(), QStringLiteral("group"));
        QVERIFY(!room.isDmFamily());
        QVERIFY(!room.name());
        QCOMPARE(room.unreadCount(), 0);
        QVERIFY(room.partners().isEmpty());
        QVERIFY(!room.notifyLevel());
        QVERIFY(!room.isSelfDm());
        QCOMPARE(room.displayName(), QStringLiteral("(無題)"));
    }

    void displayName_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // The rows fix the order of choice: the room's own non-empty name first, then for a direct
        // room its partner, for a group DM the partners joined with a comma and a space, and
        // finally the placeholder.
        QTest::newRow("direct shows the partner")
            << QByteArray(R"({"id":1,"type":"direct","partner":{"id":2,"name":"X"}})") << "X";
        QTest::newRow("memo room marks the partner")
            << QByteArray(
                   R"({"id":1,"type":"direct","is_self_dm":true,"partner":{"id":2,"name":"X"}})")
            << "X (あなた)";
        // The memo mark is added to a partner's name; without one there is nothing to mark and the
        // plain placeholder is shown.
        QTest::newRow("memo room without partner")
            << QByteArray(R"({"id":1,"type":"direct","is_self_dm":true})") << "(無題)";
        // Only a real JSON true marks a memo room. This is stricter than parseBool, which would
        // accept both 1 and the text "true" and turn X into X (あなた).
        QTest::newRow("is_self_dm 1 is not a memo room")
            << QByteArray(
                   R"({"id":1,"type":"direct","is_self_dm":1,"partner":{"id":2,"name":"X"}})")
            << "X";
        QTest::newRow("is_self_dm text is not a memo room")
            << QByteArray(
                   R"({"id":1,"type":"direct","is_self_dm":"true","partner":{"id":2,"name":"X"}})")
            << "X";
        QTest::newRow("own name wins")
            << QByteArray(R"({"id":1,"type":"direct","name":"N","partner":{"id":2,"name":"X"}})")
            << "N";
        QTest::newRow("group DM joins partners")
            << QByteArray(
                   R"({"id":1,"type":"group_dm","partners":[{"id":2,"name":"A"},{"id":3,"name":"B"},{"id":4,"name":"C"}]})")
            << "A, B, C";
        QTest::newRow("group DM without partners")
            << QByteArray(R"({"id":1,"type":"group_dm","partners":[]})") << "(無題)";
        // An empty name counts as no name, so the partners are used. For a plain group, as in the
        // next row, there is no such source and the placeholder remains.
        QTest::newRow("group DM with empty name")
            << QByteArray(
                   R"({"id":1,"type":"group_dm","name":"","partners":[{"id":2,"name":"A"}]})")
            << "A";
        QTest::newRow("group with empty name") << QByteArray(R"({"id":1,"name":""})") << "(無題)";
        // Partners matter only for the two DM types, so a group that carries them stays untitled.
        QTest::newRow("group ignores partners")
            << QByteArray(R"({"id":1,"type":"group","partners":[{"id":2,"name":"A"}]})")
            << "(無題)";
        QTest::newRow("direct without partner")
            << QByteArray(R"({"id":1,"type":"direct"})") << "(無題)";
    }
    void displayName()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(Room::fromJson(jsonObject(json)).displayName(), expected);
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("groupDm");
        QTest::newRow("group") << "group" << false << false;
        QTest::newRow("direct") << "direct" << true << false;
        QTest::newRow("group_dm") << "group_dm" << false << true;
        // An unknown type is accepted and treated as neither kind of DM, so a new type sent by the
        // service does not stop the room from being read.
        QTest::newRow("unknown") << "channel" << false << false;
    }
    void kinds()
    {
        QFETCH(QString, type);
        QFETCH(bool, direct);
        QFETCH(bool, groupDm);
        // The type is put into the JSON text through the %1 marker. Each room also gets the level
        // none, which shows that muting does not depend on the kind of room.
        const Room room = Room::fromJson(jsonObject(
            QStringLiteral(R"({"id":1,"type":"%1","notify_level":"none"})").arg(type).toUtf8()));
        QCOMPARE(room.isDirect(), direct);
        QCOMPARE(room.isGroupDm(), groupDm);
        // The family flag must be exactly the union of the two kinds, so it is derived from the
        // row's columns and not listed separately.
        QCOMPARE(room.isDmFamily(), direct || groupDm);
        QVERIFY(room.isMuted());
    }

    void unreadCount_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("expected");
        // The count follows the lenient integer rules: text is read, and 2.7 is cut to 2. What
        // cannot be read becomes 0, so a bad count never costs the user the room.
        QTest::newRow("text 5") << QByteArray(R"("5")") << qint64(5);
        QTest::newRow("2.7") << QByteArray("2.7") << qint64(2);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("garbage") << QByteArray(R"("n/a")") << qint64(0);
    }
    void unreadCount()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        // The raw JSON value is spliced in unquoted, so a row that wants text must bring its own
        // quotes, as "5" does.
        QCOMPARE(
            Room::fromJson(jsonObject(R"({"id":1,"unread_count":)" + value + "}")).unreadCount(),
            expected);
        QCOMPARE(Room::fromJson(jsonObject(R"({"id":1})")).unreadCount(), 0);
    }

    void roomFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing id") << QByteArray("{}") << "Room.id: expected an integer";
        // An id must be a JSON integer. The text "3" would pass parseInt but is refused here, with
        // the same message as a missing id.
        QTest::newRow("id as text")
            << QByteArray(R"({"id":"3"})") << "Room.id: expected an integer";
        QTest::newRow("partners as map") << QByteArray(R"({"id":1,"partners":{"id":2}})")
                                         << "Room.partners: expected a list or null";
        // One wrong element fails the whole room, even after a good one. asListOfMap would have
        // dropped the 3 silently.
        QTest::newRow("partners holding a number")
            << QByteArray(R"({"id":1,"partners":[{"id":2},3]})")
            << "Room.partners: expected a list of objects";
        // A nested record reports under its own name, so the message says RoomUser.id and not
        // Room.partner.
        QTest::newRow("partner without id") << QByteArray(R"({"id":1,"partner":{"name":"X"}})")
                                            << "RoomUser.id: expected an integer";
        QTest::newRow("partner as text") << QByteArray(R"({"id":1,"partner":"X"})")
                                         << "Room.partner: expected an object or null";
        // Absent and null both fall back to the default type, but a value of another kind is an
        // error.
        QTest::newRow("type as number")
            << QByteArray(R"({"id":1,"type":2})") << "Room.type: expected a string or null";
        QTest::newRow("icon_path as number") << QByteArray(R"({"id":1,"icon_path":2})")
                                             << "Room.icon_path: expected a string or null";
        QTest::newRow("role as bool")
            << QByteArray(R"({"id":1,"role":true})") << "Room.role: expected a string or null";
        QTest::newRow("notify_level as number") << QByteArray(R"({"id":1,"notify_level":0})")
                                                << "Room.notify_level: expected a string or null";
    }
    void roomFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        const QJsonObject object = jsonObject(json);
        // Two checks on one parsed object: the first fixes the exception's type, the second its
        // message.
        QVERIFY_THROWS_EXCEPTION(JsonReadError, Room::fromJson(object));
        QCOMPARE(failureOf([&] { Room::fromJson(object); }), error);
    }

    void lenientExtrasDoNotFail()
    {
        // Four wrong values that must not throw: an unreadable read marker, a list as sort order,
        // a number as a time, and text that is no date. The two times come back absent.
        const Room room = Room::fromJson(jsonObject(
            R"({"id":1,"last_read_message_id":"x","sort_order":[1],"last_message_at":5,"favorited_at":"soon"})"));
        QVERIFY(!room.lastMessageAt());
        QVERIFY(!room.favoritedAt());
    }

    void partnersKeepOrder()
    {
        // The ids run 5 then 2, so sorting by id would be noticed. The escaped slashes in the
        // address are JSON spelling and are gone after decoding.
        const Room room = Room::fromJson(jsonObject(
            R"({"id":1,"type":"group_dm","partners":[{"id":5,"name":"E","avatar_url":"https:\/\/a/5"},{"id":2}]})"));
        QCOMPARE(room.partners().size(), 2);
        QCOMPARE(room.partners().at(0).id(), 5);
        QCOMPARE(room.partners().at(0).avatarUrl(), std::optional(QStringLiteral("https://a/5")));
        QCOMPARE(room.partners().at(1).id(), 2);
        // A partner's missing name becomes an empty string and not an error; Qt compares null and
        // empty strings as equal.
        QCOMPARE(room.partners().at(1).name(), QString());
    }

    void detailTakesTheUsersOwnSettings()
    {
        // Room and membership disagree on purpose: the level is all in one and none in the other,
        // and the favourite time is null in one and set in the other. The membership's values must
        // win, which makes the room muted and a favourite.
        const RoomDetail detail = RoomDetail::fromJson(jsonObject(R"({
            "room": {"id": 3, "name": "開発", "notify_level": "all", "favorited_at": null,
                     "members": [{"id": 1, "name": "A", "role": "owner", "email": "a@x"},
                                 {"id": 2, "name": "B"}]},
            "current_membership": {"role": "admin", "notify_level": "none",
                                   "favorited_at": "2026-12-01T00:00:00Z",
                                   "last_read_message_id": "10400"}})"));
        QCOMPARE(detail.room().id(), 3);
        QCOMPARE(detail.room().notifyLevel(), std::optional(QStringLiteral("none")));
        QVERIFY(detail.room().isMuted());
        QVERIFY(detail.room().favoritedAt());
        // The read marker is lenient and accepts an id sent as text, unlike the record's own id.
        QCOMPARE(detail.lastReadMessageId(), std::optional<qint64>(10400));
        QCOMPARE(detail.members().size(), 2);
        // A member's role comes from that member's entry; the membership's role, admin, does not
        // leak into the list. The second member has no role and gets the default, member.
        QCOMPARE(detail.members().at(0).role(), QStringLiteral("owner"));
        QCOMPARE(detail.members().at(0).email(), std::optional(QStringLiteral("a@x")));
        QCOMPARE(detail.members().at(1).role(), QStringLiteral("member"));
        QVERIFY(!detail.members().at(1).email());
    }

    void detailWithoutLevelInMembership()
    {
        const RoomDetail detail = RoomDetail::fromJson(jsonObject(R"({
            "room": {"id": 3, "notify_level": "none", "favorited_at": "2026-12-01T00:00:00Z"},
            "current_membership": {"role": "member"}})"));
        // A membership without a level clears the room's level instead of falling back to it. Were
        // the room's none kept, the room would wrongly count as muted.
        QVERIFY(!detail.room().notifyLevel());
        QVERIFY(!detail.room().isMuted());
        QVERIFY(!detail.room().favoritedAt());
        QVERIFY(!detail.lastReadMessageId());
    }

    void detailWithoutMembership()
    {
        // With no membership at all, the room's own level and favourite time are dropped just the
        // same, and an absent members list reads as empty.
        const RoomDetail detail = RoomDetail::fromJson(jsonObject(
            R"({"room": {"id": 3, "notify_level": "all", "favorited_at": "2026-12-01T00:00:00Z"}})"));
        QVERIFY(!detail.lastReadMessageId());
        QVERIFY(!detail.room().notifyLevel());
        QVERIFY(!detail.room().favoritedAt());
        QVERIFY(detail.members().isEmpty());
    }

    void detailFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing room") << QByteArray("{}") << "RoomDetail.room: expected an object";
        // A room of the wrong kind and an absent room give the same message, since neither leaves
        // an object to read.
        QTest::newRow("room as list")
            << QByteArray(R"({"room":[]})") << "RoomDetail.room: expected an object";
        QTest::newRow("membership as text")
            << QByteArray(R"({"room":{"id":1},"current_membership":"x"})")
            << "RoomDetail.current_membership: expected an object or null";
        // Errors inside the membership carry the whole path, because it is read as part of
        // RoomDetail and has no record name of its own here.
        QTest::newRow("membership role as number")
            << QByteArray(R"({"room":{"id":1},"current_membership":{"role":1}})")
            << "RoomDetail.current_membership.role: expected a string or null";
        QTest::newRow("membership level as number")
            << QByteArray(R"({"room":{"id":1},"current_membership":{"notify_level":1}})")
            << "RoomDetail.current_membership.notify_level: expected a string or null";
        // Members are nested in the room's JSON but exposed by RoomDetail. The message names the
        // place in the JSON, hence Room.members.
        QTest::newRow("members as map") << QByteArray(R"({"room":{"id":1,"members":{}}})")
                                        << "Room.members: expected a list or null";
        QTest::newRow("member without id")
            << QByteArray(R"({"room":{"id":1,"members":[{"name":"A"}]}})")
            << "RoomMember.id: expected an integer";
        QTest::newRow("member role as number")
            << QByteArray(R"({"room":{"id":1,"members":[{"id":1,"role":2}]}})")
            << "RoomMember.role: expected a string or null";
        QTest::newRow("room without id")
            << QByteArray(R"({"room":{}})") << "Room.id: expected an integer";
    }
    void detailFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QCOMPARE(failureOf([&] { RoomDetail::fromJson(jsonObject(json)); }), error);
    }
};

TAMIRO_TEST_MAIN_CORE(TestRoomRecords)
#include "test_room_records.moc"
