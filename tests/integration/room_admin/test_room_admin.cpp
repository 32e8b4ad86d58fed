// Group creation and a group's administration against the devserver: what is sent when a
// group is created, what each role is offered, settings that come back when the service
// refuses them, a webhook from issue to refusal, inviting and leaving.

#include "signed_in_container.h"
#include "task_wait.h"
#include "test_main.h"

#include "models/room_detail.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/realtime_providers.h"
#include "routing/router.h"
#include "routing/router_provider.h"
#include "screens/room_admin/add_member_sheet_state.h"
#include "screens/room_admin/group_settings_sheet_state.h"
#include "screens/room_admin/members_sheet_state.h"
#include "screens/room_admin/webhook_section_state.h"
#include "screens/rooms/room_create_screen_state.h"
#include "services/log.h"
#include "services/mobile_api_service.h"
#include "services/realtime/realtime_service.h"
#include "services/realtime/room_lease.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace tamiro;
using namespace tamiro::testing;
using namespace std::chrono_literals;

namespace {

// Drives the state objects behind the room screens and sheets directly, with no widgets, against
// one devserver that every case shares. A case signs in a container of its own, builds a state on
// it, acts, and waits on a signal or busy flag. It then checks either the requests the server
// recorded or data read back through the API. Test mode is reset before each function and each
// data row, and the cases rely on that to inject failures and delays without affecting their
// neighbours. Changes made through the API are undone only where a case does so itself.
constexpr qint64 announcements = 1; // everyone; tanaka a plain member
constexpr qint64 devTeam = 2;       // sato owner, takahashi admin, suzuki member
constexpr qint64 chatter = 3;       // muted for sato, not a favourite

// Tenant-scoped endpoint, so that the fault rules and the request lookups name a route in the same
// way: path("/rooms") gives "/api/mobile/acme/rooms".
QString path(const QString &tail)
{
    return QStringLiteral("/api/mobile/acme") + tail;
}

// Keeps the model's row order, so comparing the result with a list checks order as well as
// content.
QList<qint64> idsOf(const TenantUserListModel &model)
{
    QList<qint64> ids;
    for (const TenantUser &user : model.users())
        ids.append(user.id());
    return ids;
}

// A plain HTTP POST of a JSON body, as an outside tool sends it; gives the status.
int postJson(const QString &url, const QJsonObject &body)
{
    // Declared before the reply so that it is destroyed after it. The manager is the reply's
    // parent; if it went first it would delete the reply, and the unique_ptr would then delete it
    // a second time.
    QNetworkAccessManager http;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(
        http.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    // Runs the event loop until the reply finishes, which is what lets the request make progress.
    // A timeout gives -1, while a finished request that never got an HTTP status gives 0, so
    // neither can pass for a real status.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, kTimeout))
        return -1;
    // Read without looking at the reply's error, since a 404 is an answer the webhook case expects
    // and not a failure of the helper.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

// One slot per case. QtTest runs them in declaration order and pairs a slot with the rows of its
// _data namesake.
class TestRoomAdmin : public QObject {
    Q_OBJECT

private slots:
    // Runs once. A failure here makes QtTest skip every case, so none of them has to check that
    // the server is up.
    void initTestCase()
    {
        QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
    }
    // Runs before each data row too. The stored rows of the optimistic case need this, because the
    // refused rows before them put a 403 on the same endpoints. Clearing the requests lets the
    // cases compare exact counts.
    void init()
    {
        m_server.testMode().reset();
        m_server.testMode().clearRequests();
    }

    void createSendsTrimmedTextAndMembersInPickOrder();
    void refusedCreateKeepsTheForm();
    void createAnsweredAfterClosingGoesNowhere();
    void roleDecidesWhatIsOffered_data();
    void roleDecidesWhatIsOffered();
    void optimisticSettingComesBackWhenRefused_data();
    void optimisticSettingComesBackWhenRefused();
    void blankGroupNameIsNeverSent();
    void webhookPostsUntilDeleted();
    void addedPersonLeavesTheCandidates();
    void leavingRemovesTheUser();

private:
    // Outlives the containers, which are locals of the cases, so a client is gone before its
    // server.
    devserver::DevServer m_server;
};

void TestRoomAdmin::createSendsTrimmedTextAndMembersInPickOrder()
{
    auto c = signedInContainer(m_server);
    RoomCreateScreenState state(c.get());
    // Shortens the pause before a typed query is searched, so that the second search comes
    // quickly.
    state.setSearchDelay(20ms);
    // Checks the model's row signals and indexes as the searches below replace its contents.
    QAbstractItemModelTester tester(state.candidates());
    QSignalSpy searched(&state, &RoomCreateScreenState::searched);
    // The first search comes without a query being set. The spy is attached after construction, so
    // this also relies on that search finishing only once the event loop runs.
    QTRY_COMPARE_WITH_TIMEOUT(searched.size(), 1, kTimeout);
    const qint64 tanakaId = m_server.userId(tanaka);
    const qint64 suzukiId = m_server.userId(suzuki);
    QVERIFY(idsOf(*state.candidates()).contains(tanakaId));
    QVERIFY(!idsOf(*state.candidates()).contains(m_server.userId(sato)));

    // Picked in this order, one of them unpicked and picked again: it goes to the end.
    state.setSelected(tanakaId, true);
    state.setSelected(suzukiId, true);
    // Unpicking drops the place in the order as well as the pick, which is why picking again
    // appends.
    state.setSelected(tanakaId, false);
    state.setSelected(tanakaId, true);
    // A later search that no longer lists them keeps them picked; their chips hide.
    state.setQuery(QStringLiteral("takahashi"));
    // Waiting for the count to reach 2 makes sure the rows compared next belong to the new query
    // and not to the first search.
    QTRY_COMPARE_WITH_TIMEOUT(searched.size(), 2, kTimeout);
    QCOMPARE(idsOf(*state.candidates()), QList<qint64>{m_server.userId(takahashi)});
    QVERIFY(state.chips().isEmpty());

    state.setName(QStringLiteral("   "));
    // A name of nothing but spaces counts as empty. The description has no such rule: further down
    // it is just as blank and the form can still be submitted.
    QVERIFY(!state.canSubmit());
    state.setName(QStringLiteral("  新チーム  "));
    state.setDescription(QStringLiteral("   "));
    QVERIFY(state.canSubmit());
    QSignalSpy created(&state, &RoomCreateScreenState::created);
    state.submit();
    // Checked before the event loop runs again: busy is set inside submit() itself, and
    // canSubmit() turns false with it, so a second press finds the form closed.
    QVERIFY(state.busy());
    QVERIFY(!state.canSubmit());
    QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, kTimeout);

    const auto posts = m_server.testMode().requestsTo(path("/rooms"), "POST");
    QCOMPARE(posts.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(posts.at(0).body).object();
    QCOMPARE(body.value("name").toString(), QStringLiteral("新チーム"));
    // A blank description is left out of a create altogether. Saving group settings differs: there
    // the empty text is sent, because it has to clear an existing one.
    QVERIFY(!body.contains("description"));
    // The picks went [tanaka], [tanaka, suzuki], [suzuki], [suzuki, tanaka]. The last is what is
    // sent, including the people the later search no longer listed.
    QCOMPARE(body.value("member_user_ids").toArray(), (QJsonArray{suzukiId, tanakaId}));
    // The signal carries the new room's id. The location is compared without a further wait, so
    // the router must already have moved by the time the signal is seen.
    const qint64 roomId = created.at(0).at(0).toLongLong();
    QCOMPARE(c->read(routerProvider)->location(),
             QStringLiteral("/rooms/") + QString::number(roomId));
}

void TestRoomAdmin::refusedCreateKeepsTheForm()
{
    auto c = signedInContainer(m_server);
    RoomCreateScreenState state(c.get());
    // Limited to POST, so reading the room list from the same path is not refused.
    m_server.testMode().failPath(path("/rooms"), 422, "POST");
    state.setName(QStringLiteral("重複"));
    state.setDescription(QStringLiteral("説明"));
    state.setSelected(m_server.userId(tanaka), true);
    state.submit();
    // submit() sets busy before it returns, so this cannot pass until the refusal has been
    // handled.
    QTRY_VERIFY_WITH_TIMEOUT(!state.busy(), kTimeout);
    QVERIFY2(state.errorText().startsWith(QStringLiteral("作成に失敗しました: ")),
             qPrintable(state.errorText()));
    QVERIFY(state.errorText().contains(QStringLiteral("422")));
    QCOMPARE(state.name(), QStringLiteral("重複"));
    QCOMPARE(state.description(), QStringLiteral("説明"));
    QCOMPARE(state.selectedIds(), QList<qint64>{m_server.userId(tanaka)});
    // With the name, description and picks all kept, the same form can be sent again as it stands.
    QVERIFY(state.canSubmit());
}

void TestRoomAdmin::createAnsweredAfterClosingGoesNowhere()
{
    auto c = signedInContainer(m_server);
    const QString before = c->read(routerProvider)->location();
    // Holds the answer back long enough for the state to be destroyed while the request is still
    // open.
    m_server.testMode().delayPath(path("/rooms"), 300ms, "POST");
    // On the heap so that the case decides when it dies; the container and its router live on.
    auto state = std::make_unique<RoomCreateScreenState>(c.get());
    state->setName(QStringLiteral("閉じた後"));
    state->submit();
    // Destroying the state before the server has recorded the request would test a create that was
    // never sent.
    QTRY_VERIFY_WITH_TIMEOUT(!m_server.testMode().requestsTo(path("/rooms"), "POST").isEmpty(),
                             kTimeout);
    state.reset();
    // The group is made, and the list told, but nobody is taken to it.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Asks the service itself on every try, because the group may appear only after the
            // delay has passed.
            const QList<Room> rooms = await(c->read(mobileApiProvider)->fetchRooms(acme));
            return std::any_of(rooms.begin(), rooms.end(), [](const Room &room) {
                return room.name() == std::optional<QString>(QStringLiteral("閉じた後"));
            });
        }(),
        kTimeout);
    // Time for a late navigation to show itself. Comparing at once could pass just before the
    // router moved.
    QTest::qWait(100);
    QCOMPARE(c->read(routerProvider)->location(), before);
}

void TestRoomAdmin::roleDecidesWhatIsOffered_data()
{
    QTest::addColumn<QString>("email");
    // The signed-in user's id as the client sees it: 0 as signed in, -1 signed out, else
    // this id (not a member of the room).
    QTest::addColumn<int>("userOverride");
    QTest::addColumn<bool>("canManage");
    QTest::addColumn<bool>("isOwner");
    QTest::addColumn<bool>("canLeave");
    // All rows look at the same room, so only the viewer's role or id differs between them.
    QTest::newRow("owner") << sato << 0 << true << true << true;
    QTest::newRow("admin") << takahashi << 0 << true << false << true;
    QTest::newRow("member") << suzuki << 0 << false << false << true;
    // Only the client's idea of who is signed in changes; the session is still sato's, so the room
    // loads and 99 matches none of its members.
    QTest::newRow("absent") << sato << 99 << false << false << false;
    QTest::newRow("signed out") << sato << -1 << false << false << false;
}

void TestRoomAdmin::roleDecidesWhatIsOffered()
{
    QFETCH(QString, email);
    QFETCH(int, userOverride);
    QFETCH(bool, canManage);
    QFETCH(bool, isOwner);
    QFETCH(bool, canLeave);
    std::vector<Override> overrides;
    // 0 adds no override, a negative value overrides with no id, and any other value is used as
    // the id: 99 stays 99, -1 becomes nullopt.
    if (userOverride != 0) {
        const std::optional<qint64> id =
            userOverride < 0 ? std::nullopt : std::optional<qint64>(userOverride);
        overrides.push_back(signedInUserIdProvider.overrideWithValue(id));
    }
    auto c = signedInContainer(m_server, email, acme, std::move(overrides));
    GroupSettingsSheetState settings(c.get(), devTeam);
    MembersSheetState members(c.get(), devTeam);
    // Both sheets must have their data first. Before that, the false values the last rows expect
    // could be seen merely because nothing had loaded.
    QTRY_VERIFY_WITH_TIMEOUT(settings.loaded() && members.count() > 0, kTimeout);
    QCOMPARE(settings.canManage(), canManage);
    QCOMPARE(settings.isOwner(), isOwner);
    // Inviting goes with managing in every row, while leaving depends only on being a member:
    // suzuki may leave but not invite.
    QCOMPARE(members.canInvite(), canManage);
    QCOMPARE(members.canLeave(), canLeave);
    // Owner first, then admins, then the rest.
    QCOMPARE(members.members().first().role(), QStringLiteral("owner"));
    QCOMPARE(members.members().at(1).role(), QStringLiteral("admin"));
}

void TestRoomAdmin::optimisticSettingComesBackWhenRefused_data()
{
    QTest::addColumn<bool>("favorite");
    QTest::addColumn<bool>("refused");
    // Every row starts from the seeded values. A refused row returns to them by rolling back, and
    // a stored row puts them back at its end.
    QTest::newRow("notify level refused") << false << true;
    QTest::newRow("favourite refused") << true << true;
    QTest::newRow("notify level stored") << false << false;
    QTest::newRow("favourite stored") << true << false;
}

void TestRoomAdmin::optimisticSettingComesBackWhenRefused()
{
    QFETCH(bool, favorite);
    QFETCH(bool, refused);
    auto c = signedInContainer(m_server);
    GroupSettingsSheetState state(c.get(), chatter);
    QTRY_VERIFY_WITH_TIMEOUT(state.loaded(), kTimeout);
    // The flag is turned into "0" or "1" so that both settings go through the same string
    // comparisons.
    const QString before = favorite ? QString::number(state.favorited()) : state.notifyLevel();
    // Guards the starting point: if an earlier row had left its change behind, the toggle would
    // run the other way.
    QCOMPARE(before, favorite ? QStringLiteral("0") : QStringLiteral("none"));
    const QString endpoint = path(favorite ? "/rooms/3/favorite" : "/rooms/3/notify-level");
    if (refused)
        m_server.testMode().failPath(endpoint, 403, "PATCH");
    QSignalSpy notices(&state, &ScreenState::notice);

    if (favorite)
        state.toggleFavorite();
    else
        state.setNotifyLevel(QStringLiteral("mention"));
    const auto shown = [&] {
        return favorite ? QString::number(state.favorited()) : state.notifyLevel();
    };
    const QString chosen = favorite ? QStringLiteral("1") : QStringLiteral("mention");
    // Shown at once, before the service answers, with the control busy.
    QCOMPARE(shown(), chosen);
    QVERIFY(favorite ? state.favoriteBusy() : state.notifyBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!(favorite ? state.favoriteBusy() : state.notifyBusy()), kTimeout);

    if (refused) {
        // Refused, the notify level goes "none", "mention", "none", and the user gets exactly one
        // notice, which carries the status.
        QCOMPARE(shown(), before);
        QCOMPARE(notices.size(), 1);
        const QString prefix = favorite ? QStringLiteral("お気に入り変更失敗: ")
                                        : QStringLiteral("通知レベル変更失敗: ");
        const QString text = notices.at(0).at(0).toString();
        QVERIFY2(text.startsWith(prefix) && text.contains(QStringLiteral("403")), qPrintable(text));
    } else {
        QCOMPARE(shown(), chosen);
        QVERIFY(notices.isEmpty());
        // The room's detail is read again and agrees.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto detail = c->read(roomDetailProvider(chatter));
                // Data still held while a reload is under way may be the old room, so only a
                // settled read counts.
                if (!detail.hasData() || detail.isLoading())
                    return false;
                const Room room = detail.value()->room();
                return favorite ? room.isFavorite() : room.notifyLevel() == u"mention";
            }(),
            kTimeout);
        // Back as it was, for the other rows.
        if (favorite)
            state.toggleFavorite();
        else
            state.setNotifyLevel(QStringLiteral("none"));
        // The change back also shows before it is answered, so this alone proves nothing about the
        // server. The busy wait after it keeps the container alive until the request is done.
        QTRY_COMPARE_WITH_TIMEOUT(shown(), before, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!(favorite ? state.favoriteBusy() : state.notifyBusy()), kTimeout);
    }
}

