// The REST surface as a table of requests and expected answers, plus the behaviour behind the
// answers: unread counts, paging, uploads, reactions, polls, pins, DMs, webhooks and roles.

#include "dev_server.h"
#include "devserver_test_client.h"
#include "test_main.h"
#include "test_mode.h"

#include <QtTest>

using namespace devserver_test;
using tamiro::devserver::DevServer;
using tamiro::devserver::DevServerOptions;

namespace {
// These accounts, and the room, user, message and poll numbers used below, must agree with the
// demo data that init() asks for. From the requests, kHina is user 1 and kRen is user 4: each uses
// that number to leave a group.
const QString kHina = QStringLiteral("hina.sato@example.jp");       // acme owner, sakura member
const QString kHiroto = QStringLiteral("hiroto.suzuki@example.jp"); // acme admin
const QString kYui = QStringLiteral("yui.takahashi@example.jp");    // admin of room 2
const QString kRen = QStringLiteral("ren.tanaka@example.jp");       // plain member of room 2
const QString kSho = QStringLiteral("sho.kato@example.jp");         // sakura only
} // namespace

// Runs a real DevServer per test and talks to it over HTTP through TestHttp. surface_data() and
// surface() check status and answer shape in bulk; the other slots follow one behaviour through
// several requests, where the effect of one call shows only in the answer to the next. Helpers
// take the user's address and fetch that user's token themselves, so one test can switch between
// users freely.
class TestDevserverRest : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServer> m_server;
    // Built on the origin of m_server, so it is created after the server has started and released
    // before the server goes.
    std::unique_ptr<TestHttp> m_http;
    QHash<QString, QString> m_tokens;

    // Issues a token on first use and then reuses it, so repeated requests by one user in a test
    // carry the same token. The cache is only good for the current m_server, which is why init()
    // empties it.
    QString token(const QString &email)
    {
        if (!m_tokens.contains(email))
            m_tokens.insert(email, m_server->issueToken(email));
        return m_tokens.value(email);
    }

    // Posts a plain text message and returns its id. A refused post gives 0, which no caller
    // should take for a message; tests that depend on the id check that it is above 0.
    qint64 postText(const QString &email, qint64 room, const QString &body)
    {
        const HttpResult r =
            m_http->post(QStringLiteral("/api/mobile/acme/rooms/%1/messages").arg(room),
                         {{QStringLiteral("body"), body}}, token(email));
        // A new message is answered with 201, so a plain 200 counts as failure here too.
        if (r.status != 201)
            return 0;
        return r.json.value(QStringLiteral("message"))
            .toObject()
            .value(QStringLiteral("id"))
            .toInteger();
    }

    // Finds one room in a user's list. `list` is the last part of the path, "rooms" for groups or
    // "dm" for direct messages; both answers hold their entries under the key "rooms". A room that
    // isn't listed gives an empty object, and reading unread_count from that yields 0, so use
    // isEmpty() to tell "not listed" from "nothing unread".
    QJsonObject roomEntry(const QString &email, const QString &list, qint64 id)
    {
        const HttpResult r = m_http->get(QStringLiteral("/api/mobile/acme/") + list, token(email));
        for (const QJsonValue &v : r.json.value(QStringLiteral("rooms")).toArray())
            if (v.toObject().value(QStringLiteral("id")).toInteger() == id)
                return v.toObject();
        return {};
    }

    // Reads the unread total of one tenant from the user's own profile answer. It returns -1 when
    // the tenant isn't listed, so that case can't be mistaken for a real count of 0.
    int tenantUnread(const QString &email, const QString &code)
    {
        const HttpResult me = m_http->get(QStringLiteral("/api/mobile/auth/me"), token(email));
        for (const QJsonValue &t : me.json.value(QStringLiteral("tenants")).toArray())
            if (t.toObject().value(QStringLiteral("code")).toString() == code)
                return t.toObject().value(QStringLiteral("unread_count")).toInt();
        return -1;
    }

