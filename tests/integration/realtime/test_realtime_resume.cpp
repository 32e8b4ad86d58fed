// How RealtimeService notices a lost connection and comes back, against the devserver over
// real WebSocket: the connection state, `resumed` after (and only after) a loss, the ping's
// deadline on a connection that went silent, growing retry delays and the immediate retry on
// network-up or wake.

#include "devserver_fixture.h"
#include "pusher_server.h"
#include "realtime_test_client.h"
#include "services/log.h"
#include "test_main.h"
#include "test_mode.h"

#include <QSignalSpy>

using namespace tamiro;
using namespace tamiro::testing;
using namespace std::chrono_literals;
using devserver::DevServer;
using State = RealtimeService::ConnectionState;

namespace tamiro {
struct RealtimeServiceTestAccess {
    static int retryDelayMs(const RealtimeService &service)
    {
        return service.m_restoreTimer.interval();
    }
};
} // namespace tamiro

namespace {

constexpr qint64 kAllHands = 1;
const QString kAllHandsChannel = QStringLiteral("private-room.1");

QList<State> states(const QSignalSpy &spy)
{
    QList<State> out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).value<State>());
    return out;
}

} // namespace

class TestRealtimeResume : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServer> m_server;

private slots:
    void init()
    {
        m_server = std::make_unique<DevServer>();
        QVERIFY2(m_server->start({.seedDemo = true}), qPrintable(m_server->errorString()));
    }
    void cleanup() { m_server.reset(); }

    void resumedFiresOnceAfterALossWithTheChannelsBack()
    {
        auto hina = RealtimeTestClient::create(*m_server, sato);
        RealtimeService &service = *hina->service;
        QCOMPARE(service.connectionState(), State::Disconnected);
        QSignalSpy changes(&service, &RealtimeService::connectionStateChanged);
        QSignalSpy resumed(&service, &RealtimeService::resumed);
        // What the server holds at the moment the client says it is back.
        int subscribersAtResume = -1;
        connect(&service, &RealtimeService::resumed, this, [&] {
            subscribersAtResume = m_server->realtime().subscriberCount(kAllHandsChannel);
        });

        QCoro::waitFor(service.subscribeRoom(kAllHands));
        QCOMPARE(service.connectionState(), State::Connected);
        QVERIFY(service.hasConnectedBefore());
        QCOMPARE(states(changes), QList<State>({State::Connecting, State::Connected}));
        QTest::qWait(100); // a first connection is no resumption
        QCOMPARE(resumed.count(), 0);

        m_server->testMode().dropAllWebSockets();
        QTRY_COMPARE(resumed.count(), 1);
        QCOMPARE(subscribersAtResume, 1);
        QCOMPARE(service.connectionState(), State::Connected);
        QCOMPARE(states(changes),
                 QList<State>({State::Connecting, State::Connected, State::WaitingToRetry,
                               State::Connecting, State::Connected}));

        // Each loss is announced once more; sign-out ends it without a resumption.
        m_server->testMode().dropAllWebSockets();
        QTRY_COMPARE(resumed.count(), 2);
        service.disconnect();
        QCOMPARE(service.connectionState(), State::Disconnected);
        QTest::qWait(100);
        QCOMPARE(resumed.count(), 2);
    }

    // A loss while nothing is subscribed still comes back and says so: the listeners fetch
    // what they missed even if they hold no channel at that moment.
    void lossWithoutChannelsStillResumes()
    {
        auto hina = RealtimeTestClient::create(*m_server, sato);
        RealtimeService &service = *hina->service;
        QSignalSpy resumed(&service, &RealtimeService::resumed);
        QCoro::waitFor(service.subscribeRoom(kAllHands));
        service.unsubscribeRoom(kAllHands);
        m_server->testMode().dropAllWebSockets();
        QTRY_COMPARE(resumed.count(), 1);
        QVERIFY(service.isConnected());
    }

    // A socket that stays open but carries nothing back (sleep, a dropped route, a proxy
    // that lost the other side) is given up when the ping goes unanswered.
    void unansweredPingCountsAsALostConnection()
    {
        LogCapture log;
        RealtimeOptions options = fastRealtimeOptions();
        options.pingInterval = 100ms;
        options.pongTimeout = 300ms;
        auto hina = RealtimeTestClient::create(*m_server, sato, options);
        RealtimeService &service = *hina->service;
        QSignalSpy resumed(&service, &RealtimeService::resumed);
        QCoro::waitFor(service.subscribeRoom(kAllHands));
        QTRY_COMPARE(m_server->realtime().subscriberCount(kAllHandsChannel), 1);
        // Answered pings keep the connection.
        QTest::qWait(600);
        QCOMPARE(service.connectionState(), State::Connected);

        m_server->testMode().setAnswerPings(false);
        QTRY_COMPARE(service.connectionState(), State::WaitingToRetry);
        QVERIFY(log.contains(QStringLiteral("[Realtime] no answer to ping within 300 ms")));
        QCOMPARE(resumed.count(), 0);
        // The client closed the dead socket itself; the server did not.
        QTRY_COMPARE(m_server->realtime().subscriberCount(kAllHandsChannel), 0);

        m_server->testMode().setAnswerPings(true);
        QTRY_COMPARE(resumed.count(), 1);
        QCOMPARE(service.subscribedChannels(), QStringList(kAllHandsChannel));
        QCOMPARE(m_server->realtime().subscriberCount(kAllHandsChannel), 1);
        QTest::qWait(600);
        QCOMPARE(service.connectionState(), State::Connected);
        QCOMPARE(resumed.count(), 1);
    }

    // While the server keeps refusing, each retry waits longer, up to the cap; a confirmed
    // connection starts the series again.
    void retryDelaysGrowAndResetAfterAConnection()
    {
        RealtimeOptions options = fastRealtimeOptions();
        options.connectTimeout = 300ms;
        options.reconnectDelay = 100ms;
        options.reconnectMaxDelay = 400ms;
        options.reconnectJitter = [] { return 0.0; };
        auto hina = RealtimeTestClient::create(*m_server, sato, options);
        RealtimeService &service = *hina->service;
        QList<int> delays;
        connect(&service, &RealtimeService::connectionStateChanged, this, [&](State state) {
            if (state == State::WaitingToRetry)
                delays.append(RealtimeServiceTestAccess::retryDelayMs(service));
        });
        QSignalSpy resumed(&service, &RealtimeService::resumed);
        QCoro::waitFor(service.subscribeRoom(kAllHands));

        m_server->testMode().setSendConnectionEstablished(false);
        m_server->testMode().dropAllWebSockets();
        QTRY_VERIFY_WITH_TIMEOUT(delays.size() >= 4, 15000);
        QCOMPARE(delays.mid(0, 4), QList<int>({100, 200, 400, 400}));

        m_server->testMode().setSendConnectionEstablished(true);
        QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 1, 15000);
        delays.clear();
        m_server->testMode().dropAllWebSockets();
        QTRY_COMPARE(resumed.count(), 2);
        QCOMPARE(delays, QList<int>({100}));
    }

    // Network-up or wake: a waiting retry runs at once instead of after its delay.
    void reconnectNowCutsTheWaitShort()
    {
        RealtimeOptions options = fastRealtimeOptions();
        options.reconnectDelay = 60s; // far beyond the test's patience
        options.reconnectMaxDelay = 60s;
        auto hina = RealtimeTestClient::create(*m_server, sato, options);
        RealtimeService &service = *hina->service;
        QSignalSpy resumed(&service, &RealtimeService::resumed);
        QCoro::waitFor(service.subscribeRoom(kAllHands));

        m_server->testMode().dropAllWebSockets();
        QTRY_COMPARE(service.connectionState(), State::WaitingToRetry);
        service.reconnectNow();
        QTRY_COMPARE(resumed.count(), 1);
        QCOMPARE(service.subscribedChannels(), QStringList(kAllHandsChannel));
    }

    // After a wake the socket may look open and be dead: the check pings at once rather than
    // at the next keep-alive.
    void reconnectNowChecksAConnectionThatLooksAlive()
    {
        RealtimeOptions options = fastRealtimeOptions();
        options.pingInterval = 60s;
        options.pongTimeout = 300ms;
        auto hina = RealtimeTestClient::create(*m_server, sato, options);
        RealtimeService &service = *hina->service;
        QSignalSpy resumed(&service, &RealtimeService::resumed);
        QCoro::waitFor(service.subscribeRoom(kAllHands));

        // Alive and answering: the check changes nothing.
        service.reconnectNow();
        QTest::qWait(600);
        QCOMPARE(service.connectionState(), State::Connected);

        m_server->testMode().setAnswerPings(false);
        service.reconnectNow();
        QTRY_COMPARE(service.connectionState(), State::WaitingToRetry);
        m_server->testMode().setAnswerPings(true);
        QTRY_COMPARE(resumed.count(), 1);
    }
};

TAMIRO_TEST_MAIN_CORE(TestRealtimeResume)
#include "test_realtime_resume.moc"
