// Presence, away status across devices and typing notices between several clients of two
// users, over the devserver's realtime server.

#include "pusher_server.h"
#include "realtime_test_client.h"
#include "services/log.h"
#include "test_main.h"

#include <QCoroTask>

using namespace tamiro;
using namespace tamiro::testing;
using namespace std::chrono_literals;
using devserver::DevServer;

namespace tamiro {
struct RealtimeServiceTestAccess {
    static QHash<QString, bool> deviceStatuses(const RealtimeService &s, qint64 userId)
    {
        return s.m_deviceStatuses.value(userId);
    }
};
} // namespace tamiro

namespace {

constexpr qint64 kHina = 1;
constexpr qint64 kHiroto = 2;
constexpr qint64 kYui = 3;
constexpr qint64 kAllHands = 1;
constexpr qint64 kDevTeam = 2;

QSet<qint64> ids(std::initializer_list<qint64> list)
{
    return QSet<qint64>(list);
}

QHash<QString, bool> statusesSeenBy(const RealtimeTestClient &observer, qint64 userId)
{
    return RealtimeServiceTestAccess::deviceStatuses(*observer.service, userId);
}

} // namespace

class TestRealtimePresence : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServer> m_server;
    qint64 m_now = 5000000;

    std::unique_ptr<RealtimeTestClient> client(const QString &email)
    {
        RealtimeOptions options = fastRealtimeOptions();
        options.clock = [this] { return m_now; };
        return RealtimeTestClient::create(*m_server, email, options);
    }

