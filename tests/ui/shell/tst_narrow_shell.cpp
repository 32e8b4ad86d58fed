// The narrow layout as a person sees it: the real QML offscreen on a container signed in to the
// devserver's demo tenant. Which shell a width gets, the switch across the threshold with a room
// open (page, draft and channels kept), the app bar and bottom navigation, the rooms and DM
// lists and their row rules, the swipe back, and screenshots at 420 x 800.

#include "qml_test_support.h"
#include "realtime/pusher_server.h"
#include "shell_fixture.h"
#include "test_main.h"

#include "providers/app_scope.h"
#include "providers/unread_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/message_composer_state.h"
#include "services/realtime/realtime_service.h"
#include "shell/narrow/narrow_shell_state.h"
#include "shell/shell_session_state.h"
#include "shell/sidebar_room_list_model.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QQuickView>

using namespace tamiro;
using namespace tamiro::test;
using namespace tamiro::testing;

namespace {

constexpr QSize narrowSize{420, 800};
constexpr QSize wideSize{1280, 800};

QQuickItem *adaptiveOf(QQuickView &view)
{
    return view.rootObject();
}

QString shellName(QQuickView &view)
{
    auto *shell = adaptiveOf(view)->property("shell").value<QQuickItem *>();
    return shell ? shell->objectName() : QString();
}

ShellSessionState *sessionOf(QQuickView &view)
{
    auto *shell = adaptiveOf(view)->property("shell").value<QQuickItem *>();
    return shell ? shell->property("viewModel").value<ShellSessionState *>() : nullptr;
}

// The page of the route (the open screen).
QQuickItem *shownPage(QQuickView &view)
{
    QQuickItem *page = findItem(view.rootObject(), QStringLiteral("shellPage"));
    return page ? page->property("item").value<QQuickItem *>() : nullptr;
}

// A drag from the left edge: `steps` moves of `stepPx` pixels, `stepMs` apart (the events carry
// those times, so the speed is exact), then the release where the last move ended.
void edgeDrag(QQuickWindow *window, int y, int steps, int stepPx, int stepMs)
{
    QPoint at(6, y);
    QTest::mousePress(window, Qt::LeftButton, {}, at, stepMs);
    for (int i = 0; i < steps; ++i) {
        at.rx() += stepPx;
        QTest::mouseMove(window, at, stepMs);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at, 1);
}

Room room(const QJsonObject &json)
{
    return Room::fromJson(json);
}

} // namespace

class TstNarrowShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
    }
    void init()
    {
        m_server.testMode().reset();
        m_server.testMode().clearRequests();
        m_record = std::make_shared<NotifierRecord>();
        m_notifier = recordingNotifier(m_record);
    }
    void cleanup()
    {
        m_view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppScope::setContainer(nullptr);
        m_container.reset();
    }

    void shellByWidth_data();
    void shellByWidth();
    void resizeAcrossTheThresholdKeepsRoomDraftAndChannels();
    void rowRules_data();
    void rowRules();
    void roomsListShowsTheGroups();
    void dmListShowsTheDirectMessages();
    void roomsErrorOffersAReload();
    void appBarAndNavigationFollowTheRoute();
    void accountMenuSignsOut();
    void swipeBack_data();
    void swipeBack();
    void tapOnTheStripReachesThePage();

private:
    // A narrow (or wide) shell at `location`, its screens in the same container.
    QQuickView *show(const QString &location, QSize size = narrowSize)
    {
        ShellSetup setup;
        setup.options.notifier = m_notifier.get();
        m_container = signedInContainer(m_server, sato, "acme", shellOverrides(std::move(setup)));
        AppScope::setContainer(m_container.get());
        auto router = m_container->read(routerProvider);
        router->go(location);
        m_view = loadView(QStringLiteral("shell/AdaptiveHomeShell.qml"),
                          {{"router", QVariant::fromValue<QObject *>(router.get())},
                           {"container", QVariant::fromValue<QObject *>(m_container.get())}},
                          size);
        return m_view.get();
    }
    Router &router() { return *m_container->read(routerProvider); }
    NarrowShellState *frameOf(QQuickView &view)
    {
        auto *shell = adaptiveOf(view)->property("shell").value<QQuickItem *>();
        return shell ? shell->property("frameState").value<NarrowShellState *>() : nullptr;
    }

    devserver::DevServer m_server;
    std::shared_ptr<NotifierRecord> m_record;
    std::unique_ptr<WindowsNotifier> m_notifier;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<QQuickView> m_view;
};

