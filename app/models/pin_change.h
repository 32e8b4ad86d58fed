#pragma once

#include "models/chat_message.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>

namespace tamiro {

// What a pin answer or a pin event says about a message's pin. No (or a null) "pinned_at"
// unpins; an unreadable one leaves the pin time as it was.
class PinChange {
public:
    PinChange() = default;
    static PinChange fromJson(const QJsonObject &json);

    bool unpins() const { return m_unpins; }
    std::optional<QDateTime> pinnedAt() const { return m_pinnedAt; }
    std::optional<qint64> pinnedBy() const { return m_pinnedBy; }

    // The message with this change made.
    ChatMessage applyTo(const ChatMessage &message) const;

    friend bool operator==(const PinChange &, const PinChange &) = default;

private:
    bool m_unpins = true;
    std::optional<QDateTime> m_pinnedAt;
    std::optional<qint64> m_pinnedBy;
};

} // namespace tamiro
