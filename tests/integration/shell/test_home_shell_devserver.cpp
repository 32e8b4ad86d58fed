// The desktop shell's background work against the devserver: realtime subscriptions kept in
// step with the lists, the reactions to events, the periodic refresh, the badge, and the toast
// decision driven by real events over the real socket.

#include "shell_fixture.h"
#include "test_main.h"

#include "providers/unread_providers.h"
#include "realtime/pusher_server.h"
#include "root_controller.h"
#include "services/log.h"
#include "services/realtime/realtime_service.h"
#include "shell/shell_session_state.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <functional>

using namespace tamiro;
using namespace tamiro::testing;
using namespace std::chrono_literals;

namespace {

QJsonObject messageData(qint64 roomId, qint64 senderId, const QString &senderName,
                        const QString &body, const QJsonValue &mentioned = QJsonValue())
{
    QJsonObject message{{"id", 9000},
                        {"chat_room_id", roomId},
                        {"user_id", senderId},
                        {"body", body},
                        {"user", QJsonObject{{"name", senderName}}}};
    if (!mentioned.isUndefined() && !mentioned.isNull())
        message.insert("mentioned_user_ids", mentioned);
    return QJsonObject{{"message", message}};
}

} // namespace

class TestHomeShellDevserver : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
        // Room 4 (営業企画) notifies sato only when mentioned.
        auto c = signedInContainer(m_server, sato, "acme", shellOverrides());
        await(c->read(mobileApiProvider)->updateRoomNotifyLevel("acme", 4, "mention"));
    }

    void init()
    {
        m_server.testMode().reset();
        m_server.testMode().clearRequests();
        m_record = std::make_shared<NotifierRecord>();
        m_notifier = recordingNotifier(m_record);
    }

    void subscriptionsFollowTheListsAndEndWithTheShell();
    void roomVisitedOnceKeepsNotifying();
    void toastDecision_data();
    void toastDecision();
    void realPostFromAnotherMemberToasts();
    void missedMessagesToastOncePerRoomAfterReconnect();
    void deletedMessageReloadsWithoutToast();
    void unreadEventReloadsAndRefreshesTenants();
    void eventBurstReloadsOnceAfterTheRunningFetch();
    void refreshTimerAsksWhoIAm();
    void badgeFollowsTheTotal();
    void narrowParametersBadgeAsMobileWithoutToasts();
    void rootDrivesTheOverlayAndStopsTheFlash();

private:
    std::unique_ptr<ProviderContainer> container(std::chrono::milliseconds refresh = 30000ms)
    {
        ShellSetup setup;
        setup.options.refreshInterval = refresh;
        setup.options.notifier = m_notifier.get();
        return signedInContainer(m_server, sato, "acme", shellOverrides(std::move(setup)));
    }

    // A shell whose room and DM channels are all subscribed and live; `configure` sets its
    // parameters before it starts.
    std::unique_ptr<ShellSessionState>
    startedShell(ProviderContainer &c,
                 const std::function<void(ShellSessionState &)> &configure = {})
    {
        auto shell = std::make_unique<ShellSessionState>(&c);
        if (configure)
            configure(*shell);
        shell->start();
        auto realtime = c.read(realtimeServiceProvider);
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(c.read(roomsProvider).hasData(), kTimeout);
            QTRY_VERIFY_WITH_TIMEOUT(c.read(dmListProvider).hasData(), kTimeout);
            QTRY_VERIFY_WITH_TIMEOUT(realtime->isConnected(), kTimeout);
            // Subscribed on the server side: a broadcast reaches us once its members list us.
            QTRY_VERIFY_WITH_TIMEOUT(
                m_server.realtime().presenceMembers("presence-online").contains("1"), kTimeout);
            // The channels the tests write to carry events to this client.
            QVERIFY(channelLive(c, "private-user.1"));
            QVERIFY(channelLive(c, "private-room.1"));
        }();
        return shell;
    }

    // Waits until events on `channel` reach this client (the server finishes a fresh
    // subscription a moment after the client asked for it).
    bool channelLive(ProviderContainer &c, const QString &channel)
    {
        auto realtime = c.read(realtimeServiceProvider);
        bool seen = false;
        QMetaObject::Connection probe = connect(
            realtime.get(), &RealtimeService::eventReceived, this, [&](const RealtimeEvent &e) {
                seen = seen || (e.channel == channel && e.event == "test.probe");
            });
        for (int attempt = 0; attempt < 60 && !seen; ++attempt) {
            m_server.realtime().broadcast(channel, "test.probe", {});
            QTest::qWaitFor([&] { return seen; }, 300);
        }
        disconnect(probe);
        return seen;
    }

    // Sends one event and waits until the shell has decided on it.
    bool deliver(ProviderContainer &c, ShellSessionState &shell, const QString &channel,
                 const QString &event, const QJsonObject &data)
    {
        if (!channelLive(c, channel))
            return false;
        QSignalSpy decided(&shell, &ShellSessionState::toastDecided);
        m_server.realtime().broadcast(channel, event, data);
        return QTest::qWaitFor([&] { return !decided.isEmpty(); }, kTimeout);
    }

    devserver::DevServer m_server;
    std::shared_ptr<NotifierRecord> m_record;
    std::unique_ptr<WindowsNotifier> m_notifier;
};