void TestRoomAdmin::blankGroupNameIsNeverSent()
{
    auto c = signedInContainer(m_server);
    GroupSettingsSheetState state(c.get(), devTeam);
    QTRY_VERIFY_WITH_TIMEOUT(state.loaded(), kTimeout);
    QCOMPARE(state.initialName(), QStringLiteral("開発チーム"));
    QSignalSpy notices(&state, &ScreenState::notice);
    QSignalSpy closing(&state, &GroupSettingsSheetState::closeRequested);
    state.save(QStringLiteral("   "), QStringLiteral("説明"));
    // The notice is raised inside save(), so no wait is needed.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("グループ名は 必須です"));
    QVERIFY(!state.saving());
    // Leaves time for a request sent by mistake to arrive before its absence is checked.
    QTest::qWait(100);
    QVERIFY(m_server.testMode().requestsTo(path("/rooms/2"), "PATCH").isEmpty());

    // A real save sends the trimmed texts (an empty description clears it) and closes.
    state.save(QStringLiteral(" 開発チーム "), QStringLiteral("  "));
    QVERIFY(state.saving());
    QTRY_COMPARE_WITH_TIMEOUT(closing.size(), 1, kTimeout);
    QCOMPARE(closing.at(0).at(0).toString(), QStringLiteral("グループ設定を 保存しました"));
    const auto patches = m_server.testMode().requestsTo(path("/rooms/2"), "PATCH");
    // The log covers both saves, so a single PATCH also confirms that the blank name sent none.
    QCOMPARE(patches.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(patches.at(0).body).object();
    QCOMPARE(body.value("name").toString(), QStringLiteral("開発チーム"));
    QCOMPARE(body.value("description").toString(), QString());
}

void TestRoomAdmin::webhookPostsUntilDeleted()
{
    auto c = signedInContainer(m_server);
    // Another member's client with the room's channel open, as their conversation holds it.
    auto other = signedInContainer(m_server, suzuki);
    // Set up before the room is acquired, so the line reporting the subscription cannot be missed.
    LogCapture log;
    auto realtime = other->read(realtimeServiceProvider);
    // Held in a named local so that the room stays leased until the end of the case.
    const RoomLease lease = realtime->acquireRoom(devTeam);
    // The message must not be posted before the channel is joined, or its event would go out with
    // nobody listening.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("[Realtime] subscribed: private-room.2")),
                             kTimeout);
    QSignalSpy events(realtime.get(), &RealtimeService::eventReceived);

    WebhookSectionState section(c.get(), devTeam);
    QTRY_VERIFY_WITH_TIMEOUT(!section.loading(), kTimeout);
    // Later counts are taken relative to this, so the case does not depend on how many webhooks
    // the room already has.
    const int before = int(section.webhooks().size());
    QSignalSpy created(&section, &WebhookSectionState::created);
    section.create(QStringLiteral("   "));
    // A blank name ends in create() without starting anything; the single created signal below
    // belongs to the second call.
    QVERIFY(!section.creating());
    section.create(QStringLiteral(" CI "));
    QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, kTimeout);
    const QVariantMap webhook = created.at(0).at(0).toMap();
    QCOMPARE(webhook.value("name").toString(), QStringLiteral("CI"));
    QCOMPARE(webhook.value("lastUsed").toString(), QStringLiteral("未使用"));
    const QString url = webhook.value("url").toString();
    QVERIFY(url.startsWith(QStringLiteral("http")));

    // The helper sets nothing but a content type, so the URL alone identifies the webhook and no
    // sign-in is involved.
    QCOMPARE(postJson(url, {{"text", "ビルド成功"}}), 200);
    // Searches everything received so far, since other events may arrive on the connection before
    // or after the bot's message.
    const auto botMessage = [&] {
        for (const QList<QVariant> &args : events) {
            const auto event = args.at(0).value<RealtimeEvent>();
            if (event.event == u"message.sent" &&
                event.data.map().value("message").toObject().value("body").toString() == u"ビルド成功")
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(botMessage(), kTimeout);

    // The use was recorded on the server, so the list has to be loaded again before the label can
    // change from unused to just now.
    section.load();
    QTRY_VERIFY_WITH_TIMEOUT(!section.loading(), kTimeout);
    QCOMPARE(section.webhooks().size(), before + 1);
    const Webhook listed = section.webhooks().last();
    QCOMPARE(WebhookSectionState::describeWebhook(listed).value("lastUsed").toString(),
             QStringLiteral("たった今"));

    section.remove(listed.id());
    QTRY_VERIFY_WITH_TIMEOUT(section.webhooks().size() == before && !section.loading(), kTimeout);
    // The very URL that answered 200 above is gone once the webhook is removed.
    QCOMPARE(postJson(url, {{"text", "もう届かない"}}), 404);
}

void TestRoomAdmin::addedPersonLeavesTheCandidates()
{
    auto c = signedInContainer(m_server);
    // The room's detail, as the conversation watches it.
    const Subscription watched = c->listen(
        roomDetailProvider(devTeam), [](const AsyncValue<RoomDetail> &) {}, true);
    AddMemberSheetState state(c.get(), devTeam);
    state.setSearchDelay(20ms);
    QSignalSpy searched(&state, &AddMemberSheetState::searched);
    QTRY_COMPARE_WITH_TIMEOUT(searched.size(), 1, kTimeout);
    const qint64 watanabe = m_server.userId(QStringLiteral("minato.watanabe@example.jp"));
    const qint64 ito = m_server.userId(QStringLiteral("sakura.ito@example.jp"));
    QVERIFY(idsOf(*state.results()).contains(watanabe));
    // Present members are not offered.
    QVERIFY(!idsOf(*state.results()).contains(ito));

    // An id that did not read adds nobody.
    state.add(0);
    QVERIFY(state.property("addingIds").toList().isEmpty());

    QSignalSpy notices(&state, &ScreenState::notice);
    QSignalSpy added(&state, &AddMemberSheetState::added);
    state.add(watanabe);
    // Ids with an add in progress: [] before, [watanabe] as soon as add() returns, [] again once
    // it is answered.
    QCOMPARE(state.property("addingIds").toList(), QVariantList{watanabe});
    QTRY_COMPARE_WITH_TIMEOUT(added.size(), 1, kTimeout);
    QVERIFY(state.property("addingIds").toList().isEmpty());
    // The row goes without another search; the count of searches is still 1 here and reaches 2
    // only with the query below.
    QVERIFY(!idsOf(*state.results()).contains(watanabe));
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("渡辺 湊 を追加しました"));
    QCOMPARE(notices.at(0).at(1).toInt(), 2000);
    const auto posts = m_server.testMode().requestsTo(path("/rooms/2/members"), "POST");
    // One request for two calls to add(), so the one with id 0 never reached the server.
    QCOMPARE(posts.size(), 1);
    // The room's members are read again.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const auto detail = c->read(roomDetailProvider(devTeam));
            if (!detail.hasData())
                return false;
            for (const RoomMember &m : detail.value()->members())
                if (m.id() == watanabe)
                    return true;
            return false;
        }(),
        kTimeout);
    // A new search does not offer them again.
    state.setQuery(QStringLiteral(" watanabe "));
    QTRY_COMPARE_WITH_TIMEOUT(searched.size(), 2, kTimeout);
    // The signal carries the query as it was searched, without the spaces around it.
    QCOMPARE(searched.at(1).at(0).toString(), QStringLiteral("watanabe"));
    // The name matches, but watanabe is now a member, so the result is empty.
    QVERIFY(idsOf(*state.results()).isEmpty());
}

