// タミロ as a person meets it, under X: tamiro-devserver with the demo data on an ephemeral
// loopback port, `tamiro` pointed at it, a click on the sign-in button, the real tamiro-auth
// window signing in (its login-hint hook stands in for typing), a click on a tenant, and the
// rooms page; then the window made narrow (the client runs with a lower minimum width), a tab
// of the narrow layout, and wide again. Progress is read from the client's "[main] location"
// lines; the clicks are real X input at the places the screen shows the controls. Screenshots of
// each step are saved in <build>/screenshots/e2e_*.png.

#include "test_main.h"
#include "x11_support.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

using namespace tamiro::test;

namespace {

// Colours the screens are drawn with (the theme's): the sign-in button's fill, and the box
// behind a tenant's logo (the demo tenants have none, so the box shows).
constexpr QRgb kPrimary = 0xff3a4649;
constexpr QRgb kTenantLogoBox = 0xffeef1f2;
// The narrow layout's app bar spans the window in this colour; the desktop sidebar is this dark
// colour, 260 pixels wide.
constexpr QRgb kAppBar = 0xff1a1f21;
constexpr QRgb kSidebar = 0xff1f2628;

// The topmost horizontal run of exactly `colour` whose length lies in [minLength, maxLength]:
// where a filled control of that colour starts. Gives its left end and row, and its length.
struct Run {
    QPoint start;
    int length = 0;
};
std::optional<Run> findRun(const QImage &image, QRgb colour, int minLength, int maxLength)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            if ((line[x] | 0xff000000) != colour) {
                ++x;
                continue;
            }
            const int begin = x;
            while (x < image.width() && (line[x] | 0xff000000) == colour)
                ++x;
            const int length = x - begin;
            if (length >= minLength && length <= maxLength)
                return Run{QPoint(begin, y), length};
        }
    }
    return std::nullopt;
}

QString saveScreenshot(const QImage &image, const QString &name)
{
    const QString dir = QStringLiteral(TAMIRO_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/e2e_") + name + QStringLiteral(".png");
    image.save(path);
    qInfo().noquote() << "screenshot:" << path;
    return path;
}

} // namespace

class SignInToRoomsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void signInPickTenantReachRooms();

private:
    QProcessEnvironment clientEnvironment(const QString &origin) const;
    void readClientOutput();
    bool sawLine(const QString &line) const { return m_clientLines.contains(line); }
    // Waits for the window to show an item of `colour` and clicks into it, `offset` below the
    // run's start (the middle of the control). Returns the screen as it was before the click.
    QImage clickWhenShown(X11 &x, xcb_window_t window, QRgb colour, int minLength, int maxLength,
                          int offset);

    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_client;
    QStringList m_clientLines;
    QByteArray m_clientPending;
};

void SignInToRoomsTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run -a -s '-screen 0 1600x1000x24')");
    QVERIFY(m_home.isValid());
    QFile::setPermissions(m_home.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void SignInToRoomsTest::cleanup()
{
    for (auto *process : {m_client.get(), m_server.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(10000))
                process->kill();
            process->waitForFinished(5000);
        }
    }
    m_client.reset();
    m_server.reset();
}

