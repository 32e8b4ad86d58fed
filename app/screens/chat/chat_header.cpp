/*
 * Derives the header's texts, menu and back route from a room, a member count and the presence
 * sets. The functions keep no state and do not call one another, so the caller can recompute them
 * in any order after a change. Direct rooms, group DMs and groups are told apart by the room's own
 * predicates or its type string.
 */
#include "screens/chat/chat_header.h"

#include <QVariantMap>

namespace tamiro::chat_header {

QString subtitleFor(const Room &room, int memberCount, const QSet<qint64> &online,
                    const QSet<qint64> &away)
{
    if (room.isDirect()) {
        const auto partner = room.partner();
        // A direct room without a known partner reads as offline. Online is tested before away, so
        // an id found just in the away set is still shown as offline.
        if (!partner || !online.contains(partner->id()))
            return QStringLiteral("オフライン");
        return away.contains(partner->id()) ? QStringLiteral("離席中")
                                            : QStringLiteral("オンライン");
    }
    if (room.isGroupDm()) {
        // The two numbers have different sources: the total comes from the caller, the online
        // count from the room's partners. With memberCount 4 and two partners online the line is
        // "グループDM (4人) ・ オンライン 2".
        int partnersOnline = 0;
        for (const RoomUser &partner : room.partners()) {
            if (online.contains(partner.id()))
                ++partnersOnline;
        }
        return QStringLiteral("グループDM (%1人) ・ オンライン %2")
            .arg(memberCount)
            .arg(partnersOnline);
    }
    return QStringLiteral("グループチャット (%1人)").arg(memberCount);
}

bool shouldShowOnlineDot(const Room &room, const QSet<qint64> &online)
{
    const auto partner = room.partner();
    // The partner may be absent even here, so it is tested before its id is read.
    return room.isDirect() && partner && online.contains(partner->id());
}

QVariantList menuEntries(const Room &room, int memberCount, qint64 roomId)
{
    const QString base = QStringLiteral("/rooms/") + QString::number(roomId);
    auto entry = [](const QString &text, const QString &value, const QString &route) {
        return QVariantMap{{QStringLiteral("text"), text},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("route"), route}};
    };
    // A direct room gets the four common entries at the end; other rooms get the member entry
    // before them, and the "group" type adds settings in between. For room 7 the pinned route is
    // "/rooms/7/pinned".
    QVariantList entries;
    if (!room.isDirect()) {
        entries.append(entry(QStringLiteral("メンバー (%1人)").arg(memberCount),
                             QStringLiteral("members"), QString()));
    }
    if (room.type() == u"group") {
        entries.append(entry(QStringLiteral("通知 / お気に入り / 設定"), QStringLiteral("settings"),
                             QString()));
    }
    entries.append(entry(QStringLiteral("ピン留め一覧"), QStringLiteral("pinned"),
                         base + QStringLiteral("/pinned")));
    entries.append(
        entry(QStringLiteral("タスク"), QStringLiteral("tasks"), base + QStringLiteral("/tasks")));
    entries.append(entry(QStringLiteral("ファイル一覧"), QStringLiteral("files"),
                         base + QStringLiteral("/files")));
    entries.append(entry(QStringLiteral("アンケート作成"), QStringLiteral("poll"), QString()));
    return entries;
}

QString backTarget(const Room &room)
{
    // Uses the wider DM test, not isDirect(), so that group DMs also return to the DM list.
    return room.isDmFamily() ? QStringLiteral("/dm") : QStringLiteral("/rooms");
}

QString title(const Room &room, bool wide)
{
    if (wide && room.type() == u"group")
        return QStringLiteral("# ") + room.displayName();
    return room.displayName();
}

} // namespace tamiro::chat_header
