/*
 * Fills an emoji and its count from either record source. read holds the field rules, which
 * readRecord runs for the members present; fromJson reaches it through a DecodedValue.
 */
#include "models/reaction_summary.h"

#include "models/json_fields.h"
#include "models/record_source.h"

namespace tamiro {

namespace {
// Values double as positions in kFieldNames, so reorder both together.
enum Field { Emoji, Count, FieldCount };
constexpr fields::FieldNames<FieldCount> kFieldNames{
    QLatin1StringView("emoji"),
    QLatin1StringView("count"),
};
} // namespace

template <class Value> ReactionSummary ReactionSummary::read(Value &value)
{
    using namespace fields;
    ReactionSummary summary;
    readRecord(value, kFieldNames, [&summary](int field, Value &member) {
        switch (Field(field)) {
        case Emoji:
            summary.m_emoji = textOrOf(member.scalar(), "ReactionSummary", "emoji", QString());
            break;
        case Count:
            // "3" gives 3 and 2.9 gives 2; null gives 0, which also overwrites the value of an
            // earlier repeated "count".
            summary.m_count = parseInt(member.scalar()).value_or(0);
            break;
        case FieldCount:
            break;
        }
    });
    return summary;
}

template ReactionSummary ReactionSummary::read(fields::DecodedValue &);
template ReactionSummary ReactionSummary::read(fields::StreamValue &);

ReactionSummary ReactionSummary::fromJson(const QJsonObject &json)
{
    fields::DecodedValue value(json);
    return read(value);
}

} // namespace tamiro
