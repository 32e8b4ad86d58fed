#include "models/message_attachment.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "MessageAttachment";
}

MessageAttachment MessageAttachment::fromJson(const QJsonObject &json)
{
    using namespace fields;
    MessageAttachment attachment;
    attachment.m_id = parseInt(at(json, "id")).value_or(0);
    attachment.m_originalName = textOr(json, kRecord, "original_name", QString());
    attachment.m_mimeType = optText(json, kRecord, "mime_type");
    attachment.m_sizeBytes = parseInt(at(json, "size_bytes")).value_or(0);
    // The storage path is not ours to use, but it must be of the fixed form.
    optText(json, kRecord, "path");
    return attachment;
}

bool MessageAttachment::isImage() const
{
    return m_mimeType && m_mimeType->startsWith(u"image/", Qt::CaseInsensitive);
}

QVariant MessageAttachment::mimeTypeValue() const
{
    return fields::variantOf(m_mimeType);
}

} // namespace tamiro
