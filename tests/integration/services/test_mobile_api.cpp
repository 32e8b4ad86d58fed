/*
 * Checks MobileApiService from both ends of the connection. One group of tests calls it against
 * the devserver and then inspects the request that arrived as well as the value returned; the
 * other feeds it fixed answers from a small canned server to pin which shapes are accepted. The
 * devserver and one signed-in service are created once and shared, so tests look at the newest
 * request to a path instead of counting requests. Tests against canned answers build their own
 * ApiClient and service but borrow the shared token storage.
 */
#include "backend_fixture.h"
#include "models/json_read_error.h"
#include "services/api_client.h"
#include "services/log.h"
#include "services/mobile_api_service.h"
#include "services/token_storage.h"
#include "test_main.h"

#include <QCoroTask>
#include <QTemporaryDir>

using namespace tamiro;
using namespace tamiro::testing;
using Request = devserver::TestMode::RecordedRequest;

namespace {
// A body that is not a JSON object gives an empty one. A check that a key is absent would then
// pass too, so it is worth having next to a check that another key is present.
QJsonObject jsonOf(const Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}
} // namespace

// Service calls are coroutines, and run() waits for each, so the tests read as plain sequences.
// Several build on their own earlier steps, which makes the order of calls within a test
// significant.
class TestMobileApi : public QObject {
    Q_OBJECT
    std::unique_ptr<devserver::DevServer> m_server;
    // The service refers to the client and the client to the token storage, so they are declared
    // in this order and destroyed in reverse.
    std::unique_ptr<TokenStorage> m_tokens;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<MobileApiService> m_service;
    const QString acme = QStringLiteral("acme");

    devserver::TestMode &testMode() { return m_server->testMode(); }
    // Returns a copy of the newest request to a path. Without a method the newest one counts
    // whatever its method, which the checks for DELETE use; paths that serve both reading and
    // writing need the method named.
    Request last(const QString &path, const QString &method = {})
    {
        const auto requests = testMode().requestsTo(path, method);
        // The test macros return without a value and so do not fit in a function that returns a
        // Request. Ending the run names the missing path, where last() on an empty list would be
        // undefined.
        if (requests.isEmpty())
            qFatal("no request to %s", qPrintable(path));
        return requests.last();
    }
    // Waits for a task and passes on its result or its exception. Tasks can only be moved, hence
    // the std::move. T is deduced, and operations without a result work through the same helper.
    template <class T> T run(QCoro::Task<T> task) { return testing::await(std::move(task)); }

private slots:
    // Puts an issued token straight into the store, so that these tests need no sign-in. It has to
    // be inserted before the store is moved into TokenStorage.
    void initTestCase()
    {
        m_server = startDevServer();
        auto store = std::make_unique<MemorySecureStore>();
        store->values.insert(TokenStorage::tokenKey, m_server->issueToken(sato));
        m_tokens = std::make_unique<TokenStorage>(std::move(store));
        m_api = std::make_unique<ApiClient>(settingsFor(*m_server), *m_tokens);
        m_service = std::make_unique<MobileApiService>(*m_api);
    }
    // Lifts failures and delays set through the test mode. The record of requests is not cleared
    // explicitly, which is why checks go through last().
    void init() { testMode().reset(); }

    // The ids 1, 2 and 5 come from the devserver's demo data: 1 is expected among the rooms and 5
    // among the direct messages.
    void roomLists()
    {
        const QList<Room> rooms = run(m_service->fetchRooms(acme));
        QVERIFY(std::any_of(rooms.begin(), rooms.end(), [](const Room &r) { return r.id() == 1; }));
        QCOMPARE(last("/api/mobile/acme/rooms").method, QStringLiteral("GET"));
        const QList<Room> dms = run(m_service->fetchDmList(acme));
        QVERIFY(std::any_of(dms.begin(), dms.end(), [](const Room &r) { return r.id() == 5; }));
        // Only the successful reading of the answer and the path matter here; a wrong shape would
        // throw and fail the test.
        const RoomDetail detail = run(m_service->fetchRoom(acme, 2));
        Q_UNUSED(detail);
        QCOMPARE(last("/api/mobile/acme/rooms/2").method, QStringLiteral("GET"));
    }

