#include "http_front.h"

#include "test_mode.h"

#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace tamiro::devserver {

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    default:
        return QStringLiteral("OTHER");
    }
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

QStringList splitPath(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

HttpFront::HttpFront(TestMode *testMode, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_testMode(testMode)
{
}

void HttpFront::addRoute(const QString &method, const QString &pattern, Handler handler,
                         bool authenticated)
{
    m_routes.push_back(Route{method, splitPath(pattern), std::move(handler), authenticated});
}

bool HttpFront::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path(QUrl::FullyDecoded);

    // A WebSocket upgrade: claim it without writing anything; QAbstractHttpServer then hands the
    // socket to its WebSocket server and the realtime server picks it up.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return path.startsWith(m_webSocketPrefix) && path.size() > m_webSocketPrefix.size();

    Request req;
    req.method = methodName(request.method());
    req.path = path;
    req.segments = splitPath(path);
    req.query = request.query();
    req.body = request.body();
    req.headers = request.headers();

    if (m_testMode) {
        TestMode::RecordedRequest recorded{req.method, req.path, req.query, req.headers,
                                           req.body.size() <= 64 * 1024 ? req.body : QByteArray()};
        m_testMode->record(std::move(recorded));
    }

    std::optional<TestMode::PathRule> rule;
    if (m_testMode)
        rule = m_testMode->ruleFor(req.method, req.path, req.query);

    if (!rule || rule->delay.count() <= 0) {
        if (rule && rule->status > 0)
            send(socket, req, Reply::error(rule->status, rule->message));
        else
            send(socket, req, dispatch(req));
        return true;
    }

    // Delayed: the request is handled when the timer fires, so a delayed change happens when
    // its answer goes out. The answer is written to the socket directly, which stays valid
    // across the wait (the request object does not).
    QPointer<QTcpSocket> guard(socket);
    auto shared = std::make_shared<Request>(std::move(req));
    const int status = rule->status;
    const QString message = rule->message;
    QTimer::singleShot(rule->delay, this, [this, guard, shared, status, message] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        if (status > 0)
            send(guard, *shared, Reply::error(status, message));
        else
            send(guard, *shared, dispatch(*shared));
    });
    return true;
}

void HttpFront::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request req;
    req.method = methodName(request.method());
    req.path = request.url().path(QUrl::FullyDecoded);
    send(socket, req, Reply::error(404, QStringLiteral("Not found")));
}

Reply HttpFront::dispatch(Request &request)
{
    try {
        if (request.body.size() > m_maxRequestBytes)
            return Reply::error(413, QStringLiteral("The request body is too large"));

        bool pathMatched = false;
        for (const Route &route : m_routes) {
            if (route.segments.size() != request.segments.size())
                continue;
            QStringList params;
            bool match = true;
            for (int i = 0; i < route.segments.size(); ++i) {
                if (route.segments[i] == QLatin1String("{}")) {
                    params.append(request.segments[i]);
                } else if (route.segments[i] != request.segments[i]) {
                    match = false;
                    break;
                }
            }
            if (!match)
                continue;
            pathMatched = true;
            if (route.method != request.method)
                continue;
            request.params = params;
            if (route.authenticated) {
                const QByteArray auth = request.header("Authorization");
                qint64 userId = 0;
                if (auth.startsWith("Bearer ") && m_authenticate)
                    userId = m_authenticate(auth.mid(7).trimmed());
                if (userId <= 0)
                    return Reply::error(401, QStringLiteral("Unauthenticated."));
                request.userId = userId;
            }
            return route.handler(request);
        }
        if (pathMatched)
            return Reply::error(405, QStringLiteral("Method not allowed"));
        return Reply::error(404, QStringLiteral("Not found"));
    } catch (const HttpError &e) {
        return Reply::error(e.status(), e.message());
    } catch (const std::exception &e) {
        qWarning("tamiro-devserver: %s %s failed: %s", qPrintable(request.method),
                 qPrintable(request.path), e.what());
        return Reply::error(500, QStringLiteral("Server error"));
    }
}

void HttpFront::send(QTcpSocket *socket, const Request &request, const Reply &reply)
{
    if (m_logger) {
        // The path of an incoming webhook is its secret.
        const QString path = request.path.startsWith(QLatin1String("/hooks/"))
                                 ? QStringLiteral("/hooks/***")
                                 : request.path;
        m_logger(request.method, path, reply.status);
    }
    QByteArray out;
    out.reserve(reply.body.size() + 256);
    out +=
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    out += "Server: tamiro-devserver\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto &h : reply.headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    out += reply.body;
    socket->write(out);
}

} // namespace tamiro::devserver
