// Realtime client throughput against the official JavaScript client.
//
// The devserver runs in-process on its own thread and broadcasts K events to one room
// channel. RealtimeService (on the main thread) and pusher-js (a node process) are subscribed
// to that channel on the same server; each reports when it has published/received all K. The
// figures are wall-clock times from the start of the burst, so both are measured against the
// same moment. Prints: K, both totals, per-event cost and the ratio pusher-js / RealtimeService
// (at least 1 means RealtimeService is at least as fast). The devserver is usually the slowest
// of the three ("server ms" is when it had written the last frame), so the wall-clock ratio
// says little about the clients; the CPU time each client spends per event, RealtimeService's
// thread against the whole node process, compares their own work.
//
// Each size runs twice: once with both clients subscribed (one burst for both), then with each
// client alone on the channel. On a machine with few cores the three (server, our client,
// node) compete for them when together, and that contention shows in both clients' CPU time.
//
//   bench_realtime_client [K ...]     default: 1000 10000

#include "dev_server.h"
#include "event_wait.h"
#include "memory_secure_store.h"
#include "pusher_server.h"
#include "services/api_client.h"
#include "services/log.h"
#include "services/realtime/realtime_event.h"
#include "services/realtime/realtime_service.h"
#include "services/token_storage.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>

#include <sys/resource.h>

using namespace tamiro;
using tamiro::devserver::DevServer;

using tamiro::bench::waitUntil;

namespace {

const QString kChannel = QStringLiteral("private-room.1");
const QString kEvent = QStringLiteral("message.sent");

// CPU time of the calling thread, microseconds: user and system (the kernel's part, in the
// socket reads and the event loop's waits).
struct ThreadCpu {
    double user = 0;
    double system = 0;
    double total() const { return user + system; }
};
ThreadCpu threadCpuMicros()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_utime.tv_sec * 1e6 + usage.ru_utime.tv_usec,
            usage.ru_stime.tv_sec * 1e6 + usage.ru_stime.tv_usec};
}

double wallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// A message as the service broadcasts it on "message.sent" (about 600 bytes of JSON).
QJsonObject messagePayload(int i)
{
    return {
        {QStringLiteral("room_id"), 1},
        {QStringLiteral("message"),
         QJsonObject{{QStringLiteral("id"), 100000 + i},
                     {QStringLiteral("room_id"), 1},
                     {QStringLiteral("body"),
                      QStringLiteral("ベンチマークのメッセージ %1: 明日の打ち合わせは 10 時から"
                                     "会議室 B で行います。資料は共有フォルダにあります。")
                          .arg(i)},
                     {QStringLiteral("type"), QStringLiteral("normal")},
                     {QStringLiteral("created_at"), QStringLiteral("2026-12-15T10:00:00+09:00")},
                     {QStringLiteral("user"),
                      QJsonObject{{QStringLiteral("id"), 2},
                                  {QStringLiteral("name"), QStringLiteral("鈴木 大翔")},
                                  {QStringLiteral("avatar_url"), QJsonValue()}}},
                     {QStringLiteral("reactions"), QJsonArray()},
                     {QStringLiteral("attachments"), QJsonArray()},
                     {QStringLiteral("mentions"), QJsonArray{1}}}}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> rounds;
    for (const QString &arg : app.arguments().mid(1))
        if (arg.toInt() > 0)
            rounds.append(arg.toInt());
    if (rounds.isEmpty())
        rounds = {1000, 10000};

    // The devserver on a thread of its own, so that it does not share the client's loop.
    QThread serverThread;
    serverThread.start();
    auto *server = new DevServer;
    server->moveToThread(&serverThread);
    bool started = false;
    QString token;
    QMetaObject::invokeMethod(
        server,
        [&] {
            started = server->start({.seedDemo = true});
            token = server->issueToken(QStringLiteral("hina.sato@example.jp"));
        },
        Qt::BlockingQueuedConnection);
    if (!started) {
        std::fprintf(stderr, "devserver did not start: %s\n", qPrintable(server->errorString()));
        return 1;
    }
    const QUrl origin = server->origin();

    // Our client.
    const DeploymentSettings settings = DeploymentSettings::fromBuild().withOrigin(origin);
    TokenStorage tokens(std::make_unique<testing::MemorySecureStore>(
        QHash<QString, QString>{{TokenStorage::tokenKey, token}}));
    ApiClient api(settings, tokens);
    RealtimeService realtime(api, tokens, settings);
    qint64 received = 0;
    double lastAt = 0;
    // The listener reads each event as the application's listeners do, into a typed message:
    // pusher-js hands its listener the data parsed, so both sides decode it all.
    QObject::connect(&realtime, &RealtimeService::eventReceived, [&](const RealtimeEvent &event) {
        const std::optional<ChatEvent> decoded = decodeChatEvent(event);
        if (decoded && std::holds_alternative<MessageSentEvent>(*decoded))
            ++received;
        lastAt = wallMs();
    });
    {
        LogCapture log;
        QCoro::waitFor(realtime.subscribeRoom(1));
        if (!waitUntil(
                [&] { return log.contains(QStringLiteral("[Realtime] subscribed: ") + kChannel); },
                30000)) {
            std::fprintf(stderr, "RealtimeService did not subscribe\n");
            return 1;
        }
    }

    // The official JavaScript client.
    QProcess node;
    const bool haveNode =
        QFileInfo::exists(QStringLiteral(TAMIRO_BENCH_NODE_MODULES "/pusher-js")) &&
        QFileInfo(QStringLiteral(TAMIRO_BENCH_NODE)).isExecutable();
    QStringList nodeLines;
    if (haveNode) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(TAMIRO_BENCH_NODE_MODULES));
        node.setProcessEnvironment(env);
        node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&node, &QProcess::readyReadStandardOutput, [&] {
            while (node.canReadLine())
                nodeLines.append(QString::fromUtf8(node.readLine()).trimmed());
        });
        node.start(QStringLiteral(TAMIRO_BENCH_NODE),
                   {QStringLiteral(TAMIRO_BENCH_JS_LISTENER), origin.toString(),
                    settings.realtimeAppKey, token, kChannel, kEvent});
        if (!waitUntil([&] { return nodeLines.contains(QStringLiteral("ready")); }, 30000)) {
            std::fprintf(stderr, "pusher-js did not subscribe: %s\n",
                         qPrintable(nodeLines.join(QLatin1Char('|'))));
            return 1;
        }
    } else {
        std::printf("pusher-js not installed (tests/js/node_modules): RealtimeService only\n");
    }

    // One burst of k events to whichever clients are subscribed; false when one did not get
    // them all.
    struct Figures {
        double serverMs = 0;
        double oursMs = 0;
        double oursCpu = 0; // microseconds, the client's thread
        double oursSystem = 0;
        double jsMs = 0;
        double jsCpu = 0; // microseconds, the whole node process
    };
    const auto burst = [&](int k, bool ours, bool js, Figures *figures) {
        received = 0;
        nodeLines.clear();
        if (js) {
            node.write(QByteArray::number(k) + '\n');
            if (!waitUntil([&] { return nodeLines.contains(QStringLiteral("armed")); }, 10000))
                return false;
        }
        // Payloads are built before the clock starts.
        QList<QJsonObject> payloads;
        for (int i = 0; i < k; ++i)
            payloads.append(messagePayload(i));

        std::atomic<double> serverDoneAt = 0;
        const ThreadCpu cpuStart = threadCpuMicros();
        const double start = wallMs();
        QMetaObject::invokeMethod(server, [&] {
            for (const QJsonObject &payload : std::as_const(payloads))
                server->realtime().broadcast(kChannel, kEvent, payload);
            serverDoneAt = wallMs();
        });
        const bool oursDone = !ours || waitUntil([&] { return received >= k; }, 300000);
        const ThreadCpu cpuEnd = threadCpuMicros();
        waitUntil([&] { return serverDoneAt > 0; }, 300000);
        bool jsDone = !js;
        if (js) {
            waitUntil(
                [&] {
                    for (const QString &line : std::as_const(nodeLines))
                        if (line.startsWith(QStringLiteral("done ")))
                            return true;
                    return false;
                },
                300000);
            for (const QString &line : std::as_const(nodeLines))
                if (line.startsWith(QStringLiteral("done "))) {
                    const QStringList parts = line.split(QLatin1Char(' '));
                    figures->jsMs = parts.value(1).toDouble() - start;
                    figures->jsCpu = parts.value(2).toDouble();
                    jsDone = true;
                }
        }
        if (!oursDone)
            std::fprintf(stderr, "RealtimeService published %lld of %d\n", received, k);
        if (!jsDone)
            std::fprintf(stderr, "pusher-js did not get %d events\n", k);
        figures->serverMs = serverDoneAt - start;
        if (ours) {
            figures->oursMs = lastAt - start;
            figures->oursCpu = cpuEnd.total() - cpuStart.total();
            figures->oursSystem = cpuEnd.system - cpuStart.system;
        }
        return oursDone && jsDone;
    };
    const auto subscribers = [&] {
        int count = 0;
        QMetaObject::invokeMethod(
            server, [&] { count = server->realtime().subscriberCount(kChannel); },
            Qt::BlockingQueuedConnection);
        return count;
    };
    // Takes one client off the channel, or puts it back, and waits until the server agrees.
    const auto setOurs = [&](bool on) {
        if (on) {
            LogCapture log;
            realtime.subscribeRoom(1);
            return waitUntil(
                [&] {
                    return log.contains(QStringLiteral("[Realtime] subscribed: ") + kChannel);
                },
                30000);
        }
        const int before = subscribers();
        realtime.unsubscribeRoom(1);
        return waitUntil([&] { return subscribers() < before; }, 10000);
    };
    const auto setJs = [&](bool on) {
        nodeLines.clear();
        if (on) {
            node.write("sub\n");
            return waitUntil([&] { return nodeLines.contains(QStringLiteral("ready")); },
                             30000);
        }
        const int before = subscribers();
        node.write("unsub\n");
        return waitUntil([&] { return subscribers() < before; }, 10000);
    };

    // Together: both clients on the channel, one burst for both. "server ms": until the
    // devserver had handed the last frame to both sockets.
    std::printf("both clients at once\n");
    std::printf("%8s %10s %10s %9s %10s %9s %9s %11s %11s %9s\n", "events", "server ms",
                "tamiro ms", "us/event", "js ms", "us/event", "js/tamiro", "tamiro cpu", "js cpu",
                "cpu js/t");
    std::printf("%8s %10s %10s %9s %10s %9s %9s %11s %11s %9s\n", "", "", "", "", "", "", "",
                "us/event", "us/event", "");
    for (int k : rounds) {
        Figures f;
        if (!burst(k, true, haveNode, &f))
            return 1;
        std::printf("%8d %10.1f %10.1f %9.2f %10.1f %9.2f %9.2f %11.2f %11.2f %9.2f\n", k,
                    f.serverMs, f.oursMs, f.oursMs * 1000 / k, f.jsMs, f.jsMs * 1000 / k,
                    f.jsMs > 0 ? f.jsMs / f.oursMs : 0.0, f.oursCpu / k, f.jsCpu / k,
                    f.jsCpu > 0 ? f.jsCpu / f.oursCpu : 0.0);
        std::printf("%8s of tamiro's %.2f us/event of CPU, %.2f in the kernel\n", "",
                    f.oursCpu / k, f.oursSystem / k);
        std::fflush(stdout);
    }

    // Alone: each client on the channel by itself, so that neither competes with the other
    // for the machine's cores while the devserver sends.
    if (haveNode) {
        std::printf("each client alone\n");
        std::printf("%8s %11s %11s %9s %11s %11s %9s\n", "events", "tamiro ms", "js ms",
                    "js/tamiro", "tamiro cpu", "js cpu", "cpu js/t");
        std::printf("%8s %11s %11s %9s %11s %11s %9s\n", "", "", "", "", "us/event",
                    "us/event", "");
        for (int k : rounds) {
            Figures ours;
            Figures js;
            if (!setJs(false) || !burst(k, true, false, &ours) || !setJs(true) ||
                !setOurs(false) || !burst(k, false, true, &js) || !setOurs(true)) {
                std::fprintf(stderr, "a client could not be taken off or put back\n");
                return 1;
            }
            std::printf("%8d %11.1f %11.1f %9.2f %11.2f %11.2f %9.2f\n", k, ours.oursMs, js.jsMs,
                        js.jsMs / ours.oursMs, ours.oursCpu / k, js.jsCpu / k,
                        js.jsCpu / ours.oursCpu);
            std::fflush(stdout);
        }
    }

    if (haveNode) {
        node.write("quit\n");
        node.waitForFinished(5000);
    }
    realtime.disconnect();
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