void TstNarrowShell::shellByWidth_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QString>("shell");
    QTest::newRow("800: desktop") << 800.0 << "homeShellDesktop";
    QTest::newRow("799.9: narrow") << 799.9 << "homeShell";
    QTest::newRow("420: narrow") << 420.0 << "homeShell";
}

void TstNarrowShell::shellByWidth()
{
    QFETCH(qreal, width);
    QFETCH(QString, shell);
    QQuickView *view = show(QStringLiteral("/rooms"), wideSize);
    QVERIFY(view);
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    adaptiveOf(*view)->setWidth(width);
    QCOMPARE(shellName(*view), shell);
    // The narrow rooms list or the wide welcome pane, by the same measure.
    QTRY_COMPARE(shownPage(*view)->property("wide").toBool(), width >= 800);
}

// A room is open with a draft; the window goes narrow, wide, narrow, wide. The conversation is
// the same screen throughout with its draft, the route stays, and the realtime channels are
// never dropped: the client's channel list keeps its order (a dropped channel would come back at
// its end), every room of the lists has one lease (two for the open room) and the server one
// subscriber per channel. Closing the shell and the room leaves no lease behind.
void TstNarrowShell::resizeAcrossTheThresholdKeepsRoomDraftAndChannels()
{
    QQuickView *view = show(QStringLiteral("/rooms/2"), wideSize);
    QVERIFY(view);
    QCOMPARE(shellName(*view), QStringLiteral("homeShellDesktop"));
    auto realtime = m_container->read(realtimeServiceProvider);
    const qint64 ownId = m_server.userId(sato);
    const QString ownChannel = QStringLiteral("private-user.") + QString::number(ownId);
    QList<qint64> listed;
    const auto allListed = [&] {
        listed = idsOf(m_container->read(roomsProvider)) + idsOf(m_container->read(dmListProvider));
        if (listed.size() < 8) // the demo's four groups and four DMs
            return false;
        for (qint64 id : std::as_const(listed)) {
            if (m_server.realtime().subscriberCount("private-room." + QString::number(id)) != 1)
                return false;
        }
        return m_server.realtime().subscriberCount(ownChannel) == 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allListed(), kTimeout);

    QQuickItem *chat = shownPage(*view);
    auto *chatState = chat->property("viewModel").value<ChatScreenState *>();
    QTRY_VERIFY_WITH_TIMEOUT(chatState->composer() && chatState->composer()->isDraftLoaded(),
                             kTimeout);
    QQuickItem *field = findItem(chat, QStringLiteral("composerField"));
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    const QString draft = QStringLiteral("幅を変えても消えない下書き");
    typeText(view, draft);
    QCOMPARE(field->property("text").toString(), draft);
    const QStringList channels = realtime->subscribedChannels();

    for (const QSize size : {narrowSize, wideSize, narrowSize, wideSize}) {
        QPointer<ShellSessionState> before = sessionOf(*view);
        view->resize(size);
        QTRY_COMPARE(shellName(*view), size == wideSize ? QStringLiteral("homeShellDesktop")
                                                        : QStringLiteral("homeShell"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!before); // the old shell and its session are gone
        QCOMPARE(router().location(), QStringLiteral("/rooms/2"));
        QCOMPARE(shownPage(*view), chat);
        QCOMPARE(field->property("text").toString(), draft);
        QCOMPARE(realtime->subscribedChannels(), channels);
        QCOMPARE(sessionOf(*view)->subscribedRoomIds().size(), listed.size());
        for (qint64 id : std::as_const(listed))
            QCOMPARE(realtime->roomHolders(id), id == 2 ? 2 : 1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(allListed(), kTimeout);

    m_view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (qint64 id : std::as_const(listed))
        QCOMPARE(realtime->roomHolders(id), 0);
    QVERIFY(!realtime->subscribedChannels().contains(ownChannel));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.realtime().subscriberCount("private-room.2"), 0, kTimeout);
}

void TstNarrowShell::rowRules_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<bool>("badge");
    QTest::addColumn<QString>("badgeText");
    QTest::addColumn<bool>("bellOff");
    QTest::addColumn<bool>("star");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("time");

    const QJsonObject partner{{"id", 4}, {"name", "田中 蓮"}, {"avatar_url", "http://x/a.png"}};
    const QJsonObject other{{"id", 5}, {"name", "伊藤 さくら"}};
    // The clock stands at 2026-03-15 12:00 local time.
    QTest::newRow("muted with unread: highlight, no badge, bell off")
        << QJsonObject{{"id", 1},
                       {"type", "group"},
                       {"name", "雑談"},
                       {"unread_count", 12},
                       {"notify_level", "none"}}
        << true << false << "12" << true << false << ""
        << "";
    QTest::newRow("99 unread") << QJsonObject{{"id", 2},
                                              {"type", "group"},
                                              {"name", "a"},
                                              {"unread_count", 99}}
                               << true << true << "99" << false << false << ""
                               << "";
    QTest::newRow("100 unread") << QJsonObject{{"id", 3},
                                               {"type", "group"},
                                               {"name", "a"},
                                               {"unread_count", 100}}
                                << true << true << "99+" << false << false << ""
                                << "";
    QTest::newRow("read: plain") << QJsonObject{{"id", 4},
                                                {"type", "group"},
                                                {"name", "a"},
                                                {"unread_count", 0}}
                                 << false << false << "" << false << false << ""
                                 << "";
    QTest::newRow("favourite: star, 59 min ago")
        << QJsonObject{{"id", 5},
                       {"type", "group"},
                       {"name", "開発チーム"},
                       {"favorited_at", "2026-01-01T00:00:00Z"},
                       {"last_message_at",
                        QDateTime(QDate(2026, 3, 15), QTime(11, 1)).toUTC().toString(Qt::ISODate)}}
        << false << false << "" << false << true << ""
        << "59分";
    QTest::newRow("group DM of two partners, no message")
        << QJsonObject{{"id", 7},
                       {"type", "group_dm"},
                       {"partner", partner},
                       {"partners", QJsonArray{partner, other}}}
        << false << false << "" << false << false << "3人のグループDM"
        << "";
    QTest::newRow("DM without messages")
        << QJsonObject{{"id", 8}, {"type", "direct"}, {"partner", partner}} << false << false << ""
        << false << false << "DM"
        << "";
    QTest::newRow("DM with a blank excerpt") << QJsonObject{{"id", 9},
                                                            {"type", "direct"},
                                                            {"partner", partner},
                                                            {"last_message_excerpt", "  \n "}}
                                             << false << false << "" << false << false << "DM"
                                             << "";
    QTest::newRow("DM with a message 8 days ago")
        << QJsonObject{{"id", 10},
                       {"type", "direct"},
                       {"partner", partner},
                       {"unread_count", 1},
                       {"last_message_excerpt", "了解です"},
                       {"last_message_at",
                        QDateTime(QDate(2026, 3, 7), QTime(9, 0)).toUTC().toString(Qt::ISODate)}}
        << true << true << "1" << false << false << "了解です"
        << "3/7";
    QTest::newRow("room without partner or message") << QJsonObject{{"id", 11}, {"type", "direct"}}
                                                     << false << false << "" << false << false << ""
                                                     << "";
}

void TstNarrowShell::rowRules()
{
    QFETCH(QJsonObject, json);
    QFETCH(bool, highlighted);
    QFETCH(bool, badge);
    QFETCH(QString, badgeText);
    QFETCH(bool, bellOff);
    QFETCH(bool, star);
    QFETCH(QString, subtitle);
    QFETCH(QString, time);

    SidebarRoomListModel model(false);
    QAbstractItemModelTester tester(&model);
    model.setClock([] { return QDateTime(QDate(2026, 3, 15), QTime(12, 0)); });
    model.setRooms({room(json)});
    const auto role = [&](SidebarRoomListModel::Role r) { return model.data(model.index(0), r); };
    QCOMPARE(role(SidebarRoomListModel::HasUnreadRole).toBool(), highlighted);
    QCOMPARE(role(SidebarRoomListModel::ShowBadgeRole).toBool(), badge);
    QCOMPARE(role(SidebarRoomListModel::BadgeTextRole).toString(), badgeText);
    QCOMPARE(role(SidebarRoomListModel::MutedRole).toBool(), bellOff);
    QCOMPARE(role(SidebarRoomListModel::FavoriteRole).toBool(), star);
    QCOMPARE(role(SidebarRoomListModel::SubtitleRole).toString(), subtitle);
    QCOMPARE(role(SidebarRoomListModel::RelativeTimeRole).toString(), time);
    if (json.value("type") == "group_dm") {
        // Never a partner's picture or presence on a group DM.
        model.setPresence({4}, {});
        QCOMPARE(role(SidebarRoomListModel::AvatarUrlRole).toString(), QString());
        QVERIFY(!role(SidebarRoomListModel::OnlineRole).toBool());
    }
}

// "/rooms" lists the four groups and no DM; opening the screen reloads both lists once; the
// muted room with unread shows the bell and no badge, the favourite its star; a row opens its
// room and the add button the group creation.
void TstNarrowShell::roomsListShowsTheGroups()
{
    QQuickView *view = show(QStringLiteral("/rooms"));
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QTRY_VERIFY_WITH_TIMEOUT(findItem(root, "roomTile-4"), kTimeout);
    for (const char *name : {"roomTile-1", "roomTile-2", "roomTile-3"})
        QVERIFY2(findItem(root, name), name);
    for (int id = 5; id <= 8; ++id)
        QVERIFY(!findItem(root, "roomTile-" + QString::number(id)));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.testMode().requestsTo("/api/mobile/acme/rooms").size(), 2,
                              kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.testMode().requestsTo("/api/mobile/acme/dm").size(), 2,
                              kTimeout);

    QQuickItem *muted = findItem(root, "roomTile-3");
    QVERIFY(isShown(findItem(muted, "mutedBell")));
    QVERIFY(!isShown(findItem(muted, "unreadBadge")));
    QVERIFY(isShown(findItem(muted, "unreadBar")));
    QQuickItem *unread = findItem(root, "roomTile-1");
    QCOMPARE(textOf(findItem(unread, "unreadBadge")), QStringLiteral("3"));
    QVERIFY(isShown(findItem(unread, "unreadBadge")));
    QVERIFY(isShown(findItem(findItem(root, "roomTile-2"), "favoriteStar")));
    QVERIFY(!isShown(findItem(unread, "favoriteStar")));
    saveScreenshot(*view, QStringLiteral("narrow_rooms"));

    click(view, findItem(root, "roomTile-4"));
    QTRY_COMPARE(router().location(), QStringLiteral("/rooms/4"));
    router().go("/rooms");
    QTRY_VERIFY(findItem(view->rootObject(), "roomsAdd"));
    click(view, findItem(view->rootObject(), "roomsAdd"));
    QTRY_COMPARE(router().location(), QStringLiteral("/rooms/new"));
}

