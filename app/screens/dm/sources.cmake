# The narrow shell's list of direct messages.
list(APPEND TAMIRO_UI_SOURCES
  screens/dm/dm_list_screen_state.h screens/dm/dm_list_screen_state.cpp
)
list(APPEND TAMIRO_UI_QML
  screens/dm/DmListScreen.qml
  screens/dm/DmTile.qml
)
list(APPEND TAMIRO_UI_RESOURCES
  assets/icons/chat_bubble.svg
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/dm)
