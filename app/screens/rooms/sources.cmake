# Group creation ("/rooms/new"): its view-model and page.
list(APPEND TAMIRO_UI_SOURCES
  screens/rooms/room_create_screen_state.h screens/rooms/room_create_screen_state.cpp
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/rooms)
list(APPEND TAMIRO_UI_QML
  screens/rooms/RoomCreateScreen.qml
)