// "/dm": the DMs with their second lines (the group DM of three with no message), the unread
// DM highlighted with its badge; the add button opens the start-DM sheet from the bottom edge.
void TstNarrowShell::dmListShowsTheDirectMessages()
{
    QQuickView *view = show(QStringLiteral("/dm"));
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QTRY_VERIFY_WITH_TIMEOUT(findItem(root, "dmTile-8"), kTimeout);
    for (const char *name : {"dmTile-5", "dmTile-6", "dmTile-7"})
        QVERIFY2(findItem(root, name), name);
    QVERIFY(!findItem(root, "dmTile-2"));
    QQuickItem *unread = findItem(root, "dmTile-5");
    QVERIFY(isShown(findItem(unread, "unreadBar")));
    QCOMPARE(textOf(findItem(unread, "unreadBadge")), QStringLiteral("2"));
    QVERIFY(!isShown(findItem(findItem(root, "dmTile-6"), "unreadBadge")));
    QVERIFY(!textOf(findItem(findItem(root, "dmTile-6"), "dmSubtitle")).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_server.testMode().requestsTo("/api/mobile/acme/dm").size(), 2,
                              kTimeout);
    QCOMPARE(m_server.testMode().requestsTo("/api/mobile/acme/rooms").size(), 1);
    saveScreenshot(*view, QStringLiteral("narrow_dm"));

    click(view, findItem(root, "dmAdd"));
    QQuickItem *title = nullptr;
    QTRY_VERIFY((title = findItem(view->contentItem(), "startDmTitle")));
    QQuickItem *sheet = title->parentItem();
    while (sheet && sheet->parentItem() && sheet->parentItem() != view->contentItem() &&
           sheet->width() < view->width())
        sheet = sheet->parentItem();
    // A sheet along the bottom edge, the window's width.
    const QRectF box = sheet->mapRectToScene(QRectF(0, 0, sheet->width(), sheet->height()));
    QCOMPARE(box.width(), qreal(view->width()));
    QCOMPARE(box.bottom(), qreal(view->height()));
    QTRY_VERIFY_WITH_TIMEOUT(findItem(view->contentItem(), "startDmUser-1"), kTimeout);
    saveScreenshot(*view, QStringLiteral("narrow_start_dm"));
    // Oneself: the memo room.
    click(view, findItem(view->contentItem(), "startDmUser-1"));
    QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/rooms/8"), kTimeout);
}

