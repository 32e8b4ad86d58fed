/*
 * Joins record, key and expectation into the text of what() and keeps the first two for separate
 * queries.
 */
#include "models/json_read_error.h"

#include <string>

namespace tamiro {

JsonReadError::JsonReadError(const char *record, const char *key, const char *expectation)
    : std::runtime_error(std::string(record) + '.' + key + ": expected " + expectation)
    , m_record(QString::fromLatin1(record))
    , m_key(QString::fromLatin1(key))
{
}

} // namespace tamiro
