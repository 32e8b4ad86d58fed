#pragma once

#include "screens/room_list_screen_state.h"

#include <QtQml/qqmlregistration.h>

namespace tamiro {

// "/rooms" in the narrow shell: the user's group rooms (not DMs), in the service's order.
class RoomsScreenState : public tamiro::RoomListScreenState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RoomsScreenState(QObject *parent = nullptr);
    explicit RoomsScreenState(ProviderContainer *container, QObject *parent = nullptr);
};

} // namespace tamiro
