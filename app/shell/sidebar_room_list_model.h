#pragma once

#include "models/room.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tamiro {

// The rows of one room list (the sidebar's favourite groups, other groups or direct messages,
// and the narrow shell's room and DM lists) with the row rules already applied: selection,
// unread badge, favourite star, muted bell, presence, the DM's second line and the short
// relative time of the last message.
//
// A group list keeps its own order (`keepLocalOrder`): when the rooms list comes again with
// exactly the same rooms, the local order stays and only the records are replaced; any other
// change of membership takes the list's order. Rows are dragged with move().
class SidebarRoomListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SidebarState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        RoomIdRole = Qt::UserRole + 1,
        DisplayNameRole,
        RoomTypeRole,
        SelectedRole,
        HasUnreadRole,
        UnreadCountRole,
        BadgeTextRole,
        ShowBadgeRole,
        FavoriteRole,
        MutedRole,
        AvatarUrlRole,
        OnlineRole,
        AwayRole,
        GroupDmRole,
        // The DM list's second line: the last message, else "<n>人のグループDM" or "DM".
        SubtitleRole,
        // The last message's short relative time ("" without one).
        RelativeTimeRole,
    };

    explicit SidebarRoomListModel(bool keepLocalOrder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rooms.size()); }

    QList<Room> rooms() const { return m_rooms; }
    QList<qint64> ids() const;
    void setRooms(const QList<Room> &rooms);
    void setCurrentRoomId(std::optional<qint64> id);
    void setPresence(const QSet<qint64> &online, const QSet<qint64> &away);

    // Drops the row at `oldIndex` at `newIndex`, counted before the row is taken out (0 to
    // count): moving the first of three to the end is move(0, 3). False when an index is out
    // of range.
    bool move(int oldIndex, int newIndex);

    // The clock the relative times are read against (tests); the current time by default.
    void setClock(std::function<QDateTime()> clock);
    // Redraws the relative times that aged since they were shown (a time that still reads the
    // same, "昨日" or a date, is left alone).
    void refreshRelativeTimes();

signals:
    void countChanged();

private:
    bool isSelected(const Room &room) const;
    QVariant roleValue(const Room &room, int role) const;
    void notifyRows(const QList<int> &rows, const QList<int> &roles);
    QString relativeTime(const Room &room) const;
    void rememberRelativeTimes();

    bool m_keepLocalOrder;
    QList<Room> m_rooms;
    std::optional<qint64> m_currentRoomId;
    QSet<qint64> m_online;
    QSet<qint64> m_away;
    std::function<QDateTime()> m_clock;
    // Each room's relative time as the rows last showed it.
    QHash<qint64, QString> m_relativeShown;
};

} // namespace tamiro
