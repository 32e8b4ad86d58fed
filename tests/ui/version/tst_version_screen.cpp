// The version screen offscreen against the devserver's announcement: its rows and the update
// box, "変更点を見る", the update dialog (indeterminate at 0, "50 %" at half, not closed by a
// click beside it, "キャンセル"), a completed download handed to a recording launcher, a
// refused URL, a failed refresh; screenshots of each state.

#include "platform/installer_launcher.h"
#include "providers/app_scope.h"
#include "providers/provider_container.h"
#include "providers/updater_providers.h"
#include "providers/version_providers.h"
#include "qml_test_support.h"
#include "screens/version/version_check_screen_state.h"
#include "services/updater/installer_download.h"
#include "services/updater/windows_auto_updater.h"
#include "signed_in_container.h"
#include "test_main.h"

#include <QDesktopServices>
#include <QTemporaryDir>

using namespace tamiro;
using namespace tamiro::testing;
using namespace tamiro::test;

namespace {

// Writes down each call instead of acting on it. One shared list also keeps the order of the
// calls, which downloadHandsOver() compares as a whole.
class RecordingLauncher final : public InstallerLauncher {
public:
    QStringList calls;
    void verifyInstaller(const QString &) override { calls << "verify"; }
    void startScript(const QString &) override { calls << "start"; }
    // Unlike a real exit this returns, so the test process lives on and can still look at the
    // state after the handover.
    void exitProcess(int code) override { calls << "exit " + QString::number(code); }
};

// The announced download URL, the delay and the request count all use this path. They have to
// agree, or a test would delay or count requests nobody makes.
const QString kInstallerPath = QStringLiteral("/downloads/tamiro-update-setup.exe");

} // namespace

// Stands in for the default browser.
class BrowserRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls the handler by its name, "open", so this has to remain a slot with
    // that name and a single QUrl argument.
    void open(const QUrl &url) { opened << url; }
};

class TestVersionScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_server = startDevServer();
        // The handlers hold for the whole process. With both schemes caught, a click on a link
        // ends in m_browser and starts no browser.
        QDesktopServices::setUrlHandler("http", &m_browser, "open");
        QDesktopServices::setUrlHandler("https", &m_browser, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }
    void init()
    {
        m_server->testMode().reset();
        // open() counts the requests to "/api/mobile/auth/me"; any left from the test before would
        // make it return too early.
        m_server->testMode().clearRequests();
        m_browser.opened.clear();
        m_temp = std::make_unique<QTemporaryDir>();
        m_launcher = std::make_shared<RecordingLauncher>();
        // Both flags are read by overrides() while the container is being built, so a test that
        // changes them must do so before open().
        m_withLauncher = true;
        m_releaseBuild = false;
    }
    void cleanup()
    {
        // The view goes first and takes m_state, its child, along while the container both use
        // still exists. The container must end up null, as open() builds a new one only then;
        // otherwise the next test would run with this test's overrides.
        m_view.reset();
        AppScope::setContainer(nullptr);
        m_container.reset();
    }

    void offersTheUpdate()
    {
        // The announcement reaches the app with the sign-in, so it is made before open() creates
        // the container.
        announce(QStringLiteral("1.0.3"));
        QVERIFY(open());
        // Version "1.0.2" and build "63" from the overridden package info, joined by a plus. The
        // announced version has no build and is shown as it came.
        QCOMPARE(rowValue("currentRow"), QStringLiteral("1.0.2+63"));
        QCOMPARE(rowValue("latestRow"), QStringLiteral("1.0.3"));
        QCOMPARE(rowValue("minimumRow"), QStringLiteral("1.0.0"));
        QVERIFY(isShown(findItem(root(), "updateBox")));
        QCOMPARE(textOf(findItem(root(), "updateNotice")),
                 QStringLiteral("新しいバージョン 1.0.2+63 → 1.0.3 が利用可能です"));
        QVERIFY(isShown(findItem(root(), "updateNowButton")));
        QVERIFY(!isShown(findItem(root(), "upToDateText")));
        QVERIFY(!isShown(findItem(root(), "errorText")));
        saveScreenshot(*m_view, QStringLiteral("version_update"));

        click(findItem(root(), "releaseNotesButton"));
        QCOMPARE(m_browser.opened, (QList<QUrl>{QUrl(origin() + "/release-notes")}));
    }

    void upToDate()
    {
        // Version and build both equal the installed ones, so there is nothing newer to offer.
        announce(QStringLiteral("1.0.2+63"));
        QVERIFY(open());
        QCOMPARE(rowValue("latestRow"), QStringLiteral("1.0.2+63"));
        QVERIFY(!isShown(findItem(root(), "updateBox")));
        QVERIFY(isShown(findItem(root(), "upToDateText")));
        QCOMPARE(textOf(findItem(root(), "upToDateText")), QStringLiteral("最新バージョンです"));
        saveScreenshot(*m_view, QStringLiteral("version_up_to_date"));
    }

    // The box's buttons follow what is announced and whether this platform can install.
    void updateBoxButtons_data()
    {
        QTest::addColumn<bool>("launcher");
        QTest::addColumn<bool>("downloadUrl");
        QTest::addColumn<bool>("releaseNotes");
        QTest::newRow("everything") << true << true << true;
        QTest::newRow("no installer launcher here") << false << true << true;
        QTest::newRow("no download URL") << true << false << true;
        QTest::newRow("no release notes") << true << true << false;
    }
    void updateBoxButtons()
    {
        QFETCH(bool, launcher);
        QFETCH(bool, downloadUrl);
        QFETCH(bool, releaseNotes);
        m_withLauncher = launcher;
        announce(QStringLiteral("1.0.3"), downloadUrl, releaseNotes);
        QVERIFY(open());
        QVERIFY(isShown(findItem(root(), "updateNotice")));
        // Updating needs a launcher as well as a download URL; if either is lacking the button is
        // hidden while the notice stays. The release notes button depends on its own URL alone.
        QCOMPARE(isShown(findItem(root(), "updateNowButton")), launcher && downloadUrl);
        QCOMPARE(isShown(findItem(root(), "releaseNotesButton")), releaseNotes);
    }

    void updateDialog()
    {
        announce(QStringLiteral("1.0.3"));
        // Holds the installer's answer back far longer than the test runs, so the dialog stays at
        // 0 until the test moves it, and the cancel meets a download still under way.
        m_server->testMode().delayPath(kInstallerPath, std::chrono::minutes(5));
        QVERIFY(open());
        click(findItem(root(), "updateNowButton"));

        QQuickItem *status = nullptr;
        // The dialog lives in the window's overlay, so it is searched from contentItem() and not
        // from root(). The lookup is repeated with each poll because the item may not exist at
        // first.
        QTRY_VERIFY((status = findItem(m_view->contentItem(), "updateStatus")) && isShown(status));
        QTRY_COMPARE(m_server->testMode().requestsTo(kInstallerPath).size(), 1);
        QCOMPARE(textOf(status), QStringLiteral("ダウンロード中..."));
        QCOMPARE(textOf(findItem(m_view->contentItem(), "updateDialogTitle")),
                 QStringLiteral("1.0.3 にアップデート"));
        QQuickItem *bar = findItem(m_view->contentItem(), "updateProgress");
        QQuickItem *percent = findItem(m_view->contentItem(), "updatePercent");
        // With no progress yet the bar has no value to show and the percent text is empty, not "0
        // %".
        QVERIFY(bar->property("indeterminate").toBool());
        QCOMPARE(textOf(percent), QString());
        saveScreenshot(*m_view, QStringLiteral("update_dialog_0"));

        // The delayed download reports nothing, so the progress is set by hand: 0.5 ends the
        // indeterminate state and reads "50 %".
        m_state->setProgress(0.5);
        QVERIFY(!bar->property("indeterminate").toBool());
        QCOMPARE(bar->property("value").toReal(), 0.5);
        QCOMPARE(textOf(percent), QStringLiteral("50 %"));
        saveScreenshot(*m_view, QStringLiteral("update_dialog_50"));

        // A click beside the dialog leaves it open.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(10, 10));
        // Checks the state as well as the dialog, since the download must go on too.
        QVERIFY(m_state->updating());
        QVERIFY(isShown(status));

        click(findItem(m_view->contentItem(), "updateCancelButton"));
        QTRY_VERIFY(!isShown(findItem(m_view->contentItem(), "updateStatus")));
        QVERIFY(!m_state->updating());
        // Cancelling is no failure: no snackbar appears, no partial file stays in the temp
        // directory and the launcher is never called.
        QVERIFY(!isShown(findItem(root(), "snackbarText")));
        QCOMPARE(QDir(m_temp->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        QCOMPARE(m_launcher->calls, QStringList());
    }

    void downloadHandsOver()
    {
        announce(QStringLiteral("1.0.3"));
        // The content can be any 65536 bytes, because the recording launcher accepts whatever it
        // is asked to verify.
        m_server->testMode().setInstaller(QByteArray(64 * 1024, 'x'),
                                          QStringLiteral("tamiro-update-setup.exe"));
        QVERIFY(open());
        click(findItem(root(), "updateNowButton"));
        // The order matters as much as the calls: the file is verified before the script starts,
        // and the process exits last, once the script can take over.
        QTRY_COMPARE_WITH_TIMEOUT(m_launcher->calls, (QStringList{"verify", "start", "exit 0"}),
                                  kTimeout);
        QCOMPARE(m_state->progress(), 1.0);
        QCOMPARE(m_state->statusText(),
                 QStringLiteral("インストーラ起動中... ( 自動で再起動します )"));
        QCOMPARE(m_state->percentText(), QStringLiteral("100 %"));
    }

    // A release build refuses a plain http installer URL: a snackbar, nothing fetched.
    void plainHttpUrlIsRefused()
    {
        // Moves the deployment's origin to https in overrides(), while the announced download URL
        // still points at the dev server. isAllowedInstallerUrl() then turns that URL down.
        m_releaseBuild = true;
        announce(QStringLiteral("1.0.3"));
        QVERIFY(open());
        click(findItem(root(), "updateNowButton"));
        QQuickItem *snackbar = findItem(root(), "snackbarText");
        QTRY_VERIFY_WITH_TIMEOUT(isShown(snackbar), kTimeout);
        QVERIFY2(textOf(snackbar).startsWith(QStringLiteral("アップデート失敗: ")),
                 qPrintable(textOf(snackbar)));
        QVERIFY(!m_state->updating());
        // The refusal comes before any request, so the server has seen none for the installer.
        QCOMPARE(m_server->testMode().requestsTo(kInstallerPath).size(), 0);
        QCOMPARE(QDir(m_temp->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        QCOMPARE(m_launcher->calls, QStringList());
    }

    void failedRefreshShowsTheError()
    {
        announce(QStringLiteral("1.0.3"));
        // Signs in before the path is made to fail, so that the sign-in succeeds and brings the
        // announced version along. open() finds this container and keeps it, and only the screen's
        // refresh meets the 500.
        m_container = signedInContainer(*m_server, sato, acme, overrides());
        m_server->testMode().failPath("/api/mobile/auth/me", 500, {},
                                      QStringLiteral("ただいまメンテナンス中です"));
        QVERIFY(open());
        QQuickItem *error = findItem(root(), "errorText");
        QTRY_VERIFY_WITH_TIMEOUT(isShown(error), kTimeout);
        QVERIFY2(textOf(error).startsWith(QStringLiteral("エラー: ")), qPrintable(textOf(error)));
        // The error must not block another try.
        QVERIFY(findItem(root(), "recheckButton")->isEnabled());
        // What the sign-in state already announced stays on show.
        QCOMPARE(rowValue("latestRow"), QStringLiteral("1.0.3"));
    }

private:
    QString origin() const { return m_server->origin().toString(QUrl::StripTrailingSlash); }

    // A URL that is not wanted is left out of the object altogether, not sent as an empty string.
    void announce(const QString &latest, bool downloadUrl = true, bool releaseNotes = true)
    {
        QJsonObject windows{{"latest", latest}, {"minimum", "1.0.0"}};
        if (downloadUrl)
            windows.insert("download_url", origin() + kInstallerPath);
        if (releaseNotes)
            windows.insert("release_notes_url", origin() + "/release-notes");
        m_server->testMode().setAppVersions(QJsonObject{{"windows", windows}});
    }

    std::vector<Override> overrides()
    {
        // The allowUrl lambda below copies these settings, because it is still called long after
        // this function has returned.
        DeploymentSettings settings = settingsFor(*m_server);
        if (m_releaseBuild)
            settings = settings.withOrigin(QUrl(QStringLiteral("https://chat.example.jp")));
        WindowsAutoUpdater::Environment env;
        // Downloads go to the test's own directory, so the tests can list it to see whether
        // anything was left behind.
        env.tempDir = m_temp->path();
        env.executablePath = QStringLiteral("/opt/tamiro/tamiro");
        env.pid = 4242;
        env.allowUrl = [settings](const QString &url) {
            return isAllowedInstallerUrl(QUrl(url), settings);
        };
        // Stays null when m_withLauncher is off, and the updater below is then null as well.
        // Otherwise it is the object the test holds, so its recorded calls can be read from
        // m_launcher.
        std::shared_ptr<InstallerLauncher> launcher;
        if (m_withLauncher)
            launcher = m_launcher;
        return {
            packageInfoProvider.overrideWithValue(
                std::optional<PackageInfo>(PackageInfo{"1.0.2", "63"})),
            installerLauncherProvider.overrideWithValue(launcher),
            autoUpdaterProvider.overrideWith(
                [launcher, env](Ref) -> std::shared_ptr<WindowsAutoUpdater> {
                    if (!launcher)
                        return nullptr;
                    return std::make_shared<WindowsAutoUpdater>(launcher, env);
                }),
        };
    }

    // The screen, once its first refresh has answered.
    bool open()
    {
        // A test may have prepared its own container, as failedRefreshShowsTheError() does.
        if (!m_container)
            m_container = signedInContainer(*m_server, sato, acme, overrides());
        AppScope::setContainer(m_container.get());
        m_state = new VersionCheckScreenState(m_container.get());
        m_view = loadView(QStringLiteral("screens/version/VersionCheckScreen.qml"),
                          {{"viewModel", QVariant::fromValue(m_state.data())}}, {900, 640});
        if (!m_view)
            return false;
        // From here the view owns the state, so resetting m_view deletes it and m_state turns null
        // by itself.
        m_state->setParent(m_view.get());
        return QTest::qWaitFor(
            [this] {
                // The sign-in accounts for the first request and the screen's refresh for the
                // second. The count alone would be met while the answer is still on its way, and
                // refreshing() alone before the refresh has begun, so both are needed. A failed
                // answer ends the wait too.
                return m_server->testMode().requestsTo("/api/mobile/auth/me").size() >= 2 &&
                       !m_state->refreshing();
            },
            kTimeout);
    }
    QQuickItem *root() const { return m_view->rootObject(); }
    QString rowValue(const char *row) const
    {
        // Goes through the row first, because the name "value" occurs in several rows.
        return textOf(findItem(findItem(root(), QLatin1String(row)), QStringLiteral("value")));
    }
    void click(QQuickItem *item)
    {
        // With a null item the test is marked as failed, but only this helper returns; the calling
        // test runs on.
        QVERIFY(item);
        // Clicks the centre in window coordinates: a 120x40 button at (300, 200) is hit at (360,
        // 220).
        QTest::mouseClick(
            m_view.get(), Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // Members are destroyed from the last to the first, so the view goes before the container and
    // the container before the server, the same order cleanup() keeps.
    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::shared_ptr<RecordingLauncher> m_launcher;
    bool m_withLauncher = true;
    bool m_releaseBuild = false;
    BrowserRecorder m_browser;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<QQuickView> m_view;
    // Does not own the state; it follows the object that open() hands to the view.
    QPointer<VersionCheckScreenState> m_state;
};

TAMIRO_TEST_MAIN_GUI(TestVersionScreen)
#include "tst_version_screen.moc"
