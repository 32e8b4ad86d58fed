#pragma once

#include "models/room_member.h"
#include "providers/provider_container.h"
#include "screens/screen_state.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tamiro {

// The member list of a room, for the sheet the conversation opens: the members as they were
// when it opened (owners, then admins, then everyone else, each by name), with the online
// dots kept live; whether the signed-in user may invite (owners and admins) and may leave
// (they are in the list). Leaving closes the sheet (`closeRequested`) with its notice; when
// the add sheet closes, the room's detail is read again so the conversation shows the new
// members.
class MembersSheetState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Set before start.
    Q_PROPERTY(qint64 roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    // [{userId, name, email, avatarUrl, role, online, handle}] in display order.
    Q_PROPERTY(QVariantList members READ membersValue NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool canInvite READ canInvite NOTIFY changed)
    Q_PROPERTY(bool canLeave READ canLeave NOTIFY changed)

public:
    explicit MembersSheetState(QObject *parent = nullptr);
    // Starts at once in `container`.
    MembersSheetState(ProviderContainer *container, qint64 roomId, QObject *parent = nullptr);
    ~MembersSheetState() override;

    qint64 roomId() const { return m_roomId; }
    void setRoomId(qint64 roomId);
    // In display order.
    QList<RoomMember> members() const { return m_members; }
    int count() const { return int(m_members.size()); }
    bool canInvite() const;
    bool canLeave() const;

    // Removes the signed-in user from the room (the view has asked first).
    Q_INVOKABLE void leave();
    // The add sheet closed: the conversation reads the room's members again.
    Q_INVOKABLE void addSheetClosed();

signals:
    void roomIdChanged();
    void changed();
    // The sheet closes and `notice` follows.
    void closeRequested(const QString &notice);

protected:
    void onStart() override;

private:
    std::optional<RoomMember> ownRecord() const;
    QVariantList membersValue() const;

    qint64 m_roomId = 0;
    bool m_hasMembers = false;
    QList<RoomMember> m_members;
    QSet<qint64> m_online;
    std::optional<qint64> m_userId;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tamiro
