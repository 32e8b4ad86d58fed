#include "models/message_page.h"

#include "models/json_fields.h"
#include "models/record_source.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tamiro {

namespace {
enum Field { Messages, HasMore, FieldCount };
constexpr fields::FieldNames<FieldCount> kFieldNames{
    QLatin1StringView("messages"),
    QLatin1StringView("has_more"),
};
} // namespace

template <class Value> MessagePage MessagePage::read(Value &value)
{
    using namespace fields;
    MessagePage page;
    readRecord(value, kFieldNames, [&page](int field, Value &member) {
        switch (Field(field)) {
        case Messages:
            page.m_messages = recordsOf<ChatMessage>(member);
            break;
        case HasMore:
            page.m_hasMore = parseBool(member.scalar());
            break;
        case FieldCount:
            break;
        }
    });
    return page;
}

template MessagePage MessagePage::read(fields::DecodedValue &);
template MessagePage MessagePage::read(fields::StreamValue &);

MessagePage MessagePage::fromJson(const QJsonObject &json)
{
    fields::DecodedValue value(json);
    return read(value);
}

std::optional<MessagePage> MessagePage::fromJsonBytes(QByteArrayView bytes)
{
    JsonReader reader(bytes);
    try {
        if (reader.peek() != JsonReader::Kind::Object)
            return std::nullopt;
        fields::StreamValue value(reader);
        // A wrong field counts only in well-formed JSON: the rest of the text is checked first.
        std::optional<JsonReadError> failure;
        MessagePage page;
        try {
            page = read(value);
        } catch (const JsonReadError &error) {
            failure = error;
        }
        reader.finish();
        if (failure)
            throw *failure;
        return page;
    } catch (const JsonSyntaxError &) {
        // Text the reader refuses may still be what QJsonDocument accepts (a lone surrogate
        // escape in one message, say): such a page loads as it always did rather than failing
        // the whole conversation.
        QJsonParseError error;
        const QJsonArray decoded =
            QJsonDocument::fromJson("[" + QByteArray::fromRawData(bytes.data(), bytes.size()) + "]",
                                    &error)
                .array();
        if (error.error != QJsonParseError::NoError || decoded.size() != 1 ||
            !decoded.first().isObject())
            return std::nullopt;
        return fromJson(decoded.first().toObject());
    }
}

QVariantList MessagePage::messagesValue() const
{
    return fields::variantListOf(m_messages);
}

} // namespace tamiro
