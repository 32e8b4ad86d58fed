/*
 * Lets test code drive a server over HTTP and WebSocket in plain straight-line calls. TestHttp
 * sends one request per call and spins a nested event loop until the reply finishes, so a server
 * living in the same thread keeps running meanwhile. PusherProbe stores incoming text frames in
 * arrival order, and its lookups and waits read that store. open() has to succeed before
 * subscribe(), because the socket id it obtains goes into the authorisation request, which
 * subscribe() sends through a TestHttp. Checks that something did not arrive need sync() first.
 */
#pragma once

// Small synchronous HTTP and Pusher clients for the devserver's own tests: real requests over
// loopback, waiting in a local event loop with generous time-outs.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <memory>
#include <optional>

namespace devserver_test {

// A request that got no HTTP answer, for instance after a refused connection, leaves status at 0.
// json is an empty object whenever the body is not a JSON object, so an array or plain text shows
// only in body.
struct HttpResult {
    int status = 0;
    QByteArray body;
    QJsonObject json;
    QList<QNetworkReply::RawHeaderPair> headers;

    // Returns the first match. An absent header and an empty one both give an empty array.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }
};

class TestHttp {
public:
    explicit TestHttp(QUrl origin)
        : m_origin(std::move(origin))
    {
    }

    // Joins text instead of using setPath(), which would percent-encode the "?" of a query. The
    // origin must therefore have no trailing slash, and the path must start with one.
    QUrl url(const QString &pathAndQuery) const { return QUrl(m_origin.toString() + pathAndQuery); }

    HttpResult request(const QByteArray &verb, const QString &pathAndQuery,
                       const QString &token = {}, const QByteArray &body = {},
                       const QByteArray &contentType = "application/json")
    {
        QNetworkRequest req(url(pathAndQuery));
        // A 3xx answer comes back to the test with its own status and headers instead of being
        // followed.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
        req.setRawHeader("Accept", "application/json");
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        // POST, PUT and PATCH name their content type even with an empty body; a GET or DELETE
        // without a body sends none.
        if (!body.isEmpty() || verb == "POST" || verb == "PUT" || verb == "PATCH")
            req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        // sendCustomRequest() takes the verb as bytes, so PATCH, for which QNetworkAccessManager
        // has no method, goes the same way as the rest.
        return wait(m_nam.sendCustomRequest(req, verb, body));
    }