private slots:
    void init()
    {
        m_server = std::make_unique<DevServer>();
        QVERIFY2(m_server->start({.seedDemo = true}), qPrintable(m_server->errorString()));
    }
    void cleanup() { m_server.reset(); }

    void twoUsersWithTwoDevicesEach()
    {
        auto hinaDesk = client(QStringLiteral("hina.sato@example.jp"));
        auto hinaLaptop = client(QStringLiteral("hina.sato@example.jp"));
        auto hirotoDesk = client(QStringLiteral("hiroto.suzuki@example.jp"));
        auto hirotoLaptop = client(QStringLiteral("hiroto.suzuki@example.jp"));
        QSignalSpy online(hirotoDesk->service.get(), &RealtimeService::onlineUsersChanged);
        QSignalSpy away(hirotoDesk->service.get(), &RealtimeService::awayUsersChanged);

        for (auto *c : {hinaDesk.get(), hinaLaptop.get(), hirotoDesk.get(), hirotoLaptop.get()})
            QCoro::waitFor(c->service->subscribeOnline());
        for (auto *c : {hinaDesk.get(), hinaLaptop.get(), hirotoDesk.get(), hirotoLaptop.get()})
            QTRY_COMPARE(c->service->currentOnlineUsers(), ids({kHina, kHiroto}));
        QTRY_COMPARE(online.last().at(0).value<QSet<qint64>>(), ids({kHina, kHiroto}));

        // Every device announced itself present; Hiroto sees both of Hina's devices.
        QTRY_COMPARE(statusesSeenBy(*hirotoDesk, kHina).size(), 2);
        QVERIFY(hirotoDesk->service->currentAwayUsers().isEmpty());

        // One device away is not enough...
        hinaDesk->service->setMyAway(true);
        QTRY_COMPARE(statusesSeenBy(*hirotoDesk, kHina).value(hinaDesk->service->myDeviceId()),
                     true);
        QVERIFY(hirotoDesk->service->currentAwayUsers().isEmpty());
        // ...but once both are, Hina is away, published once.
        hinaLaptop->service->setMyAway(true);
        QTRY_COMPARE(hirotoDesk->service->currentAwayUsers(), ids({kHina}));
        QTRY_COMPARE(hirotoLaptop->service->currentAwayUsers(), ids({kHina}));
        // Hina's own clients count her away too (all her devices are).
        QTRY_COMPARE(hinaDesk->service->currentAwayUsers(), ids({kHina}));
        QTRY_COMPARE(away.count(), 1);
        QCOMPARE(away.at(0).at(0).value<QSet<qint64>>(), ids({kHina}));

        // A newcomer learns everybody's status from their announcements.
        auto yui = client(QStringLiteral("yui.takahashi@example.jp"));
        QCoro::waitFor(yui->service->subscribeOnline());
        QTRY_COMPARE(yui->service->currentOnlineUsers(), ids({kHina, kHiroto, kYui}));
        QTRY_COMPARE(statusesSeenBy(*yui, kHiroto).size(), 2);
        QTRY_COMPARE(yui->service->currentAwayUsers(), ids({kHina}));

        // Back at one device: present again.
        hinaLaptop->service->setMyAway(false);
        QTRY_VERIFY(hirotoDesk->service->currentAwayUsers().isEmpty());
        QTRY_COMPARE(away.count(), 2);

        // Hina leaves entirely: she is no longer online and her statuses are gone.
        hinaDesk->service->setMyAway(true);
        hinaLaptop->service->setMyAway(true);
        QTRY_COMPARE(hirotoDesk->service->currentAwayUsers(), ids({kHina}));
        hinaDesk->service->disconnect();
        hinaLaptop->service->disconnect();
        QTRY_COMPARE(hirotoDesk->service->currentOnlineUsers(), ids({kHiroto, kYui}));
        QVERIFY(hirotoDesk->service->currentAwayUsers().isEmpty());
        QVERIFY(statusesSeenBy(*hirotoDesk, kHina).isEmpty());
    }

    void awayChangeIsAnnouncedOnlyWhenItChanges()
    {
        auto hina = client(QStringLiteral("hina.sato@example.jp"));
        auto hiroto = client(QStringLiteral("hiroto.suzuki@example.jp"));
        QCoro::waitFor(hina->service->subscribeOnline());
        QCoro::waitFor(hiroto->service->subscribeOnline());
        // Both first announcements (each on joining, and Hina's answer to Hiroto joining) have
        // been relayed once each side has heard the other.
        QTRY_COMPARE(statusesSeenBy(*hiroto, kHina).size(), 1);
        QTRY_COMPARE(statusesSeenBy(*hina, kHiroto).size(), 1);

        QSignalSpy relayed(&m_server->realtime(), &devserver::PusherServer::clientEventRelayed);
        hina->service->setMyAway(false); // unchanged
        hina->service->setMyAway(true);
        hina->service->setMyAway(true); // unchanged
        QTRY_COMPARE(hiroto->service->currentAwayUsers(), ids({kHina}));
        QTest::qWait(100);
        QCOMPARE(relayed.count(), 1);
        QCOMPARE(relayed.at(0).at(1).toString(), QStringLiteral("client-status"));
    }

    void typingNoticesReachOthersButNotTheSender()
    {
        auto hinaDesk = client(QStringLiteral("hina.sato@example.jp"));
        auto hinaLaptop = client(QStringLiteral("hina.sato@example.jp"));
        auto hiroto = client(QStringLiteral("hiroto.suzuki@example.jp"));
        for (auto *c : {hinaDesk.get(), hinaLaptop.get(), hiroto.get()})
            QCoro::waitFor(c->service->subscribeRoom(kAllHands));
        QTRY_COMPARE(m_server->realtime().connectionCount(), 3);
        // Wait until the server has confirmed every subscription.
        QTest::qWait(100);

        LogCapture log;
        QSignalSpy relayed(&m_server->realtime(), &devserver::PusherServer::clientEventRelayed);
        QSignalSpy hirotoTyping(hiroto->service.get(), &RealtimeService::typingChanged);
        QSignalSpy laptopTyping(hinaLaptop->service.get(), &RealtimeService::typingChanged);

        // Not subscribed to that room: nothing is sent.
        hinaDesk->service->sendTyping(kDevTeam, QStringLiteral("佐藤 陽菜"));
        hinaDesk->service->sendTyping(kAllHands, QStringLiteral("佐藤 陽菜"));
        QTRY_COMPARE(hiroto->service->typingUsersForRoom(kAllHands),
                     QList<TypingUser>({{kHina, QStringLiteral("佐藤 陽菜")}}));
        QTRY_COMPARE(hirotoTyping.count(), 1);
        QCOMPARE(hirotoTyping.at(0).at(0).toLongLong(), kAllHands);
        QCOMPARE(relayed.count(), 1);
        QCOMPARE(relayed.at(0).at(0).toString(), QStringLiteral("private-room.1"));

        // Hiroto's notice reaches Hina's laptop after Hina's own one, which was ignored there.
        hiroto->service->sendTyping(kAllHands, QStringLiteral("鈴木 大翔"));
        QTRY_COMPARE(hinaLaptop->service->typingUsersForRoom(kAllHands),
                     QList<TypingUser>({{kHiroto, QStringLiteral("鈴木 大翔")}}));
        QTRY_COMPARE(laptopTyping.count(), 1);

        // The notice is published again before it expires, and then it is gone.
        QTRY_COMPARE(hirotoTyping.count(), 2);
        m_now += 6000;
        QVERIFY(hiroto->service->typingUsersForRoom(kAllHands).isEmpty());
        QVERIFY(log.linesWithTag(QStringLiteral("Realtime"))
                    .filter(QStringLiteral("pusher error"))
                    .isEmpty());
    }
};

TAMIRO_TEST_MAIN_CORE(TestRealtimePresence)
#include "test_realtime_presence.moc"
