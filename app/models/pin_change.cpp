/*
 * Reads the pin part of an answer or event into a PinChange and turns it into the edits that
 * copyWith makes on a message.
 */
#include "models/pin_change.h"

#include "models/parse.h"

namespace tamiro {

PinChange PinChange::fromJson(const QJsonObject &json)
{
    PinChange change;
    const QJsonValue pinnedAt = json.value(QStringLiteral("pinned_at"));
    if (pinnedAt.isUndefined() || pinnedAt.isNull())
        return change;
    // Reached once a non-null value is present: an unreadable "pinned_at" is still a pin, only
    // without a time.
    change.m_unpins = false;
    change.m_pinnedAt = parseDateTime(pinnedAt);
    change.m_pinnedBy = parseInt(json.value(QStringLiteral("pinned_by")));
    return change;
}

ChatMessage PinChange::applyTo(const ChatMessage &message) const
{
    ChatMessage::Changes changes;
    if (m_unpins) {
        changes.clearPin = true;
    } else {
        changes.pinnedAt = m_pinnedAt;
        changes.pinnedBy = m_pinnedBy;
    }
    return message.copyWith(changes);
}

} // namespace tamiro