void TestHomeShellDevserver::subscriptionsFollowTheListsAndEndWithTheShell()
{
    LogCapture log;
    auto c = container();
    auto realtime = c->read(realtimeServiceProvider);
    auto shell = std::make_unique<ShellSessionState>(c.get());
    shell->start();

    // Groups 1-4 and the DMs 5-8 of acme, the own channel and presence.
    const QSet<qint64> initial{1, 2, 3, 4, 5, 6, 7, 8};
    QTRY_COMPARE_WITH_TIMEOUT(shell->subscribedRoomIds(), initial, kTimeout);
    for (qint64 id : initial)
        QVERIFY(realtime->subscribedChannels().contains("private-room." + QString::number(id)));
    QVERIFY(realtime->subscribedChannels().contains("private-user.1"));
    QVERIFY(realtime->subscribedChannels().contains("presence-online"));

    // A new group shows up in the list: its channel is added.
    const Room created =
        await(c->read(mobileApiProvider)->createGroup("acme", "新しいグループ", std::nullopt, {2}));
    c->invalidate(roomsProvider);
    QTRY_VERIFY_WITH_TIMEOUT(shell->subscribedRoomIds().contains(created.id()), kTimeout);
    // Subscribed for real before the room goes: a deleted room's channel can no longer be
    // authorised, and a subscription still on its way would be dropped.
    QTRY_VERIFY_WITH_TIMEOUT(
        log.contains("[Realtime] subscribed: private-room." + QString::number(created.id())),
        kTimeout);
    QVERIFY(
        realtime->subscribedChannels().contains("private-room." + QString::number(created.id())));

    // It leaves the list again (deleted): the shell keeps it until it is disposed.
    await(c->read(mobileApiProvider)->deleteRoom("acme", created.id()));
    c->invalidate(roomsProvider);
    QTRY_VERIFY_WITH_TIMEOUT(!idsOf(c->read(roomsProvider)).contains(created.id()) &&
                                 c->read(roomsProvider).hasData(),
                             kTimeout);
    QVERIFY(shell->subscribedRoomIds().contains(created.id()));
    QVERIFY(
        realtime->subscribedChannels().contains("private-room." + QString::number(created.id())));

    // Disposing releases every room channel and the own channel; presence stays.
    shell.reset();
    QCOMPARE(realtime->subscribedChannels(), QStringList{"presence-online"});
}

