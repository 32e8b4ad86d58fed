/*
 * Checks how task records are read from JSON and how a query made of a room and a status behaves
 * as a hash key. A slot whose name ends in _data fills the table for the slot of the same name
 * without that ending, and QFETCH picks the columns by name, so names and types must agree on both
 * sides. The reading tests draw a line between strict fields, whose wrong type throws
 * JsonReadError, and lenient ones, which do not fail the record.
 */
#include "json_literal.h"
#include "models/chat_task.h"
#include "models/json_read_error.h"
#include "models/task_query.h"
#include "test_main.h"

#include <QHash>

#include <unordered_set>

using namespace tamiro;

class TestTaskRecords : public QObject {
    Q_OBJECT
private slots:
    void readsEveryField()
    {
        // The raw string keeps the backslashes of the avatar address, so it is the JSON parser
        // that turns each escaped slash into a plain one.
        const ChatTask task = ChatTask::fromJson(jsonObject(R"({
            "id": 5, "title": "見積書を送る", "status": "done", "due_at": "2026-12-20T09:00:00Z",
            "assignee": {"id": 12, "name": "佐藤 花子", "avatar_url": "https:\/\/a/12"},
            "creator": {"id": 7, "name": "田中 太郎"}, "chat_room_id": 3, "message_id": "10401",
            "completed_at": "2026-12-19T00:00:00Z", "body": "本文"})"));
        QCOMPARE(task.id(), 5);
        QCOMPARE(task.title(), QStringLiteral("見積書を送る"));
        QVERIFY(task.isDone());
        // The UTC time from the service is held as local time. The instant itself is compared in
        // UTC, so the result does not depend on the zone of the machine.
        QCOMPARE(task.dueAt()->timeSpec(), Qt::LocalTime);
        QCOMPARE(task.dueAt()->toUTC(), QDateTime(QDate(2026, 12, 20), QTime(9, 0), Qt::UTC));
        QVERIFY(task.assignee());
        QCOMPARE(task.assignee()->name(), QStringLiteral("佐藤 花子"));
        QCOMPARE(task.assignee()->avatarUrl(), std::optional(QStringLiteral("https://a/12")));
    }

    // An absent status reads as open, and an empty due date counts as no date, just like an absent
    // one, instead of failing.
    void defaults()
    {
        const ChatTask task =
            ChatTask::fromJson(jsonObject(R"({"id": 1, "assignee": null, "due_at": ""})"));
        QCOMPARE(task.status(), QStringLiteral("open"));
        QVERIFY(!task.isDone());
        QCOMPARE(task.title(), QString());
        QVERIFY(!task.assignee());
        QVERIFY(!task.dueAt());
    }

    // The expected text names the record that failed, not the path to it: a bad id inside the
    // assignee or creator is reported as TaskUser.id, while a value that is no object at all is
    // reported as ChatTask.assignee or ChatTask.creator.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing id")
            << QByteArray(R"({"title":"t"})") << "ChatTask.id: expected an integer";
        QTest::newRow("id as text")
            << QByteArray(R"({"id":"5"})") << "ChatTask.id: expected an integer";
        QTest::newRow("assignee as text") << QByteArray(R"({"id":5,"assignee":"佐藤"})")
                                          << "ChatTask.assignee: expected an object or null";
        QTest::newRow("assignee without id") << QByteArray(R"({"id":5,"assignee":{"name":"A"}})")
                                             << "TaskUser.id: expected an integer";
        QTest::newRow("malformed creator")
            << QByteArray(R"({"id":5,"creator":{"id":"7"}})") << "TaskUser.id: expected an integer";
        QTest::newRow("creator as list") << QByteArray(R"({"id":5,"creator":[]})")
                                         << "ChatTask.creator: expected an object or null";
        QTest::newRow("body as number")
            << QByteArray(R"({"id":5,"body":1})") << "ChatTask.body: expected a string or null";
        QTest::newRow("status as bool") << QByteArray(R"({"id":5,"status":true})")
                                        << "ChatTask.status: expected a string or null";
    }
    void failures()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        // Parsed ahead of the two checks, so that an exception caught below can come only from
        // fromJson.
        const QJsonObject object = jsonObject(json);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, ChatTask::fromJson(object));
        QCOMPARE(failureOf([&] { ChatTask::fromJson(object); }), error);
    }

    void lenientExtras()
    {
        // These extras have the wrong type or an unreadable date, and reading must still succeed.
        // Any throw would fail the slot, so reaching the check is half of the test.
        const ChatTask task = ChatTask::fromJson(jsonObject(
            R"({"id":5,"chat_room_id":"x","message_id":[],"completed_at":7,"due_at":"later"})"));
        QVERIFY(!task.dueAt());
    }

    void queryEquality_data()
    {
        QTest::addColumn<qint64>("roomA");
        QTest::addColumn<QString>("statusA");
        QTest::addColumn<qint64>("roomB");
        QTest::addColumn<QString>("statusB");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same room and status") << qint64(7) << "open" << qint64(7) << "open" << true;
        QTest::newRow("other status") << qint64(7) << "open" << qint64(7) << "done" << false;
        QTest::newRow("other room") << qint64(7) << "open" << qint64(8) << "open" << false;
    }
    void queryEquality()
    {
        QFETCH(qint64, roomA);
        QFETCH(QString, statusA);
        QFETCH(qint64, roomB);
        QFETCH(QString, statusB);
        QFETCH(bool, equal);
        const TaskQuery a(roomA, statusA);
        // Built separately, as another screen would.
        const TaskQuery b(roomB, QString::fromUtf8(statusB.toUtf8()));
        QCOMPARE(a == b, equal);
        QCOMPARE(a != b, !equal);
        // Equal keys must hash alike, with the default seed and with any given one. Unequal keys
        // may collide, so nothing is asked of their hashes.
        if (equal) {
            QCOMPARE(qHash(a), qHash(b));
            QCOMPARE(qHash(a, 42), qHash(b, 42));
        }
    }

    void queryAsKey()
    {
        QHash<TaskQuery, int> lists;
        lists.insert(TaskQuery(7, QStringLiteral("open")), 1);
        lists.insert(TaskQuery(7, QStringLiteral("done")), 2);
        // An equal key replaces the stored value: the first entry goes from 1 to 3 and the size
        // stays 2.
        lists.insert(TaskQuery(7, QStringLiteral("open")), 3);
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists.value(TaskQuery(7, QStringLiteral("open"))), 3);
        QCOMPARE(lists.value(TaskQuery(7, QStringLiteral("done"))), 2);

        // The standard set looks for std::hash, where QHash can use qHash, so the key type has to
        // serve both. Three keys go in and the repeated one collapses, which leaves two.
        std::unordered_set<TaskQuery> keys{TaskQuery(1, QStringLiteral("open")),
                                           TaskQuery(1, QStringLiteral("open")),
                                           TaskQuery(2, QStringLiteral("open"))};
        QCOMPARE(keys.size(), size_t(2));
    }
};

TAMIRO_TEST_MAIN_CORE(TestTaskRecords)
#include "test_task_records.moc"