    // Takes one new group from creation to deletion. Every step uses the id from the first answer,
    // so the demo rooms keep their members, settings and webhooks.
    void groupLifecycle()
    {
        const Room room =
            run(m_service->createGroup(acme, QStringLiteral("新グループ"), std::nullopt, {2, 3}));
        QVERIFY(room.id() > 0);
        // The method is named because listing the rooms uses the same path with GET.
        QJsonObject body = jsonOf(last("/api/mobile/acme/rooms", "POST"));
        QCOMPARE(body.value("name").toString(), QStringLiteral("新グループ"));
        // At creation, a description that was not given is left out of the body. In the update
        // below, a null QString is passed as the description and the key is expected to be there.
        QVERIFY(!body.contains("description"));
        QCOMPARE(body.value("member_user_ids").toArray(), (QJsonArray{2, 3}));

        const QString roomPath = QStringLiteral("/api/mobile/acme/rooms/%1").arg(room.id());
        run(m_service->updateRoom(acme, room.id(), QStringLiteral("改名"), QString()));
        body = jsonOf(last(roomPath, "PATCH"));
        QCOMPARE(body.value("name").toString(), QStringLiteral("改名"));
        QVERIFY(body.contains("description"));

        run(m_service->addMember(acme, room.id(), 4));
        body = jsonOf(last(roomPath + "/members", "POST"));
        QCOMPARE(body.value("user_id").toInteger(), 4);
        // No role is passed to addMember(), so this is the one the service class fills in by
        // itself.
        QCOMPARE(body.value("role").toString(), QStringLiteral("member"));
        run(m_service->removeMember(acme, room.id(), 4));
        QCOMPARE(last(roomPath + "/members/4").method, QStringLiteral("DELETE"));

        // Both directions are checked: the level returned to the caller and the level in the
        // request.
        QCOMPARE(run(m_service->updateRoomNotifyLevel(acme, room.id(), QStringLiteral("mention"))),
                 QStringLiteral("mention"));
        QCOMPARE(jsonOf(last(roomPath + "/notify-level")).value("notify_level").toString(),
                 QStringLiteral("mention"));

        // The call toggles, so the result depends on the state before it. The room is new and
        // starts without the mark: the first call returns a time, the second returns nothing.
        const auto on = run(m_service->toggleRoomFavorite(acme, room.id()));
        QVERIFY(on.has_value());
        QVERIFY(on->isValid());
        QCOMPARE(run(m_service->toggleRoomFavorite(acme, room.id())), std::nullopt);

        // The order of the list is the message, so the array must arrive in exactly the order
        // given.
        run(m_service->reorderRooms(acme, {room.id(), 1, 2}));
        QCOMPARE(jsonOf(last("/api/mobile/acme/rooms/reorder")).value("ordered_ids").toArray(),
                 (QJsonArray{room.id(), 1, 2}));

        // Creation is the one moment when the full address is returned, so the checks on the list
        // further down compare against this object.
        const Webhook hook = run(m_service->createWebhook(acme, room.id(), QStringLiteral("CI")));
        QVERIFY(hook.id() > 0);
        QCOMPARE(hook.chatRoomId(), std::optional<qint64>(room.id()));
        QCOMPARE(hook.name(), QStringLiteral("CI"));
        QVERIFY2(hook.url().startsWith(m_server->origin().toString() + QStringLiteral("/hooks/")),
                 qPrintable(hook.url()));
        QCOMPARE(hook.createdBy(), QStringLiteral("佐藤 陽菜"));
        QVERIFY(hook.createdAt().has_value());
        QCOMPARE(hook.lastUsedAt(), std::nullopt);
        // Compares the whole body, so an additional field would fail as well as a wrong name.
        QCOMPARE(jsonOf(last(roomPath + "/webhooks", "POST")),
                 (QJsonObject{{"name", QStringLiteral("CI")}}));
        const QList<Webhook> hooks = run(m_service->fetchWebhooks(acme, room.id()));
        QCOMPARE(hooks.size(), 1);
        QCOMPARE(hooks.first().id(), hook.id());
        QCOMPARE(hooks.first().name(), hook.name());
        QCOMPARE(hooks.first().createdBy(), hook.createdBy());
        // The service keeps only a hash of the token: lists show the URL masked.
        QCOMPARE(hooks.first().url(), m_server->origin().toString() +
                                          QStringLiteral("/hooks/****") + hook.url().right(4));
        // A webhook is deleted by its own id, on a path that does not contain the room.
        run(m_service->deleteWebhook(acme, hook.id()));
        QCOMPARE(last(QStringLiteral("/api/mobile/acme/webhooks/%1").arg(hook.id())).method,
                 QStringLiteral("DELETE"));
        // Reads the list again, so the deletion is confirmed by the server's data and not just by
        // the request sent.
        QVERIFY(run(m_service->fetchWebhooks(acme, room.id())).isEmpty());

        run(m_service->deleteRoom(acme, room.id()));
        QCOMPARE(last(roomPath).method, QStringLiteral("DELETE"));
    }