    HttpResult get(const QString &path, const QString &token = {})
    {
        return request("GET", path, token);
    }
    HttpResult post(const QString &path, const QJsonObject &body, const QString &token = {})
    {
        return request("POST", path, token, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    HttpResult patch(const QString &path, const QJsonObject &body, const QString &token = {})
    {
        return request("PATCH", path, token, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    HttpResult put(const QString &path, const QJsonObject &body, const QString &token = {})
    {
        return request("PUT", path, token, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    HttpResult del(const QString &path, const QString &token = {})
    {
        return request("DELETE", path, token);
    }

    // A multipart form: text fields, then files (name, MIME type, bytes) as "attachments[]".
    HttpResult postMultipart(const QString &path, const QString &token,
                             const QList<QPair<QString, QString>> &fields,
                             const QList<std::tuple<QString, QByteArray, QByteArray>> &files)
    {
        // On the heap because the upload reads it after post() has returned; it needs an owner
        // that lives as long as the reply.
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &f : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(f.first));
            part.setBody(f.second.toUtf8());
            multi->append(part);
        }
        for (const auto &[name, mime, data] : files) {
            QHttpPart part;
            part.setHeader(
                QNetworkRequest::ContentDispositionHeader,
                QStringLiteral("form-data; name=\"attachments[]\"; filename=\"%1\"").arg(name));
            part.setHeader(QNetworkRequest::ContentTypeHeader, mime);
            part.setBody(data);
            multi->append(part);
        }
        // No content type is set here: QNetworkAccessManager derives multipart/form-data and its
        // boundary from the multipart object.
        QNetworkRequest req(url(path));
        req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply *reply = m_nam.post(req, multi);
        // The reply now owns the form, so the deleteLater() in wait() frees both.
        multi->setParent(reply);
        return wait(reply);
    }

private:
    // Turns an asynchronous reply into a result and takes ownership of the reply. After 30 seconds
    // without an end it returns whatever has arrived, with status 0 if no response headers came.
    static HttpResult wait(QNetworkReply *reply)
    {
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(
            reply, [](QNetworkReply *r) { r->deleteLater(); });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        // A reply that has already finished will not emit finished() again, and entering the loop
        // would then last until the timer fires.
        if (!reply->isFinished())
            loop.exec();
        HttpResult r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        r.headers = reply->rawHeaderPairs();
        // Text that does not parse yields a null document, whose object() is empty, so no error
        // check is needed.
        r.json = QJsonDocument::fromJson(r.body).object();
        return r;
    }

    QUrl m_origin;
    QNetworkAccessManager m_nam;
};

// A minimal Pusher protocol 7 client: connects, authorises through the REST endpoint,
// subscribes and collects every frame.
class PusherProbe : public QObject {
public:
    PusherProbe(QUrl origin, QString appKey)
        : m_origin(std::move(origin))
        , m_key(std::move(appKey))
    {
        // Connected in the constructor, before open() can run, so the frame carrying the socket id
        // cannot be missed.
        QObject::connect(
            &m_ws, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
                QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
                const QJsonValue data = frame.value(QStringLiteral("data"));
                // Pusher sends "data" as JSON inside a string. It is decoded once here, so
                // "{\"user_id\":4}" is stored as an object with user_id 4. A string holding
                // something other than an object becomes an empty object.
                if (data.isString())
                    frame.insert(QStringLiteral("data"),
                                 QJsonDocument::fromJson(data.toString().toUtf8()).object());
                if (frame.value(QStringLiteral("event")).toString() ==
                    QLatin1String("pusher:connection_established"))
                    m_socketId = frame.value(QStringLiteral("data"))
                                     .toObject()
                                     .value(QStringLiteral("socket_id"))
                                     .toString();
                m_frames.append(frame);
            });
    }

    // Succeeds only when the server has assigned a socket id, not as soon as the WebSocket
    // handshake is done. Host and port stay those of the HTTP origin.
    bool open(int timeoutMs = 20000)
    {
        QUrl url = m_origin;
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/app/") + m_key);
        url.setQuery(QStringLiteral("protocol=7&client=tamiro-test&version=1.0.0&flash=false"));
        m_ws.open(url);
        return waitFor([this] { return !m_socketId.isEmpty(); }, timeoutMs);
    }

    QString socketId() const { return m_socketId; }
    QList<QJsonObject> frames() const { return m_frames; }
    // Keeps the socket id and the last subscribe frame, so the connection stays usable. Call it
    // before waiting for a repeat of an event already recorded.
    void clearFrames() { m_frames.clear(); }

    void send(const QJsonObject &frame)
    {
        m_ws.sendTextMessage(
            QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    }

    // Authorises through /api/mobile/broadcasting/auth and subscribes; true once the server
    // confirmed the subscription.
    bool subscribe(TestHttp &http, const QString &token, const QString &channel)
    {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("socket_id"), m_socketId);
        form.addQueryItem(QStringLiteral("channel_name"), channel);
        const HttpResult auth = http.request(
            "POST", QStringLiteral("/api/mobile/broadcasting/auth"), token,
            form.toString(QUrl::FullyEncoded).toUtf8(), "application/x-www-form-urlencoded");
        // A refusal ends here with nothing sent to the socket, so lastSubscribe() still returns
        // the earlier frame.
        if (auth.status != 200)
            return false;
        QJsonObject data{{QStringLiteral("channel"), channel},
                         {QStringLiteral("auth"), auth.json.value(QStringLiteral("auth"))}};
        // Presence channels get this field with the user's identity. It is passed on unchanged
        // because the signature covers its exact text.
        if (auth.json.contains(QStringLiteral("channel_data")))
            data.insert(QStringLiteral("channel_data"),
                        auth.json.value(QStringLiteral("channel_data")));
        m_lastSubscribe = {{QStringLiteral("event"), QStringLiteral("pusher:subscribe")},
                           {QStringLiteral("data"), data}};
        send(m_lastSubscribe);
        // Searches all stored frames, so an older confirmation for the same channel satisfies it
        // at once.
        return waitFor([&] {
            return event(channel, QStringLiteral("pusher_internal:subscription_succeeded"))
                .has_value();
        });
    }

    // The last subscribe frame sent (its "auth" still signed for this socket).
    QJsonObject lastSubscribe() const { return m_lastSubscribe; }

    // A ping answered by a pong: everything the server wrote before has arrived.
    bool sync()
    {
        // Counts pongs instead of looking for one: with one pong stored from an earlier sync(),
        // this call waits for a second.
        const auto pongs = [this] {
            return std::count_if(m_frames.cbegin(), m_frames.cend(), [](const QJsonObject &f) {
                return f.value(QStringLiteral("event")).toString() == QLatin1String("pusher:pong");
            });
        };
        const auto before = pongs();
        send({{QStringLiteral("event"), QStringLiteral("pusher:ping")},
              {QStringLiteral("data"), QJsonObject{}}});
        return waitFor([&] { return pongs() > before; });
    }

    // Every frame of `name` on `channel` (channel empty: frames without one), data decoded.
    QList<QJsonObject> events(const QString &channel, const QString &name) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &f : m_frames)
            if (f.value(QStringLiteral("channel")).toString() == channel &&
                f.value(QStringLiteral("event")).toString() == name)
                out.append(f.value(QStringLiteral("data")).toObject());
        return out;
    }

    // Gives the oldest match, and tells a missing event (nullopt) from one with empty data (an
    // empty object).
    std::optional<QJsonObject> event(const QString &channel, const QString &name) const
    {
        for (const QJsonObject &f : m_frames)
            if (f.value(QStringLiteral("channel")).toString() == channel &&
                f.value(QStringLiteral("event")).toString() == name)
                return f.value(QStringLiteral("data")).toObject();
        return std::nullopt;
    }

    // Waits for the event and returns its decoded data.
    std::optional<QJsonObject> waitEvent(const QString &channel, const QString &name,
                                         int timeoutMs = 20000)
    {
        // The result of the wait can be ignored, since the lookup below returns nullopt after a
        // time-out. An event already stored returns without waiting.
        waitFor([&] { return event(channel, name).has_value(); }, timeoutMs);
        return event(channel, name);
    }

    // Tests the condition first, so one that already holds returns without running an event loop.
    // Otherwise it runs a loop for about 10 ms between tests, which is when sockets and an
    // in-process server make progress. The predicate is called repeatedly and may do work itself,
    // such as draining a socket.
    template <typename Pred> static bool waitFor(Pred pred, int timeoutMs = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!pred()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return true;
    }

private:
    QUrl m_origin;
    QString m_key;
    QWebSocket m_ws;
    // Empty until the connection_established frame arrives; open() waits on exactly that.
    QString m_socketId;
    QList<QJsonObject> m_frames;
    QJsonObject m_lastSubscribe;
};

} // namespace devserver_test
