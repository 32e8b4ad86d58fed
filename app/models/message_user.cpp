/*
 * Builds the author record embedded in a message. Both fromJson and streaming callers end in the
 * read template, whose switch stores the name, avatar and bot flag; a field that never arrives
 * keeps the default from the class.
 */
#include "models/message_user.h"

#include "models/json_fields.h"
#include "models/record_source.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "MessageUser";

// The order must match kFieldNames below, since the callback receives a position in that table.
enum Field { Name, AvatarUrl, IsBot, FieldCount };
constexpr fields::FieldNames<FieldCount> kFieldNames{
    QLatin1StringView("name"),
    QLatin1StringView("avatar_url"),
    QLatin1StringView("is_bot"),
};
} // namespace

template <class Value> MessageUser MessageUser::read(Value &value)
{
    using namespace fields;
    MessageUser user;
    readRecord(value, kFieldNames, [&user](int field, Value &member) {
        switch (Field(field)) {
        case Name:
            user.m_name = textOrOf(member.scalar(), kRecord, "name", QString());
            break;
        case AvatarUrl:
            user.m_avatarUrl = optTextOf(member.scalar(), kRecord, "avatar_url");
            break;
        case IsBot:
            // More than a JSON boolean is accepted: 1, "1" and "Yes" mark a bot too, while null
            // gives false.
            user.m_isBot = parseBool(member.scalar());
            break;
        case FieldCount:
            break;
        }
    });
    return user;
}

template MessageUser MessageUser::read(fields::DecodedValue &);
template MessageUser MessageUser::read(fields::StreamValue &);

MessageUser MessageUser::fromJson(const QJsonObject &json)
{
    fields::DecodedValue value(json);
    return read(value);
}

QVariant MessageUser::avatarUrlValue() const
{
    return fields::variantOf(m_avatarUrl);
}

} // namespace tamiro
