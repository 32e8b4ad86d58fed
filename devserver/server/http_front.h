#pragma once

// The devserver's HTTP front: a small router over QAbstractHttpServer. Routes are matched by
// method and path segments ("{}" matches one segment); handlers answer synchronously. The
// front applies the test mode (injected statuses and delays), the body size limit, bearer
// authentication, and hands WebSocket upgrades under "/app/" to the realtime server.

#include "http_types.h"

#include <QAbstractHttpServer>

#include <functional>
#include <vector>

namespace tamiro::devserver {

class TestMode;

class HttpFront : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<Reply(Request &)>;
    // Returns the user id of a valid bearer token, or 0.
    using Authenticator = std::function<qint64(const QByteArray &token)>;

    explicit HttpFront(TestMode *testMode, QObject *parent = nullptr);

    // `pattern` is a path such as "/api/mobile/{}/rooms/{}"; with `authenticated` the request
    // must carry a valid bearer token (401 otherwise) and Request::userId is set. "{secret}"
    // matches like "{}" and is masked in logs.
    void addRoute(const QString &method, const QString &pattern, Handler handler,
                  bool authenticated = true);
    void setAuthenticator(Authenticator authenticator)
    {
        m_authenticate = std::move(authenticator);
    }
    void setMaxRequestBytes(qint64 bytes) { m_maxRequestBytes = bytes; }
    // Listens like listen(), but refuses a request whose Content-Length is over the limit with
    // 413 as soon as its headers are in, before the body is read (and a target starting with
    // "//" with 400). Returns the port, 0 on failure.
    quint16 listenBounded(const QHostAddress &address, quint16 port);
    // Called after every answer (method, path, status); webhook tokens in paths are masked.
    using Logger = std::function<void(const QString &method, const QString &path, int status)>;
    void setLogger(Logger logger) { m_logger = std::move(logger); }
    // Upgrades to "/app/<anything>" go to the realtime server (it answers a wrong key itself).
    void setWebSocketPrefix(const QString &prefix) { m_webSocketPrefix = prefix; }

    // Routes a request (the part of request handling after the test mode): exposed for the
    // router's fuzz target.
    Reply dispatch(Request &request);
    static Request makeRequest(const QString &method, const QUrl &url,
                               const QList<QPair<QByteArray, QByteArray>> &headers,
                               const QByteArray &body);
    // The path with every segment after "hooks" masked, for requests no route matched.
    static QString maskedPath(const QStringList &segments);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route {
        QString method;
        QStringList segments;
        Handler handler;
        bool authenticated;
    };
    // Answers a request refused from its head alone (an announced body over the limit, or a
    // target Qt would misread) and returns the size of head and body to drop; 0 otherwise.
    qint64 refuseEarly(QTcpSocket *socket, const QByteArray &head);
    void send(QTcpSocket *socket, const Request &request, const Reply &reply);

    TestMode *m_testMode;
    std::vector<Route> m_routes;
    Authenticator m_authenticate;
    Logger m_logger;
    qint64 m_maxRequestBytes = 32 * 1024 * 1024;
    QString m_webSocketPrefix = QStringLiteral("/app/");
};

} // namespace tamiro::devserver
