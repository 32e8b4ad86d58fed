/*
 * Stores one option's votes, taking over the voter list, and hands that list out as variants.
 */
#include "models/poll_option.h"

#include "models/json_fields.h"

namespace tamiro {

PollOption::PollOption(qint64 count, QList<qint64> userIds)
    : m_count(count)
    , m_userIds(std::move(userIds))
{
}

QVariantList PollOption::userIdsValue() const
{
    return fields::variantListOf(m_userIds);
}

} // namespace tamiro
