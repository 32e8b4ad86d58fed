#pragma once

#include <QPointer>
#include <QtGlobal>

namespace tamiro {

class RealtimeService;

// One holder's claim on a room's channel. The shell, the open conversation and the side views
// that listen to a room each hold one; the channel is subscribed with the first lease and
// unsubscribed only when the last one is released, so closing one view never silences a room
// that another still listens to. Released by its destructor or `release()`; move-only. A lease
// outliving its service releases nothing.
class RoomLease {
public:
    RoomLease() = default;
    RoomLease(RoomLease &&other) noexcept;
    RoomLease &operator=(RoomLease &&other) noexcept;
    RoomLease(const RoomLease &) = delete;
    RoomLease &operator=(const RoomLease &) = delete;
    ~RoomLease();

    // Gives the claim back now (idempotent).
    void release();
    qint64 roomId() const { return m_roomId; }
    bool isHeld() const { return m_roomId > 0 && !m_service.isNull(); }

private:
    friend class RealtimeService;
    RoomLease(RealtimeService *service, qint64 roomId);

    QPointer<RealtimeService> m_service;
    qint64 m_roomId = 0;
};

} // namespace tamiro