// A conversation holds its room's channel while it is open. Closing it must not take the channel
// from the shell, which subscribed it first: the room's next message still reloads the lists and
// runs the toast decision. Only disposing the shell lets the channel go, on the server too.
void TestHomeShellDevserver::roomVisitedOnceKeepsNotifying()
{
    const QString channel = QStringLiteral("private-room.1");
    auto c = container();
    auto realtime = c->read(realtimeServiceProvider);
    auto shell = startedShell(*c);
    Router *router = c->read(routerProvider).get();
    QCOMPARE(realtime->roomHolders(1), 1);

    // The user opens 全社連絡 and leaves it again; the conversation takes and drops its lease.
    router->go("/rooms/1");
    {
        RoomLease conversation = realtime->acquireRoom(1);
        QCOMPARE(realtime->roomHolders(1), 2);
    }
    router->go("/rooms");
    QCOMPARE(realtime->roomHolders(1), 1);
    QVERIFY(realtime->subscribedChannels().contains(channel));
    QVERIFY(shell->subscribedRoomIds().contains(1));

    // 鈴木 writes there: the lists are fetched again and the toast decision runs.
    m_server.testMode().clearRequests();
    QSignalSpy decided(shell.get(), &ShellSessionState::toastDecided);
    OtherMember suzukiClient(m_server, suzuki);
    const ChatMessage posted = suzukiClient.post(1, "閉じた後の連絡");
    QTRY_COMPARE_WITH_TIMEOUT(decided.size(), 1, kTimeout);
    QCOMPARE(decided.first().first().toBool(), true);
    QCOMPARE(m_record->toasts.size(), 1);
    QCOMPARE(m_record->toasts.first().payload.value("message_id"), QString::number(posted.id()));
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.testMode().requestsTo("/api/mobile/acme/rooms").isEmpty(),
                             kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.testMode().requestsTo("/api/mobile/acme/dm").isEmpty(),
                             kTimeout);
    // The event came over the channel, so the server still counts us on it.
    QVERIFY(m_server.realtime().subscriberCount(channel) >= 1);

    // Disposing the shell lets the channel go, here and on the server.
    shell->dispose();
    QCOMPARE(realtime->roomHolders(1), 0);
    QVERIFY(!realtime->subscribedChannels().contains(channel));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.realtime().subscriberCount(channel), 0, kTimeout);
}

void TestHomeShellDevserver::toastDecision_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QJsonObject>("data");
    // Expected: empty title = no toast.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("roomId");
    QTest::addColumn<bool>("flash");

    const QString longBody(200, QChar(u'あ'));
    const QJsonArray me{1};
    const QJsonArray meAsText{QStringLiteral("1")};

    QTest::newRow("group message")
        << "/rooms"
        << "message.sent" << messageData(1, 2, "鈴木 大翔", "おはようございます")
        << "[全社連絡] 鈴木 大翔"
        << "おはようございます"
        << "1" << false;
    QTest::newRow("class-name event")
        << "/rooms"
        << "App\\Events\\Chat\\MessageSent" << messageData(1, 2, "鈴木 大翔", "同じ扱い")
        << "[全社連絡] 鈴木 大翔"
        << "同じ扱い"
        << "1" << false;
    QTest::newRow("direct message titled by sender")
        << "/rooms"
        << "message.sent" << messageData(5, 2, "鈴木 大翔", "DMです") << "鈴木 大翔"
        << "DMです"
        << "5" << false;
    QTest::newRow("group DM titled by its name")
        << "/rooms"
        << "message.sent" << messageData(7, 4, "田中 蓮", "三人で") << "[{room 7}] 田中 蓮"
        << "三人で"
        << "7" << false;
    QTest::newRow("own message") << "/rooms"
                                 << "message.sent" << messageData(1, 1, "佐藤 陽菜", "自分") << ""
                                 << ""
                                 << "" << false;
    QTest::newRow("own message, id as text")
        << "/rooms"
        << "message.sent"
        << QJsonObject{{"message",
                        QJsonObject{
                            {"id", 1}, {"chat_room_id", 1}, {"user_id", "1"}, {"body", "x"}}}}
        << ""
        << ""
        << "" << false;
    QTest::newRow("message is not an object")
        << "/rooms"
        << "message.sent" << QJsonObject{{"message", "text"}} << ""
        << ""
        << "" << false;
    QTest::newRow("muted room, even mentioned")
        << "/rooms"
        << "message.sent" << messageData(3, 5, "伊藤 さくら", "雑談", me) << ""
        << ""
        << "" << false;
    QTest::newRow("mention level without mention")
        << "/rooms"
        << "message.sent" << messageData(4, 6, "渡辺 湊", "企画の件") << ""
        << ""
        << "" << false;
    QTest::newRow("mention level, mentioned by number")
        << "/rooms"
        << "message.sent" << messageData(4, 6, "渡辺 湊", "@佐藤 さん", me) << "[営業企画] 渡辺 湊"
        << "@佐藤 さん"
        << "4" << true;
    QTest::newRow("mention level, mentioned as text")
        << "/rooms"
        << "message.sent" << messageData(4, 6, "渡辺 湊", "確認を", meAsText)
        << "[営業企画] 渡辺 湊"
        << "確認を"
        << "4" << true;
    QTest::newRow("mention in an all room flashes")
        << "/rooms"
        << "message.sent" << messageData(1, 2, "鈴木 大翔", "見て", me) << "[全社連絡] 鈴木 大翔"
        << "見て"
        << "1" << true;
    QTest::newRow("open room") << "/rooms/2"
                               << "message.sent" << messageData(2, 3, "高橋 結衣", "開いている")
                               << ""
                               << ""
                               << "" << false;
    QTest::newRow("open room with a query and side page")
        << "/rooms/2/tasks?x=1"
        << "message.sent" << messageData(2, 3, "高橋 結衣", "開いている") << ""
        << ""
        << "" << false;
    QTest::newRow("another room while one is open")
        << "/rooms/2"
        << "message.sent" << messageData(1, 3, "高橋 結衣", "別の部屋") << "[全社連絡] 高橋 結衣"
        << "別の部屋"
        << "1" << false;
    QTest::newRow("whitespace body")
        << "/rooms"
        << "message.sent" << messageData(1, 2, "鈴木 大翔", " \n\t ") << "[全社連絡] 鈴木 大翔"
        << "(添付ファイル / 投票など)"
        << "1" << false;
    QTest::newRow("long body") << "/rooms"
                               << "message.sent" << messageData(1, 2, "鈴木 大翔", longBody)
                               << "[全社連絡] 鈴木 大翔" << QString(140, QChar(u'あ')) + "..."
                               << "1" << false;
    QTest::newRow("room in neither list")
        << "/rooms"
        << "message.sent" << messageData(999, 2, "鈴木 大翔", "どこか") << "[グループ] 鈴木 大翔"
        << "どこか"
        << "999" << false;
}

