#pragma once

#include "services/api_error.h"
#include "services/deployment_settings.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <variant>

class QNetworkAccessManager;

namespace tamiro {

class TokenStorage;

// A multipart/form-data body: text fields and files, in the order added. Files are read from
// disk when the request is sent.
class MultipartForm {
public:
    struct Field {
        QString name;
        QString value;
    };
    struct File {
        QString name;     // form field name, e.g. "attachments[]"
        QString path;     // local file
        QString fileName; // sent file name (last path component)
        QString mimeType; // by the file name's extension
    };

    void addField(const QString &name, const QString &value) { m_fields.append({name, value}); }
    // File name and content type follow the path; "application/octet-stream" for an unknown
    // extension.
    void addFile(const QString &name, const QString &path);

    const QList<Field> &fields() const { return m_fields; }
    const QList<File> &files() const { return m_files; }
    bool isEmpty() const { return m_fields.isEmpty() && m_files.isEmpty(); }

private:
    QList<Field> m_fields;
    QList<File> m_files;
};

// An "application/x-www-form-urlencoded" body (channel authorisation).
struct FormUrlEncoded {
    QList<QPair<QString, QString>> fields;
};

// A JSON object whose members are sent in the order given (QJsonObject sorts its keys).
struct OrderedJsonObject {
    QList<QPair<QString, QJsonValue>> members;
    QByteArray toJson() const;
};

// No body, a JSON map, a multipart form or a form-encoded body.
using RequestBody =
    std::variant<std::monostate, QJsonObject, OrderedJsonObject, MultipartForm, FormUrlEncoded>;

// Lets a caller cancel a request in flight; the request then fails with the kind "cancelled".
class CancelToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        emit cancelled();
    }
    bool isCancelled() const { return m_cancelled; }
signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

// A request with options of its own (channel authorisation, downloads). The base URL, the
// default headers, the bearer token, the time-outs and the failure handling apply as for the
// plain operations.
struct ApiRequest {
    QByteArray method = "GET";
    QString path;      // relative to the base URL, starts with "/"
    QVariantMap query; // URL query parameters
    RequestBody body;
    QList<QPair<QByteArray, QByteArray>> headers; // added to (or replacing) the defaults
    bool decodeBody = true;                       // false: only ApiResponse::raw is filled
    // A successful answer is left undecoded (ApiResponse::data null) for a caller that reads
    // ApiResponse::raw itself; failed answers are decoded as usual.
    bool rawOnSuccess = false;
    std::function<void(qint64 received, qint64 total)> onDownloadProgress;
    QPointer<CancelToken> cancelToken;
};

// The content type of an answer whose body is decoded as JSON.
bool isJsonContentType(const QByteArray &contentType);

// The one configured HTTP client for the tenant service.
class ApiClient {
public:
    using Milliseconds = std::chrono::milliseconds;
    static constexpr Milliseconds defaultConnectTimeout{15000};
    static constexpr Milliseconds defaultReceiveTimeout{30000};

    ApiClient(const DeploymentSettings &settings, TokenStorage &tokens,
              std::function<void()> onUnauthorized = {});
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    // Called on every HTTP 401 answer, before the failure reaches the caller.
    void setOnUnauthorized(std::function<void()> callback)
    {
        m_onUnauthorized = std::move(callback);
    }
    // Tests shorten these; the product never changes them.
    void setTimeouts(Milliseconds connect, Milliseconds receive);
    Milliseconds connectTimeout() const { return m_connectTimeout; }
    Milliseconds receiveTimeout() const { return m_receiveTimeout; }

    QUrl baseUrl() const { return m_baseUrl; }
    TokenStorage &tokenStorage() const { return m_tokens; }
    // The underlying client, for callers that need it directly; prefer send().
    QNetworkAccessManager &http() const { return *m_http; }

    QCoro::Task<ApiResponse> get(QString path, QVariantMap query = {});
    QCoro::Task<ApiResponse> post(QString path, RequestBody data = {});
    QCoro::Task<ApiResponse> put(QString path, QJsonObject data = {});
    QCoro::Task<ApiResponse> patch(QString path, QJsonObject data = {});
    // DELETE ("delete" is taken by the language).
    QCoro::Task<ApiResponse> deleteRequest(QString path, QJsonObject data = {});
    // Any request, with extra options.
    QCoro::Task<ApiResponse> send(ApiRequest request);

    // The base URL with the path and the query appended.
    QUrl resolve(const QString &path, const QVariantMap &query = {}) const;

    // Ends the client's work: every request in flight fails at once with the kind "cancelled"
    // (its caller resumes before this returns) and later requests fail the same way. The owner
    // calls it when it lets the client go; the destructor does it too.
    void close();
    bool isClosed() const { return m_closed; }

private:
    QUrl m_baseUrl;
    TokenStorage &m_tokens;
    std::function<void()> m_onUnauthorized;
    std::unique_ptr<QNetworkAccessManager> m_http;
    Milliseconds m_connectTimeout = defaultConnectTimeout;
    Milliseconds m_receiveTimeout = defaultReceiveTimeout;
    bool m_closed = false;
    CancelToken m_closing;               // fired by close(): aborts every reply in flight
    QList<QPointer<QObject>> m_inFlight; // the replies that requests still wait for
};

} // namespace tamiro
