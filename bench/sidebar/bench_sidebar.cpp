// The desktop shell with 300 groups and 100 DMs. Each sample: the unread count of one group
// changes on the "service" (the list cells answer from memory here, so the figure is the
// client's own cost), a "message.sent" event for that room arrives over the devserver's real
// realtime socket, the shell reloads the lists, and the sidebar redraws. Measured from the
// event's arrival at the client (event in) to the swap of the first frame whose row shows the
// new count (frame out). Prints p50, p90, p99 and max; asserts nothing.
//
//     QT_QPA_PLATFORM=offscreen build/bench/sidebar/bench_sidebar [samples]

#include "event_wait.h"
#include "memory_secure_store.h"

#include "dev_server.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "pusher_server.h"
#include "routing/router_provider.h"
#include "services/notifiers/windows_notifier.h"
#include "services/realtime/realtime_service.h"
#include "services/token_storage.h"
#include "shell/home_shell_options.h"
#include "tamiro_app.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace tamiro;

using tamiro::bench::waitUntil;

namespace {

// The state behind the two overridden list providers. The provider functions and the sampling loop
// share one instance, so a room replaced in `rooms` is what the next reload of the list returns.
// `dms` stays as it was filled.
struct Lists {
    QList<Room> rooms;
    QList<Room> dms;
};

// Goes through Room::fromJson rather than setting fields. A changed count is made by building the
// whole room again under the same id, which also gives it the same name.
Room group(qint64 id, qint64 unread)
{
    return Room::fromJson({{"id", id},
                           {"type", "group"},
                           {"name", QStringLiteral("グループ %1").arg(id)},
                           {"unread_count", unread}});
}

// The count follows from the partner id, so the rows vary: partner 100 gives 1, 101 gives 2, 102
// gives 0.
Room dm(qint64 id, qint64 partner)
{
    return Room::fromJson(
        {{"id", id},
         {"type", "direct"},
         {"partner",
          QJsonObject{{"id", partner}, {"name", QStringLiteral("ユーザー %1").arg(partner)}}},
         {"unread_count", partner % 3}});
}

// Depth first over the visual children, which is where a view's delegate rows hang; the first
// match wins. A null root gives null, so a lookup inside a row that was not found yields null too.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Subscriptions to the made-up rooms are refused by the devserver; keep only warnings.
    if (type >= QtWarningMsg && !message.contains(QLatin1String("[Realtime]")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the application object, which picks its platform plugin when constructed.
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // At least 10 samples: a smaller number, or text that atoi reads as 0, becomes 10.
    const int samples = argc > 1 ? std::max(10, atoi(argv[1])) : 300;
    qInstallMessageHandler(quietMessages);

    devserver::DevServer server;
    if (!server.start({.seedDemo = true})) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(server.errorString()));
        return 1;
    }

    // 300 groups (ids 1001...) and 100 DMs (ids 5001...), answered from memory.
    auto lists = std::make_shared<Lists>();
    // Starting counts run from 0 to 6, below the 10 at which the samples begin, so the first
    // change to a row is always a new number.
    for (int i = 0; i < 300; ++i)
        lists->rooms.append(group(1001 + i, i % 7));
    for (int i = 0; i < 100; ++i)
        lists->dms.append(dm(5001 + i, 100 + i));

    WindowsNotifier::Platform silent; // toasts decided, shown nowhere
    WindowsNotifier notifier(std::move(silent));
    HomeShellOptions options;
    // A plain pointer: the notifier is declared before the container so that it outlives it.
    options.notifier = &notifier;
    // A token and tenant already in the store let the session be restored without going through a
    // sign-in screen.
    const QHash<QString, QString> stored{
        {TokenStorage::tokenKey, server.issueToken(QStringLiteral("hina.sato@example.jp"))},
        {TokenStorage::tenantKey, QStringLiteral("acme")}};
    ProviderContainer container({
        deploymentSettingsProvider.overrideWithValue(
            DeploymentSettings::fromBuild().withOrigin(server.origin())),
        tokenStorageProvider.overrideWith([stored](Ref) {
            return std::make_shared<TokenStorage>(
                std::make_unique<testing::MemorySecureStore>(stored));
        }),
        homeShellOptionsProvider.overrideWithValue(options),
        roomsProvider.overrideWith(
            [lists](Ref) { return detail::readyTask<QList<Room>>(lists->rooms); }),
        dmListProvider.overrideWith(
            [lists](Ref) { return detail::readyTask<QList<Room>>(lists->dms); }),
    });
    auto router = container.read(routerProvider);
    if (!waitUntil([&] { return container.read(currentTenantCodeProvider).has_value(); }, 20000)) {
        std::fprintf(stderr, "sign-in was not restored\n");
        return 1;
    }
    router->go(QStringLiteral("/rooms"));