void TestHomeShellDevserver::toastDecision()
{
    QFETCH(QString, location);
    QFETCH(QString, event);
    QFETCH(QJsonObject, data);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, roomId);
    QFETCH(bool, flash);

    auto c = container();
    auto shell = startedShell(*c);
    c->read(routerProvider)->go(location);
    QCOMPARE(c->read(routerProvider)->location(), location);

    // Rooms the user is in arrive on their own channel; the unknown room through the user's.
    const qint64 room = data.value("message").toObject().value("chat_room_id").toInteger();
    const QString channel =
        room >= 1 && room <= 8 ? "private-room." + QString::number(room) : "private-user.1";
    QVERIFY(deliver(*c, *shell, channel, event, data));
    // The group DM is titled with the name the DM list shows for it.
    for (const Room &r : c->read(dmListProvider).valueOr({}))
        title.replace("{room " + QString::number(r.id()) + "}", r.displayName());

    if (title.isEmpty()) {
        QVERIFY2(m_record->toasts.isEmpty(), qPrintable(m_record->calls.join(", ")));
        QVERIFY(!m_record->calls.contains("flash"));
        return;
    }
    QCOMPARE(m_record->toasts.size(), 1);
    const ToastRequest toast = m_record->toasts.first();
    QCOMPARE(toast.title, title);
    QCOMPARE(toast.body, body);
    QCOMPARE(toast.payload.value("room_id"), roomId);
    QCOMPARE(toast.payload.value("message_id"), QStringLiteral("9000"));
    QCOMPARE(toast.tag, roomId + "-1");
    // The flash comes after the toast was requested.
    QStringList expectedCalls{"toast " + toast.tag};
    if (flash)
        expectedCalls << "flash";
    QCOMPARE(m_record->calls, expectedCalls);
}

