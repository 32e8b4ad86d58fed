// A room's side views against the devserver: the task list with its filters, ticks, pull to
// refresh and the create dialog; the pinned messages and the room's files, which follow the
// room's live events and open a message or a file.

#include "chat_devserver_fixture.h"
#include "signed_in_container.h"
#include "task_wait.h"
#include "test_main.h"

#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/realtime_providers.h"
#include "routing/router.h"
#include "routing/router_provider.h"
#include "screens/files/room_files_screen_state.h"
#include "screens/pinned/pinned_screen_state.h"
#include "screens/tasks/task_create_dialog_state.h"
#include "screens/tasks/task_list_screen_state.h"
#include "services/mobile_api_service.h"
#include "services/realtime/realtime_service.h"

#include "pusher_server.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using namespace tamiro;
using namespace tamiro::testing;

namespace {

// Runs the states behind the task list, the create dialog, the pinned messages and the room's
// files against a real devserver, without any QML. Each state takes the signed-in container, loads
// through its providers and shows the result as rows, which the tests read back as text through
// column(). Loading is asynchronous, so a test waits for the first rows before it acts. The
// server's test mode makes chosen paths fail and logs requests, which proves what was sent and
// what was not loaded again. The expected counts rest on the seeded data of this room.
constexpr qint64 devTeam = 2; // 3 open tasks (one overdue), 2 done; one pinned message; files
const QString tasksPath = QStringLiteral("/api/mobile/acme/rooms/2/tasks");

bool settled(const SideListState &state)
{
    return !state.loading() &&
           state.rows()->rowCount() + int(state.empty()) + int(!state.errorText().isEmpty()) > 0;
}

// One entry per row in row order, so an index in the result is also a row number. Booleans come
// out as "true" and "false", and a missing key as an empty string.
QStringList column(const SideListState &state, const QString &key)
{
    QStringList values;
    for (const QVariantMap &row : state.rows()->rows())
        values << row.value(key).toString();
    return values;
}

// Returns the first match, or 0 when no row has the title, which the tests use as "not in the
// list".
qint64 taskIdTitled(const SideListState &state, const QString &title)
{
    for (const QVariantMap &row : state.rows()->rows()) {
        if (row.value("title").toString() == title)
            return row.value("taskId").toLongLong();
    }
    return 0;
}

} // namespace

class TestSideViews : public QObject {
    Q_OBJECT

private slots:
    // Tasks change the server's data: every case gets a fresh one.
    void init()
    {
        m_server = startDevServer();
        m_c = signedInContainer(*m_server);
    }
    void cleanup()
    {
        // The container goes before the server, since its services are still connected to it.
        m_c.reset();
        m_server.reset();
    }

    void filterShowsItsList_data();
    void filterShowsItsList();
    void tickingMovesATaskBetweenFilters_data();
    void tickingMovesATaskBetweenFilters();
    void failedTickIsANoticeWithoutReload();
    void pullToRefreshShowsOthersChanges();
    void loadFailureShowsTheError();

    void createSends_data();
    void createSends();
    void createReloadsOnlyTheDialogsFilter();
    void failedCreateKeepsTheDialog();

    void pinnedOpensTheMessageInTheConversation();
    void pinnedFollowsPinsInTheRoom();
    void pinnedRowWithoutAuthorOrBody();

    void filesOpenWithTheirKindAndAddress();
    void filesWithoutTenantDoNothing();

private:
    std::unique_ptr<TaskListScreenState> openTasks(const QString &filter = "open")
    {
        // The container, room and filter are all in place before start().
        auto state = std::make_unique<TaskListScreenState>();
        state->setContainerObject(m_c.get());
        state->setRoomId(devTeam);
        state->setFilter(filter);
        state->start();
        return state;
    }

    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<ProviderContainer> m_c;
};

