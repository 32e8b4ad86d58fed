// Cold start to first frame: the tamiro module (loaded from data/ and started in a window the
// way the host does it) against a minimal Qt Quick program, run alternately as fresh processes,
// offscreen with the software renderer. Prints the medians, their ratio (goal: at most 2x) and
// the peak resident memory of each at its first frame.

#include "app_entry.h"

#include <QCoreApplication>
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
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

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

// Child: start one program and report when its first frame is on screen.
int runChild(const QString &kind, int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.resize(1280, 720);
    std::unique_ptr<QQmlEngine> engine;
    QLibrary module(QStringLiteral(TAMIRO_APP_MODULE_PATH));
    TamiroAppStopFn stop = nullptr;
    if (kind == QLatin1String("tamiro")) {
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
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &app,
        [&] {
            std::printf("frame %lld\n", peakResidentKb());
            std::fflush(stdout);
            if (stop)
                stop();
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
    window.show();
    return app.exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLatin1(argv[2]), argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 7;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));

    std::map<QString, std::vector<double>> times;
    std::map<QString, qint64> memory;
    for (int run = 0; run < runs; ++run) {
        for (const QString kind : {QStringLiteral("minimal"), QStringLiteral("tamiro")}) {
            QProcess child;
            child.setProcessEnvironment(env);
            QElapsedTimer timer;
            timer.start();
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), kind});
            if (!child.waitForStarted() || !child.waitForReadyRead(60000)) {
                std::fprintf(stderr, "%s did not start\n", qPrintable(kind));
                return 1;
            }
            const QByteArray line = child.readLine().trimmed();
            const double ms = timer.nsecsElapsed() / 1e6;
            child.waitForFinished(30000);
            if (!line.startsWith("frame ")) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(kind), line.constData());
                return 1;
            }
            times[kind].push_back(ms);
            memory[kind] = std::max(memory[kind], line.mid(6).toLongLong());
        }
    }
    const double minimal = median(times[QStringLiteral("minimal")]);
    const double tamiro = median(times[QStringLiteral("tamiro")]);
    std::printf("runs: %d each, alternating\n", runs);
    std::printf("minimal Qt Quick first frame: %.1f ms (median)\n", minimal);
    std::printf("tamiro first frame:           %.1f ms (median)\n", tamiro);
    std::printf("ratio: %.2fx (goal: at most 2x)\n", minimal > 0 ? tamiro / minimal : 0.0);
    std::printf("peak RSS at first frame: minimal %lld KiB, tamiro %lld KiB, difference %.1f MiB\n",
                memory[QStringLiteral("minimal")], memory[QStringLiteral("tamiro")],
                (memory[QStringLiteral("tamiro")] - memory[QStringLiteral("minimal")]) / 1024.0);
    return 0;
}
