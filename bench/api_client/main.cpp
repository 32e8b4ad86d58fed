// Prints the mean time of a GET of /api/mobile/acme/rooms through a bare
// QNetworkAccessManager (decoding the JSON as well, as any caller would) and through
// ApiClient, against an in-process devserver, and their ratio (goal: at most 1.2x).
//
//   bench_api_client [rounds]   (default 400; rounds alternate so load hits both alike)

#include "platform/secure_store.h"
#include "server/dev_server.h"
#include "services/api_client.h"
#include "services/deployment_settings.h"
#include "services/token_storage.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <cstdio>

using namespace tamiro;

namespace {
// Holds one token in memory, so the run depends on no stored sign-in. Other keys read as missing,
// and writes and removals do nothing.
class FixedStore final : public SecureStore {
public:
    explicit FixedStore(QString token)
        : m_token(std::move(token))
    {
    }
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (key == TokenStorage::tokenKey)
            co_return m_token;
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> removeAll() override { co_return; }

private:
    QString m_token;
};

// Times one request from building it to having its JSON parsed. The URL and token are taken by
// value so that they live in the coroutine frame across the co_await; `http` is a reference and
// must outlive the task.
QCoro::Task<qint64> bareGet(QNetworkAccessManager &http, QUrl url, QByteArray token)
{
    QElapsedTimer timer;
    timer.start();
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Client-Platform", "windows");
    request.setRawHeader("Authorization", "Bearer " + token);
    std::unique_ptr<QNetworkReply> reply(http.get(request));
    co_await reply.get();
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    // A body that is not a JSON object stops the run, so it cannot slip in as a fast round.
    if (!doc.isObject())
        qFatal("bare GET failed");
    co_return timer.nsecsElapsed();
}

// The counterpart of bareGet(): the clock covers the whole get() call, until the decoded response
// is there.
QCoro::Task<qint64> clientGet(ApiClient &api, QString path)
{
    QElapsedTimer timer;
    timer.start();
    const ApiResponse response = co_await api.get(path);
    if (!response.isObject())
        qFatal("ApiClient GET failed");
    co_return timer.nsecsElapsed();
}

// Takes its own copy because it sorts. With an even count it gives the upper of the two middle
// values, not their average: for 1, 2, 3, 9 it is 3. A few slow rounds hardly move it.
double median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : double(values.at(values.size() / 2));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least 10 rounds: "5" gives 10, and so does text that is no number, which atoi() reads as
    // 0.
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 400;

    devserver::DevServer server;
    devserver::DevServerOptions options;
    options.seedDemo = true;
    if (!server.start(options))
        qFatal("devserver: %s", qPrintable(server.errorString()));
    const QString token = server.issueToken(QStringLiteral("hina.sato@example.jp"));
    const QString path = QStringLiteral("/api/mobile/acme/rooms");

    // Gives ApiClient the same token that bareGet() receives as an argument.
    TokenStorage tokens(std::make_unique<FixedStore>(token));
    ApiClient api(DeploymentSettings::fromBuild().withOrigin(server.origin()), tokens);
    // One manager for the whole run, so that later rounds can reuse its connections.
    QNetworkAccessManager bare;
    const QUrl url(server.origin().toString() + path);

    // Warm-up: connections, caches, the devserver's statements.
    for (int i = 0; i < 20; ++i) {
        // waitFor() runs the event loop until the task is done, so requests go one at a time. The
        // warm-up times are dropped.
        QCoro::waitFor(bareGet(bare, url, token.toUtf8()));
        QCoro::waitFor(clientGet(api, path));
    }
    QList<qint64> bareTimes, clientTimes;
    for (int i = 0; i < rounds; ++i) {
        // Even rounds start with the bare request and odd ones with ApiClient, so neither side
        // always gains from running second.
        if (i % 2 == 0) {
            bareTimes.append(QCoro::waitFor(bareGet(bare, url, token.toUtf8())));
            clientTimes.append(QCoro::waitFor(clientGet(api, path)));
        } else {
            clientTimes.append(QCoro::waitFor(clientGet(api, path)));
            bareTimes.append(QCoro::waitFor(bareGet(bare, url, token.toUtf8())));
        }
    }
    // Nanoseconds to microseconds: 250000 becomes 250.0.
    const double bareMedian = median(bareTimes) / 1000.0;
    const double clientMedian = median(clientTimes) / 1000.0;
    std::printf("GET %s, %d rounds each\n", qPrintable(path), rounds);
    std::printf("bare QNetworkAccessManager: median %.1f us\n", bareMedian);
    std::printf("ApiClient:                  median %.1f us\n", clientMedian);
    // Medians of 240 and 200 us give 1.200, just within the goal. The ratio is only printed; the
    // exit code stays 0 when the goal is missed.
    std::printf("ratio ApiClient / bare:     %.3f (goal <= 1.2)\n", clientMedian / bareMedian);
    return 0;
}