void TestSideViews::filterShowsItsList_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("overdue");
    // The service orders by due time (none last), then id.
    QTest::newRow("open") << "open"
                          << QStringList{"ログイン画面の文言修正", "通知設定画面のレビュー",
                                         "リリースノート作成"}
                          << QStringList{"true", "false", "false"};
    // Both tasks have a due time in the past in the seed, yet being done keeps the flag off.
    QTest::newRow("done: past due but not overdue")
        << "done" << QStringList{"アイコン差し替え", "検索 API の性能測定"}
        << QStringList{"false", "false"};
    QTest::newRow("all") << "all"
                         << QStringList{"アイコン差し替え", "検索 API の性能測定",
                                        "ログイン画面の文言修正", "通知設定画面のレビュー",
                                        "リリースノート作成"}
                         << QStringList{"false", "false", "true", "false", "false"};
}

void TestSideViews::filterShowsItsList()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, overdue);
    // Starts from the loaded "open" list whatever the row's filter is, so the other two rows test
    // a switch on a list that already has rows.
    auto state = openTasks();
    // Watches the model's signals and indexes through the change of filter and fails the test on
    // an inconsistency.
    QAbstractItemModelTester tester(state->rows());
    QTRY_COMPARE_WITH_TIMEOUT(state->rows()->rowCount(), 3, kTimeout);
    state->setFilter(filter);
    QTRY_COMPARE_WITH_TIMEOUT(column(*state, "title"), titles, kTimeout);
    QCOMPARE(column(*state, "overdue"), overdue);
    QVERIFY(!state->loading());
    QVERIFY(!state->empty());
}

void TestSideViews::tickingMovesATaskBetweenFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("rowsAfter");
    // From 3 open tasks the ticked one goes, leaving 2; "all" keeps its 5 rows and only the done
    // count moves, from 2 to 3.
    QTest::newRow("open: it leaves the list") << "open" << 2;
    QTest::newRow("all: it stays, done") << "all" << 5;
}

void TestSideViews::tickingMovesATaskBetweenFilters()
{
    QFETCH(QString, filter);
    QFETCH(int, rowsAfter);
    auto state = openTasks(filter);
    // At least 3, because "open" loads 3 rows and "all" loads 5.
    QTRY_VERIFY_WITH_TIMEOUT(state->rows()->rowCount() >= 3, kTimeout);
    const qint64 id = taskIdTitled(*state, "リリースノート作成");
    // Created before the toggle so that the answer cannot be missed. The signal's second argument
    // says whether the change succeeded.
    QSignalSpy toggled(state.get(), &TaskListScreenState::toggled);
    state->toggle(id);
    // Nothing changes before the service has answered and the list is loaded again.
    QCOMPARE(column(*state, "done").count("true"), filter == u"all" ? 2 : 0);
    QTRY_COMPARE_WITH_TIMEOUT(toggled.size(), 1, kTimeout);
    QCOMPARE(toggled.first().at(1).toBool(), true);
    // The signal does not promise that the new list is there yet, so the rows are waited for
    // separately.
    QTRY_COMPARE_WITH_TIMEOUT(state->rows()->rowCount(), rowsAfter, kTimeout);
    if (filter == u"all") {
        QTRY_COMPARE_WITH_TIMEOUT(column(*state, "done").count("true"), 3, kTimeout);
        // Ticked again: open once more.
        state->toggle(id);
        QTRY_COMPARE_WITH_TIMEOUT(column(*state, "done").count("true"), 2, kTimeout);
    } else {
        // The count alone would not show that the right task left.
        QVERIFY(taskIdTitled(*state, "リリースノート作成") == 0);
    }
}

void TestSideViews::failedTickIsANoticeWithoutReload()
{
    auto state = openTasks();
    QTRY_COMPARE_WITH_TIMEOUT(state->rows()->rowCount(), 3, kTimeout);
    const qint64 id = taskIdTitled(*state, "リリースノート作成");
    // Only the path of this one task fails. The log is cleared afterwards, so the GET of the first
    // load does not count as a reload.
    m_server->testMode().failPath(QStringLiteral("/api/mobile/acme/tasks/%1").arg(id), 500);
    m_server->testMode().clearRequests();
    QSignalSpy notice(state.get(), &ScreenState::notice);
    QSignalSpy toggled(state.get(), &TaskListScreenState::toggled);
    state->toggle(id);
    QTRY_COMPARE_WITH_TIMEOUT(toggled.size(), 1, kTimeout);
    QCOMPARE(toggled.first().at(1).toBool(), false);
    QCOMPARE(notice.size(), 1);
    QVERIFY2(notice.first().first().toString().startsWith(QStringLiteral("更新失敗: ")),
             qPrintable(notice.first().first().toString()));
    // Gives an unwanted reload time to reach the server before the log is read; a check made at
    // once would pass too early.
    QTest::qWait(100);
    QVERIFY(m_server->testMode().requestsTo(tasksPath, "GET").isEmpty());
    QCOMPARE(state->rows()->rowCount(), 3);
}

