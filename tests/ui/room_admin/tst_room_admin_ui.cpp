// Group creation and the conversation's administration panels as a person uses them, with the
// real QML, view-models and services against an in-process devserver: creating a group from
// the form, the settings panel as owner (notification level, a webhook and its URL, saving)
// and as a plain member, and the member list with inviting and leaving.

#include "qml_test_support.h"
#include "signed_in_container.h"
#include "task_wait.h"
#include "test_main.h"

#include "models/room_detail.h"
#include "providers/app_scope.h"
#include "providers/data_providers.h"
#include "routing/router.h"
#include "routing/router_provider.h"
#include "screens/chat/chat_header_state.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/room_admin/group_settings_sheet_state.h"
#include "screens/room_admin/webhook_section_state.h"
#include "screens/rooms/room_create_screen_state.h"
#include "services/mobile_api_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>

using namespace tamiro;
using namespace tamiro::test;
using namespace tamiro::testing;

namespace {

// Room ids in the demo data that initTestCase seeds. The tests rest on the signed-in user's role
// in each, so a change to that data can break them without any change here.
constexpr int devTeam = 2;  // 佐藤 is its owner
constexpr int planning = 4; // 佐藤 is a plain member

// Everything in the window, popups included.
QQuickItem *inWindow(QQuickWindow &window, const QString &name)
{
    // The search starts at the window's content item, not the view's root object, because Qt Quick
    // puts open popups in an overlay beside the root. Null means nothing by that name exists,
    // which some tests use as the expected result.
    return findItem(window.contentItem(), name);
}

// Reads the sheet through two QML properties, first the host object on the root, then the host's
// current sheet. Null means no host or no open sheet, so the tests poll this both to wait for a
// panel to open and to see it close.
QObject *openSheet(QQuickView &view)
{
    QObject *host = view.rootObject()->property("adminSheets").value<QObject *>();
    return host ? host->property("openSheet").value<QObject *>() : nullptr;
}

} // namespace

// The tests share one server and one signed-in container, and Qt Test runs the slots in the order
// declared here. Changes on the server therefore carry over: settingsAsOwner leaves an extra
// webhook behind, and membersInviteAndLeave takes the user out of the planning room. It has to
// stay after settingsAsMember, which opens that room as a member.
class RoomAdminUiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void createAGroupFromTheForm();
    void settingsAsOwner();
    void settingsAsMember();
    void membersInviteAndLeave();

private:
    std::unique_ptr<QQuickView> openRoom(int roomId);

    // Declared before the container so that it is destroyed after it; members go in reverse order,
    // and the services in the container talk to this server.
    devserver::DevServer m_server;
    std::unique_ptr<ProviderContainer> m_container;
};

void RoomAdminUiTest::initTestCase()
{
    // QVERIFY2 returns from the function on failure, so no container is made for a server that did
    // not start, and Qt Test then skips the test slots.
    QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
    m_container = signedInContainer(m_server);
    // Screens made by QML reach the services through the application scope.
    AppScope::setContainer(m_container.get());
}

void RoomAdminUiTest::cleanupTestCase()
{
    // The scope was given a raw pointer, so it is cleared here while the container still exists;
    // the container itself goes only with the test object.
    AppScope::setContainer(nullptr);
}

// Opens the conversation in its own window and returns it once it is active and the room detail
// has arrived. The QVERIFY macros expand to a plain return and cannot be used in a function with a
// result, so every failure comes back as null and the caller must check it.
std::unique_ptr<QQuickView> RoomAdminUiTest::openRoom(int roomId)
{
    auto view = loadView(QStringLiteral("screens/chat/ChatScreen.qml"),
                         {{QStringLiteral("roomId"), roomId}}, {1280, 860});
    if (!view)
        return nullptr;
    view->requestActivate();
    if (!QTest::qWaitForWindowActive(view.get()))
        return nullptr;
    auto *state = view->rootObject()->property("viewModel").value<ChatScreenState *>();
    // The wait runs the event loop until the header has its detail. Callers read the member count
    // and click the header's actions straight afterwards, without waiting again.
    if (!QTest::qWaitFor([&] { return state->header()->roomDetailAvailable(); }, kTimeout))
        return nullptr;
    return view;
}