QProcessEnvironment SignInToRoomsTest::clientEnvironment(const QString &origin) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    // Its own home, runtime directory (single-instance socket) and no session bus: the token
    // goes to the store's in-memory fallback, never into a real keyring.
    const QString home = m_home.path();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/tamiro-e2e-bus"));
    env.insert(QStringLiteral("TAMIRO_DEV_SERVICE_ORIGIN"), origin);
    // The sign-in window's hook: the identity provider signs this user in at once.
    env.insert(QStringLiteral("TAMIRO_AUTH_TEST_LOGIN_HINT"),
               QStringLiteral("hina.sato@example.jp"));
    // Xvfb has no GPU, and the test talks to nothing but loopback.
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
               QStringLiteral("--disable-gpu --disable-background-networking "
                              "--disable-component-update --no-first-run"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

void SignInToRoomsTest::readClientOutput()
{
    m_clientPending += m_client->readAll();
    int newline;
    while ((newline = m_clientPending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_clientPending.left(newline)).trimmed();
        m_clientPending.remove(0, newline + 1);
        qInfo().noquote() << "tamiro:" << line;
        m_clientLines << line;
    }
}

QImage SignInToRoomsTest::clickWhenShown(X11 &x, xcb_window_t window, QRgb colour, int minLength,
                                         int maxLength, int offset)
{
    QImage screen;
    std::optional<Run> run;
    QTest::qWaitFor(
        [&] {
            screen = x.grab(window);
            run = findRun(screen, colour, minLength, maxLength);
            return run.has_value();
        },
        60000);
    if (!run)
        return {};
    // One more frame: the control may still be settling (a tile's fade, the busy state).
    QTest::qWait(300);
    screen = x.grab(window);
    x.click(window, run->start + QPoint(run->length / 2, offset));
    return screen;
}

void SignInToRoomsTest::signInPickTenantReachRooms()
{
    const QString serverProgram = QStringLiteral(TAMIRO_DEVSERVER_EXECUTABLE);
    const QString clientProgram = QStringLiteral(TAMIRO_BINARY_DIR "/bin/tamiro");
    QVERIFY(QFile::exists(serverProgram));
    QVERIFY(QFile::exists(clientProgram));
    QVERIFY(QFile::exists(QStringLiteral(TAMIRO_BINARY_DIR "/bin/tamiro-auth")));
    X11 x;
    QVERIFY(x.isValid());

    // The devserver on a port of its own choosing; it names it in its first line.
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->start(serverProgram, {QStringLiteral("--port"), QStringLiteral("0"),
                                    QStringLiteral("--seed"), QStringLiteral("demo")});
    QVERIFY(m_server->waitForStarted(10000));
    QVERIFY(m_server->waitForReadyRead(30000));
    const QString listening = QString::fromUtf8(m_server->readLine()).trimmed();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^tamiro-devserver listening on (http://127\\.0\\.0\\.1:"
                                          "\\d+)$"))
            .match(listening);
    QVERIFY2(match.hasMatch(), qPrintable(listening));
    const QString origin = match.captured(1);

    m_client = std::make_unique<QProcess>();
    m_client->setProcessEnvironment(clientEnvironment(origin));
    m_client->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_client.get(), &QProcess::readyRead, this, &SignInToRoomsTest::readClientOutput);
    m_client->start(clientProgram, {QStringLiteral("--min-width"), QStringLiteral("360")});
    QVERIFY(m_client->waitForStarted(10000));

    // It runs against this devserver and, with no stored sign-in, shows the sign-in screen.
    QTRY_VERIFY_WITH_TIMEOUT(sawLine(QStringLiteral("[main] location /login")), 60000);
    QVERIFY(
        sawLine(QStringLiteral("[main] service origin from TAMIRO_DEV_SERVICE_ORIGIN: ") + origin));
    xcb_window_t window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = x.findWindow(QStringLiteral("タミロ"))) != 0, 30000);

    // The sign-in button: a wide bar of the primary colour, 48 pixels high.
    const QImage login = clickWhenShown(x, window, kPrimary, 200, 1000, 22);
    QVERIFY2(!login.isNull(), "the sign-in button never showed");
    saveScreenshot(login, QStringLiteral("login"));

    // The sign-in window comes and goes; the client exchanges the code and, with two tenants,
    // asks which one.
    QTRY_VERIFY_WITH_TIMEOUT(sawLine(QStringLiteral("[main] location /tenants")), 180000);

    // The first tenant's tile, at its logo box (40 pixels square).
    const QImage tenants = clickWhenShown(x, window, kTenantLogoBox, 30, 42, 18);
    QVERIFY2(!tenants.isNull(), "no tenant tile showed");
    saveScreenshot(tenants, QStringLiteral("tenants"));

    QTRY_VERIFY_WITH_TIMEOUT(sawLine(QStringLiteral("[main] location /rooms")), 60000);
    // The tenant screen is gone from the window too.
    QTRY_VERIFY_WITH_TIMEOUT(!findRun(x.grab(window), kTenantLogoBox, 30, 42), 30000);
    QTest::qWait(500);
    saveScreenshot(x.grab(window), QStringLiteral("rooms"));

    QVERIFY(findRun(x.grab(window), kSidebar, 250, 270));

    // Narrow: the app bar across the window (no sidebar); the navigation's "DM" tab, the second
    // of four, goes to "/dm". Wide again: the sidebar is back, on the same page.
    const QRect wide = x.geometry(window);
    x.resize(window, QSize(420, 800));
    QTRY_VERIFY_WITH_TIMEOUT(findRun(x.grab(window), kAppBar, 400, 420), 30000);
    QVERIFY(!findRun(x.grab(window), kSidebar, 250, 270));
    QTest::qWait(300);
    saveScreenshot(x.grab(window), QStringLiteral("narrow_rooms"));
    x.click(window, QPoint(420 * 3 / 8, 800 - 36));
    QTRY_VERIFY_WITH_TIMEOUT(sawLine(QStringLiteral("[main] location /dm")), 30000);
    QTest::qWait(500);
    saveScreenshot(x.grab(window), QStringLiteral("narrow_dm"));
    x.resize(window, wide.size());
    QTRY_VERIFY_WITH_TIMEOUT(findRun(x.grab(window), kSidebar, 250, 270), 30000);
    QVERIFY(!findRun(x.grab(window), kAppBar, 400, 420));
    saveScreenshot(x.grab(window), QStringLiteral("wide_again"));

    QCOMPARE(m_client->state(), QProcess::Running);
    // No sign-in failure on the way.
    QVERIFY(m_clientLines.filter(QStringLiteral("[Login]")).isEmpty());
}

TAMIRO_TEST_MAIN_CORE(SignInToRoomsTest)
#include "tst_sign_in_to_rooms.moc"
