// The desktop shell as a person sees it: the real QML offscreen on a container signed in to the
// devserver's demo tenant. Rows and sections, the row rules, reordering, the start-DM picker
// and a screenshot of the whole shell.

#include "chat_devserver_fixture.h"
#include "qml_test_support.h"
#include "redirecting_server.h"
#include "shell_fixture.h"
#include "task_wait.h"
#include "test_main.h"

#include "providers/app_scope.h"
#include "services/current_version.h"
#include "shell/connection_banner_state.h"
#include "shell/shell_session_state.h"
#include "shell/sidebar_room_list_model.h"
#include "shell/sidebar_state.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QQuickView>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace tamiro;
using namespace tamiro::test;
using namespace tamiro::testing;

namespace {

Room room(qint64 id, qint64 unread, const QJsonObject &extra = {})
{
    QJsonObject json{{"id", id},
                     {"type", "group"},
                     {"name", "room " + QString::number(id)},
                     {"unread_count", unread}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return Room::fromJson(json);
}

QVariant role(SidebarRoomListModel &model, int row, SidebarRoomListModel::Role r)
{
    return model.data(model.index(row), r);
}

} // namespace

class TstShellUi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
        // As start-up does before the first screen: the running version the dot compares.
        tamiro::testing::await(tamiro::initCurrentVersionCache());
    }
    void init()
    {
        m_server.testMode().reset();
        m_server.testMode().clearRequests();
        m_record = std::make_shared<NotifierRecord>();
        m_notifier = recordingNotifier(m_record);
    }

    void rowRules();
    void relativeTimesRedrawOnlyWhenTheyAge();
    void localOrderKeptUntilTheGroupsChange();
    void sidebarShowsTheDemoTenant();
    void reorderingSavesTheNewOrder();
    void failedSaveKeepsTheOrderAndSaysSo();
    void startDmPickerOpensTheRoom();
    void startDmFailureShowsTheSnackbar();
    void draggingAGroupByItsHandle();
    void updateDotFollowsTheAnnouncement();
    void pagesFollowTheRoute();
    void namesFromOthersAreShownAsTyped_data();
    void namesFromOthersAreShownAsTyped();
    void connectionBannerWhileTheConnectionIsLost();

private:
    std::unique_ptr<ProviderContainer>
    container(std::chrono::milliseconds refresh = std::chrono::milliseconds(30000))
    {
        ShellSetup setup;
        setup.options.refreshInterval = refresh;
        setup.options.notifier = m_notifier.get();
        setup.options.userSearchDebounce = std::chrono::milliseconds(350);
        return signedInContainer(m_server, sato, "acme", shellOverrides(std::move(setup)));
    }

    std::unique_ptr<QQuickView> shellView(ProviderContainer &c)
    {
        auto router = c.read(routerProvider);
        return loadView(QStringLiteral("shell/AdaptiveHomeShell.qml"),
                        {{"router", QVariant::fromValue<QObject *>(router.get())},
                         {"container", QVariant::fromValue<QObject *>(&c)}},
                        QSize(1280, 800));
    }

    devserver::DevServer m_server;
    std::shared_ptr<NotifierRecord> m_record;
    std::unique_ptr<WindowsNotifier> m_notifier;
};

