/*
 * Sends HTTP requests to one service and ends each with an ApiResponse for a 2xx status or a
 * thrown ApiError. The verb methods fill an ApiRequest for send(), which builds the URL, awaits
 * the stored token, encodes the body by its type and waits for the reply under two timers. The
 * timers, the request's cancel token and close() all stop a request by aborting its reply, and a
 * recorded reason tells them apart afterwards. m_inFlight lists the waiting replies so that
 * close() can wake their requests before the network manager goes.
 */
#include "services/api_client.h"

#include "services/log.h"
#include "services/token_storage.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

namespace tamiro {

namespace {

const QString kTag = QStringLiteral("API");

// Deletes through the event loop, because send() can resume from the reply's own finished signal,
// and an object must not be deleted while it is still emitting.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

QString queryValueText(const QVariant &value)
{
    // Booleans are spelled out here; other types use QVariant's own conversion, so the number 20
    // becomes "20".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

// Form encoding: space as "+", everything outside the unreserved set percent-encoded.
QByteArray formEncode(const QString &text)
{
    // Spaces are left alone in the first step and become "+" in the second. A real plus sign is
    // already "%2B" by then, so "a b+c" gives "a+b%2Bc" and the two cannot be confused.
    return QUrl::toPercentEncoding(text, " ").replace(' ', '+');
}

// Keeps the order of the fields and any repeated names: a=1 followed by a=2 gives "a=1&a=2".
QByteArray formBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &[name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += formEncode(name) + '=' + formEncode(value);
    }
    return out;
}

// A quoted-string parameter of Content-Disposition. File names are sent as UTF-8; quotes and
// line breaks are percent-encoded as browsers do, so a file name cannot break the header.
QByteArray dispositionValue(const QString &text)
{
    QByteArray out = text.toUtf8();
    // A file named a"b.txt is sent as a%22b.txt, so its quote does not end the parameter early.
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

// A request of one of the plain operations: no options beyond the method, path and body.
ApiRequest plainRequest(QByteArray method, QString path, RequestBody body = {})
{
    ApiRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    return request;
}

} // namespace

bool isJsonContentType(const QByteArray &contentType)
{
    // A substring match that ignores case, so "application/problem+json; charset=utf-8" counts as
    // well.
    return contentType.toLower().contains("json");
}

namespace {

QJsonValue decodeBody(const QByteArray &raw, const QByteArray &contentType)
{
    // An empty body decodes to null whatever its content type, which covers answers such as 204.
    if (raw.isEmpty())
        return QJsonValue(QJsonValue::Null);
    if (isJsonContentType(contentType)) {
        // Scalars at the top level are valid JSON too: parse them inside a list.
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson("[" + raw + "]", &parseError);
        // The body 12 is parsed as [12] and gives the number 12. The size check turns away text
        // that is valid only inside the list: 1,2 would give two elements, so it falls through and
        // is returned as a string, as malformed JSON is.
        if (parseError.error == QJsonParseError::NoError && doc.array().size() == 1)
            return doc.array().first();
    }
    return QString::fromUtf8(raw);
}

QString bodyLogText(const QJsonValue &data)
{
    if (data.isObject())
        return QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    if (data.isArray())
        return QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
    // Plain text, such as an HTML error page, is cut to 300 characters for the log, while objects
    // and arrays are written whole. Numbers, booleans and null give an empty text.
    if (data.isString())
        return data.toString().left(300);
    return {};
}

QString methodText(const QByteArray &method)
{
    return QString::fromLatin1(method);
}

} // namespace

QByteArray OrderedJsonObject::toJson() const
{
    // Each key and value is written by the JSON writer inside a one-element list, brackets
    // dropped, so escaping follows the writer.
    const auto write = [](const QJsonValue &value) {
        // The value "a" is written as ["a"], and dropping the first and last characters leaves it
        // quoted and escaped.
        const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return list.mid(1, list.size() - 2);
    };
    QByteArray out = "{";
    for (const auto &[key, value] : members) {
        // More than the opening brace means that a member is already there. Members keep their
        // list order, so b=1 then a=2 gives {"b":1,"a":2}, where QJsonObject would sort the keys.
        if (out.size() > 1)
            out += ',';
        out += write(key) + ':' + write(value);
    }
    return out + '}';
}

void MultipartForm::addFile(const QString &name, const QString &path)
{
    static const QMimeDatabase mimeDb;
    const QString fileName = QFileInfo(path).fileName();
    // Judged by the extension alone, so the file is not opened here; send() opens it and reports
    // one that cannot be read. "photo.png" gives image/png, and an unknown extension falls back to
    // the generic binary type.
    const QMimeType type = mimeDb.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    QString mime = type.isValid() && !type.isDefault() ? type.name()
                                                       : QStringLiteral("application/octet-stream");
    m_files.append({name, path, fileName, mime});
}

ApiClient::ApiClient(const DeploymentSettings &settings, TokenStorage &tokens,
                     std::function<void()> onUnauthorized)
    : m_baseUrl(settings.serviceBaseUrl)
    , m_tokens(tokens)
    , m_onUnauthorized(std::move(onUnauthorized))
    , m_http(std::make_unique<QNetworkAccessManager>())
{
    // Qt repeats a request's headers on a redirect, the bearer token included: follow only
    // redirects that stay on the service's own origin.
    m_http->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ApiClient::~ApiClient()
{
    close();
}

void ApiClient::close()
{
    if (m_closed)
        return;
    // Set before anything is woken, so a request still waiting for its token sees it on resuming
    // and gives up before sending.
    m_closed = true;
    // The list is taken out of the member first, because resumed requests remove themselves from
    // m_inFlight while the loop below runs.
    const QList<QPointer<QObject>> inFlight = std::exchange(m_inFlight, {});
    // Reaches the cancel handler of every waiting request, which aborts its reply.
    m_closing.cancel();
    // A request wakes up through a queued call on its reply. Deliver those calls now: the
    // network manager deletes its replies with it, and a request whose reply is gone would
    // wait for ever, its whole chain of callers with it.
    for (const QPointer<QObject> &reply : inFlight) {
        if (reply)
            QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    }
}

// A request takes over both limits when it sets up its timers, so a change affects later requests
// and not the timers of one already waiting.
void ApiClient::setTimeouts(Milliseconds connect, Milliseconds receive)
{
    m_connectTimeout = connect;
    m_receiveTimeout = receive;
}

QUrl ApiClient::resolve(const QString &path, const QVariantMap &query) const
{
    QString base = m_baseUrl.toString(QUrl::FullyEncoded);
    // Paths bring their own leading slash: a base ending in "/api//" and the path "/rooms" join to
    // "/api/rooms".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + path, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (auto it = query.constBegin(); it != query.constEnd(); ++it) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += formEncode(it.key()) + '=' + formEncode(queryValueText(it.value()));
        }
        // The query is already encoded. Strict mode keeps Qt from correcting it a second time.
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

// This and the other verb methods are not coroutines themselves: they move the request into
// send(), whose frame owns it across every suspension.
QCoro::Task<ApiResponse> ApiClient::get(QString path, QVariantMap query)
{
    ApiRequest request = plainRequest("GET", std::move(path));
    request.query = std::move(query);
    return send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, RequestBody data)
{
    return send(plainRequest("POST", std::move(path), std::move(data)));
}

QCoro::Task<ApiResponse> ApiClient::put(QString path, QJsonObject data)
{
    return send(plainRequest("PUT", std::move(path), std::move(data)));
}

QCoro::Task<ApiResponse> ApiClient::patch(QString path, QJsonObject data)
{
    return send(plainRequest("PATCH", std::move(path), std::move(data)));
}

// put() and patch() send an empty object as {}, but here it is replaced by an empty body.
QCoro::Task<ApiResponse> ApiClient::deleteRequest(QString path, QJsonObject data)
{
    // A DELETE without data sends no body.
    return send(plainRequest("DELETE", std::move(path),
                             data.isEmpty() ? RequestBody() : RequestBody(std::move(data))));
}

QCoro::Task<ApiResponse> ApiClient::send(ApiRequest request)
{
    const QUrl url = resolve(request.path, request.query);
    const QString method = methodText(request.method);

    // Every failure goes through here: one log line, the 401 hook, then the caller.
    auto fail = [&](ApiError error) -> ApiError {
        // Failures without an answer have no status: they log "null" and cannot match 401. The
        // hook runs before the caller sees the error, so its effects are in place when the caller
        // handles it.
        const std::optional<int> status = error.status();
        const QString body = error.response() ? bodyLogText(error.response()->data) : QString();
        logLine(kTag, method + QLatin1Char(' ') + url.toString(QUrl::FullyEncoded) +
                          QStringLiteral(" → ") +
                          (status ? QString::number(*status) : QStringLiteral("null")) +
                          QLatin1Char(' ') + body);
        if (status == 401 && m_onUnauthorized)
            m_onUnauthorized();
        return error;
    };
    const auto cancelledError = [] {
        return ApiError(ApiError::Kind::Cancelled,
                        QStringLiteral("The request was manually cancelled by the user."));
    };
    const auto receiveTimeoutError = [this] {
        return ApiError(ApiError::Kind::ReceiveTimeout,
                        QStringLiteral("The request took longer than %1 ms to receive data. It was "
                                       "aborted.")
                            .arg(m_receiveTimeout.count()));
    };

    QNetworkRequest req(url);
    req.setRawHeader("Accept", "application/json");
    req.setRawHeader("X-Client-Platform", "windows");
    // Set after the two defaults, so a request can replace them by using the same name. A stored
    // token is set later still and replaces an Authorization header given here.
    for (const auto &[name, value] : request.headers)
        req.setRawHeader(name, value);

    const std::optional<QString> token = co_await m_tokens.readToken();
    if (token && !token->isEmpty())
        req.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    // close() or a cancel may have come while the token was being read. The cancel handlers are
    // not connected yet, so such a signal has already been missed and the state must be checked.
    if (m_closed || (request.cancelToken && request.cancelToken->isCancelled()))
        throw fail(cancelledError());

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply;
    // The body's type picks the encoding and its content type; when no type matches, the request
    // goes out without a body.
    if (const auto *map = std::get_if<QJsonObject>(&request.body)) {
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply.reset(m_http->sendCustomRequest(req, request.method,
                                              QJsonDocument(*map).toJson(QJsonDocument::Compact)));
    } else if (const auto *ordered = std::get_if<OrderedJsonObject>(&request.body)) {
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply.reset(m_http->sendCustomRequest(req, request.method, ordered->toJson()));
    } else if (const auto *form = std::get_if<FormUrlEncoded>(&request.body)) {
        req.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply.reset(m_http->sendCustomRequest(req, request.method, formBody(form->fields)));
    } else if (const auto *multipart = std::get_if<MultipartForm>(&request.body)) {
        auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const MultipartForm::Field &field : multipart->fields()) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition",
                              "form-data; name=\"" + dispositionValue(field.name) + '"');
            part.setBody(field.value.toUtf8());
            parts->append(part);
        }
        for (const MultipartForm::File &file : multipart->files()) {
            // Owned by the multipart object, because the file is read during the upload and must
            // stay open until it ends. Deleting parts frees the file too.
            auto *device = new QFile(file.path, parts);
            if (!device->open(QIODevice::ReadOnly)) {
                // Copied before parts is deleted, since the device goes with it.
                const QString reason = device->errorString();
                delete parts;
                throw fail(
                    ApiError(ApiError::Kind::Unknown,
                             QStringLiteral("Cannot read the file to upload: ") + file.fileName,
                             std::nullopt, reason));
            }
            QHttpPart part;
            part.setRawHeader("Content-Disposition",
                              "form-data; name=\"" + dispositionValue(file.name) +
                                  "\"; filename=\"" + dispositionValue(file.fileName) + '"');
            part.setHeader(QNetworkRequest::ContentTypeHeader, file.mimeType.toLatin1());
            part.setBodyDevice(device);
            parts->append(part);
        }
        reply.reset(m_http->sendCustomRequest(req, request.method, parts));
        // The reply now owns the parts and their open files, so they last as long as the upload
        // can read them.
        parts->setParent(reply.get());
    } else {
        reply.reset(m_http->sendCustomRequest(req, request.method));
    }

