#include "models/link_preview.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "LinkPreview";

bool nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}
} // namespace

LinkPreview LinkPreview::fromJson(const QJsonObject &json)
{
    using namespace fields;
    LinkPreview preview;
    preview.m_url = textOr(json, kRecord, "url", QString());
    preview.m_title = optText(json, kRecord, "title");
    preview.m_description = optText(json, kRecord, "description");
    preview.m_image = optText(json, kRecord, "image");
    preview.m_siteName = optText(json, kRecord, "site_name");
    return preview;
}

bool LinkPreview::hasContent() const
{
    return nonEmpty(m_title) || nonEmpty(m_description) || nonEmpty(m_image);
}

QVariant LinkPreview::titleValue() const
{
    return fields::variantOf(m_title);
}

QVariant LinkPreview::descriptionValue() const
{
    return fields::variantOf(m_description);
}

QVariant LinkPreview::imageValue() const
{
    return fields::variantOf(m_image);
}

QVariant LinkPreview::siteNameValue() const
{
    return fields::variantOf(m_siteName);
}

} // namespace tamiro