void TstNarrowShell::roomsErrorOffersAReload()
{
    m_server.testMode().failPath("/api/mobile/acme/rooms", 500);
    QQuickView *view = show(QStringLiteral("/rooms"));
    QVERIFY(view);
    QQuickItem *error = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((error = findItem(view->rootObject(), "roomsError")) && isShown(error),
                             kTimeout);
    m_server.testMode().clearPath("/api/mobile/acme/rooms");
    click(view, findItem(error, "roomsReload"));
    QTRY_VERIFY_WITH_TIMEOUT(findItem(view->rootObject(), "roomTile-1"), kTimeout);
    QTRY_VERIFY(!isShown(findItem(view->rootObject(), "roomsError")));
}

// The app bar: none in a room; a back button away from the tabs' pages that pops or goes to the
// parent; the tenant's name and the other tenant's unread on the switch. The navigation: its
// badges, the selected tab (a DM room selects "DM") and its destinations.
void TstNarrowShell::appBarAndNavigationFollowTheRoute()
{
    QQuickView *view = show(QStringLiteral("/rooms"));
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    NarrowShellState *frame = frameOf(*view);
    QVERIFY(frame);
    QQuickItem *appBar = findItem(root, "appBar");
    QVERIFY(isShown(appBar));
    QVERIFY(!isShown(findItem(root, "appBarBack")));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(findItem(root, "appBarTitle")),
                              QStringLiteral("株式会社アクメ"), kTimeout);
    // sakura: 4 + 1 unread.
    QTRY_COMPARE_WITH_TIMEOUT(textOf(findItem(root, "tenantSwitchBadge")), QStringLiteral("5"),
                              kTimeout);
    QCOMPARE(frame->selectedTab(), int(NarrowShellState::ChatTab));
    QTRY_VERIFY_WITH_TIMEOUT(isShown(findItem(findItem(root, "navChat"), "navBadge")), kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(textOf(findItem(findItem(root, "navDm"), "navBadge")),
                              QString::number(m_container->read(dmUnreadProvider)), kTimeout);

    click(view, findItem(root, "navDm"));
    QTRY_COMPARE(router().location(), QStringLiteral("/dm"));
    QCOMPARE(frame->selectedTab(), int(NarrowShellState::DmTab));

    router().go("/rooms/5");
    QTRY_VERIFY(!isShown(appBar));
    QTRY_COMPARE_WITH_TIMEOUT(frame->selectedTab(), int(NarrowShellState::DmTab), kTimeout);
    router().go("/rooms/2");
    QTRY_COMPARE_WITH_TIMEOUT(frame->selectedTab(), int(NarrowShellState::ChatTab), kTimeout);

    // A room's side page has no app bar either; "/version" has one with a back button that,
    // with nothing to pop, stays on "/version".
    router().go("/rooms/2/tasks");
    QTRY_VERIFY(!isShown(appBar));
    router().go("/version");
    QTRY_VERIFY(isShown(findItem(root, "appBarBack")));
    click(view, findItem(root, "appBarBack"));
    QCOMPARE(router().location(), QStringLiteral("/version"));
    router().go("/rooms/new");
    QTRY_VERIFY(isShown(findItem(root, "appBarBack")));
    click(view, findItem(root, "appBarBack"));
    QTRY_COMPARE(router().location(), QStringLiteral("/rooms"));

    click(view, findItem(root, "navSettings"));
    QTRY_COMPARE(router().location(), QStringLiteral("/settings"));
    click(view, findItem(root, "tenantSwitch"));
    QTRY_COMPARE(router().location(), QStringLiteral("/tenants"));
}