void TestHomeShellDevserver::realPostFromAnotherMemberToasts()
{
    auto c = container();
    auto shell = startedShell(*c);
    c->read(routerProvider)->go("/rooms");
    OtherMember suzukiClient(m_server, suzuki);
    QSignalSpy decided(shell.get(), &ShellSessionState::toastDecided);
    const ChatMessage posted = suzukiClient.post(1, "朝会は 10 時からです\n\nよろしく");
    QTRY_COMPARE_WITH_TIMEOUT(m_record->toasts.size(), 1, kTimeout);
    const ToastRequest toast = m_record->toasts.first();
    QCOMPARE(toast.title, QStringLiteral("[全社連絡] 鈴木 大翔"));
    QCOMPARE(toast.body, QStringLiteral("朝会は 10 時からです よろしく"));
    QCOMPARE(toast.payload.value("room_id"), QStringLiteral("1"));
    QCOMPARE(toast.payload.value("message_id"), QString::number(posted.id()));
    // The list was fetched again and shows the new unread message.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.testMode().requestsTo("/api/mobile/acme/rooms").isEmpty(),
                             kTimeout);
}

// Messages that arrived while the connection was lost come in with the catch-up after the
// reconnect: one summary toast per room, not one per message, and none for a muted room.
void TestHomeShellDevserver::missedMessagesToastOncePerRoomAfterReconnect()
{
    auto c = container();
    auto shell = startedShell(*c);
    c->read(routerProvider)->go("/rooms");
    auto realtime = c->read(realtimeServiceProvider);
    OtherMember suzukiClient(m_server, suzuki);

    // The socket drops and the server does not confirm the new one, so nothing arrives live.
    m_server.testMode().setSendConnectionEstablished(false);
    m_server.testMode().dropAllWebSockets();
    QTRY_VERIFY_WITH_TIMEOUT(
        realtime->connectionState() != RealtimeService::ConnectionState::Connected, kTimeout);
    suzukiClient.post(1, "一つ目");
    suzukiClient.post(1, "二つ目");
    const ChatMessage newest = suzukiClient.post(1, "三つ目");
    suzukiClient.post(3, "雑談は通知しない");
    const ChatMessage direct = suzukiClient.post(5, "直接の一通");
    QVERIFY(m_record->toasts.isEmpty());

    QSignalSpy resumed(realtime.get(), &RealtimeService::resumed);
    m_server.testMode().setSendConnectionEstablished(true);
    m_server.testMode().dropAllWebSockets(); // the unconfirmed attempt ends and is retried
    QTRY_COMPARE_WITH_TIMEOUT(resumed.size(), 1, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_record->toasts.size(), 2, kTimeout);
    // Nothing more follows: no toast per message, none for the muted room.
    QTest::qWait(1000);
    QCOMPARE(m_record->toasts.size(), 2);
    QHash<QString, ToastRequest> byRoom;
    for (const ToastRequest &toast : m_record->toasts)
        byRoom.insert(toast.payload.value("room_id"), toast);
    QCOMPARE(byRoom.keys().size(), 2);
    QCOMPARE(byRoom.value("1").title, QStringLiteral("[全社連絡] 鈴木 大翔"));
    QCOMPARE(byRoom.value("1").body, QStringLiteral("新着 3 件: 三つ目"));
    QCOMPARE(byRoom.value("1").payload.value("message_id"), QString::number(newest.id()));
    QCOMPARE(byRoom.value("5").body, QStringLiteral("直接の一通"));
    QCOMPARE(byRoom.value("5").payload.value("message_id"), QString::number(direct.id()));
}

void TestHomeShellDevserver::deletedMessageReloadsWithoutToast()
{
    auto c = container();
    auto shell = startedShell(*c);
    m_server.testMode().clearRequests();
    m_server.realtime().broadcast("private-room.1", "message.deleted",
                                  {{"message_id", 1}, {"chat_room_id", 1}});
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.testMode().requestsTo("/api/mobile/acme/rooms").isEmpty(),
                             kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.testMode().requestsTo("/api/mobile/acme/dm").isEmpty(),
                             kTimeout);
    // A later message still decides normally, so the deleted one had its turn and made nothing.
    QVERIFY(deliver(*c, *shell, "private-room.1", "message.sent",
                    messageData(1, 2, "鈴木 大翔", "後")));
    QCOMPARE(m_record->toasts.size(), 1);
    QCOMPARE(m_record->toasts.first().body, QStringLiteral("後"));
    QVERIFY(m_server.testMode().requestsTo("/api/mobile/auth/me").isEmpty());
}

