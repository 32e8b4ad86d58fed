// How RealtimeService handles incoming frames: the dispatch table, bad input, presence
// members, away status across devices and typing notices. Frames are fed straight into the
// service; the wire itself is covered by the integration tests against the devserver.

#include "memory_secure_store.h"
#include "services/api_client.h"
#include "services/log.h"
#include "services/realtime/realtime_service.h"
#include "services/token_storage.h"
#include "test_main.h"

#include <QJsonDocument>

#include <memory>

using namespace tamiro;
using namespace std::chrono_literals;

namespace tamiro {
// Feeds raw frames to onMessage() and reads the maps behind the public getters. The getters show
// results only, such as who is away, while these maps show what is really kept: the status of each
// device, and typing entries that may have expired.
struct RealtimeServiceTestAccess {
    static void receive(RealtimeService &s, const QByteArray &raw) { s.onMessage(raw); }
    // An unknown user gives an empty hash, so isEmpty() in the tests means that no device status
    // is held for that user.
    static QHash<QString, bool> deviceStatuses(const RealtimeService &s, qint64 userId)
    {
        return s.m_deviceStatuses.value(userId);
    }
    // Adds up three containers for each room, so one typing user can count as three entries. An
    // entry dropped from one container but left in another still shows in the sum.
    static qsizetype typingEntries(const RealtimeService &s)
    {
        qsizetype n = 0;
        for (const auto &room : s.m_typing)
            n += room.times.size() + room.names.size() + room.announceAt.size();
        return n;
    }
};
} // namespace tamiro