void RoomAdminUiTest::createAGroupFromTheForm()
{
    auto view = loadView(QStringLiteral("screens/rooms/RoomCreateScreen.qml"), {}, {1100, 820});
    QVERIFY(view);
    view->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    QQuickItem *root = view->rootObject();
    auto *state = root->property("viewModel").value<RoomCreateScreenState *>();
    const qint64 tanakaId = m_server.userId(tanaka);
    const qint64 suzukiId = m_server.userId(suzuki);
    // The candidates come from the service, so the first row is awaited before anything is
    // clicked. With no name typed and nobody picked, the create button must still be disabled.
    QTRY_VERIFY_WITH_TIMEOUT(findItem(root, QStringLiteral("candidate-%1").arg(tanakaId)),
                             kTimeout);
    QVERIFY(!findItem(root, QStringLiteral("createButton"))->isEnabled());

    QQuickItem *name = findItem(findItem(root, QStringLiteral("nameField")), "input");
    click(view.get(), name);
    // The spaces around the name are deliberate. The state keeps the text exactly as typed, while
    // the room read back from the service at the end must have the name without them.
    typeText(view.get(), QStringLiteral("  企画室 "));
    QCOMPARE(state->name(), QStringLiteral("  企画室 "));
    click(view.get(), findItem(findItem(root, QStringLiteral("candidate-%1").arg(tanakaId)),
                               QStringLiteral("pick")));
    click(view.get(), findItem(findItem(root, QStringLiteral("candidate-%1").arg(suzukiId)),
                               QStringLiteral("pick")));
    // The list comparison includes order, so the ids must stand in the order the people were
    // picked.
    QCOMPARE(state->selectedIds(), (QList<qint64>{tanakaId, suzukiId}));
    QTRY_VERIFY(isShown(findItem(root, QStringLiteral("chip-%1").arg(suzukiId))));
    QTest::qWait(200);
    saveScreenshot(*view, QStringLiteral("room_create"));

    // A chip's delete mark takes the person out again.
    click(view.get(),
          findItem(findItem(root, QStringLiteral("chip-%1").arg(suzukiId)), "removeChip"));
    QCOMPARE(state->selectedIds(), QList<qint64>{tanakaId});

    // The spy is attached before the click so that the signal cannot be missed. Its first argument
    // is the new room's id, which the route and the fetch below both use.
    QSignalSpy created(state, &RoomCreateScreenState::created);
    click(view.get(), findItem(root, QStringLiteral("createButton")));
    QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, kTimeout);
    const qint64 roomId = created.at(0).at(0).toLongLong();
    QCOMPARE(m_container->read(routerProvider)->location(),
             QStringLiteral("/rooms/") + QString::number(roomId));
    const RoomDetail detail = await(m_container->read(mobileApiProvider)->fetchRoom(acme, roomId));
    QCOMPARE(detail.room().name(), std::optional<QString>(QStringLiteral("企画室")));
    // One person is still picked, yet the room has two members: the creator counts as well.
    QCOMPARE(detail.members().size(), 2);
}

