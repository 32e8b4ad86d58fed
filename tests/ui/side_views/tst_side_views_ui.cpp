// A room's side views with the real QML offscreen against the devserver: the task list (an
// overdue task in red, the filter, a tick, adding a task with a due date through the picker),
// the pinned list (a tap goes back to the message) and the file list (a tap opens the file).
// Screenshots land in <build>/screenshots/.

#include "qml_test_support.h"
#include "signed_in_container.h"
#include "test_main.h"

#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "routing/router.h"
#include "routing/router_provider.h"
#include "screens/files/room_files_screen_state.h"
#include "screens/pinned/pinned_screen_state.h"
#include "screens/tasks/task_list_screen_state.h"

#include <QQuickWindow>
#include <QSignalSpy>

using namespace tamiro;
using namespace tamiro::test;
using namespace tamiro::testing;

namespace {

// Each screen gets this as its roomId. The "/rooms/2" paths in pinned() spell the same number out,
// so the two have to change together.
constexpr int devTeam = 2;

// An item has its size and its place within its parent (layouts place items on a polish).
bool laidOut(QQuickItem *item)
{
    // Null is accepted so that QTRY_VERIFY can poll for an item that does not exist yet.
    if (!item || item->width() <= 0 || item->height() <= 0)
        return false;
    const QRectF inParent(item->position(), item->size());
    // Only the centre has to lie within the parent: a 40x40 item at (240, 0) has its centre at
    // (260, 20), inside a 280x40 parent. A parent still at 0x0 contains no point, so its children
    // count as not laid out. An item without a parent passes on its size alone.
    return !item->parentItem() ||
           QRectF(QPointF(), item->parentItem()->size()).contains(inParent.center());
}

// Items in popups live in the window's overlay, beside the screen: search the whole window.
QQuickItem *inWindow(QQuickView &view, const QString &name)
{
    return findItem(view.contentItem(), name);
}

// Takes the first tile whose title matches exactly, or nullptr. The tests look tiles up again
// after a reload instead of keeping the pointer, since a new list may come with new tiles.
QQuickItem *tileTitled(QQuickView &view, const QString &title)
{
    for (QQuickItem *tile : findItems(view.contentItem(), "taskTile")) {
        if (tile->property("title").toString() == title)
            return tile;
    }
    return nullptr;
}

// The value is nullptr when the root has no viewModel or it is not a State, so callers check it
// before use.
template <typename State> State *stateOf(QQuickView &view)
{
    return view.rootObject()->property("viewModel").value<State *>();
}

} // namespace

class TstSideViewsUi : public QObject {
    Q_OBJECT

private slots:
    // One server and one container serve all the tests, which Qt Test runs in the order of their
    // declaration. Nothing is reset between them: the task ticked and the task added in tasks()
    // are still on the server for pinned() and files().
    void initTestCase()
    {
        m_server = startDevServer();
        m_c = signedInContainer(*m_server);
        AppScope::setContainer(m_c.get());
    }
    // The scope was given a bare pointer, so it is cleared before m_c is destroyed with this
    // object.
    void cleanupTestCase() { AppScope::setContainer(nullptr); }