    // Pages go backwards from a message id. Without one the newest page is asked for, and the page
    // size of 50 is sent in both cases.
    void messagePages()
    {
        run(m_service->fetchMessages(acme, 2));
        // The complete query is compared, which also shows that before_id is left out when no id
        // is given.
        QCOMPARE(last("/api/mobile/acme/rooms/2/messages").query.toString(),
                 QStringLiteral("limit=50"));
        run(m_service->fetchMessages(acme, 2, 120));
        const QUrlQuery query = last("/api/mobile/acme/rooms/2/messages").query;
        QCOMPARE(query.queryItemValue("before_id"), QStringLiteral("120"));
        QCOMPARE(query.queryItemValue("limit"), QStringLiteral("50"));
        // With the two values checked above, the count rules out any further parameter.
        QCOMPARE(query.queryItems().size(), 2);
        const MessagePage page = run(m_service->fetchMessages(acme, 2));
        QVERIFY(!page.messages().isEmpty());
    }

    // Follows one message with attachments through posting, editing, pinning, reacting, reading
    // and deletion. The later steps use ids from the first answer, so the deletions come after the
    // checks that need the message or its file.
    void postingAndChangingMessages()
    {
        QTemporaryDir dir;
        // The first name tests non-ASCII text in a file name, the second an extension that has no
        // known type.
        const QString text = dir.filePath(QStringLiteral("議事録.txt"));
        const QString odd = dir.filePath(QStringLiteral("data.zzunknown"));
        for (const QString &path : {text, odd}) {
            // The file is closed at the end of each pass, which writes the content out before
            // postMessage() reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("hello");
        }
        const QString messagesPath = QStringLiteral("/api/mobile/acme/rooms/2/messages");
        const MessagePage page = run(m_service->fetchMessages(acme, 2));
        // The quoted message has to exist in the room, so its id is taken from the current page,
        // which must not be empty.
        const qint64 quoted = page.messages().last().id();

        const ChatMessage sent =
            run(m_service->postMessage(acme, 2, {text, odd}, QStringLiteral("本文"), quoted));
        QVERIFY(sent.id() > 0);
        QCOMPARE(sent.body(), QStringLiteral("本文"));
        QCOMPARE(sent.attachments().size(), 2);
        Request request = last(messagesPath, "POST");
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data"));
        // In multipart data an empty line separates a part's headers from its value, hence the two
        // line breaks between the name and the text.
        QVERIFY(request.body.contains("name=\"body\"\r\n\r\n本文"));
        QVERIFY(request.body.contains("name=\"quoted_message_id\"\r\n\r\n" +
                                      QByteArray::number(quoted)));
        // The name is expected as plain UTF-8 bytes, without percent-encoding. The brackets in
        // attachments[] mark the field as a list, which lets several files share one name.
        QVERIFY(request.body.contains("name=\"attachments[]\"; filename=\"議事録.txt\""));
        QVERIFY(request.body.contains("Content-Type: text/plain"));
        // An extension without a known type falls back to the general binary type. Name and type
        // are matched together, so the type belongs to this file and not to the other one.
        QVERIFY(request.body.contains(
            "filename=\"data.zzunknown\"\r\nContent-Type: application/octet-stream"));

        // Empty text, one file: only the file part.
        run(m_service->postMessage(acme, 2, {text}, QString(), std::nullopt));
        request = last(messagesPath, "POST");
        // Absent text and an absent quote leave no empty parts behind. Together with the check for
        // the file part, this shows that the body was read from the right request.
        QVERIFY(!request.body.contains("name=\"body\""));
        QVERIFY(!request.body.contains("quoted_message_id"));
        QVERIFY(request.body.contains("name=\"attachments[]\""));

        const QString messagePath = QStringLiteral("/api/mobile/acme/messages/%1").arg(sent.id());
        const ChatMessage edited =
            run(m_service->editMessage(acme, sent.id(), QStringLiteral("編集")));
        QCOMPARE(edited.body(), QStringLiteral("編集"));
        QCOMPARE(jsonOf(last(messagePath, "PATCH")).value("body").toString(),
                 QStringLiteral("編集"));

        // The message is new and therefore not pinned, so the first toggle pins it and carries a
        // time. A second toggle would go the other way.
        const PinChange pin = run(m_service->togglePin(acme, sent.id()));
        QVERIFY(!pin.unpins());
        QVERIFY(pin.pinnedAt().has_value());
        const QList<ChatMessage> pinned = run(m_service->fetchPinned(acme, 2));
        QVERIFY(std::any_of(pinned.begin(), pinned.end(),
                            [&](const ChatMessage &m) { return m.id() == sent.id(); }));

        // The answer is the message's complete list of reactions. It has one entry because nobody
        // else has reacted to this new message.
        const QList<ReactionSummary> reactions =
            run(m_service->toggleReaction(acme, sent.id(), QStringLiteral("👍")));
        QCOMPARE(reactions.size(), 1);
        QCOMPARE(jsonOf(last(messagePath + "/reactions")).value("emoji").toString(),
                 QStringLiteral("👍"));

        QVERIFY(!run(m_service->fetchRoomFiles(acme, 2)).isEmpty());
        const qint64 attachmentId = sent.attachments().first().id();
        // The address is put together without a request, so no task is awaited. It is absolute,
        // starting with the configured origin.
        QCOMPARE(m_service->attachmentUrl(acme, attachmentId),
                 m_server->origin().toString() +
                     QStringLiteral("/api/mobile/acme/attachments/%1").arg(attachmentId));
        // The read path and the delete path are the same, so the method is what tells the two
        // apart.
        run(m_service->deleteAttachment(acme, attachmentId));
        QCOMPARE(last(QStringLiteral("/api/mobile/acme/attachments/%1").arg(attachmentId)).method,
                 QStringLiteral("DELETE"));

        run(m_service->markRead(acme, 2, sent.id()));
        // Ids are 64-bit, so they are read with toInteger(), which does not cut them down to int.
        QCOMPARE(
            jsonOf(last("/api/mobile/acme/rooms/2/read")).value("last_read_message_id").toInteger(),
            sent.id());
        const QList<ReadReceipt> receipts = run(m_service->fetchReceipts(acme, 2));
        QVERIFY(!receipts.isEmpty());
        // Ours is among them, at least at the message just marked.
        const qint64 me = m_server->userId(sato);
        // The comparison allows a later position than the one just marked, as reading only has to
        // have got at least this far.
        QVERIFY(std::any_of(receipts.begin(), receipts.end(), [&](const ReadReceipt &r) {
            return r.userId == me && r.lastReadMessageId >= sent.id();
        }));

        // Comes last, since every step before it needs the message to exist.
        run(m_service->deleteMessage(acme, sent.id()));
        QCOMPARE(last(messagePath, "DELETE").method, QStringLiteral("DELETE"));
    }

