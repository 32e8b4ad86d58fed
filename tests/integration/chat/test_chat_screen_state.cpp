// The conversation's view-model against tamiro-devserver: first and older pages, live events
// (both name spellings, other rooms, malformed data), mark-read and receipts, the divider,
// jumps and focus requests, the header, and what closing the screen ends.

#include "chat_devserver_fixture.h"

#include "models/room.h"
#include "providers/data_providers.h"
#include "providers/realtime_providers.h"
#include "pusher_server.h"
#include "screens/chat/message_composer_state.h"
#include "screens/chat/timeline_model.h"
#include "services/realtime/realtime_service.h"
#include "test_mode.h"

#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace tamiro;
using namespace tamiro::testing;
using namespace std::chrono_literals;

namespace {

// The request checks below spell these ids out in their paths, such as "/rooms/3/messages" for
// chatter, so changing a value here means changing those strings too.
constexpr qint64 announcements = 1; // 全社連絡: 3 unread for 佐藤
constexpr qint64 devTeam = 2;       // 開発チーム
constexpr qint64 chatter = 3;       // 雑談: seeded with many more messages below
constexpr qint64 suzukiDm = 5;
constexpr qint64 groupDmRoom = 7;
// The jump and focus tests count on this number. With pages of 50, the first page holds seeds 150
// to 199, and three older pages bring in 100 to 149, 50 to 99 and 0 to 49.
constexpr int seeded = 200;

// The one spelling of a room's channel: broadcasts are sent to it, waitUntilLive() looks for it in
// the log, and the closing tests look for it among the subscribed channels.
QString roomChannel(qint64 roomId)
{
    return QStringLiteral("private-room.") + QString::number(roomId);
}

// A separate account for the divider tests, which need a read marker that the screens opened under
// the default account do not move.
const QString takahashiMail = QStringLiteral("yui.takahashi@example.jp");

// Reads the divider through the model's role, as a view would. It returns a list and not a single
// id, so a second divider shows up as a failed comparison. Rows run from the newest down, so
// several ids would come newest first.
QList<qint64> dividers(const ChatScreenState &state)
{
    QList<qint64> ids;
    for (int row = 0; row < state.timeline()->rowCount(); ++row) {
        const QModelIndex at = state.timeline()->index(row);
        if (at.data(TimelineModel::ShowUnreadDividerRole).toBool())
            ids << at.data(TimelineModel::MessageIdRole).toLongLong();
    }
    return ids;
}

// Ids in the order of messages(), oldest first. That is the reverse of the row order: the last id
// here belongs to row 0.
QList<qint64> timelineIds(const ChatScreenState &state)
{
    QList<qint64> ids;
    for (const ChatMessage &m : state.timeline()->messages())
        ids << m.id();
    return ids;
}

// The message object as the live events carry it. The sender's display name stays the same
// whatever userId is passed, so a test that looks at names cannot use this for other members.
QJsonObject messageJson(qint64 id, qint64 roomId, const QString &body, qint64 userId = 2)
{
    return {{"id", id},
            {"chat_room_id", roomId},
            {"user_id", userId},
            {"body", body},
            {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
            {"user", QJsonObject{{"id", userId}, {"name", "鈴木 大翔"}}}};
}

} // namespace

// One server runs for the whole class, and what a test posts stays there for the tests after it.
// Tests therefore compare with a row count taken before their own changes, or use room 3, which
// gets no posts after the seeding. Each test signs in its own container and builds its own screen
// state; effects that arrive over the event loop are polled for with the QTRY macros.
class TestChatScreenState : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test function.
    void initTestCase()
    {
        m_server = startDevServer();
        m_other = std::make_unique<OtherUser>(*m_server, suzuki);
        // 雑談 gets several pages of history.
        for (int i = 0; i < seeded; ++i) {
            // Each post is awaited before the next one starts, so the ids are stored in posting
            // order and m_seedIds.at(i) is the message "seed i".
            const ChatMessage m = await(m_other->api.postMessage(
                acme, chatter, {}, QStringLiteral("seed %1").arg(i), std::nullopt));
            m_seedIds << m.id();
        }
    }

    // Qt Test runs this before each test function and again before each data row. The reset takes
    // away delays and failures that the previous test set up, so they do not reach into the next
    // one.
    void init()
    {
        // waitUntilLive() searches the whole captured log. A subscription line left over from an
        // earlier test would let it return before this test's channel is live.
        m_log.clear();
        m_server->testMode().reset();
        m_server->testMode().clearRequests();
    }

