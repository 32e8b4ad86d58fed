#pragma once

// Request and answer values of the devserver's HTTP front, and the typed readers of JSON and
// form bodies that answer a client mistake with a 4xx error carrying a "message".

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <optional>
#include <stdexcept>

namespace tamiro::devserver {

// Thrown by handlers for anything the client got wrong; the front turns it into a JSON answer
// {"message": ...} with the status.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_status(status)
        , m_message(message)
    {
    }
    int status() const { return m_status; }
    QString message() const { return m_message; }

private:
    int m_status;
    QString m_message;
};

struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;

    static Reply json(const QJsonObject &object, int status = 200);
    static Reply error(int status, const QString &message);
    static Reply redirect(const QUrl &location);
    static Reply html(const QString &page, int status = 200);
    static Reply bytes(const QByteArray &data, const QByteArray &mimeType);
};

struct Request {
    QString method; // "GET", "POST", ...
    QString path;   // decoded path without query
    QStringList segments;
    QUrlQuery query;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QStringList params; // the path segments matched by placeholders, in order
    QString loggedPath; // the path as logs may show it (secret segments masked)
    qint64 userId = 0;  // the authenticated user, 0 when the route needs none

    QByteArray header(const QByteArray &name) const;
    QString queryValue(const QString &key) const;
    bool hasQuery(const QString &key) const { return query.hasQueryItem(key); }
    // The JSON object of the body; 400 when the body is not a JSON object. An empty body reads
    // as an empty object.
    QJsonObject jsonBody() const;
    // The fields of an application/x-www-form-urlencoded body.
    QHash<QString, QString> formBody() const;
    // A path placeholder read as a positive id; 404 otherwise (an id that cannot exist).
    qint64 idParam(int index) const;
};

// Typed readers: a missing required field or a wrong type is a 422 with a message naming the
// field.
QString requireString(const QJsonObject &o, const QString &key, int maxLength = 10000);
std::optional<QString> optionalString(const QJsonObject &o, const QString &key,
                                      int maxLength = 10000);
qint64 requireInt(const QJsonObject &o, const QString &key);
std::optional<qint64> optionalInt(const QJsonObject &o, const QString &key);
bool requireBool(const QJsonObject &o, const QString &key);
std::optional<bool> optionalBool(const QJsonObject &o, const QString &key);
// Reads a decimal integer out of a form or multipart text field; 422 otherwise.
qint64 parseIntField(const QString &text, const QString &key);

// Timestamps as the service writes them: UTC, ISO 8601 with milliseconds and "Z".
QString isoNow();
QString isoUtc(const class QDateTime &time);

} // namespace tamiro::devserver
