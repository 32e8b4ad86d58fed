#include "models/parse.h"

#include <QJsonArray>
#include <QVariant>

#include <cmath>

namespace tamiro {

bool isJsonInteger(const QJsonValue &value)
{
    return value.isDouble() && value.toVariant().userType() == QMetaType::LongLong;
}

std::optional<qint64> parseIntegerText(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == u'+' || text.front() == u'-') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate as a negative number so that the 64-bit minimum is representable.
    qint64 result = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        const int digit = u - u'0';
        if (result < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        result = result * 10 - digit;
    }
    if (!negative) {
        if (result == std::numeric_limits<qint64>::min())
            return std::nullopt;
        result = -result;
    }
    return result;
}

std::optional<qint64> parseInt(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const QVariant number = value.toVariant();
        if (number.userType() == QMetaType::LongLong)
            return number.toLongLong();
        const double d = std::trunc(value.toDouble());
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    case QJsonValue::String:
        return parseIntegerText(value.toString());
    default:
        return std::nullopt;
    }
}

bool parseBool(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0.0;
    case QJsonValue::String: {
        const QString text = value.toString();
        return text.compare(u"true", Qt::CaseInsensitive) == 0 || text == u"1" ||
               text.compare(u"yes", Qt::CaseInsensitive) == 0;
    }
    default:
        return false;
    }
}

std::optional<QDateTime> parseDateTimeAsWritten(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

std::optional<QDateTime> parseDateTime(const QJsonValue &value)
{
    std::optional<QDateTime> parsed = parseDateTimeAsWritten(value);
    if (parsed && parsed->timeSpec() != Qt::LocalTime)
        *parsed = parsed->toLocalTime();
    return parsed;
}

std::optional<QDateTime> inLocalTime(const std::optional<QDateTime> &dateTime)
{
    if (!dateTime || dateTime->timeSpec() == Qt::LocalTime)
        return dateTime;
    return dateTime->toLocalTime();
}

std::optional<QJsonObject> asMap(const QJsonValue &value)
{
    // Decoded JSON maps always have text keys, so a map is returned as it is.
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

QList<QJsonObject> asListOfMap(const QJsonValue &value)
{
    QList<QJsonObject> maps;
    if (!value.isArray())
        return maps;
    const QJsonArray list = value.toArray();
    maps.reserve(list.size());
    for (const QJsonValue &element : list) {
        if (element.isObject())
            maps.append(element.toObject());
    }
    return maps;
}

} // namespace tamiro