void TstShellUi::rowRules()
{
    SidebarRoomListModel model(false);
    QAbstractItemModelTester tester(&model);
    model.setRooms({room(1, 100), room(2, 5, {{"notify_level", "none"}}),
                    room(3, 2, {{"favorited_at", "2026-01-01T00:00:00Z"}}), room(4, 0)});
    model.setCurrentRoomId(3);

    QCOMPARE(role(model, 0, SidebarRoomListModel::BadgeTextRole).toString(), "99+");
    QVERIFY(role(model, 0, SidebarRoomListModel::ShowBadgeRole).toBool());
    // Muted: the bell, no badge.
    QVERIFY(role(model, 1, SidebarRoomListModel::MutedRole).toBool());
    QVERIFY(!role(model, 1, SidebarRoomListModel::ShowBadgeRole).toBool());
    // Selected: no badge, still unread (white, bold).
    QVERIFY(role(model, 2, SidebarRoomListModel::SelectedRole).toBool());
    QVERIFY(role(model, 2, SidebarRoomListModel::HasUnreadRole).toBool());
    QVERIFY(!role(model, 2, SidebarRoomListModel::ShowBadgeRole).toBool());
    QVERIFY(role(model, 2, SidebarRoomListModel::FavoriteRole).toBool());
    QVERIFY(!role(model, 3, SidebarRoomListModel::HasUnreadRole).toBool());

    // A group DM shows the initial and no presence, even when its members are online.
    SidebarRoomListModel dms(false);
    QAbstractItemModelTester dmTester(&dms);
    const QJsonObject partner{{"id", 4}, {"name", "田中 蓮"}, {"avatar_url", "http://x/a.png"}};
    dms.setRooms({Room::fromJson({{"id", 7},
                                  {"type", "group_dm"},
                                  {"partner", partner},
                                  {"partners", QJsonArray{partner}}}),
                  Room::fromJson({{"id", 9}, {"type", "direct"}, {"partner", partner}})});
    dms.setPresence({4}, {4});
    QCOMPARE(role(dms, 0, SidebarRoomListModel::AvatarUrlRole).toString(), QString());
    QVERIFY(!role(dms, 0, SidebarRoomListModel::OnlineRole).toBool());
    QCOMPARE(role(dms, 1, SidebarRoomListModel::AvatarUrlRole).toString(), "http://x/a.png");
    QVERIFY(role(dms, 1, SidebarRoomListModel::OnlineRole).toBool());
    QVERIFY(role(dms, 1, SidebarRoomListModel::AwayRole).toBool());
    dms.setPresence({}, {4}); // away counts only while online
    QVERIFY(!role(dms, 1, SidebarRoomListModel::AwayRole).toBool());
}

