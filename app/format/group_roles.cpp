#include "format/group_roles.h"

namespace tamiro::format {

bool canManageGroup(const QList<RoomMember> &members, std::optional<qint64> userId)
{
    if (!userId)
        return false;
    for (const RoomMember &member : members) {
        if (member.id() == *userId)
            return member.role() == u"owner" || member.role() == u"admin";
    }
    return false;
}

} // namespace tamiro::format
