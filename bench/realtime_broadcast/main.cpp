// Realtime broadcast benchmark: N WebSocket clients subscribed to one room channel of a running
// tamiro-devserver (started here as its own process), M messages posted over REST one after
// another. Prints the delivery latency (REST request sent -> "message.sent" frame received, per
// client and message) as p50/p90/p99/max, and the throughput. Asserts nothing.
//
//   bench_realtime_broadcast [--clients N] [--messages M] [--devserver PATH]

#include "event_wait.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using tamiro::bench::waitUntil;

namespace {

// The poster and the listeners are separate accounts: messages go out under the first one's token,
// while every socket authorises its subscription with the second one's.
const QString kPoster = QStringLiteral("hina.sato@example.jp");       // user 1
const QString kListener = QStringLiteral("hiroto.suzuki@example.jp"); // user 2, in room 2
const QString kTenant = QStringLiteral("acme");
const int kRoomId = 2;

// Bytes that are not a JSON object give an empty object, so callers see absent fields as empty
// strings and never a parse error.
QJsonObject decodeObject(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// Exits with status 1 from wherever it is called, socket callbacks included, so the steps below
// return no error codes.
[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "bench_realtime_broadcast: %s\n", qPrintable(why));
    std::exit(1);
}

// One simulated listener. Both flags of progress are filled in by onFrame and polled by
// connectClients: an empty socketId means the handshake is still pending.
struct Client {
    std::unique_ptr<QWebSocket> socket;
    QString socketId;
    bool subscribed = false;
};

// Holds the sockets and all measurements. Call connectClients, then run, then report: run takes
// the number of deliveries to expect from m_clients, and report only reads what run recorded.
// Everything happens on one thread, so the vectors need no locking.
class Bench {
public:
    Bench(QString origin, QString appKey)
        : m_origin(std::move(origin))
        , m_appKey(std::move(appKey))
    {
        // Started once and never restarted, so the send and receive times can be subtracted from
        // each other.
        m_clock.start();
    }

