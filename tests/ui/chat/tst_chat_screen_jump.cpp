// A jump to a message in the conversation screen (real QML, view-model and services against an
// in-process devserver): the jumped-to row must be on screen and highlighted, also when the jump
// lands near the oldest loaded row and the next older page is inserted above it meanwhile.

#include "account_test_support.h"
#include "qml_test_support.h"
#include "test_main.h"

#include "dev_server.h"

#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "providers/service_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline_model.h"
#include "services/mobile_api_service.h"

#include <QCoroTask>

using namespace tamiro;
using namespace tamiro::test;

namespace {

constexpr int devTeamRoom = 2; // 開発チーム: over a hundred messages, three pages

ChatScreenState *stateOf(QQuickView &view)
{
    return view.rootObject()->property("viewModel").value<ChatScreenState *>();
}

bool loaded(QQuickView &view)
{
    ChatScreenState *state = stateOf(view);
    return state && !state->loading() && state->timeline()->rowCount() > 0;
}

// The drawn row of a message, or null while it is not drawn.
QQuickItem *rowOf(QQuickItem *list, qint64 messageId)
{
    QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *item : content->childItems()) {
        const QVariant id = item->property("messageId");
        if (id.isValid() && id.toLongLong() == messageId && item->isVisible())
            return item;
    }
    return nullptr;
}

// Wholly inside the list's viewport.
bool inView(QQuickItem *list, QQuickItem *row)
{
    if (!row)
        return false;
    const QRectF r = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
    return r.top() >= -0.5 && r.bottom() <= list->height() + 0.5;
}

bool highlightLit(QQuickItem *row)
{
    QQuickItem *highlight = row ? findItem(row, QStringLiteral("highlight")) : nullptr;
    if (!highlight)
        return false;
    // The colour animation may end a rounding step away from its target.
    const QColor c = highlight->property("color").value<QColor>();
    return qAbs(c.red() - 0xFF) <= 1 && qAbs(c.green() - 0xF4) <= 1 && qAbs(c.blue() - 0xC7) <= 1 &&
           c.alpha() >= 254;
}

} // namespace

class ChatScreenJumpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void jumpKeepsTheRowInView_data();
    void jumpKeepsTheRowInView();

private:
    std::unique_ptr<QQuickView> openRoom(int roomId, QSize size);
    MessagePage page(std::optional<qint64> beforeId);

    devserver::DevServer m_server;
    std::shared_ptr<QHash<QString, QString>> m_store = std::make_shared<QHash<QString, QString>>();
    std::unique_ptr<ProviderContainer> m_container;
};