void TstNarrowShell::accountMenuSignsOut()
{
    QQuickView *view = show(QStringLiteral("/rooms"));
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(findItem(view->rootObject(), "roomTile-1"), kTimeout);
    click(view, findItem(view->rootObject(), "accountButton"));
    QQuickItem *logout = nullptr;
    QTRY_VERIFY((logout = findItem(view->contentItem(), "accountMenuLogout")) && isShown(logout));
    QQuickItem *user = findItem(view->contentItem(), "accountMenuUser");
    QVERIFY(!user->isEnabled());
    QTest::qWait(300); // the menu's opening transition, for the picture
    saveScreenshot(*view, QStringLiteral("narrow_account_menu"));
    click(view, logout);
    QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/login"), kTimeout);
    QVERIFY(!m_container->read(authStateProvider).value()->isSignedIn());
}

void TstNarrowShell::swipeBack_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("stepPx");
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<QString>("after");
    // 10 px every 20 ms is 500 px/s; 10 px every 100 ms is 100 px/s.
    QTest::newRow("60 px at 500 px/s goes back") << "/rooms/2" << 6 << 10 << 20 << "/rooms";
    QTest::newRow("90 px slowly stays") << "/rooms/2" << 9 << 10 << 100 << "/rooms/2";
    QTest::newRow("120 px slowly goes back") << "/rooms/2" << 12 << 10 << 100 << "/rooms";
    QTest::newRow("a DM goes back to /dm") << "/rooms/5" << 6 << 10 << 20 << "/dm";
    QTest::newRow("leftwards stays") << "/rooms/2" << 6 << -10 << 20 << "/rooms/2";
}

