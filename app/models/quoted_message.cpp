/*
 * Reads a quoted message's body and user through one template, read, that serves both a decoded
 * value and a stream. fromJson wraps its map in a DecodedValue and calls it; readRecord sends each
 * known member to the switch.
 */
#include "models/quoted_message.h"

#include "models/json_fields.h"
#include "models/record_source.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "QuotedMessage";

// The order must match kFieldNames: readRecord passes a position in that array, which the switch
// casts back to Field.
enum Field { Body, User, FieldCount };
constexpr fields::FieldNames<FieldCount> kFieldNames{
    QLatin1StringView("body"),
    QLatin1StringView("user"),
};
} // namespace

template <class Value> QuotedMessage QuotedMessage::read(Value &value)
{
    using namespace fields;
    QuotedMessage quoted;
    readRecord(value, kFieldNames, [&quoted](int field, Value &member) {
        switch (Field(field)) {
        case Body:
            quoted.m_body = optTextOf(member.scalar(), kRecord, "body");
            break;
        case User:
            quoted.m_user = optRecordOf<MessageUser>(member);
            break;
        case FieldCount:
            break;
        }
    });
    return quoted;
}

// The template's body is visible only in this source file, so readers elsewhere link to these two
// instances.
template QuotedMessage QuotedMessage::read(fields::DecodedValue &);
template QuotedMessage QuotedMessage::read(fields::StreamValue &);

QuotedMessage QuotedMessage::fromJson(const QJsonObject &json)
{
    fields::DecodedValue value(json);
    return read(value);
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
