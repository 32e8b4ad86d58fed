/*
 * Reads records through JavaScript expressions, the way screens reach them, and compares what the
 * engine returns as text. Qt Test calls initTestCase once before the table runs; it parses one
 * record of each kind and publishes it as a global variable of the shared engine. The expressions
 * table then names those globals, so a row works only if its global was set there. If the setup
 * fails, Qt Test does not run the rows.
 */
#include "json_literal.h"
#include "models/chat_task.h"
#include "models/message_page.h"
#include "models/message_search_results.h"
#include "models/notification_settings.h"
#include "models/room_detail.h"
#include "models/webhook.h"
#include "test_main.h"

#include <QFile>
#include <QJSEngine>

using namespace tamiro;

// Screens read the records' fields from QML: every field is a property, absent values are
// null (not undefined), nested records and lists are readable.
class TestRecordsInQml : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The page comes from a fixture file, and the indexes in the table below point at
        // particular messages in it. Reordering or removing messages there breaks these rows even
        // when the records are right.
        QFile file(QStringLiteral(TAMIRO_TEST_DATA_DIR "/messages_page_50.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const MessagePage page =
            MessagePage::fromJson(QJsonDocument::fromJson(file.readAll()).object());
        // Wrapping the record in a QVariant carries its metatype along, and that is how the engine
        // finds its properties and callable methods.
        m_engine.globalObject().setProperty("page",
                                            m_engine.toScriptValue(QVariant::fromValue(page)));
        // The room has no name but two partners, so its display name has to be built from them.
        // The level none sits in the membership, outside the room, and must still reach
        // detail.room.
        const RoomDetail detail = RoomDetail::fromJson(jsonObject(R"({
            "room": {"id": 3, "type": "group_dm", "partners": [{"id": 2, "name": "A"}, {"id": 4, "name": "B"}],
                     "members": [{"id": 2, "name": "A", "role": "owner"}]},
            "current_membership": {"notify_level": "none"}})"));
        m_engine.globalObject().setProperty("detail",
                                            m_engine.toScriptValue(QVariant::fromValue(detail)));
        const ChatTask task = ChatTask::fromJson(jsonObject(R"({"id": 5, "status": "done"})"));
        m_engine.globalObject().setProperty("task",
                                            m_engine.toScriptValue(QVariant::fromValue(task)));
        // Author and room are nested in the JSON but flattened in the hit. The null room name and
        // avatar, and the time left out, feed the null rows below.
        const MessageSearchResults search = MessageSearchResults::fromJson(jsonObject(R"({
            "messages": [{"id": 8, "chat_room_id": 5, "body": "了解", "chat_room": {"name": null},
                          "user": {"name": "鈴木", "avatar_url": null}}]})"));
        m_engine.globalObject().setProperty("search",
                                            m_engine.toScriptValue(QVariant::fromValue(search)));
        const Webhook hook = Webhook::fromJson(
            jsonObject(R"({"id": 4, "name": "CI", "created_at": "2026-12-14T00:30:00Z"})"));
        m_engine.globalObject().setProperty("hook",
                                            m_engine.toScriptValue(QVariant::fromValue(hook)));
        // Just one switch is sent, so the others show their default.
        const NotificationSettings settings =
            NotificationSettings::fromJson(jsonObject(R"({"dm_push": true})"));
        m_engine.globalObject().setProperty("settings",
                                            m_engine.toScriptValue(QVariant::fromValue(settings)));
    }

    void expressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("page flag") << "page.hasMore"
                                   << "true";
        // Reading length, and join further down, needs the lists to reach the engine as array-like
        // values, not as opaque objects.
        QTest::newRow("message list") << "page.messages.length"
                                      << "50";
        QTest::newRow("nested author") << "page.messages[0].user.name"
                                       << "佐藤 花子";
        // Strict comparison is essential here: undefined == null is true in JavaScript, so a loose
        // test would also pass for a property that does not exist.
        QTest::newRow("absent author is null") << "page.messages[30].user === null"
                                               << "true";
        QTest::newRow("absent quote is null") << "page.messages[0].quotedMessage === null"
                                              << "true";
        QTest::newRow("absent pin is null") << "page.messages[0].pinnedBy === null"
                                            << "true";
        QTest::newRow("present pin") << "page.messages[9].pinnedBy"
                                     << "12";
        QTest::newRow("attachment getter") << "page.messages[12].attachments[0].isImage"
                                           << "true";
        QTest::newRow("mentions") << "page.messages[10].mentions.join(',')"
                                  << "7,31";
        QTest::newRow("system flag") << "page.messages[30].isSystem"
                                     << "true";
        // getTime counts milliseconds since 1970 in UTC, so the expected number does not depend on
        // the time zone: 1797208200000 is 2026-12-14 00:30 UTC.
        QTest::newRow("date-time") << "page.messages[0].createdAt.getTime()"
                                   << "1797208200000";
        // The tally is an object keyed by the option's index written as text; optionTally in the
        // next row takes the index as a number.
        QTest::newRow("poll tally by index") << "page.messages[20].poll.tally['0'].count"
                                             << "2";
        QTest::newRow("poll option tally")
            << "page.messages[20].poll.optionTally(2).userIds.join(',')"
            << "44";
        QTest::newRow("room display name") << "detail.room.displayName"
                                           << "A, B";
        QTest::newRow("room muted") << "detail.room.isMuted"
                                    << "true";
        QTest::newRow("room name null") << "detail.room.name === null"
                                        << "true";
        QTest::newRow("members") << "detail.members[0].role"
                                 << "owner";
        QTest::newRow("task done") << "task.isDone"
                                   << "true";
        QTest::newRow("no assignee") << "task.assignee === null"
                                     << "true";
        QTest::newRow("search hit") << "search.hits[0].userName + ' ' + search.hits[0].chatRoomId"
                                    << "鈴木 5";
        QTest::newRow("search hit without room name")
            << "search.hits[0].roomName === null && search.hits[0].userAvatarUrl === null"
            << "true";
        QTest::newRow("search hit without time") << "search.hits[0].createdAt === null"
                                                 << "true";
        QTest::newRow("webhook never used") << "hook.lastUsedAt === null"
                                            << "true";
        QTest::newRow("webhook time") << "hook.createdAt.getTime()"
                                      << "1797208200000";
        // Joining both values covers a switch that was sent and one that was not: dmPush is true,
        // and the absent sound reads as false.
        QTest::newRow("settings switch") << "settings.dmPush + ' ' + settings.sound"
                                         << "true false";
        // The lookup by key uses the JSON spelling, dm_push, while the property is dmPush.
        QTest::newRow("settings by key") << "settings.value('dm_push')"
                                         << "true";
    }
    void expressions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        const QJSValue value = m_engine.evaluate(expression);
        // A thrown error is caught first so that its message is reported. A misspelt last property
        // does not throw; it gives undefined, which then fails the comparison.
        QVERIFY2(!value.isError(), qPrintable(value.toString()));
        // Everything is compared as text, so the number 50 and the text "50" would look alike;
        // type differences show only where a row uses ===.
        QCOMPARE(value.toString(), expected);
    }

private:
    // Shared by all rows, which is sound as long as the expressions only read: an assignment in
    // one row would be visible to the rows after it.
    QJSEngine m_engine;
};

TAMIRO_TEST_MAIN_CORE(TestRecordsInQml)
#include "test_records_in_qml.moc"
