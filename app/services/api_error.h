#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tamiro {

// What came back for a request: status and the decoded body (maps, lists and scalars for a
// JSON answer, a text otherwise, null when empty).
struct ApiResponse {
    int status = 0;
    QJsonValue data; // the raw bytes' text for a download (ApiRequest::decodeBody false)
    QByteArray raw;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The decoded body when it is a JSON object, otherwise an empty object.
    QJsonObject object() const { return data.toObject(); }
    bool isObject() const { return data.isObject(); }
};

// The failure of a request through ApiClient. what() is the text form the screens show after
// their own prefix: "ApiError [kind]: message" and, when there is an underlying error, a line
// break, "Error: " and its text.
class ApiError : public std::exception {
public:
    enum class Kind {
        ConnectionTimeout,
        SendTimeout,
        ReceiveTimeout,
        BadCertificate,
        BadResponse,
        Cancelled,
        ConnectionError,
        Unknown,
    };

    ApiError(Kind kind, QString message, std::optional<ApiResponse> response = std::nullopt,
             QString underlyingError = {});

    Kind kind() const { return m_kind; }
    // The response when one arrived (bad response, or a wrong-shaped answer).
    const std::optional<ApiResponse> &response() const { return m_response; }
    std::optional<int> status() const;
    QString message() const { return m_message; }
    QString underlyingError() const { return m_underlying; }

    QString text() const { return QString::fromUtf8(m_text); }
    const char *what() const noexcept override { return m_text.constData(); }

    static QString kindText(Kind kind);
    // "informational", "success", "redirection", "client error", "server error", "non-standard"
    static QString statusClass(int status);

private:
    Kind m_kind;
    QString m_message;
    std::optional<ApiResponse> m_response;
    QString m_underlying;
    QByteArray m_text;
};

// A plain failure with a message of our own; its text form is "Exception: " and the message.
class AppException : public std::exception {
public:
    explicit AppException(QString message);
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_text.constData(); }

private:
    QString m_message;
    QByteArray m_text;
};

// A failure reported by a platform facility (the sign-in window, the push platform), with a
// machine-readable code: "CANCELED" when the user closed the sign-in window.
class PlatformError : public std::exception {
public:
    PlatformError(QString code, QString message);
    QString code() const { return m_code; }
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_text.constData(); }

private:
    QString m_code;
    QString m_message;
    QByteArray m_text;
};

} // namespace tamiro