namespace {

using Access = RealtimeServiceTestAccess;

// The extra fields go in first, so event, channel and data replace any of the same name. They sit
// at the top level beside data, which is how the tests add the sender's user_id to a client event.
QByteArray frame(const QString &event, const QString &channel, const QJsonObject &data,
                 const QJsonObject &extra = {})
{
    QJsonObject o = extra;
    o.insert(QStringLiteral("event"), event);
    // An empty channel leaves the key out altogether instead of sending an empty text.
    if (!channel.isEmpty())
        o.insert(QStringLiteral("channel"), channel);
    // As Pusher sends them: "data" is the JSON text of the object.
    o.insert(QStringLiteral("data"),
             QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Here user_id is a JSON number, while the member frames below carry it as text. The service has
// to read both forms.
QByteArray status(qint64 userId, const QString &device, bool away)
{
    return frame(QStringLiteral("client-status"), QStringLiteral("presence-online"),
                 {{QStringLiteral("user_id"), userId},
                  {QStringLiteral("device_id"), device},
                  {QStringLiteral("away"), away}});
}

// The hash maps each user id, as text, to that member's info object. An "away" flag in the info is
// the starting status of the member.
QByteArray presence(const QJsonObject &hash)
{
    return frame(QStringLiteral("pusher_internal:subscription_succeeded"),
                 QStringLiteral("presence-online"),
                 {{QStringLiteral("presence"), QJsonObject{{QStringLiteral("hash"), hash}}}});
}

// With the default info the frame has no "away" key at all, which is not the same as away being
// false.
QByteArray memberAdded(qint64 userId, const QJsonObject &info = {})
{
    return frame(QStringLiteral("pusher_internal:member_added"), QStringLiteral("presence-online"),
                 {{QStringLiteral("user_id"), QString::number(userId)},
                  {QStringLiteral("user_info"), info}});
}

QByteArray memberRemoved(qint64 userId)
{
    return frame(QStringLiteral("pusher_internal:member_removed"),
                 QStringLiteral("presence-online"),
                 {{QStringLiteral("user_id"), QString::number(userId)}});
}

// The user id is a plain JSON value so that a test can send a number, a number as text, or text
// that is no number.
QByteArray typing(qint64 roomId, const QJsonValue &userId, const QString &name)
{
    return frame(QStringLiteral("client-typing"), QStringLiteral("private-room.%1").arg(roomId),
                 {{QStringLiteral("user_id"), userId}, {QStringLiteral("user_name"), name}});
}

// Gives QCOMPARE a value of the exact set type. The commas of a bare braced list would split the
// macro's arguments; inside the call's parentheses they do not.
QSet<qint64> ids(std::initializer_list<qint64> list)
{
    return QSet<qint64>(list);
}

} // namespace

// Each test function and data row gets a fresh service whose own user is 1. Frames go in through
// receive(). The getters are checked straight after a frame, because state changes at once, while
// signals are awaited with QTRY_COMPARE, because they are delivered from the event loop.
class TestRealtimeDispatch : public QObject {
    Q_OBJECT

    std::unique_ptr<TokenStorage> m_tokens;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<RealtimeService> m_service;
    // The service's clock in milliseconds, moved by hand. Expiry after six seconds is tested by
    // adding to it, without waiting.
    qint64 m_now = 1000000;

    RealtimeService &service() { return *m_service; }
    void receive(const QByteArray &raw) { Access::receive(*m_service, raw); }

private slots:
    // QTest calls this before every test function and every data row, so no members, statuses or
    // typing notices carry over.
    void init()
    {
        const DeploymentSettings settings = DeploymentSettings::fromBuild();
        m_tokens = std::make_unique<TokenStorage>(std::make_unique<testing::MemorySecureStore>());
        m_api = std::make_unique<ApiClient>(settings, *m_tokens);
        RealtimeOptions options;
        // Captures this and not the value, so the service sees each later change of m_now.
        options.clock = [this] { return m_now; };
        // This delay runs in real time, not on m_now: the typing test waits for the second signal
        // while m_now stands still. 100 ms fits well within the wait of QTRY_COMPARE.
        options.typingRepublishDelay = 100ms;
        m_service = std::make_unique<RealtimeService>(*m_api, *m_tokens, settings, options);
        m_service->setMyUserId(1);
    }
    void cleanup()
    {
        // Taken down in reverse order of construction, as the service was built on the client and
        // the client on the token storage.
        m_service.reset();
        m_api.reset();
        m_tokens.reset();
    }

    // --- dispatch --------------------------------------------------------------------------

    void publishesApplicationEventsLater()
    {
        QSignalSpy spy(m_service.get(), &RealtimeService::eventReceived);
        receive(frame(QStringLiteral("message.sent"), QStringLiteral("private-room.7"),
                      {{QStringLiteral("id"), 5}}));
        // A full class name with its namespace must give the right event kind just as the short
        // dotted name does.
        receive(frame(QStringLiteral("App\\Events\\Chat\\MessageDeleted"),
                      QStringLiteral("private-room.7"), {{QStringLiteral("id"), 6}}));
        // Delivered in a later turn of the event loop, in order.
        QCOMPARE(spy.count(), 0);
        QTRY_COMPARE(spy.count(), 2);
        const auto first = spy.at(0).at(0).value<RealtimeEvent>();
        QCOMPARE(first.channel, QStringLiteral("private-room.7"));
        QCOMPARE(first.event, QStringLiteral("message.sent"));
        // The frame carried data as JSON text, so reading 5 from the map shows that the text was
        // parsed a second time.
        QCOMPARE(first.data.map().value(QStringLiteral("id")).toInt(), 5);
        QCOMPARE(first.kind(), ChatEventKind::MessageSent);
        const auto second = spy.at(1).at(0).value<RealtimeEvent>();
        QCOMPARE(second.kind(), ChatEventKind::MessageDeleted);
    }

    // A burst is delivered by one turn of the loop; a listener that spins a nested loop (a
    // dialog, say) meanwhile still sees every event once, in the order received.
    void nestedLoopInAListenerKeepsTheOrder()
    {
        const auto message = [](int id) {
            return frame(QStringLiteral("message.sent"), QStringLiteral("private-room.7"),
                         {{QStringLiteral("id"), id}});
        };
        QList<int> seen;
        connect(m_service.get(), &RealtimeService::eventReceived, this,
                [&](const RealtimeEvent &event) {
                    seen.append(event.data.map().value(QStringLiteral("id")).toInt());
                    // Runs on the first event only. Message 2 is still waiting when 3 arrives and
                    // the nested loop turns, so 3 must not overtake 2, and 2 must not be delivered
                    // by both loops.
                    if (seen.size() == 1) {
                        receive(message(3));
                        QCoreApplication::processEvents();
                    }
                });
        receive(message(1));
        receive(message(2));
        QTRY_COMPARE(seen.size(), 3);
        // QTRY_COMPARE stops as soon as three events are there; one more turn would bring out an
        // event delivered twice.
        QCoreApplication::processEvents();
        QCOMPARE(seen, QList<int>({1, 2, 3}));
    }

    void protocolFramesAndChannelLessFramesPublishNothing_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("pong") << frame(QStringLiteral("pusher:pong"), {}, {});
        QTest::newRow("error") << frame(QStringLiteral("pusher:error"), {},
                                        {{QStringLiteral("code"), 4301}});
        QTest::newRow("subscription succeeded")
            << frame(QStringLiteral("pusher_internal:subscription_succeeded"),
                     QStringLiteral("private-room.7"), {});
        // The event name alone does not decide: member frames on a room channel are neither
        // presence changes nor application events.
        QTest::newRow("member added on a private channel")
            << frame(QStringLiteral("pusher_internal:member_added"),
                     QStringLiteral("private-room.7"), {{QStringLiteral("user_id"), 2}});
        // Typing notices and statuses have signals of their own, so they must not appear as
        // general events too.
        QTest::newRow("typing") << typing(7, 2, QStringLiteral("B"));
        QTest::newRow("status") << status(2, QStringLiteral("d"), true);
        QTest::newRow("no channel") << frame(QStringLiteral("message.sent"), {}, {});
        QTest::newRow("other pusher frame") << frame(QStringLiteral("pusher:whatever"), {}, {});
    }
    void protocolFramesAndChannelLessFramesPublishNothing()
    {
        QFETCH(QByteArray, raw);
        QSignalSpy spy(m_service.get(), &RealtimeService::eventReceived);
        receive(raw);
        // A marker behind it proves the first frame had its turn.
        receive(frame(QStringLiteral("marker"), QStringLiteral("private-user.1"), {}));
        QTRY_COMPARE(spy.count(), 1);
        // Events arrive in the order received, so if the first frame had been published it would
        // be entry 0 in place of the marker.
        QCOMPARE(spy.at(0).at(0).value<RealtimeEvent>().event, QStringLiteral("marker"));
    }

    // The event is still published when its data cannot be used; only the map is empty. The first
    // frame holds JSON text of an array, the second a bare number.
    void dataThatIsNotAnObjectGivesAnEmptyMap()
    {
        QSignalSpy spy(m_service.get(), &RealtimeService::eventReceived);
        // Written by hand because frame() can only produce data that is the text of an object.
        receive("{\"event\":\"message.sent\",\"channel\":\"private-room.7\",\"data\":\"[1,2]\"}");
        receive("{\"event\":\"message.sent\",\"channel\":\"private-room.7\",\"data\":17}");
        QTRY_COMPARE(spy.count(), 2);
        QVERIFY(spy.at(0).at(0).value<RealtimeEvent>().data.isEmpty());
        QVERIFY(spy.at(1).at(0).value<RealtimeEvent>().data.isEmpty());
    }

    void badFramesAreLoggedAndDropped_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("logged");
        QTest::newRow("not json") << QByteArray("hello{") << true;
        // The length is given because the bytes include a zero, at which a plain C string would
        // end after two bytes.
        QTest::newRow("binary garbage") << QByteArray("\xff\xfe\x00\x01", 4) << true;
        // This is valid JSON, so there is no parse error to log, but it is not an object and is
        // dropped silently.
        QTest::newRow("json array") << QByteArray("[1,2]") << false;

        // The JSON is well formed, so it is the size, over 6 MiB, that gets it refused. It is
        // reported with the same "parse failed" line as real parse errors.
        QTest::newRow("huge") << QByteArray("{\"event\":\"x\",\"channel\":\"c\",\"data\":\"") +
                                     QByteArray(6 * 1024 * 1024, 'a') + QByteArray("\"}")
                              << true;
    }
    void badFramesAreLoggedAndDropped()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, logged);
        // Must exist before the frame is received, or the line would be missed.
        LogCapture log;
        QSignalSpy spy(m_service.get(), &RealtimeService::eventReceived);
        receive(raw);
        const QStringList lines = log.linesWithTag(QStringLiteral("Realtime"));
        if (logged) {
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines[0].startsWith(QStringLiteral("[Realtime] parse failed: ")),
                     qPrintable(lines[0]));
            QVERIFY(lines[0].contains(QStringLiteral(" raw=")));
            // A runaway frame is not copied into the log whole.
            QVERIFY(lines[0].size() < 2000);
        } else {
            QVERIFY(lines.isEmpty());
        }
        // The service carries on with the next frame.
        receive(frame(QStringLiteral("message.sent"), QStringLiteral("private-room.7"), {}));
        // Exactly one event: the good frame came through and the bad one published nothing.
        QTRY_COMPARE(spy.count(), 1);
    }

    void logsConnectionAndErrorFrames()
    {
        LogCapture log;
        receive(frame(QStringLiteral("pusher:connection_established"), {},
                      {{QStringLiteral("socket_id"), QStringLiteral("123.456")},
                       {QStringLiteral("activity_timeout"), 120}}));
        // The frame alone sets the connected state, at once; no socket is open in this test.
        QVERIFY(service().isConnected());
        // Here data is a JSON object and not text, unlike what frame() builds. Both forms are
        // accepted, and the object is logged in compact form.
        receive("{\"event\":\"pusher:error\",\"data\":{\"code\":4301,\"message\":\"slow down\"}}");
        receive(frame(QStringLiteral("pusher_internal:subscription_succeeded"),
                      QStringLiteral("private-room.7"), {}));
        // The whole list is compared, so an extra line under this tag fails the test as much as a
        // missing one.
        QCOMPARE(
            log.linesWithTag(QStringLiteral("Realtime")),
            QStringList({QStringLiteral("[Realtime] connected: socket_id=123.456"),
                         QStringLiteral(
                             "[Realtime] pusher error: {\"code\":4301,\"message\":\"slow down\"}"),
                         QStringLiteral("[Realtime] subscribed: private-room.7")}));
    }

    // --- presence and away ----------------------------------------------------------------

    void presenceSubscriptionFillsMembersAndInitialAway()
    {
        QSignalSpy online(m_service.get(), &RealtimeService::onlineUsersChanged);
        QSignalSpy away(m_service.get(), &RealtimeService::awayUsersChanged);
        receive(presence({{QStringLiteral("1"), QJsonObject{{QStringLiteral("away"), true}}},
                          {QStringLiteral("2"), QJsonObject{{QStringLiteral("away"), true}}},
                          {QStringLiteral("3"), QJsonObject{{QStringLiteral("away"), false}}},
                          {QStringLiteral("x"), QJsonObject{}}}));
        // The key "x" is no user id and is left out. The own user does count as online.
        QCOMPARE(service().currentOnlineUsers(), ids({1, 2, 3}));
        // The own user's presence entry is not taken as its away status.
        QCOMPARE(service().currentAwayUsers(), ids({2}));
        // The list is announced as one set of three, not member by member.
        QTRY_COMPARE(online.count(), 1);
        QCOMPARE(online.at(0).at(0).value<QSet<qint64>>(), ids({1, 2, 3}));
        QTRY_COMPARE(away.count(), 1);
        QCOMPARE(away.at(0).at(0).value<QSet<qint64>>(), ids({2}));
    }

    // With the laptop present and the desk away the user is present; only when the laptop reports
    // away as well does the user become away.
    void userIsAwayOnlyWhenEveryDeviceIs()
    {
        receive(presence({{QStringLiteral("2"), QJsonObject{}}}));
        QSignalSpy away(m_service.get(), &RealtimeService::awayUsersChanged);
        receive(status(2, QStringLiteral("laptop"), false));
        receive(status(2, QStringLiteral("desk"), true));
        QVERIFY(service().currentAwayUsers().isEmpty());
        receive(status(2, QStringLiteral("laptop"), true));
        QCOMPARE(service().currentAwayUsers(), ids({2}));
        QTRY_COMPARE(away.count(), 1);
        // QTRY_COMPARE returns at the first signal, so a little more time is needed to show that
        // the desk's earlier status did not cause another.
        QTest::qWait(20);
        QCOMPARE(away.count(), 1);
        QCOMPARE(away.at(0).at(0).value<QSet<qint64>>(), ids({2}));
    }

    void initialAwayHoldsUntilADeviceSpeaks()
    {
        LogCapture log;
        receive(presence({{QStringLiteral("2"), QJsonObject{{QStringLiteral("away"), true}}}}));
        QCOMPARE(service().currentAwayUsers(), ids({2}));
        QVERIFY(log.contains(QStringLiteral("[Realtime] awayUsers updated: [2]")));
        // A later presence report without "away" does not clear what is known.
        receive(presence({{QStringLiteral("2"), QJsonObject{}}}));
        QCOMPARE(service().currentAwayUsers(), ids({2}));
        // Joining again without an "away" flag is likewise no statement that the user is present.
        receive(memberAdded(2, {}));
        QCOMPARE(service().currentAwayUsers(), ids({2}));
        // The first device status decides.
        receive(status(2, QStringLiteral("desk"), false));
        QVERIFY(service().currentAwayUsers().isEmpty());
        QVERIFY(log.contains(QStringLiteral("[Realtime] awayUsers updated: []")));
    }

    void memberAddedAwayCountsAsInitial()
    {
        // An empty member list first, so that user 4 can come only from the member_added frame.
        receive(presence({}));
        receive(memberAdded(4, {{QStringLiteral("away"), true}}));
        QCOMPARE(service().currentOnlineUsers(), ids({4}));
        QCOMPARE(service().currentAwayUsers(), ids({4}));
        // The starting status is kept in the same map as the devices, under the made-up device id
        // "__initial__".
        QCOMPARE(Access::deviceStatuses(service(), 4).value(QStringLiteral("__initial__")), true);
    }

    // Statuses have no time limit of their own here: "old" keeps the user present until it reports
    // away itself or the member leaves the channel.
    void staleDeviceStaysUntilMemberLeaves()
    {
        receive(presence({{QStringLiteral("2"), QJsonObject{}}}));
        receive(status(2, QStringLiteral("old"), false)); // that client stopped without leaving
        receive(status(2, QStringLiteral("new"), true));
        QVERIFY(service().currentAwayUsers().isEmpty());

        QSignalSpy away(m_service.get(), &RealtimeService::awayUsersChanged);
        receive(status(2, QStringLiteral("old"), true));
        QCOMPARE(service().currentAwayUsers(), ids({2}));
        // Leaving the channel clears statuses and away state at once.
        receive(memberRemoved(2));
        QVERIFY(service().currentAwayUsers().isEmpty());
        QVERIFY(Access::deviceStatuses(service(), 2).isEmpty());
        QVERIFY(!service().currentOnlineUsers().contains(2));
        // Both changes were made before the event loop ran, yet they are not merged: one signal
        // for becoming away, then one with the empty set.
        QTRY_COMPARE(away.count(), 2);
        QCOMPARE(away.at(1).at(0).value<QSet<qint64>>(), QSet<qint64>());
    }

    void malformedStatusesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("empty device") << status(2, QString(), true);
        QTest::newRow("user id not a number")
            << frame(QStringLiteral("client-status"), QStringLiteral("presence-online"),
                     {{QStringLiteral("user_id"), QStringLiteral("two")},
                      {QStringLiteral("device_id"), QStringLiteral("d")},
                      {QStringLiteral("away"), true}});
        QTest::newRow("no device")
            << frame(QStringLiteral("client-status"), QStringLiteral("presence-online"),
                     {{QStringLiteral("user_id"), 2}, {QStringLiteral("away"), true}});
        // The server names the sender; a member may not speak for somebody else.
        QTest::newRow("spoofed sender")
            << frame(QStringLiteral("client-status"), QStringLiteral("presence-online"),
                     {{QStringLiteral("user_id"), 2},
                      {QStringLiteral("device_id"), QStringLiteral("d")},
                      {QStringLiteral("away"), true}},
                     {{QStringLiteral("user_id"), QStringLiteral("3")}});
        // Statuses count on presence-online only, not on just any presence channel.
        QTest::newRow("other channel")
            << frame(QStringLiteral("client-status"), QStringLiteral("presence-other"),
                     {{QStringLiteral("user_id"), 2},
                      {QStringLiteral("device_id"), QStringLiteral("d")},
                      {QStringLiteral("away"), true}});
    }
    void malformedStatusesChangeNothing()
    {
        QFETCH(QByteArray, raw);
        receive(raw);
        QVERIFY(service().currentAwayUsers().isEmpty());
        QVERIFY(Access::deviceStatuses(service(), 2).isEmpty());
    }

    // The counterpart of the spoofed row: the sender "2" as text matches the number 2 in the data.
    // No member list was received, so a status does not need the user to be listed as online
    // first.
    void statusStampedWithTheSenderCounts()
    {
        receive(frame(QStringLiteral("client-status"), QStringLiteral("presence-online"),
                      {{QStringLiteral("user_id"), 2},
                       {QStringLiteral("device_id"), QStringLiteral("d")},
                       {QStringLiteral("away"), true}},
                      {{QStringLiteral("user_id"), QStringLiteral("2")}}));
        QCOMPARE(service().currentAwayUsers(), ids({2}));
    }

    void ownAwayFollowsOwnDevices()
    {
        QSignalSpy away(m_service.get(), &RealtimeService::awayUsersChanged);
        // Works without a connection: the status is stored for this client's own device id, and
        // user 1 has no other device yet.
        service().setMyAway(true);
        QCOMPARE(service().currentAwayUsers(), ids({1}));
        // Another device of ours that is present keeps us present.
        receive(status(1, QStringLiteral("phone"), false));
        QVERIFY(service().currentAwayUsers().isEmpty());
        service().setMyAway(true); // unchanged: nothing happens
        // Two changes in all: {1} when this device went away, then empty when the phone reported
        // present.
        QTRY_COMPARE(away.count(), 2);
        QTest::qWait(20);
        QCOMPARE(away.count(), 2);
        // The phone's status did not overwrite this device's; both are held side by side.
        QCOMPARE(Access::deviceStatuses(service(), 1).value(service().myDeviceId()), true);
    }

    // --- typing ----------------------------------------------------------------------------

    void typingNoticeCountsForUnderSixSeconds()
    {
        QSignalSpy changed(m_service.get(), &RealtimeService::typingChanged);
        receive(typing(7, 2, QStringLiteral("鈴木")));
        QCOMPARE(service().typingUsersForRoom(7), QList<TypingUser>({{2, QStringLiteral("鈴木")}}));
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toLongLong(), 7);
        // Published again after the republish delay.
        QTRY_COMPARE(changed.count(), 2);

        // A notice counts while its age is below 6000 ms: at 5999 it is still listed, and one more
        // millisecond removes it.
        m_now += 5999;
        QCOMPARE(service().typingUsersForRoom(7).size(), 1);
        m_now += 1;
        QVERIFY(service().typingUsersForRoom(7).isEmpty());
        // A repeated notice renews it.
        receive(typing(7, 2, QStringLiteral("鈴木")));
        m_now += 5900;
        QCOMPARE(service().typingUsersForRoom(7).size(), 1);
        QVERIFY(service().typingUsersForRoom(8).isEmpty());
    }

    // User 3 speaks at 0 s, user 2 at 1 s, user 3 again at 2 s. The repeat takes over the new name
    // C2 but keeps first place.
    void typingListsUsersInOrderOfFirstNotice()
    {
        receive(typing(7, 3, QStringLiteral("C")));
        m_now += 1000;
        receive(typing(7, QStringLiteral("2"), QStringLiteral("B")));
        m_now += 1000;
        receive(typing(7, 3, QStringLiteral("C2")));
        QCOMPARE(service().typingUsersForRoom(7),
                 QList<TypingUser>({{3, QStringLiteral("C2")}, {2, QStringLiteral("B")}}));
    }

    // Three reasons to ignore a notice: it names the own user, even from another device; its user
    // id is no number; its channel has no numeric room id.
    void typingIgnoresOwnUserAndBadNotices()
    {
        QSignalSpy changed(m_service.get(), &RealtimeService::typingChanged);
        receive(typing(7, 1, QStringLiteral("me on my phone")));
        receive(typing(7, QStringLiteral("nobody"), QStringLiteral("?")));
        receive(frame(QStringLiteral("client-typing"), QStringLiteral("private-room.x"),
                      {{QStringLiteral("user_id"), 2}}));
        QVERIFY(service().typingUsersForRoom(7).isEmpty());
        QTest::qWait(20);
        QCOMPARE(changed.count(), 0);
    }

    // Once the room's members are known, a notice naming anyone else is made up and ignored;
    // so is a flood of them, which could otherwise push the real typers out of the kept list.
    void typingFromNonMembersIsIgnored_data()
    {
        QTest::addColumn<QList<qint64>>("members"); // empty: not known
        QTest::addColumn<qint64>("sender");
        QTest::addColumn<bool>("shown");
        QTest::newRow("member") << QList<qint64>{1, 2, 3} << qint64(2) << true;
        QTest::newRow("not a member") << QList<qint64>{1, 2, 3} << qint64(4) << false;
        // 1 << 32 | 2 is 4294967298, whose lower 32 bits are 2, a member. Ids cut to 32 bits would
        // let this sender through.
        QTest::newRow("above 2^31, not a member")
            << QList<qint64>{1, 2, 3} << (qint64(1) << 32 | 2) << false;
        QTest::newRow("above 2^31, member")
            << QList<qint64>{1, qint64(1) << 32 | 2} << (qint64(1) << 32 | 2) << true;
        QTest::newRow("members not known yet") << QList<qint64>{} << qint64(4) << true;
    }
    void typingFromNonMembersIsIgnored()
    {
        QFETCH(QList<qint64>, members);
        QFETCH(qint64, sender);
        QFETCH(bool, shown);
        // An empty row must skip the call: members not known lets everybody through, which differs
        // from a known list.
        if (!members.isEmpty())
            service().setRoomMembers(7, QSet<qint64>(members.begin(), members.end()));
        // Another room's members say nothing about this one.
        service().setRoomMembers(8, {1});
        QSignalSpy changed(m_service.get(), &RealtimeService::typingChanged);
        receive(typing(7, sender, QStringLiteral("X")));
        QCOMPARE(service().typingUsersForRoom(7),
                 shown ? QList<TypingUser>({{sender, QStringLiteral("X")}}) : QList<TypingUser>());
        QTRY_COMPARE(changed.count(), shown ? 1 : 0);
        if (!shown) {
            // None of the ids 100 to 199 is a member. The entry count must be 0, so such notices
            // are not stored at all, not merely hidden from the list.
            for (int i = 0; i < 100; ++i)
                receive(typing(7, 100 + i, QStringLiteral("u%1").arg(i)));
            QCOMPARE(Access::typingEntries(service()), 0);
        }
    }

    // Notices taken before the members were known are dropped when they turn out to come from
    // outside the room; the members' stay.
    void learningTheMembersDropsHeldNoticesOfOthers()
    {
        receive(typing(7, 2, QStringLiteral("B")));
        receive(typing(7, 9, QStringLiteral("outsider")));
        receive(typing(7, 3, QStringLiteral("C")));
        receive(typing(8, 9, QStringLiteral("elsewhere")));
        QCOMPARE(service().typingUsersForRoom(7).size(), 3);
        // Lets the signals of the four notices go out before the spy is attached, so it counts
        // only what setRoomMembers() causes.
        QTest::qWait(0);
        QSignalSpy changed(m_service.get(), &RealtimeService::typingChanged);
        service().setRoomMembers(7, {1, 2, 3});
        QCOMPARE(service().typingUsersForRoom(7),
                 QList<TypingUser>({{2, QStringLiteral("B")}, {3, QStringLiteral("C")}}));
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toLongLong(), 7);
        QCOMPARE(service().typingUsersForRoom(8).size(), 1);
        // A later list (a member left) applies too; the same list again changes nothing.
        service().setRoomMembers(7, {1, 3});
        QCOMPARE(service().typingUsersForRoom(7), QList<TypingUser>({{3, QStringLiteral("C")}}));
        service().setRoomMembers(7, {1, 3});
        // The second signal belongs to dropping user 2; repeating the same list must not add a
        // third.
        QTRY_COMPARE(changed.count(), 2);
        QTest::qWait(20);
        QCOMPARE(changed.count(), 2);
        // A member added later is heard once the new list is known.
        receive(typing(7, 4, QStringLiteral("D")));
        // User 4 is not in the list {1, 3} yet, so only user 3 remains. Refused notices are not
        // kept, which is why the same notice is sent again after the new list.
        QCOMPARE(service().typingUsersForRoom(7).size(), 1);
        service().setRoomMembers(7, {1, 3, 4});
        receive(typing(7, 4, QStringLiteral("D")));
        QCOMPARE(service().typingUsersForRoom(7).size(), 2);
    }

    // A member sending notices in a loop (as many users or devices as it likes) cannot grow
    // what the client keeps, nor the timers it runs.
    void noticeFloodsStayBounded()
    {
        // Counted beforehand because the service may own timers already; only the growth matters.
        const int timersBefore = int(service().findChildren<QTimer *>().size());
        // The members of room 7 are not known here, so all these ids, 2 to 10001, are accepted and
        // only the limit on kept users holds them back.
        for (int i = 0; i < 10000; ++i)
            receive(typing(7, 2 + i, QStringLiteral("u%1").arg(i)));
        const QList<TypingUser> typingNow = service().typingUsersForRoom(7);
        QCOMPARE(typingNow.size(), 50);
        // The last notice came from 2 + 9999 = 10001. The newest is kept, so older ones had to
        // make room.
        QCOMPARE(typingNow.last().userId, 10001);
        // At most 50 users with an entry in each of the three containers, 150 in all.
        QVERIFY(Access::typingEntries(service()) <= 3 * 50);
        // One more timer at most for 10000 notices, so the delayed republishing cannot use a timer
        // for each.
        QVERIFY(service().findChildren<QTimer *>().size() <= timersBefore + 1);

        for (int i = 0; i < 1000; ++i)
            receive(status(2, QStringLiteral("device-%1").arg(i), false));
        // A user's statuses are limited to 16 devices, however many device ids are sent.
        QCOMPARE(Access::deviceStatuses(service(), 2).size(), 16);

        // Expired notices are dropped, not only hidden.
        m_now += 6000;
        // A new notice also clears out the expired ones of the room.
        receive(typing(7, 2, QStringLiteral("again")));
        QCOMPARE(service().typingUsersForRoom(7).size(), 1);
        // One user is left, with one entry each in times, names and announceAt.
        QCOMPARE(Access::typingEntries(service()), 3);
    }

    // --- end of the service ------------------------------------------------------------------

    void disconnectClosesEventAndMemberStreams()
    {
        QSignalSpy events(m_service.get(), &RealtimeService::eventReceived);
        QSignalSpy eventsClosed(m_service.get(), &RealtimeService::eventsClosed);
        QSignalSpy presenceClosed(m_service.get(), &RealtimeService::presenceClosed);
        QSignalSpy members(m_service.get(), &RealtimeService::onlineUsersChanged);
        QSignalSpy typingSpy(m_service.get(), &RealtimeService::typingChanged);
        receive(frame(QStringLiteral("message.sent"), QStringLiteral("private-room.7"), {}));
        // The service's own disconnect(), which ends the client for good, not the QObject function
        // that detaches signals.
        service().disconnect();
        // The closed state shows at once, while the closing signals arrive later through the event
        // loop.
        QVERIFY(service().isClosed());
        QVERIFY(service().isEventStreamClosed());
        // What was published before the end still arrives, then the end.
        QTRY_COMPARE(eventsClosed.count(), 1);
        // No waiting here: the message was queued before the end, so it must already have arrived
        // when eventsClosed does.
        QCOMPARE(events.count(), 1);
        QTRY_COMPARE(presenceClosed.count(), 1);

        receive(frame(QStringLiteral("message.sent"), QStringLiteral("private-room.7"), {}));
        receive(presence({{QStringLiteral("2"), QJsonObject{}}}));
        // The typing stream stays open.
        receive(typing(7, 2, QStringLiteral("B")));
        // Waiting for the typing signal also turns the event loop, which gives a wrongly published
        // event or member list the chance to show up in the two checks below.
        QTRY_COMPARE(typingSpy.count(), 1);
        QCOMPARE(events.count(), 1);
        QCOMPARE(members.count(), 0);
        // A closed client never connects again.
        service().subscribeRoom(7);
        QVERIFY(service().subscribedChannels().isEmpty());
    }
};

TAMIRO_TEST_MAIN_CORE(TestRealtimeDispatch)
#include "test_realtime_dispatch.moc"
