// Access the devserver takes away again, and what one user may not learn or do in another's
// name: realtime subscriptions end with membership and sign-out, presence stays within shared
// tenants, client events carry a checked sender, the user search checks its room, and sockets
// and bodies are bounded before anything is buffered.

#include "deployment_settings_build.h"
#include "dev_server.h"
#include "devserver_test_client.h"
#include "pusher_server.h"
#include "test_main.h"
#include "test_mode.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace devserver_test;
using tamiro::devserver::DevServer;
using tamiro::devserver::DevServerOptions;

namespace {
const QString kHina = QStringLiteral("hina.sato@example.jp");    // 1: acme owner, sakura
const QString kYui = QStringLiteral("yui.takahashi@example.jp"); // 3: admin of room 2
const QString kRen = QStringLiteral("ren.tanaka@example.jp");    // 4: acme only
const QString kSho = QStringLiteral("sho.kato@example.jp");      // 10: sakura only
const QString kRoom = QStringLiteral("private-room.2");          // 1 owner, 3 admin, 2, 4, 5
const QString kPresence = QStringLiteral("presence-online");
const QString kMessagesPath = QStringLiteral("/api/mobile/acme/rooms/2/messages");

// The text sits at message.body inside the event data. Where either level is missing the value is
// undefined, which equals no string.
bool hasMessage(const QList<QJsonObject> &events, const QString &body)
{
    return std::any_of(events.cbegin(), events.cend(), [&](const QJsonObject &data) {
        return data.value(QStringLiteral("message")).toObject().value(QStringLiteral("body")) ==
               body;
    });
}

// Sends `head` (request line and headers, without the blank line) with `body` over a fresh
// connection and returns the whole answer.
QByteArray rawExchange(quint16 port, const QByteArray &head, const QByteArray &body)
{
    // Writes the request line byte for byte, so unusual targets reach the server without QUrl
    // rewriting them. An empty result means the connection failed.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected())
        return {};
    socket.write(head + "\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The whole head; the tests read only the status line.
    QByteArray answer;
    // The predicate collects bytes on each poll, since the head may arrive in several pieces. On a
    // time-out the partial answer is returned and the caller's status check fails on it.
    PusherProbe::waitFor([&] {
        answer += socket.readAll();
        return answer.contains("\r\n\r\n");
    });
    return answer;
}

// Sorted as text so that comparisons do not depend on the server's order. Expected lists must be
// in text order too, where "10" comes before "4".
QStringList presenceIds(const QJsonObject &succeeded)
{
    QStringList ids;
    for (const QJsonValue &id : succeeded.value(QStringLiteral("presence"))
                                    .toObject()
                                    .value(QStringLiteral("ids"))
                                    .toArray())
        ids.append(id.toString());
    ids.sort();
    return ids;
}
} // namespace

// Tests that call start() get a freshly seeded server for each data row, and cleanup() drops it,
// so a member removed in one row is back in the next. The webhook test runs the executable as a
// separate process and leaves both members below empty.
class TestDevserverAccess : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServer> m_server;
    // Bound to the origin of the current server, so start() has to recreate it each time.
    std::unique_ptr<TestHttp> m_http;

    // Returns null when no socket id arrives in time; callers verify the pointer before using it.
    // The key is the one compiled into the build.
    std::unique_ptr<PusherProbe> openProbe()
    {
        auto probe = std::make_unique<PusherProbe>(m_server->origin(),
                                                   QStringLiteral(TAMIRO_REALTIME_APP_KEY));
        if (!probe->open())
            return nullptr;
        return probe;
    }

    // Not a slot, so QtTest does not run it as a test; each test calls it, with its own options
    // where needed. The demo seed is forced on whatever the caller passes, because the user and
    // room ids used throughout depend on it.
    void start(const DevServerOptions &extra = {})
    {
        m_server = std::make_unique<DevServer>();
        DevServerOptions options = extra;
        options.seedDemo = true;
        QVERIFY2(m_server->start(options), qPrintable(m_server->errorString()));
        m_http = std::make_unique<TestHttp>(m_server->origin());
    }

private slots:
    // QtTest calls this after each data row, failed ones included. The client goes before the
    // server it talks to, and resetting empty pointers is harmless.
    void cleanup()
    {
        m_http.reset();
        m_server.reset();
    }

