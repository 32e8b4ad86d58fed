/*
 * Combines three live sources into the rows of a member list: the room's detail, the set of online
 * users and the signed-in user's id. The detail is taken once, while the other two replace their
 * copies on every update, and each accepted update emits changed. Rows and rights are computed
 * from these copies when read, so nothing derived needs to be kept in step. The room id must be
 * set before start, because the detail listener is bound to it there.
 */
#include "screens/room_admin/members_sheet_state.h"

#include "format/group_roles.h"
#include "models/room_detail.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/presence_providers.h"
#include "services/mobile_api_service.h"

#include <QVariantMap>

namespace tamiro {

MembersSheetState::MembersSheetState(QObject *parent)
    : ScreenState(nullptr, parent)
{
}

MembersSheetState::MembersSheetState(ProviderContainer *container, qint64 roomId, QObject *parent)
    : MembersSheetState(parent)
{
    setRoomId(roomId);
    setContainerObject(container);
    start();
}

MembersSheetState::~MembersSheetState() = default;

void MembersSheetState::setRoomId(qint64 roomId)
{
    if (isStarted() || m_roomId == roomId)
        return;
    m_roomId = roomId;
    emit roomIdChanged();
}

void MembersSheetState::onStart()
{
    ProviderContainer &c = *container();
    // The list the sheet opened with stays; later reads of the room do not change it.
    m_subscriptions.push_back(c.listen(
        roomDetailProvider(m_roomId),
        [this](const AsyncValue<RoomDetail> &detail) {
            // A flag of its own marks the list as taken, so a room read with no members counts as
            // loaded too. Reads without data leave it unset, and the next one with data fills the
            // list.
            if (m_hasMembers || !detail.hasData())
                return;
            m_hasMembers = true;
            m_members = format::sortedByRole(detail.value()->members());
            emit changed();
        },
        true));
    m_subscriptions.push_back(c.listen(
        onlineUsersProvider,
        [this](const QSet<qint64> &online) {
            m_online = online;
            emit changed();
        },
        true));
    m_subscriptions.push_back(c.listen(
        signedInUserIdProvider,
        [this](const std::optional<qint64> &userId) {
            m_userId = userId;
            emit changed();
        },
        true));
}

bool MembersSheetState::canInvite() const
{
    return format::canManageGroup(m_members, m_userId);
}

std::optional<RoomMember> MembersSheetState::ownRecord() const
{
    // No result means either that nobody is signed in or that the user is not in the list;
    // canLeave and leave treat both alike.
    if (!m_userId)
        return std::nullopt;
    for (const RoomMember &member : m_members) {
        if (member.id() == *m_userId)
            return member;
    }
    return std::nullopt;
}

bool MembersSheetState::canLeave() const
{
    return ownRecord().has_value();
}

QVariantList MembersSheetState::membersValue() const
{
    QVariantList rows;
    for (const RoomMember &member : m_members) {
        // The online value is looked up on each read, so a presence change needs no edit of
        // m_members. A member with id 42 gets the handle "(@u42)".
        rows.append(
            QVariantMap{{QStringLiteral("userId"), member.id()},
                        {QStringLiteral("name"), member.name()},
                        {QStringLiteral("email"), member.email().value_or(QString())},
                        {QStringLiteral("avatarUrl"), member.avatarUrl().value_or(QString())},
                        {QStringLiteral("role"), member.role()},
                        {QStringLiteral("online"), m_online.contains(member.id())},
                        {QStringLiteral("handle"),
                         QStringLiteral("(@u") + QString::number(member.id()) + QLatin1Char(')')}});
    }
    return rows;
}

void MembersSheetState::leave()
{
    const std::optional<RoomMember> own = ownRecord();
    if (!isStarted() || !own)
        return;
    // The request captures plain copies of both ids, so it does not depend on the sheet's members
    // while it runs.
    const qint64 roomId = m_roomId;
    const qint64 memberId = own->id();
    runAction(
        QStringLiteral("脱退失敗: "),
        [roomId, memberId](MobileApiService &api, QString tenant) {
            return api.removeMember(std::move(tenant), roomId, memberId);
        },
        [this] {
            emit closeRequested(QStringLiteral("グループから脱退しました"));
            if (ProviderContainer *c = container()) {
                c->invalidate(roomsProvider);
                c->invalidate(dmListProvider);
            }
        });
}

void MembersSheetState::addSheetClosed()
{
    // The fresh detail reaches this sheet's listener as well, which ignores it once m_hasMembers
    // is set.
    if (ProviderContainer *c = container())
        c->invalidate(roomDetailProvider(m_roomId));
}

} // namespace tamiro
