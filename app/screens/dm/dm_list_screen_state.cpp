/*
 * Lists the direct messages by starting the shared room list with the DirectMessages kind, and
 * builds its start-DM picker on the same container.
 */
#include "screens/dm/dm_list_screen_state.h"

#include "providers/provider_container.h"

namespace tamiro {

DmListScreenState::DmListScreenState(QObject *parent)
    : DmListScreenState(nullptr, parent)
{
}

DmListScreenState::DmListScreenState(ProviderContainer *container, QObject *parent)
    : RoomListScreenState(Kind::DirectMessages, container, parent)
{
}

StartDmSheetState *DmListScreenState::createStartDmState()
{
    return StartDmSheetState::forShell(container());
}

} // namespace tamiro