void TestSideViews::pullToRefreshShowsOthersChanges()
{
    auto state = openTasks();
    QTRY_COMPARE_WITH_TIMEOUT(state->rows()->rowCount(), 3, kTimeout);
    OtherUser suzukiUser(*m_server, suzuki);
    // Made by another user's own client, so this state hears of it only by loading again: the
    // count stays 3 until refresh().
    await(suzukiUser.api.createTask("acme", devTeam, "他の人のタスク", std::nullopt, std::nullopt));
    QCOMPARE(state->rows()->rowCount(), 3);

    QSignalSpy refreshing(state.get(), &TaskListScreenState::refreshingChanged);
    // Sets refreshing at once and leaves loading alone, so the old rows stay visible instead of
    // giving way to a loading state.
    state->refresh();
    QVERIFY(state->refreshing());
    // The rows stay while the list is loaded again.
    QCOMPARE(state->rows()->rowCount(), 3);
    QVERIFY(!state->loading());
    QTRY_VERIFY_WITH_TIMEOUT(!state->refreshing(), kTimeout);
    // Compared without waiting: by the time refreshing ends, the new rows must be in place.
    QCOMPARE(state->rows()->rowCount(), 4);
    QVERIFY(column(*state, "title").contains("他の人のタスク"));
}

void TestSideViews::loadFailureShowsTheError()
{
    // Set before the state is opened, since the first load starts there.
    m_server->testMode().failPath(tasksPath, 500, "GET", "boom");
    auto state = openTasks();
    QTRY_VERIFY_WITH_TIMEOUT(!state->errorText().isEmpty(), kTimeout);
    QVERIFY2(state->errorText().startsWith(QStringLiteral("エラー: ")),
             qPrintable(state->errorText()));
    QVERIFY(!state->loading());
    QVERIFY(!state->empty());
    // No pull to refresh in this state; another filter loads again.
    state->refresh();
    QVERIFY(!state->refreshing());
    // The server must answer again before the filter changes, because the change itself triggers
    // the load. Success with the 2 done tasks also has to empty the error text.
    m_server->testMode().clearPath(tasksPath);
    state->setFilter("done");
    QTRY_COMPARE_WITH_TIMEOUT(state->rows()->rowCount(), 2, kTimeout);
    QCOMPARE(state->errorText(), QString());
}

void TestSideViews::createSends_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("withDue");
    QTest::addColumn<QString>("sentTitle"); // "": nothing sent
    QTest::addColumn<QVariant>("sentBody"); // invalid: no "body" key
    // The title is trimmed before it is tested for emptiness, so three spaces count as no title,
    // even with a body present.
    QTest::newRow("title of spaces sends nothing") << "   "
                                                   << "本文" << false << "" << QVariant();
    // A body that is empty after trimming is omitted from the JSON altogether, not sent as an
    // empty string.
    QTest::newRow("trimmed, body of spaces left out")
        << "  議事録を書く \n"
        << "   " << false << "議事録を書く" << QVariant();
    QTest::newRow("trimmed body, with due time")
        << "見積もり"
        << "\n 先方に確認 " << true << "見積もり" << QVariant("先方に確認");
}

