// The self-update against the devserver's installer: the download with its progress, the
// refusals (a too small answer, a plain http URL, an HTTP error) that leave nothing behind and
// keep the process running, a cancelled download, and the hand-over to a recording launcher.

#include "devserver_fixture.h"
#include "platform/installer_launcher.h"
#include "services/api_client.h"
#include "services/log.h"
#include "services/updater/installer_download.h"
#include "services/updater/launcher_script.h"
#include "services/updater/update_error.h"
#include "services/updater/windows_auto_updater.h"
#include "task_wait.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tamiro;
using namespace tamiro::testing;

namespace {

// Records what the updater asks of the platform, in order.
class RecordingLauncher final : public InstallerLauncher {
public:
    // Holds one string for each call, such as "verify <path>", "start <path>" or "exit 0", so
    // comparing the whole list checks the order and the arguments together. An empty list means
    // that the updater asked nothing of the platform.
    QStringList calls;
    // The script's bytes as they were when startScript ran. It stays empty if the file can't be
    // opened, so a script that was not yet written shows up in the comparison.
    QByteArray scriptAtStart;

    void verifyInstaller(const QString &path) override { calls << "verify " + path; }
    void startScript(const QString &path) override
    {
        // Recorded before the file is read, so the call is listed even when the script is missing.
        calls << "start " + path;
        QFile script(path);
        if (script.open(QIODevice::ReadOnly))
            scriptAtStart = script.readAll();
    }
    // Only records the code. A real exit would end the test process before the checks that follow
    // the download.
    void exitProcess(int code) override { calls << "exit " + QString::number(code); }
};

// Fills the bytes with A to Z over and over: index 0 and index 26 are both 'A', index 27 is 'B'.
// With content that changes from byte to byte, comparing the downloaded file finds reordered or
// shifted data as well as a wrong length.
QByteArray installerBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('A' + i % 26);
    return bytes;
}

// The name under which the devserver serves the installer. downloadUrl() and the paths given to
// failPath and delayPath are built from it, so they stay in step.
const QString kFileName = QStringLiteral("tamiro-update-setup.exe");

} // namespace

