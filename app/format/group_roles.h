#pragma once

// Who may change a group: its settings, members and other people's bot messages.

#include "models/room_member.h"

#include <QList>
#include <QString>

#include <optional>

namespace tamiro::format {

// Owners and admins manage a group; false for an unknown user.
bool canManageGroup(const QList<RoomMember> &members, std::optional<qint64> userId);

// The signed-in user's role in the room: "" when nobody is signed in or the user is not a
// member (which grants nothing).
QString roleOf(const QList<RoomMember> &members, std::optional<qint64> userId);
// For listing members: "owner" 0, "admin" 1, any other role 2.
int roleRank(const QString &role);
// Owners first, then admins, then everyone else; within a rank by name (code units).
QList<RoomMember> sortedByRole(QList<RoomMember> members);

} // namespace tamiro::format