    // Creates a poll and votes in it, checking the request first and then the tally in the answer.
    void polls()
    {
        const ChatMessage message =
            run(m_service->createPoll(acme, 2, QStringLiteral("昼食は?"),
                                      {QStringLiteral("和食"), QStringLiteral("洋食")}, false));
        QVERIFY(message.poll().has_value());
        const QJsonObject body = jsonOf(last("/api/mobile/acme/rooms/2/polls"));
        QCOMPARE(body.value("options").toArray().size(), 2);
        // Compared as a JSON value, because toBool() would give false for a missing key too. This
        // way the key has to be present and hold a real false.
        QCOMPARE(body.value("multiple"), QJsonValue(false));
        // The tally is looked up under the same option number that the vote was cast with. This
        // user's vote is the single one, since the poll has just been created.
        const auto tally = run(m_service->votePoll(acme, message.poll()->id(), 1));
        QCOMPARE(tally.value(1).count(), 1);
        QCOMPARE(tally.value(1).userIds(), QList<qint64>{1});
    }

    // Covers the status filter, the optional fields and the format of the due date.
    void tasks()
    {
        const QList<ChatTask> open = run(m_service->fetchTasks(acme, 2, QStringLiteral("open")));
        QVERIFY(!open.isEmpty());
        QCOMPARE(last("/api/mobile/acme/rooms/2/tasks", "GET").query.queryItemValue("status"),
                 QStringLiteral("open"));

        // Without a body and a due date the request carries the title and nothing else; comparing
        // the list of keys shows that neither is sent as null.
        ChatTask task =
            run(m_service->createTask(acme, 2, QStringLiteral("資料"), std::nullopt, std::nullopt));
        QCOMPARE(jsonOf(last("/api/mobile/acme/rooms/2/tasks", "POST")).keys(),
                 QStringList{QStringLiteral("title")});
        // Local time with single-digit parts and 7 ms, chosen to show the padding. It is sent as
        // the wall-clock time with three digits of milliseconds, .007, and without a time zone at
        // the end.
        const QDateTime due(QDate(2027, 1, 2), QTime(9, 30, 5, 7), Qt::LocalTime);
        task = run(m_service->createTask(acme, 2, QStringLiteral("期限付き"),
                                         QStringLiteral("説明"), due));
        const QJsonObject body = jsonOf(last("/api/mobile/acme/rooms/2/tasks", "POST"));
        QCOMPARE(body.value("due_at").toString(), QStringLiteral("2027-01-02T09:30:05.007"));
        QCOMPARE(body.value("body").toString(), QStringLiteral("説明"));
        // The change is read from the answer, so the server has to accept the status and return
        // the updated task.
        const ChatTask done = run(m_service->updateTask(acme, task.id(), QStringLiteral("done")));
        QCOMPARE(done.status(), QStringLiteral("done"));
    }

