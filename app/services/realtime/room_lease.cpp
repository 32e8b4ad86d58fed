/*
 * Passes a room claim from lease to lease and back to the service, leaving whichever lease gave it
 * up empty.
 */
#include "services/realtime/room_lease.h"

#include "services/realtime/realtime_service.h"

#include <utility>

namespace tamiro {

RoomLease::RoomLease(RealtimeService *service, qint64 roomId)
    : m_service(service)
    , m_roomId(roomId)
{
}

RoomLease::RoomLease(RoomLease &&other) noexcept
    : m_service(std::exchange(other.m_service, nullptr))
    , m_roomId(std::exchange(other.m_roomId, 0))
{
}

RoomLease &RoomLease::operator=(RoomLease &&other) noexcept
{
    if (this != &other) {
        // The claim held so far goes back first; overwriting it would keep its room counted as
        // held.
        release();
        m_service = std::exchange(other.m_service, nullptr);
        m_roomId = std::exchange(other.m_roomId, 0);
    }
    return *this;
}

RoomLease::~RoomLease()
{
    release();
}

void RoomLease::release()
{
    // Both fields are cleared before the service is called, so a repeated release finds nothing.
    const qint64 roomId = std::exchange(m_roomId, 0);
    RealtimeService *service = m_service;
    m_service = nullptr;
    if (service && roomId > 0)
        service->releaseRoom(roomId);
}

} // namespace tamiro
