// Starts tamiro-devserver with the demo data, then measures REST round trips: the timeline
// page, who-am-I, the room list, posting a message (sequential), and the room list under a few
// parallel clients. Usage: bench_devserver_rest [requests per phase, default 300]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Each client has its own network manager, because one manager opens only a limited number of
// connections to a host at a time and would queue some of the parallel requests.
struct Client {
    QNetworkAccessManager nam;
    QUrl origin;
    QByteArray token;

    // Joins the path to the origin as text, so the path must begin with a slash. The caller takes
    // over the reply and has to release it with deleteLater().
    QNetworkReply *send(const QByteArray &verb, const QString &path, const QByteArray &body = {})
    {
        QNetworkRequest req(QUrl(origin.toString() + path));
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token);
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return nam.sendCustomRequest(req, verb, body);
    }
};

// Turns an asynchronous reply into a blocking call by running a local event loop until it
// finishes. A reply that has already finished would never quit the loop, hence the check before
// exec().
QByteArray waitFor(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// Takes the samples by value to sort them; there must be at least one. The rate comes from the
// wall time, not from the sum of the samples, which overlap when clients run in parallel: 300
// requests in 600 ms give 500 req/s.
void report(const char *name, std::vector<double> ms, double totalMs)
{
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) {
        // Nearest rank: with 300 samples p99 is index int(0.99 * 299 + 0.5) = 296, and p50 is
        // index 150.
        return ms[std::min(ms.size() - 1, size_t(p * (ms.size() - 1) + 0.5))];
    };
    std::printf("%-34s n=%-5zu p50=%7.2f ms  p99=%7.2f ms  max=%7.2f ms  %8.1f req/s\n", name,
                ms.size(), pct(0.50), pct(0.99), ms.back(), ms.size() * 1000.0 / totalMs);
}

// Sends a request only when the body of the one before has been read, so one is in flight at a
// time.
void sequential(Client &c, const char *name, const QByteArray &verb, const QString &path,
                const QByteArray &body, int count)
{
    std::vector<double> ms;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        waitFor(c.send(verb, path, body));
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    report(name, ms, total.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number counts as 0 and is raised to 10, which also keeps the count above
    // the 8 parallel clients.
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 300;

    QProcess server;
    server.setProgram(QStringLiteral(TAMIRO_DEVSERVER_EXECUTABLE));
    server.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"),
                         QStringLiteral("demo"), QStringLiteral("--test-mode")});
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start();
    if (!server.waitForReadyRead(30000)) {
        std::fprintf(stderr, "tamiro-devserver did not start\n");
        return 1;
    }
    const QString line = QString::fromUtf8(server.readLine()).trimmed();
    // The origin is the last space-separated word of the server's first output line.
    const QUrl origin(line.section(QLatin1Char(' '), -1));
    std::printf("devserver: %s, %d requests per phase\n", qPrintable(origin.toString()), count);

    Client c;
    c.origin = origin;
    const QJsonObject login =
        QJsonDocument::fromJson(waitFor(c.send("POST", QStringLiteral("/__test/token"),
                                               R"({"email":"hina.sato@example.jp"})")))
            .object();
    // The login went out while the token was still empty, so without an Authorization header;
    // later requests carry it.
    c.token = login.value(QStringLiteral("token")).toString().toUtf8();

    sequential(c, "GET auth/me", "GET", QStringLiteral("/api/mobile/auth/me"), {}, count);
    sequential(c, "GET rooms", "GET", QStringLiteral("/api/mobile/acme/rooms"), {}, count);
    sequential(c, "GET messages (page of 50)", "GET",
               QStringLiteral("/api/mobile/acme/rooms/2/messages?limit=50"), {}, count);
    // Runs after the page reads, so the messages it adds to room 2 do not change what they
    // measure.
    sequential(c, "POST message", "POST", QStringLiteral("/api/mobile/acme/rooms/2/messages"),
               R"({"body":"ベンチマーク @u2 https://example.com/tamiro/release-notes"})", count);

    // Parallel: 8 clients, the room list.
    const int parallel = 8;
    // Held by pointer because a network manager can be neither copied nor moved.
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < parallel; ++i) {
        clients.push_back(std::make_unique<Client>());
        clients.back()->origin = origin;
        clients.back()->token = c.token;
    }
    std::vector<double> ms;
    int remaining = count;
    int inFlight = 0;
    QEventLoop loop;
    QElapsedTimer total;
    total.start();
    // Sends one request and is called again when it finishes, so each client keeps one in flight.
    // Once none remain to send, clients drop out one by one, and the last to finish finds inFlight
    // at 0 and ends the loop.
    std::function<void(Client *)> next = [&](Client *client) {
        if (remaining <= 0) {
            if (inFlight == 0)
                loop.quit();
            return;
        }
        --remaining;
        ++inFlight;
        auto *timer = new QElapsedTimer;
        timer->start();
        QNetworkReply *reply = client->send("GET", QStringLiteral("/api/mobile/acme/rooms"));
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, timer, client] {
            ms.push_back(timer->nsecsElapsed() / 1e6);
            delete timer;
            reply->deleteLater();
            // Must come before next(), which tests inFlight to decide whether to quit.
            --inFlight;
            next(client);
        });
    };
    for (auto &client : clients)
        next(client.get());
    loop.exec();
    report("GET rooms, 8 parallel clients", ms, total.nsecsElapsed() / 1e6);

    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
