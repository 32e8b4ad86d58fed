// The tamiro host under X: one instance per session; a second start shows the running window
// (also when it was hidden to the tray) and exits with 0.

#include "status_notifier_watcher.h"
#include "test_main.h"
#include "x11_support.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace tamiro::test;

// Runs two copies of the real program on one X display and watches the first one's window from
// outside. The tray watcher lives in this test process and is registered before either copy
// starts, so the first copy finds a tray to hide in. Both copies get their environment from the
// same function and so share one runtime directory, which is how the second can reach the first.
class HostSingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void secondStartShowsHiddenWindowAndExitsZero();

private:
    QProcessEnvironment environment() const;

    StatusNotifierWatcher m_watcher;
    QTemporaryDir m_runtime;
    std::unique_ptr<QProcess> m_first;
};

void HostSingleInstanceTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run -a)");
    QVERIFY2(m_watcher.registerOnSessionBus(), "needs a session bus (run under dbus-run-session)");
    QVERIFY(m_runtime.isValid());
    // Owner-only access (0700) is what the XDG rules demand of a runtime directory.
    QFile::setPermissions(m_runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void HostSingleInstanceTest::cleanup()
{
    // A failed check returns from the test function at once, so the first process may still be
    // running here, or may never have been created.
    if (m_first && m_first->state() != QProcess::NotRunning) {
        m_first->terminate();
        if (!m_first->waitForFinished(10000))
            m_first->kill();
        m_first->waitForFinished(5000);
    }
    m_first.reset();
}

QProcessEnvironment HostSingleInstanceTest::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A private runtime directory: our own single-instance socket, nobody else's.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    return env;
}

void HostSingleInstanceTest::secondStartShowsHiddenWindowAndExitsZero()
{
    const QString program = QStringLiteral(TAMIRO_BINARY_DIR "/bin/tamiro");
    QVERIFY(QFile::exists(program));
    X11 x;
    QVERIFY(x.isValid());

    m_first = std::make_unique<QProcess>();
    m_first->setProcessEnvironment(environment());
    m_first->setProcessChannelMode(QProcess::ForwardedChannels);
    m_first->start(program, {});
    QVERIFY(m_first->waitForStarted(10000));

    xcb_window_t window = 0;
    // The assignment sits inside the polled condition, so `window` keeps the id from the last try;
    // 0 means not found yet.
    QTRY_VERIFY_WITH_TIMEOUT((window = x.findWindow(QStringLiteral("タミロ"))) != 0, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(x.isViewable(window), 30000);

    // Closing hides the window to the tray; the process keeps running.
    x.requestClose(window);
    QTRY_VERIFY_WITH_TIMEOUT(!x.isViewable(window), 30000);
    QCOMPARE(m_first->state(), QProcess::Running);

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(program, {QStringLiteral("--ignored-argument")});
    // Also fails when the second process cannot start or is still running after 60 seconds, as a
    // second full instance would be.
    QVERIFY(second.waitForFinished(60000));
    // Checked first because the exit code means nothing after a crash.
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(x.isViewable(window), 30000);
    // Still the one window of the first process.
    QCOMPARE(x.findWindow(QStringLiteral("タミロ")), window);
    QCOMPARE(m_first->state(), QProcess::Running);
}

TAMIRO_TEST_MAIN_CORE(HostSingleInstanceTest)
#include "tst_host_single_instance.moc"
