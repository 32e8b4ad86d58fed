#pragma once

// One end-to-end run as the tests share it: tamiro-devserver with the demo data on an
// ephemeral loopback port, `tamiro` pointed at it with a private home, every line both write
// kept, and the sign-in as a person does it (a click on the sign-in button, the real tamiro-auth
// window signing in through its login-hint hook, a click on the first tenant) up to the rooms.
// Progress is read from the client's "[main] location" lines; the clicks are real X input at
// the places the screen shows the controls.

#include "x11_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace tamiro::test {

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
inline std::optional<Run> findRun(const QImage &image, QRgb colour, int minLength, int maxLength)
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

inline QString saveScreenshot(const QImage &image, const QString &name)
{
    const QString dir = QStringLiteral(TAMIRO_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/e2e_") + name + QStringLiteral(".png");
    image.save(path);
    qInfo().noquote() << "screenshot:" << path;
    return path;
}

class E2eSession : public QObject {
public:
    E2eSession()
    {
        QFile::setPermissions(m_home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
    }
    ~E2eSession() override { stop(); }

    bool isValid() const { return m_home.isValid(); }
    // The client's home: its settings, caches and the sign-in window's profile live below it.
    QString home() const { return m_home.path(); }

    // Starts the devserver with the demo data and `arguments`; its origin, or empty (with the
    // reason as a test failure) when it did not come up.
    QString startServer(const QStringList &arguments = {})
    {
        const QString program = QStringLiteral(TAMIRO_BINARY_DIR "/bin/tamiro-devserver");
        m_server = std::make_unique<QProcess>();
        m_server->setProcessChannelMode(QProcess::SeparateChannels);
        m_server->start(program, QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                             QStringLiteral("--seed"), QStringLiteral("demo")} +
                                     arguments);
        if (!m_server->waitForStarted(10000) || !m_server->waitForReadyRead(30000)) {
            QTest::qFail("the devserver did not start", __FILE__, __LINE__);
            return {};
        }
        // It names its port in its first line.
        const QByteArray first = m_server->readLine();
        m_serverOutput += first;
        const QString listening = QString::fromUtf8(first).trimmed();
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^tamiro-devserver listening on (http://"
                                              "127\\.0\\.0\\.1:\\d+)$"))
                .match(listening);
        if (!match.hasMatch()) {
            QTest::qFail(qPrintable(listening), __FILE__, __LINE__);
            return {};
        }
        // Whatever it says later is kept (and never left to fill the pipe).
        connect(m_server.get(), &QProcess::readyReadStandardOutput, this,
                [this] { m_serverOutput += m_server->readAllStandardOutput(); });
        connect(m_server.get(), &QProcess::readyReadStandardError, this,
                [this] { m_serverOutput += m_server->readAllStandardError(); });
        return match.captured(1);
    }

    bool startClient(const QString &origin, const QStringList &arguments)
    {
        m_client = std::make_unique<QProcess>();
        m_client->setProcessEnvironment(clientEnvironment(origin));
        // The sign-in window's diagnostics come through the client's.
        m_client->setProcessChannelMode(QProcess::MergedChannels);
        connect(m_client.get(), &QProcess::readyRead, this, [this] { readClientOutput(); });
        m_client->start(QStringLiteral(TAMIRO_BINARY_DIR "/bin/tamiro"), arguments);
        return m_client->waitForStarted(10000);
    }

    QProcess *client() const { return m_client.get(); }
    bool sawLine(const QString &line) const { return m_clientLines.contains(line); }
    QStringList clientLines() const { return m_clientLines; }
    // Everything the client (and the sign-in window it started) wrote, as written.
    QByteArray clientOutput() const { return m_clientOutput; }
    // Everything the devserver wrote on stdout and stderr.
    QByteArray serverOutput() const { return m_serverOutput; }

    // Ends the client, then the devserver, keeping their last words.
    void stop()
    {
        for (auto *process : {m_client.get(), m_server.get()}) {
            if (process && process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000))
                    process->kill();
                process->waitForFinished(5000);
            }
        }
        if (m_client)
            readClientOutput();
        if (m_server) {
            m_serverOutput += m_server->readAllStandardOutput();
            m_serverOutput += m_server->readAllStandardError();
        }
        m_client.reset();
        m_server.reset();
    }

    // Waits for the window to show an item of `colour` and clicks into it, `offset` below the
    // run's start (the middle of the control). Returns the screen as it was before the click.
    QImage clickWhenShown(X11 &x, xcb_window_t window, QRgb colour, int minLength, int maxLength,
                          int offset)
    {
        QImage screen;
        std::optional<Run> run;
        const bool shown = QTest::qWaitFor(
            [&] {
                screen = x.grab(window);
                run = findRun(screen, colour, minLength, maxLength);
                return run.has_value();
            },
            60000);
        if (!shown)
            return {};
        // One more frame: the control may still be settling (a tile's fade, the busy state).
        QTest::qWait(300);
        screen = x.grab(window);
        x.click(window, run->start + QPoint(run->length / 2, offset));
        return screen;
    }

    // From the start with no stored sign-in to the first tenant's rooms, as a person does it.
    // Fails the test (and returns 0) on the way; else the client's window. Screenshots of the
    // sign-in and tenant screens are saved as e2e_login.png and e2e_tenants.png.
    xcb_window_t signInToRooms(X11 &x, const QString &origin)
    {
        if (!QTest::qWaitFor([&] { return sawLine(QStringLiteral("[main] location /login")); },
                             60000)) {
            QTest::qFail("the sign-in screen never showed", __FILE__, __LINE__);
            return 0;
        }
        if (!sawLine(QStringLiteral("[main] service origin from TAMIRO_DEV_SERVICE_ORIGIN: ") +
                     origin)) {
            QTest::qFail("the client runs against another service", __FILE__, __LINE__);
            return 0;
        }
        xcb_window_t window = 0;
        if (!QTest::qWaitFor([&] { return (window = x.findWindow(QStringLiteral("タミロ"))) != 0; },
                             30000)) {
            QTest::qFail("the client's window never showed", __FILE__, __LINE__);
            return 0;
        }

        // The sign-in button: a wide bar of the primary colour, 48 pixels high.
        const QImage login = clickWhenShown(x, window, kPrimary, 200, 1000, 22);
        if (login.isNull()) {
            QTest::qFail("the sign-in button never showed", __FILE__, __LINE__);
            return 0;
        }
        saveScreenshot(login, QStringLiteral("login"));

        // The sign-in window comes and goes; the client exchanges the code and, with two
        // tenants, asks which one.
        if (!QTest::qWaitFor([&] { return sawLine(QStringLiteral("[main] location /tenants")); },
                             180000)) {
            QTest::qFail("the tenant choice never showed", __FILE__, __LINE__);
            return 0;
        }
        // The first tenant's tile, at its logo box (40 pixels square).
        const QImage tenants = clickWhenShown(x, window, kTenantLogoBox, 30, 42, 18);
        if (tenants.isNull()) {
            QTest::qFail("no tenant tile showed", __FILE__, __LINE__);
            return 0;
        }
        saveScreenshot(tenants, QStringLiteral("tenants"));
        if (!QTest::qWaitFor([&] { return sawLine(QStringLiteral("[main] location /rooms")); },
                             60000)) {
            QTest::qFail("the rooms never showed", __FILE__, __LINE__);
            return 0;
        }
        // The tenant screen is gone from the window too.
        if (!QTest::qWaitFor([&] { return !findRun(x.grab(window), kTenantLogoBox, 30, 42); },
                             30000)) {
            QTest::qFail("the tenant screen stayed", __FILE__, __LINE__);
            return 0;
        }
        return window;
    }

private:
    QProcessEnvironment clientEnvironment(const QString &origin) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        // Its own home, runtime directory (single-instance socket) and no session bus: the
        // token goes to the store's in-memory fallback, never into a real keyring.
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

    void readClientOutput()
    {
        const QByteArray chunk = m_client->readAll();
        m_clientOutput += chunk;
        m_clientPending += chunk;
        int newline;
        while ((newline = m_clientPending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_clientPending.left(newline)).trimmed();
            m_clientPending.remove(0, newline + 1);
            qInfo().noquote() << "tamiro:" << line;
            m_clientLines << line;
        }
    }

    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_client;
    QStringList m_clientLines;
    QByteArray m_clientPending;
    QByteArray m_clientOutput;
    QByteArray m_serverOutput;
};

} // namespace tamiro::test
