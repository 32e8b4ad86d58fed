/*
 * Serves HTTP on one port: it screens connections, routes requests to handlers and writes the
 * replies. A request's head first passes the screening server, which can refuse it before its body
 * is buffered. What gets through reaches handleRequest(), which leaves WebSocket upgrades to the
 * base class, records the request and applies any test rule for failure or delay. Otherwise
 * dispatch() picks the route, checks the bearer token and runs the handler. Replies, including the
 * early refusals, go out through send(), which also does the logging, so secret path segments must
 * be masked in loggedPath before it is called.
 */
#include "http_front.h"

#include "test_mode.h"

#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace tamiro::devserver {

namespace {

// The names are compared with the method strings given to addRoute(). HEAD is not treated as GET,
// so a HEAD request to a path that has only a GET route gets 405.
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
    // Test rules may choose a status not listed here. The status line still gets its third part,
    // as in "HTTP/1.1 418 Status".
    default:
        return "Status";
    }
}

QStringList splitPath(const QString &path)
{
    // Empty parts are dropped, so "/api//rooms/" and "/api/rooms" both give "api", "rooms", and
    // "/" gives an empty list.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool isPlaceholder(const QString &segment)
{
    // Both forms match any one segment and pass it to the handler as a parameter; "{secret}" is
    // also masked in the log.
    return segment == QLatin1String("{}") || segment == QLatin1String("{secret}");
}

// Looks at each request's head before QAbstractHttpServer buffers its body: its own readyRead
// handler is connected first, so it runs first. `screen` answers a request it refuses and
// returns true; nothing more of that connection reaches the HTTP parser.
class ScreeningTcpServer : public QTcpServer {
public:
    // Returns how many bytes of the connection's input, from the head's start, are dropped: a
    // refused request's head and body (0 lets the request through).
    using Screen = std::function<qint64(QTcpSocket *socket, const QByteArray &head)>;
    ScreeningTcpServer(Screen screen, QObject *parent)
        : QTcpServer(parent)
        , m_screen(std::move(screen))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Bytes of a refused request still to be skipped on this connection; 0 means the next
        // input is looked at as a head. It is shared because it must survive between signals. With
        // 1000 to drop and 300 arrived, 700 remain; if 900 come next, 700 are skipped and 200 go
        // on to the parser.
        auto dropping = std::make_shared<qint64>(0);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, dropping] {
            if (*dropping == 0) {
                // peek() leaves the bytes in place, so a request that is let through is read by
                // the parser in full.
                const QByteArray peeked = socket->peek(16 * 1024);
                const qsizetype end = peeked.indexOf("\r\n\r\n");
                // No blank line in the first 16384 bytes means there is no head to judge at this
                // point, and the parser gets the input.
                if (end < 0)
                    return;
                *dropping = m_screen(socket, peeked.left(end));
                if (*dropping == 0)
                    return;
            }
            // The refused request is skipped as it arrives, never held; what follows it on the
            // connection is read as usual.
            if (socket->isTransactionStarted())
                socket->commitTransaction();
            *dropping -= socket->skip(std::min(*dropping, socket->bytesAvailable()));
        });
        // Must come after the connect above: this hands the socket over, and slots run in the
        // order they were connected.
        addPendingConnection(socket);
    }

private:
    Screen m_screen;
};

} // namespace