// The minute tick of the lists: a row is told it changed only when its time reads differently,
// so an idle list draws nothing; a room updated in between is compared with what it shows now.
void TstShellUi::relativeTimesRedrawOnlyWhenTheyAge()
{
    SidebarRoomListModel model(false);
    QAbstractItemModelTester tester(&model);
    QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
    model.setClock([&now] { return now; });
    const auto at = [](const QDateTime &t) {
        return QJsonObject{{"last_message_at", t.toUTC().toString(Qt::ISODate)}};
    };
    model.setRooms({room(1, 0, at(now.addSecs(-3 * 60))), room(2, 0, at(now.addDays(-10))),
                    room(3, 0)});
    const auto timeOf = [&](int row) {
        return role(model, row, SidebarRoomListModel::RelativeTimeRole).toString();
    };
    QCOMPARE(timeOf(0), QStringLiteral("3分"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    now = now.addSecs(30); // still "3分" everywhere
    model.refreshRelativeTimes();
    QCOMPARE(changed.size(), 0);

    now = now.addSecs(60); // only the recent room ages; the date and the empty time stand
    model.refreshRelativeTimes();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(changed.at(0).at(2).value<QList<int>>(),
             QList<int>{SidebarRoomListModel::RelativeTimeRole});
    QCOMPARE(timeOf(0), QStringLiteral("4分"));

    // A new message in room 2: its row redraws with the update, the next tick leaves it.
    changed.clear();
    model.setRooms({room(1, 0, at(now.addSecs(-4 * 60 - 30))), room(2, 1, at(now)), room(3, 0)});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(timeOf(1), QStringLiteral("今"));
    changed.clear();
    model.refreshRelativeTimes();
    QCOMPARE(changed.size(), 0);
    now = now.addSecs(60);
    model.refreshRelativeTimes();
    QCOMPARE(changed.size(), 2); // "5分" and "1分"
}

void TstShellUi::localOrderKeptUntilTheGroupsChange()
{
    SidebarRoomListModel model(true);
    QAbstractItemModelTester tester(&model);
    model.setRooms({room(1, 0), room(2, 0), room(3, 0)});
    QVERIFY(model.move(0, 3));
    QCOMPARE(model.ids(), (QList<qint64>{2, 3, 1}));

    // Only a count changes: the local order stays, the count is the new one.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setRooms({room(1, 4), room(2, 0), room(3, 0)});
    QCOMPARE(model.ids(), (QList<qint64>{2, 3, 1}));
    QCOMPARE(role(model, 2, SidebarRoomListModel::UnreadCountRole).toLongLong(), 4);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(reset.size(), 0);

    // A new group: the list's order wins.
    model.setRooms({room(1, 4), room(2, 0), room(3, 0), room(9, 0)});
    QCOMPARE(model.ids(), (QList<qint64>{1, 2, 3, 9}));

    // Moving down lowers the target by one; moving up does not.
    QVERIFY(model.move(3, 1));
    QCOMPARE(model.ids(), (QList<qint64>{1, 9, 2, 3}));
    QVERIFY(model.move(1, 1)); // dropped where it was
    QCOMPARE(model.ids(), (QList<qint64>{1, 9, 2, 3}));
    QVERIFY(!model.move(0, 5));
    QVERIFY(!model.move(-1, 0));
}

void TstShellUi::sidebarShowsTheDemoTenant()
{
    auto c = container();
    Router *router = c->read(routerProvider).get();
    router->go("/rooms/7?message_id=1");
    auto view = shellView(*c);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QQuickItem *desktop = findItem(root, "homeShellDesktop");
    QVERIFY(desktop);
    auto *shellState = desktop->property("viewModel").value<ShellSessionState *>();
    QVERIFY(shellState);

    QTRY_VERIFY_WITH_TIMEOUT(findItem(root, "group-1") && findItem(root, "dm-8"), kTimeout);
    // The lists are fetched again once the first frame is up.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.testMode().requestsTo("/api/mobile/acme/rooms").size() >= 2,
                             kTimeout);

    // Sections: the favourite 開発チーム first, then the other groups in the list's order.
    QQuickItem *favorites = findItem(root, "favoriteGroups");
    QQuickItem *others = findItem(root, "otherGroups");
    QVERIFY(findItem(favorites, "group-2"));
    QVERIFY(!findItem(favorites, "group-1"));
    for (const char *name : {"group-1", "group-3", "group-4"})
        QVERIFY2(findItem(others, name), name);
    QVERIFY(findItem(favorites, "favoriteStar")->isVisible());
    QTRY_VERIFY(favorites->mapToScene({0, 0}).y() < others->mapToScene({0, 0}).y());
    for (const char *name : {"dm-5", "dm-6", "dm-7", "dm-8"})
        QVERIFY2(findItem(root, name), name);

    // Row rules on the demo data: 3 unread in 全社連絡; 雑談 muted with no badge.
    QQuickItem *all = findItem(root, "group-1");
    QCOMPARE(textOf(findItem(all, "rowLabel")), QStringLiteral("全社連絡"));
    QVERIFY(isShown(findItem(all, "unreadBadge")));
    QCOMPARE(textOf(findItem(all, "unreadBadgeText")), QStringLiteral("3"));
    QQuickItem *chat = findItem(root, "group-3");
    QVERIFY(isShown(findItem(chat, "mutedBell")));
    QVERIFY(!isShown(findItem(chat, "unreadBadge")));

    // The route's room is selected (query ignored); "/rooms/new" selects none.
    QTRY_VERIFY(findItem(root, "dm-7")->property("selected").toBool());
    QVERIFY(!findItem(root, "dm-5")->property("selected").toBool());

    // Tenant tile, user tile, footer.
    QCOMPARE(textOf(findItem(root, "tenantName")), QStringLiteral("株式会社アクメ"));
    const QString suffix = DeploymentSettings::fromBuild().tenantHostSuffix;
    QCOMPARE(textOf(findItem(root, "tenantHost")), "acme" + suffix);
    qint64 sakura = 0;
    // Hold the value: a range over a member of a temporary outlives the temporary.
    const auto auth = c->read(authStateProvider).value();
    for (const Tenant &t : auth->tenants)
        sakura += t.code() == "sakura" ? t.unreadCount() : 0;
    QVERIFY(sakura > 0);
    QCOMPARE(textOf(findItem(root, "tenantBadgeText")), QString::number(sakura));
    QCOMPARE(textOf(findItem(root, "userName")), QStringLiteral("佐藤 陽菜"));
    QCOMPARE(textOf(findItem(root, "userEmail")), sato);
    QVERIFY(textOf(findItem(root, "versionFooter")).startsWith("v"));

    // The whole shell on the welcome pane, then with the room open.
    router->go("/rooms");
    QTRY_VERIFY(!findItem(root, "dm-7")->property("selected").toBool());
    QTest::qWait(200);
    saveScreenshot(*view, QStringLiteral("shell_desktop"));
    router->go("/rooms/2");
    QTRY_VERIFY(findItem(root, "group-2")->property("selected").toBool());
    QVERIFY(!isShown(findItem(findItem(root, "group-2"), "unreadBadge")));
    QTest::qWait(200);
    saveScreenshot(*view, QStringLiteral("shell_desktop_room"));
    router->go("/rooms/new");
    QTRY_VERIFY(!findItem(root, "group-2")->property("selected").toBool());

    // The links: settings highlighted on its page.
    click(view.get(), findItem(root, "settingsLink"));
    QTRY_COMPARE(router->location(), QStringLiteral("/settings"));
    QVERIFY(findItem(root, "settingsLink")->property("selected").toBool());
    QVERIFY(!findItem(root, "versionLink")->property("selected").toBool());
    click(view.get(), findItem(root, "group-4"));
    QTRY_COMPARE(router->location(), QStringLiteral("/rooms/4"));
}

void TstShellUi::reorderingSavesTheNewOrder()
{
    auto c = container();
    SidebarState sidebar(c.get());
    QTRY_COMPARE_WITH_TIMEOUT(sidebar.otherGroups()->count(), 3, kTimeout);
    const QList<qint64> before = sidebar.otherGroups()->ids();
    QSignalSpy saved(&sidebar, &SidebarState::reorderSaved);
    sidebar.moveGroup(false, 0, 3);
    const QList<qint64> expected{before[1], before[2], before[0]};
    QCOMPARE(sidebar.otherGroups()->ids(), expected); // at once, before the answer
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, kTimeout);
    QCOMPARE(saved.first().first().value<QList<qint64>>(), expected);
    // The favourites were not part of it, and the service keeps the order.
    QCOMPARE(sidebar.favoriteGroups()->ids(), QList<qint64>{2});
    c->invalidate(roomsProvider);
    QTRY_VERIFY_WITH_TIMEOUT(c->read(roomsProvider).hasData(), kTimeout);
    QList<qint64> served;
    const QList<Room> rooms = c->read(roomsProvider).valueOr({});
    for (const Room &r : rooms)
        if (!r.isFavorite())
            served.append(r.id());
    QCOMPARE(served, expected);
}