    // The first two rows send the same request and differ only in whose token carries it: the
    // owner removing Ren, or Ren (user 4) leaving by himself.
    void accessEndsForTheSocket_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("actor"); // whose token does it
        QTest::addColumn<bool>("roomRemains");

        QTest::newRow("removed by the owner")
            << "DELETE"
            << "/api/mobile/acme/rooms/2/members/4" << kHina << true;
        QTest::newRow("left") << "DELETE"
                              << "/api/mobile/acme/rooms/2/members/4" << kRen << true;
        QTest::newRow("signed out") << "POST"
                                    << "/api/mobile/auth/logout" << kRen << true;
        QTest::newRow("room deleted") << "DELETE"
                                      << "/api/mobile/acme/rooms/2" << kHina << false;
    }

    // Ren's socket stops hearing the room once his access ends; Yui, still a member, hears on.
    void accessEndsForTheSocket()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, actor);
        QFETCH(bool, roomRemains);
        start();
        const QString renToken = m_server->issueToken(kRen);
        const QString yuiToken = m_server->issueToken(kYui);
        // Ren's own actions reuse the token that authorised his socket. Signing out with a second
        // token would end a different sign-in from the one under test.
        const QString actorToken = actor == kRen ? renToken : m_server->issueToken(actor);
        auto ren = openProbe();
        auto yui = openProbe();
        QVERIFY(ren && yui);
        QVERIFY(ren->subscribe(*m_http, renToken, kRoom));
        QVERIFY(yui->subscribe(*m_http, yuiToken, kRoom));
        // Kept for the replay at the end, where it is sent again over the same socket.
        const QJsonObject oldSubscribe = ren->lastSubscribe();

        QCOMPARE(m_http->request(method.toLatin1(), path, actorToken).status, 200);

        const QString body = QStringLiteral("退出後の連絡");
        if (roomRemains) {
            QCOMPARE(m_http->post(kMessagesPath, {{QStringLiteral("body"), body}}, yuiToken).status,
                     201);
        } else {
            // With the room gone nobody can post to it, so the message is broadcast straight to
            // the channel. Waiting for room.deleted first shows that Ren still heard the deletion
            // itself.
            QVERIFY(ren->waitEvent(kRoom, QStringLiteral("room.deleted")));
            m_server->realtime().broadcast(
                kRoom, QStringLiteral("message.sent"),
                {{QStringLiteral("message"), QJsonObject{{QStringLiteral("body"), body}}}});
            QCOMPARE(m_server->realtime().subscriberCount(kRoom), 0);
        }
        if (roomRemains) {
            // Yui receiving the message proves that it was broadcast. Without this, Ren's silence
            // could just mean that nothing had been sent.
            QVERIFY(PusherProbe::waitFor([&] {
                return hasMessage(yui->events(kRoom, QStringLiteral("message.sent")), body);
            }));
        }
        // The pong follows whatever the server wrote to Ren earlier, so a message still on its way
        // would be stored by the time of the check below.
        QVERIFY(ren->sync());
        QVERIFY(!hasMessage(ren->events(kRoom, QStringLiteral("message.sent")), body));

        // The authorisation Ren held before no longer subscribes this socket.
        ren->clearFrames();
        ren->send(oldSubscribe);
        // Error frames name no channel, which the lookup matches with an empty string. Waiting for
        // the refusal first gives the later check for a missing confirmation its meaning. The
        // confirmation from the first subscribe was cleared above and cannot disturb it.
        QVERIFY(ren->waitEvent({}, QStringLiteral("pusher:error")));
        QCOMPARE(
            ren->event({}, QStringLiteral("pusher:error"))->value(QStringLiteral("code")).toInt(),
            4009);
        QVERIFY(!ren->event(kRoom, QStringLiteral("pusher_internal:subscription_succeeded")));
    }

    // 佐藤 belongs to both tenants, 田中 only to acme, 加藤 only to sakura: neither of the two
    // single-tenant users learns that the other is online, nor hears their client events.
    void presenceStaysWithinSharedTenants()
    {
        // The order of subscribing fixes the expected lists. Hina joins first and sees only
        // herself, Ren then sees 1 and 4, and Sho, joining last, sees 1 and 10 but not Ren,
        // although three users are on the channel.
        start();
        auto hina = openProbe();
        auto ren = openProbe();
        auto sho = openProbe();
        QVERIFY(hina && ren && sho);
        QVERIFY(hina->subscribe(*m_http, m_server->issueToken(kHina), kPresence));
        QVERIFY(ren->subscribe(*m_http, m_server->issueToken(kRen), kPresence));
        QVERIFY(sho->subscribe(*m_http, m_server->issueToken(kSho), kPresence));

        const auto succeeded = QStringLiteral("pusher_internal:subscription_succeeded");
        QCOMPARE(presenceIds(*hina->event(kPresence, succeeded)), QStringList{"1"});
        QCOMPARE(presenceIds(*ren->event(kPresence, succeeded)), (QStringList{"1", "4"}));
        QCOMPARE(presenceIds(*sho->event(kPresence, succeeded)), (QStringList{"1", "10"}));
        // The count has to agree with the filtered list: 2 for Ren, himself and Hina.
        QCOMPARE(ren->event(kPresence, succeeded)
                     ->value(QStringLiteral("presence"))
                     .toObject()
                     .value(QStringLiteral("count")),
                 2);

        sho->send({{QStringLiteral("event"), QStringLiteral("client-status")},
                   {QStringLiteral("channel"), kPresence},
                   {QStringLiteral("data"), QJsonObject{{QStringLiteral("away"), true}}}});
        // Hina shares a tenant with Sho, so her copy shows that the event was relayed at all
        // before Ren's lack of it is checked.
        QVERIFY(hina->waitEvent(kPresence, QStringLiteral("client-status")));
        // Destroying the probe closes its WebSocket, which the server reports as a member leaving.
        sho.reset(); // 加藤 goes offline
        QVERIFY(hina->waitEvent(kPresence, QStringLiteral("pusher_internal:member_removed")));

        // Two joins came after Hina's own: Ren's and Sho's.
        const auto added = hina->events(kPresence, QStringLiteral("pusher_internal:member_added"));
        QCOMPARE(added.size(), 2);
        // Runs after Hina has seen the status, the join and the departure, so the server has dealt
        // with them all, and the pong flushes anything written to Ren.
        QVERIFY(ren->sync());
        QVERIFY(ren->events(kPresence, QStringLiteral("pusher_internal:member_added")).isEmpty());
        QVERIFY(ren->events(kPresence, QStringLiteral("pusher_internal:member_removed")).isEmpty());
        QVERIFY(!ren->event(kPresence, QStringLiteral("client-status")));
    }

    // The sender is Ren, user 4. His id is accepted as a number or as text, and a notice without
    // one is relayed too. Any other id is refused, as is "4 ", whose trailing space must not be
    // ignored in the comparison.
    void typingNoticeCarriesItsSender_data()
    {
        QTest::addColumn<QJsonValue>("userId"); // undefined: none given
        QTest::addColumn<bool>("relayed");

        QTest::newRow("own id") << QJsonValue(4) << true;
        QTest::newRow("own id as text") << QJsonValue(QStringLiteral("4")) << true;
        QTest::newRow("none: stamped") << QJsonValue(QJsonValue::Undefined) << true;
        QTest::newRow("another member") << QJsonValue(1) << false;
        QTest::newRow("another member as text") << QJsonValue(QStringLiteral("1")) << false;
        QTest::newRow("id with a suffix") << QJsonValue(QStringLiteral("4 ")) << false;
    }

    void typingNoticeCarriesItsSender()
    {
        QFETCH(QJsonValue, userId);
        QFETCH(bool, relayed);
        start();
        auto ren = openProbe();
        auto hina = openProbe();
        QVERIFY(ren && hina);
        QVERIFY(ren->subscribe(*m_http, m_server->issueToken(kRen), kRoom));
        QVERIFY(hina->subscribe(*m_http, m_server->issueToken(kHina), kRoom));

        QJsonObject data{{QStringLiteral("user_name"), QStringLiteral("田中 蓮")}};
        // The undefined row leaves the key out of the notice altogether, which differs from
        // sending a null id.
        if (!userId.isUndefined())
            data.insert(QStringLiteral("user_id"), userId);
        ren->send({{QStringLiteral("event"), QStringLiteral("client-typing")},
                   {QStringLiteral("channel"), kRoom},
                   {QStringLiteral("data"), data}});
        // The order matters: Ren's pong shows that the server has handled his notice, and Hina's
        // pong then shows that any relayed copy has reached her. Syncing Hina first could miss a
        // copy sent later.
        QVERIFY(ren->sync());
        QVERIFY(hina->sync());
        const auto notices = hina->events(kRoom, QStringLiteral("client-typing"));
        QCOMPARE(notices.size(), relayed ? 1 : 0);
        // Each notice has one of two outcomes: a relayed copy with no error, or an error to the
        // sender with no copy.
        QCOMPARE(ren->event({}, QStringLiteral("pusher:error")).has_value(), !relayed);
        if (relayed) {
            const QJsonValue sender = notices.first().value(QStringLiteral("user_id"));
            // The id may arrive as a number or as text, so both forms are brought to text: 4 and
            // "4" each compare equal to "4". This also covers the row where the sender gave no id.
            QCOMPARE(sender.isString() ? sender.toString() : QString::number(sender.toInt()),
                     QStringLiteral("4"));
        }
    }

    // Hina searches within acme. Someone else's room, her own room in the other tenant and a room
    // that does not exist all answer 403, so the status does not reveal whether a room id exists.
    void searchExcludingARoomNeedsItsMembership_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("status");

        QTest::newRow("own room") << "7" << 200;       // 佐藤, 田中, 伊藤
        QTest::newRow("room of others") << "9" << 403; // 田中 ↔ 伊藤
        QTest::newRow("own room, other tenant") << "10" << 403;
        QTest::newRow("no such room") << "999999" << 403;
    }

    void searchExcludingARoomNeedsItsMembership()
    {
        QFETCH(QString, room);
        QFETCH(int, status);
        start();
        const HttpResult r = m_http->get(
            QStringLiteral("/api/mobile/acme/tenant-users/search?q=&exclude_room_id=") + room,
            m_server->issueToken(kHina));
        QCOMPARE(r.status, status);
        if (status != 200) {
            // A refusal must not carry a user list alongside its error status.
            QVERIFY(!r.json.contains(QStringLiteral("users")));
            return;
        }
        QStringList names;
        for (const QJsonValue &u : r.json.value(QStringLiteral("users")).toArray())
            names.append(u.toObject().value(QStringLiteral("name")).toString());
        // Guards the two checks below, which an empty list would pass without showing that anyone
        // was excluded.
        QVERIFY(!names.isEmpty());
        // Both belong to room 7, the room named in the request, and so must be missing from the
        // candidates.
        QVERIFY(!names.contains(QStringLiteral("田中 蓮")));
        QVERIFY(!names.contains(QStringLiteral("伊藤 さくら")));
    }

    // With a limit of 1024 bytes, 1025 is refused and exactly 1024 passes the size check, so the
    // boundary is inclusive. The row at the limit then answers 401 because the request has no
    // Authorization header, which shows that it got beyond the size check.
    void bodyRefusedOnItsAnnouncedLength_data()
    {
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<bool>("sendBody");
        QTest::addColumn<int>("status");

        // Refused from the headers alone: the body is never sent, yet the answer comes.
        QTest::newRow("over the limit") << qint64(1025) << false << 413;
        // 2 to the power of 40 does not fit in 32 bits, so the shift needs a 64-bit operand, and a
        // length cut down to 32 bits would become 0.
        QTest::newRow("far over the limit") << (Q_INT64_C(1) << 40) << false << 413;
        QTest::newRow("at the limit") << qint64(1024) << true << 401;
    }

    void bodyRefusedOnItsAnnouncedLength()
    {
        QFETCH(qint64, announced);
        QFETCH(bool, sendBody);
        QFETCH(int, status);
        DevServerOptions options;
        options.maxRequestBytes = 1024;
        start(options);

        // A plain socket can announce a length without sending the bytes, which an HTTP client
        // class would not do.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected());
        socket.write("POST " + kMessagesPath.toLatin1() +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                     "Content-Length: " +
                     QByteArray::number(announced) + "\r\n\r\n");
        // The body is as long as announced. Spaces are enough, since the expected answer does not
        // depend on valid JSON.
        if (sendBody)
            socket.write(QByteArray(announced, ' '));
        QByteArray answer;
        QVERIFY(PusherProbe::waitFor([&] {
            answer += socket.readAll();
            return answer.contains("\r\n\r\n");
        }));
        // The space after the number makes the comparison cover the complete status code.
        QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '),
                 answer.constData());
        // A refused request never reached the router (the test mode records what does).
        QCOMPARE(m_server->testMode().requestsTo(kMessagesPath, QStringLiteral("POST")).size(),
                 sendBody ? 1 : 0);
    }

    // Different spellings of the hook's address, some accepted and some refused. The log is
    // searched for the token in each case, because a refused or unrouted request is logged too.
    void webhookTokenStaysSecret_data()
    {
        QTest::addColumn<QString>("target"); // %1: the token
        QTest::addColumn<int>("status");

        QTest::newRow("plain") << "/hooks/%1" << 200;
        // Two leading slashes open the host part of a URL, so "//hooks/abc" would parse as host
        // "hooks" with path "/abc". Masking that looks for "/hooks/" in the parsed path would then
        // miss the token.
        QTest::newRow("doubled slash first") << "//hooks/%1" << 400; // Qt would drop "hooks"
        QTest::newRow("doubled slash inside") << "/hooks//%1" << 200;
        QTest::newRow("trailing slash") << "/hooks/%1/" << 200;
        QTest::newRow("with a query") << "/hooks/%1?via=ci" << 200;
        QTest::newRow("unrouted tail") << "/hooks/%1/more" << 404;
    }

    // The executable with --verbose: whatever the request target looks like, neither its log
    // nor its database holds the webhook token; only the creation answer shows the whole URL.
    void webhookTokenStaysSecret()
    {
        QFETCH(QString, target);
        QFETCH(int, status);
        // Declared before the process, so it is destroyed after it: the server is gone before its
        // database directory is removed.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess server;
        // Port 0 lets the system pick a free port, so the real address has to be read from the
        // server's first output line.
        server.start(QStringLiteral(TAMIRO_DEVSERVER_EXECUTABLE),
                     {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"),
                      QStringLiteral("demo"), QStringLiteral("--test-mode"),
                      QStringLiteral("--verbose"), QStringLiteral("--db"),
                      dir.filePath(QStringLiteral("dev.sqlite"))});
        QVERIFY(server.waitForStarted());
        QVERIFY(PusherProbe::waitFor([&] { return server.canReadLine(); }));
        const QString line = QString::fromUtf8(server.readLine()).trimmed();
        const QUrl origin(line.section(QLatin1Char(' '), -1));
        QVERIFY2(origin.port() > 0, qPrintable(line));

        TestHttp http(origin);
        // The server runs in another process, so there is no DevServer object to issue a token; it
        // is requested over HTTP instead.
        const QString yui =
            http.post(QStringLiteral("/__test/token"), {{QStringLiteral("email"), kYui}})
                .json.value(QStringLiteral("token"))
                .toString();
        const HttpResult created = http.post(QStringLiteral("/api/mobile/acme/rooms/2/webhooks"),
                                             {{QStringLiteral("name"), QStringLiteral("CI")}}, yui);
        QCOMPARE(created.status, 201);
        const QString url = created.json.value(QStringLiteral("webhook"))
                                .toObject()
                                .value(QStringLiteral("url"))
                                .toString();
        const QString prefix = origin.toString() + QStringLiteral("/hooks/");
        QVERIFY2(url.startsWith(prefix), qPrintable(url));
        const QString token = url.mid(prefix.size());
        // A very short token could turn up in the log or the database by chance, and the searches
        // below would then mean nothing.
        QVERIFY(token.size() >= 16);

        // Sent raw so that doubled and trailing slashes arrive exactly as the row spells them.
        const QByteArray answer = rawExchange(
            origin.port(), "POST " + target.arg(token).toUtf8() + " HTTP/1.1",
            QJsonDocument(QJsonObject{{QStringLiteral("text"), QStringLiteral("ビルド成功")}})
                .toJson(QJsonDocument::Compact));
        QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '),
                 answer.left(200).constData());

        // Lists show the hook without its token.
        const HttpResult listed =
            http.get(QStringLiteral("/api/mobile/acme/rooms/2/webhooks"), yui);
        QCOMPARE(listed.status, 200);
        QVERIFY(!listed.body.contains(token.toUtf8()));

        // The process has to end before the checks below: only then is its error output complete
        // and are its files no longer being written.
        server.terminate();
        QVERIFY(server.waitForFinished());
        const QByteArray log = server.readAllStandardError();
        // Proves that the request was logged with its status. Without this, an empty log would
        // pass the search for the token.
        QVERIFY2(log.contains(" -> " + QByteArray::number(status)), log.constData());
        QVERIFY2(!log.contains(token.toUtf8()), log.constData());
        // The masked form has to appear as well, so the log still shows that a hook was called.
        // The second spelling is for the row with an extra segment.
        QVERIFY2(log.contains("POST /hooks/*** -> ") || log.contains("POST /hooks/***/more -> "),
                 log.constData());
        // Searches every listed file, not only dev.sqlite, because SQLite may keep data in journal
        // files beside the database.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(token.toUtf8()), qPrintable(name));
        }
    }

    void subscriptionsPerConnectionAreCapped()
    {
        start();
        auto probe = openProbe();
        QVERIFY(probe);
        // Sends c0 to c100, which is 101 channels against a cap of 100: c99 is the hundredth and
        // the last accepted, and c100 is refused. Names without a "private-" or "presence-" prefix
        // are public channels, so no authorisation is needed.
        for (int i = 0; i < 101; ++i)
            probe->send({{QStringLiteral("event"), QStringLiteral("pusher:subscribe")},
                         {QStringLiteral("data"),
                          QJsonObject{{QStringLiteral("channel"), QStringLiteral("c%1").arg(i)}}}});
        // One sync covers the whole batch, since the ping is queued behind all the subscribe
        // frames.
        QVERIFY(probe->sync());
        QVERIFY(probe->event(QStringLiteral("c99"),
                             QStringLiteral("pusher_internal:subscription_succeeded")));
        QVERIFY(!probe->event(QStringLiteral("c100"),
                              QStringLiteral("pusher_internal:subscription_succeeded")));
        // Exactly one error: the hundred channels within the cap must not cause any.
        QCOMPARE(probe->events({}, QStringLiteral("pusher:error")).size(), 1);
        QCOMPARE(m_server->realtime().subscriberCount(QStringLiteral("c100")), 0);

        // Leaving one makes room for another.
        probe->send({{QStringLiteral("event"), QStringLiteral("pusher:unsubscribe")},
                     {QStringLiteral("data"), QJsonObject{{QStringLiteral("channel"), "c0"}}}});
        // Leaving c0 brings the count to 99, so c100 now fits. The check above found no
        // confirmation for c100, so the one awaited here can only answer this second attempt.
        probe->send({{QStringLiteral("event"), QStringLiteral("pusher:subscribe")},
                     {QStringLiteral("data"), QJsonObject{{QStringLiteral("channel"), "c100"}}}});
        QVERIFY(probe->waitEvent(QStringLiteral("c100"),
                                 QStringLiteral("pusher_internal:subscription_succeeded")));
    }
};

TAMIRO_TEST_MAIN_CORE(TestDevserverAccess)
#include "test_devserver_access.moc"
