/*
 * Keeps the room, row model and body state shared by a room's side views. show() fills the rows
 * first and then calls setListState(), which compares with the last announced state. followRoom()
 * adds the room's live events and a lease kept until destruction.
 */
#include "screens/side_list_state.h"

#include "providers/provider_container.h"
#include "providers/realtime_providers.h"
#include "services/realtime/realtime_service.h"

namespace tamiro {

SideListState::SideListState(QByteArrayList roles, ProviderContainer *container, QObject *parent)
    : ScreenState(container, parent)
    , m_rows(new RowListModel(std::move(roles), this))
{
}

SideListState::~SideListState()
{
    // Cut before m_lease is destroyed, so an event during its release cannot reach a
    // half-destroyed view.
    disconnect(m_events);
}

void SideListState::setRoomId(qint64 roomId)
{
    if (isStarted() || m_roomId == roomId)
        return;
    m_roomId = roomId;
    emit roomIdChanged();
}

void SideListState::setListState(bool loading, const QString &errorText)
{
    const bool wasEmpty = empty();
    // The rows may have changed already, while m_empty is what was last announced: going from 0 to
    // 3 rows with loading and error unchanged still emits.
    if (m_loading == loading && m_errorText == errorText && wasEmpty == m_empty)
        return;
    m_loading = loading;
    m_errorText = errorText;
    m_empty = empty();
    emit listStateChanged();
}

void SideListState::followRoom()
{
    ProviderContainer *c = container();
    if (!c || m_roomId <= 0 || m_lease.isHeld())
        return;
    const std::shared_ptr<RealtimeService> realtime = c->read(realtimeServiceProvider);
    if (!realtime)
        return;
    // Connected before the room is acquired, so an event that follows at once is not missed.
    m_events = connect(realtime.get(), &RealtimeService::eventReceived, this,
                       [this](const RealtimeEvent &event) { onRoomEvent(event); });
    m_lease = realtime->acquireRoom(m_roomId);
}

} // namespace tamiro
