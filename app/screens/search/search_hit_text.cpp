/*
 * Builds the display texts and the in-app location of a search hit, with fallbacks for absent
 * optional fields.
 */
#include "screens/search/search_hit_text.h"

#include <QLocale>

namespace tamiro {

QString searchHitTitle(const MessageSearchHit &hit)
{
    return hit.userName() + QStringLiteral(" in ") +
           hit.roomName().value_or(QStringLiteral("(DM)"));
}

QString searchHitTime(const MessageSearchHit &hit)
{
    const std::optional<QDateTime> at = hit.createdAt();
    if (!at || !at->isValid())
        return QString();
    // A fixed locale keeps the digits independent of the device's language; 5 March, 09:07 local
    // time, gives "3/5 09:07".
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(at->toLocalTime(), QStringLiteral("M/d HH:mm"));
}

std::optional<QString> searchHitLocation(const MessageSearchHit &hit)
{
    // Both ids are needed: room 12 and message 345 give "/rooms/12?message_id=345".
    if (!hit.chatRoomId() || !hit.id())
        return std::nullopt;
    return QStringLiteral("/rooms/%1?message_id=%2").arg(*hit.chatRoomId()).arg(*hit.id());
}

QString searchEmptyText(const QString &typed)
{
    return typed.size() >= kMinSearchLength ? QStringLiteral("結果が見つかりません")
                                            : QStringLiteral("2文字以上で検索できます");
}

} // namespace tamiro
