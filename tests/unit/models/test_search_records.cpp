/*
 * Checks that search hits are read leniently: a missing or malformed field becomes empty or
 * absent, and no input here is expected to throw. Each hit is rendered to one line by summary,
 * which uses the shown overloads for optional values, and the line is compared with the row's
 * text. A change that disturbs an unrelated field therefore fails the row as well. A second table
 * covers the list around the hits, identifying each one by its id.
 */
#include "json_literal.h"
#include "models/message_search_results.h"
#include "test_main.h"

using namespace tamiro;

namespace {

// The word none marks an absent id, so it cannot be confused with an id of 0.
QString shown(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("none");
}

QString shown(const std::optional<QString> &value)
{
    // Quotes go only around a present text. An empty text is shown as "" and an absent one as
    // none, a difference the room name rows depend on.
    return value ? QLatin1Char('"') + *value + QLatin1Char('"') : QStringLiteral("none");
}

QString shown(const std::optional<QDateTime> &value)
{
    // Absence is handled first because the later lines dereference the optional. ISO format ends a
    // UTC time with Z and adds nothing to a local one, so the suffix is what makes 09:30
    // recognisable as local.
    if (!value)
        return QStringLiteral("none");
    // Local time is shown as local time: the zone designator tells the conversion happened.
    return value->toString(Qt::ISODate) + (value->timeSpec() == Qt::LocalTime ? " local" : "");
}

// Every field of a hit on one line, so that a table row states all of them.
QString summary(const MessageSearchHit &hit)
{
    // Body and author name are plain strings, so a missing one appears as "" just like an empty
    // one; the optional fields can tell the two apart. The expected texts repeat this order and
    // punctuation exactly, so a change here means changing every row.
    return QStringList{QStringLiteral("id ") + shown(hit.id()),
                       QStringLiteral("room ") + shown(hit.chatRoomId()),
                       QStringLiteral("body \"") + hit.body() + QLatin1Char('"'),
                       QStringLiteral("at ") + shown(hit.createdAt()),
                       QStringLiteral("by \"") + hit.userName() + QLatin1Char('"'),
                       QStringLiteral("avatar ") + shown(hit.userAvatarUrl()),
                       QStringLiteral("in ") + shown(hit.roomName())}
        .join(QStringLiteral(", "));
}

} // namespace

