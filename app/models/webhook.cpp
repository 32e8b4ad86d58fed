/*
 * Reads a webhook from JSON, turning loosely typed values into display text and throwing only when
 * the id is not an integer. Times are stored as written; the getters convert them to local time.
 */
#include "models/webhook.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {

constexpr const char *kRecord = "Webhook";

// A value as it is shown: texts as they are, numbers and booleans written out, nothing for
// null, lists and maps.
QString shownText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Whole numbers need their own path: QString::number on a double keeps six significant
        // digits, so 1234567 would show as 1.23457e+06.
        if (isJsonInteger(value))
            return QString::number(value.toInteger());
        return QString::number(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // A missing key arrives here as undefined and also gives empty text.
    default:
        return QString();
    }
}

} // namespace

Webhook Webhook::fromJson(const QJsonObject &json)
{
    using namespace fields;
    Webhook webhook;
    const std::optional<qint64> id = parseInt(at(json, "id"));
    if (!id)
        throw JsonReadError(kRecord, "id", "an integer");
    webhook.m_id = *id;
    webhook.m_chatRoomId = parseInt(at(json, "chat_room_id"));
    webhook.m_name = shownText(at(json, "name"));
    webhook.m_url = shownText(at(json, "url"));
    webhook.m_createdBy = shownText(at(json, "created_by"));
    webhook.m_createdAt = parseDateTimeAsWritten(at(json, "created_at"));
    webhook.m_lastUsedAt = parseDateTimeAsWritten(at(json, "last_used_at"));
    return webhook;
}

QVariant Webhook::chatRoomIdValue() const
{
    return fields::variantOf(m_chatRoomId);
}

QVariant Webhook::createdAtValue() const
{
    // Goes through the getter, not the field, so the property carries the local time.
    return fields::variantOf(createdAt());
}

QVariant Webhook::lastUsedAtValue() const
{
    return fields::variantOf(lastUsedAt());
}

} // namespace tamiro
