#pragma once

// Who may change a group: its settings, members and other people's bot messages.

#include "models/room_member.h"

#include <QList>

#include <optional>

namespace tamiro::format {

// Owners and admins manage a group; false for an unknown user.
bool canManageGroup(const QList<RoomMember> &members, std::optional<qint64> userId);

} // namespace tamiro::format