void TstShellUi::failedSaveKeepsTheOrderAndSaysSo()
{
    auto c = container();
    SidebarState sidebar(c.get());
    QTRY_COMPARE_WITH_TIMEOUT(sidebar.otherGroups()->count(), 3, kTimeout);
    const QList<qint64> before = sidebar.otherGroups()->ids();
    m_server.testMode().failPath("/api/mobile/acme/rooms/reorder", 500);
    QSignalSpy snackbar(&sidebar, &SidebarState::notice);
    sidebar.moveGroup(false, 2, 0);
    const QList<qint64> expected{before[2], before[0], before[1]};
    QTRY_COMPARE_WITH_TIMEOUT(snackbar.size(), 1, kTimeout);
    QCOMPARE(snackbar.first().at(0).toString(), QStringLiteral("並び順の保存に失敗しました"));
    QCOMPARE(snackbar.first().at(1).toInt(), 4000);
    QCOMPARE(sidebar.otherGroups()->ids(), expected);
}

void TstShellUi::startDmPickerOpensTheRoom()
{
    auto c = container();
    Router *router = c->read(routerProvider).get();
    router->go("/rooms");
    auto view = shellView(*c);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QTRY_VERIFY_WITH_TIMEOUT(findItem(root, "dm-5"), kTimeout);

    click(view.get(), findItem(findItem(root, "dmHeader"), "addButton"));
    QQuickItem *overlay = view->contentItem();
    QTRY_VERIFY_WITH_TIMEOUT(findItem(overlay, "startDmUser-1"), kTimeout);
    QQuickItem *self = findItem(overlay, "startDmUser-1");
    QVERIFY(isShown(findItem(self, "selfBadge")));
    QCOMPARE(textOf(findItem(self, "userSubtitle")),
             QStringLiteral("自分宛メモ ( 下書き / 自分専用 )"));
    QQuickItem *other = findItem(overlay, "startDmUser-2");
    QVERIFY(other);
    QVERIFY(!isShown(findItem(other, "selfBadge")));
    QCOMPARE(textOf(findItem(other, "userSubtitle")), suzuki);
    QTest::qWait(200);
    saveScreenshot(*view, QStringLiteral("shell_start_dm"));

    // Typing narrows the list once typing pauses.
    QQuickItem *query = findItem(overlay, "startDmQuery");
    QVERIFY(query);
    query->setProperty("text", QStringLiteral("鈴木"));
    QTRY_VERIFY_WITH_TIMEOUT(!findItem(overlay, "startDmUser-1"), kTimeout);
    QVERIFY(findItem(overlay, "startDmUser-2"));

    // Picking 鈴木 opens the existing DM and closes the picker.
    click(view.get(), findItem(overlay, "startDmUser-2"));
    QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/rooms/5"), kTimeout);
    QTRY_VERIFY(!findItem(overlay, "startDmQuery"));
    QTRY_VERIFY(findItem(root, "dm-5")->property("selected").toBool());
}