void RoomAdminUiTest::settingsAsOwner()
{
    auto view = openRoom(devTeam);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    click(view.get(), findItem(root, QStringLiteral("actionSettings")));
    QTRY_VERIFY(openSheet(*view));
    auto *settings = openSheet(*view)->property("viewModel").value<GroupSettingsSheetState *>();
    QTRY_VERIFY_WITH_TIMEOUT(settings->loaded(), kTimeout);
    QVERIFY(settings->isOwner());
    QQuickItem *nameField = inWindow(*view, QStringLiteral("groupNameField"));
    QTRY_COMPARE(textOf(nameField), QStringLiteral("開発チーム"));
    // This row is there before the test issues anything, so the demo room already has one webhook.
    // That is why the count further down is two and not one.
    QTRY_VERIFY_WITH_TIMEOUT(isShown(inWindow(*view, QStringLiteral("webhookRow"))), kTimeout);
    QVERIFY(isShown(inWindow(*view, QStringLiteral("dangerSection"))));
    QTest::qWait(300);
    saveScreenshot(*view, QStringLiteral("group_settings_owner"));

    // The chip shows at once and stays once the service agrees.
    click(view.get(), inWindow(*view, QStringLiteral("levelChip_mention")));
    QCOMPARE(settings->notifyLevel(), QStringLiteral("mention"));
    // Until the busy flag drops, the level may be only the local choice. Comparing again
    // afterwards would catch a change that was undone when the request ended.
    QTRY_VERIFY_WITH_TIMEOUT(!settings->notifyBusy(), kTimeout);
    QCOMPARE(settings->notifyLevel(), QStringLiteral("mention"));

    // A webhook: its URL shows first, and can be copied.
    QQuickItem *webhookName = inWindow(*view, QStringLiteral("webhookNameField"));
    click(view.get(), webhookName);
    typeText(view.get(), QStringLiteral("Sentry"));
    click(view.get(), inWindow(*view, QStringLiteral("issueButton")));
    QTRY_VERIFY_WITH_TIMEOUT(isShown(inWindow(*view, QStringLiteral("webhookUrlText"))), kTimeout);
    // Issuing empties the name field, so the name is checked in the dialog's own label instead.
    QCOMPARE(textOf(webhookName), QString());
    // Kept for two later checks: the clipboard must hold exactly this text, and its last eight
    // characters must not appear in the masked form.
    const QString url = textOf(inWindow(*view, QStringLiteral("webhookUrlText")));
    QVERIFY(url.contains(QStringLiteral("/hooks/")));
    QCOMPARE(textOf(inWindow(*view, QStringLiteral("webhookUrlName"))),
             QStringLiteral("名前: Sentry"));
    // The service keeps only a hash: this is the one time the whole URL can be copied.
    QCOMPARE(textOf(inWindow(*view, QStringLiteral("webhookUrlNote"))),
             QStringLiteral("この URL に POST すると ルーム に メッセージが 投稿されます。\n"
                            "この URL は 今だけ 表示されます。閉じる前に コピーしてください。"));
    QTest::qWait(300);
    saveScreenshot(*view, QStringLiteral("webhook_url_dialog"));
    click(view.get(), inWindow(*view, QStringLiteral("copyUrlButton")));
    QCOMPARE(QGuiApplication::clipboard()->text(), url);
    // The sheet and the conversation each have a snackbar with a text item of the same name.
    // Looking inside the sheet's snackbar keeps this check from reading the other one.
    QTRY_COMPARE(textOf(findItem(inWindow(*view, QStringLiteral("sheetSnackbar")),
                                 QStringLiteral("snackbarText"))),
                 QStringLiteral("URL を コピーしました"));
    click(view.get(), inWindow(*view, QStringLiteral("closeUrlButton")));
    QTRY_COMPARE_WITH_TIMEOUT(findItems(view->contentItem(), QStringLiteral("webhookRow")).size(),
                              2, kTimeout);

    // A listed hook shows its URL masked, and the dialog no longer promises it.
    const QList<QQuickItem *> showButtons =
        findItems(view->contentItem(), QStringLiteral("showUrlButton"));
    QCOMPARE(showButtons.size(), 2);
    for (QQuickItem *show : showButtons) {
        click(view.get(), show);
        QTRY_VERIFY_WITH_TIMEOUT(isShown(inWindow(*view, QStringLiteral("webhookUrlText"))),
                                 kTimeout);
        QVERIFY(textOf(inWindow(*view, QStringLiteral("webhookUrlText")))
                    .contains(QStringLiteral("/hooks/****")));
        // One of the two rows is the hook just issued. If its URL ended in "abcd1234", the dialog
        // could show the stars but not those eight characters.
        QVERIFY(!textOf(inWindow(*view, QStringLiteral("webhookUrlText"))).contains(url.right(8)));
        QCOMPARE(textOf(inWindow(*view, QStringLiteral("webhookUrlNote"))),
                 QStringLiteral("この URL に POST すると ルーム に メッセージが 投稿されます。\n"
                                "URL の 全体は 発行した 時にだけ 表示されます。"));
        if (show == showButtons.first()) {
            QTest::qWait(300);
            saveScreenshot(*view, QStringLiteral("webhook_url_dialog_listed"));
        }
        click(view.get(), inWindow(*view, QStringLiteral("closeUrlButton")));
        // The dialog must be gone before the next pass, or it would still lie over the next row's
        // button and its old text could satisfy the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!isShown(inWindow(*view, QStringLiteral("webhookUrlText"))),
                                 kTimeout);
    }

    // Saving closes the panel and says so in the conversation.
    click(view.get(), inWindow(*view, QStringLiteral("saveButton")));
    // The sheet closes only after the save has been answered, hence the longer timeout. The
    // message is then looked up under the root object, which is the conversation and not the
    // panel.
    QTRY_VERIFY_WITH_TIMEOUT(!openSheet(*view), kTimeout);
    QTRY_COMPARE(textOf(findItem(root, QStringLiteral("snackbarText"))),
                 QStringLiteral("グループ設定を 保存しました"));
}

