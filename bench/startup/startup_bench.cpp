// Start-up cost of タミロ against a minimal Qt Quick program, each run as fresh processes,
// offscreen with the software renderer:
//
//  1. cold start to first frame: the tamiro module (loaded from data/ and started in a window
//     the way the host does it) and the minimal program, alternately, N times each; medians and
//     their ratio (goal: at most 2x);
//  2. peak resident memory: tamiro signed in to the demo tenant and showing "/rooms" (the
//     sign-in goes through the real tamiro-auth window and its login-hint hook, against
//     tamiro-devserver with the demo data on a loopback port) against the minimal program
//     after its first frame (goal: at most 40 MB more).
//
// Usage: bench_startup [runs]   (default 7 timing runs and 3 memory runs each)

#include "app_entry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLibrary>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kMemoryRuns = 3;
// After reaching the page, the lists and the realtime connection settle.
constexpr int kSettleMs = 3000;

qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void report(const char *what, qint64 value)
{
    std::printf("%s %lld\n", what, value);
    std::fflush(stdout);
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The client's diagnostic lines, kept to follow the sign-in (and shown if it fails).
QStringList &clientLines()
{
    static QStringList lines;
    return lines;
}

void keepLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    clientLines() << message;
}

// Child: one program in one window. `mode` is "frame" (report the first frame) or "memory"
// (report the peak resident memory once the program is where it is measured).
int runChild(const QString &kind, const QString &mode, int argc, char **argv)
{
    // The host is a QApplication (widgets for the tray menu); a minimal program needs only Gui.
    std::unique_ptr<QGuiApplication> app;
    if (kind == QLatin1String("tamiro"))
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QGuiApplication>(argc, argv);
    QQuickWindow window;
    window.resize(1280, 720);
    std::unique_ptr<QQmlEngine> engine;
    QLibrary module(QStringLiteral(TAMIRO_APP_MODULE_PATH));
    TamiroAppStopFn stop = nullptr;
    if (kind == QLatin1String("tamiro")) {
        if (mode == QLatin1String("memory"))
            qInstallMessageHandler(keepLine);
        if (!module.load())
            return 2;
        auto start = reinterpret_cast<TamiroAppStartFn>(module.resolve(TAMIRO_APP_START_SYMBOL));
        stop = reinterpret_cast<TamiroAppStopFn>(module.resolve(TAMIRO_APP_STOP_SYMBOL));
        if (!start || !stop || start(0, nullptr, &window) != 0)
            return 3;
    } else {
        engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nRectangle { anchors.fill: parent; color: \"#F5F7F8\"\n"
                          "Text { anchors.centerIn: parent; text: \"タミロ\" } }",
                          QUrl());
        auto *item = qobject_cast<QQuickItem *>(component.beginCreate(engine->rootContext()));
        if (!item)
            return 4;
        item->setParentItem(window.contentItem());
        component.completeCreate();
    }
    auto finish = [&](int code) {
        if (stop)
            stop();
        QCoreApplication::exit(code);
    };

    if (mode == QLatin1String("frame")) {
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, app.get(),
            [&] {
                report("frame", peakResidentKb());
                finish(0);
            },
            Qt::QueuedConnection);
    } else if (kind != QLatin1String("tamiro")) {
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, app.get(),
            [&] {
                QTimer::singleShot(kSettleMs, app.get(), [&] {
                    report("memory", peakResidentKb());
                    finish(0);
                });
            },
            Qt::SingleShotConnection);
    } else {
        // Sign in as a person would: the sign-in button, then the "acme" tenant's tile.
        auto *poll = new QTimer(app.get());
        QElapsedTimer elapsed;
        elapsed.start();
        enum class Step { SignIn, Tenant, Rooms, Settle } step = Step::SignIn;
        QObject::connect(poll, &QTimer::timeout, app.get(), [&, poll] {
            const auto saw = [](const QString &line) { return clientLines().contains(line); };
            if (elapsed.elapsed() > 180000) {
                poll->stop();
                std::fprintf(stderr, "sign-in did not finish:\n%s\n",
                             qPrintable(clientLines().join(QLatin1Char('\n'))));
                finish(5);
                return;
            }
            switch (step) {
            case Step::SignIn:
                if (QQuickItem *button = findItem(window.contentItem(), "loginButton");
                    button && button->isEnabled() &&
                    saw(QStringLiteral("[main] location /login"))) {
                    QMetaObject::invokeMethod(button, "clicked");
                    step = Step::Tenant;
                }
                break;
            case Step::Tenant:
                if (QQuickItem *tile = findItem(window.contentItem(), "tenantTile_acme");
                    tile && saw(QStringLiteral("[main] location /tenants"))) {
                    QMetaObject::invokeMethod(tile, "tapped");
                    step = Step::Rooms;
                }
                break;
            case Step::Rooms:
                if (saw(QStringLiteral("[main] location /rooms"))) {
                    step = Step::Settle;
                    QTimer::singleShot(kSettleMs, app.get(), [&, poll] {
                        poll->stop();
                        report("memory", peakResidentKb());
                        finish(0);
                    });
                }
                break;
            case Step::Settle:
                break;
            }
        });
        poll->start(100);
    }
    window.show();
    return app->exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs one child and returns the number on its "<what> N" line, or -1.
