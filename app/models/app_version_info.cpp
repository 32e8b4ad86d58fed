/*
 * Reads one platform's release record and hands its optional URLs to the property system as
 * variants.
 */
#include "models/app_version_info.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "AppVersionInfo";
}

AppVersionInfo AppVersionInfo::fromJson(const QJsonObject &json)
{
    using namespace fields;
    AppVersionInfo info;
    // Same fallback as the member initialisers. AppVersions::versionNumber turns it into 0, so a
    // missing version ranks no higher than any other.
    info.m_latest = textOr(json, kRecord, "latest", QStringLiteral("0.0.0+0"));
    info.m_minimum = textOr(json, kRecord, "minimum", QStringLiteral("0.0.0+0"));
    info.m_downloadUrl = optText(json, kRecord, "download_url");
    info.m_releaseNotesUrl = optText(json, kRecord, "release_notes_url");
    return info;
}

QVariant AppVersionInfo::downloadUrlValue() const
{
    return fields::variantOf(m_downloadUrl);
}

QVariant AppVersionInfo::releaseNotesUrlValue() const
{
    return fields::variantOf(m_releaseNotesUrl);
}

} // namespace tamiro