HttpFront::HttpFront(TestMode *testMode, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_testMode(testMode)
{
}

void HttpFront::addRoute(const QString &method, const QString &pattern, Handler handler,
                         bool authenticated)
{
    // Patterns are split in the same way as request paths, so the two compare segment by segment.
    // The list keeps the order of registration, which decides between overlapping patterns.
    m_routes.push_back(Route{method, splitPath(pattern), std::move(handler), authenticated});
}

quint16 HttpFront::listenBounded(const QHostAddress &address, quint16 port)
{
    auto *server = new ScreeningTcpServer(
        [this](QTcpSocket *socket, const QByteArray &head) { return refuseEarly(socket, head); },
        this);
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    // bind() expects a server that is already listening, hence the order. From here on the base
    // class takes its connections.
    bind(server);
    return server->serverPort();
}

// Judges a request by its request line and Content-Length alone, so it can answer before the body
// arrives. Requests refused here do not reach handleRequest() and are neither recorded nor subject
// to test rules, but send() still logs them.
qint64 HttpFront::refuseEarly(QTcpSocket *socket, const QByteArray &head)
{
    // The head of a request (a body that merely looks like one is not screened).
    const QList<QByteArray> lines = head.split('\n');
    // Splitting at '\n' leaves a '\r' at the end of the line, which trimmed() removes.
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/") ||
        !requestLine[1].startsWith('/'))
        return 0;
    // Stays 0 when no length is declared; dispatch() checks the size of the body actually
    // received.
    qint64 length = 0;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 &&
            line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            if (!ok || length < 0)
                return 0; // the HTTP parser refuses it
        }
    }
    Request req;
    req.method = QString::fromLatin1(requestLine[0]);
    const qsizetype query = requestLine[1].indexOf('?');
    const QByteArray target = query < 0 ? requestLine[1] : requestLine[1].left(query);
    req.path = QUrl::fromPercentEncoding(target);
    req.loggedPath = maskedPath(splitPath(req.path));
    // The 4 is the "\r\n\r\n" that was cut off the head. A 200-byte head announcing 41943040 bytes
    // gives 41943244 bytes to skip.
    const qint64 whole = head.size() + 4 + length;
    // Qt reads "//name/rest" as an authority and drops "name" from the path (so "//hooks/<token>"
    // would reach the router, and the log, as "/<token>"): such targets are refused.
    if (target.startsWith("//")) {
        send(socket, req, Reply::error(400, QStringLiteral("Invalid request target")));
        return whole;
    }
    // A body of exactly the limit is accepted, as in dispatch().
    if (length > m_maxRequestBytes) {
        send(socket, req, Reply::error(413, QStringLiteral("The request body is too large")));
        return whole;
    }
    return 0;
}

Request HttpFront::makeRequest(const QString &method, const QUrl &url,
                               const QList<QPair<QByteArray, QByteArray>> &headers,
                               const QByteArray &body)
{
    Request req;
    req.method = method;
    // Decoding happens before the split, so an encoded slash also separates segments: "/a%2Fb"
    // becomes "a", "b".
    req.path = url.path(QUrl::FullyDecoded);
    req.segments = splitPath(req.path);
    req.query = QUrlQuery(url);
    req.body = body;
    req.headers = headers;
    // A starting value for replies sent without a matching route; dispatch() replaces it once a
    // pattern fits.
    req.loggedPath = maskedPath(req.segments);
    return req;
}

QString HttpFront::maskedPath(const QStringList &segments)
{
    QString out;
    bool afterHooks = false;
    for (const QString &segment : segments) {
        out += QLatin1Char('/') + (afterHooks ? QStringLiteral("***") : segment);
        afterHooks = segment == QLatin1String("hooks");
    }
    return out.isEmpty() ? QStringLiteral("/") : out;
}

