// Broadcasts after REST changes, seen by a Pusher protocol client over the real WebSocket, and
// the channel authorisation rules.

#include "deployment_settings_build.h"
#include "dev_server.h"
#include "devserver_test_client.h"
#include "pusher_server.h"
#include "test_main.h"

#include <QtTest>

using namespace devserver_test;
using tamiro::devserver::DevServer;
using tamiro::devserver::DevServerOptions;

namespace {
// These constants rely on the demo data: Hina has user id 1, which is why her own channel ends in
// ".1" and why "@u1" mentions her, and both she and Ren can use room 2 of the tenant acme.
const QString kHina = QStringLiteral("hina.sato@example.jp");
const QString kRen = QStringLiteral("ren.tanaka@example.jp");
const QString kRoom = QStringLiteral("private-room.2");
const QString kHinaChannel = QStringLiteral("private-user.1");
} // namespace

// Ren changes things over REST while a probe signed in as Hina listens on the WebSocket, so a
// passing test covers the path from the HTTP request to the frame another user receives. init()
// opens the socket and subscribes before a test sends its first request, so no broadcast is
// missed. Frames stay with the probe until clearFrames(), which tests call before they wait for a
// second event of the same name. The authorisation tests skip the events and ask the endpoint
// directly.
class TestDevserverBroadcast : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<TestHttp> m_http;
    // Holds Hina's open connection; its socket id also serves the authorisation tests.
    std::unique_ptr<PusherProbe> m_hina;
    QString m_hinaToken;
    QString m_renToken;

    // Prefix of the tenant-scoped routes. Sign-in and channel authorisation live outside it and
    // spell out their own paths.
    QString base() const { return QStringLiteral("/api/mobile/acme"); }

    // Posts to room 2 as Ren, so that Hina is the recipient, and returns the new message id. A
    // refused post has no message object and yields 0, which is why the first test checks for id >
    // 0.
    qint64 renPosts(const QString &body)
    {
        const HttpResult r = m_http->post(base() + QStringLiteral("/rooms/2/messages"),
                                          {{QStringLiteral("body"), body}}, m_renToken);
        return r.json.value(QStringLiteral("message"))
            .toObject()
            .value(QStringLiteral("id"))
            .toInteger();
    }

    // Asks for a channel authorisation the way Pusher clients do, with a form body and not JSON.
    // Only the status is returned, as the tests using it compare nothing else. An empty token
    // stands for a caller who has not signed in.
    int authStatus(const QString &token, const QString &socketId, const QString &channel)
    {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("socket_id"), socketId);
        form.addQueryItem(QStringLiteral("channel_name"), channel);
        return m_http
            ->request("POST", QStringLiteral("/api/mobile/broadcasting/auth"), token,
                      form.toString(QUrl::FullyEncoded).toUtf8(),
                      "application/x-www-form-urlencoded")
            .status;
    }

