/*
 * Builds a link preview from JSON and says whether there is enough in it to show. One template,
 * read, fills the record through a callback that gets a field index and the member's value;
 * fromJson wraps its object in a DecodedValue and goes the same way. The private Value methods
 * then turn the optional texts into QVariants for the Qt properties.
 */
#include "models/link_preview.h"

#include "models/json_fields.h"
#include "models/record_source.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "LinkPreview";

// An optional that holds an empty text counts as missing here, so a title of "" alone gives the
// card no content.
bool nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// These enumerators are the indexes into kFieldNames, so both lists must keep the same order; a
// name moved alone would send its value to another member.
enum Field { Url, Title, Description, Image, SiteName, FieldCount };
constexpr fields::FieldNames<FieldCount> kFieldNames{
    QLatin1StringView("url"),   QLatin1StringView("title"),     QLatin1StringView("description"),
    QLatin1StringView("image"), QLatin1StringView("site_name"),
};
} // namespace

template <class Value> LinkPreview LinkPreview::read(Value &value)
{
    using namespace fields;
    LinkPreview preview;
    readRecord(value, kFieldNames, [&preview](int field, Value &member) {
        switch (Field(field)) {
        case Url:
            preview.m_url = textOrOf(member.scalar(), kRecord, "url", QString());
            break;
        case Title:
            preview.m_title = optTextOf(member.scalar(), kRecord, "title");
            break;
        case Description:
            preview.m_description = optTextOf(member.scalar(), kRecord, "description");
            break;
        case Image:
            preview.m_image = optTextOf(member.scalar(), kRecord, "image");
            break;
        case SiteName:
            preview.m_siteName = optTextOf(member.scalar(), kRecord, "site_name");
            break;
        case FieldCount:
            break;
        }
    });
    return preview;
}

// The template's body is only in this source file, so other files link against these two
// instantiations; a further source type needs its own line here.
template LinkPreview LinkPreview::read(fields::DecodedValue &);
template LinkPreview LinkPreview::read(fields::StreamValue &);

LinkPreview LinkPreview::fromJson(const QJsonObject &json)
{
    fields::DecodedValue value(json);
    return read(value);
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