void TstNarrowShell::swipeBack()
{
    QFETCH(QString, room);
    QFETCH(int, steps);
    QFETCH(int, stepPx);
    QFETCH(int, stepMs);
    QFETCH(QString, after);
    QQuickView *view = show(room);
    QVERIFY(view);
    QQuickItem *chat = shownPage(*view);
    QVERIFY(chat);
    auto *chatState = chat->property("viewModel").value<ChatScreenState *>();
    // A DM goes back to "/dm" once its detail says it is one.
    QTRY_VERIFY_WITH_TIMEOUT(chatState->header()->property("roomDetailAvailable").toBool(),
                             kTimeout);
    QVERIFY(isShown(findItem(chat, "swipeBack")));

    if (stepPx > 0) {
        // Mid-drag: the back hint follows the pointer.
        QPoint at(6, 400);
        QTest::mousePress(view, Qt::LeftButton, {}, at, stepMs);
        for (int i = 0; i < 5; ++i) {
            at.rx() += 10;
            QTest::mouseMove(view, at, stepMs);
        }
        QVERIFY(isShown(findItem(chat, "swipeBackHint")));
        if (QTest::currentDataTag() == QByteArrayLiteral("60 px at 500 px/s goes back"))
            saveScreenshot(*view, QStringLiteral("narrow_room_swipe"));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(6, 400), 1000);
        QCOMPARE(router().location(), room); // back where it started, slowly: nothing
    }
    edgeDrag(view, 400, steps, stepPx, stepMs);
    QTRY_COMPARE(router().location(), after);
}

// The strip lies over the conversation's left edge, yet a tap there still reaches the page
// (here the header's back arrow); and on a wide window there is no strip.
void TstNarrowShell::tapOnTheStripReachesThePage()
{
    QQuickView *view = show(QStringLiteral("/rooms/2"));
    QVERIFY(view);
    QQuickItem *chat = shownPage(*view);
    QQuickItem *back = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((back = findItem(chat, "backButton")) && isShown(back), kTimeout);
    const QPointF inStrip = back->mapToScene(QPointF(6, back->height() / 2));
    QVERIFY(inStrip.x() < 24);
    QTest::mouseClick(view, Qt::LeftButton, {}, inStrip.toPoint());
    QTRY_COMPARE(router().location(), QStringLiteral("/rooms"));

    view->resize(wideSize);
    router().go("/rooms/2");
    QTRY_VERIFY(shownPage(*view) && findItem(shownPage(*view), "swipeBack"));
    QVERIFY(!findItem(shownPage(*view), "swipeBack")->isEnabled());
    edgeDrag(view, 400, 12, 10, 20);
    QCOMPARE(router().location(), QStringLiteral("/rooms/2"));
}

TAMIRO_TEST_MAIN_GUI(TstNarrowShell)
#include "tst_narrow_shell.moc"
