/*
 * Turns the "messages" array of a search answer into hits, one MessageSearchHit::fromJson call per
 * object, and offers them to the Qt property as a variant list.
 */
#include "models/message_search_results.h"

#include "models/json_fields.h"

namespace tamiro {

MessageSearchResults MessageSearchResults::fromJson(const QJsonObject &json)
{
    MessageSearchResults results;
    const QList<QJsonObject> hits = asListOfMap(fields::at(json, "messages"));
    results.m_hits.reserve(hits.size());
    for (const QJsonObject &hit : hits)
        results.m_hits.append(MessageSearchHit::fromJson(hit));
    return results;
}

QVariantList MessageSearchResults::hitsValue() const
{
    return fields::variantListOf(m_hits);
}

} // namespace tamiro
