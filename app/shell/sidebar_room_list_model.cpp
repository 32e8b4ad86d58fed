#include "shell/sidebar_room_list_model.h"

#include "format/badge_text.h"
#include "format/short_relative_time.h"

namespace tamiro {

SidebarRoomListModel::SidebarRoomListModel(bool keepLocalOrder, QObject *parent)
    : QAbstractListModel(parent)
    , m_keepLocalOrder(keepLocalOrder)
{
}

int SidebarRoomListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rooms.size());
}

QHash<int, QByteArray> SidebarRoomListModel::roleNames() const
{
    return {
        {RoomIdRole, "roomId"},       {DisplayNameRole, "displayName"},
        {RoomTypeRole, "roomType"},   {SelectedRole, "selected"},
        {HasUnreadRole, "hasUnread"}, {UnreadCountRole, "unreadCount"},
        {BadgeTextRole, "badgeText"}, {ShowBadgeRole, "showBadge"},
        {FavoriteRole, "favorite"},   {MutedRole, "muted"},
        {AvatarUrlRole, "avatarUrl"}, {OnlineRole, "online"},
        {AwayRole, "away"},           {GroupDmRole, "groupDm"},
        {SubtitleRole, "subtitle"},   {RelativeTimeRole, "relativeTime"},
    };
}

namespace {

QString dmSubtitle(const Room &room)
{
    const QString excerpt = room.lastMessageExcerpt().value_or(QString());
    if (!excerpt.trimmed().isEmpty())
        return excerpt;
    if (room.isGroupDm())
        return QString::number(room.partners().size() + 1) + QStringLiteral("人のグループDM");
    return room.partner() ? QStringLiteral("DM") : QString();
}

} // namespace

void SidebarRoomListModel::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    refreshRelativeTimes();
}

void SidebarRoomListModel::refreshRelativeTimes()
{
    // A row told that it changed is drawn again; once a minute for every row would redraw the
    // list for nothing.
    QList<int> aged;
    for (int i = 0; i < m_rooms.size(); ++i) {
        const auto shown = m_relativeShown.constFind(m_rooms.at(i).id());
        if (shown == m_relativeShown.cend() || *shown != relativeTime(m_rooms.at(i)))
            aged.append(i);
    }
    rememberRelativeTimes();
    notifyRows(aged, {RelativeTimeRole});
}

QString SidebarRoomListModel::relativeTime(const Room &room) const
{
    const std::optional<QDateTime> at = room.lastMessageAt();
    if (!at || !at->isValid())
        return QString();
    return format::formatShortRelative(*at, m_clock ? m_clock() : QDateTime::currentDateTime());
}

void SidebarRoomListModel::rememberRelativeTimes()
{
    m_relativeShown.clear();
    for (const Room &room : std::as_const(m_rooms))
        m_relativeShown.insert(room.id(), relativeTime(room));
}

bool SidebarRoomListModel::isSelected(const Room &room) const
{
    return m_currentRoomId && *m_currentRoomId == room.id();
}

QVariant SidebarRoomListModel::roleValue(const Room &room, int role) const
{
    const bool hasUnread = room.unreadCount() > 0;
    // Group DMs and rooms without a partner show the initial, never a picture or presence.
    const std::optional<RoomUser> partner = room.isGroupDm() ? std::nullopt : room.partner();
    switch (role) {
    case RoomIdRole:
        return room.id();
    case DisplayNameRole:
        return room.displayName();
    case RoomTypeRole:
        return room.type();
    case SelectedRole:
        return isSelected(room);
    case HasUnreadRole:
        return hasUnread;
    case UnreadCountRole:
        return room.unreadCount();
    case BadgeTextRole:
        return format::unreadBadgeText(room.unreadCount());
    case ShowBadgeRole:
        return hasUnread && !isSelected(room) && !room.isMuted();
    case FavoriteRole:
        return room.isFavorite();
    case MutedRole:
        return room.isMuted();
    case AvatarUrlRole:
        return partner ? partner->avatarUrl().value_or(QString()) : QString();
    case OnlineRole:
        return partner ? m_online.contains(partner->id()) : false;
    case AwayRole:
        return partner ? m_online.contains(partner->id()) && m_away.contains(partner->id()) : false;
    case GroupDmRole:
        return room.isGroupDm();
    case SubtitleRole:
        return dmSubtitle(room);
    case RelativeTimeRole:
        return relativeTime(room);
    default:
        return {};
    }
}

