#pragma once

#include <QString>

#include <stdexcept>

namespace tamiro {

// A record could not be read because a field the service must send in a fixed form had the
// wrong type (or was missing). what() names the record and the JSON key, for example
// "ChatMessage.type: expected a string or null".
class JsonReadError : public std::runtime_error {
public:
    JsonReadError(const char *record, const char *key, const char *expectation);

    QString record() const { return m_record; }
    QString key() const { return m_key; }

private:
    QString m_record;
    QString m_key;
};

} // namespace tamiro