void TestHomeShellDevserver::unreadEventReloadsAndRefreshesTenants()
{
    auto c = container();
    auto shell = startedShell(*c);
    m_server.testMode().clearRequests();
    QSignalSpy decided(shell.get(), &ShellSessionState::toastDecided);
    m_server.realtime().broadcast("private-user.1", "tenant.unread.changed",
                                  {{"tenant_code", "acme"}, {"unread_count", 3}});
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.testMode().requestsTo("/api/mobile/auth/me").isEmpty(),
                             kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.testMode().requestsTo("/api/mobile/acme/rooms").isEmpty(),
                             kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.testMode().requestsTo("/api/mobile/acme/dm").isEmpty(),
                             kTimeout);
    QCOMPARE(decided.size(), 0);

    // The answer lands in the sign-in state: another tenant's count changes on the service.
    OtherMember kato(m_server, "sho.kato@example.jp");
    kato.post(11, "さくらから", "sakura");
    const auto sakuraUnread = [&] {
        // Hold the value: a range over a member of a temporary outlives the temporary.
        const auto auth = c->read(authStateProvider).value();
        for (const Tenant &t : auth->tenants)
            if (t.code() == "sakura")
                return t.unreadCount();
        return qint64(-1);
    };
    const qint64 before = sakuraUnread();
    m_server.realtime().broadcast("private-user.1", "App\\Events\\TenantUnreadChanged", {});
    QTRY_COMPARE_WITH_TIMEOUT(sakuraUnread(), before + 1, kTimeout);
}

void TestHomeShellDevserver::eventBurstReloadsOnceAfterTheRunningFetch()
{
    // A busy tenant and a slow server: events arrive faster than the lists and the account are
    // answered. Each burst costs the request in flight and one after it, never one per event.
    auto c = container();
    auto shell = startedShell(*c);
    QVERIFY(channelLive(*c, "private-user.1"));
    for (const QString path :
         {"/api/mobile/acme/rooms", "/api/mobile/acme/dm", "/api/mobile/auth/me"})
        m_server.testMode().delayPath(path, 400ms, "GET");
    m_server.testMode().clearRequests();
    for (int i = 0; i < 8; ++i) {
        m_server.realtime().broadcast("private-room.1", "message.sent",
                                      messageData(1, 2, "鈴木 大翔", QString::number(i)));
        if (i % 2 == 0)
            m_server.realtime().broadcast("private-user.1", "tenant.unread.changed",
                                          {{"tenant_code", "acme"}, {"unread_count", i}});
    }
    const auto requestsTo = [&](const QString &path) {
        return m_server.testMode().requestsTo(path).size();
    };
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo("/api/mobile/acme/rooms"), 2, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo("/api/mobile/acme/dm"), 2, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo("/api/mobile/auth/me"), 2, kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(c->read(roomsProvider).hasData() && c->read(dmListProvider).hasData(),
                             kTimeout);
    QTest::qWait(600); // longer than a delayed answer: a third reload would have been asked
    QCOMPARE(requestsTo("/api/mobile/acme/rooms"), 2);
    QCOMPARE(requestsTo("/api/mobile/acme/dm"), 2);
    QCOMPARE(requestsTo("/api/mobile/auth/me"), 2);

    // Once the lists have settled, the next event reloads at once.
    m_server.testMode().clearRequests();
    m_server.realtime().broadcast("private-room.1", "message.deleted",
                                  {{"message_id", 1}, {"chat_room_id", 1}});
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo("/api/mobile/acme/rooms"), 1, kTimeout);
}

