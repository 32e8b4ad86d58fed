// bench_chat_open [--opens N] [--room ID] [--grab FILE]
//
// Opens a conversation of the demo tenant N times (default 20) as 佐藤 陽菜 on "acme" and prints
// p50/p99 of (1) view-model created -> first page in the timeline model, and (2) when
// ChatScreen.qml is part of the application module, screen created -> first frame drawn with
// message rows (offscreen, software renderer). Goal: under 60 ms (p99) on loopback.
// --grab FILE opens the screen once more, lets it settle (pictures, receipts) and saves what
// the window shows, to compare the look of two builds.
// Under callgrind (--collect-atstart=no) only the measured screen opens are counted, from
// creating the screen to its first frame with rows: an instruction count that does not depend
// on the machine's load.
//
// The devserver runs on a thread of its own, as a separate server process would, and the
// waits sleep in the event loop's own wait: QTest::qWaitFor sleeps 10 ms between checks, and
// with the server on the same thread every step of a request waited through such a sleep.

#include "backend_fixture.h"
#include "event_wait.h"
#include "memory_preferences.h"

#include "platform/process_heap.h"
#include "platform/window/frame_incubation_controller.h"
#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline_model.h"
#include "services/auth_state_notifier.h"
#include "services/token_storage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TAMIRO_COUNT_INSTRUCTIONS() CALLGRIND_TOGGLE_COLLECT
#else
#define TAMIRO_COUNT_INSTRUCTIONS()
#endif

using namespace tamiro;
using namespace tamiro::testing;

using tamiro::bench::waitUntil;

namespace {

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype at = std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size()));
    return values.at(at);
}