    // A blocking POST. The reply can only finish while Qt events are processed, so WebSocket
    // frames may reach onFrame before this returns. A timeout or any network or HTTP error ends
    // the program.
    QJsonObject post(const QString &path, const QByteArray &body, const QString &token,
                     const QByteArray &contentType = "application/json")
    {
        QNetworkRequest request(QUrl(m_origin + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        request.setRawHeader("Accept", "application/json");
        // token() passes an empty token, since it has none yet; that request goes out without the
        // header.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        std::unique_ptr<QNetworkReply> reply(m_nam.post(request, body));
        if (!waitUntil([&] { return reply->isFinished(); }, 30000))
            fail(QStringLiteral("POST %1 timed out").arg(path));
        if (reply->error() != QNetworkReply::NoError)
            fail(QStringLiteral("POST %1: %2 %3")
                     .arg(path, reply->errorString(), QString::fromUtf8(reply->readAll())));
        return decodeObject(reply->readAll());
    }

    QString token(const QString &email)
    {
        const QJsonObject answer = post(QStringLiteral("/__test/token"),
                                        QJsonDocument(QJsonObject{{"email", email}}).toJson(), {});
        return answer.value(QStringLiteral("token")).toString();
    }

    void connectClients(int count, const QString &token)
    {
        // With room 2 this is "private-room.2".
        const QString channel = QStringLiteral("private-room.%1").arg(kRoomId);
        const QUrl url(
            QStringLiteral("%1/app/%2?protocol=7&client=tamiro-bench&version=1.0.0")
                .arg(QString(m_origin).replace(QLatin1String("http://"), QLatin1String("ws://")),
                     m_appKey));
        // Sized once before any socket opens: the handlers capture an index into this vector, and
        // a later resize would invalidate the reference used in the loop below.
        m_clients.resize(count);
        for (int i = 0; i < count; ++i) {
            Client &c = m_clients[i];
            c.socket = std::make_unique<QWebSocket>();
            QObject::connect(c.socket.get(), &QWebSocket::textMessageReceived,
                             [this, i](const QString &text) { onFrame(i, text); });
            // Only starts the connection, so all the handshakes overlap and are awaited together
            // below.
            c.socket->open(url);
        }
        // The authorisation request needs each client's socket id, which the server assigns in its
        // first frame, so no client can subscribe before this.
        if (!waitUntil(
                [&] {
                    return std::all_of(m_clients.begin(), m_clients.end(),
                                       [](const Client &c) { return !c.socketId.isEmpty(); });
                },
                60000))
            fail(QStringLiteral("not every client got connection_established"));

        // Authorisations run one after another. An early client's confirmation may arrive during a
        // later client's POST; onFrame latches it in subscribed, so it is not lost.
        for (Client &c : m_clients) {
            QUrlQuery form;
            form.addQueryItem(QStringLiteral("socket_id"), c.socketId);
            form.addQueryItem(QStringLiteral("channel_name"), channel);
            const QJsonObject auth = post(QStringLiteral("/api/mobile/broadcasting/auth"),
                                          form.toString(QUrl::FullyEncoded).toUtf8(), token,
                                          "application/x-www-form-urlencoded");
            const QJsonObject data{{"channel", channel}, {"auth", auth.value("auth")}};
            c.socket->sendTextMessage(QString::fromUtf8(
                QJsonDocument(QJsonObject{{"event", "pusher:subscribe"}, {"data", data}})
                    .toJson(QJsonDocument::Compact)));
        }
        if (!waitUntil(
                [&] {
                    return std::all_of(m_clients.begin(), m_clients.end(),
                                       [](const Client &c) { return c.subscribed; });
                },
                60000))
            fail(QStringLiteral("not every client was subscribed"));
    }

    void run(int messages, const QString &token)
    {
        // -1 means "not posted yet" here and "no delivery yet" in m_firstUs, since 0 could be a
        // real value. All four vectors are indexed by message number.
        m_postedAt.assign(messages, -1);
        m_firstUs.assign(messages, -1);
        m_lastUs.assign(messages, -1);
        m_received.assign(messages, 0);
        // One entry per client and message, 40,000 for 200 of each, so recording a delivery need
        // not reallocate during the run.
        m_latenciesUs.reserve(size_t(messages) * m_clients.size());
        const QString path =
            QStringLiteral("/api/mobile/%1/rooms/%2/messages").arg(kTenant).arg(kRoomId);
        const qint64 start = m_clock.nsecsElapsed();
        // Switches onFrame to its text search. Set only now, after the subscription frames, which
        // need the full decode.
        m_running = true;
        for (int i = 0; i < messages; ++i) {
            // The number in the body is how onFrame ties a frame to its message, so this text must
            // keep matching the marker there.
            const QByteArray body =
                QJsonDocument(QJsonObject{{"body", QStringLiteral("bench %1").arg(i)}})
                    .toJson(QJsonDocument::Compact);
            // Stamped before the request is sent: a broadcast can arrive before the REST answer,
            // and onFrame ignores messages whose stamp is still -1.
            m_postedAt[i] = m_clock.nsecsElapsed();
            post(path, body, token);
            m_answeredUs.push_back((m_clock.nsecsElapsed() - m_postedAt[i]) / 1000);
            // Closed loop: the next message goes out once every client has this one.
            if (!waitUntil([&] { return m_received[i] == int(m_clients.size()); }, 30000))
                fail(QStringLiteral("message %1 reached only %2 of %3 clients")
                         .arg(i)
                         .arg(m_received[i])
                         .arg(m_clients.size()));
        }
        // Covers the waits for the slowest client of every message, so the throughput is that of
        // the closed loop and not of overlapping posts.
        m_elapsedNs = m_clock.nsecsElapsed() - start;
        m_running = false;
    }

    // Sorts its own copy of microsecond values and picks index p * n, without interpolation: of
    // 200 values p50 takes index 100 and p99 index 198. For p = 1.0 the index would be 200, so it
    // is capped at 199, the maximum. No values gives 0.
    static double percentileMs(std::vector<qint64> values, double p)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        const size_t index = std::min(values.size() - 1, size_t(p * double(values.size())));
        return double(values[index]) / 1000.0;
    }

    void report(int messages) const
    {
        const double seconds = double(m_elapsedNs) / 1e9;
        const auto &all = m_latenciesUs;
        std::printf("realtime_broadcast: %d clients on private-room.%d, %d messages over REST\n",
                    int(m_clients.size()), kRoomId, messages);
        std::printf("  deliveries             %zu\n", all.size());
        std::printf("  latency p50            %.2f ms\n", percentileMs(all, 0.50));
        std::printf("  latency p90            %.2f ms\n", percentileMs(all, 0.90));
        std::printf("  latency p99            %.2f ms\n", percentileMs(all, 0.99));
        std::printf("  latency max            %.2f ms\n", percentileMs(all, 1.0));
        // From here the percentiles are over messages, one value each, not over deliveries.
        std::printf("  REST answer p50/p99    %.2f / %.2f ms\n", percentileMs(m_answeredUs, 0.5),
                    percentileMs(m_answeredUs, 0.99));
        std::printf("  first delivery p50/p99 %.2f / %.2f ms\n", percentileMs(m_firstUs, 0.5),
                    percentileMs(m_firstUs, 0.99));
        std::printf("  last delivery p50/p99  %.2f / %.2f ms\n", percentileMs(m_lastUs, 0.5),
                    percentileMs(m_lastUs, 0.99));
        // For example, 200 messages to 200 clients in 2 s print 100.0 messages/s and 20000
        // deliveries/s.
        std::printf("  throughput             %.1f messages/s, %.0f deliveries/s "
                    "(closed loop, %.2f s)\n",
                    messages / seconds, double(all.size()) / seconds, seconds);
    }

private:
    void onFrame(int clientIndex, const QString &text)
    {
        // Taken before any parsing, so a frame's own handling is not counted in its latency; time
        // spent queued behind other frames is.
        const qint64 now = m_clock.nsecsElapsed();
        // All clients share this thread, so the frames of one broadcast queue up behind each
        // other here: keep the hot path to a text search rather than two JSON decodes.
        if (m_running) {
            static const QString marker = QStringLiteral("bench ");
            const qsizetype at = text.indexOf(marker);
            // Searching the raw text works because "bench 17" has no characters that JSON escapes,
            // even when the payload is a string nested in the frame.
            if (at >= 0 && text.contains(QLatin1String("message.sent"))) {
                qsizetype end = at + marker.size();
                while (end < text.size() && text.at(end).isDigit())
                    ++end;
                bool ok = false;
                // For "bench 17" the digits begin 6 characters after the match and stop at the
                // first non-digit, giving 17. Without digits toInt clears ok and the frame is not
                // counted.
                const int index =
                    QStringView(text).mid(at + marker.size(), end - at - marker.size()).toInt(&ok);
                if (ok && index >= 0 && index < int(m_postedAt.size()) && m_postedAt[index] >= 0)
                    delivered(index, (now - m_postedAt[index]) / 1000);
                return;
            }
        }
        // Handshake and subscription frames come here, as do frames during the run that are not
        // benchmark messages, so a server error still stops the run.
        const QJsonObject frame = decodeObject(text.toUtf8());
        const QString event = frame.value(QStringLiteral("event")).toString();
        Client &c = m_clients[clientIndex];
        if (event == QLatin1String("pusher:connection_established")) {
            // The data field is itself a string holding JSON, hence the second decode.
            c.socketId = decodeObject(frame.value(QStringLiteral("data")).toString().toUtf8())
                             .value(QStringLiteral("socket_id"))
                             .toString();
        } else if (event == QLatin1String("pusher_internal:subscription_succeeded")) {
            c.subscribed = true;
        } else if (event == QLatin1String("pusher:error")) {
            fail(QStringLiteral("server error: ") + text);
        }
    }

    // Frames are handled in arrival order, so the first call for a message sets its first delivery
    // and the last call leaves its last. Raising m_received is what releases the wait in run.
    void delivered(int index, qint64 latencyUs)
    {
        ++m_received[index];
        m_latenciesUs.push_back(latencyUs);
        if (m_firstUs[index] < 0)
            m_firstUs[index] = latencyUs;
        m_lastUs[index] = latencyUs;
    }

    QString m_origin;
    QString m_appKey;
    QNetworkAccessManager m_nam;
    QElapsedTimer m_clock;
    std::vector<Client> m_clients;
    // Nanoseconds on m_clock, unlike the latency vectors, which hold microseconds.
    std::vector<qint64> m_postedAt;
    std::vector<int> m_received;
    std::vector<qint64> m_latenciesUs;
    // Per message: REST answer, first and last delivery (from the request being sent).
    std::vector<qint64> m_answeredUs;
    std::vector<qint64> m_firstUs;
    std::vector<qint64> m_lastUs;
    qint64 m_elapsedNs = 0;
    bool m_running = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Realtime broadcast latency benchmark"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("clients"), QStringLiteral("WebSocket clients (200)"),
                      QStringLiteral("N"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("messages"), QStringLiteral("messages posted (200)"),
                      QStringLiteral("M"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("devserver"), QStringLiteral("tamiro-devserver executable"),
                      QStringLiteral("PATH"), QStringLiteral(TAMIRO_DEVSERVER_PATH)});
    parser.process(app);
    // Text that is not a number converts to 0 and so becomes 1, as do zero and negative values.
    const int clients = std::max(1, parser.value(QStringLiteral("clients")).toInt());
    const int messages = std::max(1, parser.value(QStringLiteral("messages")).toInt());
    const QString appKey = QStringLiteral(TAMIRO_BENCH_APP_KEY);

    // The server in its own process, as in real use: its event loop is not ours.
    QProcess server;
    // Only the server's error output is passed through; its standard output stays readable here,
    // since the origin is taken from it.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(parser.value(QStringLiteral("devserver")),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                  QStringLiteral(":memory:"), QStringLiteral("--seed"), QStringLiteral("demo"),
                  QStringLiteral("--test-mode"), QStringLiteral("--app-key"), appKey});
    QString origin;
    const QRegularExpression listening(QStringLiteral("listening on (http://\\S+)"));
    QByteArray out;
    if (!waitUntil(
            [&] {
                // Output may arrive in pieces, so it is accumulated and the whole of it searched
                // each time.
                out += server.readAllStandardOutput();
                const auto m = listening.match(QString::fromUtf8(out));
                if (m.hasMatch())
                    origin = m.captured(1);
                // Also stops when the process has ended, so a failed launch is reported without
                // waiting out the 60 seconds; the empty origin then tells the two cases apart.
                return !origin.isEmpty() || server.state() == QProcess::NotRunning;
            },
            60000) ||
        origin.isEmpty())
        fail(QStringLiteral("tamiro-devserver did not start"));

    Bench bench(origin, appKey);
    const QString posterToken = bench.token(kPoster);
    const QString listenerToken = bench.token(kListener);
    bench.connectClients(clients, listenerToken);
    bench.run(messages, posterToken);
    bench.report(messages);

    server.terminate();
    // Gives the server up to 10 seconds to exit by itself; the QProcess destructor kills a process
    // that is still running.
    server.waitForFinished(10000);
    return 0;
}
