/*
 * Keeps the typing line current: refresh() rebuilds it from the realtime service when the room,
 * the own id or the room's typing notices change, and when the timer fires. The service is fetched
 * only in componentComplete(), so properties set before that are stored and the text stays empty.
 * From then on watchMembers() holds a subscription for the current room and is run again on each
 * room change.
 */
#include "screens/chat/typing_watcher.h"

#include "providers/app_scope.h"
#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "providers/realtime_providers.h"
#include "screens/chat/message_format.h"
#include "services/realtime/realtime_service.h"

namespace tamiro {

TypingWatcher::TypingWatcher(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TypingWatcher::refresh);
}

TypingWatcher::~TypingWatcher()
{
    disconnect(m_connection);
}

void TypingWatcher::setRoomId(qint64 roomId)
{
    if (roomId == m_roomId)
        return;
    m_roomId = roomId;
    emit roomIdChanged();
    watchMembers();
    refresh();
}

void TypingWatcher::setOwnUserId(qint64 userId)
{
    if (userId == m_ownUserId)
        return;
    m_ownUserId = userId;
    emit ownUserIdChanged();
    refresh();
}

void TypingWatcher::componentComplete()
{
    m_complete = true;
    attach();
}

void TypingWatcher::attach()
{
    ProviderContainer *container = m_container ? m_container.data() : AppScope::container();
    if (!container)
        return;
    // If the service cannot be had, the watcher stays unattached and its text empty.
    try {
        m_realtime = container->read(realtimeServiceProvider);
    } catch (...) {
        m_realtime.reset();
    }
    if (!m_realtime)
        return;
    // The room is compared when the signal arrives, so changing rooms needs no new connection.
    m_connection =
        connect(m_realtime.get(), &RealtimeService::typingChanged, this, [this](qint64 roomId) {
            if (roomId == m_roomId)
                refresh();
        });
    watchMembers();
    refresh();
}

void TypingWatcher::watchMembers()
{
    // The former room's subscription is given up first, even when the checks below then return
    // without a new one.
    m_members = {};
    ProviderContainer *container = m_container ? m_container.data() : AppScope::container();
    if (!m_realtime || !container || m_roomId <= 0)
        return;
    // Captured by value, so members are filed under the room they were requested for, whatever
    // m_roomId is by then.
    const qint64 roomId = m_roomId;
    m_members = container->listen(
        roomDetailProvider(roomId),
        [this, roomId](const AsyncValue<RoomDetail> &detail) {
            // Before the first answer (or after a failed one) nothing is known to compare with.
            if (!detail.hasData() || !m_realtime)
                return;
            QSet<qint64> members;
            for (const RoomMember &member : detail.value()->members())
                members.insert(member.id());
            m_realtime->setRoomMembers(roomId, members);
        },
        true);
}

void TypingWatcher::refresh()
{
    QStringList names;
    if (m_realtime && m_roomId > 0) {
        for (const TypingUser &user : m_realtime->typingUsersForRoom(m_roomId)) {
            if (user.userId != m_ownUserId)
                names.append(user.name);
        }
    }
    const QString text = chat_detail::typingText(names);
    // Looks again each second only while someone is shown typing: an idle room ticks nothing.
    if (names.isEmpty())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
    // Timer ticks that find the same names announce nothing.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void TypingWatcher::setContainer(ProviderContainer *container)
{
    // Only stored: set it before componentComplete(), because attach() picks the service once and
    // is not run again from here.
    m_container = container;
}

} // namespace tamiro
