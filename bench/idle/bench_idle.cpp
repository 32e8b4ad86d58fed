// Idle cost of the signed-in client: the desktop shell on the demo tenant with room 2 open
// (its mix of markdown, images, reactions and read counts), left alone for N minutes with the
// window shown and then N minutes hidden (as in the tray). Prints the process's CPU time
// (getrusage: user + system, every thread, the in-process devserver included; it only answers
// the client's own keep-alive pings) as a share of one core, and the frames drawn per minute.
//
// Usage: bench_idle [minutes]   (default 5 per phase; fractions allowed, e.g. 0.1)
// Run under Xvfb for the figures users see (xvfb-run -a bench_idle); offscreen when no
// display is set.

#include "bench_session.h"

#include "providers/app_scope.h"
#include "screens/chat/chat_screen_state.h"
#include "services/current_version.h"

#include <QApplication>
#include <QEventLoop>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace tamiro;
using namespace tamiro::test;
using namespace tamiro::testing;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Phase {
    double cpuPercent = 0;
    double framesPerMinute = 0;
};

Phase idleFor(QQuickWindow &window, double minutes)
{
    int frames = 0;
    const auto connection =
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    const double startCpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // A plain event loop: QTest::qWait wakes every 10 ms and would be most of what is measured.
    QEventLoop loop;
    QTimer::singleShot(int(minutes * 60'000), &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = wall.nsecsElapsed() / 1e9;
    QObject::disconnect(connection);
    return {100.0 * (cpuSeconds() - startCpu) / elapsed, frames / (elapsed / 60.0)};
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen when there is no display to show on.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 5.0;
    if (minutes <= 0)
        qFatal("usage: bench_idle [minutes]");
    bench::printOnlyWarnings();

    devserver::DevServer server;
    bench::startDemoServer(server);
    bench::SignedInShell session = bench::openSignedInShell(server, QStringLiteral("/rooms/2"));
    QQuickItem *page = session.page;
    const auto chat = [page] {
        auto *item = page ? page->property("item").value<QQuickItem *>() : nullptr;
        return item ? item->property("viewModel").value<ChatScreenState *>() : nullptr;
    };
    if (!QTest::qWaitFor([&] { return chat() && !chat()->loading() && !chat()->empty(); }, 20000))
        qFatal("the room did not open");
    // The lists, images and receipts that start-up still fetches arrive and are drawn.
    QTest::qWait(3000);

    const Phase shown = idleFor(*session.view, minutes);
    session.view->hide();
    const Phase hidden = idleFor(*session.view, minutes);

    std::printf("idle cost, signed in, room 2 open, %.2f min per phase, platform %s, "
                "scene graph %s\n",
                minutes, qPrintable(QGuiApplication::platformName()),
                session.view->rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                    ? "software"
                    : "hardware (OpenGL/RHI)");
    std::printf("  window shown   CPU %6.2f %% of one core   frames %7.1f per minute\n",
                shown.cpuPercent, shown.framesPerMinute);
    std::printf("  window hidden  CPU %6.2f %% of one core   frames %7.1f per minute\n",
                hidden.cpuPercent, hidden.framesPerMinute);
    std::printf("  (goal: under 0.2 %% of one core, no frame while nothing changes)\n");
    session.view.reset();
    AppScope::setContainer(nullptr);
    return 0;
}
