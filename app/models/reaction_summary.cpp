#include "models/reaction_summary.h"

#include "models/json_fields.h"

namespace tamiro {

ReactionSummary ReactionSummary::fromJson(const QJsonObject &json)
{
    using namespace fields;
    ReactionSummary summary;
    summary.m_emoji = textOr(json, "ReactionSummary", "emoji", QString());
    summary.m_count = parseInt(at(json, "count")).value_or(0);
    return summary;
}

} // namespace tamiro