    // Event in: connected before the shell exists, so it runs before the shell's handler.
    auto realtime = container.read(realtimeServiceProvider);
    QElapsedTimer clock;
    clock.start();
    qint64 eventAt = -1;
    QObject::connect(realtime.get(), &RealtimeService::eventReceived, &app,
                     [&](const RealtimeEvent &e) {
                         if (e.event == QLatin1String("message.sent"))
                             eventAt = clock.nsecsElapsed();
                     });

    applyApplicationSettings();
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // Set before setSource, which creates the root object with them. Both are passed as bare
    // pointers, and the view, declared later, is destroyed first.
    view.setInitialProperties({{"router", QVariant::fromValue<QObject *>(router.get())},
                               {"container", QVariant::fromValue<QObject *>(&container)}});
    view.resize(1280, 800);
    QElapsedTimer loadTimer;
    loadTimer.start();
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tamiro/shell/AdaptiveHomeShell.qml")));
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.show();
    QQuickItem *root = view.rootObject();
    // The first group and the last DM (5001 + 99 = 5100) both having rows is taken as the sidebar
    // being filled; the load time ends here.
    if (!waitUntil(
            [&] {
                return findItem(root, QStringLiteral("group-1001")) &&
                       findItem(root, QStringLiteral("dm-5100"));
            },
            30000)) {
        std::fprintf(stderr, "the sidebar did not fill\n");
        return 1;
    }
    const double loadMs = double(loadTimer.nsecsElapsed()) / 1e6;
    // The own channel carries the events (the made-up rooms have no channel on the server).
    if (!waitUntil(
            [&] {
                return server.realtime()
                    .presenceMembers(QStringLiteral("presence-online"))
                    .contains(QStringLiteral("1"));
            },
            20000)) {
        std::fprintf(stderr, "realtime did not connect\n");
        return 1;
    }
    // A condition that never holds makes this a plain wait of 500 ms, so its result is ignored.
    waitUntil([] { return false; }, 500); // let the user channel subscription settle

    QString expected;
    QQuickItem *badge = nullptr;
    qint64 frameAt = -1;
    // Takes the first frame after the event whose visible badge shows `expected`. Frames before
    // the event fail the `eventAt` test, and later ones cannot move a time already taken. The loop
    // below sets the variables this reads.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&] {
        if (frameAt < 0 && eventAt >= 0 && badge && badge->isVisible() &&
            badge->property("text").toString() == expected)
            frameAt = clock.nsecsElapsed();
    });

    std::vector<double> latencies;
    int lost = 0;
    for (int i = 0; i < samples; ++i) {
        const int index = i % 5; // the first rows, on screen
        // Counts cycle through 10 to 89. A row comes round every 5 samples, so its count rises by
        // 5, or drops from the eighties at the wrap (row 0: 85 at i = 75, 10 at i = 80). It never
        // repeats the row's previous count, so the old text cannot pass for the new.
        const qint64 unread = 10 + (i % 80);
        const qint64 roomId = lists->rooms[index].id();
        // Changed before the broadcast, so the reload that the event sets off already finds the
        // new count.
        lists->rooms[index] = group(roomId, unread);
        expected = QString::number(unread);
        QQuickItem *row = findItem(root, QStringLiteral("group-") + QString::number(roomId));
        badge = findItem(row, QStringLiteral("unreadBadgeText"));
        // Both times are cleared before the broadcast, or a frame could be matched with the
        // previous sample's event.
        eventAt = -1;
        frameAt = -1;
        const QJsonObject message{{"id", 100000 + i},
                                  {"chat_room_id", roomId},
                                  {"user_id", 2},
                                  {"body", QStringLiteral("bench %1").arg(i)},
                                  {"user", QJsonObject{{"name", QStringLiteral("鈴木 大翔")}}}};
        server.realtime().broadcast(QStringLiteral("private-user.1"),
                                    QStringLiteral("message.sent"), {{"message", message}});
        // A frame time is only taken once an event time exists, so the difference below is valid.
        // A sample that times out, as one without a badge does, is counted as lost and left out of
        // the percentiles.
        if (!waitUntil([&] { return frameAt >= 0; }, 5000)) {
            ++lost;
            continue;
        }
        latencies.push_back(double(frameAt - eventAt) / 1e6);
    }

    // Also keeps percentile from being called with no values.
    if (latencies.empty()) {
        std::fprintf(stderr, "no sample completed\n");
        return 1;
    }
    std::printf("sidebar: 300 groups + 100 DMs, shell loaded and filled in %.1f ms\n", loadMs);
    std::printf("unread change, realtime event in -> frame out (%zu samples, %d lost):\n",
                latencies.size(), lost);
    std::printf("  p50 %.2f ms   p90 %.2f ms   p99 %.2f ms   max %.2f ms   (goal p99 < 16 ms)\n",
                percentile(latencies, 0.50), percentile(latencies, 0.90),
                percentile(latencies, 0.99), percentile(latencies, 1.0));
    return 0;
}