QVariant SidebarRoomListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rooms.size())
        return {};
    return roleValue(m_rooms.at(index.row()), role);
}

QList<qint64> SidebarRoomListModel::ids() const
{
    QList<qint64> ids;
    ids.reserve(m_rooms.size());
    for (const Room &room : m_rooms)
        ids.append(room.id());
    return ids;
}

void SidebarRoomListModel::setRooms(const QList<Room> &rooms)
{
    QList<Room> next = rooms;
    if (m_keepLocalOrder && rooms.size() == m_rooms.size()) {
        QHash<qint64, Room> byId;
        for (const Room &room : rooms)
            byId.insert(room.id(), room);
        bool sameSet = byId.size() == m_rooms.size();
        for (const Room &room : std::as_const(m_rooms))
            sameSet = sameSet && byId.contains(room.id());
        if (sameSet) {
            next.clear();
            for (const Room &room : std::as_const(m_rooms))
                next.append(byId.value(room.id()));
        }
    }

    bool sameOrder = next.size() == m_rooms.size();
    for (int i = 0; sameOrder && i < next.size(); ++i)
        sameOrder = next.at(i).id() == m_rooms.at(i).id();
    if (!sameOrder) {
        const bool countChanges = next.size() != m_rooms.size();
        beginResetModel();
        m_rooms = next;
        endResetModel();
        rememberRelativeTimes();
        if (countChanges)
            emit countChanged();
        return;
    }
    // The same rows: touch only those whose record changed, so a new unread count redraws
    // one row instead of the whole list.
    for (int i = 0; i < next.size(); ++i) {
        if (next.at(i) == m_rooms.at(i))
            continue;
        m_rooms[i] = next.at(i);
        m_relativeShown.insert(next.at(i).id(), relativeTime(next.at(i)));
        emit dataChanged(index(i), index(i));
    }
}

void SidebarRoomListModel::setCurrentRoomId(std::optional<qint64> id)
{
    if (m_currentRoomId == id)
        return;
    QList<int> rows;
    for (int i = 0; i < m_rooms.size(); ++i) {
        const qint64 roomId = m_rooms.at(i).id();
        if ((m_currentRoomId && *m_currentRoomId == roomId) || (id && *id == roomId))
            rows.append(i);
    }
    m_currentRoomId = id;
    notifyRows(rows, {SelectedRole, ShowBadgeRole});
}

void SidebarRoomListModel::setPresence(const QSet<qint64> &online, const QSet<qint64> &away)
{
    if (m_online == online && m_away == away)
        return;
    QList<int> rows;
    for (int i = 0; i < m_rooms.size(); ++i) {
        const Room &room = m_rooms.at(i);
        if (room.isGroupDm() || !room.partner())
            continue;
        const qint64 partner = room.partner()->id();
        if (m_online.contains(partner) != online.contains(partner) ||
            m_away.contains(partner) != away.contains(partner))
            rows.append(i);
    }
    m_online = online;
    m_away = away;
    notifyRows(rows, {OnlineRole, AwayRole});
}

void SidebarRoomListModel::notifyRows(const QList<int> &rows, const QList<int> &roles)
{
    for (int row : rows)
        emit dataChanged(index(row), index(row), roles);
}

bool SidebarRoomListModel::move(int oldIndex, int newIndex)
{
    const int n = int(m_rooms.size());
    if (oldIndex < 0 || oldIndex >= n || newIndex < 0 || newIndex > n)
        return false;
    if (newIndex == oldIndex || newIndex == oldIndex + 1)
        return true; // dropped where it was
    if (!beginMoveRows({}, oldIndex, oldIndex, {}, newIndex))
        return false;
    const int target = oldIndex < newIndex ? newIndex - 1 : newIndex;
    m_rooms.move(oldIndex, target);
    endMoveRows();
    return true;
}

} // namespace tamiro
