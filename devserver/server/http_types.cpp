/*
 * Builds the answers that handlers return and reads typed values out of a request. A handler takes
 * headers, query values, path ids and body fields from its Request through these readers and
 * returns one of the Reply forms. A reader that meets bad input throws an HttpError with a 4xx
 * status, so handlers need no error branches for it. Each require function calls its optional twin
 * and adds a presence check, which keeps the type rules in one place. Nothing here keeps state
 * between calls.
 */
#include "http_types.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimeZone>

#include <cmath>

namespace tamiro::devserver {

Reply Reply::json(const QJsonObject &object, int status)
{
    Reply r;
    r.status = status;
    r.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return r;
}

Reply Reply::error(int status, const QString &message)
{
    return json(QJsonObject{{QStringLiteral("message"), message}}, status);
}

Reply Reply::redirect(const QUrl &location)
{
    Reply r;
    r.status = 302;
    r.contentType = "text/plain; charset=utf-8";
    r.headers.emplaceBack("Location", location.toEncoded());
    r.headers.emplaceBack("Cache-Control", "no-store");
    return r;
}

Reply Reply::html(const QString &page, int status)
{
    Reply r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = page.toUtf8();
    r.headers.emplaceBack("Cache-Control", "no-store");
    return r;
}

Reply Reply::bytes(const QByteArray &data, const QByteArray &mimeType)
{
    Reply r;
    r.body = data;
    r.contentType = mimeType;
    return r;
}

// The first match wins when a header is repeated. A missing header and an empty one both read as
// an empty array.
QByteArray Request::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QString Request::queryValue(const QString &key) const
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QJsonObject Request::jsonBody() const
{
    // A body of whitespace alone counts as empty, so the handler goes on to report its missing
    // field instead of a JSON syntax error.
    if (body.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw HttpError(400, QStringLiteral("Malformed JSON body: ") + error.errorString());
    if (!doc.isObject())
        throw HttpError(400, QStringLiteral("The JSON body must be an object"));
    return doc.object();
}

QHash<QString, QString> Request::formBody() const
{
    QHash<QString, QString> out;
    // '+' stands for a space in form encoding; QUrlQuery leaves it alone.
    QByteArray text = body;
    // This must run before percent-decoding, so that an encoded plus survives: "a+b%2Bc" becomes
    // "a b+c".
    text.replace('+', ' ');
    const QUrlQuery form(QString::fromUtf8(text));
    // A repeated field keeps its last value, because insert replaces the earlier one.
    for (const auto &item : form.queryItems(QUrl::FullyDecoded))
        out.insert(item.first, item.second);
    return out;
}

qint64 Request::idParam(int index) const
{
    bool ok = false;
    // An index past the end yields an empty string, which fails to parse and so ends in the same
    // 404.
    const qint64 id = params.value(index).toLongLong(&ok);
    if (!ok || id <= 0)
        throw HttpError(404, QStringLiteral("Not found"));
    return id;
}

static HttpError fieldError(const QString &key, const QString &what)
{
    return HttpError(422, QStringLiteral("The %1 field %2.").arg(key, what));
}

// An empty string counts as present and passes; callers that need text check for that themselves.
QString requireString(const QJsonObject &o, const QString &key, int maxLength)
{
    const auto value = optionalString(o, key, maxLength);
    if (!value)
        throw fieldError(key, QStringLiteral("is required"));
    return *value;
}

std::optional<QString> optionalString(const QJsonObject &o, const QString &key, int maxLength)
{
    const QJsonValue v = o.value(key);
    // An explicit JSON null is treated like a missing field.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw fieldError(key, QStringLiteral("must be a string"));
    const QString s = v.toString();
    if (s.size() > maxLength)
        throw fieldError(key,
                         QStringLiteral("must not be longer than %1 characters").arg(maxLength));
    return s;
}

qint64 requireInt(const QJsonObject &o, const QString &key)
{
    const auto value = optionalInt(o, key);
    if (!value)
        throw fieldError(key, QStringLiteral("is required"));
    return *value;
}

std::optional<qint64> optionalInt(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The bound lies just under 2^53, up to which a double holds every integer exactly. So 3.0
        // reads as 3, while 3.5 and 1e16 fall through to the 422 below.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return static_cast<qint64>(d);
    } else if (v.isString()) {
        bool ok = false;
        // Digits sent as text are accepted too, so "42" reads as 42. This path never passes
        // through a double, so the bound above does not apply.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    throw fieldError(key, QStringLiteral("must be an integer"));
}

bool requireBool(const QJsonObject &o, const QString &key)
{
    const auto value = optionalBool(o, key);
    if (!value)
        throw fieldError(key, QStringLiteral("is required"));
    return *value;
}

std::optional<bool> optionalBool(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        throw fieldError(key, QStringLiteral("must be true or false"));
    return v.toBool();
}

qint64 parseIntField(const QString &text, const QString &key)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw fieldError(key, QStringLiteral("must be an integer"));
    return n;
}

QString isoUtc(const QDateTime &time)
{
    // Converting to UTC first is what makes the text end in "Z" instead of an offset.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString isoNow()
{
    return isoUtc(QDateTime::currentDateTimeUtc());
}

} // namespace tamiro::devserver