void TestHomeShellDevserver::refreshTimerAsksWhoIAm()
{
    auto c = container(150ms);
    auto shell = startedShell(*c);
    m_server.testMode().clearRequests();
    QTRY_VERIFY_WITH_TIMEOUT(m_server.testMode().requestsTo("/api/mobile/auth/me").size() >= 2,
                             kTimeout);
    // A failing refresh is swallowed and the next tick tries again.
    m_server.testMode().failPath("/api/mobile/auth/me", 500);
    m_server.testMode().clearRequests();
    QTRY_VERIFY_WITH_TIMEOUT(m_server.testMode().requestsTo("/api/mobile/auth/me").size() >= 2,
                             kTimeout);
    QVERIFY(c->read(authStateProvider).value()->isSignedIn());

    shell.reset();
    m_server.testMode().reset();
    m_server.testMode().clearRequests();
    QTest::qWait(500);
    QVERIFY(m_server.testMode().requestsTo("/api/mobile/auth/me").isEmpty());
}

void TestHomeShellDevserver::badgeFollowsTheTotal()
{
    auto c = container();
    LogCapture log;
    auto shell = startedShell(*c);
    const auto lastBadge = [&] {
        const QStringList lines = log.linesWithTag("Badge/Desktop");
        return lines.isEmpty() ? QString() : lines.last();
    };
    QTRY_COMPARE_WITH_TIMEOUT(lastBadge(),
                              QStringLiteral("[Badge/Desktop] -> ") +
                                  QString::number(c->read(totalUnreadProvider)),
                              kTimeout);
    const qint64 before = c->read(totalUnreadProvider);
    QVERIFY(before > 0);
    OtherMember suzukiClient(m_server, suzuki);
    suzukiClient.post(1, "もう一通");
    QTRY_VERIFY_WITH_TIMEOUT(
        log.contains(QStringLiteral("[Badge/Desktop] -> ") + QString::number(before + 1)),
        kTimeout);
}

// The narrow shell's parameters: its badge line has its own tag, and a new message reloads the
// lists without a toast decision.
void TestHomeShellDevserver::narrowParametersBadgeAsMobileWithoutToasts()
{
    auto c = container();
    LogCapture log;
    auto shell = startedShell(*c, [](ShellSessionState &s) {
        s.setBadgeLogTag(ShellSessionState::mobileBadgeTag);
        s.setShowsToasts(false);
    });
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("[Badge/Mobile] -> ") +
                                          QString::number(c->read(totalUnreadProvider))),
                             kTimeout);
    QVERIFY(log.linesWithTag("Badge/Desktop").isEmpty());
    // Parameters are fixed once the session runs.
    shell->setShowsToasts(true);
    QVERIFY(!shell->showsToasts());

    m_server.testMode().clearRequests();
    QSignalSpy decided(shell.get(), &ShellSessionState::toastDecided);
    m_server.realtime().broadcast("private-room.1", "message.sent",
                                  messageData(1, 2, "鈴木 大翔", "通知なし"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.testMode().requestsTo("/api/mobile/acme/rooms").isEmpty(),
                             kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.testMode().requestsTo("/api/mobile/acme/dm").isEmpty(),
                             kTimeout);
    QCOMPARE(decided.size(), 0);
    QVERIFY2(m_record->calls.isEmpty(), qPrintable(m_record->calls.join(", ")));
}

void TestHomeShellDevserver::rootDrivesTheOverlayAndStopsTheFlash()
{
    auto c = container();
    // No hooks: the root uses the notifier of the shell options.
    RootController root(c.get());
    root.setHooks({});
    auto shell = startedShell(*c);
    const QString total = QString::number(c->read(totalUnreadProvider));
    QTRY_VERIFY_WITH_TIMEOUT(m_record->calls.contains("unread " + total), kTimeout);

    // A toast activation reaches the root through the notifier: the room opens and the
    // flashing stops.
    QVERIFY(m_record->activate);
    m_record->calls.clear();
    m_record->activate({{"room_id", "3"}, {"message_id", QVariant()}});
    QCOMPARE(root.router()->location(), QStringLiteral("/rooms/3"));
    QCOMPARE(m_record->calls, QStringList{"stopFlash"});
}

TAMIRO_TEST_MAIN_GUI(TestHomeShellDevserver)
#include "test_home_shell_devserver.moc"
