# The files shared in a room.
list(APPEND TAMIRO_UI_SOURCES
  screens/files/room_files_screen_state.h screens/files/room_files_screen_state.cpp
)
list(APPEND TAMIRO_UI_QML
  screens/files/RoomFilesScreen.qml
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/files)
