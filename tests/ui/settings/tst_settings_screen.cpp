// The notification settings page offscreen against the devserver: the stored switches, a
// flip that is saved (and what is sent), a refused save that puts the switch back, the
// do-not-disturb row with its periods and end time, and screenshots in and out of it.

#include "models/app_user.h"
#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "providers/provider_container.h"
#include "providers/version_providers.h"
#include "qml_test_support.h"
#include "screens/settings/dnd_tile_state.h"
#include "screens/settings/notification_settings_screen_state.h"
#include "services/auth_state_notifier.h"
#include "signed_in_container.h"
#include "test_main.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace tamiro;
using namespace tamiro::testing;
using namespace tamiro::test;

namespace {

// The tests use this one path to delay or fail a save and to look up what was sent, so a delay, a
// failure and a count all refer to the same request.
const QString kSettingsPath = QStringLiteral("/api/mobile/acme/notification-settings");

} // namespace

// One devserver serves the whole class, so a setting saved by one test is still stored for the
// next. The container, page and view-model are built again per test: most tests go through open(),
// while versionFooter loads the page itself and the untilMorning and endTimeSubtitle tests drive a
// DndTileState without QML.
class TestSettingsScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_server = startDevServer(); }
    // Qt Test runs this before every test and data row. The delay and the failure armed below are
    // not disarmed by the tests that set them; they end here.
    void init()
    {
        m_server->testMode().reset();
        m_server->testMode().clearRequests();
    }
    // The order matters: the page and its view-model go first because they use the container, then
    // the scope lets go of its pointer, and only then is the container destroyed. It also works
    // when a test opened nothing, and flipIsSavedAlone calls it midway.
    void cleanup()
    {
        m_view.reset();
        AppScope::setContainer(nullptr);
        m_container.reset();
    }

    void showsTheStoredSwitchesInOrder()
    {
        QVERIFY(open());
        struct Row {
            const char *key;
            QString title;
            bool on;
        };
        // The devserver's defaults for a user who changed nothing.
        const QList<Row> expected = {
            {"mobile_push_all", "すべての新着メッセージを通知 (モバイルのみ)", false},
            {"mention_email", "メンション (メール)", true},
            {"mention_push", "メンション (プッシュ)", true},
            {"dm_email", "DM (メール)", false},
            {"dm_push", "DM (プッシュ)", true},
            {"sound", "通知音", true},
            {"desktop", "デスクトップ通知", true},
        };
        const QVariantList rows = m_state->switches();
        QCOMPARE(rows.size(), expected.size());
        // Starting below zero lets a first row at y = 0 pass. The strict increase afterwards
        // proves the order on screen, which the order of the model's list alone would not.
        qreal lastY = -1;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QVariantMap row = rows[i].toMap();
            QCOMPARE(row.value("key").toString(), QString::fromLatin1(expected[i].key));
            QCOMPARE(row.value("title").toString(), expected[i].title);
            QQuickItem *item = rowItem(expected[i].key);
            QVERIFY(item);
            QCOMPARE(findItem(item, "switch")->property("checked").toBool(), expected[i].on);
            const qreal y = item->mapToScene(QPointF()).y();
            QVERIFY(y > lastY);
            lastY = y;
        }
        // Five characters are just the name, a space and the "v", so this holds for any version
        // number; versionFooter checks the full text.
        QCOMPARE(textOf(findItem(root(), "versionFooter")).left(5), QStringLiteral("タミロ v"));
        QCOMPARE(textOf(findItem(root(), "dndSubtitle")),
                 QStringLiteral("一定時間 push を 止めて 集中 / 休憩"));
        QTest::qWait(400); // the switches' knobs finish sliding for the picture
        saveScreenshot(*m_view, QStringLiteral("settings"));
    }

    // Only the flipped key is sent; every switch waits until the service answers, and the
    // stored value is what a later visit shows.
    void flipIsSavedAlone()
    {
        // The delay keeps the save in flight while the checks after the click run. It covers PUT
        // only, so loading the page is not slowed.
        m_server->testMode().delayPath(kSettingsPath, std::chrono::milliseconds(800), "PUT");
        QVERIFY(open());
        // The pointer is kept across the save, which relies on the row not being rebuilt when the
        // answer comes. After cleanup() it is dead, and the switch is looked up again.
        QQuickItem *toggle = findItem(rowItem("dm_email"), "switch");
        QVERIFY(!toggle->property("checked").toBool());

        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(toggle));
        // The switch shows the new value at once, while the request is still unanswered.
        QVERIFY(toggle->property("checked").toBool());
        QVERIFY(m_state->saving());
        for (const char *key : {"mobile_push_all", "mention_email", "dm_email", "desktop"})
            QVERIFY2(!findItem(rowItem(key), "switch")->isEnabled(), key);

        QTRY_VERIFY_WITH_TIMEOUT(!m_state->saving(), kTimeout);
        QVERIFY(toggle->property("checked").toBool());
        QVERIFY(toggle->isEnabled());
        const auto puts = m_server->testMode().requestsTo(kSettingsPath, "PUT");
        QCOMPARE(puts.size(), 1);
        // The whole object is compared, so any further key in the body would fail the test.
        QCOMPARE(QJsonDocument::fromJson(puts.first().body).object(),
                 (QJsonObject{{"dm_email", true}}));

        // A new visit (as after a restart) reads the stored value.
        cleanup();
        // cleanup() dropped the container, so open() signs in with a new one and no state of the
        // first visit's view-model is carried over.
        QVERIFY(open());
        QVERIFY(findItem(rowItem("dm_email"), "switch")->property("checked").toBool());
        // Back to the default for the other tests.
        m_state->toggle(QStringLiteral("dm_email"), false);
        // Waiting matters here: leaving earlier would tear the page down with the restoring save
        // still under way.
        QTRY_VERIFY_WITH_TIMEOUT(!m_state->saving(), kTimeout);
    }

    void refusedSaveRollsBack()
    {
        QVERIFY(open());
        // Armed after open() and for PUT only, so the page loads normally and just the save is
        // refused.
        m_server->testMode().failPath(kSettingsPath, 500, "PUT", QStringLiteral("保存できません"));
        QQuickItem *toggle = findItem(rowItem("sound"), "switch");
        QVERIFY(toggle->property("checked").toBool());

        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(toggle));
        QVERIFY(!toggle->property("checked").toBool());

        QQuickItem *snackbar = findItem(root(), "snackbarText");
        // The message is the only thing waited for. The checks after it run at once, so the switch
        // must already be back and enabled when the text appears.
        QTRY_VERIFY_WITH_TIMEOUT(textOf(snackbar).startsWith(QStringLiteral("保存失敗: ")),
                                 kTimeout);
        QVERIFY(toggle->property("checked").toBool());
        QVERIFY(!m_state->saving());
        QVERIFY(toggle->isEnabled());
    }

    void versionFooter_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("footer");
        QTest::newRow("package read") << true << "タミロ v1.0.2+63";
        // Without package information the footer is the bare name, with no "v" and no trailing
        // space.
        QTest::newRow("package unreadable") << false << "タミロ";
    }
    void versionFooter()
    {
        QFETCH(bool, known);
        QFETCH(QString, footer);
        std::optional<PackageInfo> package;
        if (known)
            package = PackageInfo{"1.0.2", "63"};
        // The override is given when the container is made, before the page can read the version.
        // This test does not use open(), so m_state stays null.
        m_container = signedInContainer(*m_server, sato, acme,
                                        {packageInfoProvider.overrideWithValue(package)});
        // As the shell opens it: the page makes its own view-model in the application's scope.
        AppScope::setContainer(m_container.get());
        m_view = loadView(QStringLiteral("screens/settings/NotificationSettingsScreen.qml"), {});
        QVERIFY(m_view);
        QTRY_COMPARE(textOf(findItem(root(), "versionFooter")), footer);
    }

    // The period ends at the next 08:00, in whole minutes rounded down: from 22:00:30 there are
    // 599.5 minutes left, giving 599. At exactly 08:00:00 the end is a day ahead, 24 * 60 = 1440,
    // not 0.
    void untilMorning_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("minutes");
        QTest::newRow("22:00:00") << QTime(22, 0, 0) << 600;
        QTest::newRow("22:00:30") << QTime(22, 0, 30) << 599;
        QTest::newRow("07:30:00, the same morning") << QTime(7, 30, 0) << 30;
        QTest::newRow("08:00:00, the next morning") << QTime(8, 0, 0) << 1440;
    }
    void untilMorning()
    {
        QFETCH(QTime, now);
        QFETCH(int, minutes);
        DndTileState state;
        const QDateTime at(QDate(2026, 12, 16), now);
        state.setClock([at] { return at; });
        // The label pins down which choice index 4 is, so a reordered list fails here and not with
        // a puzzling number of minutes. A shorter list gives an empty label, not a crash.
        QCOMPARE(state.choices().value(4).toMap().value("label").toString(),
                 QStringLiteral("明日まで"));
        QCOMPARE(state.minutesFor(4), minutes);
    }

    // Offsets count from a clock fixed at 13:00: 65 gives 14:05 and -1 gives 12:59, already over.
    // Zero does not mean "ends now" but a user with no end time at all.
    void endTimeSubtitle_data()
    {
        QTest::addColumn<int>("untilMinutesFromNow");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("inDnd");
        QTest::newRow("until 14:05") << 65 << "14:05 まで 通知をお休み中" << true;
        QTest::newRow("ended at 12:59") << -1 << "一定時間 push を 止めて 集中 / 休憩" << false;
        QTest::newRow("none") << 0 << "一定時間 push を 止めて 集中 / 休憩" << false;
    }
    void endTimeSubtitle()
    {
        QFETCH(int, untilMinutesFromNow);
        QFETCH(QString, subtitle);
        QFETCH(bool, inDnd);
        m_container = signedInContainer(*m_server);
        const QDateTime now(QDate(2026, 12, 16), QTime(13, 0));
        QJsonObject user{{"id", 1}, {"name", QStringLiteral("佐藤 陽菜")}};
        // A local QDateTime prints as ISO without an offset, so it is first converted to a fixed
        // offset. The text then names an exact moment, for example 14:05:00+09:00 on a machine at
        // UTC+9.
        if (untilMinutesFromNow != 0)
            user.insert("dnd_until", now.addSecs(untilMinutesFromNow * 60)
                                         .toOffsetFromUtc(now.offsetFromUtc())
                                         .toString(Qt::ISODate));
        authStateProvider.notifier(*m_container)->setLoggedIn(AppUser::fromJson(user), {});
        // A local object, so it is gone before cleanup() destroys the container it was given.
        DndTileState state(m_container.get());
        state.setClock([now] { return now; });
        QCOMPARE(state.subtitle(), subtitle);
        QCOMPARE(state.inDnd(), inDnd);
    }

    // A period chosen in the sheet reaches the service, the user is loaded again and the row
    // shows the end time; "OFF にする" ends it.
    void choosingAPeriod()
    {
        QVERIFY(open());
        QQuickItem *tile = findItem(root(), "dndTile");
        auto *dnd = qobject_cast<DndTileState *>(tile->property("viewModel").value<QObject *>());
        QVERIFY(dnd);

        // The order is needed: "dndOff" ends the period that the first pass started, which also
        // leaves the user out of do-not-disturb for later tests.
        for (const auto &[choice, minutes] : {std::pair{"dndChoice_1", 60}, {"dndOff", 0}}) {
            // Clearing per pass drops the requests made by open() and by the previous choice, so
            // the counts of one below belong to this tap.
            m_server->testMode().clearRequests();
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(tile));
            QObject *sheet = tile->findChild<QObject *>("dndSheet");
            QVERIFY(sheet);
            // Fully in (it slides up from the bottom edge).
            QTRY_COMPARE_WITH_TIMEOUT(sheet->property("position").toReal(), 1.0, kTimeout);
            // The sheet is found as a QObject child of the tile, but its rows are searched from
            // the window's content item, because a popup is not drawn inside the page's root item.
            QQuickItem *row = findItem(m_view->contentItem(), choice);
            QVERIFY(isShown(row));
            const QDateTime tappedAt = QDateTime::currentDateTime();
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(row));
            QTRY_VERIFY_WITH_TIMEOUT(!sheet->property("visible").toBool(), kTimeout);
            QTRY_VERIFY_WITH_TIMEOUT(
                m_server->testMode().requestsTo("/api/mobile/auth/me").size() == 1, kTimeout);
            QTRY_VERIFY_WITH_TIMEOUT(!dnd->busy(), kTimeout);
            // Read only after the user was reloaded and the tile stopped being busy, so the POST
            // has been recorded by then.
            const auto posts = m_server->testMode().requestsTo("/api/mobile/dnd", "POST");
            QCOMPARE(posts.size(), 1);
            QCOMPARE(QJsonDocument::fromJson(posts.first().body).object(),
                     (QJsonObject{{"minutes", minutes}}));
            QCOMPARE(dnd->inDnd(), minutes > 0);
            if (minutes > 0) {
                // The end is reckoned from some moment between the tap and now; a minute may
                // turn over in between.
                const QString shown = textOf(findItem(root(), "dndSubtitle"));
                const auto untilFrom = [&](const QDateTime &from) {
                    return from.addSecs(minutes * 60).toString("HH:mm") +
                           QStringLiteral(" まで 通知をお休み中");
                };
                // With a tap at 12:59:59 the row may show 13:59, or 14:00 if the end was reckoned
                // a second later. The first text is tried against the tap, the second against the
                // present time.
                if (shown != untilFrom(tappedAt))
                    QCOMPARE(shown, untilFrom(QDateTime::currentDateTime()));
                saveScreenshot(*m_view, QStringLiteral("settings_dnd"));
            } else {
                QCOMPARE(textOf(findItem(root(), "dndSubtitle")),
                         QStringLiteral("一定時間 push を 止めて 集中 / 休憩"));
            }
        }
    }

