// The realtime server's side of the Pusher Channels protocol v7, driven by real WebSocket
// clients over loopback against a QHttpServer that hands its upgrades to the PusherServer.

#include "pusher_test_client.h"
#include "realtime/pusher_server.h"
#include "test_main.h"

#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <memory>

using tamiro::devserver::PusherServer;
using namespace std::chrono_literals;

namespace {

// The app key appears both in the connection path and in front of the colon in every auth string,
// so the server and the tests must share this one value.
const QString kKey = QStringLiteral("7d3f2a9c4b1e8f6a0c5d2e9b7a4f1c8e");
// Shared between the server made in init() and the signatures that subscribe() computes itself; if
// they differed, the forged cases there would fail for the wrong reason.
const QByteArray kSecret = QByteArrayLiteral("test-secret");

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A missing or non-numeric code gives 0 as well, so an expected 0 in the tables below means "an
// error without a numeric code".
int errorCode(const QJsonObject &frame)
{
    // code null reads as 0
    return PusherTestClient::dataOf(frame).value(QStringLiteral("code")).toInt();
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so each case
// has its own server, port and connection count. Clients are locals of the test function and are
// gone before cleanup() runs. Server and clients make progress only while an event loop turns,
// which is why the tests wait or sync before they look at a result, while calls on m_pusher take
// effect directly.
class TestPusherProtocol : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QHttpServer> m_http;
    // Attached to m_http, and declared after it so that it is also destroyed before it.
    std::unique_ptr<PusherServer> m_pusher;
    // Chosen by the system when init() starts listening; url() is meaningful only after that.
    quint16 m_port = 0;

    QUrl url() { return url(kKey, QStringLiteral("protocol=7")); }
    QUrl url(const QString &key, const QString &query)
    {
        QUrl u(QStringLiteral("ws://127.0.0.1:%1/app/%2").arg(m_port).arg(key));
        // A null query leaves the address without a question mark, which the "no protocol" row
        // relies on.
        if (!query.isNull())
            u.setQuery(query);
        return u;
    }

    // Returns null on failure instead of using QVERIFY, which needs a function returning void.
    // Callers verify the pointer before they use it.
    std::unique_ptr<PusherTestClient> client()
    {
        auto c = std::make_unique<PusherTestClient>();
        if (!c->connectTo(url()))
            return nullptr;
        return c;
    }

    // Subscribes with the authorisation the server issues; true once confirmed.
    bool join(PusherTestClient &c, const QString &channel,
              const std::optional<QJsonObject> &member = {})
    {
        // Authorisation is tied to the socket id, so the client must have received its
        // connection_established frame before this call.
        const auto auth = m_pusher->authorize(c.socketId(), channel, member);
        if (!auth)
            return false;
        // For a channel without presence, channel_data is absent, reads as empty text and is then
        // left out of the message. For presence it is passed on exactly as issued, because the
        // signature covers that very text.
        c.subscribe(channel, auth->value(QStringLiteral("auth")).toString(),
                    auth->value(QStringLiteral("channel_data")).toString());
        // An earlier confirmation for the same channel would satisfy this at once, so clear the
        // frames before joining a channel a second time.
        return c.waitFor(QStringLiteral("pusher_internal:subscription_succeeded"), channel);
    }

    // The shape a presence channel expects of a member: an id that identifies the user, and
    // free-form details that are handed to the other members.
    static QJsonObject member(const QString &id, const QString &name)
    {
        return {{QStringLiteral("user_id"), id},
                {QStringLiteral("user_info"), QJsonObject{{QStringLiteral("name"), name}}}};
    }

private slots:
    void init()
    {
        m_http = std::make_unique<QHttpServer>();
        // QHttpServer hands an upgrade over only for a path it routes, and the route must
        // write nothing: the WebSocket handshake answers the request.
        m_http->route(QStringLiteral("/app/<arg>"),
                      [](const QString &, const QHttpServerRequest &request,
                         QHttpServerResponder &&responder) {
                          // compare() returns 0 for equal text, so the branch is taken by requests
                          // that are not WebSocket upgrades; those get status 426 as an ordinary
                          // answer.
                          if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive))
                              responder.write(QHttpServerResponder::StatusCode::UpgradeRequired);
                      });
        m_pusher = std::make_unique<PusherServer>(kKey, kSecret);
        m_pusher->attach(m_http.get());
        // Port 0 asks the system for a free port, so that test programs running side by side do
        // not collide. A result of 0 means that listening failed.
        m_port = m_http->listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }

    void cleanup()
    {
        // The PusherServer goes before the HTTP server it was attached to.
        m_pusher.reset();
        m_http.reset();
    }

    void connectionEstablished()
    {
        PusherTestClient c;
        QVERIFY(c.connectTo(url()));
        const QJsonObject established =
            c.framesOf(QStringLiteral("pusher:connection_established")).first();
        // Pusher sends the data of its own events as JSON text.
        QVERIFY(established.value(QStringLiteral("data")).isString());
        const QJsonObject data = PusherTestClient::dataOf(established);
        // Two runs of digits joined by a dot, such as 123.456. The id becomes part of the signed
        // text, where a colon separates it from the channel.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+$"))
                    .match(data.value(QStringLiteral("socket_id")).toString())
                    .hasMatch());
        // The default announced to clients; idleClientIsPingedThenClosed() checks the value after
        // the timeouts are changed.
        QCOMPARE(data.value(QStringLiteral("activity_timeout")).toInt(), 120);
        QTRY_COMPARE(m_pusher->connectionCount(), 1);

        PusherTestClient other;
        QVERIFY(other.connectTo(url()));
        // Ids must differ between live connections, since both authorisation and the exclusion in
        // a broadcast pick out a connection by its id.
        QVERIFY(other.socketId() != c.socketId());
        QTRY_COMPARE(m_pusher->connectionCount(), 2);
    }

    // Each row spoils one part of the address. Versions on both sides of 7, namely 3 and 8, are
    // refused with the same 4007, while a missing version and one that is not a number have codes
    // of their own.
    void refusedConnection_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("code");
        QTest::newRow("wrong app key")
            << QStringLiteral("0000") << QStringLiteral("protocol=7") << 4001;
        QTest::newRow("no protocol") << kKey << QString() << 4008;
        QTest::newRow("protocol not a number") << kKey << QStringLiteral("protocol=seven") << 4006;
        QTest::newRow("protocol too old") << kKey << QStringLiteral("protocol=3") << 4007;
        QTest::newRow("protocol from the future") << kKey << QStringLiteral("protocol=8") << 4007;
    }

    void refusedConnection()
    {
        QFETCH(QString, key);
        QFETCH(QString, query);
        QFETCH(int, code);
        PusherTestClient c;
        // Uses open() and not connectTo(): the WebSocket handshake succeeds even here, and the
        // refusal follows as an error frame and a close.
        QVERIFY(c.open(url(key, query)));
        QVERIFY(c.waitFor(QStringLiteral("pusher:error")));
        QCOMPARE(errorCode(c.framesOf(QStringLiteral("pusher:error")).first()), code);
        QVERIFY(c.waitForDisconnected());
        // The same code is given twice, in the error frame and as the close code, so a client that
        // looks at only one of them still learns the reason.
        QCOMPARE(c.closeCode(), code);
        QVERIFY(c.framesOf(QStringLiteral("pusher:connection_established")).isEmpty());
        // A refused connection is not counted, so it cannot show up as a live one.
        QCOMPARE(m_pusher->connectionCount(), 0);
    }

    void pingIsAnsweredWithPong()
    {
        auto c = client();
        QVERIFY(c);
        QVERIFY(c->sync());
        const QJsonObject pong = c->framesOf(QStringLiteral("pusher:pong")).first();
        // A pong belongs to the connection, not to a channel, so it carries no channel member.
        QVERIFY(!pong.contains(QStringLiteral("channel")));
    }

    void subscribe_data()
    {
        QTest::addColumn<QString>("channel");
        // Names how subscribe() alters the authorisation the server issued; "issued" leaves it
        // untouched and "textdata" changes only how it is sent.
        QTest::addColumn<QString>("authMode");
        QTest::addColumn<int>("expectedError"); // -1: subscription succeeds
        QTest::newRow("public, no auth") << "room-lobby"
                                         << "none" << -1;
        QTest::newRow("private, issued auth") << "private-room.1"
                                              << "issued" << -1;
        QTest::newRow("private, auth as JSON text data") << "private-room.1"
                                                         << "textdata" << -1;
        QTest::newRow("private, no auth") << "private-room.1"
                                          << "none" << 4009;
        QTest::newRow("private, bad signature") << "private-room.1"
                                                << "bad" << 4009;
        QTest::newRow("private, other channel's auth") << "private-room.1"
                                                       << "otherchannel" << 4009;
        QTest::newRow("private, other socket's auth") << "private-room.1"
                                                      << "othersocket" << 4009;
        QTest::newRow("private, other app key") << "private-room.1"
                                                << "otherkey" << 4009;
        QTest::newRow("presence, issued auth") << "presence-online"
                                               << "issued" << -1;
        QTest::newRow("presence, channel_data changed") << "presence-online"
                                                        << "tampereddata" << 4009;
        QTest::newRow("presence, no channel_data") << "presence-online"
                                                   << "nodata" << 4009;
        // The last three rows are refused for the channel name itself, before any question of
        // authorisation; their error has no numeric code, hence 0.
        QTest::newRow("invalid channel name") << "room one"
                                              << "none" << 0;
        QTest::newRow("encrypted channel") << "private-encrypted-x"
                                           << "none" << 0;
        QTest::newRow("channel name too long") << QString(200, QLatin1Char('a')) << "none" << 0;
    }

    void subscribe()
    {
        QFETCH(QString, channel);
        QFETCH(QString, authMode);
        QFETCH(int, expectedError);
        auto c = client();
        QVERIFY(c);
        const QJsonObject alice = member(QStringLiteral("1"), QStringLiteral("Alice"));
        const bool presence = channel.startsWith(QLatin1String("presence-"));
        // Asked for in every row, including those whose channel name cannot be signed. There the
        // result may be empty, and the two texts below then stay empty.
        const auto issued = m_pusher->authorize(c->socketId(), channel,
                                                presence ? std::optional(alice) : std::nullopt);
        QString auth = issued ? issued->value(QStringLiteral("auth")).toString() : QString();
        QString channelData =
            issued ? issued->value(QStringLiteral("channel_data")).toString() : QString();
        // Computes the HMAC-SHA256 independently of the server, so a row can present a genuine
        // signature made over the wrong text. For a private channel the signed text is the socket
        // id, a colon and the channel name.
        auto sign = [](const QString &text) {
            return QString::fromLatin1(
                QMessageAuthenticationCode::hash(text.toUtf8(), kSecret, QCryptographicHash::Sha256)
                    .toHex());
        };
        if (authMode == QLatin1String("none")) {
            auth.clear();
        } else if (authMode == QLatin1String("bad")) {
            // 64 hex digits are the length of a SHA-256 digest, so this has the right form and
            // fails on its value alone.
            auth = kKey + QStringLiteral(":") + QString(64, QLatin1Char('0'));
        } else if (authMode == QLatin1String("otherchannel")) {
            // A correct signature for this socket but for private-room.2, presented for
            // private-room.1: an authorisation must not carry over to another channel.
            auth = kKey + QStringLiteral(":") +
                   sign(c->socketId() + QStringLiteral(":private-room.2"));
        } else if (authMode == QLatin1String("othersocket")) {
            // A correct signature for this channel but for socket 1.1, so an authorisation taken
            // from one connection is of no use on another.
            auth = kKey + QStringLiteral(":") + sign(QStringLiteral("1.1:") + channel);
        } else if (authMode == QLatin1String("otherkey")) {
            // section() from index 1 keeps everything after the first colon: the signature stays
            // correct and only the key in front of it changes.
            auth = QStringLiteral("ffff:") + auth.section(QLatin1Char(':'), 1);
        } else if (authMode == QLatin1String("tampereddata")) {
            // The signature still covers Alice's data, so a client cannot take on another identity
            // by editing channel_data after it was issued.
            channelData = compact(member(QStringLiteral("2"), QStringLiteral("Mallory")));
        } else if (authMode == QLatin1String("nodata")) {
            // The auth string was signed together with channel_data, and a presence channel needs
            // that data to know who is joining.
            channelData.clear();
        }

        if (authMode == QLatin1String("textdata")) {
            // Older clients send "data" as JSON text.
            c->sendJson({{QStringLiteral("event"), QStringLiteral("pusher:subscribe")},
                         {QStringLiteral("data"), compact({{QStringLiteral("channel"), channel},
                                                           {QStringLiteral("auth"), auth}})}});
        } else {
            c->subscribe(channel, auth, channelData);
        }

        // Negative marks success, because 0 is already taken by errors without a numeric code.
        if (expectedError < 0) {
            QVERIFY(c->waitFor(QStringLiteral("pusher_internal:subscription_succeeded"), channel));
            QVERIFY(c->framesOf(QStringLiteral("pusher:error")).isEmpty());
            // Subscribed for real: a broadcast reaches it.
            m_pusher->broadcast(channel, QStringLiteral("message.sent"),
                                {{QStringLiteral("id"), 7}});
            QVERIFY(c->waitFor(QStringLiteral("message.sent"), channel));
        } else {
            QVERIFY(c->waitFor(QStringLiteral("pusher:error")));
            QCOMPARE(errorCode(c->framesOf(QStringLiteral("pusher:error")).first()), expectedError);
            QVERIFY(
                c->framesOf(QStringLiteral("pusher_internal:subscription_succeeded")).isEmpty());
            m_pusher->broadcast(channel, QStringLiteral("message.sent"),
                                {{QStringLiteral("id"), 7}});
            // Anything the broadcast wrote to this socket would arrive ahead of the pong, so after
            // sync() an empty result proves that nothing was sent, without waiting for a fixed
            // time.
            QVERIFY(c->sync());
            QVERIFY(c->framesOf(QStringLiteral("message.sent")).isEmpty());
            // A refused subscription leaves the connection usable.
            QVERIFY(c->isConnected());
            // A refused join must leave no trace in the member list, where others would see a user
            // who is not there.
            if (presence)
                QVERIFY(m_pusher->presenceMembers(channel).isEmpty());
        }
    }

    void authorizeRefusesWhatItCannotSign()
    {
        auto c = client();
        QVERIFY(c);
        // Three refusals with one thing wrong in each: a well-formed socket id that belongs to no
        // connection, a presence channel without a member, and a name with characters that are not
        // allowed.
        QVERIFY(!m_pusher->authorize(QStringLiteral("123.456"), QStringLiteral("private-room.1")));
        QVERIFY(!m_pusher->authorize(c->socketId(), QStringLiteral("presence-online")));
        QVERIFY(!m_pusher->authorize(c->socketId(), QStringLiteral("bad name!")));

        const auto privateAuth = m_pusher->authorize(c->socketId(), QStringLiteral("private-x"));
        QVERIFY(privateAuth);
        // Only presence channels have member data; for a private channel the answer holds no such
        // member at all, not an empty one.
        QVERIFY(!privateAuth->contains(QStringLiteral("channel_data")));
        QVERIFY(privateAuth->value(QStringLiteral("auth")).toString().startsWith(kKey + ":"));

        // Once the connection is gone its socket id is no longer signed for.
        const QString socketId = c->socketId();
        // The id was copied beforehand because this destroys the client. The server notices the
        // loss only when its events run, hence the retrying check that follows.
        c.reset();
        QTRY_COMPARE(m_pusher->connectionCount(), 0);
        QVERIFY(!m_pusher->authorize(socketId, QStringLiteral("private-x")));
    }

    // Follows one channel through three connections of two users. Membership is per user: it
    // begins with a user's first subscribed connection and ends with the last, and only those two
    // moments are announced to the others.
    void presenceMembersCountUsersNotConnections()
    {
        const QString channel = QStringLiteral("presence-online");
        auto alice = client();
        auto bobLaptop = client();
        auto bobPhone = client();
        QVERIFY(alice && bobLaptop && bobPhone);

        QJsonObject aliceMember = member(QStringLiteral("1"), QStringLiteral("Alice"));
        QVERIFY(join(*alice, channel, aliceMember));
        QJsonObject first = PusherTestClient::dataOf(
            alice->framesOf(QStringLiteral("pusher_internal:subscription_succeeded")).first());
        // The confirmation already includes the member who has just joined, so Alice, first in the
        // channel, sees herself alone.
        QCOMPARE(first.value(QStringLiteral("presence")).toObject().value(QStringLiteral("ids")),
                 QJsonArray{QStringLiteral("1")});

        // A numeric user id is the same member as its decimal text.
        QJsonObject bob{{QStringLiteral("user_id"), 2},
                        {QStringLiteral("user_info"),
                         QJsonObject{{QStringLiteral("name"), QStringLiteral("Bob")},
                                     {QStringLiteral("away"), true}}}};
        // Bob's id is the number 2 here; the checks below expect the text "2" in the id list, as
        // the key of the hash and in the announcement.
        QVERIFY(join(*bobLaptop, channel, bob));
        const QJsonObject presence =
            PusherTestClient::dataOf(
                bobLaptop->framesOf(QStringLiteral("pusher_internal:subscription_succeeded"))
                    .first())
                .value(QStringLiteral("presence"))
                .toObject();
        QCOMPARE(presence.value(QStringLiteral("count")).toInt(), 2);
        QCOMPARE(presence.value(QStringLiteral("ids")).toArray(),
                 (QJsonArray{QStringLiteral("1"), QStringLiteral("2")}));
        // The hash maps each id to the user_info given at joining, returned whole, including extra
        // members such as Bob's "away".
        QCOMPARE(presence.value(QStringLiteral("hash")).toObject().value(QStringLiteral("1")),
                 aliceMember.value(QStringLiteral("user_info")));
        QCOMPARE(presence.value(QStringLiteral("hash")).toObject().value(QStringLiteral("2")),
                 bob.value(QStringLiteral("user_info")));

        QVERIFY(alice->waitFor(QStringLiteral("pusher_internal:member_added"), channel));
        const QJsonObject added = PusherTestClient::dataOf(
            alice->framesOf(QStringLiteral("pusher_internal:member_added")).first());
        QCOMPARE(added.value(QStringLiteral("user_id")).toString(), QStringLiteral("2"));
        QCOMPARE(added.value(QStringLiteral("user_info")), bob.value(QStringLiteral("user_info")));
        // The newcomer hears nothing about itself.
        QVERIFY(bobLaptop->sync());
        QVERIFY(bobLaptop->framesOf(QStringLiteral("pusher_internal:member_added")).isEmpty());

        // Bob's second connection is not a second member.
        QVERIFY(join(*bobPhone, channel, bob));
        QVERIFY(alice->sync());
        // Still the one announcement from the laptop. Alice's sync() comes after the phone's join
        // was confirmed, so a second announcement would have arrived by now.
        QCOMPARE(alice->framesOf(QStringLiteral("pusher_internal:member_added")).size(), 1);
        QCOMPARE(m_pusher->presenceMembers(channel).size(), 2);

        // Bob stays while one of his connections does.
        bobLaptop.reset();
        // Three connections less the laptop. Waiting for the count makes sure the server has
        // handled the loss before the test asserts that nobody was told of it.
        QTRY_COMPARE(m_pusher->connectionCount(), 2);
        QVERIFY(alice->sync());
        QVERIFY(alice->framesOf(QStringLiteral("pusher_internal:member_removed")).isEmpty());
        QVERIFY(m_pusher->presenceMembers(channel).contains(QStringLiteral("2")));

        // Leaves by unsubscribing while the connection stays open, whereas the laptop left by
        // disconnecting; both ways out have to update the membership.
        bobPhone->unsubscribe(channel);
        QVERIFY(alice->waitFor(QStringLiteral("pusher_internal:member_removed"), channel));
        const auto removed = alice->framesOf(QStringLiteral("pusher_internal:member_removed"));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(PusherTestClient::dataOf(removed.first()).value(QStringLiteral("user_id")),
                 QJsonValue(QStringLiteral("2")));
        QCOMPARE(m_pusher->presenceMembers(channel).keys(), QStringList{QStringLiteral("1")});

        // Re-joining announces the user again.
        QVERIFY(bobPhone->sync());
        // Removes the confirmation of the phone's first join, which would otherwise let the next
        // join() return before the server has answered it.
        bobPhone->clearFrames();
        QVERIFY(join(*bobPhone, channel, bob));
        // Count 2 because Alice's frames were never cleared: the first announcement came from the
        // laptop, the second comes from this return.
        QVERIFY(alice->waitFor(QStringLiteral("pusher_internal:member_added"), channel, 2));
    }

    void clientEventIsRelayedWithoutEcho_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::newRow("private") << QStringLiteral("private-room.5");
        QTest::newRow("presence") << QStringLiteral("presence-online");
    }

    void clientEventIsRelayedWithoutEcho()
    {
        QFETCH(QString, channel);
        const bool presence = channel.startsWith(QLatin1String("presence-"));
        auto sender = client();
        auto peer = client();
        // Shows that an event goes to the channel's subscribers and not to every connection.
        auto bystander = client(); // connected, not subscribed
        QVERIFY(sender && peer && bystander);
        QVERIFY(join(*sender, channel,
                     presence ? std::optional(member(QStringLiteral("1"), QStringLiteral("A")))
                              : std::nullopt));
        QVERIFY(join(*peer, channel,
                     presence ? std::optional(member(QStringLiteral("2"), QStringLiteral("B")))
                              : std::nullopt));

        // Created after the joins and before the trigger, so the single signal expected below
        // belongs to this event.
        QSignalSpy relayed(m_pusher.get(), &PusherServer::clientEventRelayed);
        const QJsonObject typing{{QStringLiteral("user_id"), 1},
                                 {QStringLiteral("user_name"), QStringLiteral("A")}};
        sender->trigger(channel, QStringLiteral("client-typing"), typing);

        QVERIFY(peer->waitFor(QStringLiteral("client-typing"), channel));
        const QJsonObject received = peer->framesOf(QStringLiteral("client-typing")).first();
        QCOMPARE(received.value(QStringLiteral("data")).toObject(), typing);
        // On a presence channel the server adds the sender's user id beside the data, taken from
        // the membership, so receivers need not rely on what the data claims. A private channel
        // has no members and so no id.
        if (presence)
            QCOMPARE(received.value(QStringLiteral("user_id")).toString(), QStringLiteral("1"));
        else
            QVERIFY(!received.contains(QStringLiteral("user_id")));
        QCOMPARE(relayed.size(), 1);
        QCOMPARE(relayed.first().at(0).toString(), channel);
        QCOMPARE(relayed.first().at(1).toString(), QStringLiteral("client-typing"));

        // The sender's ping follows its event on the same connection, so an echo or an error for
        // that event would have arrived before the pong.
        QVERIFY(sender->sync());
        QVERIFY(sender->framesOf(QStringLiteral("client-typing")).isEmpty());
        QVERIFY(sender->framesOf(QStringLiteral("pusher:error")).isEmpty());
        QVERIFY(bystander->sync());
        QVERIFY(bystander->framesOf(QStringLiteral("client-typing")).isEmpty());
    }

    void clientEventRefused_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("code");
        // Length of the text placed in the data. 11 * 1024 exceeds the 10 KB limit by itself,
        // while 10 is far below it, so in the other rows size plays no part.
        QTest::addColumn<int>("dataBytes");
        QTest::newRow("public channel") << "client-x"
                                        << "lobby" << 0 << 10;
        QTest::newRow("not subscribed") << "client-x"
                                        << "private-room.9" << 4009 << 10;
        QTest::newRow("no client- prefix") << "typing"
                                           << "private-room.1" << 0 << 10;
        QTest::newRow("server event name") << "message.sent"
                                           << "private-room.1" << 0 << 10;
        QTest::newRow("payload over 10 KB") << "client-x"
                                            << "private-room.1" << 0 << 11 * 1024;
        QTest::newRow("no channel") << "client-x"
                                    << "" << 0 << 10;
    }

    void clientEventRefused()
    {
        QFETCH(QString, event);
        QFETCH(QString, channel);
        QFETCH(int, code);
        QFETCH(int, dataBytes);
        auto sender = client();
        auto peer = client();
        QVERIFY(sender && peer);
        // Both clients join both channels, so a row fails for its own reason and not for want of a
        // subscription. "lobby" is public, yet client events are refused there even for a
        // subscriber.
        for (const QString &ch : {QStringLiteral("private-room.1"), QStringLiteral("lobby")}) {
            QVERIFY(join(*sender, ch));
            QVERIFY(join(*peer, ch));
        }
        // Only the peer joins private-room.9: the sender's event must be refused there, and the
        // peer would notice if it were relayed all the same.
        QVERIFY(join(*peer, QStringLiteral("private-room.9")));
        QSignalSpy relayed(m_pusher.get(), &PusherServer::clientEventRelayed);

        sender->trigger(channel, event,
                        {{QStringLiteral("text"), QString(dataBytes, QLatin1Char('x'))}});
        QVERIFY(sender->waitFor(QStringLiteral("pusher:error")));
        QCOMPARE(errorCode(sender->framesOf(QStringLiteral("pusher:error")).first()), code);
        // The sender's error shows that the event has been dealt with, so whatever was relayed to
        // the peer would come before this pong.
        QVERIFY(peer->sync());
        QVERIFY(peer->framesOf(event).isEmpty());
        QCOMPARE(relayed.size(), 0);
        // A refused event costs the sender an error frame, not its connection.
        QVERIFY(sender->isConnected());
    }

    void clientEventsAreRateLimited()
    {
        const QString channel = QStringLiteral("private-room.1");
        auto sender = client();
        auto peer = client();
        QVERIFY(sender && peer);
        QVERIFY(join(*sender, channel));
        QVERIFY(join(*peer, channel));

        // A long window so that a slow machine cannot spread the burst over two windows.
        m_pusher->setClientEventRateLimit(10, 60s);
        // 15 events against a limit of 10: the first ten, numbered 0 to 9, are relayed and the
        // other five each bring an error.
        for (int i = 0; i < 15; ++i)
            sender->trigger(channel, QStringLiteral("client-n"), {{QStringLiteral("i"), i}});
        QVERIFY(sender->waitFor(QStringLiteral("pusher:error"), {}, 5));
        for (const QJsonObject &error : sender->framesOf(QStringLiteral("pusher:error")))
            QCOMPARE(errorCode(error), 4301);
        // Waits for the ten that should arrive, then syncs so that an eleventh would be seen too;
        // waiting for a count alone would miss a surplus.
        QVERIFY(peer->waitFor(QStringLiteral("client-n"), channel, 10));
        QVERIFY(peer->sync());
        const auto received = peer->framesOf(QStringLiteral("client-n"));
        QCOMPARE(received.size(), 10);
        // The first ten pass, in order; the rest are dropped.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(received.at(i).value(QStringLiteral("data"))[QStringLiteral("i")].toInt(), i);
        // The limit is per connection: the peer may still send.
        peer->trigger(channel, QStringLiteral("client-m"), {});
        // The peer's event gets through while the sender's allowance is used up, so the two are
        // counted separately.
        QVERIFY(sender->waitFor(QStringLiteral("client-m"), channel));
        QVERIFY(sender->isConnected());
    }

    void rateLimitWindowSlides()
    {
        const QString channel = QStringLiteral("private-room.1");
        auto sender = client();
        auto peer = client();
        QVERIFY(sender && peer);
        QVERIFY(join(*sender, channel));
        QVERIFY(join(*peer, channel));
        // Two events per 1.5 seconds: of the three sent at once, two are relayed and the third is
        // refused. The window is short because the test has to sit it out.
        m_pusher->setClientEventRateLimit(2, 1500ms);
        for (int i = 0; i < 3; ++i)
            sender->trigger(channel, QStringLiteral("client-n"), {});
        QVERIFY(sender->waitFor(QStringLiteral("pusher:error")));
        QVERIFY(peer->waitFor(QStringLiteral("client-n"), channel, 2));
        // Once the window has passed, events are accepted again.
        QTest::qWait(1600);
        // The wait of 1600 ms outlasts the 1500 ms window, so the earlier events no longer count.
        // The peer then has three in all: two from the burst and this one.
        sender->trigger(channel, QStringLiteral("client-n"), {});
        QVERIFY(peer->waitFor(QStringLiteral("client-n"), channel, 3));
        QVERIFY(sender->sync());
        // Still only the error from the burst; the event after the pause caused none.
        QCOMPARE(sender->framesOf(QStringLiteral("pusher:error")).size(), 1);
    }

    void unsubscribeStopsDelivery()
    {
        const QString channel = QStringLiteral("private-room.3");
        auto c = client();
        QVERIFY(c);
        QVERIFY(join(*c, channel));
        c->unsubscribe(channel);
        // Unsubscribing something never subscribed is harmless.
        c->unsubscribe(QStringLiteral("private-room.4"));
        // broadcast() is called on the server directly and could overtake the unsubscribe still on
        // its way. The pong shows that the server has read both unsubscribes.
        QVERIFY(c->sync());
        m_pusher->broadcast(channel, QStringLiteral("message.sent"), {});
        // A second sync, this time so that a wrongly delivered broadcast would have arrived before
        // the check.
        QVERIFY(c->sync());
        QVERIFY(c->framesOf(QStringLiteral("message.sent")).isEmpty());
        QVERIFY(c->framesOf(QStringLiteral("pusher:error")).isEmpty());
        // A client event on it is now refused.
        c->trigger(channel, QStringLiteral("client-x"), {});
        QVERIFY(c->waitFor(QStringLiteral("pusher:error")));
    }

    void broadcastReachesSubscribersExceptTheExcluded()
    {
        const QString channel = QStringLiteral("private-room.8");
        auto a = client();
        auto b = client();
        auto other = client();
        QVERIFY(a && b && other);
        QVERIFY(join(*a, channel));
        QVERIFY(join(*b, channel));
        QVERIFY(join(*other, QStringLiteral("private-room.9")));
        // Text outside ASCII and quotation marks have to survive being encoded twice, since the
        // data travels as JSON text inside a JSON frame.
        const QJsonObject message{{QStringLiteral("id"), 42},
                                  {QStringLiteral("body"), QStringLiteral("こんにちは \"x\"")}};
        // The last argument names a socket to leave out. b is subscribed just like a, so only this
        // argument keeps the message from it.
        m_pusher->broadcast(channel, QStringLiteral("message.sent"), {{"message", message}},
                            b->socketId());
        QVERIFY(a->waitFor(QStringLiteral("message.sent"), channel));
        const QJsonObject frame = a->framesOf(QStringLiteral("message.sent")).first();
        QVERIFY(frame.value(QStringLiteral("data")).isString());
        QCOMPARE(PusherTestClient::dataOf(frame).value(QStringLiteral("message")).toObject(),
                 message);
        // b and other must receive nothing, so each is synced before its list is checked; a's
        // frame says nothing about what is still on the way to them.
        QVERIFY(b->sync());
        QVERIFY(other->sync());
        QVERIFY(b->framesOf(QStringLiteral("message.sent")).isEmpty());
        QVERIFY(other->framesOf(QStringLiteral("message.sent")).isEmpty());
    }

    // The rows go from text that is no JSON at all, through JSON of the wrong shape, to known
    // events whose members have the wrong type. Each must bring an error frame and leave the
    // connection open.
    void badInputIsAnsweredNotFatal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "{{{";
        QTest::newRow("empty") << "";
        QTest::newRow("array") << "[1,2,3]";
        QTest::newRow("event not text") << "{\"event\":5}";
        QTest::newRow("no event") << "{\"data\":{}}";
        QTest::newRow("unknown pusher event") << "{\"event\":\"pusher:frobnicate\",\"data\":{}}";
        QTest::newRow("subscribe data a number") << "{\"event\":\"pusher:subscribe\",\"data\":5}";
        QTest::newRow("subscribe data bad text")
            << "{\"event\":\"pusher:subscribe\",\"data\":\"{x\"}";
        QTest::newRow("subscribe channel a list")
            << "{\"event\":\"pusher:subscribe\",\"data\":{\"channel\":[\"a\"]}}";
        QTest::newRow("presence channel_data not JSON")
            << "{\"event\":\"pusher:subscribe\",\"data\":{\"channel\":\"presence-x\",\"auth\":\"k:"
               "0\",\"channel_data\":\"{\"}}";
        QTest::newRow("unsubscribe without data") << "{\"event\":\"pusher:unsubscribe\"}";
        QTest::newRow("client event channel a number")
            << "{\"event\":\"client-x\",\"channel\":1,\"data\":{}}";
    }

    void badInputIsAnsweredNotFatal()
    {
        QFETCH(QString, text);
        auto c = client();
        QVERIFY(c);
        // Sent as raw text, because sendJson() can produce only well-formed objects.
        c->sendText(text);
        QVERIFY(c->waitFor(QStringLiteral("pusher:error")));
        // A pong on the same connection shows that it still works after the bad frame, which the
        // socket's state alone would not prove.
        QVERIFY(c->sync());
        QVERIFY(c->isConnected());
    }

    void mangledFramesNeverBreakTheServer()
    {
        auto c = client();
        auto witness = client();
        QVERIFY(c && witness);
        // The witness is user 9, an id that no mangled frame is authorised for, so it can be told
        // apart from whatever the other client does to the channel.
        QVERIFY(join(*witness, QStringLiteral("presence-online"),
                     member(QStringLiteral("9"), QStringLiteral("W"))));
        // Signed for c's own socket, so subscribe frames that are sent unaltered really join. The
        // mangled ones then meet a channel whose membership keeps changing.
        const auto auth = m_pusher->authorize(c->socketId(), QStringLiteral("presence-online"),
                                              member(QStringLiteral("1"), QStringLiteral("A")));
        QVERIFY(auth);
        const QStringList valid{
            compact({{"event", "pusher:subscribe"},
                     {"data", QJsonObject{{"channel", "presence-online"},
                                          {"auth", auth->value("auth")},
                                          {"channel_data", auth->value("channel_data")}}}}),
            compact({{"event", "pusher:unsubscribe"},
                     {"data", QJsonObject{{"channel", "presence-online"}}}}),
            compact({{"event", "client-status"},
                     {"channel", "presence-online"},
                     {"data", QJsonObject{{"user_id", 1}, {"away", true}}}}),
            compact({{"event", "pusher:ping"}, {"data", QJsonObject{}}}),
        };
        // Deterministic: a failure can be replayed.
        QRandomGenerator random(20261215);
        // Nothing waits inside the loop, so the frames pile up and reach the server as one burst.
        // Each is a valid frame picked at random and then put through one of four treatments.
        for (int i = 0; i < 400; ++i) {
            QString text = valid.at(random.bounded(int(valid.size())));
            switch (random.bounded(4)) {
            case 0: // cut short
                // bounded(n) yields 0 to n - 1, so at least one character is lost and the text can
                // even end up empty.
                text.truncate(random.bounded(int(text.size())));
                break;
            case 1: // a character replaced
                // From 0x20 up to 0x7e, since the upper bound is excluded: printable ASCII, which
                // can break the JSON or merely alter a name or a signature.
                text[random.bounded(int(text.size()))] =
                    QChar(char16_t(random.bounded(0x20, 0x7f)));
                break;
            case 2: // a value of another type
                // The quotes are replaced along with the name, so the text remains valid JSON but
                // the channel becomes null or a list. The ping names no channel and passes
                // unchanged.
                text.replace(QStringLiteral("\"presence-online\""),
                             random.bounded(2) ? QStringLiteral("null") : QStringLiteral("[1]"));
                break;
            default: // sent as is
                break;
            }
            c->sendText(text);
        }
        QVERIFY(c->sync());
        QVERIFY(c->isConnected());
        // Whatever state that left behind, the presence bookkeeping is still sound: once the
        // mangling client leaves, only the witness is a member.
        c.reset();
        QTRY_COMPARE(m_pusher->connectionCount(), 1);
        QCOMPARE(m_pusher->presenceMembers(QStringLiteral("presence-online")).keys(),
                 QStringList{QStringLiteral("9")});
        QVERIFY(witness->sync());
        // The witness is not told of its own arrival, so every announcement concerns the other
        // client. Equal numbers mean that each arrival was matched by a departure, the last one
        // caused by the lost connection if it was still a member.
        QCOMPARE(witness->framesOf(QStringLiteral("pusher_internal:member_added")).size(),
                 witness->framesOf(QStringLiteral("pusher_internal:member_removed")).size());
    }

    void binaryFrameIsRefused()
    {
        auto c = client();
        QVERIFY(c);
        // QByteArrayLiteral takes the length from the literal itself, so both bytes are sent
        // although the first is zero.
        c->socket().sendBinaryMessage(QByteArrayLiteral("\x00\x01"));
        QVERIFY(c->waitFor(QStringLiteral("pusher:error")));
        // The frame is answered with an error, and the connection goes on answering pings.
        QVERIFY(c->sync());
    }

    void hugeFrameClosesOnlyThatConnection()
    {
        auto big = client();
        auto bystander = client();
        QVERIFY(big && bystander);
        QVERIFY(join(*bystander, QStringLiteral("private-room.1")));
        // 1024 * 1024 characters plus the wrapping, so just over 1 MiB. The text is well-formed
        // JSON; other bad frames bring an error and leave the connection open, but this one is
        // closed for its size.
        big->sendText(QStringLiteral("{\"event\":\"client-x\",\"data\":\"") +
                      QString(1024 * 1024, QLatin1Char('x')) + QStringLiteral("\"}"));
        QVERIFY(big->waitForDisconnected());
        QCOMPARE(big->closeCode(), int(QWebSocketProtocol::CloseCodeTooMuchData));
        // Two connections less the one that was closed; the bystander is still counted.
        QTRY_COMPARE(m_pusher->connectionCount(), 1);
        QVERIFY(bystander->sync());
        // New clients are still accepted, so the large frame did no harm beyond its own
        // connection.
        auto again = client();
        QVERIFY(again);
    }

    void dropAllConnectionsDisconnectsEveryone()
    {
        const QString channel = QStringLiteral("presence-online");
        auto a = client();
        auto b = client();
        QVERIFY(a && b);
        // Both join a presence channel first, so that dropping the connections has members to
        // clear away as well.
        QVERIFY(join(*a, channel, member(QStringLiteral("1"), QStringLiteral("A"))));
        QVERIFY(join(*b, channel, member(QStringLiteral("2"), QStringLiteral("B"))));
        m_pusher->dropAllConnections();
        QVERIFY(a->waitForDisconnected());
        QVERIFY(b->waitForDisconnected());
        // The clients may see the end before the server has finished its own bookkeeping, so the
        // count is retried and the member list is read only after it reaches 0.
        QTRY_COMPARE(m_pusher->connectionCount(), 0);
        QVERIFY(m_pusher->presenceMembers(channel).isEmpty());
        // The server keeps accepting.
        auto c = client();
        QVERIFY(c);
    }

    void connectionEstablishedCanBeWithheld()
    {
        // Set before the client connects, because the frame is due right after the handshake.
        m_pusher->setSendConnectionEstablished(false);
        PusherTestClient c;
        // connectTo() would wait for the withheld frame until its timeout, so only the handshake
        // is awaited here.
        QVERIFY(c.open(url()));
        // The connection works without the announcement: it answers pings, and the pong shows that
        // the missing frame is not merely late.
        QVERIFY(c.sync());
        QVERIFY(c.framesOf(QStringLiteral("pusher:connection_established")).isEmpty());
        QTRY_COMPARE(m_pusher->connectionCount(), 1);

        m_pusher->setSendConnectionEstablished(true);
        // client() returns null unless connection_established arrives, so a valid pointer shows
        // that the frame is sent again.
        auto d = client();
        QVERIFY(d);
    }

    void idleClientIsPingedThenClosed()
    {
        // Must come before the client connects, since the activity timeout is announced in the
        // first frame.
        m_pusher->setActivityTimeouts(200ms, 2s);
        auto silent = client();
        QVERIFY(silent);
        // The protocol gives this value in seconds, and the 200 ms set above is announced as 1,
        // not cut down to 0.
        QCOMPARE(PusherTestClient::dataOf(
                     silent->framesOf(QStringLiteral("pusher:connection_established")).first())
                     .value(QStringLiteral("activity_timeout"))
                     .toInt(),
                 1);
        // The client records the ping but does not reply, because answering is off unless
        // setAnswerPings() turns it on. The server therefore closes the connection, with 4201.
        QVERIFY(silent->waitFor(QStringLiteral("pusher:ping")));
        QVERIFY(silent->waitForDisconnected());
        QCOMPARE(silent->closeCode(), 4201);
    }

    void clientAnsweringPingsStaysConnected()
    {
        m_pusher->setActivityTimeouts(200ms, 5s);
        PusherTestClient answering;
        // Turned on before connecting, so that the very first ping is answered as well.
        answering.setAnswerPings(true);
        QVERIFY(answering.connectTo(url()));
        // Pinged again and again: each pong was taken as a sign of life.
        QVERIFY(answering.waitFor(QStringLiteral("pusher:ping"), {}, 3));
        QVERIFY(answering.isConnected());
    }
};

TAMIRO_TEST_MAIN_CORE(TestPusherProtocol)
#include "test_pusher_protocol.moc"