void RoomAdminUiTest::settingsAsMember()
{
    auto view = openRoom(planning);
    QVERIFY(view);
    click(view.get(), findItem(view->rootObject(), QStringLiteral("actionSettings")));
    QTRY_VERIFY(openSheet(*view));
    auto *settings = openSheet(*view)->property("viewModel").value<GroupSettingsSheetState *>();
    QTRY_VERIFY_WITH_TIMEOUT(settings->loaded(), kTimeout);
    // Waiting for something a member does see comes first; the checks for absent parts would prove
    // little on a panel that had not been drawn yet.
    QTRY_VERIFY(isShown(inWindow(*view, QStringLiteral("favoriteSwitch"))));
    QVERIFY(!isShown(inWindow(*view, QStringLiteral("manageSection"))));
    QVERIFY(!isShown(inWindow(*view, QStringLiteral("dangerSection"))));
    // Stricter than the two checks above: the webhook field must not exist at all, not merely be
    // hidden.
    QVERIFY(!inWindow(*view, QStringLiteral("webhookNameField")));
    QTest::qWait(300);
    saveScreenshot(*view, QStringLiteral("group_settings_member"));

    // The favourite switch turns on at once and stays on.
    click(view.get(), inWindow(*view, QStringLiteral("favoriteSwitch")));
    QVERIFY(settings->favorited());
    QTRY_VERIFY_WITH_TIMEOUT(!settings->favoriteBusy(), kTimeout);
    QVERIFY(settings->favorited());
    QVERIFY(inWindow(*view, QStringLiteral("favoriteSwitch"))->property("checked").toBool());

    // In a narrow window the panel is a sheet along the bottom edge.
    view->resize(600, 860);
    QObject *sheet = openSheet(*view);
    QTRY_COMPARE(sheet->property("width").toReal(), 600.0);
    // Top plus height must equal the window's height: a sheet 500 high would have to sit at 360 in
    // this window of 860. Both checks poll because the layout follows the resize with a delay.
    QTRY_COMPARE(sheet->property("y").toReal() + sheet->property("height").toReal(), 860.0);
    QTest::qWait(300);
    saveScreenshot(*view, QStringLiteral("group_settings_narrow"));
}