    void usersDmAndSearch()
    {
        const QList<TenantUser> people =
            run(m_service->searchTenantUsers(acme, QStringLiteral("田")));
        // Searches by address instead of position, so the test does not depend on the order or the
        // number of people found.
        const auto tanaka = std::find_if(people.begin(), people.end(), [](const TenantUser &u) {
            return u.email() == QStringLiteral("ren.tanaka@example.jp");
        });
        QVERIFY(tanaka != people.end());
        QCOMPARE(tanaka->name(), QStringLiteral("田中 蓮"));
        QVERIFY(tanaka->id() > 0);
        QUrlQuery query = last("/api/mobile/acme/tenant-users/search").query;
        // The text travels percent-encoded, 田 as %E7%94%B0, so it has to be decoded fully before
        // it can be compared.
        QCOMPARE(query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("田"));
        // The optional filters are left out when not given. The second search below passes both
        // and expects the flag as "1" and the room as its id.
        QVERIFY(!query.hasQueryItem("include_self"));
        QVERIFY(!query.hasQueryItem("exclude_room_id"));
        run(m_service->searchTenantUsers(acme, QStringLiteral("a"), 2, true));
        query = last("/api/mobile/acme/tenant-users/search").query;
        QCOMPARE(query.queryItemValue("include_self"), QStringLiteral("1"));
        QCOMPARE(query.queryItemValue("exclude_room_id"), QStringLiteral("2"));

        const Room dm = run(m_service->startDirectDm(acme, 4));
        QVERIFY(dm.id() > 0);
        QCOMPARE(jsonOf(last("/api/mobile/acme/dm/start")).value("user_id").toInteger(), 4);

        const QList<MessageSearchHit> hits =
            run(m_service->search(acme, QStringLiteral("リリース"))).hits();
        QCOMPARE(last("/api/mobile/acme/search").query.queryItemValue("q", QUrl::FullyDecoded),
                 QStringLiteral("リリース"));
        // Checked before first() and last() are used below, which need a list that is not empty.
        QVERIFY(hits.size() >= 3);
        for (const MessageSearchHit &hit : hits) {
            // The text of the failing hit is printed, as the loop alone would not show which one
            // it was.
            QVERIFY2(hit.body().contains(QStringLiteral("リリース")), qPrintable(hit.body()));
            QVERIFY(hit.id().has_value());
            QVERIFY(hit.chatRoomId().has_value());
            QVERIFY(!hit.userName().isEmpty());
            QVERIFY(hit.createdAt().has_value());
        }
        // Newest first; the groups of the demo tenant have names.
        QVERIFY(*hits.first().id() > *hits.last().id());
        // One hit must come from room 2 and carry that room's name, which shows that the two
        // fields belong together.
        QVERIFY(std::any_of(hits.begin(), hits.end(), [](const MessageSearchHit &hit) {
            return hit.chatRoomId() == 2 && hit.roomName() == QStringLiteral("開発チーム");
        }));
    }

    // Reads the defaults first and uses them as the base for every later comparison, so nothing
    // may have changed this user's settings earlier in the run.
    void settingsDndAndPresence()
    {
        // The service's defaults.
        const NotificationSettings settings = run(m_service->fetchNotificationSettings(acme));
        QVERIFY(!settings.mobilePushAll());
        QVERIFY(settings.mentionEmail());
        QVERIFY(settings.mentionPush());
        QVERIFY(!settings.dmEmail());
        QVERIFY(settings.dmPush());
        QVERIFY(settings.sound());
        QVERIFY(settings.desktop());
        // Only the changed switch is sent; the answer holds all of them.
        const NotificationSettings saved =
            run(m_service->updateNotificationSettings(acme, QStringLiteral("dm_email"), true));
        QCOMPARE(jsonOf(last("/api/mobile/acme/notification-settings", "PUT")),
                 (QJsonObject{{"dm_email", true}}));
        // withValue() gives a copy with one switch changed. Equality with the answer shows that
        // the remaining switches were neither lost nor altered.
        QCOMPARE(saved, settings.withValue(QStringLiteral("dm_email"), true));
        QCOMPARE(run(m_service->fetchNotificationSettings(acme)), saved);
        // Turns the switch back off, which checks the other direction and leaves the account as it
        // was found.
        QCOMPARE(
            run(m_service->updateNotificationSettings(acme, QStringLiteral("dm_email"), false)),
            settings);

        const auto until = run(m_service->setDnd(30));
        QVERIFY(until.has_value());
        QCOMPARE(jsonOf(last("/api/mobile/dnd")).value("minutes").toInteger(), 30);
        run(m_service->setDnd(0));

        run(m_service->reportPresence(true, QStringLiteral("dev-1")));
        const QJsonObject presence = jsonOf(last("/api/mobile/presence"));
        // Compared as a JSON value, so a number or a text that merely looks true would not pass.
        QCOMPARE(presence.value("away"), QJsonValue(true));
        QCOMPARE(presence.value("device_id").toString(), QStringLiteral("dev-1"));
    }

