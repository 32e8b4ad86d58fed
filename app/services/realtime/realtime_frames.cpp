#include "realtime_frames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <stdexcept>

namespace tamiro::realtime_detail {

QByteArray encodeValue(const QJsonValue &value)
{
    // QJsonDocument only writes arrays and objects: wrap the value and cut the brackets off.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

Member::Member(QString key, const QJsonValue &value)
    : key(std::move(key))
    , encoded(encodeValue(value))
{
}

Member::Member(QString key, RawJson raw)
    : key(std::move(key))
    , encoded(std::move(raw.text))
{
}

RawJson orderedObject(std::initializer_list<Member> members)
{
    QByteArray out;
    out.reserve(128);
    out.append('{');
    bool first = true;
    for (const Member &member : members) {
        if (!first)
            out.append(',');
        first = false;
        out.append(encodeValue(member.key));
        out.append(':');
        out.append(member.encoded);
    }
    out.append('}');
    return {out};
}

QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.007199254740992e15)
            return QString::number(static_cast<qint64>(d));
        return QString::fromUtf8(encodeValue(value));
    }
    case QJsonValue::Undefined:
        return {};
    default:
        return QString::fromUtf8(encodeValue(value));
    }
}

std::optional<qint64> readUserId(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = valueText(value).toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return id;
}

std::optional<IncomingFrame> decodeFrame(const QByteArray &raw)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(raw, &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(QStringLiteral("invalid JSON (%1 at offset %2)")
                                     .arg(error.errorString())
                                     .arg(error.offset)
                                     .toStdString());
    if (!doc.isObject())
        return std::nullopt;

    IncomingFrame frame;
    frame.root = doc.object();
    frame.event = valueText(frame.root.value(QLatin1String("event")));
    frame.channel = valueText(frame.root.value(QLatin1String("channel")));

    const QJsonValue data = frame.root.value(QLatin1String("data"));
    if (data.isObject()) {
        frame.data = data.toObject();
    } else if (data.isString() && !data.toString().isEmpty()) {
        const QJsonDocument inner = QJsonDocument::fromJson(data.toString().toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && inner.isObject())
            frame.data = inner.object();
    }
    return frame;
}

} // namespace tamiro::realtime_detail