class TestSearchRecords : public QObject {
    Q_OBJECT
private slots:
    void hitFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every field, as the service sends them")
            << QByteArray(R"({"id": 10401, "chat_room_id": 2, "user_id": 1,
                "body": "今週のリリース予定", "created_at": "2026-12-14T00:30:00.000000Z",
                "user": {"id": 1, "name": "佐藤 陽菜", "avatar_url": "https:\/\/a/1"},
                "chat_room": {"id": 2, "name": "開発チーム", "type": "group"}})")
            << "id 10401, room 2, body \"今週のリリース予定\", at 2026-12-14T09:30:00 local, "
               "by \"佐藤 陽菜\", avatar \"https://a/1\", in \"開発チーム\"";
        // Even the id may be missing. Room::fromJson throws for the same empty object.
        QTest::newRow("nothing readable")
            << QByteArray("{}")
            << R"(id none, room none, body "", at none, by "", avatar none, in none)";
        QTest::newRow("direct message: a room without a name")
            << QByteArray(R"({"id": 5, "chat_room_id": 5, "chat_room": {"id": 5, "name": null}})")
            << R"(id 5, room 5, body "", at none, by "", avatar none, in none)";
        // Compare with the null name just above: that one is absent, while this one is present and
        // empty.
        QTest::newRow("an empty room name is a name")
            << QByteArray(R"({"id": 5, "chat_room_id": 5, "chat_room": {"name": ""}})")
            << R"(id 5, room 5, body "", at none, by "", avatar none, in "")";
        // When room or author is not a map, only the fields taken from it are lost. The room id
        // has its own member beside the map and stays readable.
        QTest::newRow("room and author that are not maps")
            << QByteArray(R"({"id": 5, "chat_room_id": 5, "chat_room": "開発", "user": ["A"]})")
            << R"(id 5, room 5, body "", at none, by "", avatar none, in none)";
        // Wrong types are not converted to text: the 7 gives an empty author name, not "7".
        QTest::newRow("author and room fields that are not texts")
            << QByteArray(R"({"id": 5, "user": {"name": 7, "avatar_url": false},
                              "chat_room": {"name": {"ja": "開発"}}})")
            << R"(id 5, room none, body "", at none, by "", avatar none, in none)";
        QTest::newRow("null author")
            << QByteArray(R"({"id": 5, "user": null, "body": null})")
            << R"(id 5, room none, body "", at none, by "", avatar none, in none)";
        QTest::newRow("body that is not a text")
            << QByteArray(R"({"id": 5, "body": 42})")
            << R"(id 5, room none, body "", at none, by "", avatar none, in none)";
        // Ids accept digits sent as text, with spaces around them, so " 2 " is read as 2.
        QTest::newRow("ids as texts")
            << QByteArray(R"({"id": "10401", "chat_room_id": " 2 "})")
            << R"(id 10401, room 2, body "", at none, by "", avatar none, in none)";
        QTest::newRow("room id that is no number cannot be opened")
            << QByteArray(R"({"id": 5, "chat_room_id": "開発"})")
            << R"(id 5, room none, body "", at none, by "", avatar none, in none)";
        // The offset is applied before showing: 08:00 at +05:00 is 03:00 UTC, which is 12:00 in
        // Tokyo. The expected text holds only when the tests run in that zone.
        QTest::newRow("time with an offset, shown in local time")
            << QByteArray(R"({"id": 5, "created_at": "2026-12-14T08:00:00+05:00"})")
            << R"(id 5, room none, body "", at 2026-12-14T12:00:00 local, by "", avatar none, in none)";
        QTest::newRow("time that is not a date")
            << QByteArray(R"({"id": 5, "created_at": "昨日"})")
            << R"(id 5, room none, body "", at none, by "", avatar none, in none)";
        // A number is not taken as seconds since the epoch, so the time is absent.
        QTest::newRow("time that is not a text")
            << QByteArray(R"({"id": 5, "created_at": 1797208200})")
            << R"(id 5, room none, body "", at none, by "", avatar none, in none)";
    }
    void hitFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        // One comparison covers all fields; on a mismatch Qt Test prints both lines, which shows
        // the field that differs.
        QCOMPARE(summary(MessageSearchHit::fromJson(jsonObject(json))), expected);
    }

    void hitList_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<qint64>>("ids");
        // Neither ascending nor descending, so sorting in either direction would fail this row.
        QTest::newRow("in the order sent")
            << QByteArray(R"({"messages": [{"id": 9}, {"id": 3}, {"id": 7}]})")
            << QList<qint64>{9, 3, 7};
        // Bad elements are skipped without ending the list: 7 comes after four of them and is
        // still read. The empty list inside is no map either.
        QTest::newRow("elements that are not maps are skipped")
            << QByteArray(R"({"messages": [1, {"id": 3}, "x", null, [], {"id": 7}]})")
            << QList<qint64>{3, 7};
        QTest::newRow("no messages member") << QByteArray("{}") << QList<qint64>{};
        QTest::newRow("null messages") << QByteArray(R"({"messages": null})") << QList<qint64>{};
        // A single map is not taken as a list of one hit; a wrong kind gives no hits, like null
        // and a missing member.
        QTest::newRow("messages that are not a list")
            << QByteArray(R"({"messages": {"id": 3}})") << QList<qint64>{};
    }
    void hitList()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<qint64>, ids);
        QList<qint64> read;
        // The fallback -1 appears in none of the expected lists, so a hit that lost its id shows
        // up as a mismatch instead of vanishing from the result.
        for (const MessageSearchHit &hit : MessageSearchResults::fromJson(jsonObject(json)).hits())
            read.append(hit.id().value_or(-1));
        QCOMPARE(read, ids);
    }
};

TAMIRO_TEST_MAIN_CORE(TestSearchRecords)
#include "test_search_records.moc"