    // These two calls run in the background of the client, so a failed connection must not throw.
    // The missing result is the sole sign of failure for setDnd(), and reportPresence() gives
    // none.
    void dndAndPresenceSwallowFailures()
    {
        QTcpServer closed;
        // Listening briefly gets a free port from the system. It is closed again before the first
        // call, so the connection is refused and no answer arrives.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl origin(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        ApiClient api(DeploymentSettings::fromBuild().withOrigin(origin), *m_tokens);
        MobileApiService service(api);
        QCOMPARE(run(service.setDnd(10)), std::nullopt);
        // There is no value to compare; an exception leaving this call would fail the test.
        run(service.reportPresence(false, QStringLiteral("x")));
    }

    // A tenant code is one path segment, whatever characters it holds. In "../admin?x" the slash
    // becomes %2F and the question mark %3F, so the code can neither start a new segment nor begin
    // a query.
    void tenantCodeStaysInsideItsSegment()
    {
        QCOMPARE(MobileApiService::base(QStringLiteral("acme"), QStringLiteral("/rooms")),
                 QStringLiteral("/api/mobile/acme/rooms"));
        QCOMPARE(MobileApiService::base(QStringLiteral("../admin?x"), QStringLiteral("/rooms")),
                 QStringLiteral("/api/mobile/..%2Fadmin%3Fx/rooms"));
    }