// The devserver is started once and shared, while each test gets its own temporary directory and
// launcher. That is what lets the tests compare the directory listing and the recorded calls with
// exact values.
class TestWindowsAutoUpdater : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_server = startDevServer(); }
    // Runs before each test function and each data row. Without it, a failure or delay set up by
    // one row would reach the next, and the request counts would add up.
    void init()
    {
        m_server->testMode().reset();
        m_server->testMode().clearRequests();
        // Replacing the pointer destroys the previous QTemporaryDir, which removes its directory,
        // so no row sees the files of an earlier one.
        m_temp = std::make_unique<QTemporaryDir>();
        m_launcher = std::make_shared<RecordingLauncher>();
    }

    void downloadsAndHandsOver()
    {
        const QByteArray installer = installerBytes(256 * 1024);
        m_server->testMode().setInstaller(installer, kFileName);
        WindowsAutoUpdater updater = updaterFor(settingsFor(*m_server));
        QList<double> progress;
        LogCapture log;

        // The callback writes to a local list by reference. That works because await() returns
        // only when the download is over, while the list is still in scope.
        await(updater.downloadAndInstall(downloadUrl(), std::make_shared<CancelToken>(),
                                         [&](double value) { progress << value; }));

        // Has to come before last(), which must not be called on an empty list.
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);
        // Equal neighbours pass, but a value lower than the one before it fails.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        // Fixes the order of the hand-over: the installer is verified before the script starts,
        // and the exit comes last.
        QCOMPARE(m_launcher->calls, (QStringList{"verify " + updater.installerPath(),
                                                 "start " + updater.scriptPath(), "exit 0"}));
        // The installer must still be on disk, complete, after the hand-over, because the script
        // is given its path.
        QFile downloaded(updater.installerPath());
        QVERIFY(downloaded.open(QIODevice::ReadOnly));
        QCOMPARE(downloaded.readAll(), installer);

        // Rebuilds the expected script from the values that updaterFor() puts into the
        // environment. The pid and the executable path here must change together with those.
        LauncherScriptInput input;
        input.logPath = updater.logPath();
        input.pid = 4242;
        input.installerPath = updater.installerPath();
        input.executablePath = QDir::toNativeSeparators("/opt/tamiro/tamiro");
        // Compares with the bytes read inside startScript, so the script must be completely
        // written before the launcher is called.
        QCOMPARE(m_launcher->scriptAtStart, launcherScriptFileBytes(launcherScriptText(input)));
        QCOMPARE(log.linesWithTag("WinUpdater"),
                 (QStringList{
                     "[WinUpdater] downloading " + downloadUrl() + " -> " + updater.installerPath(),
                     "[WinUpdater] spawning vbs launcher (hidden), then exiting pid 4242"}));
    }

    // Each refusal leaves the temporary directory empty and the process running.
    void refuses_data()
    {
        QTest::addColumn<bool>("productionBuild");
        // Only its being empty matters: an empty scheme makes the test pass a bare file name,
        // anything else the devserver's download URL.
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<int>("installerSize");
        // 0 means that no failure is set up and the devserver serves the installer.
        QTest::addColumn<int>("serverStatus");
        // How many requests may reach the devserver: 0 for a URL refused before any network
        // access, 1 for an answer that is refused after it came.
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("messageStart");
        const QString tooSmall =
            QStringLiteral("インストーラ ダウンロード失敗 ( ファイルサイズ不足 )");
        QTest::newRow("500-byte answer") << false << "http" << 500 << 0 << 1 << tooSmall;
        QTest::newRow("1023 bytes") << false << "http" << 1023 << 0 << 1 << tooSmall;
        // The URL is the devserver's plain http one, but the settings name an https origin, so the
        // exception for the devserver doesn't apply.
        QTest::newRow("http URL of a release build")
            << true << "http" << 4096 << 0 << 0 << "インストーラの URL が https ではありません";
        QTest::newRow("not a URL at all")
            << false << "" << 4096 << 0 << 0 << "インストーラの URL が https ではありません";
        // The expected text is the start of Qt's own message for a failed transfer, so only this
        // beginning is compared.
        QTest::newRow("server error")
            << false << "http" << 4096 << 500 << 1 << "Error transferring";
    }
    void refuses()
    {
        QFETCH(bool, productionBuild);
        QFETCH(QString, scheme);
        QFETCH(int, installerSize);
        QFETCH(int, serverStatus);
        QFETCH(int, requests);
        QFETCH(QString, messageStart);
        m_server->testMode().setInstaller(installerBytes(installerSize), kFileName);
        const QString path = QStringLiteral("/downloads/") + kFileName;
        if (serverStatus)
            m_server->testMode().failPath(path, serverStatus);
        DeploymentSettings settings = settingsFor(*m_server);
        if (productionBuild)
            settings = settings.withOrigin(QUrl(QStringLiteral("https://chat.example.jp")));
        WindowsAutoUpdater updater = updaterFor(settings);
        const QString url =
            scheme.isEmpty() ? QStringLiteral("tamiro-update-setup.exe") : downloadUrl();

        QString message;
        // If nothing is thrown, the message stays empty and the prefix check below fails, since
        // each row expects a non-empty text.
        try {
            await(updater.downloadAndInstall(url, std::make_shared<CancelToken>(), {}));
        } catch (const UpdateError &error) {
            // A refusal must not look like a cancellation, which the same exception type also
            // reports.
            QVERIFY(!error.cancelled());
            message = error.text();
        }

        QVERIFY2(message.startsWith(messageStart), qPrintable(message));
        QCOMPARE(m_server->testMode().requestsTo(path).size(), requests);
        QCOMPARE(QDir(m_temp->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        QCOMPARE(m_launcher->calls, QStringList());
    }

    // Cancelled while the devserver holds the answer back: the installer file is already
    // there and must go.
    void cancelMidDownloadLeavesNoFile()
    {
        const QString path = QStringLiteral("/downloads/") + kFileName;
        m_server->testMode().setInstaller(installerBytes(64 * 1024), kFileName);
        // Far longer than the test needs, so the answer can't complete the download before the
        // cancellation does its work.
        m_server->testMode().delayPath(path, std::chrono::minutes(5));
        WindowsAutoUpdater updater = updaterFor(settingsFor(*m_server));
        auto cancel = std::make_shared<CancelToken>();
        bool fileWhileDownloading = false;
        // The token is the context object, so the connection ends when the token is destroyed.
        connect(&m_server->testMode(), &devserver::TestMode::requestReceived, cancel.get(),
                [&](const QString &, const QString &received) {
                    if (received != path)
                        return;
                    // Looked up before cancel(), because the cancellation is what makes the file
                    // go away. Without this check the empty directory at the end could also mean
                    // that no file was ever created.
                    fileWhileDownloading = QFile::exists(updater.installerPath());
                    cancel->cancel();
                });
        QList<double> progress;

        bool cancelled = false;
        try {
            await(updater.downloadAndInstall(downloadUrl(), cancel,
                                             [&](double value) { progress << value; }));
        } catch (const UpdateError &error) {
            cancelled = error.cancelled();
        }

        QVERIFY(cancelled);
        QVERIFY(fileWhileDownloading);
        // No part of the answer was delivered, so not even a first value of 0 may be reported.
        QCOMPARE(progress, QList<double>());
        // Exactly one request: a cancelled download is not tried again.
        QCOMPARE(m_server->testMode().requestsTo(path).size(), 1);
        QCOMPARE(QDir(m_temp->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        QCOMPARE(m_launcher->calls, QStringList());
    }

    // Only https, and the development devserver's own plain-http origin.
    void allowedUrls_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://chat.example.jp"
                               << "https://cdn.example.jp/s.exe" << true;
        QTest::newRow("http in a release build") << "https://chat.example.jp"
                                                 << "http://chat.example.jp/s.exe" << false;
        QTest::newRow("devserver origin") << "http://127.0.0.1:8787"
                                          << "http://127.0.0.1:8787/downloads/s.exe" << true;
        // The port is part of the origin: 9999 is refused beside 8787 although the host is the
        // same.
        QTest::newRow("other port beside the devserver") << "http://127.0.0.1:8787"
                                                         << "http://127.0.0.1:9999/s.exe" << false;
        // The reverse case: port 8787 matches, but the host differs.
        QTest::newRow("other host beside the devserver") << "http://127.0.0.1:8787"
                                                         << "http://example.jp:8787/s.exe" << false;
        QTest::newRow("file URL") << "http://127.0.0.1:8787"
                                  << "file:///tmp/s.exe" << false;
        QTest::newRow("relative") << "https://chat.example.jp"
                                  << "/downloads/s.exe" << false;
    }
    void allowedUrls()
    {
        // Needs no request to the devserver: the origin is only a value in the settings, and the
        // function is called directly.
        QFETCH(QString, service);
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        const DeploymentSettings settings =
            DeploymentSettings::fromBuild().withOrigin(QUrl(service));
        QCOMPARE(isAllowedInstallerUrl(QUrl(url), settings), allowed);
    }

private:
    QString downloadUrl() const
    {
        // Without StripTrailingSlash, an origin ending in a slash would give a double slash before
        // "downloads", and the path would no longer match the one the tests count requests for.
        return m_server->origin().toString(QUrl::StripTrailingSlash) +
               QStringLiteral("/downloads/") + kFileName;
    }
    WindowsAutoUpdater updaterFor(const DeploymentSettings &settings) const
    {
        WindowsAutoUpdater::Environment env;
        env.tempDir = m_temp->path();
        env.executablePath = QStringLiteral("/opt/tamiro/tamiro");
        env.pid = 4242;
        // Captures the settings by value. The callback lives on in the updater, while the
        // reference may be to a temporary, as in downloadsAndHandsOver().
        env.allowUrl = [settings](const QString &url) {
            return isAllowedInstallerUrl(QUrl(url), settings);
        };
        // The launcher is shared with the updater, so the test can read the recorded calls
        // afterwards.
        return WindowsAutoUpdater(m_launcher, env);
    }

    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::shared_ptr<RecordingLauncher> m_launcher;
};

TAMIRO_TEST_MAIN_CORE(TestWindowsAutoUpdater)
#include "test_windows_auto_updater.moc"