    void firstPage()
    {
        auto c = signedInContainer(*m_server);
        auto state = open(*c, chatter);
        // The tester checks the model's consistency whenever it signals a change and reports a
        // breach as a test failure. It is declared after the state, so it is destroyed before the
        // timeline it watches.
        QAbstractItemModelTester tester(state->timeline(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(state->timeline()->rowCount(), 50);
        QVERIFY(state->hasMore());
        QVERIFY(!state->empty());
        // Oldest first in the timeline, newest in row 0.
        const QList<qint64> ids = timelineIds(*state);
        QCOMPARE(ids.last(), m_seedIds.last());
        // 200 - 50 = 150: the page holds seeds 150 to 199.
        QCOMPARE(ids.first(), m_seedIds.at(seeded - 50));
        QCOMPARE(state->timeline()->rowOf(m_seedIds.last()), 0);
        // Live from the start; marked read up to the newest once the page is in, then receipts.
        QVERIFY(state->isSubscribed());
        // The receipts request follows the mark-read, so once it has been recorded the read
        // requests can be checked without a wait of their own.
        QTRY_COMPARE_WITH_TIMEOUT(requests("/rooms/3/receipts", "GET").size(), 1, kTimeout);
        const auto reads = requests("/rooms/3/read", "POST");
        QCOMPARE(reads.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(reads.at(0).body)
                     .object()
                     .value("last_read_message_id")
                     .toInteger(),
                 m_seedIds.last());
        QCOMPARE(requests("/rooms/3/receipts", "GET").size(), 1);
        const auto page = requests("/rooms/3/messages", "GET");
        // One request with a limit and no before_id is the newest page; before_id appears when
        // older pages are loaded.
        QCOMPARE(page.size(), 1);
        QCOMPARE(page.at(0).query.queryItemValue("limit"), QStringLiteral("50"));
        QVERIFY(!page.at(0).query.hasQueryItem("before_id"));
    }

    void olderPages()
    {
        auto c = signedInContainer(*m_server);
        auto state = open(*c, chatter);
        QAbstractItemModelTester tester(state->timeline(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The optional is dereferenced without a check, which holds because open() has returned
        // with a filled first page.
        const qint64 oldest = *state->timeline()->oldestId();
        QSignalSpy loadingOlder(state.get(), &ChatScreenState::loadingOlderChanged);
        state->loadOlder();
        // Both calls run before the event loop gets a turn, so the first load cannot have finished
        // by the time of the second.
        state->loadOlder(); // refused while the first is running
        QVERIFY(state->loadingOlder());
        QTRY_VERIFY_WITH_TIMEOUT(!state->loadingOlder(), kTimeout);
        QCOMPARE(state->timeline()->rowCount(), 100);
        const auto older = requests("/rooms/3/messages", "GET");
        // The first page from open() and one older page; the refused call sent nothing.
        QCOMPARE(older.size(), 2);
        QCOMPARE(older.at(1).query.queryItemValue("before_id"), QString::number(oldest));
        // Inserted before the oldest entry, in the page's order.
        const QList<qint64> ids = timelineIds(*state);
        // Fifty older entries now stand in front, so the entry that was at index 0 has moved to
        // index 50.
        QCOMPARE(ids.at(50), oldest);
        QVERIFY(std::is_sorted(ids.begin(), ids.end()));
        // One change to on and one to off. The refused call added no signal.
        QCOMPARE(loadingOlder.size(), 2);

        // Down to the end: has-more turns off and further calls do nothing.
        while (state->hasMore()) {
            state->loadOlder();
            QTRY_VERIFY_WITH_TIMEOUT(!state->loadingOlder(), kTimeout);
        }
        const int all = state->timeline()->rowCount();
        // Room 3 had messages of its own before the seeding, so reading to the end gives more than
        // the 200 seeds.
        QVERIFY(all > seeded);
        const int fetches = requests("/rooms/3/messages", "GET").size();
        state->loadOlder();
        // Checked straight after the call, with no event loop in between: the load was refused,
        // not started and finished.
        QVERIFY(!state->loadingOlder());
        QCOMPARE(requests("/rooms/3/messages", "GET").size(), fetches);
    }

    void olderPageFailureIsSilent()
    {
        auto c = signedInContainer(*m_server);
        auto state = open(*c, chatter);
        QSignalSpy snackbars(state.get(), &ChatScreenState::notice);
        // Set after open(), so the first page loads normally and the failure hits the older page.
        m_server->testMode().failPath(path("/rooms/3/messages"), 500);
        state->loadOlder();
        QTRY_VERIFY_WITH_TIMEOUT(!state->loadingOlder(), kTimeout);
        QCOMPARE(state->timeline()->rowCount(), 50);
        // A failed page must leave has-more on, or the retry further down would be refused.
        QVERIFY(state->hasMore());
        QCOMPARE(snackbars.size(), 0);
        // The next attempt works.
        m_server->testMode().reset();
        state->loadOlder();
        QTRY_COMPARE_WITH_TIMEOUT(state->timeline()->rowCount(), 100, kTimeout);
    }

    void firstPageFailure()
    {
        auto c = signedInContainer(*m_server);
        m_server->testMode().failPath(path("/rooms/3/messages"), 500);
        // Built by hand and not with open(), because the spy has to be connected before start() to
        // catch the notice of the first load.
        ChatScreenState state(c.get(), fastOptions());
        QSignalSpy snackbars(&state, &ChatScreenState::notice);
        state.setRoomId(chatter);
        state.start();
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kTimeout);
        QVERIFY(state.empty());
        QCOMPARE(snackbars.size(), 1);
        // Just the fixed beginning is compared; the text after the colon depends on the error.
        QVERIFY2(
            snackbars.at(0).at(0).toString().startsWith(QStringLiteral("メッセージ取得に失敗: ")),
            qPrintable(snackbars.at(0).at(0).toString()));
        // A failed first load ends the loading state but leaves the screen without a subscription.
        QVERIFY(!state.isSubscribed());
    }

    void withoutTenantNothingIsRequested()
    {
        auto c = signedInContainer(*m_server, sato, std::nullopt);
        // The container is signed in without a tenant, and the cell is set to empty here as well,
        // so the state finds no tenant code when it starts.
        currentTenantCodeProvider.controller(*c).set(std::nullopt);
        m_server->testMode().clearRequests();
        ChatScreenState state(c.get(), fastOptions());
        state.setRoomId(chatter);
        state.start();
        // There is no event to wait for when nothing should happen, so a fixed time passes before
        // the checks.
        QTest::qWait(300);
        // Still loading, not failed: without a tenant the state does not get as far as its first
        // request, so there is no result that could end the loading.
        QVERIFY(state.loading());
        QVERIFY(requests("/rooms/3/messages", "GET").isEmpty());
    }

    void emptyRoom()
    {
        auto c = signedInContainer(*m_server);
        auto api = c->read(mobileApiProvider);
        const Room room =
            await(api->createGroup(acme, QStringLiteral("空の部屋"), std::nullopt, {}));
        // A new group starts with its creation line (ours): remove it.
        for (const ChatMessage &m : await(api->fetchMessages(acme, room.id())).messages())
            await(api->deleteMessage(acme, m.id()));
        // Fetching and deleting the creation line went to this room's paths too. Clearing here
        // leaves the screen's own requests to be counted.
        m_server->testMode().clearRequests();
        auto state = open(*c, room.id());
        QVERIFY(state->empty());
        QVERIFY(!state->hasMore() || state->timeline()->rowCount() == 0);
        // Nothing to mark read; scrolling up does nothing.
        state->loadOlder();
        QVERIFY(!state->loadingOlder());
        QTRY_VERIFY_WITH_TIMEOUT(state->isSubscribed() && !state->loading(), kTimeout);
        // The server gives the group its id at run time, so the path is put together from it.
        QVERIFY(requests(QStringLiteral("/rooms/%1/read").arg(room.id()), "POST").isEmpty());
        // The first live message fills it.
        waitUntilLive(*state);
        // Connected after the empty page is in, so what it records comes from the live message.
        QSignalSpy emptyChanged(state.get(), &ChatScreenState::emptyChanged);
        // Posted through the API and not through the state's sendMessage(), so the message can
        // reach the timeline just as a live event.
        await(c->read(mobileApiProvider)
                  ->postMessage(acme, room.id(), {}, QStringLiteral("最初の投稿"), std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(!state->empty(), kTimeout);
        QCOMPARE(state->timeline()->rowCount(), 1);
        QVERIFY(!emptyChanged.isEmpty());
    }

    // Each row is a full set of names for the same five events, and liveEvents() runs the same
    // steps with both sets.
    void liveEvents_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("updated");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("reaction");
        QTest::addColumn<QString>("pin");
        QTest::newRow("dotted") << "message.sent"
                                << "message.updated"
                                << "message.deleted"
                                << "reaction.toggled"
                                << "pin.toggled";
        // The doubled backslashes are C++ escapes; the name on the wire reads
        // App\Events\Chat\MessageSent.
        QTest::newRow("class names") << "App\\Events\\Chat\\MessageSent"
                                     << "App\\Events\\Chat\\MessageUpdated"
                                     << "App\\Events\\Chat\\MessageDeleted"
                                     << "App\\Events\\Chat\\ReactionToggled"
                                     << "App\\Events\\Chat\\PinToggled";
    }

    // Takes one made-up message through its life: sent, sent again, pinned, given reactions,
    // edited, unpinned, cleared of reactions and deleted. The steps build on each other, since
    // later checks rely on the pin and the reactions set earlier, so their order matters.
    void liveEvents()
    {
        QFETCH(QString, sent);
        QFETCH(QString, updated);
        QFETCH(QString, deleted);
        QFETCH(QString, reaction);
        QFETCH(QString, pin);
        auto c = signedInContainer(*m_server);
        auto state = open(*c, devTeam);
        QAbstractItemModelTester tester(state->timeline(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        waitUntilLive(*state);
        const QString channel = roomChannel(devTeam);
        // Each row gets its own id: "message.sent" starts with 'm' and gives 8'000'001,
        // "App\Events..." gives 8'000'002.
        const qint64 id = 8'000'000 + (sent.startsWith('m') ? 1 : 2);
        const int before = state->timeline()->rowCount();
        // Opening the room has already marked it read and fetched receipts. Without clearing those
        // requests, the waits below could be met before the live message had any effect.
        m_server->testMode().clearRequests();

        // A new message: appended at the newest end, then mark-read and receipts.
        broadcast(channel, sent, {{"message", messageJson(id, devTeam, "ライブ")}});
        QTRY_COMPARE_WITH_TIMEOUT(state->timeline()->rowCount(), before + 1, kTimeout);
        QCOMPARE(state->timeline()->rowOf(id), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!requests("/rooms/2/read", "POST").isEmpty(), kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!requests("/rooms/2/receipts", "GET").isEmpty(), kTimeout);
        // The same id again changes nothing and does not mark read again.
        m_server->testMode().clearRequests();
        // The body differs from the first event's on purpose: the check for the old body below
        // would show if the duplicate had overwritten the entry.
        broadcast(channel, sent, {{"message", messageJson(id, devTeam, "二重")}});
        // Pinned (this also shows the duplicate has been handled: events arrive in order).
        broadcast(channel, pin,
                  {{"message_id", id}, {"pinned_at", "2026-12-15T12:00:00Z"}, {"pinned_by", 2}});
        QTRY_VERIFY_WITH_TIMEOUT(state->timeline()->messageById(id)->isPinned(), kTimeout);
        QCOMPARE(state->timeline()->messageById(id)->pinnedBy(), std::optional<qint64>(2));
        QCOMPARE(state->timeline()->rowCount(), before + 1);
        QCOMPARE(state->timeline()->messageById(id)->body(), std::optional<QString>("ライブ"));
        // Gives a mark-read set off by the duplicate time to reach the server before its absence
        // is checked.
        QTest::qWait(100);
        QVERIFY(requests("/rooms/2/read", "POST").isEmpty());

        // Reactions replaced in the received order.
        broadcast(channel, reaction,
                  {{"message_id", id},
                   {"reactions", QJsonArray{QJsonObject{{"emoji", "🎉"}, {"count", 1}},
                                            QJsonObject{{"emoji", "👀"}, {"count", 2}}}}});
        QTRY_COMPARE_WITH_TIMEOUT(state->timeline()->messageById(id)->reactionSummary().size(), 2,
                                  kTimeout);
        QCOMPARE(state->timeline()->messageById(id)->reactionSummary().at(0).emoji(),
                 QStringLiteral("🎉"));

        // Updated: only the body and the edited time change.
        QJsonObject edited = messageJson(id, devTeam, "編集後");
        edited.insert("edited_at", "2026-12-15T11:00:00Z");
        // The event says there are no reactions and says nothing of a pin, while the entry has
        // both. The checks below show that neither is taken over from an update.
        edited.insert("reaction_summary", QJsonArray{});
        broadcast(channel, updated, {{"message", edited}});
        QTRY_COMPARE_WITH_TIMEOUT(state->timeline()->messageById(id)->body(),
                                  std::optional<QString>("編集後"), kTimeout);
        // A copy, so the three checks that follow look at the same state of the message.
        const ChatMessage m = *state->timeline()->messageById(id);
        QVERIFY(m.isEdited());
        QCOMPARE(m.reactionSummary().size(), 2); // kept
        QVERIFY(m.isPinned());                   // kept

        // Unpinned by an event without "pinned_at": pin time and pinner both go.
        broadcast(channel, pin, {{"message_id", id}});
        QTRY_VERIFY_WITH_TIMEOUT(!state->timeline()->messageById(id)->isPinned(), kTimeout);
        QCOMPARE(state->timeline()->messageById(id)->pinnedBy(), std::nullopt);

        // A missing reaction list empties them.
        broadcast(channel, reaction, {{"message_id", id}});
        QTRY_VERIFY_WITH_TIMEOUT(state->timeline()->messageById(id)->reactionSummary().isEmpty(),
                                 kTimeout);

        // Deleted, while the composer quotes it: the quote goes with it.
        state->setQuoteTarget(id);
        // Makes sure the quote was really set; otherwise its absence after the deletion would
        // prove nothing.
        QVERIFY(state->hasQuoteTarget());
        broadcast(channel, deleted, {{"message_id", id}, {"chat_room_id", devTeam}});
        QTRY_VERIFY_WITH_TIMEOUT(!state->timeline()->contains(id), kTimeout);
        QCOMPARE(state->timeline()->rowCount(), before);
        QVERIFY(!state->hasQuoteTarget());
    }

    void burstOfNewMessagesMarksReadOnceAfterTheRunningMark()
    {
        // A busy room on a slow server: messages arrive faster than the mark-read and the
        // receipts are answered. The burst costs the request in flight and one after it, and
        // the one after marks the newest message read.
        auto c = signedInContainer(*m_server);
        auto state = open(*c, devTeam);
        waitUntilLive(*state);
        m_server->testMode().delayPath(path("/rooms/2/read"), 400ms, "POST");
        m_server->testMode().delayPath(path("/rooms/2/receipts"), 400ms, "GET");
        // Drops the requests that opening the room made, so the counts below belong to the burst.
        m_server->testMode().clearRequests();
        const int before = state->timeline()->rowCount();
        const qint64 first = 8'200'001;
        // Six messages, 8'200'001 to 8'200'006. The first starts a mark-read that is held for 400
        // ms; the other five arrive meanwhile and share one later request.
        for (qint64 id = first; id < first + 6; ++id)
            broadcast(roomChannel(devTeam), "message.sent",
                      {{"message", messageJson(id, devTeam, "連投")}});
        QTRY_COMPARE_WITH_TIMEOUT(state->timeline()->rowCount(), before + 6, kTimeout);
        // Reaching two does not rule out a third, so the counts are compared again after the wait
        // below.
        QTRY_COMPARE_WITH_TIMEOUT(requests("/rooms/2/read", "POST").size(), 2, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(requests("/rooms/2/receipts", "GET").size(), 2, kTimeout);
        QTest::qWait(600); // longer than a held answer: a third request would have been made
        const auto reads = requests("/rooms/2/read", "POST");
        QCOMPARE(reads.size(), 2);
        QCOMPARE(requests("/rooms/2/receipts", "GET").size(), 2);
        // The last request must carry 8'200'006, the newest of the burst, and not the id that was
        // current when the mark-read was queued.
        QCOMPARE(QJsonDocument::fromJson(reads.last().body)
                     .object()
                     .value("last_read_message_id")
                     .toInteger(),
                 first + 5);
    }

    // Here the events come from the server's own handling of API calls, not from broadcast(), so
    // the payloads are the ones the server itself writes. Each change is awaited in the timeline
    // before the next is made.
    void realEventsFromAnotherMember()
    {
        auto c = signedInContainer(*m_server);
        auto state = open(*c, devTeam);
        waitUntilLive(*state);
        // The body holds the mention as "@u1"; the timeline's HTML is expected to show the
        // member's name in its place.
        const ChatMessage posted = await(m_other->api.postMessage(
            acme, devTeam, {}, QStringLiteral("@u1 レビューお願いします"), std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(state->timeline()->contains(posted.id()), kTimeout);
        // The mention shows the member's name once the room detail is in.
        const QModelIndex row = state->timeline()->index(state->timeline()->rowOf(posted.id()));
        QTRY_VERIFY_WITH_TIMEOUT(
            row.data(TimelineModel::BodyHtmlRole).toString().contains(QStringLiteral("佐藤 陽菜")),
            kTimeout);
        await(m_other->api.toggleReaction(acme, posted.id(), QStringLiteral("👍")));
        QTRY_COMPARE_WITH_TIMEOUT(
            state->timeline()->messageById(posted.id())->reactionSummary().size(), 1, kTimeout);
        await(m_other->api.editMessage(acme, posted.id(), QStringLiteral("編集しました")));
        QTRY_COMPARE_WITH_TIMEOUT(state->timeline()->messageById(posted.id())->body(),
                                  std::optional<QString>("編集しました"), kTimeout);
        // The edit arrived as an update event, and the reaction from before it is still there.
        QCOMPARE(state->timeline()->messageById(posted.id())->reactionSummary().size(), 1);
        await(m_other->api.deleteMessage(acme, posted.id()));
        QTRY_VERIFY_WITH_TIMEOUT(!state->timeline()->contains(posted.id()), kTimeout);
    }

    void otherRoomsAndMalformedEventsAreIgnored()
    {
        auto c = signedInContainer(*m_server);
        auto state = open(*c, devTeam);
        waitUntilLive(*state);
        // The shell holds the other room too.
        auto realtime = c->read(realtimeServiceProvider);
        // The lease keeps the other room subscribed while the variable lives. Without it that
        // room's events would not come to this client at all, and the test would not show that the
        // screen filters them.
        const RoomLease shell = realtime->acquireRoom(announcements);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_log.contains(QStringLiteral("[Realtime] subscribed: ") + roomChannel(announcements)),
            kTimeout);
        const QList<qint64> before = timelineIds(*state);
        const qint64 anyId = before.last();
        // Copies of the ids and of one whole message, compared after the unwanted events to show
        // that nothing was added, removed or altered.
        const ChatMessage original = *state->timeline()->messageById(anyId);
        const QString channel = roomChannel(devTeam);

        broadcast(roomChannel(announcements), "message.sent",
                  {{"message", messageJson(8'100'001, announcements, "よその部屋")}});
        // The id belongs to a message of the open room but the event comes on another room's
        // channel, so the message has to stay.
        broadcast(roomChannel(announcements), "message.deleted", {{"message_id", anyId}});
        broadcast(channel, "message.sent", {{"message", "not an object"}});
        broadcast(channel, "message.sent", {});
        broadcast(channel, "message.sent",
                  {{"message", QJsonObject{{"id", 8'100'002}, {"body", 42}}}}); // unreadable body
        broadcast(channel, "message.updated", {{"message", QJsonArray{1, 2}}});
        broadcast(channel, "message.deleted", {{"message_id", "最新"}});
        // An array around a valid id and, below, a fraction: neither counts as an id.
        broadcast(channel, "message.deleted", {{"message_id", QJsonArray{anyId}}});
        broadcast(channel, "message.deleted", {{"message_id", 1.5}});
        // A reaction list of the wrong type leaves the message as it is, unlike a missing list,
        // which empties the reactions (see liveEvents).
        broadcast(channel, "reaction.toggled", {{"message_id", anyId}, {"reactions", "👍"}});
        broadcast(channel, "reaction.toggled", {{"reactions", QJsonArray{}}});
        broadcast(channel, "pin.toggled", {{"pinned_at", "2026-12-15T12:00:00Z"}});
        // These two names contain a known event name but do not end with it. An event is
        // recognised by the ending of its name, so both are ignored even though their payloads are
        // valid.
        broadcast(channel, "MessageSentLater", {{"message", messageJson(8'100'003, devTeam, "x")}});
        broadcast(channel, "message.sent.later",
                  {{"message", messageJson(8'100'004, devTeam, "x")}});
        // Events arrive in order: once this one is in, all of the above have been handled.
        broadcast(channel, "message.sent", {{"message", messageJson(8'100'005, devTeam, "標識")}});
        QTRY_VERIFY_WITH_TIMEOUT(state->timeline()->contains(8'100'005), kTimeout);
        // An exact comparison: the earlier ids in their earlier order, and the marker message as
        // the single addition.
        QCOMPARE(timelineIds(*state), before + QList<qint64>{8'100'005});
        QCOMPARE(*state->timeline()->messageById(anyId), original);

        // Events are read as everywhere else in the application: a name by its ending, an id
        // written as text like a number.
        broadcast(channel, "chat.message.sent",
                  {{"message", messageJson(8'100'006, devTeam, "末尾で")}});
        QTRY_VERIFY_WITH_TIMEOUT(state->timeline()->contains(8'100'006), kTimeout);
        broadcast(channel, "message.deleted", {{"message_id", QStringLiteral("8100006")}});
        QTRY_VERIFY_WITH_TIMEOUT(!state->timeline()->contains(8'100'006), kTimeout);
    }

    // A sent message can reach the timeline twice, as the answer to the request and as a live
    // event, in either order. Both orders are tried here, and the message id must keep them to one
    // entry.
    void sendAndLiveEventLeaveOneEntry()
    {
        auto c = signedInContainer(*m_server);
        auto state = open(*c, devTeam);
        waitUntilLive(*state);
        QSignalSpy sent(state.get(), &ChatScreenState::sent);
        // The answer held back: the live event comes first and the answer replaces it.
        m_server->testMode().delayPath(path("/rooms/2/messages"), std::chrono::milliseconds(400),
                                       "POST");
        const int before = state->timeline()->rowCount();
        // Returns once the delayed answer is in, by which time the live event has had 400 ms to
        // arrive.
        QVERIFY(await(state->sendMessage(QStringLiteral("  競争  "), {})));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(state->timeline()->rowCount(), before + 1);
        const ChatMessage mine = state->timeline()->messages().last();
        QCOMPARE(mine.body(), std::optional<QString>("競争")); // trimmed
        // The event coming after the answer is dropped as well.
        broadcast(roomChannel(devTeam), "message.sent",
                  {{"message", messageJson(mine.id(), devTeam, "競争", 1)}});
        // A marker sent after the repeated event. Events arrive in order, so once the marker
        // shows, the repeat has been handled.
        broadcast(roomChannel(devTeam), "message.sent",
                  {{"message", messageJson(8'200'001, devTeam, "標識")}});
        QTRY_VERIFY_WITH_TIMEOUT(state->timeline()->contains(8'200'001), kTimeout);
        QCOMPARE(timelineIds(*state).count(mine.id()), 1);
        // The own message and the marker; the repeated event added no row.
        QCOMPARE(state->timeline()->rowCount(), before + 2);
        // And it was marked read up to it.
        QTRY_VERIFY_WITH_TIMEOUT(!requests("/rooms/2/read", "POST").isEmpty(), kTimeout);
    }

    void dividerAboveFirstUnread()
    {
        // 高橋 has read up to `read`; two notices come after it.
        OtherUser takahashi(*m_server, takahashiMail);
        const qint64 read =
            await(m_other->api.postMessage(acme, announcements, {}, QStringLiteral("既読済み"),
                                           std::nullopt))
                .id();
        // Sets the read marker through this member's own session, before the screen exists, so the
        // screen finds it when it opens.
        await(takahashi.api.markRead(acme, announcements, read));
        QList<qint64> unread;
        for (int i = 0; i < 2; ++i) {
            unread << await(m_other->api.postMessage(acme, announcements, {},
                                                     QStringLiteral("お知らせ %1").arg(i),
                                                     std::nullopt))
                          .id();
        }
        auto c = signedInContainer(*m_server, takahashiMail);
        auto state = open(*c, announcements);
        QCOMPARE(state->lastReadAtOpen(), std::optional<qint64>(read));
        // The divider goes on the first message after the marker. Of the two notices that is
        // unread.at(0), and the second gets none.
        QCOMPARE(dividers(*state), QList<qint64>{unread.at(0)});
        // Marking read on open and new messages do not move it.
        QTRY_VERIFY_WITH_TIMEOUT(state->isSubscribed() && !state->loading(), kTimeout);
        waitUntilLive(*state);
        // By now the read marker at the server has moved on. The divider keeps to the value taken
        // at opening, so this message neither moves it nor gets one of its own.
        const qint64 later = await(m_other->api.postMessage(acme, announcements, {},
                                                            QStringLiteral("追加"), std::nullopt))
                                 .id();
        QTRY_VERIFY_WITH_TIMEOUT(state->timeline()->contains(later), kTimeout);
        QCOMPARE(dividers(*state), QList<qint64>{unread.at(0)});
        QCOMPARE(state->lastReadAtOpen(), std::optional<qint64>(read));
    }

    void roomDetailFailureMeansNoDivider()
    {
        auto c = signedInContainer(*m_server, takahashiMail);
        // The failure hits the room's detail request and not its messages, which is why the
        // timeline still fills below.
        m_server->testMode().failPath(path("/rooms/1"), 500, "GET");
        auto state = open(*c, announcements);
        QCOMPARE(state->lastReadAtOpen(), std::nullopt);
        QVERIFY(dividers(*state).isEmpty());
        QVERIFY(state->timeline()->rowCount() > 0);
        QVERIFY(!state->header()->roomDetailAvailable());
        // The general title, which the header also shows before the detail has loaded.
        QCOMPARE(state->header()->title(), QStringLiteral("チャット"));
    }

    void receiptsAndReadCounts()
    {
        auto c = signedInContainer(*m_server);
        ChatScreenOptions options = fastOptions();
        // A short interval, so several polls fit into the test's waiting time.
        options.receiptInterval = std::chrono::milliseconds(100);
        auto state = open(*c, devTeam, options);
        // Polled on the timer.
        QTRY_VERIFY_WITH_TIMEOUT(requests("/rooms/2/receipts", "GET").size() >= 3, kTimeout);
        // An own message read by another member shows a count once the next poll is in.
        const ChatMessage mine = *sendAndGet(*state, QStringLiteral("読んでください"));
        const qint64 mineRow = state->timeline()->rowOf(mine.id());
        QCOMPARE(state->timeline()->index(mineRow).data(TimelineModel::ReadCountRole).toInt(), 0);
        await(m_other->api.markRead(acme, devTeam, mine.id()));
        QTRY_VERIFY_WITH_TIMEOUT(state->receipts().value(m_server->userId(suzuki)) >= mine.id(),
                                 kTimeout);
        // The row is looked up again because a message arriving meanwhile would have shifted it:
        // row 0 is the newest.
        const QModelIndex row = state->timeline()->index(state->timeline()->rowOf(mine.id()));
        QVERIFY(row.data(TimelineModel::ReadCountRole).toInt() >= 1);
        QVERIFY(row.data(TimelineModel::ReadCountTextRole).toString().startsWith("既読 "));
        // A failing poll keeps the previous receipts.
        const auto kept = state->receipts();
        m_server->testMode().failPath(path("/rooms/2/receipts"), 500);
        m_server->testMode().clearRequests();
        // Two requests recorded since the failure was set, so the comparison below comes after
        // polling has met it.
        QTRY_VERIFY_WITH_TIMEOUT(requests("/rooms/2/receipts", "GET").size() >= 2, kTimeout);
        QCOMPARE(state->receipts(), kept);
    }

    void jumpSeveralPagesBack()
    {
        auto c = signedInContainer(*m_server);
        auto state = open(*c, chatter, fastOptions());
        QSignalSpy scroll(state.get(), &ChatScreenState::scrollToRowRequested);
        QSignalSpy highlight(state.get(), &ChatScreenState::highlightedMessageIdChanged);
        // Seed 1 lies in the last of the seeded pages: the first page starts at seed 150, and the
        // older ones at 100, 50 and 0.
        const qint64 target = m_seedIds.at(1); // three pages back
        state->jumpToMessage(target);
        QTRY_COMPARE_WITH_TIMEOUT(scroll.size(), 1, kTimeout);
        QCOMPARE(scroll.at(0).at(0).toInt(), state->timeline()->rowOf(target));
        QCOMPARE(scroll.at(0).at(1).toBool(), true);
        QCOMPARE(state->highlightedMessageId(), std::optional<qint64>(target));
        const QModelIndex row = state->timeline()->index(state->timeline()->rowOf(target));
        QVERIFY(row.data(TimelineModel::HighlightedRole).toBool());
        // The first page and the three older ones the jump had to load.
        QCOMPARE(requests("/rooms/3/messages", "GET").size(), 1 + 3);
        // The highlight goes after its time.
        QTRY_COMPARE_WITH_TIMEOUT(state->highlightedMessageId(), std::nullopt, kTimeout);
        QVERIFY(!row.data(TimelineModel::HighlightedRole).toBool());
        // The same target again does nothing.
        state->jumpToMessage(target);
        QTest::qWait(100);
        QCOMPARE(scroll.size(), 1);
        // Two changes in all, the highlight set and the highlight cleared. A third would mean that
        // the repeated jump had set it again.
        QCOMPARE(highlight.size(), 2);
    }

    void jumpGivesUpAfterItsPages()
    {
        auto c = signedInContainer(*m_server);
        ChatScreenOptions options = fastOptions();
        // Two older pages reach back to seed 50, one page short of the target at seed 1.
        options.jumpOlderPages = 2;
        auto state = open(*c, chatter, options);
        QSignalSpy scroll(state.get(), &ChatScreenState::scrollToRowRequested);
        state->jumpToMessage(m_seedIds.at(1)); // needs three older pages
        QTRY_COMPARE_WITH_TIMEOUT(requests("/rooms/3/messages", "GET").size(), 1 + 2, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!state->loadingOlder(), kTimeout);
        // Time for a further page request or a late scroll to appear before both are ruled out.
        QTest::qWait(200);
        QCOMPARE(scroll.size(), 0);
        QCOMPARE(state->highlightedMessageId(), std::nullopt);
        QCOMPARE(requests("/rooms/3/messages", "GET").size(), 1 + 2);
        // A message that does not exist at all stops silently as well.
        state->jumpToMessage(999'999'999);
        QTest::qWait(200);
        QCOMPARE(scroll.size(), 0);
    }

    void focusFromTheRouteAndThePendingCell()
    {
        auto c = signedInContainer(*m_server);
        // The route's message id: jumped to after the first page.
        ChatScreenState state(c.get(), fastOptions());
        QSignalSpy scroll(&state, &ChatScreenState::scrollToRowRequested);
        state.setRoomId(chatter);
        // Seed 130, while the first page starts at seed 150, so the jump has to load one older
        // page (seeds 100 to 149).
        state.setMessageId(m_seedIds.at(seeded - 70)); // on the second page
        state.start();
        QTRY_COMPARE_WITH_TIMEOUT(scroll.size(), 1, kTimeout);
        QCOMPARE(scroll.at(0).at(0).toInt(), state.timeline()->rowOf(m_seedIds.at(seeded - 70)));
        // A new id on the open screen is a new target.
        state.setMessageId(m_seedIds.at(seeded - 3));
        QTRY_COMPARE_WITH_TIMEOUT(scroll.size(), 2, kTimeout);
        // Seed 197 with seed 199 in row 0: 199 - 197 = 2.
        QCOMPARE(scroll.at(1).at(0).toInt(), 2);
        // The pending cell: consumed and cleared.
        pendingFocusMessageProvider.controller(*c).set(m_seedIds.at(seeded - 10));
        QTRY_COMPARE_WITH_TIMEOUT(scroll.size(), 3, kTimeout);
        // Seed 190 is in row 199 - 190 = 9.
        QCOMPARE(scroll.at(2).at(0).toInt(), 9);
        // The state empties the cell after taking the id, so a screen opened later does not jump
        // to the same message.
        QCOMPARE(c->read(pendingFocusMessageProvider), std::nullopt);
        QCOMPARE(state.highlightedMessageId(), std::optional<qint64>(m_seedIds.at(seeded - 10)));
    }

    void pendingFocusAtOpen()
    {
        auto c = signedInContainer(*m_server);
        // Set before the state exists, so it has to be read at the start; in the test above, the
        // cell changes while the screen is open.
        pendingFocusMessageProvider.controller(*c).set(m_seedIds.at(seeded - 5));
        ChatScreenState state(c.get(), fastOptions());
        QSignalSpy scroll(&state, &ChatScreenState::scrollToRowRequested);
        state.setRoomId(chatter);
        state.start();
        QTRY_COMPARE_WITH_TIMEOUT(scroll.size(), 1, kTimeout);
        // Seed 195 is in row 199 - 195 = 4.
        QCOMPARE(scroll.at(0).at(0).toInt(), 4);
        QCOMPARE(c->read(pendingFocusMessageProvider), std::nullopt);
    }

    void header_data()
    {
        QTest::addColumn<qint64>("roomId");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("back");
        QTest::addColumn<bool>("members");
        QTest::addColumn<bool>("settings");
        // The "# " in front of a group's name belongs to the wide layout; the narrow row below
        // expects the bare name.
        QTest::newRow("group wide") << announcements << true << "# 全社連絡"
                                    << "/rooms" << true << true;
        QTest::newRow("group narrow") << announcements << false << "全社連絡"
                                      << "/rooms" << true << true;
        QTest::newRow("direct") << suzukiDm << true << "鈴木 大翔"
                                << "/dm" << false << false;
        // An empty title here means that the title is not compared for this row.
        QTest::newRow("group DM") << groupDmRoom << false << QString() << "/dm" << true << false;
    }

    void header()
    {
        QFETCH(qint64, roomId);
        QFETCH(bool, wide);
        QFETCH(QString, title);
        QFETCH(QString, back);
        QFETCH(bool, members);
        QFETCH(bool, settings);
        auto c = signedInContainer(*m_server);
        ChatScreenState state(c.get(), fastOptions());
        state.header()->setWide(wide);
        state.setRoomId(roomId);
        // Before start() there is no room detail, so the header shows its general title and there
        // is nobody to mention.
        QCOMPARE(state.header()->title(), QStringLiteral("チャット"));
        QVERIFY(state.mentionCandidates().isEmpty());
        state.start();
        QTRY_VERIFY_WITH_TIMEOUT(state.header()->roomDetailAvailable(), kTimeout);
        if (!title.isEmpty())
            QCOMPARE(state.header()->title(), title);
        QCOMPARE(state.header()->backTarget(), back);
        QCOMPARE(state.header()->showMembersAction(), members);
        QCOMPARE(state.header()->showSettingsAction(), settings);
        QVERIFY(state.header()->memberCount() > 0);
        // The candidates come with the same room detail as the member count, and the composer is
        // given the same list.
        QCOMPARE(state.mentionCandidates().size(), state.header()->memberCount());
        QCOMPARE(state.composer()->candidates(), state.mentionCandidates());
        QVERIFY(!state.header()->subtitle().isEmpty());
        if (roomId == announcements) {
            QVERIFY(!state.header()->descriptionLine().isEmpty());
            // The length limit depends on the layout: 51 characters when wide, 41 when narrow.
            QVERIFY(state.header()->descriptionLine().size() <= (wide ? 51 : 41));
            QCOMPARE(state.header()->subtitle(), QStringLiteral("グループチャット (9人)"));
        }
        if (roomId == suzukiDm)
            QCOMPARE(state.header()->directPartnerLine(), QStringLiteral("@u2"));
    }

    void closingEndsEverything()
    {
        auto c = signedInContainer(*m_server);
        auto realtime = c->read(realtimeServiceProvider);
        ChatScreenOptions options = fastOptions();
        options.receiptInterval = std::chrono::milliseconds(100);
        auto state = open(*c, devTeam, options);
        QTRY_VERIFY_WITH_TIMEOUT(realtime->subscribedChannels().contains(roomChannel(devTeam)),
                                 kTimeout);
        QCOMPARE(realtime->roomHolders(devTeam), 1);
        // Destroying the state is what closes the screen. The checks that follow do not wait, so
        // the room has to be given up within the destructor.
        state.reset();
        QCOMPARE(realtime->roomHolders(devTeam), 0);
        QVERIFY(!realtime->subscribedChannels().contains(roomChannel(devTeam)));
        // No more receipt polls. One already sent may still reach the server (it runs on this
        // event loop, and a busy machine can hold the request back); none starts after.
        QTest::qWait(300);
        m_server->testMode().clearRequests();
        // Four poll intervals of 100 ms: a timer still running would have sent a request by then.
        QTest::qWait(400);
        QVERIFY(requests("/rooms/2/receipts", "GET").isEmpty());
    }

    // The shell listens to every room of its lists: closing the conversation leaves the room's
    // channel to it.
    void closingLeavesTheShellsChannel()
    {
        auto c = signedInContainer(*m_server);
        auto realtime = c->read(realtimeServiceProvider);
        // Taken before the screen opens, so the room has two holders while the conversation is
        // shown and one after it closes.
        const RoomLease shell = realtime->acquireRoom(devTeam);
        auto state = open(*c, devTeam);
        QTRY_VERIFY_WITH_TIMEOUT(state->isSubscribed() && !state->loading(), kTimeout);
        waitUntilLive(*state);
        QCOMPARE(realtime->roomHolders(devTeam), 2);
        state.reset();
        QCOMPARE(realtime->roomHolders(devTeam), 1);
        // The channel is given up with its last holder, not with the first one that leaves.
        QVERIFY(realtime->subscribedChannels().contains(roomChannel(devTeam)));
        // Its events still arrive.
        QSignalSpy events(realtime.get(), &RealtimeService::eventReceived);
        broadcast(roomChannel(devTeam), "message.sent",
                  {{"message", messageJson(8'300'001, devTeam, "まだ届く")}});
        QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty(), kTimeout);
        QCOMPARE(events.at(0).at(0).value<RealtimeEvent>().channel, roomChannel(devTeam));
    }

    void closingWhileLoading()
    {
        auto c = signedInContainer(*m_server);
        m_server->testMode().delayPath(path("/rooms/3/messages"), std::chrono::milliseconds(300));
        auto state = std::make_unique<ChatScreenState>(c.get(), fastOptions());
        state->setRoomId(chatter);
        state->start();
        // Waits until the server has the request. The answer is held for 300 ms, so the reset
        // below falls between the request and its answer.
        QTRY_VERIFY_WITH_TIMEOUT(!requests("/rooms/3/messages", "GET").isEmpty(), kTimeout);
        state.reset();
        // The answer comes to nobody; nothing breaks, nothing is marked read.
        QTest::qWait(600);
        QVERIFY(requests("/rooms/3/read", "POST").isEmpty());
    }

private:
    // Returns when loading has ended, whether it succeeded or failed. It does not wait for the
    // subscription: a test that broadcasts or posts next calls waitUntilLive() first. The state
    // keeps a pointer to the container, so the container has to outlive it.
    std::unique_ptr<ChatScreenState> open(ProviderContainer &c, qint64 roomId,
                                          ChatScreenOptions options = fastOptions())
    {
        auto state = std::make_unique<ChatScreenState>(&c, options);
        state->setRoomId(roomId);
        state->start();
        // On a timeout the QTRY macro executes a plain return, which would not compile in a
        // function that returns a value. The lambda takes that return; the failure is recorded,
        // and open() still hands the state back.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), kTimeout); }();
        return state;
    }

    // Until the room's channel is subscribed at the server: broadcasts from then on arrive.
    void waitUntilLive(ChatScreenState &state)
    {
        // Must match the service's log line word for word, or the wait runs into its timeout.
        const QString line =
            QStringLiteral("[Realtime] subscribed: ") + roomChannel(state.roomId());
        QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(line), kTimeout);
    }

    // Puts an event on the channel directly, without a chat API call, so a test can choose the
    // event's name, its message id and even malformed data.
    void broadcast(const QString &channel, const QString &event, const QJsonObject &data)
    {
        m_server->realtime().broadcast(channel, event, data);
    }

    // Sends and returns the new newest entry. The result is empty when the send fails or when the
    // row count has not grown by exactly one, as the last entry might then be another message.
    std::optional<ChatMessage> sendAndGet(ChatScreenState &state, const QString &body)
    {
        const int before = state.timeline()->rowCount();
        if (!await(state.sendMessage(body, {})))
            return std::nullopt;
        if (state.timeline()->rowCount() != before + 1)
            return std::nullopt;
        return state.timeline()->messages().last();
    }

    static QString path(const QString &tail) { return QStringLiteral("/api/mobile/acme") + tail; }

    // The recorded requests for a path below the tenant's, oldest first, since the last clear; the
    // tests take the newest mark-read with last().
    QList<devserver::TestMode::RecordedRequest> requests(const QString &tail, const QString &method)
    {
        return m_server->testMode().requestsTo(path(tail), method);
    }

    // Members are destroyed in reverse order, so the other member's session, which was built on
    // the server, goes before the server does.
    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<OtherUser> m_other;
    // Filled once in initTestCase() and read by index: position i is the message "seed i", and the
    // last one is the newest message of room 3.
    QList<qint64> m_seedIds;
    LogCapture m_log;
};

TAMIRO_TEST_MAIN_GUI(TestChatScreenState)
#include "test_chat_screen_state.moc"