    // Connect time-out until the request is on the wire, then a receive time-out that restarts
    // with every sign of life from the server.
    enum class Abort { None, ConnectTimeout, ReceiveTimeout, Cancelled };
    // Every abort looks the same on the reply, as a cancelled operation, so the handlers record
    // here why they aborted.
    Abort abortReason = Abort::None;
    QNetworkReply *raw = reply.get();
    auto *connectTimer = new QTimer(raw);
    auto *receiveTimer = new QTimer(raw);
    connectTimer->setSingleShot(true);
    receiveTimer->setSingleShot(true);
    QObject::connect(connectTimer, &QTimer::timeout, raw, [&abortReason, raw] {
        abortReason = Abort::ConnectTimeout;
        raw->abort();
    });
    QObject::connect(receiveTimer, &QTimer::timeout, raw, [&abortReason, raw] {
        abortReason = Abort::ReceiveTimeout;
        raw->abort();
    });
    // Starting a running timer restarts it, so the receive limit bounds silence and not total
    // time. With 5000 ms, a download of a minute survives as long as its pieces come less than
    // five seconds apart.
    const auto connected = [connectTimer, receiveTimer, ms = m_receiveTimeout] {
        connectTimer->stop();
        receiveTimer->start(ms);
    };
    QObject::connect(raw, &QNetworkReply::requestSent, raw, connected);
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw, connected);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, connected);
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [connected, cb = request.onDownloadProgress](qint64 got, qint64 total) {
                         connected();
                         if (cb)
                             cb(got, total);
                     });
    const auto cancel = [&abortReason, raw] {
        // Keeps a time-out recorded earlier, so a cancel that comes right after it does not change
        // the error.
        if (abortReason == Abort::None)
            abortReason = Abort::Cancelled;
        raw->abort();
    };
    if (request.cancelToken)
        QObject::connect(request.cancelToken.data(), &CancelToken::cancelled, raw, cancel);
    // Lets close() stop this request in the same way as its own token does.
    QObject::connect(&m_closing, &CancelToken::cancelled, raw, cancel);
    // Listed before the wait begins, so close() can find the reply and deliver its pending calls.
    m_inFlight.append(raw);
    connectTimer->start(m_connectTimeout);
    // The handlers above point into this frame: cut them before it goes away.
    struct Disconnect {
        // The reply and its child timers outlive this frame, because the reply is only deleted
        // later; a late signal would write to an abortReason that is gone. Declared after reply,
        // this guard is destroyed first, while the reply is still held.
        QNetworkReply *reply;
        QList<QPointer<QObject>> senders;
        ~Disconnect()
        {
            // A request without a token leaves a null entry here, and a sender may have been
            // destroyed during the wait; both are skipped.
            for (const QPointer<QObject> &sender : senders)
                if (sender)
                    QObject::disconnect(sender, nullptr, reply, nullptr);
        }
    } disconnectGuard{raw,
                      {raw, connectTimer, receiveTimer, request.cancelToken.data(), &m_closing}};

    // A reply that has already finished does not emit the signal again, so awaiting it would not
    // end.
    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    m_inFlight.removeOne(raw);
    connectTimer->stop();
    receiveTimer->stop();

    ApiResponse response;
    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Zero stands for an answer without an HTTP status and leads to the network error checks at
    // the end.
    response.status = statusAttr.isValid() ? statusAttr.toInt() : 0;
    response.raw = raw->isOpen() ? raw->readAll() : QByteArray(); // closed once aborted
    response.headers = raw->rawHeaderPairs();
    response.contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const bool succeeded =
        abortReason == Abort::None && response.status >= 200 && response.status < 300;
    // With rawOnSuccess a 200 leaves data null and the bytes in raw, while a 404 is still decoded
    // so that its message reaches the log and the caller.
    response.data = request.decodeBody && !(request.rawOnSuccess && succeeded)
                        ? decodeBody(response.raw, response.contentType)
                        : QJsonValue(QJsonValue::Null);

    // Checked before the status: a reply cut off after its headers can already carry 200 and would
    // otherwise pass as complete.
    switch (abortReason) {
    case Abort::ConnectTimeout:
        throw fail(ApiError(ApiError::Kind::ConnectionTimeout,
                            QStringLiteral("The request connection took longer than %1 ms. It was "
                                           "aborted.")
                                .arg(m_connectTimeout.count())));
    case Abort::ReceiveTimeout:
        throw fail(receiveTimeoutError());
    case Abort::Cancelled:
        throw fail(cancelledError());
    case Abort::None:
        break;
    }

    // Judged before the network error, because Qt also reports an error code for answers such as
    // 404 or 500. 204 returns normally, while 401 and an unfollowed 302 become BadResponse and
    // carry the decoded answer.
    if (response.status > 0) {
        if (response.status >= 200 && response.status < 300)
            co_return response;
        throw fail(
            ApiError(ApiError::Kind::BadResponse,
                     QStringLiteral("The request returned an invalid status code of %1 (%2).")
                         .arg(response.status)
                         .arg(ApiError::statusClass(response.status)),
                     response));
    }

    // Reached only without an HTTP status and without an abort recorded above, so the reply's own
    // error code decides.
    const QNetworkReply::NetworkError code = raw->error();
    const QString reason = raw->errorString();
    switch (code) {
    case QNetworkReply::NoError:
        // No status at all (not HTTP): nothing to judge it by.
        throw fail(ApiError(ApiError::Kind::Unknown,
                            QStringLiteral("The answer carried no HTTP status.")));
    case QNetworkReply::SslHandshakeFailedError:
        throw fail(ApiError(ApiError::Kind::BadCertificate,
                            QStringLiteral("The certificate of the server was rejected."),
                            std::nullopt, reason));
    case QNetworkReply::OperationCanceledError:
        throw fail(cancelledError());
    case QNetworkReply::TimeoutError:
        throw fail(receiveTimeoutError());
    // These codes all mean that the service or the proxy could not be reached or dropped the
    // connection, so callers get a single kind for them.
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        throw fail(ApiError(ApiError::Kind::ConnectionError,
                            QStringLiteral("The connection errored: ") + reason, std::nullopt,
                            reason));
    default:
        // Other codes keep Qt's text as both message and reason, so the log and the caller still
        // learn what happened.
        throw fail(ApiError(ApiError::Kind::Unknown, reason, std::nullopt, reason));
    }
}

} // namespace tamiro