qint64 runOnce(const QProcessEnvironment &env, const QString &kind, const QString &mode,
               const char *what, double *elapsedMs = nullptr)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), kind, mode});
    if (!child.waitForStarted() || !child.waitForReadyRead(240000)) {
        std::fprintf(stderr, "%s (%s) gave no answer\n", qPrintable(kind), qPrintable(mode));
        child.kill();
        child.waitForFinished();
        return -1;
    }
    const QByteArray line = child.readLine().trimmed();
    if (elapsedMs)
        *elapsedMs = timer.nsecsElapsed() / 1e6;
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray prefix = QByteArray(what) + ' ';
    if (!line.startsWith(prefix)) {
        std::fprintf(stderr, "%s (%s): %s\n", qPrintable(kind), qPrintable(mode), line.constData());
        return -1;
    }
    return line.mid(prefix.size()).toLongLong();
}

// tamiro-devserver with the demo data on a free loopback port; its origin, or empty.
QString startDevServer(QProcess &server)
{
    server.start(QStringLiteral(TAMIRO_DEVSERVER_EXECUTABLE),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"),
                  QStringLiteral("demo")});
    if (!server.waitForStarted() || !server.waitForReadyRead(30000))
        return {};
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("listening on (http://\\S+)"))
            .match(QString::fromUtf8(server.readLine()));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3]), argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 7;

    QTemporaryDir home;
    QProcess server;
    const QString origin = startDevServer(server);
    if (origin.isEmpty()) {
        std::fprintf(stderr, "tamiro-devserver did not start\n");
        return 1;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    // A fresh user: own home, no session bus (the token store falls back to memory).
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/tamiro-bench-bus"));
    env.insert(QStringLiteral("TAMIRO_DEV_SERVICE_ORIGIN"), origin);
    env.insert(QStringLiteral("TAMIRO_AUTH_TEST_LOGIN_HINT"),
               QStringLiteral("hina.sato@example.jp"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
               QStringLiteral("--disable-gpu --disable-background-networking "
                              "--disable-component-update --no-first-run"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));

    // The sign-in window is a separate process that needs a screen: its own Xvfb.
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (!xvfbRun.isEmpty()) {
        const QString wrapper = home.filePath(QStringLiteral("tamiro-auth-xvfb"));
        QFile script(wrapper);
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\nexec env -u QT_QPA_PLATFORM -u QT_QUICK_BACKEND " +
                         xvfbRun.toUtf8() + " -a -s '-screen 0 1024x768x24' '" +
                         QByteArray(TAMIRO_AUTH_EXECUTABLE) + "' \"$@\"\n");
            script.close();
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
            env.insert(QStringLiteral("TAMIRO_AUTH_PROGRAM"), wrapper);
        }
    }

    const QString minimalKind = QStringLiteral("minimal");
    const QString tamiroKind = QStringLiteral("tamiro");
    std::map<QString, std::vector<double>> times;
    std::map<QString, qint64> frameMemory;
    for (int run = 0; run < runs; ++run) {
        for (const QString &kind : {minimalKind, tamiroKind}) {
            double ms = 0;
            const qint64 kb = runOnce(env, kind, QStringLiteral("frame"), "frame", &ms);
            if (kb < 0)
                return 1;
            times[kind].push_back(ms);
            frameMemory[kind] = std::max(frameMemory[kind], kb);
        }
    }
    const double minimal = median(times[minimalKind]);
    const double tamiro = median(times[tamiroKind]);
    std::printf("cold start to first frame, %d runs each, alternating (offscreen, software)\n",
                runs);
    std::printf("  minimal Qt Quick: %.1f ms (median)\n", minimal);
    std::printf("  tamiro:           %.1f ms (median)\n", tamiro);
    std::printf("  ratio: %.2fx (goal: at most 2x)\n", minimal > 0 ? tamiro / minimal : 0.0);
    std::printf("  peak RSS at first frame: minimal %lld KiB, tamiro %lld KiB\n",
                frameMemory[minimalKind], frameMemory[tamiroKind]);
    std::fflush(stdout);

    std::map<QString, std::vector<double>> memory;
    for (int run = 0; run < kMemoryRuns; ++run) {
        for (const QString &kind : {minimalKind, tamiroKind}) {
            const qint64 kb = runOnce(env, kind, QStringLiteral("memory"), "memory");
            if (kb < 0)
                return 1;
            memory[kind].push_back(double(kb));
        }
    }
    const double minimalKb = median(memory[minimalKind]);
    const double tamiroKb = median(memory[tamiroKind]);
    std::printf("peak resident memory, %d runs each (median)\n", kMemoryRuns);
    std::printf("  minimal Qt Quick after its first frame: %.1f MiB\n", minimalKb / 1024);
    std::printf("  tamiro signed in to acme, on /rooms:    %.1f MiB\n", tamiroKb / 1024);
    std::printf("  difference: %.1f MB (goal: at most 40 MB)\n",
                (tamiroKb - minimalKb) * 1024 / 1e6);

    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
