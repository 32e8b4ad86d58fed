// The whole conversation screen with the real QML, view-model and services against an
// in-process devserver: the demo tenant's busiest room, the wide and narrow headers, sending
// from the composer, drafts shown again after a room switch and after a restart, and closing
// and opening screens one after another in one process.

#include "account_test_support.h"
#include "qml_test_support.h"
#include "test_main.h"

#include "dev_server.h"
#include "test_mode.h"

#include "platform/preferences/preferences_store.h"
#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline_model.h"

#include <QTemporaryDir>

using namespace tamiro;
using namespace tamiro::test;

namespace {

constexpr int devTeamRoom = 2; // 開発チーム: mentions, quote, pin, poll, files, bot, unread
constexpr int chatRoom = 3;    // 雑談

ChatScreenState *stateOf(QQuickView &view)
{
    return view.rootObject()->property("viewModel").value<ChatScreenState *>();
}

QQuickItem *timeline(QQuickView &view)
{
    return findItem(view.rootObject(), QStringLiteral("timeline"));
}

bool loaded(QQuickView &view)
{
    ChatScreenState *state = stateOf(view);
    return state && !state->loading() && state->timeline()->rowCount() > 0;
}

QQuickItem *composerField(QQuickView &view)
{
    return findItem(view.rootObject(), QStringLiteral("composerField"));
}

// Leaving the room: the screen goes, and with it its composer (which writes its draft).
void closeScreen(std::unique_ptr<QQuickView> &view)
{
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class ChatScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void busyConversation();
    void narrowHeaderHasBackAndMenu();
    void dialogsAndMenuOpenFromTheScreen();
    void composerSendsIntoTheTimeline();
    void draftIsShownAgainAfterARoomSwitch();
    void storedDraftIsShownAfterARestart();
    void failedActionShowsItsNotice();
    // Every room switch closes one screen and opens another in the same process.
    void screensOpenAndCloseRepeatedly();

private:
    std::unique_ptr<QQuickView> openRoom(int roomId, QSize size, int messageId = 0);

    devserver::DevServer m_server;
    // The preferences file of this run (drafts), in place of the user's own.
    QTemporaryDir m_preferencesDir;
    QString m_preferencesPath;
    std::shared_ptr<QHash<QString, QString>> m_store = std::make_shared<QHash<QString, QString>>();
    std::unique_ptr<ProviderContainer> m_container;
};

void ChatScreenTest::initTestCase()
{
    QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
    m_store->insert(TokenStorage::tokenKey, m_server.issueToken("hina.sato@example.jp"));
    m_store->insert(TokenStorage::tenantKey, QStringLiteral("acme"));
    QVERIFY(m_preferencesDir.isValid());
    m_preferencesPath = m_preferencesDir.filePath(QStringLiteral("preferences.ini"));
    std::vector<Override> overrides = accountOverrides(
        m_server.origin(), m_store, std::make_shared<testing::FakeSignInBrowser>());
    overrides.push_back(preferencesStoreProvider.overrideWith([path = m_preferencesPath](Ref) {
        return std::shared_ptr<PreferencesStore>(std::make_shared<SettingsPreferencesStore>(path));
    }));
    m_container = std::make_unique<ProviderContainer>(std::move(overrides));
    // Screens made by QML reach the services through the application scope.
    AppScope::setContainer(m_container.get());
    m_container->read(authStateProvider);
    QTRY_COMPARE_WITH_TIMEOUT(m_container->read(currentTenantCodeProvider),
                              std::optional<QString>("acme"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_container->read(authStateProvider).value().has_value(), 15000);
}

void ChatScreenTest::cleanupTestCase()
{
    AppScope::setContainer(nullptr);
}

std::unique_ptr<QQuickView> ChatScreenTest::openRoom(int roomId, QSize size, int messageId)
{
    auto view = loadView(
        QStringLiteral("screens/chat/ChatScreen.qml"),
        {{QStringLiteral("roomId"), roomId}, {QStringLiteral("messageId"), messageId}}, size);
    if (!view)
        return nullptr;
    view->requestActivate();
    if (!QTest::qWaitForWindowActive(view.get()))
        return nullptr;
    if (!QTest::qWaitFor([&] { return loaded(*view); }, 20000))
        return nullptr;
    return view;
}

void ChatScreenTest::busyConversation()
{
    auto view = openRoom(devTeamRoom, {1280, 900});
    QVERIFY(view);
    ChatScreenState *state = stateOf(*view);
    QQuickItem *root = view->rootObject();
    QTRY_VERIFY_WITH_TIMEOUT(state->header()->roomDetailAvailable(), 10000);
    QVERIFY(state->header()->wide());
    QCOMPARE(textOf(findItem(root, QStringLiteral("headerTitle"))), QStringLiteral("# 開発チーム"));
    QVERIFY(isShown(findItem(root, QStringLiteral("actionTasks"))));
    QVERIFY(isShown(findItem(root, QStringLiteral("actionMembers"))));
    QVERIFY(isShown(findItem(root, QStringLiteral("actionSettings"))));
    QVERIFY(!isShown(findItem(root, QStringLiteral("backButton"))));
    QVERIFY(!isShown(findItem(root, QStringLiteral("menuButton"))));

    // Row 0 (the newest message) is drawn at the bottom of the list.
    QQuickItem *list = timeline(*view);
    QTRY_VERIFY(!findItems(list, QStringLiteral("messageBubble")).isEmpty() ||
                !findItems(list, QStringLiteral("systemLine")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(isShown(findItem(root, QStringLiteral("dividerText"))), 10000);
    QTest::qWait(300); // images and fonts settle
    saveScreenshot(*view, QStringLiteral("chat_screen_busy"));

    // Further up: the older part of the room.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QTest::qWait(300);
    saveScreenshot(*view, QStringLiteral("chat_screen_busy_older"));

    // The pinned message, the poll and the attachments of the room.
    for (const TimelineModel::Role role :
         {TimelineModel::IsPinnedRole, TimelineModel::PollRole, TimelineModel::AttachmentsRole}) {
        TimelineModel *model = state->timeline();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QVariant value = model->data(model->index(r, 0), role);
            const bool has = role == TimelineModel::IsPinnedRole ? value.toBool()
                             : role == TimelineModel::AttachmentsRole
                                 ? !value.toList().isEmpty()
                                 : value.isValid() && !value.isNull();
            if (!has)
                continue;
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, r),
                                      Q_ARG(int, 1 /* ListView.Center */));
            QTest::qWait(role == TimelineModel::AttachmentsRole ? 1500 : 300);
            saveScreenshot(*view, QStringLiteral("chat_screen_role_%1").arg(int(role)));
            break;
        }
    }
    // An attachment image comes through with the bearer token.
    bool imageReady = false;
    for (QQuickItem *image : findItems(list, QStringLiteral("authorizedImage")))
        imageReady = imageReady || image->property("status").toInt() == 3 /* Ready */;
    QVERIFY(imageReady);

    // Hovering a bubble floats its action bar; the six-emoji palette opens from it.
    QQuickItem *bubble = nullptr;
    for (QQuickItem *candidate : findItems(list, QStringLiteral("messageBubble"))) {
        const QRectF r = candidate->mapRectToItem(list, candidate->boundingRect());
        if (r.top() > 40 && r.bottom() < list->height())
            bubble = candidate;
    }
    QVERIFY(bubble);
    const QPointF at = bubble->mapToScene(QPointF(bubble->width() / 2, 20));
    QTest::mouseMove(view.get(), at.toPoint());
    QTRY_VERIFY(findItem(bubble, QStringLiteral("actionBar")));
    QQuickItem *react = findItem(bubble, QStringLiteral("actReaction"));
    QTest::mouseClick(
        view.get(), Qt::LeftButton, {},
        react->mapToScene(QPointF(react->width() / 2, react->height() / 2)).toPoint());
    QTRY_VERIFY(isShown(findItem(bubble, QStringLiteral("reactionPalette"))));
    saveScreenshot(*view, QStringLiteral("chat_screen_palette"));
}

void ChatScreenTest::narrowHeaderHasBackAndMenu()
{
    auto view = openRoom(devTeamRoom, {700, 800});
    QVERIFY(view);
    ChatScreenState *state = stateOf(*view);
    QQuickItem *root = view->rootObject();
    QTRY_VERIFY(!state->header()->wide());
    QTRY_VERIFY_WITH_TIMEOUT(state->header()->roomDetailAvailable(), 10000);
    QVERIFY(isShown(findItem(root, QStringLiteral("backButton"))));
    QVERIFY(isShown(findItem(root, QStringLiteral("menuButton"))));
    QVERIFY(findItem(root, QStringLiteral("menuButton"))->isEnabled());
    QVERIFY(!isShown(findItem(root, QStringLiteral("actionTasks"))));
    QCOMPARE(textOf(findItem(root, QStringLiteral("headerTitle"))), QStringLiteral("開発チーム"));
    QVERIFY(textOf(findItem(root, QStringLiteral("subtitle")))
                .startsWith(QStringLiteral("グループチャット (")));
    saveScreenshot(*view, QStringLiteral("chat_screen_narrow"));
}

// The header menu, the poll dialog and the shortcuts help are made the first time they are
// asked for: each still opens from the live screen, and a second time the same one.
void ChatScreenTest::dialogsAndMenuOpenFromTheScreen()
{
    auto view = openRoom(devTeamRoom, {700, 800});
    QVERIFY(view);
    ChatScreenState *state = stateOf(*view);
    QQuickItem *root = view->rootObject();
    QTRY_VERIFY_WITH_TIMEOUT(state->header()->roomDetailAvailable(), 10000);
    QTRY_VERIFY(loaded(*view));

    // The narrow header's menu lists the room's entries.
    QQuickItem *header = findItem(root, QStringLiteral("chatHeader"));
    QVERIFY(header);
    QCOMPARE(header->property("menu").value<QObject *>(), nullptr);
    QQuickItem *menuButton = findItem(root, QStringLiteral("menuButton"));
    QTest::mouseClick(
        view.get(), Qt::LeftButton, {},
        menuButton->mapToScene(QPointF(menuButton->width() / 2, menuButton->height() / 2))
            .toPoint());
    QObject *menu = header->property("menu").value<QObject *>();
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    QVERIFY(findItem(view->contentItem(), QStringLiteral("menuEntry_members")));
    QMetaObject::invokeMethod(menu, "close");
    QTRY_VERIFY(!menu->property("visible").toBool());

    // The poll dialog opens with an empty form, twice the same one.
    QVERIFY(QMetaObject::invokeMethod(root, "openPollDialog"));
    QObject *poll = root->property("pollDialog").value<QObject *>();
    QVERIFY(poll);
    QTRY_VERIFY(poll->property("opened").toBool());
    QVERIFY(isShown(findItem(view->contentItem(), QStringLiteral("pollDialogTitle"))));
    QMetaObject::invokeMethod(poll, "close");
    QTRY_VERIFY(!poll->property("visible").toBool());
    QVERIFY(QMetaObject::invokeMethod(root, "openPollDialog"));
    QCOMPARE(root->property("pollDialog").value<QObject *>(), poll);
    QTRY_VERIFY(poll->property("opened").toBool());
    QMetaObject::invokeMethod(poll, "close");
    QTRY_VERIFY(!poll->property("visible").toBool());

    // "/shortcuts" in the composer opens the help.
    QQuickItem *composer = findItem(root, QStringLiteral("composer"));
    QVERIFY(composer);
    QTRY_VERIFY(state->composer() && state->composer()->isDraftLoaded());
    QQuickItem *field = composerField(*view);
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(view.get(), QStringLiteral("/shortcuts"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTRY_VERIFY(composer->property("shortcutsDialog").value<QObject *>());
    QTRY_VERIFY(
        composer->property("shortcutsDialog").value<QObject *>()->property("opened").toBool());
}

void ChatScreenTest::composerSendsIntoTheTimeline()
{
    auto view = openRoom(devTeamRoom, {1280, 900});
    QVERIFY(view);
    ChatScreenState *state = stateOf(*view);
    const int before = state->timeline()->rowCount();
    QQuickItem *field = findItem(view->rootObject(), QStringLiteral("composerField"));
    QVERIFY(field);
    QTRY_VERIFY(state->composer() && state->composer()->isDraftLoaded());
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(view.get(), QStringLiteral("画面テストからの送信です"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(state->timeline()->rowCount(), before + 1, 15000);
    const QModelIndex newest = state->timeline()->index(0, 0);
    QCOMPARE(state->timeline()->data(newest, TimelineModel::IsOwnRole).toBool(), true);
    QVERIFY(state->timeline()
                ->data(newest, TimelineModel::BodyHtmlRole)
                .toString()
                .contains(QStringLiteral("画面テストからの送信です")));
    QTRY_COMPARE(field->property("text").toString(), QString());
    // The live event of the same message leaves one entry.
    QTest::qWait(500);
    QCOMPARE(state->timeline()->rowCount(), before + 1);
}

void ChatScreenTest::draftIsShownAgainAfterARoomSwitch()
{
    const QString draft = QStringLiteral("あとで続きを書く");
    auto view = openRoom(devTeamRoom, {1280, 900});
    QVERIFY(view);
    QTRY_VERIFY(stateOf(*view)->composer() && stateOf(*view)->composer()->isDraftLoaded());
    QQuickItem *field = composerField(*view);
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(view.get(), draft);
    QCOMPARE(field->property("text").toString(), draft);

    // To another room: the draft is in the preferences file, the other room's field is empty.
    closeScreen(view);
    QCOMPARE(SettingsPreferencesStore(m_preferencesPath)
                 .stringValue(QStringLiteral("tamiro-draft-room-%1").arg(devTeamRoom)),
             std::optional(draft));
    view = openRoom(chatRoom, {1280, 900});
    QVERIFY(view);
    QTRY_VERIFY(stateOf(*view)->composer() && stateOf(*view)->composer()->isDraftLoaded());
    QCOMPARE(composerField(*view)->property("text").toString(), QString());
    closeScreen(view);

    // Back again: the field shows what the composer holds, the cursor after it.
    view = openRoom(devTeamRoom, {1280, 900});
    QVERIFY(view);
    MessageComposerState *composer = stateOf(*view)->composer();
    QTRY_VERIFY(composer && composer->isDraftLoaded());
    field = composerField(*view);
    QCOMPARE(composer->text(), draft);
    QCOMPARE(field->property("text").toString(), draft);
    QCOMPARE(field->property("cursorPosition").toInt(), int(draft.size()));

    // Typing goes on after it, and Return sends what is on screen.
    const int before = stateOf(*view)->timeline()->rowCount();
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(view.get(), QStringLiteral("。"));
    QCOMPARE(composer->text(), draft + QStringLiteral("。"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(*view)->timeline()->rowCount(), before + 1, 15000);
    QVERIFY(stateOf(*view)
                ->timeline()
                ->data(stateOf(*view)->timeline()->index(0, 0), TimelineModel::BodyHtmlRole)
                .toString()
                .contains(draft + QStringLiteral("。")));
    QTRY_COMPARE(field->property("text").toString(), QString());
    closeScreen(view);
    QCOMPARE(SettingsPreferencesStore(m_preferencesPath)
                 .stringValue(QStringLiteral("tamiro-draft-room-%1").arg(devTeamRoom)),
             std::nullopt);
}

void ChatScreenTest::storedDraftIsShownAfterARestart()
{
    // A draft an earlier run left in the preferences file.
    const QString draft = QStringLiteral("前回の下書き\n二行目");
    SettingsPreferencesStore(m_preferencesPath)
        .setString(QStringLiteral("tamiro-draft-room-%1").arg(chatRoom), draft);

    auto view = openRoom(chatRoom, {1280, 900});
    QVERIFY(view);
    MessageComposerState *composer = stateOf(*view)->composer();
    QTRY_VERIFY(composer && composer->isDraftLoaded());
    QQuickItem *field = composerField(*view);
    QCOMPARE(field->property("text").toString(), draft);
    QCOMPARE(composer->text(), draft);
    saveScreenshot(*view, QStringLiteral("chat_screen_stored_draft"));
    // Showing it is no edit: the stored draft stays as it was.
    closeScreen(view);
    QCOMPARE(SettingsPreferencesStore(m_preferencesPath)
                 .stringValue(QStringLiteral("tamiro-draft-room-%1").arg(chatRoom)),
             std::optional(draft));
}

// A failing action's notice reaches the screen's snackbar, with its prefix.
void ChatScreenTest::failedActionShowsItsNotice()
{
    auto view = openRoom(devTeamRoom, {1280, 900});
    QVERIFY(view);
    ChatScreenState *state = stateOf(*view);
    QQuickItem *snackbar = findItem(view->rootObject(), QStringLiteral("snackbar"));
    QVERIFY(snackbar);
    QVERIFY(!isShown(snackbar));
    const qint64 newest =
        state->timeline()->index(0, 0).data(TimelineModel::MessageIdRole).toLongLong();
    const QString pin = QStringLiteral("/api/mobile/acme/messages/%1/pin").arg(newest);
    m_server.testMode().failPath(pin, 500);
    state->togglePin(newest);
    QTRY_VERIFY_WITH_TIMEOUT(isShown(snackbar), 10000);
    QVERIFY(textOf(findItem(snackbar, QStringLiteral("snackbarText")))
                .startsWith(QStringLiteral("ピン留めに失敗: ")));
    m_server.testMode().clearPath(pin);
}

void ChatScreenTest::screensOpenAndCloseRepeatedly()
{
    for (int round = 0; round < 4; ++round) {
        auto view = openRoom(devTeamRoom, {1280, 700});
        QVERIFY(view);
        ChatScreenState *state = stateOf(*view);
        QTRY_VERIFY_WITH_TIMEOUT(state->header()->roomDetailAvailable(), 10000);
        // A send per screen: the path whose request once outlived a freed body text.
        const int before = state->timeline()->rowCount();
        state->send(QStringLiteral("部屋の切り替え %1").arg(round));
        QTRY_COMPARE_WITH_TIMEOUT(state->timeline()->rowCount(), before + 1, 15000);
        // Scroll to the oldest end so that older pages and their rows come and go.
        QQuickItem *list = timeline(*view);
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTest::qWait(200);
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

TAMIRO_TEST_MAIN_GUI(ChatScreenTest)
#include "tst_chat_screen.moc"
