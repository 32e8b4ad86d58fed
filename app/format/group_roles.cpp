/*
 * Looks up a user's role in a member list, and orders members by role and name.
 */
#include "format/group_roles.h"

#include <algorithm>

namespace tamiro::format {

bool canManageGroup(const QList<RoomMember> &members, std::optional<qint64> userId)
{
    const QString role = roleOf(members, userId);
    return role == u"owner" || role == u"admin";
}

QString roleOf(const QList<RoomMember> &members, std::optional<qint64> userId)
{
    if (!userId)
        return QString();
    // Should an id occur twice, the first entry decides the role.
    for (const RoomMember &member : members) {
        if (member.id() == *userId)
            return member.role();
    }
    return QString();
}

// Matching is case-sensitive: "Owner" would rank 2.
int roleRank(const QString &role)
{
    if (role == u"owner")
        return 0;
    if (role == u"admin")
        return 1;
    return 2;
}

QList<RoomMember> sortedByRole(QList<RoomMember> members)
{
    // Works on the by-value copy, so the caller's list keeps its order; members equal in rank and
    // name stay in their incoming order.
    std::stable_sort(members.begin(), members.end(), [](const RoomMember &a, const RoomMember &b) {
        const int rankA = roleRank(a.role());
        const int rankB = roleRank(b.role());
        if (rankA != rankB)
            return rankA < rankB;
        return a.name() < b.name();
    });
    return members;
}

} // namespace tamiro::format