    void tasks();
    void pinned();
    void files();

private:
    // Gives the caller a screen loaded on its own, not through the router, or nullptr on failure.
    // Because of that a change of the router's location does not swap the screen away, and the
    // tests read the location from the same router the screen was handed.
    std::unique_ptr<QQuickView> open(const QString &path)
    {
        auto view =
            loadView(path,
                     {{"roomId", devTeam},
                      {"router", QVariant::fromValue<QObject *>(m_c->read(routerProvider).get())}},
                     {760, 640});
        // A view that failed to load skips the wait and is returned as nullptr below; a window
        // that never gets exposed gives nullptr too. One QVERIFY in the caller covers both cases.
        if (view && !QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

    // Declared before the container and therefore destroyed after it, so the container never
    // outlives the server it talks to.
    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<ProviderContainer> m_c;
};

void TstSideViewsUi::tasks()
{
    auto view = open("screens/tasks/TaskListScreen.qml");
    QVERIFY(view);
    auto *state = stateOf<TaskListScreenState>(*view);
    QVERIFY(state);
    // The tiles arrive with the server's answer, hence the wait. The starting filter lets three
    // tasks through, "all" shows five.
    QTRY_COMPARE_WITH_TIMEOUT(findItems(view->contentItem(), "taskTile").size(), 3, kTimeout);

    // The overdue task's due time is red and semi-bold; the others grey.
    QQuickItem *overdue = tileTitled(*view, "ログイン画面の文言修正");
    QVERIFY(overdue);
    QCOMPARE(findItem(overdue, "dueText")->property("color").value<QColor>(), QColor("#DC2626"));
    QQuickItem *later = tileTitled(*view, "リリースノート作成");
    QVERIFY(findItem(later, "dueText")->property("color").value<QColor>() != QColor("#DC2626"));
    QCOMPARE(textOf(findItem(overdue, "assigneeName")), QStringLiteral("田中 蓮"));
    saveScreenshot(*view, "tasks");

    // The state takes the new filter within the click and is compared at once; the tiles get time
    // to follow.
    click(view.get(), inWindow(*view, "segment-all"));
    QCOMPARE(state->filter(), QStringLiteral("all"));
    QTRY_COMPARE_WITH_TIMEOUT(findItems(view->contentItem(), "taskTile").size(), 5, kTimeout);

    // A tick: nothing changes until the reloaded list arrives, then it is struck through.
    later = tileTitled(*view, "リリースノート作成");
    click(view.get(), findItem(later, "statusButton"));
    // The lookup sits inside the macro, so each poll reads the tile of the current list.
    QTRY_VERIFY_WITH_TIMEOUT(tileTitled(*view, "リリースノート作成")->property("done").toBool(),
                             kTimeout);
    QVERIFY(findItem(tileTitled(*view, "リリースノート作成"), "taskTitle")
                ->property("font")
                .value<QFont>()
                .strikeOut());
    saveScreenshot(*view, "tasks_all");

    // Adding a task due tomorrow.
    click(view.get(), inWindow(*view, "addTaskButton"));
    QTRY_VERIFY(isShown(inWindow(*view, "createButton")));
    QCOMPARE(textOf(inWindow(*view, "dueChoice")), QStringLiteral("期限なし"));
    QVERIFY(!isShown(inWindow(*view, "clearDue")));
    // "titleField" is the outer control; the text goes into the "input" item within it, which is
    // what has to be clicked for the focus.
    QQuickItem *titleField = findItem(inWindow(*view, "titleField"), "input");
    click(view.get(), titleField);
    typeText(view.get(), QStringLiteral("デモの準備"));
    QCOMPARE(titleField->property("text").toString(), QStringLiteral("デモの準備"));

    click(view.get(), inWindow(*view, "dueRow"));
    QTRY_VERIFY(isShown(inWindow(*view, "dateStep")));
    const QDate today = QDate::currentDate();
    // On 15 June this is the 13th, in the month on show, and its cell must be disabled. On the 1st
    // or 2nd it falls into the previous month, whose page is not open, so the check is skipped.
    const QDate tooEarly = today.addDays(-2);
    if (tooEarly.month() == today.month()) {
        QQuickItem *early = inWindow(*view, QStringLiteral("day-%1-%2-%3")
                                                .arg(tooEarly.year())
                                                .arg(tooEarly.month())
                                                .arg(tooEarly.day()));
        QVERIFY(early && !early->isEnabled());
    }
    const QDate tomorrow = today.addDays(1);
    // The picker opens on today's month. On 30 June tomorrow is 1 July and the page has to be
    // turned first; on 15 June the day is already there.
    if (tomorrow.month() != today.month())
        click(view.get(), inWindow(*view, "nextMonth"));
    // Month and day are not zero-padded: 1 July 2025 is "day-2025-7-1".
    const QString dayName = QStringLiteral("day-%1-%2-%3")
                                .arg(tomorrow.year())
                                .arg(tomorrow.month())
                                .arg(tomorrow.day());
    // The grid lays its days out on the next polish: wait until the day has its place.
    QTRY_VERIFY(laidOut(inWindow(*view, dayName)));
    click(view.get(), inWindow(*view, dayName));
    QTRY_VERIFY(inWindow(*view, dayName)->property("chosen").toBool());
    saveScreenshot(*view, "tasks_date_picker");
    // The first OK only moves from the date step to the time step; the second one closes the
    // picker and sets the due time.
    click(view.get(), inWindow(*view, "pickerOk"));
    QTRY_VERIFY(isShown(inWindow(*view, "timeStep")));
    saveScreenshot(*view, "tasks_time_picker");
    click(view.get(), inWindow(*view, "pickerOk"));
    QTRY_VERIFY(!isShown(inWindow(*view, "timeStep")));
    // Only the date is compared, with the space that ends it, as in "2025/07/01 ". The test picks
    // no time itself, so the rest of the text is left open.
    QVERIFY2(textOf(inWindow(*view, "dueChoice"))
                 .startsWith(tomorrow.toString(QStringLiteral("yyyy/MM/dd "))),
             qPrintable(textOf(inWindow(*view, "dueChoice"))));
    QVERIFY(isShown(inWindow(*view, "clearDue")));
    // Kept with its time part, so that the comparison after the cancel would notice a changed time
    // as well.
    const QString chosenDue = textOf(inWindow(*view, "dueChoice"));

    // Another day, then the time picker cancelled: the due time stays as it was.
    click(view.get(), inWindow(*view, "dueRow"));
    QTRY_VERIFY(isShown(inWindow(*view, "dateStep")));
    // No day is clicked in this pass: the date step is confirmed as it opened, and the cancel on
    // the time step must still leave the whole choice untouched.
    click(view.get(), inWindow(*view, "pickerOk"));
    QTRY_VERIFY(isShown(inWindow(*view, "timeStep")));
    click(view.get(), inWindow(*view, "pickerCancel"));
    QTRY_VERIFY(!isShown(inWindow(*view, "timeStep")));
    QCOMPARE(textOf(inWindow(*view, "dueChoice")), chosenDue);
    // The ✕ clears it.
    click(view.get(), inWindow(*view, "clearDue"));
    QCOMPARE(textOf(inWindow(*view, "dueChoice")), QStringLiteral("期限なし"));
    QVERIFY(!isShown(inWindow(*view, "clearDue")));
    // And chosen once more (the picker starts from today again).
    click(view.get(), inWindow(*view, "dueRow"));
    QTRY_VERIFY(isShown(inWindow(*view, "dateStep")));
    if (tomorrow.month() != today.month())
        click(view.get(), inWindow(*view, "nextMonth"));
    QTRY_VERIFY(laidOut(inWindow(*view, dayName)));
    click(view.get(), inWindow(*view, dayName));
    click(view.get(), inWindow(*view, "pickerOk"));
    QTRY_VERIFY(isShown(inWindow(*view, "timeStep")));
    click(view.get(), inWindow(*view, "pickerOk"));
    QTRY_VERIFY(textOf(inWindow(*view, "dueChoice"))
                    .startsWith(tomorrow.toString(QStringLiteral("yyyy/MM/dd "))));
    saveScreenshot(*view, "tasks_create_dialog");

    click(view.get(), inWindow(*view, "createButton"));
    QTRY_VERIFY_WITH_TIMEOUT(tileTitled(*view, "デモの準備"), kTimeout);
    // A text here shows that the due time chosen in the dialog went along with the new task.
    QVERIFY(!textOf(findItem(tileTitled(*view, "デモの準備"), "dueText")).isEmpty());
    QTRY_VERIFY(!inWindow(*view, "createButton"));
    // The filter is still "all", so the five tiles from before plus the new one make six.
    QCOMPARE(findItems(view->contentItem(), "taskTile").size(), 6);
}

void TstSideViewsUi::pinned()
{
    auto view = open("screens/pinned/PinnedScreen.qml");
    QVERIFY(view);
    QTRY_COMPARE_WITH_TIMEOUT(findItems(view->contentItem(), "pinnedCard").size(), 1, kTimeout);
    QQuickItem *card = findItems(view->contentItem(), "pinnedCard").first();
    QCOMPARE(textOf(findItem(card, "authorName")), QStringLiteral("高橋 結衣"));
    QVERIFY(!textOf(findItem(card, "pinnedText")).isEmpty());
    saveScreenshot(*view, "pinned");

    // The router is put on the pinned list first, so that "/rooms/2" afterwards can only come from
    // the tap.
    m_c->read(routerProvider)->go("/rooms/2/pinned");
    click(view.get(), card);
    QCOMPARE(m_c->read(routerProvider)->location(), QStringLiteral("/rooms/2"));
    // The tap leaves the message to focus in this provider for the room to pick up. The test asks
    // only that one is set, not which.
    QVERIFY(m_c->read(pendingFocusMessageProvider).has_value());
    // The tap has already led to "/rooms/2"; without going back here, the check after the back
    // button would pass even if the button did nothing.
    m_c->read(routerProvider)->go("/rooms/2/pinned");
    click(view.get(), inWindow(*view, "backButton"));
    QCOMPARE(m_c->read(routerProvider)->location(), QStringLiteral("/rooms/2"));
}

void TstSideViewsUi::files()
{
    auto view = open("screens/files/RoomFilesScreen.qml");
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(findItems(view->contentItem(), "fileRow").size() >= 3, kTimeout);
    saveScreenshot(*view, "files");

    // The signal belongs to the QML root and is unknown to QQuickItem, so it is connected by its
    // signature as text. The spy has to exist before the click, or the signal is missed.
    QSignalSpy opened(view->rootObject(), SIGNAL(attachmentOpened(QString, QString, QString)));
    QQuickItem *row = findItems(view->contentItem(), "fileRow").first();
    click(view.get(), row);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().at(0).toString(), textOf(findItem(row, "fileName")));
    // The third argument is the file's URL, which must lie under the signed-in company's part of
    // the API.
    QVERIFY(opened.first().at(2).toString().contains("/api/mobile/acme/attachments/"));
}

TAMIRO_TEST_MAIN_GUI(TstSideViewsUi)
#include "tst_side_views_ui.moc"
