// What a row of the message search shows and where it leads, read from the service's hits as
// they come: authors and rooms that are missing, direct messages, times with zone designators
// (shown in Tokyo time here) and hits that cannot be opened.

#include "screens/search/search_hit_list_model.h"
#include "screens/search/search_hit_text.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>

#include <ctime>

using namespace tamiro;

namespace {

// Builds the hit through fromJson, so the rows cover the reading of the JSON as well as the texts
// made from it. Text that doesn't parse gives an empty object and so a hit without fields.
MessageSearchHit hitFrom(const QByteArray &json)
{
    return MessageSearchHit::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

class TestSearchHitText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Local time has to be fixed before a row is formatted, or the expected times would depend
        // on the machine. tzset makes the C library read the changed variable.
        qputenv("TZ", "Asia/Tokyo");
        tzset();
    }

    void rowTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("location");

        // Tokyo is nine hours ahead of UTC the whole year, so 01:02Z is shown as 10:02. Month and
        // day carry no leading zero.
        QTest::newRow("group room, UTC time")
            << QByteArray(
                   R"({"id":5,"chat_room_id":2,"body":"議事録","created_at":"2026-03-05T01:02:00Z",
                 "user":{"name":"佐藤 陽菜"},"chat_room":{"name":"開発"}})")
            << "佐藤 陽菜 in 開発"
            << "3/5 10:02"
            << "/rooms/2?message_id=5";
        // The link is built from chat_room_id and not from the room object, so a hit without a
        // room can still be opened.
        QTest::newRow("direct message: no room object")
            << QByteArray(R"({"id":6,"chat_room_id":9,"created_at":"2026-03-05T01:02:00Z",
                 "user":{"name":"鈴木"},"chat_room":null})")
            << "鈴木 in (DM)"
            << "3/5 10:02"
            << "/rooms/9?message_id=6";
        // A room object that has no name gets the same title as no room at all, and a missing
        // created_at leaves the time empty.
        QTest::newRow("room without a name")
            << QByteArray(
                   R"({"id":6,"chat_room_id":9,"user":{"name":"鈴木"},"chat_room":{"id":9}})")
            << "鈴木 in (DM)"
            << ""
            << "/rooms/9?message_id=6";
        // The title keeps its fixed middle part when the author is missing, hence the leading
        // space.
        QTest::newRow("no author")
            << QByteArray(R"({"id":7,"chat_room_id":2,"chat_room":{"name":"開発"}})") << " in 開発"
            << ""
            << "/rooms/2?message_id=7";
        QTest::newRow("offset east, same day")
            << QByteArray(R"({"id":8,"chat_room_id":2,"created_at":"2026-12-31T23:30:00+09:00"})")
            << " in (DM)"
            << "12/31 23:30"
            << "/rooms/2?message_id=8";
        // 23:30 at -05:00 is 04:30 UTC on 1 January and 13:30 in Tokyo; the day is taken after the
        // conversion, and the year isn't shown.
        QTest::newRow("offset west, next year in Tokyo")
            << QByteArray(R"({"id":8,"chat_room_id":2,"created_at":"2026-12-31T23:30:00-05:00"})")
            << " in (DM)"
            << "1/1 13:30"
            << "/rooms/2?message_id=8";
        // Text that can't be read as a time gives an empty time and leaves the title and the link
        // as they are.
        QTest::newRow("time that is no date")
            << QByteArray(R"({"id":8,"chat_room_id":2,"created_at":"yesterday"})") << " in (DM)"
            << ""
            << "/rooms/2?message_id=8";
        // A room id of the wrong type counts as none: there is no link, while the title still uses
        // the room's name.
        QTest::newRow("room id not an integer")
            << QByteArray(R"({"id":8,"chat_room_id":"two","chat_room":{"name":"開発"}})")
            << " in 開発"
            << ""
            << "";
        QTest::newRow("no room id") << QByteArray(R"({"id":8})") << " in (DM)"
                                    << ""
                                    << "";
    }
    void rowTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QString, time);
        QFETCH(QString, location);
        const MessageSearchHit hit = hitFrom(json);
        QCOMPARE(searchHitTitle(hit), title);
        QCOMPARE(searchHitTime(hit), time);
        // A hit that can't be opened has no location at all; it is turned into an empty string
        // here, so "" in the table stands for it.
        QCOMPARE(searchHitLocation(hit).value_or(QString()), location);
    }

    void emptyText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        const QString hint = QStringLiteral("2文字以上で検索できます");
        const QString none = QStringLiteral("結果が見つかりません");
        QTest::newRow("nothing") << "" << hint;
        QTest::newRow("one character") << "a" << hint;
        QTest::newRow("two characters") << "ab" << none;
        // Decided on the text as typed: the search itself trims it away.
        QTest::newRow("one character in spaces") << " a " << none;
        // The length is counted in UTF-16 units as QString does; this emoji takes a surrogate
        // pair, so it reaches the minimum of two by itself.
        QTest::newRow("one emoji is two code units") << "😀" << none;
    }
    void emptyText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QCOMPARE(searchEmptyText(typed), text);
    }

    void modelRowsCarryTheTexts()
    {
        SearchHitListModel model;
        // Attached before the first setHits, so that it watches the model's signals and indexes
        // through filling and emptying and fails the test if they disagree.
        QAbstractItemModelTester tester(&model);
        model.setHits({hitFrom(R"({"id":5,"chat_room_id":2,"body":"議事録","user":{"name":"佐藤",
                                   "avatar_url":"qrc:/a.png"},"chat_room":{"name":"開発"}})"),
                       hitFrom(R"({"id":6})")});
        QCOMPARE(model.count(), 2);
        const QModelIndex first = model.index(0);
        QCOMPARE(first.data(SearchHitListModel::TitleRole).toString(), "佐藤 in 開発");
        QCOMPARE(first.data(SearchHitListModel::BodyRole).toString(), "議事録");
        QCOMPARE(first.data(SearchHitListModel::AvatarUrlRole).toString(), "qrc:/a.png");
        QCOMPARE(first.data(SearchHitListModel::CanOpenRole).toBool(), true);
        // The second hit has no chat_room_id, so it has no location and can't be opened.
        QCOMPARE(model.index(1).data(SearchHitListModel::CanOpenRole).toBool(), false);
        // Rows count from 0, so 2 is one past the end; hit answers with nothing there instead of
        // reading beyond the list.
        QVERIFY(!model.hit(2));
        model.setHits({});
        QCOMPARE(model.count(), 0);
    }
};

TAMIRO_TEST_MAIN_CORE(TestSearchHitText)
#include "test_search_hit_text.moc"
