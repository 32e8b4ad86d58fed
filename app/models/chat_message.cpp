#include "models/chat_message.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {

constexpr const char *kRecord = "ChatMessage";

// Mentions arrive as ids, id texts or {"mentioned_user_id": id} maps; unusable ones are
// dropped.
QList<qint64> readMentions(const QJsonValue &value)
{
    QList<qint64> ids;
    if (!value.isArray())
        return ids;
    const QJsonArray list = value.toArray();
    ids.reserve(list.size());
    for (const QJsonValue &element : list) {
        const qint64 id =
            (element.isObject()
                 ? parseInt(element.toObject().value(QLatin1StringView("mentioned_user_id")))
                 : parseInt(element))
                .value_or(0);
        if (id > 0)
            ids.append(id);
    }
    return ids;
}

template <typename T> QList<T> readEach(const QJsonValue &value)
{
    QList<T> records;
    if (!value.isArray())
        return records;
    const QJsonArray list = value.toArray();
    records.reserve(list.size());
    for (const QJsonValue &element : list) {
        if (element.isObject())
            records.append(T::fromJson(element.toObject()));
    }
    return records;
}

} // namespace

ChatMessage ChatMessage::fromJson(const QJsonObject &json)
{
    using namespace fields;
    ChatMessage message;
    message.m_id = parseInt(at(json, "id")).value_or(0);
    message.m_chatRoomId = parseInt(at(json, "chat_room_id")).value_or(0);
    message.m_userId = parseInt(at(json, "user_id")).value_or(0);
    message.m_type = textOr(json, kRecord, "type", QStringLiteral("normal"));
    if (const std::optional<QJsonObject> user = asMap(at(json, "user")))
        message.m_user = MessageUser::fromJson(*user);
    message.m_body = optText(json, kRecord, "body");
    message.m_attachments = readEach<MessageAttachment>(at(json, "attachments"));
    message.m_mentions = readMentions(at(json, "mentions"));
    message.m_reactionSummary = readEach<ReactionSummary>(at(json, "reaction_summary"));
    if (const std::optional<QJsonObject> quoted = asMap(at(json, "quoted_message")))
        message.m_quotedMessage = QuotedMessage::fromJson(*quoted);
    if (const std::optional<QJsonObject> poll = asMap(at(json, "poll")))
        message.m_poll = Poll::fromJson(*poll);
    QList<LinkPreview> previews = readEach<LinkPreview>(at(json, "link_previews"));
    previews.removeIf([](const LinkPreview &preview) {
        return preview.url().isEmpty() || !preview.hasContent();
    });
    message.m_linkPreviews = std::move(previews);
    message.m_editedAt = parseDateTimeAsWritten(at(json, "edited_at"));
    message.m_pinnedAt = parseDateTimeAsWritten(at(json, "pinned_at"));
    message.m_pinnedBy = parseInt(at(json, "pinned_by"));
    message.m_createdAt = parseDateTimeAsWritten(at(json, "created_at"));
    message.m_updatedAt = parseDateTimeAsWritten(at(json, "updated_at"));
    return message;
}

ChatMessage ChatMessage::copyWith(const Changes &changes) const
{
    ChatMessage copy = *this;
    if (changes.body)
        copy.m_body = changes.body;
    if (changes.attachments)
        copy.m_attachments = *changes.attachments;
    if (changes.reactionSummary)
        copy.m_reactionSummary = *changes.reactionSummary;
    if (changes.poll)
        copy.m_poll = changes.poll;
    if (changes.editedAt)
        copy.m_editedAt = changes.editedAt;
    if (changes.clearPin) {
        copy.m_pinnedAt.reset();
        copy.m_pinnedBy.reset();
    } else {
        if (changes.pinnedAt)
            copy.m_pinnedAt = changes.pinnedAt;
        if (changes.pinnedBy)
            copy.m_pinnedBy = changes.pinnedBy;
    }
    return copy;
}

QVariant ChatMessage::userValue() const
{
    return fields::variantOf(m_user);
}

QVariant ChatMessage::bodyValue() const
{
    return fields::variantOf(m_body);
}

QVariantList ChatMessage::attachmentsValue() const
{
    return fields::variantListOf(m_attachments);
}

QVariantList ChatMessage::mentionsValue() const
{
    return fields::variantListOf(m_mentions);
}

QVariantList ChatMessage::reactionSummaryValue() const
{
    return fields::variantListOf(m_reactionSummary);
}

QVariant ChatMessage::quotedMessageValue() const
{
    return fields::variantOf(m_quotedMessage);
}

QVariant ChatMessage::pollValue() const
{
    return fields::variantOf(m_poll);
}

QVariantList ChatMessage::linkPreviewsValue() const
{
    return fields::variantListOf(m_linkPreviews);
}

QVariant ChatMessage::editedAtValue() const
{
    return fields::variantOf(editedAt());
}

QVariant ChatMessage::pinnedAtValue() const
{
    return fields::variantOf(pinnedAt());
}

QVariant ChatMessage::pinnedByValue() const
{
    return fields::variantOf(m_pinnedBy);
}

QVariant ChatMessage::createdAtValue() const
{
    return fields::variantOf(createdAt());
}

QVariant ChatMessage::updatedAtValue() const
{
    return fields::variantOf(updatedAt());
}

} // namespace tamiro
