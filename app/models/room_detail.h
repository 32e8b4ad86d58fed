#pragma once

#include "models/room.h"
#include "models/room_member.h"

#include <QJsonObject>
#include <QList>
#include <QVariant>

#include <optional>

namespace tamiro {

// The room detail answer: the room with the signed-in user's own notification level and
// favourite mark, its members, and how far the user has read.
class RoomDetail {
    Q_GADGET
    Q_PROPERTY(tamiro::Room room READ room CONSTANT)
    Q_PROPERTY(QVariantList members READ membersValue CONSTANT)
    Q_PROPERTY(QVariant lastReadMessageId READ lastReadMessageIdValue CONSTANT)

public:
    RoomDetail() = default;
    // Reads the whole answer body ({"room": {...}, "current_membership": {...}}).
    static RoomDetail fromJson(const QJsonObject &json);

    Room room() const { return m_room; }
    QList<RoomMember> members() const { return m_members; }
    std::optional<qint64> lastReadMessageId() const { return m_lastReadMessageId; }

    friend bool operator==(const RoomDetail &, const RoomDetail &) = default;

private:
    QVariantList membersValue() const;
    QVariant lastReadMessageIdValue() const;

    Room m_room;
    QList<RoomMember> m_members;
    std::optional<qint64> m_lastReadMessageId;
};

} // namespace tamiro
