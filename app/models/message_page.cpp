#include "models/message_page.h"

#include "models/json_fields.h"

namespace tamiro {

MessagePage MessagePage::fromJson(const QJsonObject &json)
{
    using namespace fields;
    MessagePage page;
    const QJsonValue messages = at(json, "messages");
    if (messages.isArray()) {
        const QJsonArray list = messages.toArray();
        page.m_messages.reserve(list.size());
        for (const QJsonValue &element : list) {
            if (element.isObject())
                page.m_messages.append(ChatMessage::fromJson(element.toObject()));
        }
    }
    page.m_hasMore = parseBool(at(json, "has_more"));
    return page;
}

QVariantList MessagePage::messagesValue() const
{
    return fields::variantListOf(m_messages);
}

} // namespace tamiro