void TestSideViews::createSends()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(bool, withDue);
    QFETCH(QString, sentTitle);
    QFETCH(QVariant, sentBody);
    TaskCreateDialogState dialog(m_c.get(), devTeam, "open");
    QCOMPARE(dialog.dueText(), QStringLiteral("期限なし"));
    const QDateTime due(QDate(2027, 2, 3), QTime(14, 30));
    if (withDue) {
        dialog.setDue(due);
        QCOMPARE(dialog.dueText(), QStringLiteral("2027/02/03 14:30"));
    }
    m_server->testMode().clearRequests();
    QSignalSpy created(&dialog, &TaskCreateDialogState::created);
    QSignalSpy submitted(&dialog, &TaskCreateDialogState::submitted);
    dialog.submit(title, body);
    // A refused title never makes the dialog busy. The short wait lets a request sent by mistake
    // arrive before the log is checked, and no submitted signal may follow either.
    if (sentTitle.isEmpty()) {
        QVERIFY(!dialog.busy());
        QTest::qWait(100);
        QVERIFY(m_server->testMode().requestsTo(tasksPath, "POST").isEmpty());
        QCOMPARE(submitted.size(), 0);
        return;
    }
    // Busy already holds when submit() returns, before the server has answered.
    QVERIFY(dialog.busy());
    QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, kTimeout);
    // Waited for, as created may be emitted while the dialog is still busy.
    QTRY_VERIFY(!dialog.busy());
    const auto posts = m_server->testMode().requestsTo(tasksPath, "POST");
    QCOMPARE(posts.size(), 1);
    const QJsonObject json = QJsonDocument::fromJson(posts.first().body).object();
    QCOMPARE(json.value("title").toString(), sentTitle);
    // Checks that the key itself is there or not; reading a missing key would give the same empty
    // string as an empty body.
    QCOMPARE(json.contains("body"), sentBody.isValid());
    if (sentBody.isValid())
        QCOMPARE(json.value("body").toString(), sentBody.toString());
    QCOMPARE(json.contains("due_at"), withDue);
    // Compared as points in time, so a due time sent in another time zone than the local one still
    // matches.
    if (withDue)
        QCOMPARE(QDateTime::fromString(json.value("due_at").toString(), Qt::ISODateWithMs), due);
}

// Only the filter the dialog was opened with is loaded again: a task made from the "done" list
// shows in "open" only when that list is loaded anew.
void TestSideViews::createReloadsOnlyTheDialogsFilter()
{
    auto state = openTasks("open");
    QTRY_COMPARE_WITH_TIMEOUT(state->rows()->rowCount(), 3, kTimeout);
    // The "done" list is in use too (another view of it), so its reload can be seen.
    Subscription doneList = m_c->listen(taskListProvider(TaskQuery(devTeam, "done")),
                                        [](const AsyncValue<QList<ChatTask>> &) {});
    // One GET belongs to the "open" list and one to the listener. Both must have arrived before
    // the log is cleared, or a late first load would pass for the reload. The listener lasts as
    // long as the subscription is held.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->testMode().requestsTo(tasksPath, "GET").size(), 2,
                              kTimeout);
    m_server->testMode().clearRequests();

    TaskCreateDialogState dialog(m_c.get(), devTeam, "done");
    QSignalSpy created(&dialog, &TaskCreateDialogState::created);
    dialog.submit("完了の一覧から", "");
    QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->testMode().requestsTo(tasksPath, "GET").size(), 1,
                              kTimeout);
    // The single GET after the creation must carry the dialog's filter, not the one on screen.
    QCOMPARE(
        m_server->testMode().requestsTo(tasksPath, "GET").first().query.queryItemValue("status"),
        QStringLiteral("done"));
    // The server now has a fourth open task, but the list on screen still shows 3, because its own
    // query was not loaded again.
    QTest::qWait(100);
    QCOMPARE(state->rows()->rowCount(), 3);
    // "all" has not been loaded in this test, so it comes fresh from the server and includes the
    // new task.
    state->setFilter("all");
    QTRY_VERIFY_WITH_TIMEOUT(column(*state, "title").contains("完了の一覧から"), kTimeout);
}