void print(const char *what, const QList<double> &ms)
{
    std::printf("%-46s n=%-3lld p50=%7.1f ms  p99=%7.1f ms  max=%7.1f ms\n", what,
                static_cast<long long>(ms.size()), percentile(ms, 0.5), percentile(ms, 0.99),
                ms.isEmpty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    keepLargeBlocksOutOfHeap(); // as the application does at its start
    const QStringList args = app.arguments();
    int opens = 20;
    qint64 roomId = 2; // 開発チーム: markdown, quotes, attachments, a poll
    QString grabPath;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == u"--opens")
            opens = std::max(1, args.at(i + 1).toInt());
        if (args.at(i) == u"--room")
            roomId = args.at(i + 1).toLongLong();
        if (args.at(i) == u"--grab")
            grabPath = args.at(i + 1);
    }

    QThread serverThread;
    serverThread.start();
    auto *server = new devserver::DevServer;
    server->moveToThread(&serverThread);
    bool started = false;
    QString token;
    QMetaObject::invokeMethod(
        server,
        [&] {
            started = server->start({.seedDemo = true});
            token = server->issueToken(sato);
        },
        Qt::BlockingQueuedConnection);
    if (!started) {
        std::fprintf(stderr, "devserver did not start: %s\n", qPrintable(server->errorString()));
        return 1;
    }
    const auto stopServer = qScopeGuard([&] {
        QMetaObject::invokeMethod(
            server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    });
    QHash<QString, QString> stored{{TokenStorage::tokenKey, token},
                                   {TokenStorage::tenantKey, QStringLiteral("acme")}};
    ProviderContainer container({
        deploymentSettingsProvider.overrideWithValue(settingsFor(*server)),
        signInBrowserProvider.overrideWithValue(std::make_shared<FakeSignInBrowser>()),
        preferencesStoreProvider.overrideWithValue(std::make_shared<MemoryPreferences>()),
        tokenStorageProvider.overrideWith([stored](Ref) {
            auto store = std::make_unique<MemorySecureStore>();
            store->values = stored;
            return std::make_shared<TokenStorage>(std::move(store));
        }),
    });
    auto auth = container.listen(authStateProvider, [](const AsyncValue<AuthSnapshot> &) {});
    if (!waitUntil([&] {
            const auto state = container.read(authStateProvider);
            return state.hasData() && state.value()->isSignedIn();
        })) {
        std::fprintf(stderr, "sign-in did not finish\n");
        return 1;
    }

    // (1) The view-model alone.
    QList<double> modelTimes, detailTimes;
    int rows = 0;
    for (int i = 0; i < opens + 1; ++i) {
        QElapsedTimer clock;
        clock.start();
        auto state = std::make_unique<ChatScreenState>(&container);
        state->setRoomId(roomId);
        double detailMs = -1;
        QObject::connect(state->header(), &ChatHeaderState::detailSettled,
                         [&] { detailMs = clock.nsecsElapsed() / 1e6; });
        state->start();
        if (!waitUntil([&] { return !state->loading(); })) {
            std::fprintf(stderr, "the first page did not arrive\n");
            return 1;
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        rows = state->timeline()->rowCount();
        if (i > 0) { // the first open warms caches (fonts, SQLite pages)
            modelTimes << ms;
            if (detailMs >= 0)
                detailTimes << detailMs;
        }
        state.reset();
        QTest::qWait(20); // let the closed screen's cells be disposed, as between two opens
    }
    std::printf("room %lld, %d messages in the first page, %d opens\n",
                static_cast<long long>(roomId), rows, opens);
    print("view-model: room detail settled", detailTimes);
    print("view-model: first page in the model", modelTimes);

    // (2) The whole screen, when its QML is in the module.
    const QString screenUrl = QStringLiteral("qrc:/qt/qml/Tamiro/screens/chat/ChatScreen.qml");
    if (!QFile::exists(QStringLiteral(":/qt/qml/Tamiro/screens/chat/ChatScreen.qml"))) {
        std::printf("ChatScreen.qml is not in the module: screen figures skipped\n");
        return 0;
    }
    AppScope::setContainer(&container);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    // As the application does: rows made ahead of time are built between frames.
    // TAMIRO_BENCH_INCUBATION=none builds them at once, before the first frame (for comparison).
    if (qgetenv("TAMIRO_BENCH_INCUBATION") != "none")
        FrameIncubationController::install(engine, window);
    window.resize(1100, 800);
    window.show();
    QList<double> frameTimes, createTimes, pageTimes;
    for (int i = 0; i < opens + 1; ++i) {
        QQmlComponent component(&engine, QUrl(screenUrl));
        if (i > 0)
            TAMIRO_COUNT_INSTRUCTIONS();
        QElapsedTimer clock;
        clock.start();
        QObject *object = component.createWithInitialProperties(
            {{QStringLiteral("roomId"), roomId}, {QStringLiteral("messageId"), 0}});
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!item) {
            std::printf("ChatScreen.qml did not load: %s\n", qPrintable(component.errorString()));
            AppScope::setContainer(nullptr);
            return 0;
        }
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        const double createdMs = clock.nsecsElapsed() / 1e6;
        auto *state = item->findChild<ChatScreenState *>();
        double pageMs = -1;
        if (state) {
            QObject::connect(state->timeline(), &QAbstractItemModel::modelReset, state, [&] {
                if (pageMs < 0)
                    pageMs = clock.nsecsElapsed() / 1e6;
            });
        }
        bool drawn = false;
        QMetaObject::Connection frames =
            QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
                if (state && !state->loading() && state->timeline()->rowCount() > 0)
                    drawn = true;
            });
        // The window draws when the screen's content changes; nothing asks for extra frames.
        const bool ok = waitUntil([&] {
            if (!state)
                state = item->findChild<ChatScreenState *>();
            return drawn;
        });
        const double ms = clock.nsecsElapsed() / 1e6;
        if (i > 0)
            TAMIRO_COUNT_INSTRUCTIONS();
        QObject::disconnect(frames);
        delete item;
        QTest::qWait(20);
        if (!ok) {
            std::printf("no frame with rows was drawn%s\n",
                        state ? "" : " (no ChatScreenState found under ChatScreen)");
            AppScope::setContainer(nullptr);
            return 0;
        }
        if (i > 0) {
            frameTimes << ms;
            createTimes << createdMs;
            if (pageMs >= 0)
                pageTimes << pageMs;
        }
    }
    print("screen: created (QML objects)", createTimes);
    print("screen: first page in the model", pageTimes);
    print("screen: first frame with rows drawn", frameTimes);
    if (!grabPath.isEmpty()) {
        QQmlComponent component(&engine, QUrl(screenUrl));
        auto *item = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("roomId"), roomId}, {QStringLiteral("messageId"), 0}}));
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        QTest::qWait(2000);
        const bool saved = window.grabWindow().save(grabPath);
        std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(grabPath));
        delete item;
    }
    AppScope::setContainer(nullptr);
    return 0;
}
