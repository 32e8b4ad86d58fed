// RealtimeService against the devserver over real HTTP and WebSocket: one shared connection,
// channel authorisation, the confirmation time limit, restoring after a dropped connection and
// the end of the service.

#include "pusher_server.h"
#include "realtime_test_client.h"
#include "services/log.h"
#include "test_main.h"
#include "test_mode.h"

#include <QCoroTask>
#include <QUrlQuery>

using namespace tamiro;
using namespace tamiro::testing;
using namespace std::chrono_literals;
using devserver::DevServer;

namespace {

const QString kAuthPath = QStringLiteral("/api/mobile/broadcasting/auth");
constexpr qint64 kHina = 1;
constexpr qint64 kAllHands = 1; // every acme user
constexpr qint64 kDevTeam = 2;  // Hina is a member
constexpr qint64 kOthersDm = 9; // Hina is not a member
const QString kAllHandsChannel = QStringLiteral("private-room.1");

QStringList lines(const LogCapture &log, const QString &prefix)
{
    QStringList out;
    for (const QString &line : log.lines())
        if (line.startsWith(prefix))
            out.append(line);
    return out;
}

} // namespace

class TestRealtimeConnection : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServer> m_server;

    // The channels the devserver was asked to authorise, in order.
    QStringList authorisedChannels() const
    {
        QStringList out;
        for (const auto &request : m_server->testMode().requestsTo(kAuthPath))
            out.append(QUrlQuery(QString::fromUtf8(request.body))
                           .queryItemValue(QStringLiteral("channel_name"), QUrl::FullyDecoded));
        return out;
    }