void TestSideViews::failedCreateKeepsTheDialog()
{
    // Only POST fails on this path.
    m_server->testMode().failPath(tasksPath, 422, "POST", "The title is too long.");
    TaskCreateDialogState dialog(m_c.get(), devTeam, "open");
    dialog.setDue(QDateTime(QDate(2027, 1, 1), QTime(9, 0)));
    QSignalSpy created(&dialog, &TaskCreateDialogState::created);
    QSignalSpy notice(&dialog, &ScreenState::notice);
    QSignalSpy submitted(&dialog, &TaskCreateDialogState::submitted);
    dialog.submit("タイトル", "");
    QTRY_COMPARE_WITH_TIMEOUT(submitted.size(), 1, kTimeout);
    // The argument false reports the failure; created stays silent, and the due time is kept for
    // another try.
    QCOMPARE(submitted.first().first().toBool(), false);
    QCOMPARE(created.size(), 0);
    QVERIFY(!dialog.busy());
    QVERIFY(dialog.hasDue());
    QCOMPARE(notice.size(), 1);
    QVERIFY2(notice.first().first().toString().startsWith(QStringLiteral("作成失敗: ")),
             qPrintable(notice.first().first().toString()));
    // Usable again: the next try goes through.
    m_server->testMode().clearPath(tasksPath);
    dialog.submit("タイトル", "");
    QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, kTimeout);
}

// Opening a pinned message takes two steps: its id is left in pendingFocusMessageProvider, and the
// router goes to the room's conversation. Both have happened when open() returns.
void TestSideViews::pinnedOpensTheMessageInTheConversation()
{
    PinnedScreenState state(m_c.get(), devTeam);
    QAbstractItemModelTester tester(state.rows());
    QTRY_COMPARE_WITH_TIMEOUT(state.rows()->rowCount(), 1, kTimeout);
    const QVariantMap row = state.rows()->rows().first();
    QCOMPARE(row.value("authorName").toString(), QStringLiteral("高橋 結衣"));
    QVERIFY(!row.value("bodyText").toString().isEmpty());
    // Month and day may have one digit, hours and minutes have two, as in "2/3 14:30".
    QVERIFY(QRegularExpression("^\\d{1,2}/\\d{1,2} \\d\\d:\\d\\d$")
                .match(row.value("pinnedText").toString())
                .hasMatch());
    // Starts from the pinned page, so that the location really has to change.
    m_c->read(routerProvider)->go("/rooms/2/pinned");
    const qint64 messageId = row.value("messageId").toLongLong();
    state.open(messageId);
    QCOMPARE(m_c->read(pendingFocusMessageProvider), std::optional<qint64>(messageId));
    QCOMPARE(m_c->read(routerProvider)->location(), QStringLiteral("/rooms/2"));
}

// Another member pins and unpins a message, and the list must follow from the room's live events
// alone, without a refresh.
void TestSideViews::pinnedFollowsPinsInTheRoom()
{
    auto realtime = m_c->read(realtimeServiceProvider);
    PinnedScreenState state(m_c.get(), devTeam);
    QTRY_COMPARE_WITH_TIMEOUT(state.rows()->rowCount(), 1, kTimeout);
    // The state holds the room at the realtime service for itself; no conversation is open here
    // that could do it.
    QCOMPARE(realtime->roomHolders(devTeam), 1);
    // The server must know the subscription before the pin is made, or the event would go out with
    // nobody listening.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->realtime().subscriberCount("private-room.2"), 1, kTimeout);

    OtherUser yui(*m_server, takahashi);
    const MessagePage page = await(yui.api.fetchMessages("acme", devTeam));
    const qint64 newest = page.messages().last().id();
    // The same call pins and unpins: the rows go from 1 to 2, and back to 1 after the second call.
    await(yui.api.togglePin("acme", newest));
    QTRY_COMPARE_WITH_TIMEOUT(state.rows()->rowCount(), 2, kTimeout);
    await(yui.api.togglePin("acme", newest));
    QTRY_COMPARE_WITH_TIMEOUT(state.rows()->rowCount(), 1, kTimeout);
}