void TstShellUi::startDmFailureShowsTheSnackbar()
{
    auto c = container();
    Router *router = c->read(routerProvider).get();
    router->go("/rooms");
    auto view = shellView(*c);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QTRY_VERIFY_WITH_TIMEOUT(findItem(root, "dm-5"), kTimeout);
    m_server.testMode().failPath("/api/mobile/acme/dm/start", 500);

    click(view.get(), findItem(findItem(root, "dmHeader"), "addButton"));
    QQuickItem *overlay = view->contentItem();
    QTRY_VERIFY_WITH_TIMEOUT(findItem(overlay, "startDmUser-2"), kTimeout);
    click(view.get(), findItem(overlay, "startDmUser-2"));

    // The picker stays open with the failure on its snackbar.
    QQuickItem *snackbar = findItem(overlay, "startDmSnackbar");
    QVERIFY(snackbar);
    QTRY_VERIFY_WITH_TIMEOUT(isShown(snackbar), kTimeout);
    const QString text = textOf(findItem(snackbar, "snackbarText"));
    QVERIFY2(text.startsWith(QStringLiteral("DM開始に失敗しました: ")), qPrintable(text));
    QVERIFY(findItem(overlay, "startDmQuery"));
    QCOMPARE(router->location(), QStringLiteral("/rooms"));
}

void TstShellUi::draggingAGroupByItsHandle()
{
    auto c = container();
    Router *router = c->read(routerProvider).get();
    router->go("/rooms");
    auto view = shellView(*c);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    auto *sidebar = findItem(root, "sidebar")->property("viewModel").value<SidebarState *>();
    QVERIFY(sidebar);
    QTRY_COMPARE_WITH_TIMEOUT(sidebar->otherGroups()->count(), 3, kTimeout);
    QTest::qWait(200);
    const QList<qint64> before = sidebar->otherGroups()->ids();
    QQuickItem *first =
        findItem(findItem(root, "otherGroups"), "group-" + QString::number(before.first()));
    QVERIFY(first);
    QSignalSpy saved(sidebar, &SidebarState::reorderSaved);

    const auto drag = [&](QPointF from, qreal dy) {
        QPoint p = from.toPoint();
        QTest::mouseMove(view.get(), p);
        QTest::mousePress(view.get(), Qt::LeftButton, {}, p);
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(view.get(), p + QPoint(0, int(dy * step / 10)));
            QTest::qWait(10);
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, p + QPoint(0, int(dy)));
    };

    // Dragging the label does not move the row.
    drag(first->mapToScene(QPointF(first->width() / 2, first->height() / 2)), 90);
    QTest::qWait(200);
    QCOMPARE(sidebar->otherGroups()->ids(), before);

    // Dragging the grip past the last row drops the first group at the end.
    QQuickItem *handle = findItem(first, "dragHandle");
    QVERIFY(handle);
    drag(handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)), 90);
    const QList<qint64> expected{before[1], before[2], before[0]};
    QTRY_COMPARE_WITH_TIMEOUT(sidebar->otherGroups()->ids(), expected, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, kTimeout);
}