private:
    // Reuses a container the test has already set, otherwise signs in with the defaults. It
    // returns false on a failed load or a timeout, so callers wrap it in QVERIFY.
    bool open()
    {
        if (!m_container)
            m_container = signedInContainer(*m_server);
        AppScope::setContainer(m_container.get());
        m_state = new NotificationSettingsScreenState(m_container.get());
        m_view = loadView(QStringLiteral("screens/settings/NotificationSettingsScreen.qml"),
                          {{"viewModel", QVariant::fromValue(m_state.data())}}, {900, 760});
        if (!m_view)
            return false;
        // From here the view owns the view-model. QObject children are deleted after the
        // QQuickView destructor has run, so the page goes before the object it is bound to.
        m_state->setParent(m_view.get());
        // Loaded settings alone are not enough, since the rows are built from them; "desktop" is
        // the last of the seven.
        return QTest::qWaitFor(
            [this] { return m_state->shown().has_value() && rowItem("desktop") != nullptr; },
            kTimeout);
    }
    QQuickItem *root() const { return m_view->rootObject(); }
    QQuickItem *rowItem(const char *key) const
    {
        return findItem(root(), QStringLiteral("switch_") + QLatin1String(key));
    }
    // Scene coordinates are what mouseClick expects for a window. The point is valid only while
    // the item stays put, so it is worked out right at the click.
    QPoint centreOf(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // Declared first and therefore destroyed last, after the container and view that talk to it.
    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<QQuickView> m_view;
    // Does not own the view-model; it turns null by itself when the view deletes it.
    QPointer<NotificationSettingsScreenState> m_state;
};

TAMIRO_TEST_MAIN_GUI(TestSettingsScreen)
#include "tst_settings_screen.moc"
