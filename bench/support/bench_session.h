#pragma once

// What the benchmarks that run the real client share: quiet logs, the demo devserver in the
// process, and the signed-in desktop shell at a route.

#include "qml_test_support.h"
#include "shell_fixture.h"
#include "task_wait.h"

#include "dev_server.h"
#include "platform/process_heap.h"
#include "providers/app_scope.h"
#include "services/current_version.h"

#include <QQuickView>

#include <cstdio>
#include <memory>

namespace tamiro::bench {

// The client's own log lines would drown the figures: only warnings and worse are printed.
// TAMIRO_BENCH_VERBOSE=1 keeps every line (for Qt's own diagnostics, such as the scene graph's
// QSG_RENDERER_DEBUG=render batch counts).
inline void printOnlyWarnings()
{
    if (qEnvironmentVariableIntValue("TAMIRO_BENCH_VERBOSE") > 0)
        return;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type >= QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
}

// The devserver with the demo data, or the benchmark ends.
inline void startDemoServer(devserver::DevServer &server)
{
    if (!server.start({.seedDemo = true}))
        qFatal("devserver: %s", qPrintable(server.errorString()));
}

// 佐藤 陽菜 signed in to acme, in the desktop shell at `route`, as the application starts it.
struct SignedInShell {
    std::unique_ptr<ProviderContainer> container;
    Router *router = nullptr;
    std::unique_ptr<QQuickView> view;
    QQuickItem *page = nullptr; // the shell's page host; its "item" is the route's screen
};

inline SignedInShell openSignedInShell(devserver::DevServer &server, const QString &route)
{
    using namespace tamiro::testing;
    SignedInShell shell;
    keepLargeBlocksOutOfHeap(); // as the application does at its start
    testing::await(initCurrentVersionCache());
    shell.container = signedInContainer(server, sato, acme, shellOverrides());
    AppScope::setContainer(shell.container.get());
    shell.router = shell.container->read(routerProvider).get();
    shell.router->go(route);
    shell.view = test::loadView(
        QStringLiteral("shell/AdaptiveHomeShell.qml"),
        {{QStringLiteral("router"), QVariant::fromValue<QObject *>(shell.router)},
         {QStringLiteral("container"), QVariant::fromValue<QObject *>(shell.container.get())}},
        QSize(1280, 800));
    if (!shell.view)
        qFatal("the shell did not load");
    shell.page = test::findItem(shell.view->rootObject(), QStringLiteral("shellPage"));
    return shell;
}

} // namespace tamiro::bench
