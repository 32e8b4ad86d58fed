// Growth under long use. The desktop shell signed in to the demo tenant (in-process devserver)
// switches rooms 500 times (open a room, scroll up a page, send nothing, leave it for the
// welcome page), then opens and closes each side page 50 times. Prints the resident set
// after the first 50 switches (the warm-up: caches, compiled QML, fonts), after all switches
// and after the side pages, each also after malloc_trim() so that memory the allocator merely
// keeps is told apart from memory still in use.
//
// Usage: bench_growth [switches] [page rounds]   (default 500 and 50)
// Offscreen when there is no display.

#include "bench_session.h"

#include "providers/app_scope.h"
#include "screens/chat/chat_screen_state.h"
#include "services/current_version.h"

#include "resident_memory.h"

#include <QApplication>
#include <QFile>
#include <QQuickView>
#include <QTest>

#include <malloc.h>

#include <cstdio>

using namespace tamiro;
using namespace tamiro::test;
using namespace tamiro::testing;

namespace {

struct Sample {
    double rss = 0;
    double trimmed = 0;
};

Sample sample()
{
    // Deliver what views released with deleteLater() before measuring.
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Sample s;
    s.rss = bench::residentMegabytes();
    malloc_trim(0);
    s.trimmed = bench::residentMegabytes();
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen when there is no display to show on.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int switches = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 50;
    bench::printOnlyWarnings();

    devserver::DevServer server;
    bench::startDemoServer(server);
    bench::SignedInShell session = bench::openSignedInShell(server, QStringLiteral("/rooms"));
    Router *router = session.router;
    QQuickItem *page = session.page;
    const auto shown = [page] { return page->property("item").value<QQuickItem *>(); };
    QTest::qWait(1000);
    const Sample start = sample();

    // The acme rooms 佐藤 陽菜 belongs to: groups, DMs, a group DM, the memo room.
    const QList<int> rooms{1, 2, 3, 4, 5, 6, 7, 8};
    Sample warm;
    for (int i = 0; i < switches; ++i) {
        const int roomId = rooms.at(i % rooms.size());
        router->go(QStringLiteral("/rooms/%1").arg(roomId));
        ChatScreenState *chat = nullptr;
        const bool opened = QTest::qWaitFor(
            [&] {
                QQuickItem *item = shown();
                chat = item ? item->property("viewModel").value<ChatScreenState *>() : nullptr;
                return chat && !chat->loading();
            },
            10000);
        if (!opened)
            std::fprintf(stderr, "room %d did not open\n", roomId);
        if (QQuickItem *list = findItem(shown(), QStringLiteral("timeline"))) {
            list->setProperty("contentY", list->property("contentY").toDouble() -
                                              list->property("height").toDouble());
        }
        QTest::qWait(30);
        router->go(QStringLiteral("/rooms"));
        QTest::qWait(10);
        if (i + 1 == std::min(50, switches))
            warm = sample();
    }
    const Sample switched = sample();

    const QStringList pages{"/rooms/2/tasks", "/rooms/2/pinned", "/rooms/2/files", "/settings",
                            "/version",       "/search",         "/rooms/new"};
    for (int round = 0; round < rounds; ++round) {
        for (const QString &location : pages) {
            router->go(location);
            QTest::qWait(40);
            router->go(QStringLiteral("/rooms"));
            QTest::qWait(10);
        }
    }
    const Sample paged = sample();

    std::printf("growth, signed in to the demo tenant, platform %s\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("  %-38s resident %7.1f MB   after malloc_trim %7.1f MB\n", "shell shown",
                start.rss, start.trimmed);
    std::printf("  %-38s resident %7.1f MB   after malloc_trim %7.1f MB\n",
                qPrintable(QStringLiteral("after %1 room switches").arg(std::min(50, switches))),
                warm.rss, warm.trimmed);
    std::printf("  %-38s resident %7.1f MB   after malloc_trim %7.1f MB\n",
                qPrintable(QStringLiteral("after %1 room switches").arg(switches)), switched.rss,
                switched.trimmed);
    std::printf("  %-38s resident %7.1f MB   after malloc_trim %7.1f MB\n",
                qPrintable(QStringLiteral("+ %1 x %2 side pages").arg(rounds).arg(pages.size())),
                paged.rss, paged.trimmed);
    std::printf("  growth after warm-up: %.1f MB (trimmed %.1f MB)   (goal: under 10 MB)\n",
                paged.rss - warm.rss, paged.trimmed - warm.trimmed);
    session.view.reset();
    AppScope::setContainer(nullptr);
    return 0;
}