// The version link's red dot comes and goes with what the service announces, picked up by the
// shell's periodic refresh.
void TstShellUi::updateDotFollowsTheAnnouncement()
{
    auto c = container(std::chrono::milliseconds(150));
    auto view = shellView(*c);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QTRY_VERIFY_WITH_TIMEOUT(findItem(root, "versionLink"), kTimeout);
    QQuickItem *dot = findItem(findItem(root, "versionLink"), "updateDot");
    QVERIFY(dot);
    // The devserver announces the running version itself: nothing to offer.
    QVERIFY(!isShown(dot));

    const DeploymentSettings build = DeploymentSettings::fromBuild();
    const QString running = build.appVersion + "+" + build.buildNumber;
    const auto announce = [&](const QString &latest) {
        m_server.testMode().setAppVersions(
            QJsonObject{{"windows", QJsonObject{{"latest", latest}, {"minimum", "0.0.1"}}}});
    };
    announce("999.0.0");
    QTRY_VERIFY_WITH_TIMEOUT(isShown(dot), kTimeout);
    announce(running);
    QTRY_VERIFY_WITH_TIMEOUT(!isShown(dot), kTimeout);
}

void TstShellUi::pagesFollowTheRoute()
{
    auto c = container();
    Router *router = c->read(routerProvider).get();
    router->go("/rooms/2");
    auto view = shellView(*c);
    QVERIFY(view);
    QQuickItem *page = findItem(view->rootObject(), "shellPage");
    QVERIFY(findItem(page, "pageLoader"));
    const auto shown = [page] { return page->property("item").value<QQuickItem *>(); };
    const auto welcomeText = [&] { return textOf(findItem(shown(), "message")); };

    QQuickItem *chat = shown();
    QVERIFY(chat);
    QCOMPARE(chat->property("roomId").toInt(), 2);
    QCOMPARE(chat->property("messageId").toInt(), 0);
    QVERIFY(!findItem(page, "chatPlaceholder"));

    // The same room with a message to jump to: the open screen moves, no new one is made.
    router->go("/rooms/2?message_id=31");
    QCOMPARE(shown(), chat);
    QCOMPARE(chat->property("messageId").toInt(), 31);
    router->go("/rooms/2");
    QCOMPARE(shown(), chat);
    QCOMPARE(chat->property("messageId").toInt(), 0);

    router->go("/rooms/3?message_id=4");
    QVERIFY(shown() != chat);
    QCOMPARE(shown()->property("roomId").toInt(), 3);
    QCOMPARE(shown()->property("messageId").toInt(), 4);

    router->go("/dm");
    QCOMPARE(welcomeText(), QStringLiteral("左のサイドバーから DM を選んでください"));
    router->go("/rooms");
    QCOMPARE(welcomeText(),
             QStringLiteral("左のサイドバーから グループチャット / DM を選んでください"));
    // The room's side views, each with its room.
    for (const auto &[location, name] : {std::pair{"/rooms/2/tasks", "taskListScreen"},
                                         std::pair{"/rooms/2/pinned", "pinnedScreen"},
                                         std::pair{"/rooms/2/files", "roomFilesScreen"}}) {
        router->go(QString::fromLatin1(location));
        QCOMPARE(shown()->objectName(), QString::fromLatin1(name));
        QCOMPARE(shown()->property("roomId").toInt(), 2);
    }
    router->go("/settings");
    QVERIFY(findItem(shown(), "settingsList"));
    router->go("/version");
    QVERIFY(findItem(shown(), "versionCard"));
    router->go("/search");
    QVERIFY(findItem(shown(), "searchQuery"));
    router->go("/rooms/new");
    QVERIFY(findItem(shown(), "screenTitle"));
}

