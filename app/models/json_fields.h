#pragma once

// Internal to the records: strict field reading (wrong type -> JsonReadError) and the
// conversions that expose optional fields to QML. Not part of the models' public interface.

#include "models/json_read_error.h"
#include "models/parse.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QVariant>

#include <optional>

namespace tamiro::fields {

// Strict, required integer.
inline qint64 requireInt(const QJsonObject &json, const char *record, const char *key)
{
    const QJsonValue value = json.value(QLatin1StringView(key));
    if (!isJsonInteger(value))
        throw JsonReadError(record, key, "an integer");
    return value.toInteger();
}

// Strict, required text.
inline QString requireText(const QJsonObject &json, const char *record, const char *key)
{
    const QJsonValue value = json.value(QLatin1StringView(key));
    if (!value.isString())
        throw JsonReadError(record, key, "a string");
    return value.toString();
}

// Strict text or none, from the value found at the key (undefined when the key is missing).
inline std::optional<QString> optTextOf(JsonScalar value, const char *record, const char *key)
{
    if (value.type == JsonScalar::Type::String)
        return std::move(value.text);
    if (value.type == JsonScalar::Type::Null || value.type == JsonScalar::Type::Undefined)
        return std::nullopt;
    throw JsonReadError(record, key, "a string or null");
}

inline std::optional<QString> optTextOf(const QJsonValue &value, const char *record,
                                        const char *key)
{
    return optTextOf(JsonScalar::of(value), record, key);
}

// Strict text or none (a missing key reads as none).
inline std::optional<QString> optText(const QJsonObject &json, const char *record, const char *key)
{
    return optTextOf(json.value(QLatin1StringView(key)), record, key);
}

inline QString textOrOf(JsonScalar value, const char *record, const char *key,
                        const QString &fallback)
{
    std::optional<QString> text = optTextOf(std::move(value), record, key);
    return text ? std::move(*text) : fallback;
}

inline QString textOrOf(const QJsonValue &value, const char *record, const char *key,
                        const QString &fallback)
{
    return textOrOf(JsonScalar::of(value), record, key, fallback);
}

inline QString textOr(const QJsonObject &json, const char *record, const char *key,
                      const QString &fallback)
{
    return textOrOf(json.value(QLatin1StringView(key)), record, key, fallback);
}

// Strict map or none.
inline std::optional<QJsonObject> optMap(const QJsonObject &json, const char *record,
                                         const char *key)
{
    const QJsonValue value = json.value(QLatin1StringView(key));
    if (value.isObject())
        return value.toObject();
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    throw JsonReadError(record, key, "an object or null");
}

// Strict list or none (none gives the empty list); every element must be a map.
inline QList<QJsonObject> listOfMaps(const QJsonObject &json, const char *record, const char *key)
{
    const QJsonValue value = json.value(QLatin1StringView(key));
    QList<QJsonObject> maps;
    if (value.isNull() || value.isUndefined())
        return maps;
    if (!value.isArray())
        throw JsonReadError(record, key, "a list or null");
    const QJsonArray list = value.toArray();
    maps.reserve(list.size());
    for (const QJsonValue &element : list) {
        if (!element.isObject())
            throw JsonReadError(record, key, "a list of objects");
        maps.append(element.toObject());
    }
    return maps;
}

inline QJsonValue at(const QJsonObject &json, const char *key)
{
    return json.value(QLatin1StringView(key));
}

// Optional fields reach QML as a value or as null (an invalid QVariant would arrive as
// undefined).
template <typename T> QVariant variantOf(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
}

template <typename T> QVariantList variantListOf(const QList<T> &values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const T &value : values)
        list.append(QVariant::fromValue(value));
    return list;
}

} // namespace tamiro::fields