void ChatScreenJumpTest::initTestCase()
{
    QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
    m_store->insert(TokenStorage::tokenKey, m_server.issueToken("hina.sato@example.jp"));
    m_store->insert(TokenStorage::tenantKey, QStringLiteral("acme"));
    m_container = std::make_unique<ProviderContainer>(accountOverrides(
        m_server.origin(), m_store, std::make_shared<testing::FakeSignInBrowser>()));
    // Screens made by QML reach the services through the application scope.
    AppScope::setContainer(m_container.get());
    m_container->read(authStateProvider);
    QTRY_COMPARE_WITH_TIMEOUT(m_container->read(currentTenantCodeProvider),
                              std::optional<QString>("acme"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_container->read(authStateProvider).value().has_value(), 15000);
}

void ChatScreenJumpTest::cleanupTestCase()
{
    AppScope::setContainer(nullptr);
}

std::unique_ptr<QQuickView> ChatScreenJumpTest::openRoom(int roomId, QSize size)
{
    auto view = loadView(QStringLiteral("screens/chat/ChatScreen.qml"),
                         {{QStringLiteral("roomId"), roomId}}, size);
    if (!view)
        return nullptr;
    view->requestActivate();
    if (!QTest::qWaitForWindowActive(view.get()))
        return nullptr;
    if (!QTest::qWaitFor([&] { return loaded(*view); }, 20000))
        return nullptr;
    return view;
}

MessagePage ChatScreenJumpTest::page(std::optional<qint64> beforeId)
{
    const auto api = m_container->read(mobileApiProvider);
    return QCoro::waitFor(api->fetchMessages(QStringLiteral("acme"), devTeamRoom, beforeId));
}

void ChatScreenJumpTest::jumpKeepsTheRowInView_data()
{
    // Which page the target is on (0 = the newest, already loaded) and where in that page
    // (0 = its oldest message, which puts the list at the top of what is loaded).
    QTest::addColumn<int>("pagesBack");
    QTest::addColumn<int>("indexInPage");
    QTest::newRow("oldest loaded row") << 0 << 0;
    QTest::newRow("oldest row of the next page") << 1 << 0;
    QTest::newRow("middle of the next page") << 1 << 25;
}

void ChatScreenJumpTest::jumpKeepsTheRowInView()
{
    QFETCH(int, pagesBack);
    QFETCH(int, indexInPage);

    MessagePage targetPage = page(std::nullopt);
    int rowsUpToTargetPage = int(targetPage.messages().size());
    for (int i = 0; i < pagesBack; ++i) {
        targetPage = page(targetPage.messages().first().id());
        rowsUpToTargetPage += int(targetPage.messages().size());
    }
    QVERIFY(targetPage.messages().size() > indexInPage);
    const qint64 target = targetPage.messages().at(indexInPage).id();
    // Landing on the oldest loaded row asks for the page before it.
    const bool olderPageFollows = indexInPage == 0 && targetPage.hasMore();

    auto view = openRoom(devTeamRoom, {1280, 700});
    QVERIFY(view);
    ChatScreenState *state = stateOf(*view);
    TimelineModel *model = state->timeline();
    QQuickItem *list = findItem(view->rootObject(), QStringLiteral("timeline"));
    QVERIFY(list);
    QCOMPARE(model->rowCount(), int(page(std::nullopt).messages().size()));
    // Long enough for the checks below also in a slow (sanitizer) build, where fetching the
    // older page and bringing the row into view can outlast the product's two seconds; it is
    // cut short below.
    state->setProperty("highlightDuration", 60000);
    QCOMPARE(state->property("highlightDuration").toInt(), 60000);

    view->rootObject()->setProperty("messageId", int(target));
    QTRY_COMPARE_WITH_TIMEOUT(state->highlightedMessageId(), std::optional<qint64>(target), 15000);

    // Wait until that page is in, so that its insertion above had its chance to move the row.
    if (olderPageFollows)
        QTRY_VERIFY_WITH_TIMEOUT(model->rowCount() > rowsUpToTargetPage, 15000);
    else
        QCOMPARE(model->rowCount(), rowsUpToTargetPage);
    QTRY_VERIFY_WITH_TIMEOUT(!state->loadingOlder(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(inView(list, rowOf(list, target)), 5000);
    // A row made after the jump lights up over its colour animation.
    QTRY_VERIFY_WITH_TIMEOUT(highlightLit(rowOf(list, target)), 5000);
    QCOMPARE(
        findItem(rowOf(list, target), QStringLiteral("highlight"))->property("radius").toReal(),
        6.0);
    // And it stays there: nothing else still in flight moves it out of view.
    QTest::qWait(600);
    QVERIFY(!state->loadingOlder());
    QVERIFY(inView(list, rowOf(list, target)));
    saveScreenshot(*view, QStringLiteral("chat_screen_jump_%1_%2").arg(pagesBack).arg(indexInPage));

    // Once the highlight is over, the list no longer holds on to the row.
    state->setProperty("highlightDuration", 200);
    QTRY_COMPARE_WITH_TIMEOUT(state->highlightedMessageId(), std::optional<qint64>(), 5000);
    QCOMPARE(list->property("anchoredRow").toInt(), -1);
}

TAMIRO_TEST_MAIN_GUI(ChatScreenJumpTest)
#include "tst_chat_screen_jump.moc"