// A colleague names a group with markup: every member sees exactly what was typed, in the
// sidebar and in the conversation's header, and nothing is fetched from the address in it.
void TstShellUi::namesFromOthersAreShownAsTyped_data()
{
    QTest::addColumn<QString>("name"); // "%1": the address of a listener that counts requests
    QTest::newRow("image") << QStringLiteral("<b>太字</b><img src=\"%1/x.png\">");
    QTest::newRow("bold") << QStringLiteral("<b>x</b>");
    QTest::newRow("entity") << QStringLiteral("&lt;");
}
void TstShellUi::namesFromOthersAreShownAsTyped()
{
    QFETCH(QString, name);
    RedirectingServer listener(QUrl(QStringLiteral("http://127.0.0.1:1/")));
    QVERIFY(listener.listening());
    name = name.contains(QLatin1String("%1")) ? name.arg(listener.url(QString()).toString())
                                              : name;
    OtherUser hiroto(m_server, suzuki);
    const Room group = await(hiroto.api.createGroup(QStringLiteral("acme"), name, {}, {1}));

    auto c = container();
    // The conversation finds the container through the application scope.
    AppScope::setContainer(c.get());
    const auto unscope = qScopeGuard([] { AppScope::setContainer(nullptr); });
    Router *router = c->read(routerProvider).get();
    router->go(QStringLiteral("/rooms/%1").arg(group.id()));
    auto view = shellView(*c);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    const QByteArray rowName = "group-" + QByteArray::number(group.id());
    QTRY_VERIFY_WITH_TIMEOUT(findItem(root, rowName.constData()), kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(findItem(root, "headerTitle"), kTimeout);
    // A group's title in a wide window: "# " and its name.
    QTRY_COMPARE_WITH_TIMEOUT(textOf(findItem(root, "headerTitle")), "# " + name, kTimeout);
    QQuickItem *rowLabel = findItem(findItem(root, rowName.constData()), "rowLabel");
    QVERIFY(rowLabel);
    QCOMPARE(textOf(rowLabel), name);
    for (QQuickItem *text : {rowLabel, findItem(root, "headerTitle")})
        QCOMPARE(text->property("textFormat").toInt(), 0); // Text.PlainText
    // Long enough for an image load to have been sent, were one started.
    QTest::qWait(300);
    QCOMPARE(listener.requests(), 0);
}

// A quiet strip above the page once the realtime connection has been gone for a moment; a
// blip shorter than that never shows, and the strip goes as soon as the connection is back.
void TstShellUi::connectionBannerWhileTheConnectionIsLost()
{
    auto c = container();
    Router *router = c->read(routerProvider).get();
    router->go("/rooms/2");
    auto view = shellView(*c);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    std::shared_ptr<RealtimeService> realtime = c->read(realtimeServiceProvider);
    QTRY_VERIFY_WITH_TIMEOUT(findItem(root, "group-2") && realtime->isConnected(), kTimeout);
    auto *banner =
        findItem(root, "shellPage")->property("connectionBanner").value<ConnectionBannerState *>();
    QVERIFY(banner);
    QCOMPARE(banner->graceMs(), ConnectionBannerState::defaultGraceMs);
    QQuickItem *strip = findItem(root, "connectionBanner");
    QQuickItem *pageLoader = findItem(root, "pageLoader");
    QVERIFY(!isShown(strip));
    const qreal pageTop = pageLoader->mapToScene({0, 0}).y();

    // A blip: back long before the grace is over, and nothing showed.
    banner->setGraceMs(60000);
    QSignalSpy shownChanges(banner, &ConnectionBannerState::shownChanged);
    QSignalSpy resumed(realtime.get(), &RealtimeService::resumed);
    m_server.testMode().dropAllWebSockets();
    QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 1, kTimeout);
    QCOMPARE(shownChanges.count(), 0);

    // A loss that lasts: the strip shows, above the page rather than over it.
    banner->setGraceMs(300);
    m_server.testMode().setSendConnectionEstablished(false);
    m_server.testMode().dropAllWebSockets();
    QTRY_VERIFY_WITH_TIMEOUT(banner->shown(), kTimeout);
    QVERIFY(isShown(strip));
    QCOMPARE(textOf(findItem(strip, "connectionBannerText")),
             QStringLiteral("接続が切れました。再接続しています…"));
    QTRY_COMPARE(pageLoader->mapToScene({0, 0}).y(), pageTop + strip->height());
    QCOMPARE(strip->mapToScene({0, 0}).y(), pageTop);
    QTest::qWait(200);
    saveScreenshot(*view, QStringLiteral("shell_connection_lost"));

    m_server.testMode().setSendConnectionEstablished(true);
    QTRY_COMPARE_WITH_TIMEOUT(resumed.count(), 2, kTimeout);
    QTRY_VERIFY(!banner->shown());
    QVERIFY(!isShown(strip));
    QTRY_COMPARE(pageLoader->mapToScene({0, 0}).y(), pageTop);
}

TAMIRO_TEST_MAIN_GUI(TstShellUi)
#include "tst_shell_ui.moc"
