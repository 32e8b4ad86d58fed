/*
 * Builds chat messages from JSON and derives changed copies of them. One template, read, holds the
 * rules for both value sources: readRecord passes it a member with its index, and the switch
 * stores that member in the matching field. Nested records are read by their own types, while
 * mentions, polls and link previews pass through helpers here. copyWith applies a partial change
 * to a copy and leaves the original untouched, and the Value methods convert fields to variants
 * for the property system.
 */
#include "models/chat_message.h"

#include "models/json_fields.h"
#include "models/record_source.h"

namespace tamiro {

namespace {

constexpr const char *kRecord = "ChatMessage";

// The members a message is read from, in the order their rules apply: when several are odd,
// the first of them is reported.
enum Field {
    Id,
    ChatRoomId,
    UserId,
    Type,
    User,
    Body,
    Attachments,
    Mentions,
    Reactions,
    Quoted,
    // Not called Poll, because that is the record type readPoll returns.
    PollField,
    LinkPreviews,
    EditedAt,
    PinnedAt,
    PinnedBy,
    CreatedAt,
    UpdatedAt,
    // Must stay last: it gives the size of the name table.
    FieldCount
};

// The position in this table is the Field value that reaches the switch in read. Add, move or
// remove an entry in both places together; two swapped names would still compile but fill the
// wrong fields.
constexpr fields::FieldNames<FieldCount> kFieldNames{
    QLatin1StringView("id"),
    QLatin1StringView("chat_room_id"),
    QLatin1StringView("user_id"),
    QLatin1StringView("type"),
    QLatin1StringView("user"),
    QLatin1StringView("body"),
    QLatin1StringView("attachments"),
    QLatin1StringView("mentions"),
    QLatin1StringView("reaction_summary"),
    QLatin1StringView("quoted_message"),
    QLatin1StringView("poll"),
    QLatin1StringView("link_previews"),
    QLatin1StringView("edited_at"),
    QLatin1StringView("pinned_at"),
    QLatin1StringView("pinned_by"),
    QLatin1StringView("created_at"),
    QLatin1StringView("updated_at"),
};

constexpr fields::FieldNames<1> kMentionFieldNames{QLatin1StringView("mentioned_user_id")};

// Mentions arrive as ids, id texts or {"mentioned_user_id": id} maps; unusable ones are
// dropped.
template <class Value> QList<qint64> readMentions(Value &value)
{
    QList<qint64> ids;
    if (!value.isArray())
        return ids;
    // Order and duplicates are kept. For example, 7, "8", {"mentioned_user_id": 9} and 0 give the
    // ids 7, 8 and 9.
    value.forEachElement([&ids](Value &element) {
        std::optional<qint64> id;
        if (element.isObject())
            element.forEachMember(kMentionFieldNames,
                                  [&id](int, Value &member) { id = parseInt(member.scalar()); });
        else
            id = parseInt(element.scalar());
        // One test drops both unreadable ids, which count as 0 here, and ids that are zero or
        // negative.
        if (id.value_or(0) > 0)
            ids.append(*id);
    });
    return ids;
}

// Only previews with a URL and something to show.
QList<LinkPreview> shownPreviews(QList<LinkPreview> previews)
{
    // A URL alone is not enough, and neither is content without a URL; the remaining previews keep
    // their order.
    previews.removeIf([](const LinkPreview &preview) {
        return preview.url().isEmpty() || !preview.hasContent();
    });
    return previews;
}

// Polls are rare and their tally has rules of its own: the poll's map is decoded and read by
// Poll::fromJson.
template <class Value> std::optional<Poll> readPoll(Value &value)
{
    // Anything but an object means no poll, so the message itself is still read.
    if (!value.isObject())
        return std::nullopt;
    return Poll::fromJson(value.decoded().toObject());
}

} // namespace

template <class Value> ChatMessage ChatMessage::read(Value &value)
{
    using namespace fields;
    ChatMessage message;
    readRecord(value, kFieldNames, [&message](int field, Value &member) {
        switch (Field(field)) {
        case Id:
            // An unreadable id becomes 0 and does not reject the message; the room and user ids
            // follow the same rule.
            message.m_id = parseInt(member.scalar()).value_or(0);
            break;
        case ChatRoomId:
            message.m_chatRoomId = parseInt(member.scalar()).value_or(0);
            break;
        case UserId:
            message.m_userId = parseInt(member.scalar()).value_or(0);
            break;
        case Type:
            message.m_type = textOrOf(member.scalar(), kRecord, "type", QStringLiteral("normal"));
            break;
        case User:
            message.m_user = optRecordOf<MessageUser>(member);
            break;
        case Body:
            message.m_body = optTextOf(member.scalar(), kRecord, "body");
            break;
        case Attachments:
            message.m_attachments = recordsOf<MessageAttachment>(member);
            break;
        case Mentions:
            message.m_mentions = readMentions(member);
            break;
        case Reactions:
            message.m_reactionSummary = recordsOf<ReactionSummary>(member);
            break;
        case Quoted:
            message.m_quotedMessage = optRecordOf<QuotedMessage>(member);
            break;
        case PollField:
            message.m_poll = readPoll(member);
            break;
        case LinkPreviews:
            // Filtered once on reading, so later users of the list need not repeat the test.
            message.m_linkPreviews = shownPreviews(recordsOf<LinkPreview>(member));
            break;
        case EditedAt:
            message.m_editedAt = parseDateTimeAsWritten(member.scalar());
            break;
        case PinnedAt:
            message.m_pinnedAt = parseDateTimeAsWritten(member.scalar());
            break;
        case PinnedBy:
            // Stays optional, unlike the ids above, so "nobody" remains distinct from a user id of
            // 0.
            message.m_pinnedBy = parseInt(member.scalar());
            break;
        case CreatedAt:
            message.m_createdAt = parseDateTimeAsWritten(member.scalar());
            break;
        case UpdatedAt:
            message.m_updatedAt = parseDateTimeAsWritten(member.scalar());
            break;
        // Not a member, but listed because the switch has no default: a compiler can then warn
        // when a new Field value lacks its case.
        case FieldCount:
            break;
        }
    });
    return message;
}

// The template's body is visible only in this source file, so other files can link only to the
// variants instantiated here. A further value type needs its own line.
template ChatMessage ChatMessage::read(fields::DecodedValue &);
template ChatMessage ChatMessage::read(fields::StreamValue &);

ChatMessage ChatMessage::fromJson(const QJsonObject &json)
{
    fields::DecodedValue value(json);
    return read(value);
}

// An unset change means "keep". A body, poll or edit time can therefore be replaced but not
// removed this way, while a list that is set but empty does clear the old one.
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
    // Removing a pin needs a flag of its own, since unset pin values mean no change. The flag wins
    // over pinnedAt and pinnedBy given in the same call, and it clears both so that no half pin is
    // left.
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
    // Goes through the accessor, not the field, so a property reads the same time as C++ callers
    // get; the pin, creation and update times do likewise.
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