private slots:
    // Qt Test calls this before each row of a data-driven test as well, so every row of surface()
    // starts from the seeded data. That is why one row can delete room 2 and the next can still
    // use it.
    void init()
    {
        // A fresh demo tenant per test function, so changes never leak between tests.
        m_server = std::make_unique<DevServer>();
        DevServerOptions options;
        options.seedDemo = true;
        // Both limits are set low so that oversizedInputIsRefusedWithoutAChange() can exceed them
        // with small payloads. The attachment limit has to stay well below the request limit, or a
        // file that is too big would be stopped as a request that is too big.
        options.maxAttachmentBytes = 64 * 1024;
        options.maxRequestBytes = 512 * 1024;
        // The port is known only through origin(), so the client is created after start() has
        // succeeded.
        QVERIFY2(m_server->start(options), qPrintable(m_server->errorString()));
        m_http = std::make_unique<TestHttp>(m_server->origin());
        // Tokens issued by the previous test's server mean nothing to the new one.
        m_tokens.clear();
    }

    // Releases in the reverse order of init(): the client first, while the server it talks to
    // still exists.
    void cleanup()
    {
        m_http.reset();
        m_server.reset();
    }

    // Each row is one request and its expected answer. `user` is a demo address, or text to send
    // as the token unchanged; `key` is a top-level member the JSON answer must contain, and an
    // empty `key` skips that check. Rows can't build on each other, because each one gets its own
    // server.
    void surface_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("key");

        // Takes plain literals to keep the table readable. Path and body are UTF-8, so Japanese
        // text can stand in a JSON body as it is.
        auto row = [](const char *name, const QString &user, const char *method, const char *path,
                      const char *body, int status, const char *key) {
            QTest::newRow(name) << user << QByteArray(method) << QString::fromUtf8(path)
                                << QByteArray(body) << status << QString::fromLatin1(key);
        };
        // Authentication and tenant access.
        row("me without token", {}, "GET", "/api/mobile/auth/me", "", 401, "message");
        // There is no '@' in this user, so surface() sends the word itself as the token instead of
        // having one issued.
        row("me with unknown token", QStringLiteral("bogus"), "GET", "/api/mobile/auth/me", "", 401,
            "message");
        row("me", kHina, "GET", "/api/mobile/auth/me", "", 200, "app_versions");
        row("rooms", kHina, "GET", "/api/mobile/acme/rooms", "", 200, "rooms");
        // A tenant that doesn't exist answers 404, while an existing one the user doesn't belong
        // to answers 403, as the next row shows. The room rows below keep the same distinction.
        row("rooms of unknown tenant", kHina, "GET", "/api/mobile/nope/rooms", "", 404, "message");
        row("rooms of another tenant", kRen, "GET", "/api/mobile/sakura/rooms", "", 403, "message");
        row("dm list", kHina, "GET", "/api/mobile/acme/dm", "", 200, "rooms");
        row("room detail", kHina, "GET", "/api/mobile/acme/rooms/2", "", 200, "current_membership");
        row("room of non-member", kHina, "GET", "/api/mobile/acme/rooms/9", "", 403, "message");
        // Room 10 exists in another tenant, and it is refused in the same way as room 9, which the
        // user hasn't joined. Only a number without any room, such as 999, gives 404.
        row("room of another tenant", kHina, "GET", "/api/mobile/acme/rooms/10", "", 403,
            "message");
        row("missing room", kHina, "GET", "/api/mobile/acme/rooms/999", "", 404, "message");
        // A bad value inside the path means that no such resource exists, hence 404. A bad value
        // in the query string, as in the limit and status rows below, is a validation error, hence
        // 422.
        row("room id not a number", kHina, "GET", "/api/mobile/acme/rooms/abc", "", 404, "message");
        row("messages", kHina, "GET", "/api/mobile/acme/rooms/2/messages?limit=50", "", 200,
            "has_more");
        row("messages bad limit", kHina, "GET", "/api/mobile/acme/rooms/2/messages?limit=x", "",
            422, "message");
        row("messages of non-member", kHina, "GET", "/api/mobile/acme/rooms/9/messages", "", 403,
            "message");
        row("receipts", kHina, "GET", "/api/mobile/acme/rooms/2/receipts", "", 200, "receipts");
        row("pinned", kHina, "GET", "/api/mobile/acme/rooms/2/pinned", "", 200, "messages");
        row("files", kHina, "GET", "/api/mobile/acme/rooms/2/files", "", 200, "files");
        row("open tasks", kHina, "GET", "/api/mobile/acme/rooms/2/tasks?status=open", "", 200,
            "tasks");
        row("tasks bad status", kHina, "GET", "/api/mobile/acme/rooms/2/tasks?status=x", "", 422,
            "message");
        row("create task", kHina, "POST", "/api/mobile/acme/rooms/2/tasks",
            R"({"title":"資料作成","due_at":"2026-12-20T18:00:00.000"})", 201, "task");
        row("create task without title", kHina, "POST", "/api/mobile/acme/rooms/2/tasks",
            R"({"body":"x"})", 422, "message");
        row("update missing task", kHina, "PATCH", "/api/mobile/acme/tasks/999",
            R"({"status":"done"})", 404, "message");
        // The search text is percent-encoded UTF-8, since it is part of a URL.
        row("search", kHina, "GET",
            "/api/mobile/acme/search?q=%E3%83%AA%E3%83%AA%E3%83%BC%E3%82%B9", "", 200, "messages");
        // An empty search text is accepted here and still answers with a user list, not with a
        // validation error.
        row("tenant users", kHina, "GET", "/api/mobile/acme/tenant-users/search?q=", "", 200,
            "users");
        row("settings", kHina, "GET", "/api/mobile/acme/notification-settings", "", 200,
            "settings");
        row("settings update", kHina, "PUT", "/api/mobile/acme/notification-settings",
            R"({"sound":false})", 200, "settings");
        row("settings wrong type", kHina, "PUT", "/api/mobile/acme/notification-settings",
            R"({"sound":"no"})", 422, "message");
        // Unknown settings are refused, not ignored, so a misspelt key in a client shows up as an
        // error.
        row("settings unknown key", kHina, "PUT", "/api/mobile/acme/notification-settings",
            R"({"bogus":true})", 422, "message");
        row("dnd", kHina, "POST", "/api/mobile/dnd", R"({"minutes":30})", 200, "dnd_until");
        row("dnd wrong type", kHina, "POST", "/api/mobile/dnd", R"({"minutes":"x"})", 422,
            "message");
        row("dnd negative", kHina, "POST", "/api/mobile/dnd", R"({"minutes":-1})", 422, "message");
        // This answer has no member worth checking, so the key is empty and only status, content
        // type and the JSON error rules apply.
        row("presence", kHina, "POST", "/api/mobile/presence", R"({"device_id":"d1","away":true})",
            200, "");
        row("presence without away", kHina, "POST", "/api/mobile/presence", R"({"device_id":"d1"})",
            422, "message");
        row("push register", kHina, "POST", "/api/mobile/push/register",
            R"({"token":"t1","platform":"android","device_id":"d1","app_version":"0.1.0"})", 200,
            "");
        row("push register without token", kHina, "POST", "/api/mobile/push/register",
            R"({"platform":"android","device_id":"d1","app_version":"0.1.0"})", 422, "message");
        row("push unregister", kHina, "DELETE", "/api/mobile/push/unregister", R"({"token":"t1"})",
            200, "");
        // Messages.
        row("post message", kHina, "POST", "/api/mobile/acme/rooms/2/messages",
            R"({"body":"こんにちは"})", 201, "message");
        // The body holds two spaces: text made only of blanks counts as empty.
        row("post empty message", kHina, "POST", "/api/mobile/acme/rooms/2/messages",
            R"({"body":"  "})", 422, "message");
        row("post body of wrong type", kHina, "POST", "/api/mobile/acme/rooms/2/messages",
            R"({"body":5})", 422, "message");
        // Input that isn't a JSON object answers 400, whether it can't be parsed, as here, or is
        // valid JSON of another kind, as in the next row. An object with wrong or missing fields
        // answers 422 instead.
        row("post malformed json", kHina, "POST", "/api/mobile/acme/rooms/2/messages", "{", 400,
            "message");
        row("post json array", kHina, "POST", "/api/mobile/acme/rooms/2/messages", "[1]", 400,
            "message");
        row("post to non-member room", kHina, "POST", "/api/mobile/acme/rooms/9/messages",
            R"({"body":"x"})", 403, "message");
        // Message 1 belongs to a room other than 2, and a quote has to stay within its room.
        row("quote from another room", kHina, "POST", "/api/mobile/acme/rooms/2/messages",
            R"({"body":"x","quoted_message_id":1})", 422, "message");
        row("edit missing message", kHina, "PATCH", "/api/mobile/acme/messages/99999",
            R"({"body":"x"})", 404, "message");
        row("empty emoji", kHina, "POST", "/api/mobile/acme/messages/3/reactions",
            R"({"emoji":""})", 422, "message");
        row("poll with one option", kHina, "POST", "/api/mobile/acme/rooms/2/polls",
            R"({"question":"q","options":["a"],"multiple":false})", 422, "message");
        row("poll options not texts", kHina, "POST", "/api/mobile/acme/rooms/2/polls",
            R"({"question":"q","options":[1,2]})", 422, "message");
        row("vote on missing poll", kHina, "POST", "/api/mobile/acme/polls/999/vote",
            R"({"option_index":0})", 404, "message");
        // Poll 1 is part of the demo data. The 422 is about the option index 7; a poll that
        // doesn't exist would give 404, as in the row above.
        row("vote out of range", kHina, "POST", "/api/mobile/acme/polls/1/vote",
            R"({"option_index":7})", 422, "message");
        row("missing attachment", kHina, "GET", "/api/mobile/acme/attachments/999", "", 404,
            "message");
        // Room settings and roles.
        row("notify level", kRen, "PATCH", "/api/mobile/acme/rooms/2/notify-level",
            R"({"notify_level":"mention"})", 200, "notify_level");
        row("notify level invalid", kRen, "PATCH", "/api/mobile/acme/rooms/2/notify-level",
            R"({"notify_level":"loud"})", 422, "message");
        row("favourite by member", kRen, "PATCH", "/api/mobile/acme/rooms/2/favorite", "", 200,
            "favorited_at");
        // Only checks that the answer carries the new count. How the marker and the counts move is
        // covered by unreadCountsFollowPostsAndReads().
        row("mark read", kRen, "POST", "/api/mobile/acme/rooms/2/read",
            R"({"last_read_message_id":1})", 200, "unread_count");
        row("rename by member", kRen, "PATCH", "/api/mobile/acme/rooms/2",
            R"({"name":"x","description":""})", 403, "message");
        row("rename by admin", kYui, "PATCH", "/api/mobile/acme/rooms/2",
            R"({"name":"開発","description":""})", 200, "room");
        row("rename to blank", kYui, "PATCH", "/api/mobile/acme/rooms/2",
            R"({"name":"  ","description":""})", 422, "message");
        // Three rows pin down who may delete a group: member and admin both get 403, only the
        // owner gets 200. Renaming is less strict, since an admin may do it.
        row("delete group by member", kRen, "DELETE", "/api/mobile/acme/rooms/2", "", 403,
            "message");
        row("delete group by admin", kYui, "DELETE", "/api/mobile/acme/rooms/2", "", 403,
            "message");
        row("delete group by owner", kHina, "DELETE", "/api/mobile/acme/rooms/2", "", 200, "");
        row("add member by member", kRen, "POST", "/api/mobile/acme/rooms/2/members",
            R"({"user_id":6,"role":"member"})", 403, "message");
        row("add member by admin", kYui, "POST", "/api/mobile/acme/rooms/2/members",
            R"({"user_id":6,"role":"member"})", 201, "members");
        // User 4 is kRen, who is already in the room. A duplicate is a conflict, 409, while a user
        // from another tenant is invalid input, 422.
        row("add existing member", kYui, "POST", "/api/mobile/acme/rooms/2/members",
            R"({"user_id":4,"role":"member"})", 409, "message");
        row("add user of another tenant", kYui, "POST", "/api/mobile/acme/rooms/2/members",
            R"({"user_id":10})", 422, "message");
        row("webhooks by owner", kHina, "GET", "/api/mobile/acme/rooms/2/webhooks", "", 200,
            "webhooks");
        row("webhooks by member", kRen, "GET", "/api/mobile/acme/rooms/2/webhooks", "", 403,
            "message");
        row("create webhook by member", kRen, "POST", "/api/mobile/acme/rooms/2/webhooks",
            R"({"name":"CI"})", 403, "message");
        // The same route serves removing and leaving. kRen may not remove user 5, but with kRen's
        // own number, 4, the request in the next row means leaving and is allowed.
        row("remove member by member", kRen, "DELETE", "/api/mobile/acme/rooms/2/members/5", "",
            403, "message");
        row("leave group", kRen, "DELETE", "/api/mobile/acme/rooms/2/members/4", "", 200, "");
        // Room 5 is a direct message, which can't be left, so the request fails with 422 even
        // though user 1 is the caller.
        row("leave a direct message", kHina, "DELETE", "/api/mobile/acme/rooms/5/members/1", "",
            422, "message");
        row("reorder", kHina, "POST", "/api/mobile/acme/rooms/reorder",
            R"({"ordered_ids":[1,2,3]})", 200, "");
        // kHina isn't in room 9, so a list that names it is refused.
        row("reorder foreign room", kHina, "POST", "/api/mobile/acme/rooms/reorder",
            R"({"ordered_ids":[9]})", 422, "message");
        // Creating a group needs no special role: kRen is only a plain member of room 2. The
        // people invited must belong to the tenant, as the next row shows with user 10.
        row("create group", kRen, "POST", "/api/mobile/acme/rooms",
            R"({"name":"新チーム","member_user_ids":[5,6]})", 201, "room");
        row("create group with outsider", kRen, "POST", "/api/mobile/acme/rooms",
            R"({"name":"x","member_user_ids":[10]})", 422, "message");
        row("create group ids not a list", kRen, "POST", "/api/mobile/acme/rooms",
            R"({"name":"x","member_user_ids":5})", 422, "message");
        row("dm with outsider", kHina, "POST", "/api/mobile/acme/dm/start", R"({"user_id":10})",
            422, "message");
        row("dm with self", kHina, "POST", "/api/mobile/acme/dm/start", R"({"user_id":1})", 200,
            "room");
        // Routing.
        row("unknown path", kHina, "GET", "/api/mobile/acme/nothing-here", "", 404, "message");
        // The path exists but doesn't take PUT, so the answer is 405. A path that matches nothing
        // gives 404.
        row("wrong method", kHina, "PUT", "/api/mobile/acme/rooms", "{}", 405, "message");
        // An empty body is treated as an object without fields and answers 422; it isn't reported
        // as malformed JSON, which would be 400.
        row("channel auth without fields", kHina, "POST", "/api/mobile/broadcasting/auth", "", 422,
            "message");
    }

    // Sends one row of the table and checks status, content type, expected key and, for errors,
    // the message text.
    void surface()
    {
        QFETCH(QString, user);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, key);
        // Addresses are exchanged for a real token. Anything else goes out unchanged, which is how
        // the rows with an empty and an unknown token reach the server.
        const QString bearer = user.contains(QLatin1Char('@')) ? token(user) : user;
        const HttpResult r = m_http->request(method, path, bearer, body);
        // Uses QVERIFY2 so that a failing row prints the path and the server's answer, where a
        // plain comparison would show only two numbers.
        QVERIFY2(r.status == status, qPrintable(QStringLiteral("%1 answered %2: %3")
                                                    .arg(path)
                                                    .arg(r.status)
                                                    .arg(QString::fromUtf8(r.body))));
        // Applies to errors as well: a client can parse every answer in this table as JSON.
        QVERIFY(r.header("Content-Type").startsWith("application/json"));
        if (!key.isEmpty())
            QVERIFY2(r.json.contains(key), r.body.constData());
        // An error has to carry readable text. A null or a number under "message" would turn into
        // an empty string here and fail.
        if (status >= 400)
            QVERIFY(!r.json.value(QStringLiteral("message")).toString().isEmpty());
    }

    // Follows the counts of a reader, kHina, and an author, kRen, through a post, a read and an
    // attempt to move the read marker back. Tenant and room counts are checked side by side,
    // because they must change together.
    void unreadCountsFollowPostsAndReads()
    {
        const int roomBefore = roomEntry(kHina, QStringLiteral("rooms"), 2)
                                   .value(QStringLiteral("unread_count"))
                                   .toInt();
        const int tenantBefore = tenantUnread(kHina, QStringLiteral("acme"));
        const int renBefore = roomEntry(kRen, QStringLiteral("rooms"), 2)
                                  .value(QStringLiteral("unread_count"))
                                  .toInt();
        // The author needs unread messages to begin with, or the check for 0 after posting would
        // prove nothing.
        QVERIFY(renBefore > 0);
        const qint64 id = postText(kRen, 2, QStringLiteral("未読テスト"));
        QVERIFY(id > 0);
        QCOMPARE(roomEntry(kHina, QStringLiteral("rooms"), 2)
                     .value(QStringLiteral("unread_count"))
                     .toInt(),
                 roomBefore + 1);
        QCOMPARE(tenantUnread(kHina, QStringLiteral("acme")), tenantBefore + 1);
        // Posting reads the room for its author.
        QCOMPARE(roomEntry(kRen, QStringLiteral("rooms"), 2)
                     .value(QStringLiteral("unread_count"))
                     .toInt(),
                 0);
        // Marking the newest message as read covers all earlier ones too, so the room drops to 0
        // and not just by one.
        const HttpResult read =
            m_http->post(QStringLiteral("/api/mobile/acme/rooms/2/read"),
                         {{QStringLiteral("last_read_message_id"), id}}, token(kHina));
        QCOMPARE(read.status, 200);
        QCOMPARE(read.json.value(QStringLiteral("unread_count")).toInt(), 0);
        QCOMPARE(roomEntry(kHina, QStringLiteral("rooms"), 2)
                     .value(QStringLiteral("unread_count"))
                     .toInt(),
                 0);
        // The room's whole share leaves the tenant total. With 3 unread in the room and 10 in the
        // tenant, the post makes it 4 and 11, and reading takes off 4, leaving 7, which is 10 - 3.
        QCOMPARE(tenantUnread(kHina, QStringLiteral("acme")), tenantBefore - roomBefore);
        // Going back is refused silently: the marker stays.
        m_http->post(QStringLiteral("/api/mobile/acme/rooms/2/read"),
                     {{QStringLiteral("last_read_message_id"), 1}}, token(kHina));
        // The marker is read back from the room detail, since the call above gives no sign that it
        // was ignored.
        const HttpResult detail =
            m_http->get(QStringLiteral("/api/mobile/acme/rooms/2"), token(kHina));
        QCOMPARE(detail.json.value(QStringLiteral("current_membership"))
                     .toObject()
                     .value(QStringLiteral("last_read_message_id"))
                     .toInteger(),
                 id);
    }

    // Walks the room from the newest page to the oldest, as a client does when scrolling up, and
    // checks that no message turns up twice and that each page is in ascending order.
    void messagePagesDoNotOverlap()
    {
        QSet<qint64> seen;
        QString path = QStringLiteral("/api/mobile/acme/rooms/2/messages?limit=50");
        bool more = true;
        int pages = 0;
        // The cap of 20 pages ends the loop if has_more never turns false; the check after the
        // loop then fails instead of the test hanging.
        while (more && pages < 20) {
            const HttpResult r = m_http->get(path, token(kHina));
            QCOMPARE(r.status, 200);
            const QJsonArray messages = r.json.value(QStringLiteral("messages")).toArray();
            // has_more must not promise a page that turns out empty: with exactly 100 messages,
            // the second page has to say false. It also keeps first() below from being called on
            // an empty array.
            QVERIFY(!messages.isEmpty());
            // Starts at 0 for each page because the order holds only within a page; the next page
            // begins with older, smaller ids.
            qint64 previous = 0;
            for (const QJsonValue &m : messages) {
                const qint64 id = m.toObject().value(QStringLiteral("id")).toInteger();
                QVERIFY2(id > previous, "a page is oldest first");
                QVERIFY2(!seen.contains(id), "pages overlap");
                seen.insert(id);
                previous = id;
            }
            more = r.json.value(QStringLiteral("has_more")).toBool();
            // Pages are oldest first, so the first entry is the oldest one seen so far. before_id
            // has to exclude that message itself, or the overlap check would catch it on the next
            // page.
            path = QStringLiteral("/api/mobile/acme/rooms/2/messages?limit=50&before_id=%1")
                       .arg(messages.first().toObject().value(QStringLiteral("id")).toInteger());
            ++pages;
        }
        QVERIFY(!more);
        // Two pages of 50 hold 100 messages, so a third one appears only above that. 120 messages,
        // for example, come as 50, 50 and 20.
        QVERIFY(pages >= 3); // the demo room has well over 100 messages
    }

    // Takes an upload through its whole life: posted with text and a quote, listed in the message,
    // downloaded, refused to outsiders and finally deleted by its author.
    void uploadsAreStoredAndServedWithTheirType()
    {
        // The eight bytes of the PNG signature plus four of filler make 12. The length is given
        // explicitly and must be changed along with the literal.
        const QByteArray png("\x89PNG\r\n\x1a\nfake", 12);
        // Posted in the same room as the upload, because a quote from another room is refused with
        // 422.
        const qint64 quoted = postText(kHina, 2, QStringLiteral("写真ください"));
        // Multipart fields are text, so the quoted id travels as a string here, whereas the JSON
        // form of the same request uses a number. The file name in Japanese has to come back
        // unchanged.
        const HttpResult r =
            m_http->postMultipart(QStringLiteral("/api/mobile/acme/rooms/2/messages"), token(kRen),
                                  {{QStringLiteral("body"), QStringLiteral("写真です")},
                                   {QStringLiteral("quoted_message_id"), QString::number(quoted)}},
                                  {{QStringLiteral("写真.png"), "image/png", png},
                                   {QStringLiteral("notes.txt"), "text/plain", "hello"}});
        QCOMPARE(r.status, 201);
        const QJsonObject message = r.json.value(QStringLiteral("message")).toObject();
        QCOMPARE(message.value(QStringLiteral("body")).toString(), QStringLiteral("写真です"));
        QCOMPARE(message.value(QStringLiteral("quoted_message"))
                     .toObject()
                     .value(QStringLiteral("id"))
                     .toInteger(),
                 quoted);
        const QJsonArray attachments = message.value(QStringLiteral("attachments")).toArray();
        QCOMPARE(attachments.size(), 2);
        // Attachments keep the order in which they were sent, so the first one is the image.
        const QJsonObject first = attachments.at(0).toObject();
        QCOMPARE(first.value(QStringLiteral("original_name")).toString(),
                 QStringLiteral("写真.png"));
        QCOMPARE(first.value(QStringLiteral("mime_type")).toString(), QStringLiteral("image/png"));
        QCOMPARE(first.value(QStringLiteral("size_bytes")).toInt(), png.size());

        const QString url = QStringLiteral("/api/mobile/acme/attachments/%1")
                                .arg(first.value(QStringLiteral("id")).toInt());
        const HttpResult file = m_http->get(url, token(kHina));
        QCOMPARE(file.status, 200);
        QCOMPARE(file.body, png);
        QCOMPARE(file.header("Content-Type"), QByteArray("image/png"));
        // Downloads need a token like other requests: none gives 401, and a valid one from outside
        // the tenant gives 403.
        QCOMPARE(m_http->get(url).status, 401);
        QCOMPARE(m_http->get(url, token(kSho)).status, 403); // sho is not in acme

        // Only files: no body at all.
        const HttpResult onlyFile =
            m_http->postMultipart(QStringLiteral("/api/mobile/acme/rooms/2/messages"), token(kRen),
                                  {}, {{QStringLiteral("a.bin"), "application/octet-stream", "x"}});
        QCOMPARE(onlyFile.status, 201);
        // isNull() is true only for an explicit null. A missing "body" would be undefined and
        // fail, as would an empty string.
        QVERIFY(onlyFile.json.value(QStringLiteral("message"))
                    .toObject()
                    .value(QStringLiteral("body"))
                    .isNull());

        // Deleting an attachment: the author only.
        QCOMPARE(m_http->del(url, token(kHina)).status, 403);
        QCOMPARE(m_http->del(url, token(kRen)).status, 200);
        QCOMPARE(m_http->get(url, token(kHina)).status, 404);
    }

    // Sends four bad posts, each stopped by a different rule, and compares the room's file list
    // before and after to show that nothing was stored on the way.
    void oversizedInputIsRefusedWithoutAChange()
    {
        const int before =
            m_http->get(QStringLiteral("/api/mobile/acme/rooms/2/files"), token(kRen))
                .json.value(QStringLiteral("files"))
                .toArray()
                .size();
        // The file has 102,400 bytes: over the attachment limit of 65,536 but far below the
        // request limit of 524,288, so it is the attachment rule that answers.
        const HttpResult big = m_http->postMultipart(
            QStringLiteral("/api/mobile/acme/rooms/2/messages"), token(kRen),
            {{QStringLiteral("body"), QStringLiteral("x")}},
            {{QStringLiteral("big.bin"), "application/octet-stream", QByteArray(100 * 1024, 'x')}});
        QCOMPARE(big.status, 413);
        QVERIFY(!big.json.value(QStringLiteral("message")).toString().isEmpty());
        // There is no file here, only a JSON text of 614,400 characters, so the limit on the whole
        // request applies. Both limits answer 413.
        const HttpResult huge =
            m_http->request("POST", QStringLiteral("/api/mobile/acme/rooms/2/messages"),
                            token(kRen), "{\"body\":\"" + QByteArray(600 * 1024, 'a') + "\"}");
        QCOMPARE(huge.status, 413);
        // 10,001 characters fit easily into a request, so this is refused as an invalid field,
        // 422, and not for its size on the wire.
        const HttpResult longBody =
            m_http->post(QStringLiteral("/api/mobile/acme/rooms/2/messages"),
                         {{QStringLiteral("body"), QString(10001, QLatin1Char('a'))}}, token(kRen));
        QCOMPARE(longBody.status, 422);
        // The part begins but has no blank line to end its headers and no closing boundary, so it
        // can't be parsed and gets 400, like malformed JSON.
        const HttpResult broken = m_http->request(
            "POST", QStringLiteral("/api/mobile/acme/rooms/2/messages"), token(kRen),
            "--b\r\nno headers end", "multipart/form-data; boundary=b");
        QCOMPARE(broken.status, 400);
        QCOMPARE(m_http->get(QStringLiteral("/api/mobile/acme/rooms/2/files"), token(kRen))
                     .json.value(QStringLiteral("files"))
                     .toArray()
                     .size(),
                 before);
    }

    // Sending the same emoji again takes it back, for that user only. The count goes 1, 2, 1 and
    // then the entry disappears. Reading entry 0 works because message 3 has no reactions in the
    // demo data, which the final size of 0 confirms.
    void reactionsTogglePerUser()
    {
        const QString path = QStringLiteral("/api/mobile/acme/messages/3/reactions");
        const QJsonObject thumbs{{QStringLiteral("emoji"), QStringLiteral("👍")}};
        auto summary = [](const HttpResult &r) {
            return r.json.value(QStringLiteral("reactions")).toArray();
        };
        QCOMPARE(summary(m_http->post(path, thumbs, token(kHina)))
                     .at(0)
                     .toObject()
                     .value(QStringLiteral("count"))
                     .toInt(),
                 1);
        const QJsonArray two = summary(m_http->post(path, thumbs, token(kHiroto)));
        QCOMPARE(two.at(0).toObject().value(QStringLiteral("count")).toInt(), 2);
        const QJsonArray back = summary(m_http->post(path, thumbs, token(kHina)));
        QCOMPARE(back.at(0).toObject().value(QStringLiteral("count")).toInt(), 1);
        // The count alone wouldn't show whose reaction was removed, so the remaining user is
        // checked too.
        QCOMPARE(back.at(0).toObject().value(QStringLiteral("user_ids")).toArray(),
                 QJsonArray{m_server->userId(kHiroto)});
        // An emoji nobody uses any more is dropped from the list, not kept with a count of 0.
        QCOMPARE(summary(m_http->post(path, thumbs, token(kHiroto))).size(), 0);
    }

    // All votes come from kRen, so the tallies show what one user's repeated votes do in a
    // single-choice, a multiple-choice and a closed poll.
    void pollsEnforceChoiceAndClosing()
    {
        // Creates a three-option poll and returns its id, or 0 if the answer holds no poll. An
        // empty closesAt leaves the field out, which makes a poll without an end.
        auto create = [&](bool multiple, const QString &closesAt) {
            QJsonObject body{
                {QStringLiteral("question"), QStringLiteral("どれ？")},
                {QStringLiteral("options"),
                 QJsonArray{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
                {QStringLiteral("multiple"), multiple}};
            if (!closesAt.isEmpty())
                body.insert(QStringLiteral("closes_at"), closesAt);
            const HttpResult r =
                m_http->post(QStringLiteral("/api/mobile/acme/rooms/2/polls"), body, token(kHina));
            return r.json.value(QStringLiteral("message"))
                .toObject()
                .value(QStringLiteral("poll"))
                .toObject()
                .value(QStringLiteral("id"))
                .toInteger();
        };
        auto vote = [&](qint64 poll, int index) {
            return m_http->post(QStringLiteral("/api/mobile/acme/polls/%1/vote").arg(poll),
                                {{QStringLiteral("option_index"), index}}, token(kRen));
        };
        // The tally has one entry per option, in option order and including those at 0, so it can
        // be compared with a plain list.
        auto counts = [](const HttpResult &r) {
            QList<int> out;
            for (const QJsonValue &v : r.json.value(QStringLiteral("tally")).toArray())
                out.append(v.toObject().value(QStringLiteral("count")).toInt());
            return out;
        };
        const qint64 single = create(false, {});
        QVERIFY(single > 0);
        QCOMPARE(counts(vote(single, 0)), (QList<int>{1, 0, 0}));
        QCOMPARE(counts(vote(single, 2)), (QList<int>{0, 0, 1})); // the vote moves
        QCOMPARE(counts(vote(single, 2)), (QList<int>{0, 0, 0})); // and can be taken back

        // With multiple choice, a second option is added to the first: option 0, then 1, gives 1,
        // 1, 0. In the single-choice poll the first vote would have been withdrawn.
        const qint64 multi = create(true, {});
        vote(multi, 0);
        QCOMPARE(counts(vote(multi, 1)), (QList<int>{1, 1, 0}));

        // The closing time lies a minute in the past, so the test needn't wait. It is given in
        // UTC, so the result doesn't depend on the local time zone.
        const qint64 closed =
            create(false, QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs));
        const HttpResult late = vote(closed, 0);
        // A missing poll would answer 404, so 422 also shows that the poll was created and that
        // the vote failed because it is closed.
        QCOMPARE(late.status, 422);
        QVERIFY(!late.json.value(QStringLiteral("message")).toString().isEmpty());
    }

    // One POST route both pins and unpins. The message is kRen's and kHina pins it, so pinning
    // isn't limited to the author.
    void pinToggleFillsThePinnedList()
    {
        const qint64 id = postText(kRen, 2, QStringLiteral("ピン留めしてね"));
        const QString pin = QStringLiteral("/api/mobile/acme/messages/%1/pin").arg(id);
        const HttpResult on = m_http->post(pin, {}, token(kHina));
        QCOMPARE(on.status, 200);
        QVERIFY(!on.json.value(QStringLiteral("pinned_at")).toString().isEmpty());
        QCOMPARE(on.json.value(QStringLiteral("pinned_by")).toInteger(), m_server->userId(kHina));
        // Asks the server anew on each call, so it reflects the list after the latest toggle.
        auto pinnedIds = [&] {
            QList<qint64> ids;
            for (const QJsonValue &m :
                 m_http->get(QStringLiteral("/api/mobile/acme/rooms/2/pinned"), token(kHina))
                     .json.value(QStringLiteral("messages"))
                     .toArray())
                ids.append(m.toObject().value(QStringLiteral("id")).toInteger());
            return ids;
        };
        // The latest pin comes first in the list. value(0) gives 0 on an empty list, so a missing
        // pin fails the comparison instead of reading out of range.
        QCOMPARE(pinnedIds().value(0), id);
        const HttpResult off = m_http->post(pin, {}, token(kHina));
        // The key must still be there with the value null; a missing key would not pass isNull().
        QVERIFY(off.json.value(QStringLiteral("pinned_at")).isNull());
        QVERIFY(!pinnedIds().contains(id));
    }

    // Starting a direct message returns the existing room if there is one and creates it
    // otherwise, so a client can call it without searching first.
    void directMessagesAreFoundOrCreated()
    {
        // Returns only the room and ignores the status. A refused request gives an empty object,
        // which then fails the checks on its fields.
        auto start = [&](const QJsonObject &body) {
            return m_http->post(QStringLiteral("/api/mobile/acme/dm/start"), body, token(kHina))
                .json.value(QStringLiteral("room"))
                .toObject();
        };
        QCOMPARE(start({{QStringLiteral("user_id"), 2}}).value(QStringLiteral("id")).toInt(), 5);
        // A conversation with oneself is a room of its own, number 8 in the demo data, and names
        // the user as their own partner.
        const QJsonObject memo = start({{QStringLiteral("user_id"), 1}});
        QCOMPARE(memo.value(QStringLiteral("id")).toInt(), 8);
        QVERIFY(memo.value(QStringLiteral("is_self_dm")).toBool());
        QCOMPARE(
            memo.value(QStringLiteral("partner")).toObject().value(QStringLiteral("id")).toInt(),
            1);
        const QJsonObject fresh = start({{QStringLiteral("user_id"), 6}});
        QCOMPARE(fresh.value(QStringLiteral("type")).toString(), QStringLiteral("direct"));
        // The second call must find the room created just before. Its type was checked above, so
        // this can't be two empty answers that happen to be equal.
        QCOMPARE(start({{QStringLiteral("user_id"), 6}}).value(QStringLiteral("id")),
                 fresh.value(QStringLiteral("id")));
        const QJsonObject group = start({{QStringLiteral("user_ids"), QJsonArray{6, 7}}});
        QCOMPARE(group.value(QStringLiteral("type")).toString(), QStringLiteral("group_dm"));
        // Partners leave out the caller: three people are in this room, and two are listed.
        QCOMPARE(group.value(QStringLiteral("partners")).toArray().size(), 2);
        // Group DMs are listed with the DMs, never with the groups.
        QVERIFY(
            !roomEntry(kHina, QStringLiteral("dm"), group.value(QStringLiteral("id")).toInteger())
                 .isEmpty());
        QVERIFY(
            roomEntry(kHina, QStringLiteral("rooms"), group.value(QStringLiteral("id")).toInteger())
                .isEmpty());
    }

    // Covers a webhook from creation to removal: who may manage it, how its posts appear in the
    // room, and that its address stops working once it is deleted.
    void webhookPostsABotMessageUntilDeleted()
    {
        const HttpResult created =
            m_http->post(QStringLiteral("/api/mobile/acme/rooms/2/webhooks"),
                         {{QStringLiteral("name"), QStringLiteral("Sentry")}}, token(kYui));
        QCOMPARE(created.status, 201);
        const QJsonObject hook = created.json.value(QStringLiteral("webhook")).toObject();
        QVERIFY(hook.value(QStringLiteral("last_used_at")).isNull());
        // The server hands out a complete URL. Only the path is kept, because m_http already sends
        // its requests to the server's origin.
        const QUrl url(hook.value(QStringLiteral("url")).toString());
        QCOMPARE(url.host(), m_server->origin().host());
        const QString hookPath = url.path();

        // No token is passed: the path alone identifies the webhook. Its input is still validated,
        // so a number as text gives 422.
        QCOMPARE(m_http->post(hookPath, {{QStringLiteral("text"), 5}}).status, 422);
        const HttpResult posted =
            m_http->post(hookPath, {{QStringLiteral("text"), QStringLiteral("🚨 エラー発生")}});
        QCOMPARE(posted.status, 200);
        // With limit=1 the page holds just the newest message, which must be the one the webhook
        // has just posted.
        const HttpResult page =
            m_http->get(QStringLiteral("/api/mobile/acme/rooms/2/messages?limit=1"), token(kRen));
        const QJsonObject last =
            page.json.value(QStringLiteral("messages")).toArray().last().toObject();
        QCOMPARE(last.value(QStringLiteral("body")).toString(), QStringLiteral("🚨 エラー発生"));
        QVERIFY(
            last.value(QStringLiteral("user")).toObject().value(QStringLiteral("is_bot")).toBool());
        // The message is shown under the name given to the webhook when it was created.
        QCOMPARE(
            last.value(QStringLiteral("user")).toObject().value(QStringLiteral("name")).toString(),
            QStringLiteral("Sentry"));

        const QJsonArray hooks =
            m_http->get(QStringLiteral("/api/mobile/acme/rooms/2/webhooks"), token(kYui))
                .json.value(QStringLiteral("webhooks"))
                .toArray();
        // Stays false if the webhook is missing from the list, so the check below covers both its
        // presence and its time of use.
        bool used = false;
        for (const QJsonValue &h : hooks)
            if (h.toObject().value(QStringLiteral("id")) == hook.value(QStringLiteral("id")))
                used = !h.toObject().value(QStringLiteral("last_used_at")).toString().isEmpty();
        QVERIFY(used);

        // Managers may remove bot posts; plain members may not.
        const QString botMessage = QStringLiteral("/api/mobile/acme/messages/%1")
                                       .arg(last.value(QStringLiteral("id")).toInt());
        // The refused attempt comes first: after a successful deletion there would be no message
        // left to test it on. The webhook itself is handled in the same order below.
        QCOMPARE(m_http->del(botMessage, token(kRen)).status, 403);
        QCOMPARE(m_http->del(botMessage, token(kYui)).status, 200);

        QCOMPARE(m_http
                     ->del(QStringLiteral("/api/mobile/acme/webhooks/%1")
                               .arg(hook.value(QStringLiteral("id")).toInt()),
                           token(kRen))
                     .status,
                 403);
        QCOMPARE(m_http
                     ->del(QStringLiteral("/api/mobile/acme/webhooks/%1")
                               .arg(hook.value(QStringLiteral("id")).toInt()),
                           token(kYui))
                     .status,
                 200);
        QCOMPARE(
            m_http->post(hookPath, {{QStringLiteral("text"), QStringLiteral("まだ？")}}).status,
            404);
    }

    // When the owner leaves, the group stays and gets a new owner. In the demo data that is kYui,
    // the room's admin, and not just any member.
    void ownerLeavingHandsTheGroupOn()
    {
        QCOMPARE(
            m_http->del(QStringLiteral("/api/mobile/acme/rooms/2/members/1"), token(kHina)).status,
            200);
        // Leaving takes effect at once: the former owner is now treated like any non-member.
        QCOMPARE(m_http->get(QStringLiteral("/api/mobile/acme/rooms/2"), token(kHina)).status, 403);
        const QJsonArray members =
            m_http->get(QStringLiteral("/api/mobile/acme/rooms/2"), token(kYui))
                .json.value(QStringLiteral("room"))
                .toObject()
                .value(QStringLiteral("members"))
                .toArray();
        // The owner is expected at the head of the member list, so both the person and the role
        // are read from the first entry.
        QCOMPARE(members.first().toObject().value(QStringLiteral("id")).toInteger(),
                 m_server->userId(kYui));
        QCOMPARE(members.first().toObject().value(QStringLiteral("role")).toString(),
                 QStringLiteral("owner"));
        // The new owner manages the group.
        QCOMPARE(
            m_http->del(QStringLiteral("/api/mobile/acme/rooms/2/members/4"), token(kYui)).status,
            200);
    }

    // Mentions are worked out again from the edited text. The post starts without any and ends
    // with exactly one.
    void editingKeepsMentionsInStep()
    {
        const qint64 id = postText(kRen, 2, QStringLiteral("確認お願いします"));
        const HttpResult edited = m_http->patch(
            QStringLiteral("/api/mobile/acme/messages/%1").arg(id),
            {{QStringLiteral("body"), QStringLiteral("@u1 確認お願いします")}}, token(kRen));
        QCOMPARE(edited.status, 200);
        const QJsonObject m = edited.json.value(QStringLiteral("message")).toObject();
        QVERIFY(!m.value(QStringLiteral("edited_at")).toString().isEmpty());
        // "@u" followed by a user number is a mention, so "@u1" gives the list [1].
        QCOMPARE(m.value(QStringLiteral("mentioned_user_ids")).toArray(), QJsonArray{1});
        // kHina owns the group but may neither edit nor delete a member's message. That differs
        // from bot posts, which managers may delete.
        QCOMPARE(m_http
                     ->patch(QStringLiteral("/api/mobile/acme/messages/%1").arg(id),
                             {{QStringLiteral("body"), QStringLiteral("乗っ取り")}}, token(kHina))
                     .status,
                 403);
        QCOMPARE(m_http->del(QStringLiteral("/api/mobile/acme/messages/%1").arg(id), token(kHina))
                     .status,
                 403);
    }

    void searchStaysInsideTheUsersRooms()
    {
        // The text contains "_" and "%", both wildcards in an SQL LIKE pattern, for the checks on
        // literal matching below.
        const qint64 id = postText(kRen, 2, QStringLiteral("秘密のキーワード_100%"));
        QVERIFY(id > 0);
        // Builds the address with QUrlQuery so that the Japanese search text goes out
        // percent-encoded.
        auto hits = [&](const QString &email, const QString &q) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("q"), q);
            return m_http
                ->get(QStringLiteral("/api/mobile/acme/search?") +
                          query.toString(QUrl::FullyEncoded),
                      token(email))
                .json.value(QStringLiteral("messages"))
                .toArray();
        };
        const QJsonArray found = hits(kHina, QStringLiteral("キーワード_100%"));
        // A single hit also shows that the demo data doesn't contain this phrase. Each hit names
        // its room, so a client can show where the message was found.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()
                     .toObject()
                     .value(QStringLiteral("chat_room"))
                     .toObject()
                     .value(QStringLiteral("name"))
                     .toString(),
                 QStringLiteral("開発チーム"));
        QCOMPARE(hits(kHiroto, QStringLiteral("キーワード")).size(), 1);
        // This user isn't in room 2, so the same words find nothing. The search must answer with
        // an empty list and not reveal that a match exists elsewhere.
        QCOMPARE(
            hits(QStringLiteral("minato.watanabe@example.jp"), QStringLiteral("キーワード")).size(),
            0);
        // LIKE wildcards are literal.
        QCOMPARE(hits(kHina, QStringLiteral("%%%")).size(), 0);
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp; without
// it, the generated meta-object code would be missing when linking.
TAMIRO_TEST_MAIN_CORE(TestDevserverRest)
#include "test_devserver_rest.moc"