// Returning false makes the base class call missingHandler(). That happens for an upgrade whose
// path does not continue past the WebSocket prefix; other requests are answered here, now or after
// a delay.
bool HttpFront::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path(QUrl::FullyDecoded);

    // A WebSocket upgrade: claim it without writing anything; QAbstractHttpServer then hands the
    // socket to its WebSocket server and the realtime server picks it up.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return path.startsWith(m_webSocketPrefix) && path.size() > m_webSocketPrefix.size();

    Request req =
        makeRequest(methodName(request.method()), request.url(), request.headers(), request.body());

    // Recording comes before the rules, so requests that get an injected failure are listed too.
    // It also has to precede the move of req further down.
    if (m_testMode) {
        // A body of up to 65536 bytes is kept; a larger one is recorded as empty.
        TestMode::RecordedRequest recorded{req.method, req.path, req.query, req.headers,
                                           req.body.size() <= 64 * 1024 ? req.body : QByteArray()};
        m_testMode->record(std::move(recorded));
    }

    std::optional<TestMode::PathRule> rule;
    if (m_testMode)
        rule = m_testMode->ruleFor(req.method, req.path, req.query);

    if (!rule || rule->delay.count() <= 0) {
        // A rule with a status replaces the handler entirely, so the request changes nothing. A
        // rule without one falls through to normal routing.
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
    // Moved to the heap because the timer fires after this function has returned; req must not be
    // used below this line.
    auto shared = std::make_shared<Request>(std::move(req));
    const int status = rule->status;
    const QString message = rule->message;
    // With this object as the timer's context, the callback is dropped if the front is destroyed
    // first.
    QTimer::singleShot(rule->delay, this, [this, guard, shared, status, message] {
        // If the client has gone during the wait, the handler does not run at all.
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
    // Headers and body are left out because the reply and the log line need only the method and
    // path.
    const Request req = makeRequest(methodName(request.method()), request.url(), {}, {});
    send(socket, req, Reply::error(404, QStringLiteral("Not found")));
}

Reply HttpFront::dispatch(Request &request)
{
    try {
        // Covers bodies whose size was not declared in a Content-Length the screening could read.
        if (request.body.size() > m_maxRequestBytes)
            return Reply::error(413, QStringLiteral("The request body is too large"));

        // Tells 405 from 404: the path fitted some route, but none with this method.
        bool pathMatched = false;
        for (const Route &route : m_routes) {
            if (route.segments.size() != request.segments.size())
                continue;
            QStringList params;
            QString logged;
            bool match = true;
            for (int i = 0; i < route.segments.size(); ++i) {
                const bool secret = route.segments[i] == QLatin1String("{secret}");
                logged += QLatin1Char('/') + (secret ? QStringLiteral("***") : request.segments[i]);
                if (isPlaceholder(route.segments[i])) {
                    params.append(request.segments[i]);
                } else if (route.segments[i] != request.segments[i]) {
                    match = false;
                    break;
                }
            }
            if (!match)
                continue;
            pathMatched = true;
            // Set before the method is compared, so a 405 is logged with the secret masked as
            // well.
            request.loggedPath = logged;
            // The search goes on, since a later route may have the same path with another method.
            if (route.method != request.method)
                continue;
            request.params = params;
            if (route.authenticated) {
                const QByteArray auth = request.header("Authorization");
                qint64 userId = 0;
                // "Bearer " is 7 characters long, so "Bearer abc" yields "abc". Without an
                // authenticator the id stays 0 and the route answers 401.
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
        // A handler throws HttpError to choose its own status and message. Other exceptions give a
        // plain 500, with the details going to the log only.
        return Reply::error(e.status(), e.message());
    } catch (const std::exception &e) {
        qWarning("tamiro-devserver: %s %s failed: %s", qPrintable(request.method),
                 qPrintable(request.loggedPath), e.what());
        return Reply::error(500, QStringLiteral("Server error"));
    }
}

// Builds the response by hand and writes it to the socket, so it also works for early refusals and
// delayed answers, where no request object of the HTTP server is at hand.
void HttpFront::send(QTcpSocket *socket, const Request &request, const Reply &reply)
{
    // The path of an incoming webhook is its secret: logs show the path as the router read it,
    // with secret segments masked.
    if (m_logger)
        m_logger(request.method, request.loggedPath, reply.status);
    QByteArray out;
    out.reserve(reply.body.size() + 256);
    out +=
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    out += "Server: tamiro-devserver\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto &h : reply.headers)
        out += h.first + ": " + h.second + "\r\n";
    // Tells the client where the reply ends on a connection that stays open. It counts bytes, not
    // characters.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    out += reply.body;
    socket->write(out);
}

} // namespace tamiro::devserver
