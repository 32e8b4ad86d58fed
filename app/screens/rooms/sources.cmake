# The narrow shell's list of group rooms.
list(APPEND TAMIRO_UI_SOURCES
  screens/rooms/rooms_screen_state.h screens/rooms/rooms_screen_state.cpp
)
list(APPEND TAMIRO_UI_QML
  screens/rooms/RoomsScreen.qml
  screens/rooms/RoomTile.qml
)
list(APPEND TAMIRO_UI_RESOURCES
  assets/icons/error.svg
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/rooms)
