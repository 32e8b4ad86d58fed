/*
 * Builds an attachment record from JSON and tells from its MIME type whether it is an image. The
 * switch in read does the work for both decoded and streamed input, and fromJson is a thin wrapper
 * over it. Numbers that cannot be read become 0, while the texts go through the readers that are
 * given the record and field name.
 */
#include "models/message_attachment.h"

#include "models/json_fields.h"
#include "models/record_source.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "MessageAttachment";

enum Field { Id, OriginalName, MimeType, SizeBytes, Path, FieldCount };
constexpr fields::FieldNames<FieldCount> kFieldNames{
    QLatin1StringView("id"),        QLatin1StringView("original_name"),
    QLatin1StringView("mime_type"), QLatin1StringView("size_bytes"),
    QLatin1StringView("path"),
};
} // namespace

template <class Value> MessageAttachment MessageAttachment::read(Value &value)
{
    using namespace fields;
    MessageAttachment attachment;
    readRecord(value, kFieldNames, [&attachment](int field, Value &member) {
        switch (Field(field)) {
        case Id:
            // An id that is missing or unreadable ends up as 0, so 0 means that no usable id came.
            // A text of digits is accepted too: "42" gives 42.
            attachment.m_id = parseInt(member.scalar()).value_or(0);
            break;
        case OriginalName:
            attachment.m_originalName =
                textOrOf(member.scalar(), kRecord, "original_name", QString());
            break;
        case MimeType:
            attachment.m_mimeType = optTextOf(member.scalar(), kRecord, "mime_type");
            break;
        case SizeBytes:
            attachment.m_sizeBytes = parseInt(member.scalar()).value_or(0);
            break;
        case Path:
            // The storage path is not ours to use, but it must be of the fixed form.
            optTextOf(member.scalar(), kRecord, "path");
            break;
        case FieldCount:
            break;
        }
    });
    return attachment;
}

template MessageAttachment MessageAttachment::read(fields::DecodedValue &);
template MessageAttachment MessageAttachment::read(fields::StreamValue &);

MessageAttachment MessageAttachment::fromJson(const QJsonObject &json)
{
    fields::DecodedValue value(json);
    return read(value);
}

bool MessageAttachment::isImage() const
{
    // Case is ignored, so "IMAGE/PNG" is an image; "application/pdf" and an absent type are not.
    return m_mimeType && m_mimeType->startsWith(u"image/", Qt::CaseInsensitive);
}

QVariant MessageAttachment::mimeTypeValue() const
{
    return fields::variantOf(m_mimeType);
}

} // namespace tamiro