void TestRoomAdmin::leavingRemovesTheUser()
{
    auto c = signedInContainer(m_server, tanaka);
    MembersSheetState state(c.get(), announcements);
    // Becomes true only once the member list has loaded with tanaka in it, so it serves as the
    // wait for loading too.
    QTRY_VERIFY_WITH_TIMEOUT(state.canLeave(), kTimeout);
    const int count = state.count();
    QSignalSpy closing(&state, &MembersSheetState::closeRequested);
    state.leave();
    QTRY_COMPARE_WITH_TIMEOUT(closing.size(), 1, kTimeout);
    QCOMPARE(closing.at(0).at(0).toString(), QStringLiteral("グループから脱退しました"));
    // The open sheet keeps the list it opened with.
    QCOMPARE(state.count(), count);
    // Leaving is the removal of one's own membership: a DELETE on the member path that ends in
    // tanaka's id.
    const auto removals = m_server.testMode().requestsTo(
        path("/rooms/1/members/") + QString::number(m_server.userId(tanaka)), "DELETE");
    QCOMPARE(removals.size(), 1);
    // The room is gone from their list.
    const QList<Room> rooms = await(c->read(mobileApiProvider)->fetchRooms(acme));
    QVERIFY(std::none_of(rooms.begin(), rooms.end(),
                         [](const Room &room) { return room.id() == announcements; }));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
TAMIRO_TEST_MAIN_GUI(TestRoomAdmin)
#include "test_room_admin.moc"
