#include "models/quoted_message.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "QuotedMessage";
}

QuotedMessage QuotedMessage::fromJson(const QJsonObject &json)
{
    using namespace fields;
    QuotedMessage quoted;
    quoted.m_body = optText(json, kRecord, "body");
    if (const std::optional<QJsonObject> user = asMap(at(json, "user")))
        quoted.m_user = MessageUser::fromJson(*user);
    return quoted;
}

QVariant QuotedMessage::bodyValue() const
{
    return fields::variantOf(m_body);
}

QVariant QuotedMessage::userValue() const
{
    return fields::variantOf(m_user);
}

} // namespace tamiro