    // A missing or null list counts as empty, whereas a value of the wrong type fails the call.
    // The number of rooms has meaning only in rows that do not fail.
    void wrongShapesFail_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("rooms");
        QTest::newRow("no rooms key") << QByteArray("{}") << false << 0;
        QTest::newRow("rooms null") << QByteArray("{\"rooms\":null}") << false << 0;
        QTest::newRow("text element") << QByteArray("{\"rooms\":[\"x\"]}") << true << 0;
        QTest::newRow("rooms a map") << QByteArray("{\"rooms\":{}}") << true << 0;
        QTest::newRow("body a list") << QByteArray("[]") << true << 0;
    }
    // One body serves both outcomes. A row that fails must get to the handler, and a row that does
    // not must get past the call with the right number of rooms.
    void wrongShapesFail()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, fails);
        QFETCH(int, rooms);
        CannedHttpServer canned(CannedHttpServer::json(answer));
        ApiClient api(DeploymentSettings::fromBuild().withOrigin(canned.origin()), *m_tokens);
        MobileApiService service(api);
        try {
            QCOMPARE(run(service.fetchRooms(acme)).size(), rooms);
            // Reached only when nothing was thrown, so a row that should fail is caught here if
            // its answer was accepted.
            QVERIFY(!fails);
        } catch (const JsonReadError &) {
            QVERIFY(fails);
        }
    }

    // The answers read into records: which shapes fail the operation, and how many records
    // (switches turned on, for the settings) the others give.
    void recordAnswerShapes_data()
    {
        // Selects the call that the test makes; the names have to match the branches in
        // recordAnswerShapes().
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("count");
        QTest::newRow("settings missing") << "settings" << QByteArray("{}") << false << 0;
        QTest::newRow("settings null")
            << "settings" << QByteArray("{\"settings\":null}") << false << 0;
        // The switch "sound" is a real true and counts, while "desktop" is the number 1, which
        // reads as off without failing. That gives a count of 1.
        QTest::newRow("settings read leniently")
            << "settings" << QByteArray("{\"settings\":{\"sound\":true,\"desktop\":1}}") << false
            << 1;
        QTest::newRow("settings a list")
            << "settings" << QByteArray("{\"settings\":[]}") << true << 0;
        QTest::newRow("webhooks missing") << "webhooks" << QByteArray("{}") << false << 0;
        // The second id is text and is still accepted, so both records are read.
        QTest::newRow("webhook list")
            << "webhooks" << QByteArray("{\"webhooks\":[{\"id\":1},{\"id\":\"2\"}]}") << false << 2;
        QTest::newRow("webhook list with a text element")
            << "webhooks" << QByteArray("{\"webhooks\":[{\"id\":1},\"x\"]}") << true << 0;
        // A record without an id is refused as a whole, even though its other field is well
        // formed.
        QTest::newRow("webhook without id")
            << "webhooks" << QByteArray("{\"webhooks\":[{\"name\":\"CI\"}]}") << true << 0;
        // A missing list can be taken as empty, but a created webhook has no such substitute, so
        // its absence fails the call.
        QTest::newRow("created webhook missing")
            << "create webhook" << QByteArray("{}") << true << 0;
        QTest::newRow("created webhook")
            << "create webhook" << QByteArray("{\"webhook\":{\"id\":3}}") << false << 1;
        QTest::newRow("search without messages") << "search" << QByteArray("{}") << false << 0;
        QTest::newRow("search answer a list") << "search" << QByteArray("[]") << true << 0;
        // Pages are read straight from the bytes: the same shapes fail as for decoded answers.
        QTest::newRow("page") << "page"
                              << QByteArray(
                                     "{\"messages\":[{\"id\":1},{\"id\":2}],\"has_more\":true}")
                              << false << 2;
        QTest::newRow("page without messages") << "page" << QByteArray("{}") << false << 0;
        // The object ends before its list is closed. The message read up to that point must not be
        // returned as a short page.
        QTest::newRow("page cut short")
            << "page" << QByteArray("{\"messages\":[{\"id\":1}") << true << 0;
        // The page itself is complete and only the text behind it is wrong, so the reader has to
        // look at everything up to the end of the bytes.
        QTest::newRow("page with garbage after it")
            << "page" << QByteArray("{\"messages\":[]} x") << true << 0;
        QTest::newRow("page a list") << "page" << QByteArray("[]") << true << 0;
        QTest::newRow("page empty") << "page" << QByteArray() << true << 0;
        QTest::newRow("page with a wrong field")
            << "page" << QByteArray("{\"messages\":[{\"type\":1}]}") << true << 0;
    }
    // Runs the row's operation against its fixed answer and reduces the result to one number, so
    // that five different result types can share a table.
    void recordAnswerShapes()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, answer);
        QFETCH(bool, fails);
        QFETCH(int, count);
        CannedHttpServer canned(CannedHttpServer::json(answer));
        ApiClient api(DeploymentSettings::fromBuild().withOrigin(canned.origin()), *m_tokens);
        MobileApiService service(api);
        try {
            // No operation gives a negative count, so a row whose name matches no branch fails the
            // comparison instead of passing unnoticed.
            int read = -1;
            if (operation == u"settings") {
                const NotificationSettings settings = run(service.fetchNotificationSettings(acme));
                read = 0;
                // Goes through every known switch and counts those turned on, which also catches
                // one that was turned on without being in the answer.
                for (const QString &key : NotificationSettings::keys())
                    read += settings.value(key) ? 1 : 0;
            } else if (operation == u"webhooks") {
                read = int(run(service.fetchWebhooks(acme, 1)).size());
            } else if (operation == u"create webhook") {
                // A single record has no size, so a valid id counts as 1.
                read = run(service.createWebhook(acme, 1, QStringLiteral("CI"))).id() > 0 ? 1 : 0;
            } else if (operation == u"search") {
                read = int(run(service.search(acme, QStringLiteral("xx"))).hits().size());
            } else if (operation == u"page") {
                read = int(run(service.fetchMessages(acme, 1)).messages().size());
            }
            QVERIFY(!fails);
            QCOMPARE(read, count);
        } catch (const JsonReadError &) {
            QVERIFY(fails);
        }
    }

    // A page is left undecoded only when it arrived: a failed request still carries its decoded
    // body, and a page that is not sent as JSON is not read as one.
    void pageAnswerKinds()
    {
        {
            CannedHttpServer canned(CannedHttpServer::json("{\"message\":\"no room\"}", 404));
            ApiClient api(DeploymentSettings::fromBuild().withOrigin(canned.origin()), *m_tokens);
            MobileApiService service(api);
            try {
                run(service.fetchMessages(acme, 1));
                QFAIL("a 404 answer read as a page");
            } catch (const ApiError &error) {
                // An ApiError need not carry a response, so the pointer is checked before it is
                // used.
                QVERIFY(error.response());
                // The message can be read from the object, which shows that the body of a failed
                // page request was decoded.
                QCOMPARE(error.response()->object().value(QStringLiteral("message")).toString(),
                         QStringLiteral("no room"));
            }
        }
        {
            // The body is a valid page, so the content type alone must cause the failure.
            const QByteArray body = "{\"messages\":[{\"id\":1}]}";
            // Written out by hand because the answer has to be labelled as plain text.
            // Content-Length is taken from the body, 23 bytes here, and must follow it if the body
            // changes.
            CannedHttpServer canned("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                    "Content-Length: " +
                                    QByteArray::number(body.size()) +
                                    "\r\nConnection: close\r\n\r\n" + body);
            ApiClient api(DeploymentSettings::fromBuild().withOrigin(canned.origin()), *m_tokens);
            MobileApiService service(api);
            QVERIFY_THROWS_EXCEPTION(JsonReadError, run(service.fetchMessages(acme, 1)));
        }
    }

    // The tally may be a map keyed by option or a list in option order. The summary column writes
    // each option as index, count and voter ids, so one text describes the whole result.
    void voteTallyReading_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("summary"); // "index:count:ids;..."
        // Key 0 gives count 2 and the ids 1, 7 and 0: the text "7" is read as a number and "x"
        // becomes 0. The entry under -1 is dropped, which leaves "0:2:1,7,0".
        QTest::newRow("map with user ids as text")
            << QByteArray("{\"tally\":{\"0\":{\"count\":2,\"user_ids\":[1,\"7\",\"x\"]},\"-1\":{"
                          "\"count\":1}}}")
            << false << "0:2:1,7,0";
        // In a list the position is the option. Entry 0 has no count and reads as 0, entry 1 has
        // count 1, and neither has voters, so the result is "0:0:;1:1:".
        QTest::newRow("list, count missing")
            << QByteArray("{\"tally\":[{\"user_ids\":[]},{\"count\":1}]}") << false << "0:0:;1:1:";
        QTest::newRow("neither list nor map") << QByteArray("{\"tally\":\"x\"}") << false << "";
        // Lenient reading covers the ids but not the count: a number given as text fails here,
        // unlike a count that is missing.
        QTest::newRow("count as text")
            << QByteArray("{\"tally\":{\"0\":{\"count\":\"2\"}}}") << true << "";
        QTest::newRow("entry not a map") << QByteArray("{\"tally\":[3]}") << true << "";
    }
    void voteTallyReading()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, fails);
        QFETCH(QString, summary);
        CannedHttpServer canned(CannedHttpServer::json(answer));
        ApiClient api(DeploymentSettings::fromBuild().withOrigin(canned.origin()), *m_tokens);
        MobileApiService service(api);
        try {
            // The option voted for does not matter, because the answer is fixed.
            const auto tally = run(service.votePoll(acme, 1, 0));
            QVERIFY(!fails);
            QStringList parts;
            // Builds the text in the order of iteration. The expected summaries list the options
            // in ascending order, so the tally has to be iterated that way.
            for (auto it = tally.constBegin(); it != tally.constEnd(); ++it) {
                QStringList ids;
                for (qint64 id : it.value().userIds())
                    ids.append(QString::number(id));
                parts.append(QStringLiteral("%1:%2:%3")
                                 .arg(it.key())
                                 .arg(it.value().count())
                                 .arg(ids.join(',')));
            }
            QCOMPARE(parts.join(';'), summary);
        } catch (const JsonReadError &) {
            QVERIFY(fails);
        }
    }

    // An answer without the level is not an error: the caller gets back the level it asked for.
    void notifyLevelFallsBackToRequested()
    {
        CannedHttpServer canned(CannedHttpServer::json("{}"));
        ApiClient api(DeploymentSettings::fromBuild().withOrigin(canned.origin()), *m_tokens);
        MobileApiService service(api);
        QCOMPARE(run(service.updateRoomNotifyLevel(acme, 1, QStringLiteral("none"))),
                 QStringLiteral("none"));
    }

    // The Z marks the time as UTC, and it must stay so. Converted to local time, the hour would
    // shift with the machine's zone, for example from 05:06:07 to 14:06:07 at nine hours ahead.
    void favouriteTimeIsKeptAsWritten()
    {
        CannedHttpServer canned(
            CannedHttpServer::json("{\"favorited_at\":\"2026-03-04T05:06:07Z\"}"));
        ApiClient api(DeploymentSettings::fromBuild().withOrigin(canned.origin()), *m_tokens);
        MobileApiService service(api);
        const auto at = run(service.toggleRoomFavorite(acme, 1));
        QVERIFY(at.has_value());
        // Checked as well as the clock time, because on a machine running on UTC a converted time
        // would show the same hour.
        QCOMPARE(at->timeSpec(), Qt::UTC);
        QCOMPARE(at->time(), QTime(5, 6, 7));
    }
};

// As the class with Q_OBJECT is defined in this source file, its moc output is included right
// after the main function.
TAMIRO_TEST_MAIN_CORE(TestMobileApi)
#include "test_mobile_api.moc"
