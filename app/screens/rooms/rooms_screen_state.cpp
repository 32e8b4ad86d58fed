/*
 * Fixes the shared room list to its group kind; the constructor without a container delegates with
 * a null one.
 */
#include "screens/rooms/rooms_screen_state.h"

#include "providers/provider_container.h"

namespace tamiro {

RoomsScreenState::RoomsScreenState(QObject *parent)
    : RoomsScreenState(nullptr, parent)
{
}

RoomsScreenState::RoomsScreenState(ProviderContainer *container, QObject *parent)
    : RoomListScreenState(Kind::Groups, container, parent)
{
}

} // namespace tamiro