// pinnedRow is static and works on a message alone, so the gaps can be tested without a server
// reply. Missing fields must give empty strings, not a placeholder or a broken date.
void TestSideViews::pinnedRowWithoutAuthorOrBody()
{
    const ChatMessage bare = ChatMessage::fromJson(QJsonObject{{"id", 9}, {"room_id", 2}});
    const QVariantMap row = PinnedScreenState::pinnedRow(bare, {}, std::nullopt);
    QCOMPARE(row.value("messageId").toLongLong(), 9);
    QCOMPARE(row.value("authorName").toString(), QString());
    QCOMPARE(row.value("bodyText").toString(), QString());
    QCOMPARE(row.value("pinnedText").toString(), QString());
    // Mention tokens read as names where the member is known.
    const ChatMessage mention =
        ChatMessage::fromJson(QJsonObject{{"id", 10}, {"body", "@u3 さん確認お願いします @u99"}});
    // The map knows only member 3, so @u3 becomes the name while @u99 stays as it was written.
    QCOMPARE(PinnedScreenState::pinnedRow(mention, {{3, "高橋 結衣"}}, 1).value("bodyText"),
             QVariant("@高橋 結衣 さん確認お願いします @u99"));
}

void TestSideViews::filesOpenWithTheirKindAndAddress()
{
    RoomFilesScreenState state(m_c.get(), devTeam);
    QAbstractItemModelTester tester(state.rows());
    QTRY_VERIFY_WITH_TIMEOUT(state.rows()->rowCount() >= 3, kTimeout);
    const QStringList kinds = column(state, "kind");
    // All three kinds have to be in the seeded files, or the loop below and the search for a PDF
    // would prove little.
    QVERIFY2(kinds.contains("image") && kinds.contains("pdf") && kinds.contains("text"),
             qPrintable(kinds.join(',')));
    for (const QVariantMap &row : state.rows()->rows()) {
        // Accepts a whole number or one decimal with the unit, such as "10 B" or "1.5 MB".
        QVERIFY(QRegularExpression("^\\d+(\\.\\d)? (B|KB|MB|GB)$")
                    .match(row.value("sizeText").toString())
                    .hasMatch());
        QCOMPARE(row.value("isImage").toBool(), row.value("kind").toString() == u"image");
    }
    const int pdfRow = int(kinds.indexOf("pdf"));
    const qint64 id = state.rows()->value(pdfRow, "attachmentId").toLongLong();
    QSignalSpy requested(&state, &RoomFilesScreenState::attachmentRequested);
    state.open(id);
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().at(0), state.rows()->value(pdfRow, "name"));
    QCOMPARE(requested.first().at(1).toString(), QStringLiteral("pdf"));
    // The address is absolute and is made of the server's origin, the tenant code and the
    // attachment's id.
    QCOMPARE(requested.first().at(2).toString(),
             m_server->origin().toString() +
                 QStringLiteral("/api/mobile/acme/attachments/%1").arg(id));
}

void TestSideViews::filesWithoutTenantDoNothing()
{
    MessageAttachment file = MessageAttachment::fromJson(
        QJsonObject{{"id", 5}, {"original_name", "a.pdf"}, {"size_bytes", 10}});
    // With no tenant chosen the file list is replaced by a finished task holding one file, so
    // there is a row to open without asking the server.
    auto c = signedInContainer(*m_server, sato, std::nullopt,
                               {roomFilesProvider.overrideWith([file](Ref, qint64) {
                                   return detail::readyTask(QList<MessageAttachment>{file});
                               })});
    QVERIFY(!c->read(currentTenantCodeProvider));
    RoomFilesScreenState state(c.get(), devTeam);
    QTRY_COMPARE_WITH_TIMEOUT(state.rows()->rowCount(), 1, kTimeout);
    QSignalSpy requested(&state, &RoomFilesScreenState::attachmentRequested);
    state.open(5);
    QCOMPARE(requested.size(), 0);
    // The same file with a tenant opens.
    currentTenantCodeProvider.controller(*c).set(acme);
    // The state was built before the tenant was set, so open() has to go by the tenant of the
    // moment. The count of 1 belongs to this call, since the earlier one emitted nothing.
    state.open(5);
    QCOMPARE(requested.size(), 1);
}

TAMIRO_TEST_MAIN_GUI(TestSideViews)
#include "test_side_views.moc"