private slots:
    // The order matters: the server must be up before its origin is read and tokens are issued,
    // and the socket must be open before channels are subscribed.
    void init()
    {
        m_server = std::make_unique<DevServer>();
        DevServerOptions options;
        options.seedDemo = true;
        QVERIFY2(m_server->start(options), qPrintable(m_server->errorString()));
        m_http = std::make_unique<TestHttp>(m_server->origin());
        m_hinaToken = m_server->issueToken(kHina);
        m_renToken = m_server->issueToken(kRen);
        m_hina = std::make_unique<PusherProbe>(m_server->origin(),
                                               QStringLiteral(TAMIRO_REALTIME_APP_KEY));
        QVERIFY(m_hina->open());
        // Private channels need an authorisation for this very socket, so the probe is given the
        // HTTP client and Hina's token along with the channel.
        QVERIFY(m_hina->subscribe(*m_http, m_hinaToken, kRoom));
        QVERIFY(m_hina->subscribe(*m_http, m_hinaToken, kHinaChannel));
    }

    void cleanup()
    {
        // Tears down in reverse order of creation: the socket closes while its server is still
        // running.
        m_hina.reset();
        m_http.reset();
        m_server.reset();
    }

    // One post has to produce two events: the message on the room channel and a new unread count
    // on Hina's own channel. The second half then checks that reading the room is announced as
    // well.
    void newMessageIsBroadcastWithMentionsAndUnread()
    {
        // "@u1" is the mention syntax with a user id, so mentioned_user_ids must come out as [1].
        const qint64 id = renPosts(QStringLiteral("@u1 見てください"));
        QVERIFY(id > 0);
        const auto sent = m_hina->waitEvent(kRoom, QStringLiteral("message.sent"));
        QVERIFY(sent);
        const QJsonObject message = sent->value(QStringLiteral("message")).toObject();
        QCOMPARE(message.value(QStringLiteral("id")).toInteger(), id);
        QCOMPARE(message.value(QStringLiteral("chat_room_id")).toInt(), 2);
        QCOMPARE(message.value(QStringLiteral("user"))
                     .toObject()
                     .value(QStringLiteral("name"))
                     .toString(),
                 QStringLiteral("田中 蓮"));
        QCOMPARE(message.value(QStringLiteral("mentioned_user_ids")).toArray(), QJsonArray{1});
        const auto unread =
            m_hina->waitEvent(kHinaChannel, QStringLiteral("tenant.unread.changed"));
        QVERIFY(unread);
        QCOMPARE(unread->value(QStringLiteral("tenant_code")).toString(), QStringLiteral("acme"));
        // The expected count is taken from the REST answer and not written as a number, because
        // the demo data may already hold unread messages. Event and endpoint have to agree for the
        // same tenant.
        const int expected = m_http->get(QStringLiteral("/api/mobile/auth/me"), m_hinaToken)
                                 .json.value(QStringLiteral("tenants"))
                                 .toArray()
                                 .first()
                                 .toObject()
                                 .value(QStringLiteral("unread_count"))
                                 .toInt();
        QCOMPARE(unread->value(QStringLiteral("unread_count")).toInt(), expected);

        // Reading the room tells the reader's own channel.
        m_hina->clearFrames();
        // The frames are cleared first because a tenant.unread.changed from Ren's post is already
        // there and would satisfy the next wait. Marking the newest message as read leaves nothing
        // unread in room 2, hence the 0 below.
        m_http->post(base() + QStringLiteral("/rooms/2/read"),
                     {{QStringLiteral("last_read_message_id"), id}}, m_hinaToken);
        const auto read = m_hina->waitEvent(kHinaChannel, QStringLiteral("tenant.unread.changed"));
        QVERIFY(read);
        QCOMPARE(read->value(QStringLiteral("room_unread_count")).toInt(), 0);
    }

    // Takes one message through edit, reaction, pin, unpin and delete. Each step waits for its
    // event before the next request, so a failure points at the step that caused it.
    void changesToAMessageAreBroadcast()
    {
        const qint64 id = renPosts(QStringLiteral("元の文"));
        // Confirms that the creation was broadcast before the message is changed.
        QVERIFY(m_hina->waitEvent(kRoom, QStringLiteral("message.sent")));
        const QString path = base() + QStringLiteral("/messages/%1").arg(id);

        // Ren edits his own message, so the change is allowed; edited_at below shows that the
        // event describes the edited state.
        QCOMPARE(
            m_http->patch(path, {{QStringLiteral("body"), QStringLiteral("直した文")}}, m_renToken)
                .status,
            200);
        const auto updated = m_hina->waitEvent(kRoom, QStringLiteral("message.updated"));
        QVERIFY(updated);
        QCOMPARE(updated->value(QStringLiteral("message"))
                     .toObject()
                     .value(QStringLiteral("body"))
                     .toString(),
                 QStringLiteral("直した文"));
        QVERIFY(!updated->value(QStringLiteral("message"))
                     .toObject()
                     .value(QStringLiteral("edited_at"))
                     .toString()
                     .isEmpty());

        m_http->post(path + QStringLiteral("/reactions"),
                     {{QStringLiteral("emoji"), QStringLiteral("🎉")}}, m_hinaToken);
        const auto reaction = m_hina->waitEvent(kRoom, QStringLiteral("reaction.toggled"));
        QVERIFY(reaction);
        QCOMPARE(reaction->value(QStringLiteral("message_id")).toInteger(), id);
        // Reactions arrive summarised per emoji. Hina's is the first on this new message, so the
        // first entry has the count 1.
        const QJsonObject summary =
            reaction->value(QStringLiteral("reactions")).toArray().first().toObject();
        QCOMPARE(summary.value(QStringLiteral("emoji")).toString(), QStringLiteral("🎉"));
        QCOMPARE(summary.value(QStringLiteral("count")).toInt(), 1);

        m_http->post(path + QStringLiteral("/pin"), {}, m_hinaToken);
        const auto pinned = m_hina->waitEvent(kRoom, QStringLiteral("pin.toggled"));
        QVERIFY(pinned);
        QVERIFY(!pinned->value(QStringLiteral("pinned_at")).toString().isEmpty());
        // The user id of Hina, who pinned a message written by Ren.
        QCOMPARE(pinned->value(QStringLiteral("pinned_by")).toInt(), 1);
        m_hina->clearFrames();
        // The same request again undoes the pin. Without the clearFrames() above, the wait could
        // return the first pin.toggled, which does have a pinned_at.
        m_http->post(path + QStringLiteral("/pin"), {}, m_hinaToken);
        const auto unpinned = m_hina->waitEvent(kRoom, QStringLiteral("pin.toggled"));
        QVERIFY(unpinned);
        // The key has to be absent; a null value would fail this check as well.
        QVERIFY2(!unpinned->contains(QStringLiteral("pinned_at")), "an unpin carries no pinned_at");

        QCOMPARE(m_http->del(path, m_renToken).status, 200);
        const auto deleted = m_hina->waitEvent(kRoom, QStringLiteral("message.deleted"));
        QVERIFY(deleted);
        // A deletion names the message by id at the top level, where the sent and updated events
        // nest a message object.
        QCOMPARE(deleted->value(QStringLiteral("message_id")).toInteger(), id);
    }

    void webhookPostsAreBroadcast()
    {
        const HttpResult hook =
            m_http->post(base() + QStringLiteral("/rooms/2/webhooks"),
                         {{QStringLiteral("name"), QStringLiteral("CI")}}, m_hinaToken);
        // The server returns a complete URL, while the test client wants a path to put behind its
        // own origin. The post below sends no token, so the path is what admits the caller.
        const QUrl url(hook.json.value(QStringLiteral("webhook"))
                           .toObject()
                           .value(QStringLiteral("url"))
                           .toString());
        QCOMPARE(
            m_http->post(url.path(), {{QStringLiteral("text"), QStringLiteral("build ok")}}).status,
            200);
        const auto sent = m_hina->waitEvent(kRoom, QStringLiteral("message.sent"));
        QVERIFY(sent);
        // Webhook messages come from a bot user, which lets clients tell them from a person's.
        QVERIFY(sent->value(QStringLiteral("message"))
                    .toObject()
                    .value(QStringLiteral("user"))
                    .toObject()
                    .value(QStringLiteral("is_bot"))
                    .toBool());
    }

    // Covers the absence of an event, which needs something to wait for first.
    void otherRoomsStaySilent()
    {
        // A message in a room Hina is not subscribed to reaches no channel of hers except
        // her unread count.
        const HttpResult r =
            m_http->post(base() + QStringLiteral("/rooms/1/messages"),
                         {{QStringLiteral("body"), QStringLiteral("全社へ")}}, m_renToken);
        QCOMPARE(r.status, 201);
        // This event stems from the same post, so once it is here the broadcast has happened.
        // Checking for the missing message.sent straight after the request could pass merely
        // because nothing had arrived yet.
        QVERIFY(m_hina->waitEvent(kHinaChannel, QStringLiteral("tenant.unread.changed")));
        QVERIFY(!m_hina->event(kRoom, QStringLiteral("message.sent")));
    }

    // The answer depends on the account and the channel name: rooms need membership, a user
    // channel its owner, and presence-online a tenant. Names outside these patterns are refused.
    void channelAuthorisation_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("status");
        QTest::newRow("own room") << kHina << kRoom << 200;
        QTest::newRow("room of others") << kHina << QStringLiteral("private-room.9") << 403;
        // Hina belongs to that other tenant too, so access follows her membership of the room and
        // is not limited to acme.
        QTest::newRow("room of another tenant, member")
            << kHina << QStringLiteral("private-room.10") << 200;
        // The same 403 as for a room of others, so the answer does not reveal whether the room
        // exists.
        QTest::newRow("missing room") << kHina << QStringLiteral("private-room.999") << 403;
        QTest::newRow("own user channel") << kHina << kHinaChannel << 200;
        QTest::newRow("someone else's user channel")
            << kHina << QStringLiteral("private-user.4") << 403;
        QTest::newRow("presence") << kHina << QStringLiteral("presence-online") << 200;
        // An account without a tenant can hold a token but has nobody to share presence with.
        QTest::newRow("presence without tenant") << QStringLiteral("takumi.yoshida@example.jp")
                                                 << QStringLiteral("presence-online") << 403;
        // A name without the private- or presence- prefix needs no authorisation in the Pusher
        // protocol, and this endpoint grants none.
        QTest::newRow("public channel") << kHina << QStringLiteral("news") << 403;
        QTest::newRow("other presence channel")
            << kHina << QStringLiteral("presence-secret") << 403;
    }

    void channelAuthorisation()
    {
        QFETCH(QString, email);
        QFETCH(QString, channel);
        QFETCH(int, status);
        // The socket id is the probe's in every row, also for the account that is not Hina, so the
        // rows differ in account and channel alone.
        QCOMPARE(authStatus(m_server->issueToken(email), m_hina->socketId(), channel), status);
    }

    // Two failures are kept apart: 401 when the caller is unknown, 403 when the caller is known
    // but the socket is not.
    void authorisationNeedsATokenAndALiveSocket()
    {
        QCOMPARE(authStatus(QString(), m_hina->socketId(), kRoom), 401);
        // "123.456" has the shape of a Pusher socket id but belongs to no open connection. Token
        // and channel are the pair that init() subscribes with, so the socket is the reason for
        // the refusal.
        QCOMPARE(authStatus(m_hinaToken, QStringLiteral("123.456"), kRoom), 403);
    }

    void presenceCarriesTheUser()
    {
        QVERIFY(m_hina->subscribe(*m_http, m_hinaToken, QStringLiteral("presence-online")));
        // Looks at the member list on the server side instead of a frame. Members are keyed by the
        // user id as a string, so Hina is found under "1", and the value holds the user data shown
        // to others.
        const auto members =
            m_server->realtime().presenceMembers(QStringLiteral("presence-online"));
        QVERIFY(members.contains(QStringLiteral("1")));
        QCOMPARE(members.value(QStringLiteral("1")).value(QStringLiteral("name")).toString(),
                 QStringLiteral("佐藤 陽菜"));
    }
};

// The generated code included below needs the complete class, so both lines stay at the end of the
// file.
TAMIRO_TEST_MAIN_CORE(TestDevserverBroadcast)
#include "test_devserver_broadcast.moc"