void RoomAdminUiTest::membersInviteAndLeave()
{
    auto view = openRoom(devTeam);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    // Taken before the invitation so that later checks are relative to it and do not depend on how
    // many members the demo data has.
    const int before =
        root->property("viewModel").value<ChatScreenState *>()->header()->memberCount();
    click(view.get(), findItem(root, QStringLiteral("actionMembers")));
    QTRY_VERIFY(openSheet(*view));
    QTRY_COMPARE(textOf(inWindow(*view, QStringLiteral("membersTitle"))),
                 QStringLiteral("メンバー (%1人)").arg(before));
    // Owner first, with the mention handle in a wide window.
    const QList<QQuickItem *> chips =
        findItems(view->contentItem(), QStringLiteral("roleChipText"));
    QVERIFY(!chips.isEmpty());
    QCOMPARE(textOf(chips.first()), QStringLiteral("オーナー"));
    QVERIFY(isShown(inWindow(*view, QStringLiteral("memberHandle"))));
    QTest::qWait(300);
    saveScreenshot(*view, QStringLiteral("members_sheet"));

    // Invite one person; they leave the results, and the conversation reads its members again
    // once the add panel closes.
    click(view.get(), inWindow(*view, QStringLiteral("addMemberButton")));
    const qint64 kobayashi = m_server.userId(QStringLiteral("aoi.kobayashi@example.jp"));
    const QString rowName = QStringLiteral("candidate-%1").arg(kobayashi);
    QTRY_VERIFY_WITH_TIMEOUT(isShown(inWindow(*view, rowName)), kTimeout);
    QTest::qWait(300);
    saveScreenshot(*view, QStringLiteral("add_member_sheet"));
    click(view.get(), findItem(inWindow(*view, rowName), QStringLiteral("addButton")));
    // The row disappearing marks the end of the invitation, so the panel is not closed while the
    // request is still running.
    QTRY_VERIFY_WITH_TIMEOUT(!inWindow(*view, rowName), kTimeout);
    // This Escape closes only the add panel on top. The member list stays open beneath it, is read
    // once more below, and needs an Escape of its own.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    auto *header = root->property("viewModel").value<ChatScreenState *>()->header();
    QTRY_COMPARE_WITH_TIMEOUT(header->memberCount(), before + 1, kTimeout);
    // The open member list keeps the list it opened with.
    QCOMPARE(textOf(inWindow(*view, QStringLiteral("membersTitle"))),
             QStringLiteral("メンバー (%1人)").arg(before));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!openSheet(*view));

    // Leaving a room where the user is a plain member.
    auto member = openRoom(planning);
    QVERIFY(member);
    click(member.get(), findItem(member->rootObject(), QStringLiteral("actionMembers")));
    QTRY_VERIFY(openSheet(*member));
    QTRY_VERIFY(isShown(inWindow(*member, QStringLiteral("leaveButton"))));
    QVERIFY(!isShown(inWindow(*member, QStringLiteral("addMemberButton"))));
    click(member.get(), inWindow(*member, QStringLiteral("leaveButton")));
    // The leave button only asks; nothing is sent until the confirmation is clicked. After that
    // the sheet closes and the conversation underneath reports the result.
    QTRY_VERIFY(isShown(inWindow(*member, QStringLiteral("confirmButton"))));
    click(member.get(), inWindow(*member, QStringLiteral("confirmButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!openSheet(*member), kTimeout);
    QTRY_COMPARE(textOf(findItem(member->rootObject(), QStringLiteral("snackbarText"))),
                 QStringLiteral("グループから脱退しました"));
}

// The class has Q_OBJECT inside a .cpp file, so its moc output must be included after the class
// definition, as the next line does.
TAMIRO_TEST_MAIN_GUI(RoomAdminUiTest)
#include "tst_room_admin_ui.moc"