private slots:
    void init()
    {
        m_server = std::make_unique<DevServer>();
        QVERIFY2(m_server->start({.seedDemo = true}), qPrintable(m_server->errorString()));
    }
    void cleanup() { m_server.reset(); }

    void twoSubscriptionsShareOneSocket()
    {
        LogCapture log;
        auto hina = RealtimeTestClient::create(*m_server, QStringLiteral("hina.sato@example.jp"));
        QVERIFY(!hina->service->isConnected()); // creating it does not connect
        QSignalSpy events(hina->service.get(), &RealtimeService::eventReceived);

        QCoro::Task<> room = hina->service->subscribeRoom(kAllHands);
        QCoro::Task<> user = hina->service->subscribeUser(kHina);
        QCoro::waitFor(room);
        QCoro::waitFor(user);

        QCOMPARE(lines(log, QStringLiteral("[Realtime] connecting to ")),
                 QStringList(QStringLiteral("[Realtime] connecting to ") +
                             hina->service->wsUrl().toString()));
        QCOMPARE(m_server->realtime().connectionCount(), 1);
        QCOMPARE(hina->service->subscribedChannels(),
                 QStringList({kAllHandsChannel, QStringLiteral("private-user.1")}));
        QTRY_VERIFY(log.contains(QStringLiteral("[Realtime] subscribed: private-room.1")));
        QTRY_VERIFY(log.contains(QStringLiteral("[Realtime] subscribed: private-user.1")));
        // Both subscribe frames went out after the socket id arrived.
        const QStringList realtime = log.linesWithTag(QStringLiteral("Realtime"));
        const int connected = realtime.indexOf(QRegularExpression(
            QStringLiteral("^\\[Realtime\\] connected: socket_id=\\d+\\.\\d+$")));
        QVERIFY(connected > 0);
        QVERIFY(connected <
                realtime.indexOf(QStringLiteral("[Realtime] subscribed: private-room.1")));

        // The request carried the form body and the headers of its own.
        const auto requests = m_server->testMode().requestsTo(kAuthPath);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(requests[0].header("Accept"), QByteArray("application/json"));
        QVERIFY(requests[0].header("Authorization").startsWith("Bearer "));

        m_server->realtime().broadcast(kAllHandsChannel, QStringLiteral("message.sent"),
                                       {{QStringLiteral("id"), 77}});
        m_server->realtime().broadcast(QStringLiteral("private-user.1"),
                                       QStringLiteral("tenant.unread.changed"), {});
        QTRY_COMPARE(events.count(), 2);
        const auto first = events.at(0).at(0).value<RealtimeEvent>();
        QCOMPARE(first.channel, kAllHandsChannel);
        QCOMPARE(first.event, QStringLiteral("message.sent"));
        QCOMPARE(first.data.map().value(QStringLiteral("id")).toInt(), 77);
        QCOMPARE(events.at(1).at(0).value<RealtimeEvent>().channel,
                 QStringLiteral("private-user.1"));
    }

    // A frame over the 4 MiB limit is refused by the socket before it is held in memory: the
    // connection ends (and comes back), and the oversize event is never delivered.
    void oversizeFrameIsRefusedBeforeItIsBuffered()
    {
        LogCapture log;
        auto hina = RealtimeTestClient::create(*m_server, QStringLiteral("hina.sato@example.jp"));
        QSignalSpy events(hina->service.get(), &RealtimeService::eventReceived);
        QCoro::waitFor(hina->service->subscribeRoom(kAllHands));
        QTRY_VERIFY(log.contains(QStringLiteral("[Realtime] subscribed: private-room.1")));

        m_server->realtime().broadcast(
            kAllHandsChannel, QStringLiteral("message.sent"),
            {{QStringLiteral("body"), QString(4 * 1024 * 1024, QLatin1Char('x'))}});
        QTRY_VERIFY(log.contains(QStringLiteral("[Realtime] socket closed")));
        QVERIFY(!log.contains(QStringLiteral("frame too large")));
        QCOMPARE(events.count(), 0);
    }

    void subscribingTwiceSendsOnce()
    {
        auto hina = RealtimeTestClient::create(*m_server, QStringLiteral("hina.sato@example.jp"));
        QCoro::Task<> first = hina->service->subscribeRoom(kAllHands);
        QCoro::Task<> second = hina->service->subscribeRoom(kAllHands); // still authorising
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        QCoro::waitFor(hina->service->subscribeRoom(kAllHands));
        QCOMPARE(authorisedChannels(), QStringList(kAllHandsChannel));
        QCOMPARE(hina->service->subscribedChannels(), QStringList(kAllHandsChannel));
    }

    void refusedAuthorisationLeavesChannelAndLaterTriesAgain()
    {
        LogCapture log;
        auto hina = RealtimeTestClient::create(*m_server, QStringLiteral("hina.sato@example.jp"));
        // A room she does not belong to: the service answers 403.
        QCoro::waitFor(hina->service->subscribeRoom(kOthersDm));
        QVERIFY(hina->service->subscribedChannels().isEmpty());
        QCOMPARE(
            lines(log, QStringLiteral("[Realtime] auth POST failed for private-room.9: ")).size(),
            1);
        QVERIFY(log.contains(
            QStringLiteral("[Realtime] could not authorize private-room.9, skip subscribe")));

        // A refusal of a room she does belong to, then the same request once the service agrees.
        m_server->testMode().failPath(kAuthPath, 500);
        QCoro::waitFor(hina->service->subscribeRoom(kDevTeam));
        QVERIFY(hina->service->subscribedChannels().isEmpty());
        m_server->testMode().clearPath(kAuthPath);
        QCoro::waitFor(hina->service->subscribeRoom(kDevTeam));
        QCOMPARE(hina->service->subscribedChannels(),
                 QStringList(QStringLiteral("private-room.2")));
        QTRY_VERIFY(log.contains(QStringLiteral("[Realtime] subscribed: private-room.2")));
    }

    void authorisationWithoutTextAuthIsRefused()
    {
        LogCapture log;
        auto hina = RealtimeTestClient::create(*m_server, QStringLiteral("hina.sato@example.jp"));
        m_server->testMode().failPath(kAuthPath, 200, {}, QStringLiteral("no auth here"));
        QCoro::waitFor(hina->service->subscribeRoom(kAllHands));
        QVERIFY(hina->service->subscribedChannels().isEmpty());
        QVERIFY(log.contains(
            QStringLiteral("[Realtime] auth response unexpected: {\"message\":\"no auth here\"}")));
    }

    void noStoredTokenSkipsTheSubscription()
    {
        LogCapture log;
        auto nobody = RealtimeTestClient::create(*m_server, QString());
        QCoro::waitFor(nobody->service->subscribeRoom(kAllHands));
        QVERIFY(nobody->service->subscribedChannels().isEmpty());
        QVERIFY(m_server->testMode().requestsTo(kAuthPath).isEmpty());
        QVERIFY(log.contains(
            QStringLiteral("[Realtime] could not authorize private-room.1, skip subscribe")));
    }

    void serverThatNeverConfirmsFailsWaitingSubscriptions()
    {
        LogCapture log;
        RealtimeOptions options = fastRealtimeOptions();
        options.connectTimeout = 300ms;
        auto hina =
            RealtimeTestClient::create(*m_server, QStringLiteral("hina.sato@example.jp"), options);
        m_server->testMode().setSendConnectionEstablished(false);
        QCoro::Task<> room = hina->service->subscribeRoom(kAllHands);
        QCoro::Task<> user = hina->service->subscribeUser(kHina);
        QCoro::waitFor(room);
        QCoro::waitFor(user);

        QCOMPARE(lines(log, QStringLiteral("[Realtime] connect failed: ")),
                 QStringList(QStringLiteral(
                     "[Realtime] connect failed: Reverb connection_established timeout")));
        QVERIFY(log.contains(QStringLiteral("[Realtime] subscribe error for private-room.1: "
                                            "Reverb connection_established timeout")));
        QVERIFY(log.contains(QStringLiteral("[Realtime] subscribe error for private-user.1: "
                                            "Reverb connection_established timeout")));
        QVERIFY(hina->service->subscribedChannels().isEmpty());
        QVERIFY(!hina->service->isConnected());

        // A later subscription tries again on a fresh socket.
        m_server->testMode().setSendConnectionEstablished(true);
        QCoro::waitFor(hina->service->subscribeRoom(kAllHands));
        QCOMPARE(hina->service->subscribedChannels(), QStringList(kAllHandsChannel));
        QVERIFY(hina->service->isConnected());
        QTRY_COMPARE(m_server->realtime().connectionCount(), 1);
    }

    // Subscriptions waiting for the confirmation end when the service goes, not at their time
    // limit (which no event loop may ever reach): the attempt's own and a shared one.
    void destroyingTheServiceEndsWaitingSubscriptions()
    {
        RealtimeOptions options = fastRealtimeOptions();
        options.connectTimeout = 10min;
        auto hina =
            RealtimeTestClient::create(*m_server, QStringLiteral("hina.sato@example.jp"), options);
        m_server->testMode().setSendConnectionEstablished(false);
        const auto watch = [](QCoro::Task<> task, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await std::move(task);
            *done = true;
        };
        auto room = std::make_shared<bool>(false);
        auto user = std::make_shared<bool>(false);
        watch(hina->service->subscribeRoom(kAllHands), room);
        watch(hina->service->subscribeUser(kHina), user);
        QTRY_COMPARE(m_server->realtime().connectionCount(), 1);
        QVERIFY(!*room && !*user);

        hina->service.reset();
        QVERIFY(*room);
        QVERIFY(*user);
    }

    void droppedConnectionRestoresInSubscriptionOrder()
    {
        LogCapture log;
        auto hina = RealtimeTestClient::create(*m_server, QStringLiteral("hina.sato@example.jp"));
        QSignalSpy events(hina->service.get(), &RealtimeService::eventReceived);
        QCoro::waitFor(hina->service->subscribeUser(kHina));
        QCoro::waitFor(hina->service->subscribeRoom(kDevTeam));
        QCoro::waitFor(hina->service->subscribeRoom(kAllHands));
        QCoro::waitFor(hina->service->subscribeOnline());
        const QStringList order = {QStringLiteral("private-user.1"),
                                   QStringLiteral("private-room.2"), kAllHandsChannel,
                                   QStringLiteral("presence-online")};
        QCOMPARE(hina->service->subscribedChannels(), order);
        QTRY_COMPARE(m_server->realtime().presenceMembers(QStringLiteral("presence-online")).size(),
                     1);
        m_server->testMode().clearRequests();

        m_server->testMode().dropAllWebSockets();
        // The loss shows as an error ("remote host closed") or a plain close.
        QTRY_VERIFY(!lines(log, QStringLiteral("[Realtime] socket ")).isEmpty());
        QVERIFY(!hina->service->isConnected());

        QTRY_COMPARE(hina->service->subscribedChannels(), order);
        QTRY_COMPARE(authorisedChannels(), order);
        QCOMPARE(lines(log, QStringLiteral("[Realtime] connecting to ")).size(), 2);
        QTRY_VERIFY(log.contains(QStringLiteral("[Realtime] subscribed: presence-online")));
        QTRY_COMPARE(m_server->realtime().presenceMembers(QStringLiteral("presence-online")).size(),
                     1);

        m_server->realtime().broadcast(kAllHandsChannel, QStringLiteral("message.sent"), {});
        QTRY_COMPARE(events.count(), 1);
    }

    void restoreKeepsTryingWhileTheServerIsAway()
    {
        LogCapture log;
        RealtimeOptions options = fastRealtimeOptions();
        options.connectTimeout = 500ms;
        auto hina =
            RealtimeTestClient::create(*m_server, QStringLiteral("hina.sato@example.jp"), options);
        QCoro::waitFor(hina->service->subscribeRoom(kAllHands));
        QCoro::waitFor(hina->service->subscribeRoom(kDevTeam));

        // The server takes connections but confirms none for a while: restores fail.
        m_server->testMode().setSendConnectionEstablished(false);
        m_server->testMode().dropAllWebSockets();
        QTRY_VERIFY_WITH_TIMEOUT(
            lines(log, QStringLiteral("[Realtime] connect failed: ")).size() >= 1, 15000);
        QVERIFY(hina->service->subscribedChannels().isEmpty());

        m_server->testMode().setSendConnectionEstablished(true);
        QTRY_COMPARE_WITH_TIMEOUT(hina->service->subscribedChannels(),
                                  QStringList({kAllHandsChannel, QStringLiteral("private-room.2")}),
                                  20000);
        QTRY_VERIFY(hina->service->isConnected());
    }

    void disconnectEndsTheServiceForGood()
    {
        LogCapture log;
        auto hina = RealtimeTestClient::create(*m_server, QStringLiteral("hina.sato@example.jp"));
        QSignalSpy eventsClosed(hina->service.get(), &RealtimeService::eventsClosed);
        QSignalSpy presenceClosed(hina->service.get(), &RealtimeService::presenceClosed);
        QCoro::waitFor(hina->service->subscribeRoom(kAllHands));
        QCoro::waitFor(hina->service->subscribeOnline());
        QTRY_COMPARE(m_server->realtime().presenceMembers(QStringLiteral("presence-online")).size(),
                     1);

        hina->service->disconnect();
        QVERIFY(hina->service->subscribedChannels().isEmpty());
        QVERIFY(!hina->service->isConnected());
        QTRY_COMPARE(eventsClosed.count(), 1);
        QTRY_COMPARE(presenceClosed.count(), 1);
        QTRY_COMPARE(m_server->realtime().connectionCount(), 0);
        QTRY_VERIFY(
            m_server->realtime().presenceMembers(QStringLiteral("presence-online")).isEmpty());

        // No restore is scheduled, and nothing opens a socket again.
        QCoro::waitFor(hina->service->subscribeRoom(kAllHands));
        QTest::qWait(600); // three restore delays
        QCOMPARE(m_server->realtime().connectionCount(), 0);
        QCOMPARE(lines(log, QStringLiteral("[Realtime] connecting to ")).size(), 1);
    }

    void unsubscribeSendsOnlyForSubscribedChannels()
    {
        LogCapture log;
        auto hina = RealtimeTestClient::create(*m_server, QStringLiteral("hina.sato@example.jp"));
        QSignalSpy events(hina->service.get(), &RealtimeService::eventReceived);
        hina->service->unsubscribeRoom(kAllHands); // nothing subscribed: no socket, no frame
        QCOMPARE(m_server->realtime().connectionCount(), 0);

        QCoro::waitFor(hina->service->subscribeRoom(kAllHands));
        QCoro::waitFor(hina->service->subscribeRoom(kDevTeam));
        QTRY_VERIFY(log.contains(QStringLiteral("[Realtime] subscribed: private-room.2")));
        hina->service->unsubscribeRoom(kAllHands);
        QCOMPARE(hina->service->subscribedChannels(),
                 QStringList(QStringLiteral("private-room.2")));
        // A later subscription on the same socket shows that the server has read the
        // unsubscribe frame too.
        QCoro::waitFor(hina->service->subscribeRoom(3));
        QTRY_VERIFY(log.contains(QStringLiteral("[Realtime] subscribed: private-room.3")));

        // The server stopped sending that room; the other still arrives.
        m_server->realtime().broadcast(kAllHandsChannel, QStringLiteral("message.sent"), {});
        m_server->realtime().broadcast(QStringLiteral("private-room.2"),
                                       QStringLiteral("message.sent"), {});
        QTRY_COMPARE(events.count(), 1);
        QTest::qWait(50);
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.at(0).at(0).value<RealtimeEvent>().channel,
                 QStringLiteral("private-room.2"));
        QVERIFY(lines(log, QStringLiteral("[Realtime] pusher error")).isEmpty());
    }

    // The shell and an open conversation both listen to a room: the conversation closing must
    // not silence the room for the shell.
    void roomLeasesKeepTheChannelUntilTheLastHolderLeaves()
    {
        LogCapture log;
        auto hina = RealtimeTestClient::create(*m_server, QStringLiteral("hina.sato@example.jp"));
        QSignalSpy events(hina->service.get(), &RealtimeService::eventReceived);
        RealtimeService &service = *hina->service;

        RoomLease shell = service.acquireRoom(kAllHands);
        auto conversation = std::make_unique<RoomLease>(service.acquireRoom(kAllHands));
        QCOMPARE(service.roomHolders(kAllHands), 2);
        QTRY_VERIFY(log.contains(QStringLiteral("[Realtime] subscribed: private-room.1")));
        QCOMPARE(authorisedChannels(), QStringList(kAllHandsChannel)); // one subscription

        conversation.reset(); // the conversation closes
        QCOMPARE(service.roomHolders(kAllHands), 1);
        QCOMPARE(service.subscribedChannels(), QStringList(kAllHandsChannel));
        m_server->realtime().broadcast(kAllHandsChannel, QStringLiteral("message.sent"), {});
        QTRY_COMPARE(events.count(), 1);

        // A moved lease is still one holder; releasing it twice releases once.
        RoomLease moved = std::move(shell);
        QVERIFY(!shell.isHeld());
        QVERIFY(moved.isHeld());
        shell.release();
        QCOMPARE(service.roomHolders(kAllHands), 1);
        moved.release();
        moved.release();
        QCOMPARE(service.roomHolders(kAllHands), 0);
        QVERIFY(service.subscribedChannels().isEmpty());

        // The server has read the unsubscribe once a later subscription on the socket is made.
        RoomLease devTeam = service.acquireRoom(kDevTeam);
        QTRY_VERIFY(log.contains(QStringLiteral("[Realtime] subscribed: private-room.2")));
        m_server->realtime().broadcast(kAllHandsChannel, QStringLiteral("message.sent"), {});
        m_server->realtime().broadcast(QStringLiteral("private-room.2"),
                                       QStringLiteral("message.sent"), {});
        QTRY_COMPARE(events.count(), 2);
        QTest::qWait(50);
        QCOMPARE(events.count(), 2);
        QCOMPARE(events.at(1).at(0).value<RealtimeEvent>().channel,
                 QStringLiteral("private-room.2"));

        // A lease that outlives its service gives nothing back to a dead object.
        hina->service.reset();
        QVERIFY(!devTeam.isHeld());
        devTeam.release();
    }
};

TAMIRO_TEST_MAIN_CORE(TestRealtimeConnection)
#include "test_realtime_connection.moc"
