#pragma once

#include "screens/room_list_screen_state.h"
#include "widgets/start_dm_sheet_state.h"

#include <QtQml/qqmlregistration.h>

namespace tamiro {

// "/dm" in the narrow shell: the direct messages and group DMs with their partners' presence.
class DmListScreenState : public tamiro::RoomListScreenState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DmListScreenState(QObject *parent = nullptr);
    explicit DmListScreenState(ProviderContainer *container, QObject *parent = nullptr);

    // The state of a start-DM picker in this screen's container (owned by the caller through
    // QML's ownership).
    Q_INVOKABLE tamiro::StartDmSheetState *createStartDmState();
};

} // namespace tamiro
