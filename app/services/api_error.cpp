/*
 * Builds the text of the exception types and names error kinds and HTTP status classes. Each
 * constructor composes its text once and keeps it as UTF-8 bytes beside the separate parts. what()
 * can then hand out a pointer into the exception's own storage, valid while the exception lives,
 * without building a string in a noexcept call.
 */
#include "api_error.h"

namespace tamiro {

ApiError::ApiError(Kind kind, QString message, std::optional<ApiResponse> response,
                   QString underlyingError)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_response(std::move(response))
    , m_underlying(std::move(underlyingError))
{
    // Read the members here: the message and underlyingError parameters have been moved from by
    // now.
    QString text =
        QStringLiteral("ApiError [") + kindText(m_kind) + QStringLiteral("]: ") + m_message;
    if (!m_underlying.isEmpty())
        text += QStringLiteral("\nError: ") + m_underlying;
    m_text = text.toUtf8();
}

std::optional<int> ApiError::status() const
{
    // A response whose status is still the default 0 counts as having none.
    if (m_response && m_response->status > 0)
        return m_response->status;
    return std::nullopt;
}

QString ApiError::kindText(Kind kind)
{
    switch (kind) {
    case Kind::ConnectionTimeout:
        return QStringLiteral("connection timeout");
    case Kind::SendTimeout:
        return QStringLiteral("send timeout");
    case Kind::ReceiveTimeout:
        return QStringLiteral("receive timeout");
    case Kind::BadCertificate:
        return QStringLiteral("bad certificate");
    case Kind::BadResponse:
        return QStringLiteral("bad response");
    case Kind::Cancelled:
        return QStringLiteral("request cancelled");
    case Kind::ConnectionError:
        return QStringLiteral("connection error");
    case Kind::Unknown:
        // Shares the final return with any value outside the enumeration.
        break;
    }
    return QStringLiteral("unknown");
}

QString ApiError::statusClass(int status)
{
    // Each range excludes its upper bound: 299 is a success, 300 a redirection, and 0 or 600 falls
    // through to non-standard.
    if (status >= 100 && status < 200)
        return QStringLiteral("informational");
    if (status >= 200 && status < 300)
        return QStringLiteral("success");
    if (status >= 300 && status < 400)
        return QStringLiteral("redirection");
    if (status >= 400 && status < 500)
        return QStringLiteral("client error");
    if (status >= 500 && status < 600)
        return QStringLiteral("server error");
    return QStringLiteral("non-standard");
}

AppException::AppException(QString message)
    : m_message(std::move(message))
    , m_text((QStringLiteral("Exception: ") + m_message).toUtf8())
{
}

PlatformError::PlatformError(QString code, QString message)
    : m_code(std::move(code))
    , m_message(std::move(message))
    , m_text((QStringLiteral("PlatformException(") + m_code + QStringLiteral(", ") + m_message +
              QLatin1Char(')'))
                 .toUtf8())
{
}

} // namespace tamiro
